#!/usr/bin/python3
"""The disc chooser's dialogs speak Russian, Qt's own texts in them too: the
program started where no disc is found, its folder chooser read through the
accessibility bus. Cancelling the chooser and then the question ends the
program with 2.

Run under a private X server on the test desktop (a session bus of its own):
    atspi_chooser_language.py AUTORUN
"""
import os
import subprocess
import sys
import tempfile

from e2e_support import end, fail, wait_for

# Qt's English texts of a folder chooser, which its Russian translation replaces.
ENGLISH = {"Cancel", "Choose", "Look in:", "Directory:", "Back", "Forward", "Parent Directory", "Create New Folder",
           "List View", "Detail View", "Files of type:"}
CHOOSER_TITLE = "Выберите папку диска (в ней есть папка Coll)"


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], check=False, capture_output=True, text=True).stdout


def has_disc(folder):
    try:
        return any(name.lower() == "coll" and os.path.isdir(os.path.join(folder, name)) for name in os.listdir(folder))
    except OSError:
        return False


def machine_has_a_disc(autorun):
    folder = os.path.dirname(os.path.abspath(autorun))
    while True:
        if has_disc(folder):
            return True
        if folder == os.path.dirname(folder):
            break
        folder = os.path.dirname(folder)
    user = os.environ.get("USER", "")
    for root in ["/media", "/mnt", "/run/media", "/media/" + user, "/run/media/" + user]:
        try:
            if any(has_disc(os.path.join(root, name)) for name in os.listdir(root)):
                return True
        except OSError:
            pass
    return False


def main():
    autorun = sys.argv[1]
    if machine_has_a_disc(autorun):
        print("this machine has a disc of its own: the chooser is not shown; skipped")
        return
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    work = tempfile.mkdtemp(prefix="atspi")
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    log_path = os.path.join(work, "autorun.log")
    log = open(log_path, "w")
    program = None
    try:
        wait_for("no accessibility bus", lambda: subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], capture_output=True).returncode == 0, 30)
        import pyatspi  # connects to the accessibility bus, so only once it runs

        program = subprocess.Popen([autorun], cwd=work, env=environment, stdout=log, stderr=log)

        def window_titled(title):
            for window in xdotool("search", "--onlyvisible", "--pid", str(program.pid)).split():
                if xdotool("getwindowname", window).strip() == title:
                    return window
            return None

        def press_in(window, *keys):
            xdotool("windowfocus", "--sync", window)
            xdotool("key", "--clearmodifiers", *keys)

        title = os.path.basename(autorun)
        question = wait_for("no question when no disc was found", lambda: window_titled(title), 60)
        press_in(question, "Return")
        chooser = wait_for("no folder chooser", lambda: window_titled(CHOOSER_TITLE), 60)

        def application():
            desktop = pyatspi.Registry.getDesktop(0)
            for index in range(desktop.childCount):
                app = desktop.getChildAtIndex(index)
                if app is not None and app.get_process_id() == program.pid:
                    return app
            return None

        app = wait_for("the program never appeared on the accessibility bus", application, 60)

        def names(node, found, depth=0):
            if node is None or depth > 12:
                return found
            if node.name:
                found.add(node.name.replace("&", ""))
            for index in range(node.childCount):
                names(node.getChildAtIndex(index), found, depth + 1)
            return found

        def chooser_names():
            seen = names(app, set())
            return seen if CHOOSER_TITLE in seen and len(seen) > 10 else None

        seen = wait_for("the chooser never showed on the accessibility bus", chooser_names, 60)
        english = sorted(ENGLISH & seen)
        if english:
            fail("the chooser speaks English: %r (all: %r)" % (english, sorted(seen)))
        if "Отмена" not in seen:
            fail("no Russian Cancel in the chooser: %r" % sorted(seen))
        print("names:", sorted(seen))

        press_in(chooser, "Escape")
        question = wait_for("the question did not come back", lambda: window_titled(title), 60)
        press_in(question, "Escape")
        try:
            code = program.wait(60)
        except subprocess.TimeoutExpired:
            fail("the program did not end after the question was cancelled")
        program = None
        if code != 2:
            fail("exit code %d, not 2" % code)
        log.flush()
        said = open(log_path).read()
        if "no disc was chosen" not in said:
            fail("not said that no disc was chosen: %r" % said)
        print("PASS")
    finally:
        end(program, launcher)


if __name__ == "__main__":
    main()
