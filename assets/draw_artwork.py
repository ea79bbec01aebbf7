#!/usr/bin/python3
"""Draws the shell's artwork into this folder.

Remake it from the repository root with

    /usr/bin/python3 assets/draw_artwork.py

(needs the Debian packages python3-pil and fonts-dejavu-core).

Writes skin.bmp (800 x 600), title.bmp (500 x 400), install.bmp (70 x 61),
screenshot.bmp (64 x 44), icon.ico (32 x 32, 16 colours) and skin.rgn, the
window region of the skin: the skin less every pixel of the colour of its
bottom-left pixel, stored as a 32-bit byte count and a Windows RGNDATA record.

For screens of twice the density it draws skin@2x.bmp, title@2x.bmp,
install@2x.bmp and screenshot@2x.bmp again at twice the size, and the icon
as icon@2x.png (64 x 64); the region stays in logical pixels.

Also writes the installed program's icon into icons/hicolor/ (the desktop's
icon theme layout): PNG files from 16 to 256 pixels and a scalable SVG.
"""

import math
import os
import struct

from PIL import Image, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONTS = "/usr/share/fonts/truetype/dejavu/"

PUBLISHER = "FERNWICK MEDIA"
DISC_TITLE = "Pocket Shelf"
DISC_SUBTITLE = "программы для карманных компьютеров"
WEB_ADDRESS = "www.example.com"

SKIN_W, SKIN_H = 800, 600
# The bottom-left pixel is cut out of the window: its colour is used nowhere else.
TRANSPARENT = (255, 0, 255)
FRAME = (48, 40, 36)
WHITE = (255, 255, 255)

# Bands of the skin (inclusive pixel rows / columns, inside the frame).
HEADER_BOTTOM = 63          # orange band: rows 1..63
RULE_ROWS = (64, 65)        # thin white rule
TITLE_BAND = (66, 105)      # orange-to-yellow band
BODY_TOP = 107              # row 106 is a dark orange line under the title band
LEFT_BAND_RIGHT = 114       # left band: columns 1..114
CONTENT = (115, 686)        # white content area: columns 115..686
RIGHT_BAND_LEFT = 687       # right band: columns 687..798

# Hotspots of the main window (left, top, width, height); each glyph lies inside its own.
CLOSE_SPOT = (752, 16, 33, 33)
PROGRAMS_SPOT = (24, 160, 65, 65)
ARTICLES_SPOT = (27, 248, 64, 39)
ABOUT_SPOT = (42, 526, 33, 49)
WEB_SPOT = (624, 72, 161, 25)
INSTALL_SPOT = (708, 154, 70, 61)
SCREENSHOT_SPOT = (712, 234, 64, 44)

RIGHT_BAND = (226, 226, 228)
GREYED_INK = (186, 186, 190)
ACTIVE_INK = (118, 118, 124)

SUPERSAMPLE = 4


def font(name, size):
    return ImageFont.truetype(FONTS + name, size)


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def vertical_gradient(draw, box, top_colour, bottom_colour):
    left, top, right, bottom = box
    for y in range(top, bottom + 1):
        t = (y - top) / max(1, bottom - top)
        draw.line([(left, y), (right, y)], fill=mix(top_colour, bottom_colour, t))


def horizontal_gradient(draw, box, left_colour, right_colour):
    left, top, right, bottom = box
    for x in range(left, right + 1):
        t = (x - left) / max(1, right - left)
        draw.line([(x, top), (x, bottom)], fill=mix(left_colour, right_colour, t))


def glyph_mask(size, paint, k=1):
    """An anti-aliased coverage mask of `size` pixels at scale k: `paint`
    draws in white on a canvas SUPERSAMPLE times larger, which is then scaled
    down."""
    w, h = size[0] * k, size[1] * k
    big = Image.new("L", (w * SUPERSAMPLE, h * SUPERSAMPLE), 0)
    paint(ImageDraw.Draw(big), SUPERSAMPLE * k)
    return big.resize((w, h), Image.Resampling.BOX)


