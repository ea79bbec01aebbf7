#!/usr/bin/python3
"""The texts of the chosen program's card, as the accessibility tree has
them: one line each, the name of every label the card shows, in its order.
Prints nothing while the card is hidden.

    atspi_card.py PID

Run on the session bus whose accessibility bus the program uses; the
program runs with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.
"""
import sys

import pyatspi

from e2e_support import application

CARD = "Карточка программы"
# The window's own controls, whose rows are not walked.
SKIP = {pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_TABLE,
        pyatspi.ROLE_DOCUMENT_WEB}


def find_card(node, depth=0):
    if node is None or depth > 20 or node.getRole() in SKIP:
        return None
    if node.name == CARD:
        return node
    for index in range(node.childCount):
        found = find_card(node.getChildAtIndex(index), depth + 1)
        if found is not None:
            return found
    return None


def main():
    app = application(int(sys.argv[1]))
    if app is None:
        sys.exit("the program is not on the accessibility bus")
    card = find_card(app)
    if card is None or not card.getState().contains(pyatspi.STATE_SHOWING):
        return
    for index in range(card.childCount):
        child = card.getChildAtIndex(index)
        if child is not None and child.getRole() == pyatspi.ROLE_LABEL and child.getState().contains(
                pyatspi.STATE_SHOWING):
            print((child.name or "").replace("\n", " "))


if __name__ == "__main__":
    main()
