// Text .x meshes of free quads for the field map tests: four corners, a normal, a
// colour and optionally a texture file and a material name each.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tests/field/field_mesh.h"

namespace field_test {

struct FreeQuad {
    float p[4][3];  // corners, in drawing order around the quad
    float n[3];
    float r, g, b, a;
    std::string texture;   // empty: none
    std::string material;  // empty: unnamed
};

// A horizontal quad at height y over [x0, x1] × [z0, z1], facing up.
inline FreeQuad Floor(float x0, float z0, float x1, float z1, float y, float r, float g, float b,
                      std::string texture = "", std::string material = "") {
    return {{{x0, y, z1}, {x1, y, z1}, {x1, y, z0}, {x0, y, z0}}, {0, 1, 0}, r, g, b, 1, texture, material};
}

// A vertical quad facing −z at depth z.
inline FreeQuad Wall(float x0, float y0, float x1, float y1, float z, float r, float g, float b,
                     std::string material = "") {
    return {{{x0, y1, z}, {x1, y1, z}, {x1, y0, z}, {x0, y0, z}}, {0, 0, -1}, r, g, b, 1, "", material};
}

// The four sides and the top of a box over [x0, x1] × [z0, z1] from y0 to y1.
inline std::vector<FreeQuad> Pillar(float x0, float z0, float x1, float z1, float y0, float y1, float r,
                                    float g, float b) {
    return {{{{x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}}, {0, 0, -1}, r, g, b, 1, "", ""},
            {{{x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}, {x1, y0, z1}}, {0, 0, 1}, r, g, b, 1, "", ""},
            {{{x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}}, {-1, 0, 0}, r, g, b, 1, "", ""},
            {{{x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, {x1, y0, z0}}, {1, 0, 0}, r, g, b, 1, "", ""},
            Floor(x0, z0, x1, z1, y1, r, g, b)};
}

inline std::string FreeQuadMesh(const std::vector<FreeQuad>& quads) {
    std::string v, f, uv, n, nf, m;
    char line[320];
    for (size_t i = 0; i < quads.size(); ++i) {
        const FreeQuad& q = quads[i];
        for (int k = 0; k < 4; ++k) {
            std::snprintf(line, sizeof line, "%s%.3f;%.3f;%.3f;", i || k ? ",\n" : "", q.p[k][0], q.p[k][1],
                          q.p[k][2]);
            v += line;
            std::snprintf(line, sizeof line, "%s%.3f;%.3f;%.3f;", i || k ? ",\n" : "", q.n[0], q.n[1],
                          q.n[2]);
            n += line;
        }
        uv += std::string(i ? ",\n" : "") + "0.0;0.0;,\n1.0;0.0;,\n1.0;1.0;,\n0.0;1.0;";
        const size_t b = i * 4;
        std::snprintf(line, sizeof line, "%s4;%zu,%zu,%zu,%zu;", i ? ",\n" : "", b, b + 1, b + 2, b + 3);
        f += line;
        nf += line;
        // A material name rides in the texture file name: "stem#name.ext".
        std::string file = q.texture;
        if (!q.material.empty()) {
            const size_t dot = file.find_last_of('.');
            file = dot == std::string::npos ? file + "#" + q.material
                                            : file.substr(0, dot) + "#" + q.material + file.substr(dot);
        }
        std::snprintf(line, sizeof line,
                      " Material { %.3f;%.3f;%.3f;%.3f;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; %s}\n", q.r, q.g,
                      q.b, q.a, file.empty() ? "" : ("TextureFilename { \"" + file + "\"; } ").c_str());
        m += line;
    }
    return AssembleMesh(quads.size(), v, f, uv, n, nf, m);
}

}  // namespace field_test
