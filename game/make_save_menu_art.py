#!/usr/bin/env python3
"""Writes the pictures of the save and load screens into bmp/: the mode titles
"save" and "load" (big block letters), the badges "new" and "quick" of the newest
save and the quick-save slot, "thumbnail_empty" (the picture of a slot without
one) and "bin" (the can a slot is dragged onto to delete it). Run it from anywhere;
it rewrites the pictures beside it."""
from make_floor_art import png, write
from make_window_art import FONT

LETTERS = dict(FONT)
LETTERS.update({
    "C": ["###", "#..", "#..", "#..", "###"],
    "W": ["#.#", "#.#", "###", "###", "#.#"],
})


def canvas(w, h, colour):
    return [colour] * (w * h)


def text(pixels, width, label, x0, y0, size, ink, shadow=None):
    """Block letters `size` pixels a dot, one dot apart; a shadow one pixel down-right."""
    for layer, (dx, dy, colour) in enumerate(((1, 1, shadow), (0, 0, ink))):
        if colour is None:
            continue
        for i, ch in enumerate(label):
            for gy, line in enumerate(LETTERS[ch]):
                for gx, c in enumerate(line):
                    if c != "#":
                        continue
                    for py in range(size):
                        for px in range(size):
                            x = x0 + (i * 4 + gx) * size + px + dx
                            y = y0 + gy * size + py + dy
                            pixels[y * width + x] = colour


def title(label, ink):
    size = 6
    w, h = (len(label) * 4 - 1) * size + 2, 5 * size + 2
    pixels = canvas(w, h, 0)
    text(pixels, w, label, 0, 0, size, ink, 0xFF000000)
    return png(w, h, pixels)


def badge(label, back):
    size = 2
    w, h = (len(label) * 4 - 1) * size + 8, 5 * size + 6
    pixels = canvas(w, h, back)
    for x in range(w):
        pixels[x] = pixels[(h - 1) * w + x] = 0xFFFFFFFF
    for y in range(h):
        pixels[y * w] = pixels[y * w + w - 1] = 0xFFFFFFFF
    text(pixels, w, label, 4, 3, size, 0xFFFFFFFF)
    return png(w, h, pixels)


def empty_thumbnail():
    w, h = 160, 90
    pixels = canvas(w, h, 0xFF202830)
    for y in range(h):
        for x in range(w):
            if (x + y) % 12 < 2:
                pixels[y * w + x] = 0xFF303A44
    text(pixels, w, "NO", 4, 4, 3, 0xFF5A6470)
    return png(w, h, pixels)


def bin_can():
    w, h = 44, 52
    pixels = canvas(w, h, 0)
    body = 0xFFB0B8C0
    for y in range(4, 9):  # lid with its handle
        for x in range(2, w - 2):
            pixels[y * w + x] = body
    for y in range(0, 4):
        for x in range(16, 28):
            if y == 0 or x in (16, 27):
                pixels[y * w + x] = body
    for y in range(11, h - 1):  # the can narrows to the bottom
        inset = 5 + (y - 11) // 8
        for x in range(inset, w - inset):
            stripe = (x - inset) % 8 in (3, 4)
            pixels[y * w + x] = 0xFF7C848C if stripe else body
    return png(w, h, pixels)


def main():
    write("bmp/save.png", title("SAVE", 0xFF9FC8FF))
    write("bmp/load.png", title("LOAD", 0xFFFFB8A0))
    write("bmp/new.png", badge("NEW", 0xFFD03030))
    write("bmp/quick.png", badge("QUICK", 0xFF3070D0))
    write("bmp/thumbnail_empty.png", empty_thumbnail())
    write("bmp/bin.png", bin_can())


if __name__ == "__main__":
    main()
