#!/usr/bin/env python3
"""Writes the sample game's floor art: the "cave" field's mesh pieces (text .x
files under mesh/map/cave/) with the material text beside each piece, the field's
description cave_env.txt (camera, warm light, ambient colour, distance fog, the
shadow map and a soft glare), the pool's pictures and the area frame picture
bmp/battle/waku02b.png.

Run it from anywhere; it rewrites the files beside it. Pieces are one cell (5 world
units) wide, centred on the cell: kind 5 is the floor tile (two variants: stone and
a pool of still water that mirrors the walls), the wall kinds 1 to 13 stand next to
the floor and kind 14 fills the rest and the border. Each piece's material is named
(cave_floor, cave_pool, cave_wall, cave_rock), so that its material text finds it
by name."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
HALF = 2.5
WALL_HEIGHT = 4.0


def faces_of_block(height, top_only):
    """Quads of a block (or of a flat tile when top_only), clockwise seen from
    outside, with their outward normals."""
    x0, x1, z0, z1, h = -HALF, HALF, -HALF, HALF, height
    faces = [((0, 1, 0), [(x0, h, z1), (x1, h, z1), (x1, h, z0), (x0, h, z0)])]
    if not top_only:
        faces += [
            ((0, 0, -1), [(x0, h, z0), (x1, h, z0), (x1, 0, z0), (x0, 0, z0)]),
            ((0, 0, 1), [(x1, h, z1), (x0, h, z1), (x0, 0, z1), (x1, 0, z1)]),
            ((-1, 0, 0), [(x0, h, z1), (x0, h, z0), (x0, 0, z0), (x0, 0, z1)]),
            ((1, 0, 0), [(x1, h, z0), (x1, h, z1), (x1, 0, z1), (x1, 0, z0)]),
        ]
    return faces


# The cave's description: the camera 70 units away at 50 degrees with a 25 degree
# field of view, a warm lantern-coloured light falling from above and behind the
# camera, a dim brown ambient colour, a brown fog from 60 to 140 units that the far
# rooms fade into, walls casting shadows on the floor (strength 0.55, depth bias
# 0.02) and a soft glare (level 0.25, no second scene, spread 0.03, one ring in 3
# steps).
CAVE_ENV = """// The cave: warm light, brown shadows, far rooms lost in the fog.
@camera 0 0 0 0 50 70
@perspective 25 1 2000
@light 255 214 170 60 -60
@ambient 72 56 44
@fog 60 140 40 30 24
@bg_color 40 30 24
@shadowmap 0.55 0.02
@glare 0.25 0 0.03 1 3
"""

# The material texts: floors receive shadows but cast none; walls cast and
# receive, and a wall piece that stands between the camera's target and the eye
# fades (so a figure just north of it keeps its feet and shadow); the rock that
# fills the rest neither.
MATERIAL_TEXTS = {
    "cave_floor": "// Cave floor tiles.\r\n@material cave_floor\r\n@caster 0\r\n",
    # The pool mirrors what stands above it; its normal map ripples the mirror.
    "cave_pool": "// A pool of still water.\r\n@material cave_pool\r\n@reflect\r\n@water 0.04 0\r\n"
                 "@normalmap cave_pool_n.png\r\n@caster 0\r\n",
    "cave_wall": "// Cave walls next to the floor.\r\n@material cave_wall\r\n@caster 1 @receiver 1\r\n@trans\r\n",
    "cave_rock": "// The rock that fills the rest.\r\n@material cave_rock\r\n@caster 0 @receiver 0\r\n",
}


def x_file(faces, rgb, material=None, texture=None):
    vertices, quads, normals = [], [], []
    for normal, corners in faces:
        first = len(vertices)
        vertices += corners
        quads.append([first, first + 1, first + 2, first + 3])
        normals.append(normal)
    f = lambda v: ";".join("%.1f" % c for c in v) + ";"
    lines = ["xof 0303txt 0032", "Mesh {", " %d;" % len(vertices)]
    lines.append(" " + ",\n ".join(f(v) for v in vertices) + ";")
    lines.append(" %d;" % len(quads))
    lines.append(" " + ",\n ".join("4;%s;" % ",".join(map(str, q)) for q in quads) + ";")
    r, g, b = rgb
    lines.append(" MeshMaterialList { 1; %d; %s;" % (len(quads), ",".join("0" for _ in quads)))
    texture_line = ' TextureFilename { "%s"; }' % texture if texture else ""
    # An effect's mesh leaves its material unnamed (the field's material texts need none).
    named = " %s" % material if material else ""
    lines.append("  Material%s { %.3f;%.3f;%.3f;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;%s }" %
                 (named, r, g, b, texture_line))
    lines.append(" }")
    if material:
        lines.append(" MeshMaterialName { 1; \"%s\"; }" % material)
    lines.append(" MeshNormals { %d; %s;" % (len(normals), ",\n  ".join(f(n) for n in normals) + ";"))
    lines.append("  %d; %s; }" % (len(quads), ",".join("4;%d,%d,%d,%d;" % ((i,) * 4) for i in range(len(quads)))))
    if texture:
        uv = ["0.0;0.0;", "1.0;0.0;", "1.0;1.0;", "0.0;1.0;"] * len(quads)
        lines.append(" MeshTextureCoords { %d; %s; }" % (len(uv), ",\n  ".join(uv)))
    lines.append("}")
    return "\n".join(lines) + "\n"


def write(relative, data):
    path = os.path.join(HERE, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb" if isinstance(data, bytes) else "w") as out:
        out.write(data)


def png(width, height, argb):
    rows = b"".join(
        b"\0" + b"".join(struct.pack("BBBB", (p >> 16) & 255, (p >> 8) & 255, p & 255, p >> 24)
                         for p in argb[y * width:(y + 1) * width])
        for y in range(height))
    chunk = lambda t, c: struct.pack(">I", len(c)) + t + c + struct.pack(">I", zlib.crc32(t + c) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def piece(name, faces, rgb, material, texture=None):
    write("mesh/map/cave/%s.x" % name, x_file(faces, rgb, material, texture))
    write("mesh/map/cave/%s.txt" % name, MATERIAL_TEXTS[material].encode("ascii"))


def main():
    write("mesh/map/cave/cave_env.txt", CAVE_ENV.replace("\n", "\r\n").encode("ascii"))
    piece("cave_05a", faces_of_block(0.0, True), (0.70, 0.62, 0.48), "cave_floor")
    piece("cave_05b", faces_of_block(0.0, True), (1.0, 1.0, 1.0), "cave_pool", "cave_pool.png")
    # The pool: blue-green water, and a normal map of soft diagonal ripples.
    size = 32
    water = [0xFF3A6070 + ((x + y) % 8 < 4) * 0x00060808 for y in range(size) for x in range(size)]
    write("mesh/map/cave/cave_pool.png", png(size, size, water))
    ripples = []
    for y in range(size):
        for x in range(size):
            tilt = int(18 * math.sin((x + y) * math.pi / 8))
            ripples.append(0xFF000000 | ((128 + tilt) << 16) | ((128 + tilt) << 8) | 240)
    write("mesh/map/cave/cave_pool_n.png", png(size, size, ripples))
    for kind in list(range(1, 5)) + list(range(6, 14)):
        piece("cave_%02da" % kind, faces_of_block(WALL_HEIGHT, False), (0.45, 0.42, 0.40), "cave_wall")
    piece("cave_14a", faces_of_block(WALL_HEIGHT, False), (0.22, 0.20, 0.20), "cave_rock")
    # The frame: an opaque white rim fading inward to clear.
    frame = []
    for y in range(size):
        for x in range(size):
            rim = min(x, y, size - 1 - x, size - 1 - y)
            alpha = 255 if rim < 2 else max(0, 200 - 40 * (rim - 2))
            frame.append((alpha << 24) | 0xFFFFFF)
    write("bmp/battle/waku02b.png", png(size, size, frame))


if __name__ == "__main__":
    main()
