#!/usr/bin/python3
"""The user's road through the sample disc on Wayland: the real program on a
headless weston, driven through the accessibility bus, the screen read back
through weston's screenshooter.

    wayland_road.py AUTORUN SAMPLE_DISC ARTWORK_DIR

Run on the test desktop (tests/with-test-desktop.sh: a session bus of its own
among the rest), without an X server.

The headless compositor has no input devices, so nothing can be clicked or
typed: buttons are pressed, and tree and list rows chosen, through their
accessibility actions, as a screen reader does. A modal window cannot be
closed that way (Escape or the close box would), so the road is walked
twice: once to the screenshot window, which is checked and left open, the
program then ended by the test; once past Install and Articles to Exit.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

from e2e_support import fail, wait_for

# Where the main window's parts are, from its top-left corner.
TITLE_PICTURE = (115, 168)
BROWSER_AREA = (115, 135, 571, 464)
# The compositor's background: no panel, one colour the skin does not have.
BACKGROUND = bytes.fromhex("204060")
SCREEN = (1024, 768)

CATEGORY_PATH = ["EPOC", "Games", "Card Games"]
CARD_GAMES = ["Card Tower", "Lucky Sevens", "patience corner"]


# Pictures, as rows of RGB bytes, top row first.

class Picture:
    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows

    def pixel(self, x, y):
        return self.rows[y][3 * x:3 * x + 3]

    def find(self, part):
        """Where `part` shows whole, as (x, y), or None. Found by its most
        varied row, then checked row by row."""
        key = max(range(part.height), key=lambda y: len({part.rows[y][i:i + 3] for i in range(0, 3 * part.width, 3)}))
        for y in range(key, self.height - part.height + key + 1):
            start = self.rows[y].find(part.rows[key])
            while start >= 0:
                if start % 3 == 0:
                    x, top = start // 3, y - key
                    if all(self.rows[top + row][3 * x:3 * (x + part.width)] == part.rows[row]
                           for row in range(part.height)):
                        return x, top
                start = self.rows[y].find(part.rows[key], start + 1)
        return None


def read_png(path):
    """An 8-bit RGB or RGBA PNG without interlacing, as weston writes."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("%s is not a PNG" % path)
    at, packed = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                fail("%s: PNG of a kind not read here" % path)
        elif kind == b"IDAT":
            packed += body
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(packed)
    stride = width * step
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        if kind == 1:
            for i in range(step, stride):
                line[i] = (line[i] + line[i - step]) & 0xFF
        elif kind == 2:
            line = bytearray((a + b) & 0xFF for a, b in zip(line, previous))
        elif kind == 3:
            for i in range(stride):
                left = line[i - step] if i >= step else 0
                line[i] = (line[i] + (left + previous[i]) // 2) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = line[i - step] if i >= step else 0
                b, c = previous[i], previous[i - step] if i >= step else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        previous = line
        if step == 4:
            line = b"".join(bytes(line[i:i + 3]) for i in range(0, stride, 4))
        rows.append(bytes(line))
    return Picture(width, height, rows)


def read_bmp24(path):
    data = open(path, "rb").read()
    offset, = struct.unpack("<I", data[10:14])
    width, height, _, bits = struct.unpack("<iiHH", data[18:30])
    if bits != 24:
        fail("%s is not a 24-bit bitmap" % path)
    stride = (3 * width + 3) & ~3
    rows = []
    for y in range(abs(height)):
        line = data[offset + y * stride:offset + y * stride + 3 * width]
        rows.append(b"".join(bytes((line[i + 2], line[i + 1], line[i])) for i in range(0, 3 * width, 3)))
    if height > 0:
        rows.reverse()
    return Picture(width, abs(height), rows)


def read_region(path):
    """The window's region: a count, then region data (a 32-byte header and
    its rectangles, left, top, right, bottom)."""
    data = open(path, "rb").read()
    count, = struct.unpack("<I", data[12:16])
    return [struct.unpack("<iiii", data[36 + 16 * i:52 + 16 * i]) for i in range(count)]


class Weston:
    def __init__(self, work):
        self.runtime = os.path.join(work, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.shots = os.path.join(work, "shots")
        os.mkdir(self.shots)
        config = os.path.join(work, "weston.ini")
        with open(config, "w") as out:
            out.write("[core]\nidle-time=0\n[shell]\npanel-position=none\nlocking=false\n"
                      "background-color=0xff%s\n" % BACKGROUND.hex())
        self.socket = "discshell-%d" % os.getpid()
        self.log = os.path.join(work, "weston.log")
        self.environment = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.socket)
        self.environment.pop("DISPLAY", None)
        # The pixman renderer: no GPU, the same pixels on every machine. The
        # screenshooter answers only with --debug.
        self.process = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", "--width=%d" % SCREEN[0],
             "--height=%d" % SCREEN[1], "--socket=" + self.socket, "--config=" + config, "--debug",
             "--log=" + self.log], env=self.environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("weston did not start: " + self.log_tail(),
                 lambda: os.path.exists(os.path.join(self.runtime, self.socket)) or self.process.poll() is not None,
                 30)
        if self.process.poll() is not None:
            fail("weston ended: " + self.log_tail())

    def log_tail(self):
        try:
            return open(self.log).read()[-2000:]
        except OSError:
            return ""

    def screen(self):
        for name in os.listdir(self.shots):
            os.remove(os.path.join(self.shots, name))
        subprocess.run(["weston-screenshooter"], cwd=self.shots, env=self.environment, check=True, timeout=30,
                       stdout=subprocess.DEVNULL)
        shots = os.listdir(self.shots)
        if len(shots) != 1:
            fail("the screenshooter wrote %r" % shots)
        return read_png(os.path.join(self.shots, shots[0]))

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(30)
        except subprocess.TimeoutExpired:
            self.process.kill()


