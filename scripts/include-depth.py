#!/usr/bin/env python3
"""Prints, for each of the program's folders, its files, its lines and its
include depth: the longest chain of units (a .h with its .cpp) inside the
folder, each including the next one's header. Usage: include-depth.py [ROOT]"""
import functools
import os
import re
import sys

FOLDERS = ["base", "disc", "catalogue", "pictures", "pictures/metafile", "installers", "installing", "installing/link",
           "browsing", "checking", "shelf", "thumbnailer", "painting", "platform", "platform/webengine", "windows",
           # the folders before the job folders
           "platform/painting"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def source_names(root, folder):
    """The folder's own .cpp and .h files (not those of the folders below it), sorted."""
    return sorted(n for n in os.listdir(os.path.join(root, folder)) if n.endswith((".cpp", ".h")))


def folder_depth(root, folder):
    """The folder's files, lines and longest chain of units, each including the next one's header."""
    names = source_names(root, folder)
    lines = 0
    edges = {}
    for name in names:
        unit = folder + "/" + name.rsplit(".", 1)[0]
        with open(os.path.join(root, folder, name), encoding="utf-8") as source:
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
        for other in sorted(edges.get(unit, ())):
            if other in units:
                candidate = chain(other)
                if len(candidate) > len(best):
                    best = candidate
        return [unit] + best

    longest = max((chain(u) for u in sorted(units)), key=len, default=[])
    return names, lines, [u.rsplit("/", 1)[1] for u in longest]


def present_folders(root):
    return [f for f in FOLDERS if os.path.isdir(os.path.join(root, f))]


def main(root):
    print("| folder | files | lines | include depth | longest chain |")
    print("|---|---|---|---|---|")
    for folder in present_folders(root):
        names, lines, longest = folder_depth(root, folder)
        print(f"| `{folder}/` | {len(names)} | {lines} | {len(longest)} | {' > '.join(longest)} |")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
