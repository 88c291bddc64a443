#!/usr/bin/env python3
"""Writes the sample game's scene pictures:

- bmp/visual/opening.png: the picture the start-up script shows before the dungeon,
  1280 x 720: a night sky over the hills, a moon, stars, and the mouth of the cave.
- bmp/visual/camp.png: the camp between the third and the fourth floor, 1280 x 720: a
  hollow in the cave, lit by a campfire, with the traders' crates and a tent.
- bmp/visual/closing.png: the closing scene's picture, 1280 x 720: dawn over the same
  hills, the cave behind on the left and the village lanterns lit again below.
- bmp/visual/crest.png: the lantern crest the ending's credits scroll past, 256 x 256:
  a warm lantern in a ring on a clear ground.

Run it from anywhere; it rewrites the files. Every value is computed, so the picture is
the same on every run."""
import math

from make_floor_art import png, write

WIDTH, HEIGHT = 1280, 720


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def argb(rgb):
    return 0xFF000000 | rgb[0] << 16 | rgb[1] << 8 | rgb[2]


def hill(x, base, height, waves):
    return base - height * sum(a * math.sin(x * f + p) for a, f, p in waves)


# The skyline both outdoor pictures share: the far hills, the near ones and the cave's
# mouth cut into them.
def far_hill(x):
    return hill(x, 470, 40, ((1.0, 0.004, 0.3), (0.5, 0.011, 1.7)))


def near_hill(x):
    return hill(x, 590, 50, ((1.0, 0.003, 2.1), (0.4, 0.017, 0.4)))


CAVE_X, CAVE_Y, CAVE_W, CAVE_H = 300, 690, 150, 76


# How deep into the cave's arch the pixel lies (0 at its heart, 1 at its rim), or None
# outside it.
def cave_depth(x, y):
    dx = (x - CAVE_X) / (CAVE_W / 2.0)
    dy = (CAVE_Y - y) / float(CAVE_H)
    depth = dx * dx + max(0.0, dy) ** 2
    return math.sqrt(depth) if y <= CAVE_Y + CAVE_H and depth < 1.0 else None


# `count` points from a small fixed generator, x from x0 within x_span, y likewise.
def scattered(seed, count, x0, x_span, y0, y_span):
    points = []
    for _ in range(count):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        px = x0 + seed % x_span
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        points.append((px, y0 + seed % y_span))
    return points


def main():
    sky_top, sky_low = (10, 14, 40), (70, 52, 96)
    far, near = (34, 30, 58), (16, 14, 26)
    moon_x, moon_y, moon_r = 960, 170, 56
    stars = set(scattered(12345, 220, 0, WIDTH, 0, 420))
    pixels = []
    for y in range(HEIGHT):
        sky = mix(sky_top, sky_low, y / 520.0)
        for x in range(WIDTH):
            c = sky
            if (x, y) in stars:
                c = mix(c, (255, 250, 230), 0.8)
            d = math.hypot(x - moon_x, y - moon_y)
            if d < moon_r:
                c = mix((250, 244, 214), (226, 218, 186), d / moon_r)
            elif d < moon_r * 2.2:
                c = mix(c, (140, 130, 150), 0.35 * (1.0 - (d - moon_r) / (moon_r * 1.2)))
            if y > far_hill(x):
                c = far
            if y > near_hill(x):
                c = near
                # The cave's mouth: a dark arch with a faint warm glow inside.
                depth = cave_depth(x, y)
                if depth is not None:
                    c = mix((60, 34, 20), (4, 3, 6), depth)
            pixels.append(argb(c))
    write("bmp/visual/opening.png", png(WIDTH, HEIGHT, pixels))


