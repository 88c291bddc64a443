#!/usr/bin/env python3
"""Writes the sample game's effect pictures and meshes:

- bmp/effect/bt_number.png: the pop-up digits, 320 x 192: digit d in column d (32
  pixels wide), kind k in row k (40 pixels high; row 4 is 32 high): 0 recovery (green),
  1 damage (white on red), 2 yellow, 3 blue, 4 purple;
- bmp/effect/bt_miss.png and B_lvup.png: the words of a miss and a level-up;
- the white pictures the effects tint (crosses, rings, smoke, sparks, waves ...);
- bmp/effect/par01.png: a 2 x 2 sheet of soft discs (the drain trail's head reads one
  cell);
- bmp/effect/cutin.png: the speed lines streaming behind a cut-in;
- bmp/effect/cut010.png: Aya's cut-in, her figure with the spear she thrusts (the
  picture of the cut-in that flies through the screen);
- bmp/effect/fuda.png: Ruri's talisman, a paper card with red script;
- bmp/effect/spear_p.png: the goblin chief's spear, a sheet of eight cells whose
  head glints a little further along in each;
- bmp/effect/leaf00.png: the green leaf of the healing shower (effects 392, 393);
- bmp/effect/kyper0.png: a 4 x 4 sheet of leaves in greens and yellows, each cell a
  leaf turned its own way (the rising-wind leaves of effects 404 to 405);
- bmp/effect/musical01.png: a 4 x 4 atlas of musical notes, cell n read row by row
  (effect 598 picks a cell; a negative value one of the first three rows);
- bmp/effect/shikigami.png: the paper spirit of effect 700, a white paper doll with a
  red seal on its chest;
- mesh/obj/arrow01.x: the arrow the archers shoot (along +y, about 3 units long);
- mesh/obj/crush_break.x: the rock formation the golem's slam raises out of the ground
  (a cluster of stone spikes on a unit base, about one unit high);
- mesh/effect/ice04.x: the goblin chief's iceberg, a cluster of pale ice spikes 60
  units high on a foot about 70 across (the effect scales it down to its size);
- mesh/effect/eftest_tornad.x: the tempest's tornado, a grey funnel 60 units high that
  widens from a narrow foot to about 50 across at its top, its bands twisting round as
  they rise (the effect scales it to its size and fades it in from the top).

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
    "beam_00": ("streak", effect_texture),
    "thunder_00": ("streak", effect_texture), "circle_19": ("disc", effect_texture),
    "shine_00": ("twinkle", effect_texture),
}


def leaf_shape(u, v, length, width):
    """Coverage of a leaf lying along +u, its stalk at u = -length: a pointed oval, the
    midrib a little darker (the second value)."""
    t = (u + length) / (2 * length)
    if not 0.0 <= t <= 1.0:
        return 0.0, False
    half = width * (4 * t * (1 - t)) ** 0.8
    if abs(v) > half:
        return 0.0, False
    return min(1.0, (half - abs(v)) * 2.0 + 0.4), abs(v) < 0.8


def leaf_cell(pixels, size, left, top, cell, angle, body, rib):
    """Draws one leaf into a cell x cell square at (left, top), turned by angle."""
    import math
    c = (cell - 1) / 2.0
    ca, sa = math.cos(angle), math.sin(angle)
    for y in range(cell):
        for x in range(cell):
            dx, dy = x - c, y - c
            u, v = dx * ca + dy * sa, -dx * sa + dy * ca
            a, on_rib = leaf_shape(u, v, cell * 0.42, cell * 0.2)
            if a > 0:
                rgb = rib if on_rib else body
                pixels[(top + y) * size + left + x] = (int(255 * a) << 24) | rgb


def leaf00():
    """The healing shower's leaf, 64 x 64, lying corner to corner."""
    import math
    pixels = [0] * (64 * 64)
    leaf_cell(pixels, 64, 0, 0, 64, math.radians(-45), 0x5AC84A, 0x2E7A24)
    return png(64, 64, pixels)


