#!/usr/bin/env python3
"""Writes the sample game's "glade", the small field the opening scene steps into
through the effect test: the meadow's mesh mesh/glade.x (grass with a ring of
standing stones and a low boulder), its material text mesh/glade.txt, its
description mesh/glade_env.txt (camera, a cool moonlight, ambient colour, a dark
blue fog and the shadow map) and its collision mesh mesh/gladewayB.x, a grid of
walkable cells that leaves out the cells under the stones, so that the heroine
walks around them and stops at the meadow's edge. At the east edge a glowing path
runs between two low stones to the glade's exit, where the opening scene's walk
ends (opening.lua marks the same circle with EFFTEST_SetExit).

Run it from anywhere; it rewrites the files beside it."""
from make_floor_art import write

EXTENT = 24.0   # the meadow's half width
WALK = 18       # the walkable grid's half width, in cells
CELL = 1.0
# Standing stones (centre x, z, half width, height) and the boulder.
STONES = [(-8.0, 8.0, 1.0, 5.0), (8.0, 8.0, 1.0, 6.0), (-10.0, -6.0, 1.0, 4.0),
          (10.0, -6.0, 1.0, 5.0), (0.0, 12.0, 1.0, 7.0), (3.0, -3.0, 1.5, 1.5),
          (14.0, -2.75, 0.75, 3.0), (14.0, 2.75, 0.75, 3.0)]
# The path to the exit (x from, x to, half width) just above the grass, and the exit's
# circle (centre x, z, radius) at its end, which the path's brightest tiles cover.
PATH = (10.0, 18.0, 1.0)
EXIT = (16.5, 0.0, 1.5)
PATH_LIFT = 0.03

GLADE_ENV = """// The glade: moonlight from behind the camera, a blue night fog, stones casting shadows.
@camera 0 0 0 0 35 40
@perspective 30 1 2000
@light 190 200 255 50 -40
@ambient 60 70 90
@fog 50 110 16 20 40
@bg_color 16 20 40
@shadowmap 0.5 0.02
"""

MATERIALS = """// The glade's grass receives the stones' shadows; the stones cast them. The path
// glows: neither the light nor the fog dims it.
@material glade_grass
@caster 0
@material glade_stone
@caster 1 @receiver 1
@material glade_path
@caster 0 @light_disable @fog_disable
@material glade_exit
@caster 0 @light_disable @fog_disable
"""


def box(cx, cz, half, height):
    x0, x1, z0, z1, h = cx - half, cx + half, cz - half, cz + half, height
    return [
        ((0, 1, 0), [(x0, h, z1), (x1, h, z1), (x1, h, z0), (x0, h, z0)]),
        ((0, 0, -1), [(x0, h, z0), (x1, h, z0), (x1, 0, z0), (x0, 0, z0)]),
        ((0, 0, 1), [(x1, h, z1), (x0, h, z1), (x0, 0, z1), (x1, 0, z1)]),
        ((-1, 0, 0), [(x0, h, z1), (x0, h, z0), (x0, 0, z0), (x0, 0, z1)]),
        ((1, 0, 0), [(x1, h, z0), (x1, h, z1), (x1, 0, z1), (x1, 0, z0)]),
    ]


def mesh(faces, materials):
    """A text .x mesh of quads (normal, corners, material index) and named materials
    (name, colour and an optional glow, the emissive colour)."""
    vertices, quads, normals, indices = [], [], [], []
    for normal, corners, material in faces:
        first = len(vertices)
        vertices += corners
        quads.append([first, first + 1, first + 2, first + 3])
        normals.append(normal)
        indices.append(material)
    f = lambda v: ";".join("%.2f" % c for c in v) + ";"
    lines = ["xof 0303txt 0032", "Mesh {", " %d;" % len(vertices)]
    lines.append(" " + ",\n ".join(f(v) for v in vertices) + ";")
    lines.append(" %d;" % len(quads))
    lines.append(" " + ",\n ".join("4;%s;" % ",".join(map(str, q)) for q in quads) + ";")
    lines.append(" MeshMaterialList { %d; %d; %s;" % (len(materials), len(quads), ",".join(map(str, indices))))
    for name, (r, g, b), *glow in materials:
        e = glow[0] if glow else (0.0, 0.0, 0.0)
        lines.append("  Material %s { %.3f;%.3f;%.3f;1.0;; 0.0; 0.0;0.0;0.0;; %.3f;%.3f;%.3f;; }"
                     % (name, r, g, b, *e))
    lines.append(" }")
    lines.append(" MeshNormals { %d; %s;" % (len(normals), ",\n  ".join(f(n) for n in normals) + ";"))
    lines.append("  %d; %s; }" % (len(quads), ",".join("4;%d,%d,%d,%d;" % ((i,) * 4) for i in range(len(quads)))))
    lines.append("}")
    return "\n".join(lines) + "\n"


