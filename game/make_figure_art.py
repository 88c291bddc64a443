#!/usr/bin/env python3
"""Writes the pictures of the opening scene's characters:

- bmp/stand/s_aya.png: Aya's stand picture, 240 x 520: hair, face and a long coat.
- bmp/face/aya.png: her face beside the message window, 160 x 160.
- model/s_ruri/ruri.png: the texture of Ruri's animated figure, 128 x 128, four cells:
  top left her body, top right her head, bottom left open eyes, bottom right the
  mouth (its left half closed, its right half open). The figure's description, parts
  and motions are the JSON files beside it (model/s_ruri/README.md).

Run it from anywhere; it rewrites the files. Every value is computed."""
import math

from make_floor_art import png, write

CLEAR = 0x00000000


def argb(rgb, a=255):
    return a << 24 | rgb[0] << 16 | rgb[1] << 8 | rgb[2]


def ellipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def stand():
    w, h = 240, 520
    px = [CLEAR] * (w * h)
    for y in range(h):
        for x in range(w):
            c = None
            if y > 150:  # the coat widens toward the hem
                half = 45 + (y - 150) * 0.18
                if abs(x - 120) < half:
                    c = argb((40, 60, 110)) if abs(x - 120) > 6 else argb((200, 170, 90))
            if ellipse(x, y, 120, 95, 58, 70):
                c = argb((60, 40, 30))  # hair
            if ellipse(x, y, 120, 105, 44, 52):
                c = argb((245, 215, 190))  # face
                if ellipse(x, y, 103, 100, 6, 8) or ellipse(x, y, 137, 100, 6, 8):
                    c = argb((50, 70, 140))
                if abs(y - 130) < 2 and abs(x - 120) < 10:
                    c = argb((190, 90, 90))
            if c is not None:
                px[y * w + x] = c
    write("bmp/stand/s_aya.png", png(w, h, px))


def face():
    w = h = 160
    px = [CLEAR] * (w * h)
    for y in range(h):
        for x in range(w):
            c = None
            if ellipse(x, y, 80, 78, 70, 76):
                c = argb((60, 40, 30))
            if ellipse(x, y, 80, 90, 54, 60):
                c = argb((245, 215, 190))
                if ellipse(x, y, 60, 84, 8, 10) or ellipse(x, y, 100, 84, 8, 10):
                    c = argb((50, 70, 140))
                if abs(y - 122) < 2 and abs(x - 80) < 12:
                    c = argb((190, 90, 90))
            if c is not None:
                px[y * w + x] = c
    write("bmp/face/aya.png", png(w, h, px))


def figure():
    s = 128
    px = [CLEAR] * (s * s)
    for y in range(s):
        for x in range(s):
            c = None
            if y < 64 and x < 64:  # body: a small robe
                if abs(x - 32) < 10 + y * 0.3:
                    c = argb((150, 60, 90)) if (x + y) % 16 else argb((210, 120, 150))
            elif y < 64:  # head: hair around the face
                if ellipse(x, y, 96, 32, 30, 30):
                    c = argb((30, 30, 50))
                if ellipse(x, y, 96, 36, 22, 24):
                    c = argb((250, 225, 205))
            elif x < 64:  # eyes
                if ellipse(x, y, 20, 96, 8, 10) or ellipse(x, y, 44, 96, 8, 10):
                    c = argb((40, 110, 90))
            else:  # mouth: closed left, open right
                if x < 96 and abs(y - 96) < 2 and abs(x - 80) < 8:
                    c = argb((170, 70, 80))
                if x >= 96 and ellipse(x, y, 112, 96, 7, 6):
                    c = argb((120, 40, 50))
            if c is not None:
                px[y * s + x] = c
    write("model/s_ruri/ruri.png", png(s, s, px))


if __name__ == "__main__":
    stand()
    face()
    figure()
