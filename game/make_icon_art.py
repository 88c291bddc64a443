#!/usr/bin/env python3
"""Writes the program's own icon bmp/icon.png (32 x 32): a gold crescent and a white
four-pointed star on a rounded night-blue tile. The window, the launcher and the
about box show it. Each pixel is 4 x 4 samples, so the edges are smooth. Run it from
anywhere; it rewrites the picture beside it."""
import math

from make_floor_art import png, write

SIZE = 32
SAMPLES = 4


def tile(x, y):
    """Inside the rounded square (radius 6, one pixel in from the edge)."""
    r = 6.0
    cx = min(max(x, 1.0 + r), SIZE - 1.0 - r)
    cy = min(max(y, 1.0 + r), SIZE - 1.0 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def crescent(x, y):
    return math.hypot(x - 14.5, y - 17.0) <= 10.0 and math.hypot(x - 19.0, y - 13.5) > 8.5


def star(x, y):
    dx, dy = abs(x - 23.0), abs(y - 9.5)
    return math.sqrt(dx) + math.sqrt(dy) <= math.sqrt(5.5)


def blend(under, over, cover):
    """`over` (0xRRGGBB) laid on `under` (0xAARRGGBB, straight alpha) by its coverage."""
    ua = (under >> 24) / 255.0
    a = cover + ua * (1.0 - cover)
    if a <= 0.0:
        return 0
    out = int(round(a * 255)) << 24
    for shift in (16, 8, 0):
        u, o = (under >> shift) & 255, (over >> shift) & 255
        out |= int(round((o * cover + u * ua * (1.0 - cover)) / a)) << shift
    return out


def coverage(shape, px, py):
    hits = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            if shape(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES):
                hits += 1
    return hits / float(SAMPLES * SAMPLES)


def main():
    pixels = []
    for py in range(SIZE):
        # The tile darkens from top to bottom.
        t = py / (SIZE - 1.0)
        back = (int(0x34 - 0x1C * t) << 16) | (int(0x48 - 0x24 * t) << 8) | int(0x8A - 0x3A * t)
        for px in range(SIZE):
            c = blend(0, back, coverage(tile, px, py))
            c = blend(c, 0xF2C14E, coverage(crescent, px, py))
            c = blend(c, 0xFFFFFF, coverage(star, px, py))
            pixels.append(c)
    write("bmp/icon.png", png(SIZE, SIZE, pixels))


if __name__ == "__main__":
    main()