def glade():
    faces = []
    # The grass in 8 × 8 tiles, so that the light varies across it.
    step = 2 * EXTENT / 8
    for i in range(8):
        for j in range(8):
            x0, z0 = -EXTENT + i * step, -EXTENT + j * step
            x1, z1 = x0 + step, z0 + step
            faces.append(((0, 1, 0), [(x0, 0, z1), (x1, 0, z1), (x1, 0, z0), (x0, 0, z0)], 0))
    for cx, cz, half, height in STONES:
        faces += [(n, c, 1) for n, c in box(cx, cz, half, height)]
    # The path in tiles of one unit, the exit's end in the brighter material.
    x_from, x_to, half = PATH
    x = x_from
    while x < x_to:
        material = 3 if x + 0.5 >= EXIT[0] - EXIT[2] else 2
        y = PATH_LIFT
        faces.append(((0, 1, 0), [(x, y, half), (x + 1, y, half), (x + 1, y, -half), (x, y, -half)], material))
        x += 1
    return mesh(faces, [("glade_grass", (0.30, 0.55, 0.25)), ("glade_stone", (0.55, 0.55, 0.60)),
                        ("glade_path", (1.00, 0.80, 0.30), (0.60, 0.45, 0.10)),
                        ("glade_exit", (1.00, 1.00, 0.75), (0.80, 0.80, 0.50))])


def blocked(x, z):
    """A cell under a stone, with half a cell to spare."""
    for cx, cz, half, _ in STONES:
        if abs(x + CELL / 2 - cx) < half + CELL and abs(z + CELL / 2 - cz) < half + CELL:
            return True
    return False


def walkway():
    """Cells sharing their corner vertices, so that their edges meet as neighbours."""
    index, vertices, quads = {}, [], []

    def vertex(x, z):
        if (x, z) not in index:
            index[(x, z)] = len(vertices)
            vertices.append((x * CELL, 0.0, z * CELL))
        return index[(x, z)]

    for i in range(-WALK, WALK):
        for j in range(-WALK, WALK):
            if blocked(i * CELL, j * CELL):
                continue
            quads.append([vertex(i, j + 1), vertex(i + 1, j + 1), vertex(i + 1, j), vertex(i, j)])
    f = lambda v: ";".join("%.2f" % c for c in v) + ";"
    lines = ["xof 0303txt 0032", "Mesh {", " %d;" % len(vertices)]
    lines.append(" " + ",\n ".join(f(v) for v in vertices) + ";")
    lines.append(" %d;" % len(quads))
    lines.append(" " + ",\n ".join("4;%s;" % ",".join(map(str, q)) for q in quads) + ";")
    lines.append(" MeshMaterialList { 1; %d; %s;" % (len(quads), ",".join("0" for _ in quads)))
    lines.append("  Material { 1.000;1.000;1.000;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }")
    lines.append(" }")
    lines.append("}")
    return "\n".join(lines) + "\n"


def main():
    write("mesh/glade.x", glade())
    write("mesh/glade.txt", MATERIALS.replace("\n", "\r\n").encode("ascii"))
    write("mesh/glade_env.txt", GLADE_ENV.replace("\n", "\r\n").encode("ascii"))
    write("mesh/gladewayB.x", walkway())


if __name__ == "__main__":
    main()
