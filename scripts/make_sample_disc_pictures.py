#!/usr/bin/python3
"""Builds the sample disc in sample-disc/: its catalogue lists, screenshot
index, screenshots, old programs and articles, then checks that every list
entry points at an existing file. The programs are invented; scripts/SAMPLE_DISC.md
lists them and what each one exercises. The installers in Coll are not
written here but by the installers' generator (tests/tools/MakeSampleInstallers.cpp,
`make sample-installers`), which the check expects to have run.

Remake it from the repository root with

    /usr/bin/python3 scripts/make_sample_disc_pictures.py

(needs the Debian packages python3-pil and fonts-dejavu-core). The folders
images, EpocList, Series3List, SienaList, articles and Coll/Old of the disc
and Coll/data.txt are deleted and written anew; the installers are kept.

Text files are Windows-1251 with CR LF line ends, as on the real disc; host
file names are UTF-8.
"""

import os
import random
import shutil

from PIL import Image, ImageDraw, ImageFont

DISC = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "sample-disc")
FONTS = "/usr/share/fonts/truetype/dejavu/"

EPOC, SERIES3, SIENA = "EPOC", "Series3", "Siena"
SCREEN_SIZE = {EPOC: (640, 240), SERIES3: (480, 160), SIENA: (240, 160)}

# Category lists: file under the disc root -> [(program name, installer under \Coll\)].
CATEGORY_LISTS = {
    "EpocList/Arcade Games.txt": [
        ("Space Dash", "spacedash.sis"),
        ("asteroid miner", "astminer.sis"),
        ("Бабочки", "babochki.sis"),
        ("Lucky Sevens", "lucky7.sis"),
    ],
    "EpocList/Card Games.txt": [
        ("Lucky Sevens", "lucky7.sis"),
        ("Card Tower", "cardtower.sis"),
        ("patience corner", "patience.sis"),
    ],
    # The group "Games " (with its blank) has a list of its own.
    "EpocList/Games .txt": [
        ("Space Dash", "spacedash.sis"),
        ("Card Tower", "cardtower.sis"),
    ],
    "EpocList/Communications.txt": [
        ("Fax Relay", "faxrelay.sis"),
        ("Modem Tool", "modemtool.sis"),
    ],
    "EpocList/Maps.txt": [
        ("Street Finder", "streetfinder.sis"),
        ("Карта метро", "метро.sis"),
    ],
    "EpocList/Calculators.txt": [
        ("Loan Calculator", "loancalc.sis"),
        ("unit calc", "unitcalc.sis"),
        ("RPN Desk", "rpndesk.sis"),
    ],
    # What each program needs of the machine it goes to (scripts/SAMPLE_DISC.md).
    "EpocList/Jotters & Note Takers.txt": [
        ("Quick Notes", "quicknotes.sis"),
    ],
    "EpocList/Battery Monitors.txt": [
        ("Power Meter", "powermeter.sis"),
    ],
    "EpocList/Synchronisation Software.txt": [
        ("Agenda Sync", "agendasync.sis"),
    ],
    "EpocList/Programming.txt": [
        ("Graph Library", "graphlib.sis"),
    ],
    "EpocList/Drawing Tools.txt": [
        ("Chart Maker", "chartmaker.sis"),
    ],
    "EpocList/Internet.txt": [
        ("Mail Check", "mailcheck.sis"),
    ],
    # Beside the handhelds' programs: a ZIP of two installers, a program for
    # the PC, the disc's manual.
    "EpocList/Tile Games.txt": [
        ("Mahjong Tiles", "tiles.zip"),
    ],
    "EpocList/Desktop Connectivity.txt": [
        ("PC Sync", "pcsync.exe"),
    ],
    "EpocList/Other Files.txt": [
        ("Руководство к диску", "manual.pdf"),
    ],
    # Old Soft installs from \Coll\Old\old.txt; the targets here are never used.
    "EpocList/Old Soft.txt": [
        ("Chess Classic", "Old\\0042"),
        ("Chess", "Old\\0043"),
        ("Star Atlas", "Old\\0051"),
        ("Tide Tables", "Old\\0063"),
    ],
    # The root "SIBO/Series3" names the list Series3.txt in the folder SIBO.
    "Series3List/SIBO/Series3.txt": [
        ("Chess 3", "chess3.app"),
        ("Budget Book", "budget.app"),
    ],
    "Series3List/Board Games.txt": [
        ("Chess 3", "chess3.app"),
        ("Reversi Duel", "reversi.app"),
        ("go moku", "gomoku.app"),
    ],
    "Series3List/Finance.txt": [
        ("Budget Book", "budget.app"),
        ("Currency Pad", "currency.app"),
    ],
    "SienaList/Word Games.txt": [
        ("Word Chain", "wordchain.app"),
        ("anagram hunt", "anagram.app"),
    ],
    "SienaList/Time.txt": [
        ("World Clock", "worldclock.app"),
        ("Alarm Pad", "alarmpad.app"),
    ],
}

