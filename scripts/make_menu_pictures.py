#!/usr/bin/env python3
"""Draws the sample game's menu pictures: the window frame "frame0" to "frame5",
the help balloon sheet "balloon" (game/bmp/*.png) and the frame margins
"mainFrame.dat" (game/data). Run from anywhere; it rewrites those files."""
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "game")

CLEAR = (0, 0, 0, 0)
BORDER = (236, 232, 220, 255)
GLOW = (120, 150, 210, 150)
FILL_A = (22, 30, 58, 208)
FILL_B = (28, 38, 70, 208)


def write_png(name, width, height, pixel):
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            row += bytes(pixel(x, y))
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
    data += chunk(b"IEND", b"")
    with open(os.path.join(ROOT, "bmp", name + ".png"), "wb") as f:
        f.write(data)


def edge(d):
    """The frame's border line, d pixels from the picture's outer side. On the top,
    right and bottom sides the line keeps to the outer side, so that texts running to
    the frame's content edge (a question's last character) stay clear of it: 12
    pixels between them at full size, 6 at half size."""
    if d <= 2:
        return BORDER
    if d == 3:
        return GLOW
    return CLEAR


def left_edge(d):
    """The left side's line stands 4 pixels further in: a camp window opens 7 units
    inside the right edge of the window it came from, and its left line must stay
    clear of that window's longest row."""
    if 4 <= d <= 6:
        return BORDER
    if d in (3, 7):
        return GLOW
    return CLEAR


def centre(x, y):
    return FILL_B if (x + y) % 8 < 4 else FILL_A


def vertical_edges(x, y):
    # Left edge in the left half, right edge in the right half.
    return left_edge(x) if x < 16 else edge(31 - x)


def horizontal_edges(x, y):
    return edge(y) if y < 16 else edge(31 - y)


def corners(x, y):
    left = x < 16
    dx = x if left else 31 - x
    dy = y if y < 16 else 31 - y
    # The line's outermost corner pixel is cut, rounding the corner a little.
    if (dx - 4 if left else dx) + dy < (1 if left else 2):
        return CLEAR
    a, b = (left_edge(dx) if left else edge(dx)), edge(dy)
    if left and dx < 4:
        # Outside the left line only its glow shows, beside the line.
        return GLOW if a == GLOW else CLEAR
    if a == BORDER or b == BORDER:
        return BORDER
    if a == GLOW or b == GLOW:
        return GLOW
    return CLEAR


def arrow(x, y, direction):
    """An arrow in a 16 x 16 cell pointing up, down, left or right."""
    cx, cy = x - 7.5, y - 7.5
    if direction == "up":
        along, across = -cy, cx
    elif direction == "down":
        along, across = cy, cx
    elif direction == "left":
        along, across = -cx, cy
    else:
        along, across = cx, cy
    if -4 <= along <= 4 and abs(across) <= (4 - along) * 0.8:
        return BORDER
    return CLEAR


def scroll_pieces(x, y):
    if y < 16:
        if x < 8:
            # Caps: the top one in rows 0-7, the bottom one in rows 8-15.
            r = y if y < 8 else 15 - y
            return (170, 190, 240, 255) if r >= 3 and 2 <= x <= 5 else CLEAR
        if x >= 16:
            return (170, 190, 240, 255) if 18 <= x <= 21 else CLEAR
        return CLEAR
    # Arrow 2 (down) in the left half, arrow 0 (up) in the right half.
    return arrow(x % 16, y - 16, "down" if x < 16 else "up")


def side_arrows(x, y):
    # Arrow 1 (left) in the left half, arrow 3 (right) in the right half, mid-height.
    if not 8 <= y < 24:
        return CLEAR
    return arrow(x % 16, y - 8, "left" if x < 16 else "right")


# The balloon's tile: 10 pixels. The camp's description panel keeps 16 pixels below it
# for its frame (one tile less its 4-pixel inset) and its tail (one more tile), and its
# frame stays clear of the lists above it.
BALLOON_TILE = 10


def balloon(x, y):
    t = BALLOON_TILE
    col, row = x // t, y // t
    ink = (40, 36, 30, 255)
    paper = (255, 252, 236, 255)
    if col == 3:
        if row > 1:
            return CLEAR
        # The tail: a wedge two tiles high, its tip at the bottom.
        half = (2 * t - 1 - y) / 4.0
        return paper if abs(x - (3.5 * t - 0.5)) <= half else CLEAR
    if row > 2:
        return CLEAR
    lx, ly = x % t, y % t
    if (col, row) in ((0, 0), (2, 0), (0, 2), (2, 2)):
        # Rounded corners around the tile's inner corner.
        ox = t - 0.5 if col == 0 else -0.5
        oy = t - 0.5 if row == 0 else -0.5
        d = math.hypot(lx - ox, ly - oy)
        if d > t - 0.5:
            return CLEAR
        return ink if d > t - 2.0 else paper
    if (col == 0 and lx < 1.5) or (col == 2 and lx > t - 2.5) or (row == 0 and ly < 1.5) or (row == 2 and ly > t - 2.5):
        return ink
    return paper


def main():
    os.makedirs(os.path.join(ROOT, "bmp"), exist_ok=True)
    os.makedirs(os.path.join(ROOT, "data"), exist_ok=True)
    write_png("frame0", 32, 32, centre)
    write_png("frame1", 32, 32, vertical_edges)
    write_png("frame2", 32, 32, horizontal_edges)
    write_png("frame3", 32, 32, corners)
    write_png("frame4", 32, 32, scroll_pieces)
    write_png("frame5", 32, 32, side_arrows)
    write_png("balloon", 4 * BALLOON_TILE, 4 * BALLOON_TILE, balloon)
    # Corner extents from the pictures (0); the centre reaches under the border line:
    # to 4 pixels inside the pictures' outer side on the left, 1 on the other sides;
    # no layout values.
    values = [0, 0, 4, 1, 1, 1] + [0] * 10
    with open(os.path.join(ROOT, "data", "mainFrame.dat"), "wb") as f:
        f.write(struct.pack("<16i", *values))


if __name__ == "__main__":
    main()
