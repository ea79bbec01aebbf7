"""What the end-to-end scripts share: failing with a message, waiting for a
condition within a time, the accessibility bus, and the program on it."""
import subprocess
import sys
import time


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, condition, timeout, interval=0.1):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            fail(what)
        time.sleep(interval)


def application(pid):
    """The program of process `pid` on the accessibility bus, or None."""
    import pyatspi  # connects to the accessibility bus, so only when asked

    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def start_accessibility_bus():
    """The accessibility bus of the session bus the script runs on, once it
    answers; its launcher, for end()."""
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    wait_for("no accessibility bus", lambda: subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
         "org.a11y.Bus.GetAddress"], capture_output=True).returncode == 0, 30)
    return launcher


def end(program, launcher):
    """Ends the program (if it was started) and the accessibility bus."""
    if program:
        program.terminate()
        try:
            program.wait(30)
        except subprocess.TimeoutExpired:
            program.kill()
    launcher.terminate()
    launcher.wait(30)