# Screenshot index, in file order: (program name, image under \images\, platform, kind).
SCREENSHOTS = [
    ("Space Dash", "spacedash.bmp", EPOC, "arcade"),
    ("asteroid miner", "astminer.JPG", EPOC, "asteroids"),
    ("Бабочки", "babochki.jpg", EPOC, "butterflies"),
    ("Lucky Sevens", "lucky7.jpg", EPOC, "slots"),
    ("Card Tower", "cardtower.bmp", EPOC, "cards"),
    ("Fax Relay", "faxrelay.jpg", EPOC, "log"),
    ("Карта метро", "metro.bmp", EPOC, "metro"),
    ("Street Finder", "streetfinder.jpg", EPOC, "map"),
    ("Loan Calculator", "loancalc.bmp", EPOC, "table"),
    ("unit calc", "unitcalc.jpg", EPOC, "calculator"),
    ("Chess 3", "chess3.bmp", SERIES3, "chess"),
    ("Reversi Duel", "reversi.jpg", SERIES3, "reversi"),
    ("Budget Book", "budget.bmp", SERIES3, "table"),
    ("Currency Pad", "currency.jpg", SERIES3, "calculator"),
    ("Word Chain", "wordchain.bmp", SIENA, "words"),
    ("World Clock", "worldclock.jpg", SIENA, "clock"),
    # A second picture of the same program: the later one is what stays shown.
    ("Space Dash", "spacedash2.jpg", EPOC, "arcade2"),
    ("Alarm Pad", "alarmpad.bmp", SIENA, "clock"),
]
# Card Tower's picture is the one of exactly 320 x 240.
SIZE_OVERRIDE = {"cardtower.bmp": (320, 240)}

# Old software: (folder, line text after the folder, program name shown, kind).
OLD_SOFT = [
    ("0042", "  Chess Classic", "Chess Classic", "chess"),
    ("0043", "  Chess", "Chess", "chess"),
    ("0051", "  Star Atlas   (star charts, 1997)", "Star Atlas", "stars"),
    ("0063", "\tTide Tables", "Tide Tables", "tides"),
]

PUBLISHER = "Fernwick Media"
DISC_TITLE = "Pocket Shelf"


def path(*parts):
    return os.path.join(DISC, *parts)


def write_lines(relative, lines, final_break=True):
    full = path(*relative.split("/"))
    os.makedirs(os.path.dirname(full), exist_ok=True)
    text = "\r\n".join(lines) + ("\r\n" if final_break else "")
    with open(full, "wb") as f:
        f.write(text.encode("cp1251"))


def write_bytes(relative, data):
    full = path(*relative.split("/"))
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data)


def pair_lines(pairs):
    return [line for pair in pairs for line in pair]


# ---- Screens --------------------------------------------------------------

LCD = (200, 204, 194)
LCD_DARK = (148, 152, 144)
INK = (34, 38, 34)
MID = (100, 104, 98)


def font(name, size):
    return ImageFont.truetype(FONTS + name, size)


