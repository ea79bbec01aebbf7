#!/usr/bin/python3
"""The program's dialogs and message boxes as the accessibility tree has
them, and a user's hand in them.

    atspi_dialog.py PID list          one line a showing dialog's part:
                                      "dialog NAME", "label TEXT",
                                      "button NAME", "text CONTENTS",
                                      "item TEXT" (a list's row)
    atspi_dialog.py PID press NAME    presses the showing button NAME
    atspi_dialog.py PID type TEXT     puts TEXT in the focused text field

Windows the size of the main window are left out. Exits 1 when there is no
such button or field. Run on the session bus whose accessibility bus the
program uses; the program runs with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.
"""
import sys

import pyatspi

from e2e_support import application

WINDOWS = {pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT, pyatspi.ROLE_FILE_CHOOSER, pyatspi.ROLE_FRAME,
           pyatspi.ROLE_WINDOW}
# Lists and views whose rows are not walked.
SKIP = {pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE, pyatspi.ROLE_DOCUMENT_WEB}


def showing(node):
    return node is not None and node.getState().contains(pyatspi.STATE_SHOWING)


def dialogs(app):
    found = []
    for index in range(app.childCount):
        window = app.getChildAtIndex(index)
        if not showing(window) or window.getRole() not in WINDOWS:
            continue
        extents = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        if extents.width == 800 and extents.height == 600:
            continue
        found.append(window)
    return found


def walk(node, depth=0):
    if node is None or depth > 25 or not showing(node):
        return
    yield node
    if node.getRole() in SKIP:
        return
    for index in range(node.childCount):
        yield from walk(node.getChildAtIndex(index), depth + 1)


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return node.name or ""


def main():
    app = application(int(sys.argv[1]))
    if app is None:
        sys.exit("the program is not on the accessibility bus")
    command = sys.argv[2]
    for window in dialogs(app):
        if command == "list":
            print("dialog " + (window.name or ""))
        for node in walk(window):
            role = node.getRole()
            if command == "list":
                if role == pyatspi.ROLE_LABEL and node.name:
                    print("label " + node.name.replace("\n", " "))
                elif role == pyatspi.ROLE_PUSH_BUTTON:
                    print("button " + (node.name or ""))
                elif role in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY):
                    print("text " + text_of(node).replace("\n", " "))
                elif role == pyatspi.ROLE_LIST_ITEM:
                    print("item " + (node.name or "").replace("\n", " "))
            elif command == "press" and role == pyatspi.ROLE_PUSH_BUTTON and node.name == sys.argv[3]:
                node.queryAction().doAction(0)
                return
            elif command == "type" and role in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY) and node.getState().contains(
                    pyatspi.STATE_FOCUSED):
                node.queryEditableText().setTextContents(sys.argv[3])
                return
    if command != "list":
        sys.exit(1)


if __name__ == "__main__":
    main()
