#!/usr/bin/env python3
"""Writes the pictures of the sample game's title screen (bmp/title/):

- back.png: 1280 x 720, a dusk sky over dark hills with the game's name;
- menu.png: 320 x 256, the four buttons "NEW GAME", "CONTINUE", "SETTINGS" and
  "QUIT" one below the other (64 pixels each), as they look at rest;
- menu_on.png: the same buttons lit, shown while the pointer is over one.

The title's layout (data-src/tables/title_layout.csv) cuts the buttons from the two
sheets by their rows. Run it from anywhere; it rewrites the files. Every value is
computed, so the pictures are the same on every run."""
import math

import make_hud_art
from make_floor_art import write
from make_hud_art import Canvas, argb

# Letters the HUD's font does not have.
make_hud_art.GLYPHS.update({
    "A": (".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"),
    "C": (".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."),
    "E": ("#####", "#....", "#....", "####.", "#....", "#....", "#####"),
    "G": (".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."),
    "I": (".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."),
    "N": ("#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"),
    "Q": (".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"),
    "S": (".####", "#....", "#....", ".###.", "....#", "....#", "####."),
    "U": ("#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."),
    "W": ("#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"),
    " ": (".....", ".....", ".....", ".....", ".....", ".....", "....."),
})

WIDTH, HEIGHT = 1280, 720
BUTTONS = ("NEW GAME", "CONTINUE", "SETTINGS", "QUIT")
BUTTON_W, BUTTON_H = 320, 64


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def text_width(text, scale):
    return len(text) * 6 * scale - scale


def spaced_text(canvas, x, y, text, ink, scale, outline=0xFF101018):
    """The HUD font's letters a whole letter-pixel apart."""
    for ch in text:
        canvas.text(x, y, ch, ink, scale, outline)
        x += 6 * scale


def back():
    canvas = Canvas(WIDTH, HEIGHT)
    top, low, hills = (18, 20, 52), (120, 70, 96), (20, 16, 30)
    for y in range(HEIGHT):
        row = argb(*mix(top, low, y / (HEIGHT * 0.8)))
        for x in range(WIDTH):
            canvas.pixels[y * WIDTH + x] = row
    for x in range(WIDTH):
        ridge = int(560 - 60 * math.sin(x * 0.006 + 1.0) - 25 * math.sin(x * 0.017))
        for y in range(max(ridge, 0), HEIGHT):
            canvas.pixels[y * WIDTH + x] = argb(*hills)
    name = "QUENLOW"
    scale = 12
    spaced_text(canvas, (WIDTH - text_width(name, scale)) // 2, 120, name, argb(240, 226, 180), scale, argb(40, 24, 40))
    return canvas


def buttons(lit):
    canvas = Canvas(BUTTON_W, BUTTON_H * len(BUTTONS))
    face_top, face_low = ((70, 90, 150), (40, 50, 96)) if lit else ((36, 44, 80), (20, 24, 48))
    rim = argb(230, 210, 150) if lit else argb(130, 140, 180)
    ink = argb(255, 240, 190) if lit else argb(210, 214, 230)
    for i, label in enumerate(BUTTONS):
        y0 = i * BUTTON_H
        for y in range(4, BUTTON_H - 4):
            row = argb(*mix(face_top, face_low, (y - 4) / (BUTTON_H - 8)), 230)
            for x in range(4, BUTTON_W - 4):
                canvas.put(x, y0 + y, row)
        canvas.frame(4, y0 + 4, BUTTON_W - 8, BUTTON_H - 8, rim)
        scale = 3
        spaced_text(canvas, (BUTTON_W - text_width(label, scale)) // 2, y0 + (BUTTON_H - 7 * scale) // 2, label, ink, scale)
    return canvas


def main():
    write("bmp/title/back.png", back().png())
    write("bmp/title/menu.png", buttons(False).png())
    write("bmp/title/menu_on.png", buttons(True).png())


if __name__ == "__main__":
    main()
