#!/usr/bin/env python3
"""Writes the sample game's effect pictures and meshes:

- bmp/effect/bt_number.png: the pop-up digits, 320 x 192: digit d in column d (32
  pixels wide), kind k in row k (40 pixels high; row 4 is 32 high): 0 recovery (green),
  1 damage (white on red), 2 yellow, 3 blue, 4 purple;
- bmp/effect/bt_miss.png and B_lvup.png: the words of a miss and a level-up;
- the white pictures the effects tint (crosses, rings, smoke, sparks, waves ...);
- bmp/effect/cut010.png: Aya's cut-in, her figure with the spear she thrusts (the
  picture of the cut-in that flies through the screen);
- bmp/effect/fuda.png: Ruri's talisman, a paper card with red script;
- bmp/effect/spear_p.png: the goblin chief's spear, a sheet of eight cells whose
  head glints a little further along in each;
- mesh/obj/arrow01.x: the arrow the archers shoot (along +y, about 3 units long);
- mesh/obj/crush_break.x: the rock formation the golem's slam raises out of the ground
  (a cluster of stone spikes on a unit base, about one unit high);
- mesh/effect/ice04.x: the goblin chief's iceberg, a cluster of pale ice spikes 60
  units high on a foot about 70 across (the effect scales it down to its size).

Run it from anywhere; it rewrites those files. The pictures' alpha carries the shape."""

from make_floor_art import png, write, x_file
from make_hud_art import GLYPHS
from make_sprite_art import effect_texture

# Letters the HUD font lacks.
LETTERS = dict(GLYPHS)
LETTERS.update({
    "I": (".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."),
    "S": (".####", "#....", "#....", ".###.", "....#", "....#", "####."),
    "U": ("#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."),
    "A": (".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"),
    "Y": ("#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."),
    " ": (".....",) * 7,
})


def stamp(pixels, width, text, left, top, scale, fill, outline):
    """Draws the text at (left, top), each font pixel a scale x scale block with a
    one-pixel outline around the letters."""
    cells = set()
    for i, ch in enumerate(text):
        for y, row in enumerate(LETTERS[ch]):
            for x, c in enumerate(row):
                if c == "#":
                    for dy in range(scale):
                        for dx in range(scale):
                            cells.add((left + (i * 6 + x) * scale + dx, top + y * scale + dy))
    height = len(pixels) // width
    for (x, y) in cells:
        for ox in (-1, 0, 1):
            for oy in (-1, 0, 1):
                px, py = x + ox, y + oy
                if 0 <= px < width and 0 <= py < height and (px, py) not in cells:
                    pixels[py * width + px] = outline
    for (x, y) in cells:
        pixels[y * width + x] = fill


ROWS = [(0xFFA0FFA0, 0xFF106010), (0xFFFFFFFF, 0xFFC02020), (0xFFFFF060, 0xFF705000),
        (0xFFA0C0FF, 0xFF102080), (0xFFE0A0FF, 0xFF501070)]


def numbers():
    width, height = 320, 192
    pixels = [0] * (width * height)
    for k, (fill, outline) in enumerate(ROWS):
        cell_height = 40 if k < 4 else 32
        scale = 4 if k < 4 else 3
        for d in range(10):
            glyph_w, glyph_h = 5 * scale, 7 * scale
            left = 32 * d + (32 - glyph_w) // 2
            top = 40 * k + (cell_height - glyph_h) // 2
            stamp(pixels, width, str(d), left, top, scale, fill, outline)
    return png(width, height, pixels)


