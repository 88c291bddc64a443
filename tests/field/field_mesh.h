// Small text .x meshes for the field tests: quads facing the viewer (-z), one
// material each, with normals, texture coordinates and an optional texture file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace field_test {

struct Quad {
    float x0, y0, x1, y1, z;
    float r, g, b;
    std::string texture;  // empty: none
};

// The text of a mesh of `count` quads from its lists (vertices, faces, texture
// coordinates, normals, normal faces, materials).
inline std::string AssembleMesh(size_t count, const std::string& v, const std::string& f,
                                const std::string& uv, const std::string& n, const std::string& nf,
                                const std::string& m) {
    std::string attributes;
    for (size_t i = 0; i < count; ++i) attributes += (i ? "," : "") + std::to_string(i);
    const std::string quads = std::to_string(count), vertices = std::to_string(count * 4);
    return "xof 0303txt 0032\nMesh {\n" + vertices + ";\n" + v + ";\n" + quads + ";\n" + f + ";\n" +
           "MeshNormals { " + vertices + ";\n" + n + ";\n" + quads + ";\n" + nf + ";\n}\n" +
           "MeshTextureCoords { " + vertices + ";\n" + uv + ";\n}\n" + "MeshMaterialList { " + quads + "; " +
           quads + "; " + attributes + ";\n" + m + "}\n}\n";
}

inline std::string QuadMesh(const std::vector<Quad>& quads) {
    std::string v, f, uv, n, m, nf;
    char line[256];
    for (size_t i = 0; i < quads.size(); ++i) {
        const Quad& q = quads[i];
        std::snprintf(line, sizeof line,
                      "%s%.3f;%.3f;%.3f;,\n%.3f;%.3f;%.3f;,\n%.3f;%.3f;%.3f;,\n%.3f;%.3f;%.3f;",
                      i ? ",\n" : "", q.x0, q.y1, q.z, q.x1, q.y1, q.z, q.x1, q.y0, q.z, q.x0, q.y0, q.z);
        v += line;
        const size_t b = i * 4;
        std::snprintf(line, sizeof line, "%s4;%zu,%zu,%zu,%zu;", i ? ",\n" : "", b, b + 1, b + 2, b + 3);
        f += line;
        uv += std::string(i ? ",\n" : "") + "0.0;0.0;,\n1.0;0.0;,\n1.0;1.0;,\n0.0;1.0;";
        n += std::string(i ? ",\n" : "") + "0.0;0.0;-1.0;,\n0.0;0.0;-1.0;,\n0.0;0.0;-1.0;,\n0.0;0.0;-1.0;";
        nf += line;
        std::snprintf(line, sizeof line,
                      " Material { %.3f;%.3f;%.3f;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; %s}\n", q.r, q.g,
                      q.b, q.texture.empty() ? "" : ("TextureFilename { \"" + q.texture + "\"; } ").c_str());
        m += line;
    }
    return AssembleMesh(quads.size(), v, f, uv, n, nf, m);
}

}  // namespace field_test
