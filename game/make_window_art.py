#!/usr/bin/env python3
"""Writes the message window's pictures. Its button row sprite/message.png: eight
buttons (skip, auto, log, system menu, save, quick save, load, quick load), 64 x 20
each, in four rows for their states (ready, under the pointer, pressed, not
available), labelled in a small block font; data-src/sprites/message.json cuts them
and names their animations ("SKIP_ENABLE", "SKIP_OVER", ...); its "FRAME" is a clear
pixel. Its back sprite/MsgBack.png: a deep night blue across the screen's width, as
tall as the window with its name line, fading in over its top 32 rows. The game
draws the back at the window colour's opacity (60 % by default), so that white text
on it keeps a contrast of more than 4.5 : 1 over any scene, a white one too. Run it
from anywhere; it rewrites the pictures beside it."""
from make_floor_art import png, write

LABELS = ["SKIP", "AUTO", "LOG", "MENU", "SAVE", "QSAVE", "LOAD", "QLOAD"]
# Background and label colours of the states: ready, over, pressed, not available.
STATES = [(0xD0203040, 0xFFE8F0FF), (0xE0F0C040, 0xFF202020), (0xE0E07020, 0xFFFFFFFF),
          (0x80202020, 0xFF707070)]
W, H = 64, 20

# A 3 x 5 block font for the labels, one string a row.
FONT = {
    "A": ["###", "#.#", "###", "#.#", "#.#"], "D": ["##.", "#.#", "#.#", "#.#", "##."],
    "E": ["###", "#..", "##.", "#..", "###"], "G": ["###", "#..", "#.#", "#.#", "###"],
    "I": ["###", ".#.", ".#.", ".#.", "###"], "K": ["#.#", "#.#", "##.", "#.#", "#.#"],
    "L": ["#..", "#..", "#..", "#..", "###"], "M": ["#.#", "###", "###", "#.#", "#.#"],
    "N": ["##.", "#.#", "#.#", "#.#", "#.#"], "O": ["###", "#.#", "#.#", "#.#", "###"],
    "P": ["###", "#.#", "###", "#..", "#.."], "Q": ["###", "#.#", "#.#", "###", "..#"],
    "S": ["###", "#..", "###", "..#", "###"], "T": ["###", ".#.", ".#.", ".#.", ".#."],
    "U": ["#.#", "#.#", "#.#", "#.#", "###"], "V": ["#.#", "#.#", "#.#", "#.#", ".#."],
}


def main():
    width, height = W * len(LABELS), H * len(STATES) + 1
    pixels = [0] * (width * height)
    for row, (back, ink) in enumerate(STATES):
        for col, label in enumerate(LABELS):
            x0, y0 = col * W, row * H
            for y in range(H):
                for x in range(W):
                    edge = x in (0, W - 1) or y in (0, H - 1)
                    pixels[(y0 + y) * width + x0 + x] = 0xFF808890 if edge else back
            # Glyphs at twice their size, centred, one pixel apart.
            text_w = len(label) * 8 - 2
            for i, ch in enumerate(label):
                for gy, line in enumerate(FONT[ch]):
                    for gx, c in enumerate(line):
                        if c != "#":
                            continue
                        for dy in range(2):
                            for dx in range(2):
                                px = x0 + (W - text_w) // 2 + i * 8 + gx * 2 + dx
                                py = y0 + 5 + gy * 2 + dy
                                pixels[py * width + px] = ink
    write("sprite/message.png", png(width, height, pixels))
    write("sprite/MsgBack.png", png(BACK_W, BACK_H, back_pixels()))


# The back: 1280 wide, from 32 rows above the name line down to the screen's foot.
BACK_W, BACK_H, BACK_FADE = 1280, 267, 32
BACK_RGB = 0x0E1224


def back_pixels():
    pixels = []
    for y in range(BACK_H):
        alpha = 255 if y >= BACK_FADE else (255 * y) // BACK_FADE
        pixels.extend([(alpha << 24) | BACK_RGB] * BACK_W)
    return pixels


if __name__ == "__main__":
    main()
