#!/usr/bin/env python3
"""Holds the program's folders to the arrows of docs/ARCHITECTURE.md: every
#include of one of our headers names a folder the including folder may use,
no folder below platform/ includes a Qt header, and no two units include
each other."""
import os
import re
import sys

ALLOWED = {
    "catalogue": set(),
    "pictures": {"catalogue"},
    "installers": {"catalogue", "pictures"},
    "browsing": {"catalogue", "pictures", "installers"},
    "checking": {"catalogue", "pictures", "installers"},
    "installing": {"catalogue", "installers"},
    "platform/painting": {"catalogue", "pictures"},
    "platform/webengine": set(),
    "platform": {"catalogue", "pictures", "browsing", "platform/webengine"},
    "windows": {"catalogue", "pictures", "installers", "browsing", "checking", "platform",
                "platform/painting", "platform/webengine"},
}
QT_FREE = {"catalogue", "pictures", "installers", "installing", "browsing", "checking"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)


def folder_of(path):
    best = None
    for folder in ALLOWED:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def main(root):
    problems = []
    includes = {}
    for folder in ALLOWED:
        if not os.path.isdir(os.path.join(root, folder)):
            continue
        for name in sorted(os.listdir(os.path.join(root, folder))):
            if not name.endswith((".cpp", ".h")):
                continue
            unit = folder + "/" + name.rsplit(".", 1)[0]
            with open(os.path.join(root, folder, name), encoding="utf-8") as source:
                text = source.read()
            for quote, header in INCLUDE.findall(text):
                target = folder_of(header)
                if target is not None and target != folder and target not in ALLOWED[folder]:
                    problems.append(f"{folder}/{name}: {folder}/ may not use {target}/ ({header})")
                if folder in QT_FREE and quote == "<" and re.match(r"Q[A-Za-z]*(/|$)", header):
                    problems.append(f"{folder}/{name}: a Qt header below platform/ ({header})")
                if target is not None and header.endswith(".h"):
                    other = header[:-2]
                    if other != unit:
                        includes.setdefault(unit, set()).add(other)
    for unit, others in sorted(includes.items()):
        for other in sorted(others):
            if unit < other and unit in includes.get(other, set()):
                problems.append(f"{unit} and {other} include each other")
    for problem in problems:
        print(problem)
    print(f"{len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
