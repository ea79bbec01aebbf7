#!/usr/bin/python3
"""The rows of the program list, as the accessibility tree has them: one
line each, "[x] " before the selected row's text and "[ ] " before the
others', in the list's order.

    atspi_list.py PID

Run on the session bus whose accessibility bus the program uses; the
program runs with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.
"""
import sys

import pyatspi

from e2e_support import application

LIST = "Список программ"


def find_list(node, depth=0):
    if node is None or depth > 20:
        return None
    if node.getRole() == pyatspi.ROLE_LIST and node.name == LIST:
        return node
    # The tree's rows and the pages are not walked.
    if node.getRole() in (pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_DOCUMENT_WEB):
        return None
    for index in range(node.childCount):
        found = find_list(node.getChildAtIndex(index), depth + 1)
        if found is not None:
            return found
    return None


def main():
    app = application(int(sys.argv[1]))
    if app is None:
        sys.exit("the program is not on the accessibility bus")
    found = find_list(app)
    if found is None or not found.getState().contains(pyatspi.STATE_SHOWING):
        return
    for index in range(found.childCount):
        row = found.getChildAtIndex(index)
        if row is None or row.getRole() != pyatspi.ROLE_LIST_ITEM:
            continue
        selected = row.getState().contains(pyatspi.STATE_SELECTED)
        print(("[x] " if selected else "[ ] ") + (row.name or "").replace("\n", " "))


if __name__ == "__main__":
    main()
