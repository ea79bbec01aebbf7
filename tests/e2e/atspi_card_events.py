#!/usr/bin/python3
"""What a screen reader hears of the chosen program's card: the program on
the sample disc with its accessibility on, its programs chosen through the
accessibility bus as a screen reader chooses them. Each new card is told by
an event (the card, a notification, shows with its whole text as its
description, as a live region's change is told); the disc's answer for a
requisite comes as a change of that description; the link to the required
program is a push button whose action goes there; Tab from the list reaches
the card, which a screen reader then reads.

Run under a private X server on the test desktop (a session bus of its own):
    atspi_card_events.py AUTORUN SAMPLE_DISC
"""
import os
import subprocess
import sys
import tempfile
import time

from e2e_support import application, end, fail, start_accessibility_bus

CARD = "Карточка программы"
LIST = "Список программ"


def main():
    autorun, disc = sys.argv[1], sys.argv[2]
    launcher = start_accessibility_bus()
    work = tempfile.mkdtemp(prefix="atspi")
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    log = open(os.path.join(work, "autorun.log"), "w")
    program = None
    try:
        import pyatspi  # connects to the accessibility bus, so only once it runs
        from gi.repository import GLib

        heard = []

        def listen(event):
            try:
                source = event.source
                if source is not None and source.name == CARD:
                    heard.append((event.type, event.detail1, source.getRole(), source.description or ""))
            except Exception:  # the element went while the event came
                pass

        pyatspi.Registry.registerEventListener(listen, "object:state-changed:showing",
                                               "object:property-change:accessible-description")
        context = GLib.MainContext.default()

        def wait_for(what, condition, timeout=30):
            deadline = time.monotonic() + timeout
            while True:
                while context.pending():
                    context.iteration(False)
                value = condition()
                if value:
                    return value
                if time.monotonic() > deadline:
                    fail(what)
                time.sleep(0.05)

        program = subprocess.Popen([autorun, disc], cwd=work, env=environment, stdout=log, stderr=log)

        app = wait_for("the program never appeared on the accessibility bus", lambda: application(program.pid), 60)

        def find(role, name=None, node=None, depth=0):
            node = node or app
            if node is None or depth > 12:
                return None
            try:
                if node.getRole() == role and (name is None or node.name == name) and node.getState().contains(
                        pyatspi.STATE_SHOWING):
                    return node
                if node.getRole() in (pyatspi.ROLE_TREE, pyatspi.ROLE_LIST) and depth > 0:
                    return None
                for index in range(node.childCount):
                    found = find(role, name, node.getChildAtIndex(index), depth + 1)
                    if found:
                        return found
            except Exception:  # elements go while they are looked at
                return None
            return None

        def rows(role, name):
            view = find(role, name)
            if view is None:
                return []
            found = []
            for index in range(view.childCount):
                cell = view.getChildAtIndex(index)
                if cell is not None and cell.getRole() != pyatspi.ROLE_TABLE_COLUMN_HEADER:
                    found.append((cell.name.strip(), cell))
            return found

        def choose(role, name, row):
            cell = wait_for("no row %r in %s" % (row, name), lambda: dict(rows(role, name)).get(row), 10)
            cell.queryAction().doAction(0)

        def press(name):
            button = wait_for("no push button %r showing" % name, lambda: find(pyatspi.ROLE_PUSH_BUTTON, name), 20)
            button.queryAction().doAction(0)
            return button

        def told(needs, since, kind="object:state-changed:showing"):
            """A card told since event `since`, its description holding `needs`."""
            return any(event == kind and (detail == 1 or kind != "object:state-changed:showing") and
                       role == pyatspi.ROLE_NOTIFICATION and needs in description
                       for event, detail, role, description in heard[since:])

        press("Программы")
        for node in ["EPOC", "Graphics/Drawing", "Drawing Tools"]:
            choose(pyatspi.ROLE_TREE, "Категории", node)
        since = len(heard)
        choose(pyatspi.ROLE_LIST, LIST, "Chart Maker")
        wait_for("Chart Maker's card was not told: %r" % heard[since:],
                 lambda: told("OPL и нативная · EPOC R5", since))
        print("told: Chart Maker's card")
        # The disc's answer for its requisite, told as the card's new description.
        wait_for("the disc's answer for Graph Library was not told: %r" % heard[since:],
                 lambda: told("есть на диске, «Graph Library»", since, "object:property-change:accessible-description"))
        print("told: Graph Library is on the disc")
        card = wait_for("no card showing", lambda: find(pyatspi.ROLE_NOTIFICATION, CARD))
        needs = [card.getChildAtIndex(i) for i in range(card.childCount)]
        needs = [label for label in needs if label is not None and label.name == "OPL и нативная · EPOC R5"]
        if not needs or "Установщик выпусков EPOC R3–R5" not in (needs[0].description or ""):
            fail("the needs line's description is not its why")

        since = len(heard)
        link = press("Перейти к программе «Graph Library»")
        if "есть на диске" not in (link.description or ""):
            fail("the link's description is %r" % link.description)
        wait_for("the link did not choose Graph Library in the list", lambda: [
            name for name, cell in rows(pyatspi.ROLE_LIST, LIST) if cell.getState().contains(pyatspi.STATE_SELECTED)
        ] == ["Graph Library"])
        wait_for("Graph Library's card was not told: %r" % heard[since:], lambda: told("Нативная · EPOC R5", since))
        print("went: Graph Library's card told")

        # The keyboard: from the list, Tab reaches the card, and a screen
        # reader reads it whole.
        windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid)],
                                 capture_output=True, text=True).stdout.split()
        main_window = [w for w in windows if "Geometry: 800x600" in subprocess.run(
            ["xdotool", "getwindowgeometry", w], capture_output=True, text=True).stdout]
        if not main_window:
            fail("no 800 x 600 window")
        subprocess.run(["xdotool", "windowfocus", "--sync", main_window[0]], check=True)
        wait_for("the list does not hold the keyboard",
                 lambda: find(pyatspi.ROLE_LIST, LIST).getState().contains(pyatspi.STATE_FOCUSED))
        subprocess.run(["xdotool", "key", "--clearmodifiers", "Tab"], check=True)
        focused = wait_for("Tab from the list did not reach the card", lambda: (lambda c: c if c is not None and c.getState().contains(
            pyatspi.STATE_FOCUSED) else None)(find(pyatspi.ROLE_NOTIFICATION, CARD)))
        if "Нативная · EPOC R5" not in (focused.description or ""):
            fail("the focused card's description is %r" % focused.description)
        print("focus: the card, %r" % focused.description.split("\n")[0])
        print("PASS")
    finally:
        end(program, launcher)


if __name__ == "__main__":
    main()
