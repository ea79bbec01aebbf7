#!/usr/bin/python3
"""The links of the page the program shows, as its accessibility tree has
them: one line each, "X Y WIDTH HEIGHT NAME", X and Y on the screen, in the
page's order. The end-to-end tests click links found so, by what they are,
rather than by the colour of their text.

    atspi_links.py PID

Run on the session bus whose accessibility bus the program uses; the
program runs with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 and
QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY=1 (the web engine keeps its pages
off the bus otherwise).
"""
import sys

import pyatspi

from e2e_support import application

# The window's own controls whose rows are not walked: the page is elsewhere.
# Inside the page a list is walked, as links stand in lists.
SKIP = {pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_TABLE}


def links(node, found, in_page=False, depth=0):
    if node is None or depth > 40:
        return
    role = node.getRole()
    if role in SKIP and not in_page:
        return
    states = node.getState()
    if not states.contains(pyatspi.STATE_SHOWING) and role != pyatspi.ROLE_APPLICATION:
        return
    if role == pyatspi.ROLE_LINK:
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        found.append((box.x, box.y, box.width, box.height, node.name or ""))
        return
    for index in range(node.childCount):
        links(node.getChildAtIndex(index), found, in_page or role == pyatspi.ROLE_DOCUMENT_WEB, depth + 1)


def main():
    app = application(int(sys.argv[1]))
    if app is None:
        sys.exit("the program is not on the accessibility bus")
    found = []
    links(app, found)
    for x, y, width, height, name in found:
        print(x, y, width, height, name.replace("\n", " "))


if __name__ == "__main__":
    main()
