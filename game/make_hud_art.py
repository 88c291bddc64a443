#!/usr/bin/env python3
"""Writes the sample game's battle HUD pictures and the tables that name them:

- bmp/battle/hud.png: one sheet with the panel backs, labels, MP pips, the DP bar,
  the footer gauges under the characters, the pop-up mark and the image-font glyphs;
- bmp/battle/ch001.png, ch002.png: the faces of the heroine and her companion;
- bmp/battle/radar.png: the radar's 2 x 2 atlas (ring, marker, item, stairs);
- bmp/battle/hole.png: the scope's picture (clear centre, opaque rim);
- bmp/battle/bt_icons16.png: the icon sheet of the battle's message boxes and the
  camp's lists (20-pixel cells: 0 blank, as texts write it for an indent or for an item
  without an icon of its own, 1 a herb, 2 a bun, 3 a bag, 4 and 5 the small faces of
  the heroine and her companion, which mark the equipment each of them wears, 6 a
  youkon's wisp; picture 1013 names the sheet as the camp's icons);
- bmp/cursor.png, cursor_dark.png, cursor_blue.png and data/mainCursor.dat: the mouse
  cursor's sheets and its three designs (the default, 2, the white arrow);
- data-src/tables/btImage.csv and btChCode.csv: the image table (where each picture
  sits on its sheet, and its anchor) and the image fonts (glyph pictures, advances).

Run it from anywhere; it rewrites those files. Sizes are pixels of the 1280 x 720
layout. The panels place their widgets at fixed points (the player panel's HP number
ends at x 193, baseline 22; the TP number ends at x -38 from the right edge...), so
the pictures here are drawn around those points."""
import math
import struct

from make_floor_art import png, write

# ---- a 5 x 7 pixel font ------------------------------------------------------------------
# Each letter is seven rows of five pixels.
GLYPHS = {
    "0": (".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."),
    "1": ("..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."),
    "2": (".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"),
    "3": ("#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."),
    "4": ("...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."),
    "5": ("#####", "#....", "####.", "....#", "....#", "#...#", ".###."),
    "6": ("..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."),
    "7": ("#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."),
    "8": (".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."),
    "9": (".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."),
    "/": ("....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."),
    "%": ("##...", "##..#", "...#.", "..#..", ".#...", "#..##", "...##"),
    "B": ("####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."),
    "D": ("###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."),
    "F": ("#####", "#....", "#....", "####.", "#....", "#....", "#...."),
    "H": ("#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"),
    "L": ("#....", "#....", "#....", "#....", "#....", "#....", "#####"),
    "M": ("#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"),
    "O": (".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."),
    "P": ("####.", "#...#", "#...#", "####.", "#....", "#....", "#...."),
    "R": ("####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"),
    "T": ("#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."),
    "V": ("#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."),
}


def glyph_rows(ch):
    return GLYPHS[ch]


class Canvas:
    def __init__(self, width, height, fill=0):
        self.width, self.height = width, height
        self.pixels = [fill] * (width * height)

    def put(self, x, y, argb):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y * self.width + x] = argb

    def get(self, x, y):
        return self.pixels[y * self.width + x]

    def rect(self, x0, y0, w, h, argb):
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                self.put(x, y, argb)

    def frame(self, x0, y0, w, h, argb):
        for x in range(x0, x0 + w):
            self.put(x, y0, argb)
            self.put(x, y0 + h - 1, argb)
        for y in range(y0, y0 + h):
            self.put(x0, y, argb)
            self.put(x0 + w - 1, y, argb)

    def text(self, x0, y0, text, argb, scale=1, outline=0xFF101018):
        """Draws text whose top left body pixel is (x0, y0), with a one-pixel outline;
        returns the x after the last letter."""
        x = x0
        for ch in text:
            rows = glyph_rows(ch)
            body = [(x + c * scale + i, y0 + r * scale + j)
                    for r in range(7) for c in range(5) if rows[r][c] == "#"
                    for i in range(scale) for j in range(scale)]
            if outline is not None:
                for (px, py) in body:
                    for dx in (-1, 0, 1):
                        for dy in (-1, 0, 1):
                            self.put(px + dx, py + dy, outline)
            for (px, py) in body:
                self.put(px, py, argb)
            x += 5 * scale + 1
        return x

    def paste(self, other, x0, y0):
        for y in range(other.height):
            for x in range(other.width):
                self.put(x0 + x, y0 + y, other.get(x, y))

    def png(self):
        return png(self.width, self.height, self.pixels)


