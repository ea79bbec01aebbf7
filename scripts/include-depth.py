#!/usr/bin/env python3
"""Prints, for each of the program's folders, its files, its lines and its
include depth: the longest chain of units (a .h with its .cpp) inside the
folder, each including the next one's header. Usage: include-depth.py [ROOT]"""
import functools
import os
import re
import sys

FOLDERS = ["base", "disc", "catalogue", "pictures", "pictures/metafile", "installers", "installing", "browsing",
           "checking", "painting", "platform/webengine", "platform", "windows",
           # the folders before the job folders
           "platform/painting"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def main(root):
    print("| folder | files | lines | include depth | longest chain |")
    print("|---|---|---|---|---|")
    for folder in FOLDERS:
        path = os.path.join(root, folder)
        if not os.path.isdir(path):
            continue
        names = sorted(n for n in os.listdir(path) if n.endswith((".cpp", ".h")))
        lines = 0
        edges = {}
        for name in names:
            unit = folder + "/" + name.rsplit(".", 1)[0]
            with open(os.path.join(path, name), encoding="utf-8") as source:
                text = source.read()
            lines += text.count("\n")
            for header in INCLUDE.findall(text):
                if "/" not in header:  # beside the including file
                    header = folder + "/" + header
                other = header.rsplit(".", 1)[0]
                if header.endswith(".h") and os.path.dirname(header) == folder and other != unit:
                    edges.setdefault(unit, set()).add(other)
        units = {folder + "/" + n.rsplit(".", 1)[0] for n in names}

        @functools.cache
        def chain(unit):
            best = []
            for other in edges.get(unit, ()):
                if other in units:
                    candidate = chain(other)
                    if len(candidate) > len(best):
                        best = candidate
            return [unit] + best

        longest = max((chain(u) for u in sorted(units)), key=len, default=[])
        shown = " > ".join(u.rsplit("/", 1)[1] for u in longest)
        print(f"| `{folder}/` | {len(names)} | {lines} | {len(longest)} | {shown} |")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
