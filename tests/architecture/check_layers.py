#!/usr/bin/env python3
"""Holds the program's folders to the arrows of docs/ARCHITECTURE.md: every
#include of one of our headers names a folder the including folder may use,
no Qt-free folder includes a Qt header, no two units include each other,
and every file of a library below windows/ opens its folder's namespace."""
import os
import re
import sys

ALLOWED = {
    "base": set(),
    "disc": {"base"},
    "catalogue": {"base", "disc"},
    "pictures": {"base", "disc"},
    "pictures/metafile": {"base", "pictures"},
    "installers": {"base", "disc", "pictures"},
    "installing/link": {"base"},
    "installing": {"base", "disc", "catalogue", "installers", "installing/link"},
    "browsing": {"base", "disc", "catalogue", "pictures", "installers", "installing"},
    "checking": {"base", "disc", "catalogue", "pictures", "installers"},
    "shelf": {"base", "disc", "catalogue", "installers", "checking"},
    "painting": {"base", "pictures", "pictures/metafile"},
    "thumbnailer": {"base", "disc", "pictures", "installers"},
    "platform/webengine": set(),
    "platform": {"base", "browsing", "platform/webengine"},
    "windows": {"base", "disc", "catalogue", "pictures", "pictures/metafile", "installers", "browsing", "checking",
                "installing", "installing/link", "painting", "platform", "platform/webengine", "shelf"},
}
QT_FREE = {"base", "disc", "catalogue", "pictures", "pictures/metafile", "installers", "installing", "installing/link",
           "browsing", "checking", "shelf", "thumbnailer"}
# windows/ keeps the global names of its forms (TForm1, TForm2).
GLOBAL = {"windows"}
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
            namespace = folder.replace("/", "::")
            if folder not in GLOBAL and not re.search(r"^namespace " + namespace + r"(::\w+)* \{", text, re.M):
                problems.append(f"{folder}/{name}: not in namespace {namespace}")
            for quote, header in INCLUDE.findall(text):
                target = folder_of(header)
                if target is not None and target != folder and target not in ALLOWED[folder]:
                    problems.append(f"{folder}/{name}: {folder}/ may not use {target}/ ({header})")
                if folder in QT_FREE and quote == "<" and re.match(r"Q[A-Za-z]*(/|$)", header):
                    problems.append(f"{folder}/{name}: a Qt header in a Qt-free folder ({header})")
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