def word(text, fill, outline):
    width, height = 128, 64
    pixels = [0] * (width * height)
    scale = 3
    text_w = (len(text) * 6 - 1) * scale
    stamp(pixels, width, text, (width - text_w) // 2, (height - 7 * scale) // 2, scale, fill, outline)
    return png(width, height, pixels)


PICTURES = {
    "cross_00": ("cross", effect_texture), "cross_01": ("twinkle", effect_texture), "smoke_00": ("smoke", effect_texture),
    "smoke": ("smoke", effect_texture), "spark_ball": ("sparks", effect_texture), "effect06": ("bands", effect_texture),
    "effect09": ("bands", effect_texture), "circle_01": ("ring", effect_texture), "circle_11": ("ring", effect_texture),
    "circle_04": ("disc", effect_texture), "circle_18": ("ring", effect_texture),
    "circle_30": ("star", effect_texture), "thunder_04": ("streak", effect_texture),
    "circle_02": ("disc", effect_texture), "ball_05": ("disc", effect_texture),
    "explo_00": ("smoke", effect_texture), "effect01": ("bands", effect_texture),
    "wind_00": ("wind", effect_texture), "bubble_00": ("bubbles", effect_texture),
    "s_ring0": ("ring", effect_texture), "circle_17": ("ring", effect_texture), "ring00": ("ring", effect_texture),
    "stone_01": ("smoke", effect_texture), "beam_02": ("bands", effect_texture),
    "beam_00": ("streak", effect_texture), "par01": ("disc", effect_texture),
    "thunder_00": ("streak", effect_texture), "circle_19": ("disc", effect_texture),
    "shine_00": ("twinkle", effect_texture),
}


def aya_cut_in():
    """Aya's cut-in (bmp/effect/cut010.png, 256 x 512): her figure from the waist up in
    her red coat, the spear she thrusts across it and her name at the foot."""
    import math
    width, height = 256, 512
    pixels = [0] * (width * height)

    def put(x, y, colour):
        if 0 <= x < width and 0 <= y < height:
            pixels[y * width + x] = colour

    for y in range(height):
        for x in range(width):
            head = math.hypot(x - 128, y - 120)
            if head < 52:
                put(x, y, 0xFF3C2418 if y < 112 or abs(x - 128) > 40 else 0xFFF2CDA8)
            elif 176 <= y < 470:
                half = 44 + (y - 176) * 0.25
                if abs(x - 128) < half:
                    put(x, y, 0xFFB02C2C if abs(x - 128) > 8 else 0xFFE8D8B0)
    for t in range(900):  # the spear, rising from the lower left
        x, y = 20 + t * 0.24, 490 - t * 0.5
        for w in range(-3, 4):
            put(int(x) + w, int(y), 0xFFD8DCE8 if t < 840 else 0xFFFFFFFF)
    stamp(pixels, width, "AYA", (width - 17 * 5) // 2, 468, 5, 0xFFFFE070, 0xFF602000)
    return png(width, height, pixels)


def talisman_card():
    """A paper card 64 x 192: cream paper, a red frame and a column of red strokes."""
    width, height = 64, 192
    pixels = [0] * (width * height)
    for y in range(height):
        for x in range(width):
            edge = min(x, y, width - 1 - x, height - 1 - y)
            if edge < 2:
                colour = 0xFFB8A888
            elif edge < 6:
                colour = 0xFFC02018
            else:
                colour = 0xFFF4ECD8
            pixels[y * width + x] = colour
    for k in range(7):  # the script: short bars and dots down the middle
        top = 20 + 23 * k
        for y in range(top, top + 12):
            half = 14 if k % 2 == 0 else 5
            for x in range(32 - half, 32 + half):
                pixels[y * width + x] = 0xFFC02018
    return png(width, height, pixels)


def spear_sheet():
    """Eight cells of 32 x 128 in a row: a spear along the cell, its head at the top; a
    glint runs up the shaft from cell to cell."""
    width, height, cell = 256, 128, 32
    pixels = [0] * (width * height)
    for c in range(8):
        left = c * cell
        glint = 120 - 14 * c
        for y in range(height):
            for x in range(cell):
                dx = abs(x - 15.5)
                if y < 28:  # the head, a narrowing blade
                    inside = dx < (y / 28.0) * 7 + 0.5
                    colour = 0xFFE8ECF4
                elif y < 32:
                    inside = dx < 9
                    colour = 0xFFB08030
                else:
                    inside = dx < 2.5
                    colour = 0xFF8A5A30
                if inside:
                    if abs(y - glint) < 4:
                        colour = 0xFFFFFFFF
                    pixels[y * width + left + x] = colour
    return png(width, height, pixels)


def arrow():
    """Two crossed planes each of shaft, head and fletching, so that the arrow shows
    from every side (the mesh is drawn unlit, from both faces)."""
    faces = []
    for axis in (0, 2):
        def p(across, along):
            v = [0.0, along, 0.0]
            v[axis] = across
            return v
        normal = [0.0, 0.0, 0.0]
        normal[2 - axis] = 1.0
        faces.append((normal, [p(-0.06, -1.5), p(-0.06, 1.0), p(0.06, 1.0), p(0.06, -1.5)]))
        faces.append((normal, [p(-0.22, 1.0), p(0.0, 1.5), p(0.0, 1.5), p(0.22, 1.0)]))
        faces.append((normal, [p(-0.18, -1.5), p(-0.18, -1.0), p(0.18, -1.0), p(0.18, -1.5)]))
    return x_file(faces, (0.75, 0.6, 0.4))


def crush_break():
    """Five stone spikes, a tall one in the middle and four leaning out around it."""
    import math
    spikes = [(0.0, 0.0, 0.3, 1.0, 1.3)] + [(0.4 * math.cos(a), 0.4 * math.sin(a), 0.2, 0.7 - 0.1 * (i % 2), 1.3)
                                            for i, a in enumerate(math.radians(45 + 90 * k) for k in range(4))]
    return spikes_mesh(spikes, (0.55, 0.48, 0.42))


def spikes_mesh(spikes, rgb):
    """Four-sided spikes (quads with the apex twice) from square feet: (x, z, half
    width of the foot, height, lean), the apex pushed out from the centre by the lean."""
    import math
    faces = []
    for x, z, half, height, lean in spikes:
        foot = [(x - half, 0.0, z - half), (x + half, 0.0, z - half), (x + half, 0.0, z + half),
                (x - half, 0.0, z + half)]
        apex = (x * lean, height, z * lean)
        for i in range(4):
            a, b = foot[i], foot[(i + 1) % 4]
            u = [b[k] - a[k] for k in range(3)]
            v = [apex[k] - a[k] for k in range(3)]
            n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
            length = math.sqrt(sum(c * c for c in n)) or 1.0
            faces.append(([-c / length for c in n], [list(a), list(apex), list(apex), list(b)]))
    return x_file(faces, rgb)


def iceberg():
    """A tall spike of ice in the middle and eight shorter ones leaning out round it."""
    import math
    spikes = [(0.0, 0.0, 14.0, 60.0, 1.0)]
    for k in range(8):
        a = math.radians(22.5 + 45 * k)
        r = 20.0 + 6.0 * (k % 2)
        spikes.append((r * math.cos(a), r * math.sin(a), 9.0, 34.0 - 8.0 * (k % 2), 1.4))
    return spikes_mesh(spikes, (0.72, 0.84, 1.0))


def main():
    write("bmp/effect/bt_number.png", numbers())
    write("bmp/effect/bt_miss.png", word("MISS", 0xFFE0E8FF, 0xFF203060))
    write("bmp/effect/B_lvup.png", word("LV UP", 0xFFFFE070, 0xFF604000))
    for name, (kind, make) in PICTURES.items():
        write("bmp/effect/%s.png" % name, make(kind))
    write("bmp/effect/cut010.png", aya_cut_in())
    write("bmp/effect/fuda.png", talisman_card())
    write("bmp/effect/spear_p.png", spear_sheet())
    write("mesh/obj/arrow01.x", arrow())
    write("mesh/obj/crush_break.x", crush_break())
    write("mesh/effect/ice04.x", iceberg())


if __name__ == "__main__":
    main()