def camp():
    fire_x, fire_y = 640, 600
    rock_top, rock_low, ground = (14, 12, 18), (44, 34, 36), (58, 44, 38)
    pixels = []
    for y in range(HEIGHT):
        for x in range(WIDTH):
            # The hollow's vault: rock above a wavy arch, the ground below 560.
            arch = 120 + 0.00055 * (x - 640) ** 2 + 14 * math.sin(x * 0.021)
            c = mix(rock_top, rock_low, y / 560.0) if y > arch else (6, 5, 8)
            if y > 560 + 8 * math.sin(x * 0.013):
                c = mix(ground, (30, 24, 22), (y - 560) / 160.0)
            # The traders' crates on the left, the tent on the right.
            if 220 <= x < 330 and 500 <= y < 590 or 250 <= x < 320 and 440 <= y < 500:
                c = (96, 66, 40) if (x // 6 + y // 6) % 9 else (70, 48, 30)
            if abs(x - 960) < (y - 380) * 0.75 and 380 <= y < 600:
                c = (120, 58, 50) if abs(x - 960) > 18 or y < 520 else (24, 14, 14)
            # The fire's light over everything, then the flames and the logs.
            d = math.hypot((x - fire_x) * 0.8, y - fire_y)
            if d < 520:
                c = mix(c, (255, 170, 80), 0.55 * (1.0 - d / 520.0) ** 2)
            dx, dy = abs(x - fire_x), fire_y - y
            if 0 <= dy < 90 and dx < 34 * (1.0 - dy / 90.0) * (0.8 + 0.2 * math.sin(dy * 0.3)):
                c = mix((255, 236, 150), (230, 90, 30), dy / 90.0 + dx / 60.0)
            if 0 <= -dy < 14 and dx < 60 and abs(dx - (-dy) * 3) < 30:
                c = (62, 38, 24)
            pixels.append(argb(c))
    write("bmp/visual/camp.png", png(WIDTH, HEIGHT, pixels))


def closing():
    sky_top, sky_low, sun_glow = (58, 74, 128), (246, 176, 120), (255, 226, 170)
    far, near = (92, 74, 96), (40, 32, 46)
    sun_x, sun_y = 860, 520
    # The village's lanterns: warm dots on the near slope.
    lanterns = scattered(424242, 14, 620, 560, 630, 70)
    pixels = []
    for y in range(HEIGHT):
        sky = mix(sky_top, sky_low, y / 560.0)
        for x in range(WIDTH):
            c = sky
            d = math.hypot(x - sun_x, y - sun_y)
            if d < 300:
                c = mix(c, sun_glow, 0.7 * (1.0 - d / 300.0))
            far_line = far_hill(x)
            if y > far_line:
                c = mix(far, sky_low, 0.25 * max(0.0, 1.0 - (y - far_line) / 60.0))
            if y > near_hill(x):
                c = near
                depth = cave_depth(x, y)
                if depth is not None:
                    c = mix((30, 22, 26), (8, 6, 10), depth)
                for lx, ly in lanterns:
                    ld = math.hypot(x - lx, y - ly)
                    if ld < 14:
                        c = mix(c, (255, 214, 130), 1.0 if ld < 4 else 0.5 * (1.0 - ld / 14.0))
            pixels.append(argb(c))
    write("bmp/visual/closing.png", png(WIDTH, HEIGHT, pixels))


def crest():
    size, centre = 256, 127.5
    pixels = []
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - centre, y - centre)
            c = 0
            if 104 <= d < 116:
                c = argb(mix((240, 200, 110), (180, 120, 60), abs(d - 110) / 6.0))
            # The lantern: a rounded body with a glowing heart, a cap and a ring on top.
            dx, dy = (x - centre) / 44.0, (y - 140) / 60.0
            if dx * dx + dy * dy < 1.0:
                c = argb(mix((255, 236, 170), (200, 90, 40), math.sqrt(dx * dx + dy * dy)))
            if 70 <= y < 84 and abs(x - centre) < 30:
                c = argb((90, 60, 40))
            if 50 <= y < 70 and 6 <= math.hypot(x - centre, y - 60) < 11:
                c = argb((150, 110, 70))
            pixels.append(c)
    write("bmp/visual/crest.png", png(size, size, pixels))


if __name__ == "__main__":
    main()
    camp()
    closing()
    crest()