def stamp(image, origin, mask, colour, shadow=None, k=1):
    """Paints `colour` through `mask` at `origin` (given at scale 1), with an
    optional soft shadow."""
    origin = (origin[0] * k, origin[1] * k)
    if shadow is not None:
        shadow_colour, offset, blur, strength = shadow
        offset, blur = offset * k, blur * k
        pad = blur * 3 + offset
        padded = Image.new("L", (mask.width + 2 * pad, mask.height + 2 * pad), 0)
        padded.paste(mask, (pad + offset, pad + offset))
        soft = padded.filter(ImageFilter.GaussianBlur(blur)).point(lambda v: round(v * strength))
        image.paste(Image.new("RGB", soft.size, shadow_colour),
                    (origin[0] - pad, origin[1] - pad), soft)
    image.paste(Image.new("RGB", mask.size, colour), origin, mask)


def text_centred(draw, box, text, fnt, colour, k=1):
    left, top, width, height = (v * k for v in box)
    l, t, r, b = draw.textbbox((0, 0), text, font=fnt)
    x = left + (width - (r - l)) / 2 - l
    y = top + (height - (b - t)) / 2 - t
    draw.text((x, y), text, font=fnt, fill=colour)


# ---- Glyphs ---------------------------------------------------------------

def paint_close_cross(d, s):
    w = 33 * s
    inset, thick = 7 * s, 5 * s
    d.line([(inset, inset), (w - inset, w - inset)], fill=255, width=thick)
    d.line([(inset, w - inset), (w - inset, inset)], fill=255, width=thick)
    r = thick // 2
    for x, y in [(inset, inset), (w - inset, w - inset), (inset, w - inset), (w - inset, inset)]:
        d.ellipse([x - r, y - r, x + r, y + r], fill=255)


def paint_disc(d, s):
    # A ring with a dot in the middle: a disc, for the programs.
    w = 65 * s
    m = 3 * s
    d.ellipse([m, m, w - m, w - m], fill=255)
    ring = 8 * s
    d.ellipse([m + ring, m + ring, w - m - ring, w - m - ring], fill=0)
    dot = 23 * s
    d.ellipse([dot, dot, w - dot, w - dot], fill=255)