class Program:
    """The program on the compositor, seen through the accessibility bus."""

    def __init__(self, weston, autorun, disc, work, bin_dir):
        import pyatspi  # connects to the accessibility bus, so only once it runs
        self.pyatspi = pyatspi
        environment = dict(weston.environment, QT_QPA_PLATFORM="wayland", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                           QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY="1",
                           PATH=bin_dir + ":" + os.environ.get("PATH", "/usr/bin:/bin"))
        self.log = os.path.join(work, "autorun.log")
        self.process = subprocess.Popen([autorun, disc], cwd=work, env=environment, stdout=open(self.log, "w"),
                                        stderr=subprocess.STDOUT)
        self.app = wait_for("the program never appeared on the accessibility bus", self.application, 60)

    def log_tail(self):
        return open(self.log).read()[-3000:]

    def application(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.get_process_id() == self.process.pid:
                return app
        return None

    def find(self, role, name=None, node=None, depth=0):
        """The first showing element of `role` (named `name`), not looking
        into the rows of trees and lists."""
        pyatspi = self.pyatspi
        node = node or self.app
        if node is None or depth > 12:
            return None
        try:
            if node.getRole() == role and (name is None or node.name == name) and (
                    node.getState().contains(pyatspi.STATE_SHOWING) or role == pyatspi.ROLE_FRAME):
                return node
            if node.getRole() in (pyatspi.ROLE_TREE, pyatspi.ROLE_LIST) and depth > 0:
                return None
            for index in range(node.childCount):
                found = self.find(role, name, node.getChildAtIndex(index), depth + 1)
                if found:
                    return found
        except Exception:  # elements go while they are looked at
            return None
        return None

    def press(self, name):
        button = wait_for("no push button %r showing" % name,
                          lambda: self.find(self.pyatspi.ROLE_PUSH_BUTTON, name), 10)
        button.queryAction().doAction(0)

    def rows(self, role, name):
        """The rows of a tree or list as (name, cell), the header left out."""
        view = self.find(role, name)
        if view is None:
            return []
        rows = []
        for index in range(view.childCount):
            cell = view.getChildAtIndex(index)
            if cell is not None and cell.getRole() != self.pyatspi.ROLE_TABLE_COLUMN_HEADER:
                rows.append((cell.name.strip(), cell))
        return rows

    def choose(self, role, name, row):
        """A row chosen by its action, as a screen reader chooses it."""
        cell = wait_for("no row %r in %s" % (row, name),
                        lambda: dict(self.rows(role, name)).get(row), 10)
        cell.queryAction().doAction(0)

    def windows(self):
        return [self.app.getChildAtIndex(index) for index in range(self.app.childCount)]

    def links(self):
        pyatspi = self.pyatspi
        found = []

        def walk(node, depth=0):
            if node is None or depth > 40:
                return
            if node.getRole() == pyatspi.ROLE_LINK:
                found.append(node.name)
                return
            for index in range(node.childCount):
                walk(node.getChildAtIndex(index), depth + 1)

        document = self.find(pyatspi.ROLE_DOCUMENT_WEB)
        if document is not None:
            try:
                walk(document)
            except Exception:
                return []
        return found

    def end(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(30)
            except subprocess.TimeoutExpired:
                self.process.kill()


def main_window(weston, title):
    """The main window's top-left corner on the screen, found by its title
    picture (the compositor, not the program, places windows on Wayland)."""
    found = []

    def look():
        screen = weston.screen()
        place = screen.find(title)
        if place:
            found[:] = [screen, (place[0] - TITLE_PICTURE[0], place[1] - TITLE_PICTURE[1])]
        return bool(place)

    wait_for("the title picture never showed", look, 60)
    return found


def check_region(screen, corner, region, skin):
    """Inside the region the window shows, and its bare skin as drawn; outside
    it, in the window's rectangle, the background stays."""
    left, top = corner
    inside = lambda x, y: any(l <= x < r and t <= y < b for l, t, r, b in region)
    holes = [(x, y) for y in range(skin.height) for x in range(skin.width) if not inside(x, y)]
    if not holes:
        fail("the region leaves nothing out")
    for x, y in holes:
        if screen.pixel(left + x, top + y) != BACKGROUND:
            fail("(%d, %d) is outside the region, but the window covers it with #%s" % (
                x, y, screen.pixel(left + x, top + y).hex()))
    covered = sum(screen.rows[top + y][3 * left:3 * (left + skin.width)].count(BACKGROUND) for y in range(skin.height))
    if covered != len(holes):
        fail("the window shows the background at %d places inside its region" % (covered - len(holes)))
    # The header band (the title of the disc, the site link and Exit drawn
    # over the skin) is the skin's own pixels nearly everywhere.
    same = sum(screen.pixel(left + x, top + y) == skin.pixel(x, y) for y in range(100) for x in range(skin.width))
    if same < 0.9 * 100 * skin.width:
        fail("the skin is not drawn: %d of %d header pixels match it" % (same, 100 * skin.width))
    print("region: %d pixels left out, the skin drawn" % len(holes))


def to_a_program(program):
    """Programs, EPOC's Card Games, Card Tower: Install and Screenshot show."""
    pyatspi = program.pyatspi
    program.press("Программы")
    for node in CATEGORY_PATH:
        program.choose(pyatspi.ROLE_TREE, "Категории", node)
    wait_for("the Card Games list does not show its three programs",
             lambda: [name for name, _ in program.rows(pyatspi.ROLE_LIST, "Список программ")] == CARD_GAMES, 10)
    program.choose(pyatspi.ROLE_LIST, "Список программ", "Card Tower")
    wait_for("Install did not show for Card Tower", lambda: program.find(pyatspi.ROLE_PUSH_BUTTON, "Установить"), 10)


def main():
    autorun, disc, artwork = sys.argv[1], sys.argv[2], sys.argv[3]
    for tool in ("weston", "weston-screenshooter"):
        if not shutil.which(tool):
            fail("%s is missing: install weston (scripts/packages-check.txt)" % tool)
    work = tempfile.mkdtemp(prefix="wayland")
    bin_dir = os.path.join(work, "bin")
    os.mkdir(bin_dir)
    record = os.path.join(work, "xdg-open.args")
    # The stand-in records its arguments, one per line; the stand-in xdg-mime
    # beside it knows a program for what it opens (tests/support/DesktopStandIns.h).
    with open(os.path.join(bin_dir, "xdg-open"), "w") as script:
        script.write("#!/bin/sh\nprintf '%%s\\n' \"$@\" >> '%s'\n" % record)
    with open(os.path.join(bin_dir, "xdg-mime"), "w") as script:
        script.write("#!/bin/sh\ncase \"$1 $2\" in\n'query filetype') echo application/vnd.symbian.install ;;\n"
                     "'query default') echo installer.desktop ;;\n*) exit 1 ;;\nesac\n")
    for name in ("xdg-open", "xdg-mime"):
        os.chmod(os.path.join(bin_dir, name), 0o755)
    title = read_bmp24(os.path.join(artwork, "title.bmp"))
    skin = read_bmp24(os.path.join(artwork, "skin.bmp"))
    region = read_region(os.path.join(artwork, "skin.rgn"))
    picture = read_bmp24(os.path.join(disc, "images", "cardtower.bmp"))

    launcher = subprocess.Popen([os.environ.get("AT_SPI_BUS_LAUNCHER", "/usr/libexec/at-spi-bus-launcher"),
                                 "--launch-immediately"])
    weston = program = None
    passed = False
    try:
        wait_for("no accessibility bus", lambda: subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], capture_output=True).returncode == 0, 30)
        weston = Weston(work)
        pyatspi = __import__("pyatspi")

        # First road: the skinned window, then a program's screenshot.
        program = Program(weston, autorun, disc, work, bin_dir)
        screen, corner = main_window(weston, title)
        print("main window at", corner)
        check_region(screen, corner, region, skin)
        to_a_program(program)
        program.press("Скриншот")
        shot = wait_for("no screenshot window titled Card Tower",
                        lambda: [w for w in program.windows() if w.name == "Card Tower" and
                                 w.getState().contains(pyatspi.STATE_SHOWING)], 10)[0]
        extents = shot.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        if (extents.width, extents.height) != (320, 240):
            fail("the screenshot window is %dx%d, not 320x240" % (extents.width, extents.height))
        wait_for("the screenshot window does not show cardtower.bmp", lambda: weston.screen().find(picture), 10)
        print("screenshot window: Card Tower, cardtower.bmp shown")
        program.end()

        # Second road: Install, Articles, Exit.
        program = Program(weston, autorun, disc, work, bin_dir)
        screen, corner = main_window(weston, title)
        to_a_program(program)
        program.press("Установить")
        installer = os.path.join(disc, "Coll", "cardtower.sis")
        wait_for("Install opened nothing", lambda: os.path.exists(record), 10)
        calls = open(record).read().splitlines()
        if calls != [installer]:
            fail("xdg-open got %r, not %r" % (calls, [installer]))
        print("install: xdg-open", installer)
        program.press("Статьи")
        index = ["Как устанавливать программы с диска", "Three platforms, one collection", "Как сберечь батарейки"]
        wait_for("the article index never showed its links", lambda: program.links() == index, 120)

        # The page is painted, not only loaded: only pixels tell.
        def dark_text():
            screen = weston.screen()
            left, top = corner[0] + BROWSER_AREA[0], corner[1] + BROWSER_AREA[1]
            dark = 0
            for y in range(top, top + BROWSER_AREA[3]):
                row = screen.rows[y]
                for x in range(3 * left, 3 * (left + BROWSER_AREA[2]), 3):
                    dark += (299 * row[x] + 587 * row[x + 1] + 114 * row[x + 2]) // 1000 < 100
            return dark > 300

        wait_for("the article index is not painted", dark_text, 30)
        print("articles: the index with its links")
        program.press("Выход")
        try:
            code = program.process.wait(60)
        except subprocess.TimeoutExpired:
            fail("the program did not end after Exit")
        if code != 0:
            fail("the program ended with %d after Exit" % code)
        print("exit: 0")
        passed = True
        print("PASS")
    finally:
        if not passed:
            for source in (program, weston):
                if source is not None:
                    print("--- %s ---\n%s" % (type(source).__name__, source.log_tail()), file=sys.stderr)
        if program:
            program.end()
        if weston:
            weston.stop()
        launcher.terminate()
        launcher.wait(30)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