def lerp_colour(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


def argb(r, g, b, a=255):
    return (a << 24) | (r << 16) | (g << 8) | b


def panel_back(w, h, top=(24, 36, 72, 215), bottom=(10, 14, 30, 200), rim=argb(150, 170, 220, 230)):
    """A dark blue plate, lighter at the top, with a thin rim and clipped corners."""
    c = Canvas(w, h)
    for y in range(h):
        r, g, b, a = lerp_colour(top, bottom, y / max(1, h - 1))
        for x in range(w):
            c.put(x, y, argb(r, g, b, a))
    c.frame(0, 0, w, h, rim)
    for (x, y) in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)):
        c.put(x, y, 0)
    return c


# ---- the HUD sheet -----------------------------------------------------------------------
NAN = float("nan")
SHEET = "battle\\hud"
IMAGES = []  # (id, anchor x, anchor y, Canvas)


def image(image_id, canvas, ax=0.0, ay=0.0):
    IMAGES.append((image_id, ax, ay, canvas))


WHITE = argb(250, 250, 250)


def hud_pictures():
    # Player panel back (1100): the face sits at its left, "HP" before the numbers.
    back = panel_back(258, 34)
    back.text(116, 13, "HP", argb(240, 220, 120))
    image(1100, back)
    # Companion panel back (1109).
    image(1109, panel_back(154, 25))
    # "LV" over the level number (1000): the level text is drawn at the same point,
    # its baseline there, so the label hangs above it.
    label = Canvas(13, 9)
    label.text(1, 1, "LV", argb(240, 220, 120))
    image(1000, label, -1.0, -20.0)
    # MP panel (1101): its number is centred at x 82, the pips follow from x 109.
    mp = panel_back(100, 32)
    mp.text(8, 12, "MP", argb(130, 200, 255))
    image(1101, mp)
    for pid, fill in ((1003, None), (1004, argb(90, 190, 255))):
        pip = Canvas(11, 11)
        for y in range(11):
            for x in range(11):
                d = abs(x - 5) + abs(y - 5)
                if d == 5:
                    pip.put(x, y, argb(200, 230, 255))
                elif d < 5:
                    pip.put(x, y, fill if fill is not None else argb(20, 30, 60, 170))
        image(pid, pip, NAN, NAN)
    # TP (1103) and floor (1105) frames hang left and down from the right edge; the
    # number ends 38 from the edge, baseline 24.
    tp = panel_back(124, 34)
    tp.text(10, 12, "TP", argb(240, 220, 120))
    tp.text(124 - 34, 10, "%", argb(255, 236, 150), 2)
    image(1103, tp, -124.0, 0.0)
    fl = panel_back(124, 34)
    fl.text(10, 12, "FLOOR", argb(240, 220, 120))
    fl.text(124 - 34, 10, "F", WHITE, 2)
    image(1105, fl, -124.0, 0.0)
    # DP panel: title (1107), the stage bar (1202) at (65, 16) and its nine thirds.
    dp = panel_back(154, 25)
    dp.text(8, 9, "DP", argb(255, 170, 200))
    image(1107, dp)
    bar = Canvas(40, 8)
    bar.rect(0, 0, 40, 8, argb(10, 10, 20, 200))
    bar.frame(0, 0, 40, 8, argb(200, 200, 220))
    image(1202, bar, -20.0, -4.0)
    stage_colours = (argb(255, 120, 170), argb(255, 180, 90), argb(255, 240, 120))
    for k in range(9):
        part = Canvas(12, 4)
        part.rect(0, 0, 12, 4, stage_colours[k // 3])
        image(1203 + k, part, -18.0 + 12 * (k % 3), -2.0)
    # Footers under the characters (frames 1212-1221, gauges 1222-1231; the second
    # five are the low variants), centred on the feet.
    gauge_colours = [argb(255, 255, 255), argb(120, 230, 120), argb(230, 80, 60), argb(240, 60, 60),
                     argb(200, 90, 230)]  # kinds 13, 12, default, 8, 9-11
    for i in range(5):
        for low in (0, 1):
            frame = Canvas(36, 6)
            frame.rect(0, 0, 36, 6, argb(10, 10, 10, 220))
            frame.frame(0, 0, 36, 6, argb(230, 230, 230) if not low else argb(255, 200, 60))
            image(1212 + i + 5 * low, frame, -18.0, 0.0)
            g = Canvas(34, 4)
            g.rect(0, 0, 34, 4, gauge_colours[i] if not low else argb(255, 200, 60))
            image(1222 + i + 5 * low, g, -17.0, 1.0)
    # The "!" pop-up (1011).
    mark = Canvas(14, 20)
    for y in range(20):
        for x in range(14):
            if ((x - 6.5) / 7) ** 2 + ((y - 9.5) / 10) ** 2 <= 1:
                mark.put(x, y, argb(255, 230, 80))
    mark.rect(6, 3, 2, 9, argb(60, 20, 10))
    mark.rect(6, 14, 2, 2, argb(60, 20, 10))
    image(1011, mark, NAN, NAN)


# ---- image fonts -------------------------------------------------------------------------
# font id: (scale, colour, glyph 10). Glyph pictures carry a one-pixel outline; the
# anchor puts the body's bottom left on the pen at the baseline.
FONTS = {
    2: (1, argb(250, 250, 250), "%"),   # level numbers; the DP number with its "%"
    3: (2, argb(250, 250, 250), "/"),   # the player's HP
    4: (1, argb(225, 225, 225), "/"),   # the player's maximum HP, a companion's HP
    5: (2, argb(255, 236, 150), "%"),   # TP
    6: (2, argb(250, 250, 250), "/"),   # the floor number
    7: (1, argb(180, 180, 190), "/"),   # a companion's maximum HP
    11: (1, argb(150, 215, 255), "/"),  # MP
}
GLYPH_BASE = 2000


def glyph_id(font, index):
    return GLYPH_BASE + font * 20 + index


def font_pictures():
    chars = [str(d) for d in range(10)]
    for font, (scale, colour, tenth) in FONTS.items():
        for index, ch in enumerate(chars + [tenth]):
            c = Canvas(5 * scale + 2, 7 * scale + 2)
            c.text(1, 1, ch, colour, scale)
            image(glyph_id(font, index), c, -1.0, -(7.0 * scale + 1))


def pack(images, width):
    """Shelf packing; returns the sheet and each id's source rectangle."""
    x = y = shelf = 0
    places = {}
    for (iid, ax, ay, c) in sorted(images, key=lambda e: (-e[3].height, e[0])):
        if x > 0 and x + c.width > width:
            x, y, shelf = 0, y + shelf + 1, 0
        places[iid] = (x, y, c)
        x += c.width + 1
        shelf = max(shelf, c.height)
    sheet = Canvas(width, y + shelf)
    for iid, (px, py, c) in places.items():
        assert px + c.width <= width, iid
        sheet.paste(c, px, py)
    return sheet, places


def number(v):
    if isinstance(v, float) and math.isnan(v):
        return "nan"
    return ("%g" % v) if isinstance(v, float) else str(v)


# Pictures on sheets that other scripts draw: the condition icons (make_sprite_art.py).
OTHER_SHEETS = [
    (1901, 0, 0, 16, 16, "battle\\conditions"),
    (1902, 16, 0, 32, 16, "battle\\conditions"),
]


# The camp's icon sheet (image 1013): the same sheet, cut into its 20-pixel cells, for the
# icon marks of the camp's blocks and balloons ("{06}", the youkon, beside the pool).
CAMP_ICONS = 1013

# The wearers' icons on the icon sheet: the picture id 0x21100000 with the unit id in
# its low bits gives the icon number a list shows before the equipment the unit wears.
WEARER_ICONS = [
    (0x21100000 | 400, 4),
    (0x21100000 | 600, 5),
]


def image_table(places):
    anchors = {iid: (ax, ay) for (iid, ax, ay, c) in IMAGES}
    lines = ["# The image table: each picture id names its sheet (a file of bmp\\), the part",
             "# of it to show and its anchor (nan centres). Written by game/make_hud_art.py.",
             "@record 64",
             "id:i32@0, icon:i32@4, anchor_x:f32@8, anchor_y:f32@12, left:f32@16, top:f32@20, "
             "right:f32@24, bottom:f32@28, name:s32@32"]
    rows = {}
    for iid in places:
        x, y, c = places[iid]
        ax, ay = anchors[iid]
        rows[iid] = ", ".join([str(iid), "0", number(ax), number(ay), str(x), str(y),
                               str(x + c.width), str(y + c.height), SHEET])
    for (iid, left, top, right, bottom, sheet) in OTHER_SHEETS:
        rows[iid] = ", ".join([str(iid), "0", "nan", "nan", str(left), str(top), str(right), str(bottom), sheet])
    for (iid, icon) in WEARER_ICONS:
        rows[iid] = ", ".join([str(iid), str(icon), "nan", "nan", str(icon * 20), "0", str(icon * 20 + 20), "20",
                               "battle\\bt_icons16"])
    rows[CAMP_ICONS] = ", ".join([str(CAMP_ICONS), "0", "nan", "nan", "0", "0", "20", "20", "battle\\bt_icons16"])
    # The game finds a picture by bisection: the rows stay in id order.
    lines += [rows[iid] for iid in sorted(rows)]
    return "\n".join(lines) + "\n"


def charcode_table():
    columns = ["font:i32@0"]
    for k in range(6):
        at = 4 + 20 * k
        columns.append("glyph%d:i32@%d, image%d:i32@%d, left%d:f32@%d, advance%d:f32@%d, width%d:f32@%d" %
                       (k, at, k, at + 4, k, at + 8, k, at + 12, k, at + 16))
    lines = ["# The image fonts: per font id, glyphs 0-9 (the digits) and 10 (a sign), each",
             "# an image id with its left offset, advance and width; an unused entry is the",
             "# empty kerning pair -1. Written by game/make_hud_art.py.",
             "@record 124",
             ", ".join(columns)]
    for font in sorted(FONTS):
        scale = FONTS[font][0]
        entries = [(g, glyph_id(font, g), 0, 5 * scale + 1, 5 * scale) for g in range(11)]
        for first in range(0, len(entries), 6):
            cells = [str(font)]
            for e in entries[first:first + 6]:
                cells += [str(v) for v in e]
            # An unused entry must read as an empty kerning pair, not as glyph 0.
            cells += ["-1"] * (6 - len(entries[first:first + 6]))
            lines.append(", ".join(cells))
    return "\n".join(lines) + "\n"


# ---- faces -------------------------------------------------------------------------------
FACES = {
    # the heroine: dark hair over her brow
    "ch001": ("""
...hhhhhhh...
..hhhhhhhhh..
.hhhhhhhhhhh.
.hhsssssshhh.
.hsssssssshh.
.hseessseesh.
.hssssssssshh
.hsssssssssh.
..sssmmmsss..
...sssssss...
....rrwrr....
..rrrrwrrrr..
""", {"h": argb(58, 36, 24), "s": argb(242, 200, 160), "e": argb(32, 32, 64), "m": argb(192, 80, 80),
      "r": argb(200, 40, 60), "w": argb(240, 240, 240)}, (argb(120, 40, 50), argb(60, 20, 30))),
    # the companion: her blue hood
    "ch002": ("""
...uuuuuuu...
..uuuuuuuuu..
.uuuuuuuuuuu.
.uuussssuuuu.
.uusssssssuu.
.useessseesu.
.usssssssssu.
.uusssssssuu.
.uussmmmssuu.
..uusssssuu..
..uuuyyyuuu..
.uuuuuyuuuuu.
""", {"u": argb(40, 80, 184), "s": argb(242, 208, 176), "e": argb(32, 32, 64), "m": argb(176, 72, 72),
      "y": argb(232, 192, 64)}, (argb(40, 70, 120), argb(20, 30, 60))),
}


def face(pixels, palette, background):
    rows = [r for r in pixels.strip("\n").split("\n")]
    c = Canvas(28, 24)
    for y in range(24):
        c.rect(0, y, 28, 1, lerp_colour_argb(background[0], background[1], y / 23))
    for r, row in enumerate(rows):
        for col, ch in enumerate(row):
            if ch in palette:
                c.rect(1 + col * 2, r * 2, 2, 2, palette[ch])
    c.frame(0, 0, 28, 24, argb(220, 220, 235))
    return c


def lerp_colour_argb(a, b, t):
    pa = [(a >> s) & 255 for s in (24, 16, 8, 0)]
    pb = [(b >> s) & 255 for s in (24, 16, 8, 0)]
    p = [int(round(pa[i] + (pb[i] - pa[i]) * t)) for i in range(4)]
    return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]


# ---- radar, scope hole, cursor -----------------------------------------------------------
def radar_atlas():
    """64 x 64: top left a ring, top right a disc (most markers), bottom left a
    diamond (items and traps), bottom right a square (the stairs); white, the radar
    colours them. Each quadrant keeps a clear margin so filtering does not bleed."""
    c = Canvas(64, 64)
    for y in range(32):
        for x in range(32):
            dx, dy = x - 15.5, y - 15.5
            d = math.hypot(dx, dy)
            ring = max(0.0, 1.0 - abs(d - 12.5) / 2.0)
            disc = min(1.0, max(0.0, 13.5 - d))
            diamond = min(1.0, max(0.0, 12.5 - (abs(dx) + abs(dy))))
            square = 1.0 if max(abs(dx), abs(dy)) <= 11 else 0.0
            for (ox, oy, a) in ((0, 0, ring), (32, 0, disc), (0, 32, diamond), (32, 32, square)):
                if a > 0:
                    c.put(ox + x, oy + y, argb(255, 255, 255, int(round(255 * a))))
    return c


def scope_hole():
    """The scope's picture: clear in the middle, opaque toward the rim (its edge is
    stretched over the rest of the screen)."""
    c = Canvas(64, 64)
    for y in range(64):
        for x in range(64):
            d = math.hypot(x - 31.5, y - 31.5) / 30.0
            a = min(1.0, max(0.0, (d - 0.7) / 0.3))
            c.put(x, y, argb(255, 255, 255, int(round(255 * a))))
    return c


def icon_sheet():
    c = Canvas(140, 20)
    # 0: blank ("{00}" indents, and stands for an item that has no icon)
    # 1: a herb leaf
    for y in range(3, 18):
        for x in range(20, 40):
            u, v = x - 30, y - 10.5
            if (u / 4.5) ** 2 + (v / 7.5) ** 2 <= 1:
                c.put(x, y, argb(70, 190, 80) if abs(u) > 0.6 else argb(40, 120, 50))
    # 2: a round bun
    for y in range(4, 17):
        for x in range(42, 58):
            if ((x - 49.5) / 7.5) ** 2 + ((y - 11) / 6) ** 2 <= 1:
                c.put(x, y, argb(235, 190, 120) if y > 7 else argb(200, 140, 80))
    # 3: a small bag
    for y in range(5, 17):
        for x in range(64, 76):
            if ((x - 69.5) / 6) ** 2 + ((y - 11.5) / 6) ** 2 <= 1:
                c.put(x, y, argb(180, 130, 70))
    c.rect(68, 3, 4, 3, argb(140, 100, 50))
    # 4, 5: the wearers' faces, one pixel for each of the big face's pairs
    for cell, name in ((4, "ch001"), (5, "ch002")):
        pixels, palette, background = FACES[name]
        left = cell * 20
        for y in range(2, 18):
            c.rect(left + 2, y, 16, 1, lerp_colour_argb(background[0], background[1], (y - 2) / 15))
        for r, row in enumerate(pixels.strip("\n").split("\n")):
            for col, ch in enumerate(row):
                if ch in palette:
                    c.put(left + 4 + col, 4 + r, palette[ch])
        c.frame(left + 2, 2, 16, 16, argb(220, 220, 235))
    # 6: a youkon, a pale blue wisp: a round body with a flame's tip, a brighter core
    for y in range(1, 19):
        for x in range(120, 140):
            u, v = x - 129.5, y - 12.0
            body = (u / 5.5) ** 2 + (v / 5.5) ** 2 <= 1
            # The tip leans right as it rises above the body.
            lean = u - (6.5 - v) * 0.35 if v < 0 else u
            tip = -10.5 <= v < 0 and abs(lean) <= 5.5 * (v + 10.5) / 10.5
            if body or tip:
                core = (u / 2.8) ** 2 + ((v - 0.5) / 3.0) ** 2 <= 1
                c.put(x, y, argb(235, 248, 255) if core else argb(110, 180, 255))
    return c


ARROW = """
X...........
XX..........
XWX.........
XWWX........
XWWWX.......
XWWWWX......
XWWWWWX.....
XWWWWWWX....
XWWWWWWWX...
XWWWWWWWWX..
XWWWWWXXXXX.
XWWXWWX.....
XWX.XWWX....
XX..XWWX....
X....XWWX...
.....XWWX...
......XX....
"""


def cursor_sheet(fill=None, over=None, edge=None):
    """Four 32 x 32 cells: kind 0 blank, 1 the pointer, 2 the pointer over a choice,
    3 the pointer again; by default white over a dark edge, gold over a choice."""
    fill = fill if fill is not None else argb(250, 250, 250)
    over = over if over is not None else argb(255, 220, 110)
    edge = edge if edge is not None else argb(20, 20, 30)
    c = Canvas(128, 32)
    rows = ARROW.strip("\n").split("\n")
    for cell, colour in ((1, fill), (2, over), (3, fill)):
        for y, row in enumerate(rows):
            for x, ch in enumerate(row):
                if ch == "X":
                    c.put(cell * 32 + x, y, edge)
                elif ch == "W":
                    c.put(cell * 32 + x, y, colour)
    return c


# The cursor designs in list order (name, sheet, colours): the settings' default
# "CursorImage" 2 is the white arrow, so the list holds three.
CURSOR_DESIGNS = (
    ("Dark arrow", "cursor_dark", (argb(40, 40, 56), argb(120, 60, 20), argb(235, 235, 240))),
    ("Blue arrow", "cursor_blue", (argb(150, 200, 255), argb(255, 220, 110), argb(16, 24, 60))),
    ("Arrow", "cursor", (None, None, None)),
)


def cursor_design(name, sheet):
    """One 360-byte record of mainCursor.dat: name, sheet, cell size, hot spots and
    animations of the 16 kinds (one still frame each)."""
    record = name.encode("ascii").ljust(64, b"\0") + sheet.encode("ascii").ljust(32, b"\0")
    record += struct.pack("<ii", 32, 32)
    record += b"".join(struct.pack("<ii", 0, 0) for _ in range(16))
    record += b"".join(struct.pack("<iI", 1 if k < 4 else 0, 100) for k in range(16))
    assert len(record) == 360
    return record


def main():
    hud_pictures()
    font_pictures()
    sheet, places = pack(IMAGES, 260)
    write("bmp/battle/hud.png", sheet.png())
    write("data-src/tables/btImage.csv", image_table(places))
    write("data-src/tables/btChCode.csv", charcode_table())
    for name, (pixels, palette, background) in FACES.items():
        write("bmp/battle/%s.png" % name, face(pixels, palette, background).png())
    write("bmp/battle/radar.png", radar_atlas().png())
    write("bmp/battle/hole.png", scope_hole().png())
    write("bmp/battle/bt_icons16.png", icon_sheet().png())
    for name, sheet, colours in CURSOR_DESIGNS:
        write("bmp/%s.png" % sheet, cursor_sheet(*colours).png())
    write("data/mainCursor.dat", b"".join(cursor_design(name, sheet) for name, sheet, _ in CURSOR_DESIGNS))


if __name__ == "__main__":
    main()
