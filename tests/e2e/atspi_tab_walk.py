#!/usr/bin/python3
"""What a screen reader sees of the keyboard: the program on the sample disc
with its accessibility on, driven by Tab and Shift+Tab, and after each key the
name of the element the accessibility bus reports as focused.

Run under a private X server on the test desktop (a session bus of its own):
    atspi_tab_walk.py AUTORUN SAMPLE_DISC PUBLISHER_URL
"""
import os
import subprocess
import sys
import tempfile
import time

from e2e_support import end, fail, wait_for


# Tab's order from the program list on, once a program is chosen and its
# card shows (Card Tower requires nothing: the card has no link).
def order_from_list(site_address):
    return ["Карточка программы", "Установить", "Скриншот", "Открыть сайт издателя: " + site_address, "Выход", "Программы", "Статьи",
            "Поиск", "О диске", "Категории", "Список программ"]


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], check=True, capture_output=True, text=True).stdout


def main():
    autorun, disc, site_address = sys.argv[1], sys.argv[2], sys.argv[3]
    FROM_LIST = order_from_list(site_address)
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    work = tempfile.mkdtemp(prefix="atspi")
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    log = open(os.path.join(work, "autorun.log"), "w")
    program = None
    try:
        wait_for("no accessibility bus", lambda: subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], capture_output=True).returncode == 0, 30)
        import pyatspi  # connects to the accessibility bus, so only once it runs

        program = subprocess.Popen([autorun, disc], cwd=work, env=environment, stdout=log, stderr=log)

        def application():
            desktop = pyatspi.Registry.getDesktop(0)
            for index in range(desktop.childCount):
                app = desktop.getChildAtIndex(index)
                if app is not None and app.get_process_id() == program.pid:
                    return app
            return None

        app = wait_for("the program never appeared on the accessibility bus", application, 60)
        windows = wait_for("the main window never showed",
                           lambda: xdotool("search", "--onlyvisible", "--pid", str(program.pid)).split(), 60)
        main_window = None
        for window in windows:
            if "Geometry: 800x600" in xdotool("getwindowgeometry", window):
                main_window = window
        if not main_window:
            fail("no 800 x 600 window")
        # No window manager here: the keyboard is given to the window as one would.
        xdotool("mousemove", "0", "0")
        xdotool("windowfocus", "--sync", main_window)

        controls = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_LIST,
                    pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_TABLE, pyatspi.ROLE_NOTIFICATION}

        def focused(node, depth=0):
            if node is None or depth > 6:
                return None
            role = node.getRole()
            if role in controls and node.getState().contains(pyatspi.STATE_FOCUSED):
                return node.name
            if role in controls:
                return None  # rows and cells are not walked
            for index in range(node.childCount):
                found = focused(node.getChildAtIndex(index), depth + 1)
                if found:
                    return found
            return None

        def expect_focus(name):
            last = []

            def check():
                last[:] = [focused(app)]
                return last[0] == name

            deadline = time.monotonic() + 10
            while not check():
                if time.monotonic() > deadline:
                    fail("focus on %r, expected %r" % (last[0], name))
                time.sleep(0.1)
            print("focus:", name)

        def key(*names):
            xdotool("key", "--clearmodifiers", *names)

        expect_focus("Программы")
        key("Return")
        # Articles, search, About, the tree (which chooses EPOC on arriving).
        for name in ["Статьи", "Поиск", "О диске", "Категории"]:
            key("Tab")
            expect_focus(name)
        # Down to Card Games: each group opens on arriving, Left closes it.
        key("Down", "Left", "Down", "Left", "Down", "Left", "Down", "Down", "Down", "Down")
        key("Tab")
        expect_focus("Список программ")
        key("Down")  # the first program: Install and Screenshot show, then its card

        def card_showing(node, depth=0):
            if node is None or depth > 6:
                return False
            if node.getRole() == pyatspi.ROLE_NOTIFICATION and node.name == "Карточка программы":
                return node.getState().contains(pyatspi.STATE_SHOWING)
            return any(card_showing(node.getChildAtIndex(index), depth + 1) for index in range(node.childCount))

        wait_for("the chosen program's card never showed", lambda: card_showing(app), 20)
        for name in FROM_LIST:
            key("Tab")
            expect_focus(name)
        for name in list(reversed(FROM_LIST))[1:] + ["Список программ"]:
            key("shift+Tab")
            expect_focus(name)

        # Every button is a push button with a press action, named as above.
        buttons = []

        def collect(node, depth=0):
            if node is None or depth > 6:
                return
            if node.getRole() == pyatspi.ROLE_PUSH_BUTTON:
                buttons.append(node.name)
                if node.queryAction().nActions < 1:
                    fail("%r has no press action" % node.name)
            for index in range(node.childCount):
                collect(node.getChildAtIndex(index), depth + 1)

        collect(app)
        missing = [name for name in FROM_LIST
                   if name not in buttons and name not in ("Категории", "Список программ", "Карточка программы")]
        if missing:
            fail("not push buttons: %r (push buttons: %r)" % (missing, buttons))
        print("PASS")
    finally:
        end(program, launcher)


if __name__ == "__main__":
    main()
