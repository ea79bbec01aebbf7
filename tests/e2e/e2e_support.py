"""What the end-to-end scripts share: failing with a message, waiting for a
condition within a time, and the program on the accessibility bus."""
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