def screen_frame(draw, size, platform, title):
    """Title bar, and the platform's side bar; returns the free work area."""
    w, h = size
    small = font("DejaVuSans.ttf", 10 if platform != SIENA else 9)
    bold = font("DejaVuSans-Bold.ttf", 11 if platform != SIENA else 9)
    bar_h = 16 if platform != SIENA else 13
    draw.rectangle([0, 0, w - 1, bar_h - 1], fill=INK)
    draw.text((5, 2), title, font=bold, fill=LCD)
    if platform == EPOC:
        # A toolbar of four buttons down the right edge.
        tb = w - 56
        draw.rectangle([tb, bar_h, w - 1, h - 1], fill=LCD_DARK)
        draw.line([(tb, bar_h), (tb, h - 1)], fill=INK)
        labels = ["Новый" if not title.isascii() else "New", "Open", "Zoom", "Menu"]
        step = (h - bar_h) // 4
        for i, label in enumerate(labels):
            y = bar_h + i * step
            draw.rectangle([tb + 4, y + 4, w - 5, y + step - 4], outline=INK, fill=LCD)
            draw.text((tb + 8, y + step // 2 - 6), label, font=small, fill=INK)
        return (4, bar_h + 4, tb - 5, h - 5)
    if platform == SERIES3:
        # A status strip with the time down the right edge.
        sb = w - 44
        draw.rectangle([sb, bar_h, w - 1, h - 1], fill=LCD_DARK)
        draw.text((sb + 5, bar_h + 6), "10:42", font=bold, fill=INK)
        draw.text((sb + 5, bar_h + 24), "Wed", font=small, fill=INK)
        draw.rectangle([sb + 6, h - 28, w - 7, h - 8], outline=INK)
        draw.rectangle([sb + 8, h - 26, sb + 24, h - 10], fill=INK)
        return (4, bar_h + 4, sb - 5, h - 5)
    return (3, bar_h + 3, w - 4, h - 4)


def text(draw, xy, s, size=11, bold=False, fill=INK):
    draw.text(xy, s, font=font("DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf", size), fill=fill)


def draw_arcade(d, area, rnd, second=False):
    l, t, r, b = area
    for _ in range(40):
        x, y = rnd.randint(l, r), rnd.randint(t, b)
        d.point((x, y), fill=INK)
    sx, sy = (l + 40, (t + b) // 2) if not second else (l + (r - l) // 2, b - 30)
    d.polygon([(sx, sy - 10), (sx + 28, sy), (sx, sy + 10), (sx + 6, sy)], fill=INK)
    for i in range(5 if not second else 8):
        x = rnd.randint(l + 90, r - 20)
        y = rnd.randint(t + 10, b - 20)
        d.rectangle([x, y, x + 14, y + 8], outline=INK, fill=MID)
    text(d, (l + 4, t + 2), "SCORE 004250" if not second else "LEVEL 7   SCORE 018900", 10, True)
    for i in range(3):
        d.polygon([(r - 60 + i * 16, t + 6), (r - 50 + i * 16, t + 10), (r - 60 + i * 16, t + 14)], fill=INK)


def draw_asteroids(d, area, rnd):
    l, t, r, b = area
    for _ in range(9):
        x, y, rad = rnd.randint(l + 20, r - 20), rnd.randint(t + 20, b - 20), rnd.randint(6, 20)
        d.ellipse([x - rad, y - rad, x + rad, y + rad], outline=INK, width=2)
    cx, cy = (l + r) // 2, (t + b) // 2
    d.polygon([(cx, cy - 12), (cx + 9, cy + 10), (cx, cy + 5), (cx - 9, cy + 10)], outline=INK, fill=MID)
    text(d, (l + 4, t + 2), "ORE 12 t   FUEL 64%", 10, True)


def draw_butterflies(d, area, rnd):
    l, t, r, b = area
    text(d, (l + 4, t + 2), "Собрано: 7 из 12", 11, True)
    for _ in range(7):
        x, y = rnd.randint(l + 30, r - 30), rnd.randint(t + 30, b - 20)
        d.ellipse([x - 14, y - 10, x, y + 2], fill=MID, outline=INK)
        d.ellipse([x, y - 10, x + 14, y + 2], fill=MID, outline=INK)
        d.ellipse([x - 10, y, x, y + 10], fill=LCD_DARK, outline=INK)
        d.ellipse([x, y, x + 10, y + 10], fill=LCD_DARK, outline=INK)
        d.line([(x, y - 10), (x, y + 10)], fill=INK, width=2)
    d.line([(l + 10, b - 4), (r - 10, b - 4)], fill=INK)


def draw_slots(d, area, rnd):
    l, t, r, b = area
    cw = (r - l - 40) // 3
    for i, sym in enumerate(["7", "7", "♣"]):
        x = l + 10 + i * (cw + 10)
        d.rectangle([x, t + 20, x + cw, b - 30], outline=INK, width=2, fill=LCD)
        text(d, (x + cw // 2 - 14, t + 40), sym, 48, True)
    text(d, (l + 10, b - 22), "CREDIT 120    BET 5    WIN 0", 11, True)


def draw_cards(d, area, rnd):
    l, t, r, b = area
    suits = ["♠", "♥", "♦", "♣"]
    step = max(44, (r - l - 10) // 6)
    for col in range((r - l - 10) // step):
        for row in range(col % 3 + 2):
            x = l + 6 + col * step
            y = t + 4 + row * 22
            d.rectangle([x, y, x + 40, y + 56], fill=(236, 238, 232), outline=INK)
            text(d, (x + 4, y + 2), f"{rnd.choice('A23456789TJQK')}{rnd.choice(suits)}", 11, True)
    text(d, (l + 6, b - 16), "Moves 23   Time 02:41", 10)


def draw_log(d, area, rnd):
    l, t, r, b = area
    lines = ["Dialling 555 0142 ...", "Connected at 9600 bps", "Sending page 1 of 3",
             "Sending page 2 of 3", "Sending page 3 of 3", "Done. 3 pages sent.", "Line idle."]
    for i, s in enumerate(lines):
        text(d, (l + 6, t + 4 + i * 16), s, 11, i == 5)
    d.rectangle([l + 6, b - 18, r - 10, b - 6], outline=INK)
    d.rectangle([l + 8, b - 16, l + 8 + (r - l - 20) * 2 // 3, b - 8], fill=INK)


def draw_metro(d, area, rnd):
    l, t, r, b = area
    cx, cy = (l + r) // 2, (t + b) // 2
    d.ellipse([cx - 70, cy - 70, cx + 70, cy + 70], outline=INK, width=3)
    d.line([(l + 20, cy), (r - 20, cy)], fill=INK, width=3)
    d.line([(cx - 90, t + 10), (cx + 90, b - 10)], fill=MID, width=3)
    d.line([(cx + 60, t + 10), (cx - 60, b - 10)], fill=INK, width=2)
    for x in range(l + 40, r - 20, 60):
        d.ellipse([x - 4, cy - 4, x + 4, cy + 4], fill=LCD, outline=INK, width=2)
    text(d, (l + 6, t + 2), "Маршрут: Парковая — Речная", 11, True)
    text(d, (l + 6, b - 16), "Пересадок: 1   Время: 24 мин", 10)


def draw_map(d, area, rnd):
    l, t, r, b = area
    for x in range(l, r, 46):
        d.line([(x, t), (x + 20, b)], fill=MID, width=2)
    for y in range(t + 10, b, 34):
        d.line([(l, y), (r, y - 8)], fill=MID, width=2)
    d.line([(l + 20, b - 20), (l + 140, t + 60), (r - 60, t + 30)], fill=INK, width=4)
    d.ellipse([r - 66, t + 24, r - 54, t + 36], fill=INK)
    text(d, (l + 6, t + 2), "Harbour Road -> Mill Lane  1.8 km", 11, True)


def draw_table(d, area, rnd):
    l, t, r, b = area
    cols = [l + 6, l + (r - l) // 2, r - 80]
    for i, head in enumerate(["Item", "Date", "Amount"]):
        text(d, (cols[i], t + 2), head, 11, True)
    d.line([(l + 4, t + 18), (r - 4, t + 18)], fill=INK)
    rows = (b - t - 24) // 15
    items = ["Rent", "Books", "Phone", "Bus pass", "Groceries", "Repayment", "Interest", "Fees"]
    for i in range(rows):
        y = t + 22 + i * 15
        text(d, (cols[0], y), items[i % len(items)], 10)
        text(d, (cols[1], y), f"{rnd.randint(1, 28):02d}/0{rnd.randint(1, 9)}", 10)
        text(d, (cols[2], y), f"{rnd.randint(5, 900):>5}.{rnd.randint(0, 99):02d}", 10)


def draw_tides(d, area, rnd):
    l, t, r, b = area
    cols = [l + 6, l + (r - l) * 2 // 5, l + (r - l) * 7 // 10]
    for i, head in enumerate(["Port", "High water", "Low water"]):
        text(d, (cols[i], t + 2), head, 11, True)
    d.line([(l + 4, t + 18), (r - 4, t + 18)], fill=INK)
    ports = ["Northgate", "Saltmarsh", "Gull Point", "Eastwick", "Seal Bay", "Rockhaven", "Oyster Key"]
    for i in range(min(len(ports), (b - t - 24) // 15)):
        y = t + 22 + i * 15
        high = rnd.randint(0, 11 * 60)
        text(d, (cols[0], y), ports[i], 10)
        text(d, (cols[1], y), "%02d:%02d  %.1f m" % (high // 60, high % 60, rnd.uniform(3, 6)), 10)
        low = high + 6 * 60 + rnd.randint(0, 30)
        text(d, (cols[2], y), "%02d:%02d  %.1f m" % (low // 60, low % 60, rnd.uniform(0.2, 1.5)), 10)


def draw_calculator(d, area, rnd):
    l, t, r, b = area
    d.rectangle([l + 4, t + 2, r - 4, t + 30], outline=INK, fill=LCD_DARK)
    text(d, (r - 130, t + 6), "1 mile = 1.609 km", 12, True)
    keys = "789/456*123-0.=+"
    kw, kh = (r - l - 12) // 4, (b - t - 40) // 4
    for i, k in enumerate(keys):
        x, y = l + 6 + (i % 4) * kw, t + 36 + (i // 4) * kh
        d.rectangle([x, y, x + kw - 4, y + kh - 4], outline=INK)
        text(d, (x + kw // 2 - 6, y + kh // 2 - 9), k, 12, True)


def draw_chess(d, area, rnd):
    l, t, r, b = area
    cell = min((b - t) // 8, 17)
    for row in range(8):
        for col in range(8):
            x, y = l + 4 + col * cell, t + row * cell
            d.rectangle([x, y, x + cell - 1, y + cell - 1], fill=MID if (row + col) % 2 else LCD)
    pieces = "♜♞♝♛♚♝♞♜"
    fnt = font("DejaVuSans.ttf", cell - 3)
    for col, p in enumerate(pieces):
        d.text((l + 5 + col * cell, t), p, font=fnt, fill=INK)
        d.text((l + 5 + col * cell, t + 7 * cell), chr(ord(p) - 6), font=fnt, fill=INK)
    moved = rnd.randint(0, 7)
    for col in range(8):
        d.text((l + 5 + col * cell, t + cell), "♟", font=fnt, fill=INK)
        if col != moved:
            d.text((l + 5 + col * cell, t + 6 * cell), "♙", font=fnt, fill=INK)
    d.text((l + 5 + moved * cell, t + 4 * cell), "♙", font=fnt, fill=INK)
    x = l + 8 * cell + 16
    file = "abcdefgh"[moved]
    text(d, (x, t + 2), "Black to move", 11, True)
    text(d, (x, t + 20), "1. %s2-%s4" % (file, file), 11)
    text(d, (x, t + 36), "Level: %d" % rnd.randint(1, 9), 11)


def draw_reversi(d, area, rnd):
    l, t, r, b = area
    cell = min((b - t) // 8, 17)
    for row in range(8):
        for col in range(8):
            x, y = l + 4 + col * cell, t + row * cell
            d.rectangle([x, y, x + cell, y + cell], outline=INK, fill=LCD)
            if rnd.random() < 0.3 or (row in (3, 4) and col in (3, 4)):
                fill = INK if rnd.random() < 0.5 else (240, 242, 236)
                d.ellipse([x + 2, y + 2, x + cell - 2, y + cell - 2], fill=fill, outline=INK)
    x = l + 8 * cell + 16
    text(d, (x, t + 2), "Black 14  White 11", 11, True)
    text(d, (x, t + 20), "Your move", 11)


def draw_words(d, area, rnd):
    l, t, r, b = area
    words = ["RIVER", "RAVEN", "NORTH", "HEART"]
    for i, word in enumerate(words):
        for j, ch in enumerate(word):
            x, y = l + 4 + j * 20, t + 4 + i * 22
            d.rectangle([x, y, x + 17, y + 19], outline=INK)
            text(d, (x + 4, y + 2), ch, 11, True)
    text(d, (l + 112, t + 6), "Chain: 4", 10, True)
    text(d, (l + 112, t + 22), "Next: T...", 10)


def draw_clock(d, area, rnd):
    l, t, r, b = area
    rad = (b - t) // 2 - 4
    cx, cy = l + rad + 6, (t + b) // 2
    d.ellipse([cx - rad, cy - rad, cx + rad, cy + rad], outline=INK, width=2)
    d.line([(cx, cy), (cx + rad * 0.5, cy - rad * 0.3)], fill=INK, width=3)
    d.line([(cx, cy), (cx - rad * 0.1, cy - rad * 0.85)], fill=INK, width=2)
    x = cx + rad + 12
    for i, (city, time) in enumerate([("London", "10:42"), ("Cairo", "12:42"), ("Tokyo", "19:42")]):
        text(d, (x, t + 6 + i * 24), city, 9, True)
        text(d, (x, t + 16 + i * 24), time, 9)


def draw_stars(d, area, rnd):
    l, t, r, b = area
    for _ in range(60):
        x, y = rnd.randint(l, r), rnd.randint(t + 16, b)
        s = rnd.choice([0, 0, 1, 2])
        d.ellipse([x - s, y - s, x + s, y + s], fill=INK)
    d.line([(l + 60, t + 60), (l + 120, t + 40), (l + 180, t + 80), (l + 240, t + 50)], fill=MID, width=1)
    text(d, (l + 4, t + 2), "Lyra  RA 18h 36m  Dec +38", 10, True)


PAINTERS = {
    "arcade": draw_arcade, "arcade2": lambda d, a, rnd: draw_arcade(d, a, rnd, True),
    "asteroids": draw_asteroids, "butterflies": draw_butterflies, "slots": draw_slots,
    "cards": draw_cards, "log": draw_log, "metro": draw_metro, "map": draw_map,
    "table": draw_table, "tides": draw_tides, "calculator": draw_calculator, "chess": draw_chess,
    "reversi": draw_reversi, "words": draw_words, "clock": draw_clock, "stars": draw_stars,
}


def draw_screen(name, platform, kind, size):
    image = Image.new("RGB", size, LCD)
    d = ImageDraw.Draw(image)
    area = screen_frame(d, size, platform, name)
    PAINTERS[kind](d, area, random.Random(name + kind))
    return image


def save_picture(image, relative):
    full = path(*relative.split("/"))
    os.makedirs(os.path.dirname(full), exist_ok=True)
    if relative.lower().endswith(".bmp"):
        image.save(full, format="BMP")
    else:
        image.save(full, format="JPEG", quality=88)


# ---- Articles -------------------------------------------------------------

ARTICLES = [
    ("art-01.html", "Как устанавливать программы с диска", """
<p>Выберите слева раздел <b>Программы</b>, затем платформу и категорию в дереве.
Справа появится список программ. Щёлкните по названию программы: если для неё
есть снимок экрана, станет доступна кнопка <b>Скриншот</b>.</p>
<p>Кнопка <b>Установить</b> открывает установочный файл программы. Для программ
раздела Old Soft открывается папка с файлами программы: перепишите их на
карманный компьютер вручную.</p>
<p>Установочный файл открывается и прямо из статьи: например, <a href="../Coll/cardtower.sis">Card Tower</a>.</p>
<p>Перед установкой закройте на карманном компьютере все программы и проверьте,
что на нём достаточно свободной памяти.</p>
"""),
    ("art-02.html", "Three platforms, one collection", """
<p>The collection covers three families of handheld computers. <b>EPOC</b>
machines have a wide landscape screen and a toolbar along its right edge;
their programs come as installation packages.</p>
<p><b>SIBO/Series3</b> and <b>SIBO/Siena</b> machines are older and smaller.
Their programs are single application files that you copy to the machine
with a link cable and the desktop link software.</p>
<p>Every program on this disc is listed under the platform it was written for;
a program that runs on more than one platform is listed under each.</p>
"""),
    ("art-03.html", "Как сберечь батарейки", """
<p>Яркая подсветка и звук расходуют батарейки быстрее всего: выключайте их,
когда они не нужны.</p>
<p>Не оставляйте старые батарейки в карманном компьютере надолго: они могут
протечь. Резервную батарейку меняйте отдельно от основных, чтобы не потерять
данные.</p>
"""),
]


def html_page(title, body, back=True):
    link = '<p><a href="art-00.html">К списку статей</a></p>\n' if back else ""
    return ("<html>\n<head>\n<title>" + title + "</title>\n</head>\n"
            '<body bgcolor="#ffffff" text="#202020" link="#c05800" vlink="#804000">\n'
            '<font face="Arial, Helvetica, sans-serif">\n'
            "<h2>" + title + "</h2>\n" + body.strip() + "\n" + link +
            "</font>\n</body>\n</html>\n")


def write_html(name, page):
    write_bytes("articles/" + name, page.replace("\n", "\r\n").encode("cp1251"))


def write_articles():
    items = "".join('<li><a href="%s">%s</a></li>\n' % (name, title) for name, title, _ in ARTICLES)
    index = ("<p>Статьи о карманных компьютерах и о программах этого диска.</p>\n"
             "<ul>\n" + items + "</ul>\n")
    write_html("art-00.html", html_page("Статьи", index, back=False))
    for name, title, body in ARTICLES:
        write_html(name, html_page(title, body))
    about = ("<p><b>" + DISC_TITLE + "</b> — сборник программ для карманных компьютеров "
             "EPOC, SIBO/Series3 и SIBO/Siena.</p>\n"
             "<p>Это демонстрационный диск: программы на нём вымышлены; их установочные "
             "файлы устроены как настоящие, но устанавливают лишь заготовки.</p>\n"
             '<p>Издатель: ' + PUBLISHER + ', <a href="https://www.example.com/">www.example.com</a></p>\n')
    write_html("about.html", html_page("О диске", about, back=False))


# ---- Building and checking -------------------------------------------------

def build():
    # The installers in Coll are the generator's; everything else is ours.
    for folder in ("Coll/Old", "images", "EpocList", "Series3List", "SienaList", "articles"):
        shutil.rmtree(path(*folder.split("/")), ignore_errors=True)
    if os.path.exists(path("Coll", "data.txt")):
        os.remove(path("Coll", "data.txt"))

    for relative, pairs in CATEGORY_LISTS.items():
        write_lines(relative, pair_lines(pairs))

    # The index ends in two line breaks: a last name without a picture line,
    # which the disc checker reports.
    write_lines("Coll/data.txt", pair_lines((n, f) for n, f, _, _ in SCREENSHOTS) + [""])
    for name, image, platform, kind in SCREENSHOTS:
        size = SIZE_OVERRIDE.get(image, SCREEN_SIZE[platform])
        save_picture(draw_screen(name, platform, kind, size), "images/" + image)

    write_lines("Coll/Old/old.txt", [folder + rest for folder, rest, _, _ in OLD_SOFT])
    for folder, _, name, kind in OLD_SOFT:
        write_bytes("Coll/Old/%s/%s.opo" % (folder, folder),
                    ("Sample program file of %s. Not a real program.\r\n" % name).encode("cp1251"))
        save_picture(draw_screen(name, SERIES3, kind, SCREEN_SIZE[SERIES3]), "Coll/Old/screen/%s.jpg" % folder)

    write_articles()


def read_lines(full):
    """Lines as the shell reads them: CR LF, CR or LF ends a line, no final empty line."""
    with open(full, "rb") as f:
        data = f.read().split(b"\0")[0]
    lines = data.replace(b"\r\n", b"\n").replace(b"\r", b"\n").split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    return [line.decode("cp1251") for line in lines]


def is_file(*parts):
    return os.path.isfile(path(*parts))


def check():
    """Every list entry points at an existing file, read back from the disc."""
    for relative in CATEGORY_LISTS:
        lines = read_lines(path(*relative.split("/")))
        assert len(lines) % 2 == 0, relative
        for name, target in zip(lines[0::2], lines[1::2]):
            if relative.endswith("Old Soft.txt"):
                continue
            parts = target.split("\\")
            if relative.startswith("Series3List/"):
                assert is_file("Coll", "Series3", *parts) or is_file("Coll", *parts), (relative, name)
            else:
                assert is_file("Coll", *parts), (relative, name)

    index = read_lines(path("Coll", "data.txt"))
    assert len(index) % 2 == 1, "the screenshot index must end in an empty line"
    for i in range(0, len(index) - 2, 2):
        assert is_file("images", index[i + 1]), index[i + 1]

    old_names = [name for name, _ in CATEGORY_LISTS["EpocList/Old Soft.txt"]]
    old_lines = read_lines(path("Coll", "Old", "old.txt"))
    for name in old_names:
        assert any(name in line for line in old_lines), name
    for line in old_lines:
        folder = line.split("  ")[0].split("\t")[0].strip(" \t")
        assert os.path.isdir(path("Coll", "Old", folder)) and os.listdir(path("Coll", "Old", folder)), folder
        assert is_file("Coll", "Old", "screen", folder + ".jpg"), folder

    for name in ["art-00.html", "about.html"] + [a[0] for a in ARTICLES]:
        assert is_file("articles", name), name
    with Image.open(path("images", "cardtower.bmp")) as card_tower:
        assert card_tower.size == (320, 240)


if __name__ == "__main__":
    build()
    check()
    print("sample disc written to", DISC)