def kyper_sheet():
    """Sixteen leaves of 32 x 32, four greens and yellows, each turned its own way."""
    import math
    size, cell = 128, 32
    pixels = [0] * (size * size)
    colours = [(0x5AC84A, 0x2E7A24), (0x8CD23C, 0x4A8018), (0xC8D232, 0x7A7A10), (0x3CA064, 0x1E5A34)]
    for n in range(16):
        body, rib = colours[(n + n // 4) % 4]
        leaf_cell(pixels, size, 32 * (n % 4), 32 * (n // 4), cell, math.radians(-30 - 37 * n), body, rib)
    return png(size, size, pixels)


def musical_atlas():
    """Sixteen notes of 32 x 32: single notes with and without flags, pairs under a
    beam, rests; tinted cell by cell so that a shower of them is colourful."""
    size = 128
    pixels = [0] * (size * size)
    tints = [0xFFFF7090, 0xFF70B0FF, 0xFFFFD050, 0xFF80E080]

    def fill(left, top, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(32, y1)):
            for x in range(max(0, x0), min(32, x1)):
                pixels[(top + y) * size + left + x] = colour

    def head(left, top, cx, cy, colour, hollow=False):
        for y in range(32):
            for x in range(32):
                d = ((x - cx) / 5.0) ** 2 + ((y - cy) / 3.6) ** 2
                if d <= 1.0 and not (hollow and d < 0.45):
                    pixels[(top + y) * size + left + x] = colour

    for n in range(16):
        left, top = 32 * (n % 4), 32 * (n // 4)
        colour = tints[(n + n // 4) % 4]
        kind = n % 4
        if n >= 12:  # the last row: rests and a held note
            if n == 12:
                fill(left, top, 9, 12, 23, 17, colour)
            elif n == 13:
                head(left, top, 15, 16, colour, hollow=True)
            elif n == 14:
                for k in range(18):  # a quarter rest's zigzag
                    x = 13 + (k % 6 if (k // 6) % 2 == 0 else 5 - k % 6)
                    fill(left, top, x, 6 + k, x + 4, 7 + k, colour)
            else:
                fill(left, top, 14, 8, 17, 24, colour)
                fill(left, top, 10, 8, 21, 11, colour)
            continue
        if kind == 3:  # a beamed pair
            head(left, top, 9, 24, colour)
            head(left, top, 22, 22, colour)
            fill(left, top, 13, 6, 15, 24, colour)
            fill(left, top, 26, 4, 28, 22, colour)
            fill(left, top, 13, 4, 28, 8, colour)
            continue
        head(left, top, 13, 23, colour, hollow=(kind == 2))
        fill(left, top, 17, 4, 19, 23, colour)
        if kind == 1:  # the flag of an eighth note
            for k in range(10):
                fill(left, top, 19, 4 + k, 21 + k // 2, 6 + k, colour)
    return png(size, size, pixels)


def shikigami():
    """A paper doll 64 x 64: head, spread arms and a skirt of white paper, a red seal on
    the chest, a faint grey rim."""
    import math
    size = 64
    pixels = [0] * (size * size)
    for y in range(size):
        for x in range(size):
            dx = abs(x - 31.5)
            inside = (math.hypot(x - 31.5, y - 11) < 8 or (18 <= y < 28 and dx < 26 - (y - 18) * 0.6)
                      or (26 <= y < 60 and dx < 7 + (y - 26) * 0.45))
            if inside:
                seal = math.hypot(x - 31.5, y - 32) < 4.5
                pixels[y * size + x] = 0xFFC82828 if seal else 0xFFF8F4EC
    for y in range(size):  # the rim: transparent neighbours darken the edge
        for x in range(size):
            if pixels[y * size + x] == 0xFFF8F4EC:
                near = [pixels[yy * size + xx] for xx, yy in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1))
                        if 0 <= xx < size and 0 <= yy < size]
                if len(near) < 4 or 0 in near:
                    pixels[y * size + x] = 0xFFA8A4A0
    return png(size, size, pixels)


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


def tornado():
    """A funnel of twisted bands: rings of 16 from a foot 8 across to a top 50 across,
    each ring turned further round than the one below, so the bands wind up the body."""
    import math
    segments, rings, height = 16, 10, 60.0

    def point(k, i):
        f = k / rings
        radius = 4.0 + 21.0 * f ** 1.6
        angle = 2 * math.pi * i / segments + math.radians(28.0) * k
        return [radius * math.cos(angle), height * f, radius * math.sin(angle)]

    faces = []
    for k in range(rings):
        for i in range(segments):
            a, b = point(k, i), point(k, i + 1)
            top_a, top_b = point(k + 1, i), point(k + 1, i + 1)
            u = [b[n] - a[n] for n in range(3)]
            v = [top_a[n] - a[n] for n in range(3)]
            normal = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
            length = math.sqrt(sum(c * c for c in normal)) or 1.0
            faces.append(([-c / length for c in normal], [a, top_a, top_b, b]))
    return x_file(faces, (0.78, 0.8, 0.84))


def disc_sheet(size=64):
    """bmp/effect/par01.png: a 2 x 2 sheet of soft white discs, one a cell; the drain
    trail's head reads one cell of it (u 0 to 0.5, v 0.5 to 1), so that the head is a
    round glow with soft edges."""
    import math
    half = size // 2
    c = (half - 1) / 2.0
    pixels = []
    for y in range(size):
        for x in range(size):
            dx, dy = (x % half - c) / c, (y % half - c) / c
            a = max(0.0, 1.0 - math.hypot(dx, dy)) ** 1.5
            v = int(round(255 * max(0.0, min(1.0, a))))
            pixels.append((v << 24) | 0xFFFFFF if v > 0 else 0)
    return png(size, size, pixels)


def cut_in_lines(size=128):
    """bmp/effect/cutin.png: the speed lines that stream behind a cut-in, white streaks
    along v of uneven strength across u, soft at the sides of each; the cut-in tiles it
    across (u to 2 or 1.5) and scrolls it along v, so it repeats seamlessly both ways."""
    import math
    pixels = []
    # Streak centres and strengths across u, in a fixed pattern.
    streaks = [(0.06, 0.9), (0.19, 0.5), (0.31, 1.0), (0.44, 0.6), (0.57, 0.85), (0.69, 0.45),
               (0.81, 0.95), (0.93, 0.55)]
    for y in range(size):
        v = y / float(size)
        for x in range(size):
            u = x / float(size)
            a = 0.0
            for centre, strength in streaks:
                d = min(abs(u - centre), 1.0 - abs(u - centre)) * size
                pulse = 0.6 + 0.4 * math.cos(2 * math.pi * (v * 2 + centre * 3))
                a = max(a, strength * pulse * max(0.0, 1.0 - d / 2.5))
            q = int(round(255 * max(0.0, min(1.0, a))))
            pixels.append((q << 24) | 0xFFFFFF if q > 0 else 0)
    return png(size, size, pixels)


def main():
    write("bmp/effect/bt_number.png", numbers())
    write("bmp/effect/bt_miss.png", word("MISS", 0xFFE0E8FF, 0xFF203060))
    write("bmp/effect/B_lvup.png", word("LV UP", 0xFFFFE070, 0xFF604000))
    for name, (kind, make) in PICTURES.items():
        write("bmp/effect/%s.png" % name, make(kind))
    write("bmp/effect/par01.png", disc_sheet())
    write("bmp/effect/cutin.png", cut_in_lines())
    write("bmp/effect/cut010.png", aya_cut_in())
    write("bmp/effect/fuda.png", talisman_card())
    write("bmp/effect/spear_p.png", spear_sheet())
    write("bmp/effect/leaf00.png", leaf00())
    write("bmp/effect/kyper0.png", kyper_sheet())
    write("bmp/effect/musical01.png", musical_atlas())
    write("bmp/effect/shikigami.png", shikigami())
    write("mesh/obj/arrow01.x", arrow())
    write("mesh/obj/crush_break.x", crush_break())
    write("mesh/effect/ice04.x", iceberg())
    write("mesh/effect/eftest_tornad.x", tornado())


if __name__ == "__main__":
    main()