def paint_bars(d, s):
    # Three lines of text, for the articles.
    w = 64 * s
    bar, gap = 9 * s, 6 * s
    lengths = [w, w, w * 2 // 3]
    for i, length in enumerate(lengths):
        top = i * (bar + gap)
        d.rounded_rectangle([s, top, length - s, top + bar - 1], radius=bar // 2, fill=255)


def paint_install(d, s):
    # An arrow dropping into a tray.
    w, h = 70 * s, 61 * s
    cx = w // 2
    shaft = 10 * s
    d.rectangle([cx - shaft // 2, 4 * s, cx + shaft // 2, 26 * s], fill=255)
    d.polygon([(cx - 18 * s, 24 * s), (cx + 18 * s, 24 * s), (cx, 44 * s)], fill=255)
    tray_top, tray_bottom = 34 * s, 56 * s
    side = 6 * s
    d.rectangle([8 * s, tray_top, 8 * s + side, tray_bottom], fill=255)
    d.rectangle([w - 8 * s - side, tray_top, w - 8 * s, tray_bottom], fill=255)
    d.rectangle([8 * s, tray_bottom - side, w - 8 * s, tray_bottom], fill=255)


def paint_screenshot(d, s):
    # A small screen showing a picture: a hill and a sun.
    w, h = 64 * s, 44 * s
    border = 4 * s
    d.rounded_rectangle([2 * s, 2 * s, w - 2 * s, h - 2 * s], radius=5 * s, fill=255)
    inner = [2 * s + border, 2 * s + border, w - 2 * s - border, h - 2 * s - border]
    d.rectangle(inner, fill=0)
    d.ellipse([40 * s, 10 * s, 49 * s, 19 * s], fill=255)
    d.polygon([(inner[0], inner[3]), (22 * s, 18 * s), (34 * s, 28 * s), (42 * s, 22 * s),
               (inner[2], inner[3])], fill=255)


def paint_letter_i(d, s):
    w, h = 33 * s, 49 * s
    cx = w // 2
    dot = 6 * s
    d.ellipse([cx - dot, 3 * s, cx + dot, 3 * s + 2 * dot], fill=255)
    stem = 5 * s
    d.rectangle([cx - stem, 19 * s, cx + stem, 42 * s], fill=255)
    d.rectangle([cx - 10 * s, 19 * s, cx + stem, 23 * s], fill=255)
    d.rectangle([cx - 11 * s, 41 * s, cx + 11 * s, 46 * s], fill=255)


# ---- Skin ----------------------------------------------------------------

def block(d, left, top, right, bottom, colour, k):
    """Fills the pixels left..right, top..bottom (inclusive, at scale 1) at
    scale k."""
    if k == 1 and (left == right or top == bottom):
        d.line([(left, top), (right, bottom)], fill=colour)
    else:
        d.rectangle([left * k, top * k, (right + 1) * k - 1, (bottom + 1) * k - 1], fill=colour)


def draw_skin(k=1):
    """The skin and the two button pictures, drawn at k times the size."""
    skin = Image.new("RGB", (SKIN_W * k, SKIN_H * k), WHITE)
    d = ImageDraw.Draw(skin)
    right = SKIN_W - 2
    bottom = SKIN_H - 2

    # Header: the publisher's name.
    vertical_gradient(d, (k, k, (right + 1) * k - 1, (HEADER_BOTTOM + 1) * k - 1), (252, 146, 36), (232, 102, 8))
    block(d, 1, 1, right, 1, (255, 178, 92), k)
    name_font = font("DejaVuSans-Bold.ttf", 38 * k)
    l, t, r, b = d.textbbox((0, 0), PUBLISHER, font=name_font)
    name_pos = (24 * k - l, k + (HEADER_BOTTOM * k - (b - t)) / 2 - t)
    d.text((name_pos[0] + 2 * k, name_pos[1] + 2 * k), PUBLISHER, font=name_font, fill=(176, 70, 0))
    d.text(name_pos, PUBLISHER, font=name_font, fill=WHITE)

    close = glyph_mask(CLOSE_SPOT[2:], paint_close_cross, k)
    stamp(skin, CLOSE_SPOT[:2], close, (255, 232, 64), shadow=((150, 56, 0), 2, 2, 0.8), k=k)

    # Rule and title band: the disc's title and the web address.
    for y in RULE_ROWS:
        block(d, 1, y, right, y, WHITE, k)
    horizontal_gradient(d, (k, TITLE_BAND[0] * k, (right + 1) * k - 1, (TITLE_BAND[1] + 1) * k - 1),
                        (240, 118, 16), (255, 214, 72))
    block(d, 1, TITLE_BAND[1] + 1, right, TITLE_BAND[1] + 1, (204, 120, 24), k)
    band_mid = (TITLE_BAND[0] + TITLE_BAND[1]) / 2 * k
    title_font = font("DejaVuSans-Bold.ttf", 22 * k)
    sub_font = font("DejaVuSans.ttf", 14 * k)
    l, t, r, b = d.textbbox((0, 0), DISC_TITLE, font=title_font)
    title_y = band_mid - (b - t) / 2 - t
    d.text((24 * k - l + k, title_y + k), DISC_TITLE, font=title_font, fill=(168, 72, 0))
    d.text((24 * k - l, title_y), DISC_TITLE, font=title_font, fill=WHITE)
    sub_x = 24 * k + (r - l) + 14 * k
    l2, t2, r2, b2 = d.textbbox((0, 0), DISC_SUBTITLE, font=sub_font)
    d.text((sub_x - l2, band_mid - (b2 - t2) / 2 - t2), DISC_SUBTITLE, font=sub_font, fill=(255, 244, 224))
    web_font = font("DejaVuSansCondensed-Bold.ttf", 15 * k)
    l, t, r, b = d.textbbox((0, 0), WEB_ADDRESS, font=web_font)
    assert r - l <= (WEB_SPOT[2] - 4) * k and b - t <= (WEB_SPOT[3] - 4) * k, "web address does not fit its hotspot"
    text_centred(d, WEB_SPOT, WEB_ADDRESS, web_font, (104, 52, 0), k)
    wl, wt, ww, wh = WEB_SPOT
    if k == 1:
        d.line([(wl + (ww - (r - l)) // 2, wt + wh - 3), (wl + (ww + (r - l)) // 2, wt + wh - 3)], fill=(150, 84, 10))
    else:
        d.rectangle([wl * k + (ww * k - (r - l)) // 2, (wt + wh - 3) * k, wl * k + (ww * k + (r - l)) // 2 + k - 1,
                     (wt + wh - 2) * k - 1], fill=(150, 84, 10))

    # Left band: yellow fading to grey, with the section glyphs.
    vertical_gradient(d, (k, BODY_TOP * k, (LEFT_BAND_RIGHT + 1) * k - 1, (bottom + 1) * k - 1), (255, 206, 58),
                      (172, 172, 176))
    block(d, LEFT_BAND_RIGHT, BODY_TOP, LEFT_BAND_RIGHT, bottom, (214, 170, 92), k)
    glyph_shadow = ((150, 110, 30), 2, 2, 0.7)
    stamp(skin, PROGRAMS_SPOT[:2], glyph_mask(PROGRAMS_SPOT[2:], paint_disc, k), WHITE, glyph_shadow, k)
    stamp(skin, ARTICLES_SPOT[:2], glyph_mask(ARTICLES_SPOT[2:], paint_bars, k), WHITE, glyph_shadow, k)
    stamp(skin, ABOUT_SPOT[:2], glyph_mask(ABOUT_SPOT[2:], paint_letter_i, k), (96, 96, 100),
          ((236, 236, 236), 1, 1, 0.8), k)

    # Content area stays white; a faint line parts it from the right band.
    block(d, RIGHT_BAND_LEFT, BODY_TOP, right, bottom, RIGHT_BAND, k)
    block(d, RIGHT_BAND_LEFT, BODY_TOP, RIGHT_BAND_LEFT, bottom, (204, 204, 208), k)

    # The right band before its glyphs is the background of the two button pictures.
    background = skin.copy()
    install_mask = glyph_mask(INSTALL_SPOT[2:], paint_install, k)
    screenshot_mask = glyph_mask(SCREENSHOT_SPOT[2:], paint_screenshot, k)
    stamp(skin, INSTALL_SPOT[:2], install_mask, GREYED_INK, k=k)
    stamp(skin, SCREENSHOT_SPOT[:2], screenshot_mask, GREYED_INK, k=k)

    def button(spot, mask):
        left, top, w, h = (v * k for v in spot)
        picture = background.crop((left, top, left + w, top + h))
        stamp(picture, (0, 0), mask, ACTIVE_INK)
        return picture

    install = button(INSTALL_SPOT, install_mask)
    screenshot = button(SCREENSHOT_SPOT, screenshot_mask)

    d.rectangle([0, 0, SKIN_W * k - 1, SKIN_H * k - 1], outline=FRAME, width=k)
    block(d, 0, SKIN_H - 1, 0, SKIN_H - 1, TRANSPARENT, k)
    return skin, install, screenshot


# ---- Title picture -------------------------------------------------------

def draw_handheld(image, box, k=1):
    """A clamshell handheld computer, open, seen from the front; `box` at
    scale 1, drawn at scale k."""
    left, top, right, bottom = box
    w, h = right - left, bottom - top
    s = SUPERSAMPLE * k
    layer = Image.new("RGB", (w * s, h * s), WHITE)
    mask = Image.new("L", (w * s, h * s), 0)
    d = ImageDraw.Draw(layer)
    m = ImageDraw.Draw(mask)
    lid_h = h * s * 52 // 100
    body = [0, lid_h - 6 * s, w * s - 1, h * s - 1]
    lid = [8 * s, 0, w * s - 8 * s - 1, lid_h]
    for shape in (lid, body):
        m.rounded_rectangle(shape, radius=10 * s, fill=255)
    d.rounded_rectangle(lid, radius=10 * s, fill=(70, 72, 80))
    d.rounded_rectangle(body, radius=10 * s, fill=(88, 90, 98))
    d.line([(body[0] + 12 * s, body[1] + 2 * s), (body[2] - 12 * s, body[1] + 2 * s)], fill=(120, 122, 132), width=2 * s)
    # Screen.
    scr = [lid[0] + 14 * s, 12 * s, lid[2] - 14 * s, lid_h - 12 * s]
    d.rounded_rectangle(scr, radius=3 * s, fill=(178, 188, 164))
    ink = (60, 70, 56)
    d.rectangle([scr[0], scr[1], scr[2], scr[1] + 12 * s], fill=(120, 132, 110))
    bar_w = (scr[2] - scr[0])
    for row in range(4):
        y = scr[1] + (20 + row * 11) * s
        length = [0.7, 0.55, 0.8, 0.45][row]
        d.rectangle([scr[0] + 10 * s, y, scr[0] + 10 * s + int(bar_w * length * 0.75), y + 5 * s], fill=ink)
    side = [scr[2] - 30 * s, scr[1] + 18 * s, scr[2] - 8 * s, scr[3] - 8 * s]
    d.rectangle(side, outline=ink, width=2 * s)
    for i in range(3):
        y = side[1] + 6 * s + i * 11 * s
        d.rectangle([side[0] + 6 * s, y, side[2] - 6 * s, y + 5 * s], fill=ink)
    # Keyboard.
    rows, cols = 4, 12
    kb = [body[0] + 18 * s, body[1] + 14 * s, body[2] - 18 * s, body[3] - 14 * s]
    kw = (kb[2] - kb[0]) / cols
    kh = (kb[3] - kb[1]) / rows
    for r in range(rows):
        for c in range(cols):
            x0 = kb[0] + c * kw + 2 * s
            y0 = kb[1] + r * kh + 2 * s
            colour = (236, 140, 40) if (r, c) == (3, 11) else (196, 198, 206)
            d.rounded_rectangle([x0, y0, x0 + kw - 4 * s, y0 + kh - 4 * s], radius=2 * s, fill=colour)
    w, h, left, top = w * k, h * k, left * k, top * k
    layer = layer.resize((w, h), Image.Resampling.LANCZOS)
    mask = mask.resize((w, h), Image.Resampling.BOX)
    shadow = Image.new("L", (w + 40 * k, h + 40 * k), 0)
    shadow.paste(mask, (20 * k + 6 * k, 20 * k + 8 * k))
    shadow = shadow.filter(ImageFilter.GaussianBlur(8 * k)).point(lambda v: v * 45 // 100)
    image.paste(Image.new("RGB", shadow.size, (150, 120, 90)), (left - 20 * k, top - 20 * k), shadow)
    image.paste(layer, (left, top), mask)


def draw_title(k=1):
    """The title picture, drawn at k times the size."""
    w, h = 500, 400
    title = Image.new("RGB", (w * k, h * k), WHITE)
    d = ImageDraw.Draw(title)
    # A warm wash, and an orange stage under the handheld.
    vertical_gradient(d, (0, 0, w * k - 1, h * k - 1), (255, 255, 255), (255, 240, 212))
    arc = Image.new("L", (w * k * SUPERSAMPLE, h * k * SUPERSAMPLE), 0)
    ad = ImageDraw.Draw(arc)
    s = SUPERSAMPLE * k
    ad.ellipse([-200 * s, 250 * s, 700 * s, 800 * s], fill=255)
    stage = Image.new("RGB", (w * k, h * k))
    vertical_gradient(ImageDraw.Draw(stage), (0, 0, w * k - 1, h * k - 1), (252, 160, 48), (226, 100, 8))
    title.paste(stage, (0, 0), arc.resize((w * k, h * k), Image.Resampling.BOX))

    big = font("DejaVuSans-Bold.ttf", 46 * k)
    text_centred(d, (0, 22, w, 54), DISC_TITLE, big, (232, 108, 12), k)
    text_centred(d, (0, 78, w, 22), DISC_SUBTITLE, font("DejaVuSans.ttf", 17 * k), (80, 80, 88), k)
    draw_handheld(title, (130, 118, 370, 288), k)
    text_centred(d, (0, 316, w, 20), "EPOC  ·  SIBO/Series3  ·  SIBO/Siena", font("DejaVuSans-Bold.ttf", 15 * k),
                 (255, 240, 210), k)
    text_centred(d, (0, 350, w, 24), PUBLISHER, font("DejaVuSans-Bold.ttf", 18 * k), WHITE, k)
    return title


# ---- Icon ----------------------------------------------------------------

ICON_PALETTE = [
    (0, 0, 0), (48, 40, 36), (112, 56, 8), (176, 84, 8),
    (232, 108, 12), (248, 148, 40), (255, 196, 72), (255, 232, 120),
    (255, 255, 255), (224, 224, 224), (168, 168, 172), (112, 112, 118),
    (70, 72, 80), (178, 188, 164), (120, 132, 110), (60, 70, 56),
]


# An orange disc with a hole, and a little handheld in front of it, on a grid
# of 32 x 32 units: (kind, (left, top, right, bottom), RGBA colour).
ICON_SHAPES = [
    ("ellipse", (1, 1, 31, 31), (48, 40, 36, 255)),
    ("ellipse", (2, 2, 30, 30), (248, 148, 40, 255)),
    ("pieslice", (2, 2, 30, 30), (255, 232, 120, 255)),
    ("ellipse", (10, 10, 22, 22), (176, 84, 8, 255)),
    ("hole", (13, 13, 19, 19), (0, 0, 0, 0)),
    ("rounded", (15, 17, 31, 31), (48, 40, 36, 255)),
    ("rectangle", (17, 19, 29, 25), (178, 188, 164, 255)),
    ("rectangle", (18, 21, 26, 22), (60, 70, 56, 255)),
    ("rectangle", (17, 27, 29, 29), (168, 168, 172, 255)),
]
ICON_GRID = 32
ICON_PIE_DEGREES = (200, 260)
ICON_CORNER = 2
# Sizes of the desktop icon, in pixels, besides the scalable one.
DESKTOP_ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
DESKTOP_ICON_NAME = "com.example.DiscShell"


def draw_icon_rgba(size=32):
    # Drawn at least eight times larger, then scaled down.
    s = max(8, -(-size * 8 // ICON_GRID))
    big = Image.new("RGBA", (ICON_GRID * s, ICON_GRID * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    for kind, (left, top, right, bottom), colour in ICON_SHAPES:
        box = [left * s, top * s, right * s - 1, bottom * s - 1]
        if kind in ("ellipse", "hole"):
            d.ellipse(box, fill=colour)
        elif kind == "pieslice":
            d.pieslice(box, *ICON_PIE_DEGREES, fill=colour)
        elif kind == "rounded":
            d.rounded_rectangle(box, radius=ICON_CORNER * s, fill=colour)
        else:
            d.rectangle(box, fill=colour)
    return big.resize((size, size), Image.Resampling.BOX)


def icon_svg():
    """The same icon as scalable vector graphics; the hole is cut out of
    everything drawn before it."""
    def colour(rgba):
        return "#%02x%02x%02x" % rgba[:3]

    def number(v):
        return ("%.3f" % v).rstrip("0").rstrip(".")

    below, above, hole = [], [], None
    for kind, (left, top, right, bottom), rgba in ICON_SHAPES:
        cx, cy, rx, ry = (left + right) / 2, (top + bottom) / 2, (right - left) / 2, (bottom - top) / 2
        if kind == "hole":
            hole = '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#000000"/>' % tuple(map(number, (cx, cy, rx, ry)))
            continue
        if kind == "ellipse":
            element = '<ellipse cx="%s" cy="%s" rx="%s" ry="%s"' % tuple(map(number, (cx, cy, rx, ry)))
        elif kind == "pieslice":
            start, end = (math.radians(a) for a in ICON_PIE_DEGREES)
            x0, y0 = cx + rx * math.cos(start), cy + ry * math.sin(start)
            x1, y1 = cx + rx * math.cos(end), cy + ry * math.sin(end)
            element = '<path d="M%s %sL%s %sA%s %s 0 0 1 %s %sZ"' % tuple(
                map(number, (cx, cy, x0, y0, rx, ry, x1, y1)))
        else:
            corner = ' rx="%d"' % ICON_CORNER if kind == "rounded" else ""
            element = '<rect x="%s" y="%s" width="%s" height="%s"%s' % (
                number(left), number(top), number(right - left), number(bottom - top), corner)
        (above if hole else below).append('  %s fill="%s"/>' % (element, colour(rgba)))
    return "\n".join([
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
        % ((ICON_GRID,) * 4),
        ' <mask id="hole">',
        '  <rect width="%d" height="%d" fill="#ffffff"/>' % (ICON_GRID, ICON_GRID),
        '  ' + hole,
        ' </mask>',
        ' <g mask="url(#hole)">',
        *below,
        ' </g>',
        *(line[1:] for line in above),
        '</svg>',
        "",
    ])


def write_desktop_icons():
    """The hicolor theme's icons of the installed program, in icons/."""
    for size in DESKTOP_ICON_SIZES:
        folder = os.path.join(HERE, "icons", "hicolor", "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        draw_icon_rgba(size).save(os.path.join(folder, DESKTOP_ICON_NAME + ".png"), optimize=True)
    folder = os.path.join(HERE, "icons", "hicolor", "scalable", "apps")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, DESKTOP_ICON_NAME + ".svg"), "w", encoding="utf-8") as f:
        f.write(icon_svg())


def nearest(colour):
    return min(range(len(ICON_PALETTE)),
               key=lambda i: sum((a - b) ** 2 for a, b in zip(ICON_PALETTE[i], colour)))


def icon_bytes(rgba):
    """A one-image .ico: 32 x 32, 4 bits per pixel with its own palette, and an AND mask."""
    size = 32
    xor_rows, and_rows = [], []
    for y in range(size - 1, -1, -1):  # bitmaps are stored bottom-up
        indices, mask_bits = [], []
        for x in range(size):
            r, g, b, a = rgba.getpixel((x, y))
            opaque = a >= 128
            indices.append(nearest((r, g, b)) if opaque else 0)
            mask_bits.append(0 if opaque else 1)
        xor_rows.append(bytes((indices[i] << 4) | indices[i + 1] for i in range(0, size, 2)))
        and_rows.append(bytes(int("".join(map(str, mask_bits[i:i + 8])), 2) for i in range(0, size, 8)))
    xor = b"".join(xor_rows)
    and_mask = b"".join(and_rows)
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in ICON_PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(and_mask), 0, 0, 16, 0)
    image = header + palette + xor + and_mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


# ---- Region --------------------------------------------------------------

def region_rects(image, transparent):
    """The rectangles of a region made of every pixel not of the transparent
    colour: runs of each row, with vertically adjacent rows of the same runs
    merged into one band (the banded form the window system keeps)."""
    w, h = image.size
    pixels = image.load()
    rows = []
    for y in range(h):
        runs, x = [], 0
        while x < w:
            if pixels[x, y] == transparent:
                x += 1
                continue
            start = x
            while x < w and pixels[x, y] != transparent:
                x += 1
            runs.append((start, x))
        rows.append(runs)
    rects, y = [], 0
    while y < h:
        end = y + 1
        while end < h and rows[end] == rows[y]:
            end += 1
        rects.extend((left, y, right, end) for left, right in rows[y])
        y = end
    return rects


def region_bytes(rects):
    left = min(r[0] for r in rects)
    top = min(r[1] for r in rects)
    right = max(r[2] for r in rects)
    bottom = max(r[3] for r in rects)
    header = struct.pack("<IIII4i", 32, 1, len(rects), 16 * len(rects), left, top, right, bottom)
    data = header + b"".join(struct.pack("<4i", *r) for r in rects)
    return struct.pack("<I", len(data)) + data


# ---- Main ----------------------------------------------------------------

def main():
    skin, install, screenshot = draw_skin()
    transparent = skin.getpixel((0, SKIN_H - 1))
    assert transparent == TRANSPARENT
    assert skin.getcolors(SKIN_W * SKIN_H) is not None
    count = dict((c, n) for n, c in skin.getcolors(SKIN_W * SKIN_H))[transparent]
    assert count == 1, "the transparent colour occurs elsewhere in the skin"

    rects = region_rects(skin, transparent)
    assert rects == [(0, 0, 800, 599), (1, 599, 800, 600)], rects

    for left, top, w, h in (INSTALL_SPOT, SCREENSHOT_SPOT):
        assert 0 <= left and left + w <= SKIN_W - 1 and top + h <= SKIN_H - 1

    skin.save(os.path.join(HERE, "skin.bmp"))
    install.save(os.path.join(HERE, "install.bmp"))
    screenshot.save(os.path.join(HERE, "screenshot.bmp"))
    draw_title().save(os.path.join(HERE, "title.bmp"))
    with open(os.path.join(HERE, "icon.ico"), "wb") as f:
        f.write(icon_bytes(draw_icon_rgba()))
    with open(os.path.join(HERE, "skin.rgn"), "wb") as f:
        f.write(region_bytes(rects))
    write_desktop_icons()

    # The same pictures at twice the size, for screens of twice the density:
    # drawn again, not enlarged. The window region stays in logical pixels.
    skin2, install2, screenshot2 = draw_skin(2)
    assert skin2.size == (2 * SKIN_W, 2 * SKIN_H)
    assert region_rects(skin2, transparent) == [tuple(2 * v for v in r) for r in rects]
    skin2.save(os.path.join(HERE, "skin@2x.bmp"))
    install2.save(os.path.join(HERE, "install@2x.bmp"))
    screenshot2.save(os.path.join(HERE, "screenshot@2x.bmp"))
    draw_title(2).save(os.path.join(HERE, "title@2x.bmp"))
    draw_icon_rgba(64).save(os.path.join(HERE, "icon@2x.png"), optimize=True)


if __name__ == "__main__":
    main()
