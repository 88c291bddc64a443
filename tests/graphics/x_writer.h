// A small writer of .x model files for tests and benchmarks: one description of
// templates and data objects, written as text or binary, with 32- or 64-bit
// floats, plain or compressed. `SampleModel` is the model the tests load: two
// quads skinned by two bones, two materials, a base transform, animation sets
// and an event list.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d/xfile.h"

namespace xwriter {

// One value of a data object. Integers and floats share the double, which holds integers exactly
// up to 2^53; the kind decides how the value is written. The text is used for strings alone.
struct Item {
    enum Kind { Int, Float, String } kind;
    double number = 0;
    std::string text;
};
inline Item I(int64_t v) {
    return {Item::Int, static_cast<double>(v), {}};
}
inline Item F(double v) {
    return {Item::Float, v, {}};
}
inline Item S(std::string s) {
    return {Item::String, 0, std::move(s)};
}

// A data object with its values in one flat list, in the order in which its template declares
// them, counts included. Nothing checks them against the template. The writers put out the data
// first, then the children, then the references, which are names of other objects.
struct Node {
    std::string type, name;
    std::vector<Item> data;
    std::vector<Node> children;
    std::vector<std::string> refs;
};

// The two Zip forms are the plain ones put through CompressXFile as a last step.
enum class Encoding { Text, Binary, TextZip, BinaryZip };

// Template declarations in text form ("template Name { <guid> ... }").
class Writer {
public:
    std::vector<std::string> templates;
    std::vector<Node> nodes;

    // Builds the whole file in memory. The float size goes into the header in all forms, but
    // changes the values only in binary; text prints them the same way either way.
    std::vector<uint8_t> Write(Encoding e, bool doubles) const {
        const bool binary = e == Encoding::Binary || e == Encoding::BinaryZip;
        std::vector<uint8_t> out;
        // Sixteen bytes: 8 for magic and version, 4 for the format and 4 for the float size. The
        // blank after bin and txt fills up the field and must stay.
        const std::string header =
            std::string("xof 0303") + (binary ? "bin " : "txt ") + (doubles ? "0064" : "0032");
        out.assign(header.begin(), header.end());
        if (binary) {
            for (const std::string& t : templates) TemplateBinary(t, &out);
            for (const Node& n : nodes) NodeBinary(n, doubles, &out);
        } else {
            std::string text = "\n";
            for (const std::string& t : templates) text += t + "\n";
            for (const Node& n : nodes) NodeText(n, &text, 0);
            out.insert(out.end(), text.begin(), text.end());
        }
        // The compressor gets the finished file with its plain header.
        if (e == Encoding::TextZip || e == Encoding::BinaryZip) return platform::d3d::CompressXFile(out);
        return out;
    }

private:
    // Low byte first, whatever the byte order of the host; W32 does the same for four bytes.
    static void W16(std::vector<uint8_t>* o, uint16_t v) {
        o->push_back(static_cast<uint8_t>(v));
        o->push_back(static_cast<uint8_t>(v >> 8));
    }
    static void W32(std::vector<uint8_t>* o, uint32_t v) {
        for (int i = 0; i < 4; ++i) o->push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // Token 1 is a name: a 32-bit length, then the characters without a terminator.
    static void Name(std::vector<uint8_t>* o, const std::string& s) {
        W16(o, 1);
        W32(o, static_cast<uint32_t>(s.size()));
        o->insert(o->end(), s.begin(), s.end());
    }
    // Token 5 and the 16 bytes of the id. Only the first three fields are numbers and go low byte
    // first; the last eight bytes are copied in order. The text comes without its angle brackets.
    static void Guid(std::vector<uint8_t>* o, const std::string& text) {
        platform::d3d::XGuid g;
        platform::d3d::XGuid::FromText(text, &g);
        W16(o, 5);
        W32(o, g.data1);
        W16(o, g.data2);
        W16(o, g.data3);
        o->insert(o->end(), g.data4, g.data4 + 8);
    }

    // Template text to binary tokens.
    static void TemplateBinary(const std::string& t, std::vector<uint8_t>* o) {
        // The position in this list plus 40 is the token code, so WORD is 40 and FLOAT 42. The
        // order must not change, and the loop below counts on 12 entries.
        static const char* const kTypes[] = {"WORD",  "DWORD",  "FLOAT", "DOUBLE", "CHAR",    "UCHAR",
                                             "SWORD", "SDWORD", "VOID",  "STRING", "UNICODE", "CSTRING"};
        size_t i = 0;
        while (i < t.size()) {
            const char c = t[i];
            if (c == ' ' || c == '\n' || c == '\t') {
                ++i;
            } else if (c == '<') {
                // An opening angle bracket always starts an id here, so it is consumed up to its
                // closing bracket and no bracket tokens are written. The closing one must be
                // present.
                const size_t close = t.find('>', i);
                Guid(o, t.substr(i + 1, close - i - 1));
                i = close + 1;
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                size_t j = i;
                while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) ++j;
                // Token 3 is a single integer, such as the fixed dimension in [3]. Lists of
                // numbers in data objects use other tokens.
                W16(o, 3);
                W32(o, static_cast<uint32_t>(std::stoul(t.substr(i, j - i))));
                i = j;
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
                size_t j = i;
                while (j < t.size() && (std::isalnum(static_cast<unsigned char>(t[j])) || t[j] == '_')) ++j;
                const std::string word = t.substr(i, j - i);
                i = j;
                // The two keywords have codes of their own outside the run of type names, and must
                // be tested before the word can be taken for a name.
                if (word == "template") {
                    W16(o, 31);
                    continue;
                }
                if (word == "array") {
                    W16(o, 52);
                    continue;
                }
                bool type = false;
                for (uint16_t k = 0; k < 12; ++k)
                    if (word == kTypes[k]) {
                        W16(o, static_cast<uint16_t>(40 + k));
                        type = true;
                    }
                // What is neither keyword nor type is a name: that of the template, of a member,
                // or of a count used as array dimension.
                if (!type) Name(o, word);
            } else {
                // The position of a character here selects its code below, so the opening square
                // bracket at position 4 gives 14. It is used as an index at once, so template text
                // may hold no other punctuation.
                const std::string punct = "{}()[]<>.,;";
                static const uint16_t kCodes[] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
                W16(o, kCodes[punct.find(c)]);
                ++i;
            }
        }
    }

    // Writes type, optional name, an opening brace (10), the data, the children, the references
    // and a closing brace (11). Children go through the same method and so nest to any depth.
    static void NodeBinary(const Node& n, bool doubles, std::vector<uint8_t>* o) {
        Name(o, n.type);
        if (!n.name.empty()) Name(o, n.name);
        W16(o, 10);
        // No step in the loop header: each branch moves i past what it has written.
        for (size_t i = 0; i < n.data.size();) {
            const Item::Kind k = n.data[i].kind;
            if (k == Item::String) {
                // Token 2 is a string: length, characters, and then the code of the semicolon that
                // ends it, as 32 bits where other tokens take 16.
                W16(o, 2);
                W32(o, static_cast<uint32_t>(n.data[i].text.size()));
                o->insert(o->end(), n.data[i].text.begin(), n.data[i].text.end());
                W32(o, 20);
                ++i;
                continue;
            }
            // Neighbouring values of one kind become one list token with a count. The start of a
            // mesh with 8 vertices turns into an integer list of 1 and a float list of 24,
            // followed by the next integer list.
            size_t j = i;
            while (j < n.data.size() && n.data[j].kind == k) ++j;
            W16(o, k == Item::Int ? 6 : 7);
            W32(o, static_cast<uint32_t>(j - i));
            for (; i < j; ++i) {
                if (k == Item::Int) {
                    // The step through a signed integer gives negative values their two's
                    // complement bits; converting a negative double straight to unsigned is
                    // undefined.
                    W32(o, static_cast<uint32_t>(static_cast<int64_t>(n.data[i].number)));
                } else if (doubles) {
                    // Eight bytes here and four below must agree with the float size in the
                    // header, since the list carries a count of values and not of bytes.
                    uint8_t b[8];
                    const double d = n.data[i].number;
                    std::memcpy(b, &d, 8);
                    o->insert(o->end(), b, b + 8);
                } else {
                    uint8_t b[4];
                    const float f = static_cast<float>(n.data[i].number);
                    std::memcpy(b, &f, 4);
                    o->insert(o->end(), b, b + 4);
                }
            }
        }
        for (const Node& c : n.children) NodeBinary(c, doubles, o);
        for (const std::string& r : n.refs) {
            // A reference is a name alone between braces, without a type before it. That tells it
            // apart from a child object.
            W16(o, 10);
            Name(o, r);
            W16(o, 11);
        }
        W16(o, 11);
    }

    // The text counterpart of NodeBinary, with the same order of parts. Each value is followed by
    // a semicolon, and depth sets an indentation of two blanks per level. Strings are not escaped,
    // so they must not contain quotes.
    static void NodeText(const Node& n, std::string* t, int depth) {
        const std::string pad(static_cast<size_t>(depth) * 2, ' ');
        *t += pad + n.type + (n.name.empty() ? "" : " " + n.name) + " {\n" + pad + " ";
        for (const Item& it : n.data) {
            if (it.kind == Item::String) {
                *t += "\"" + it.text + "\";";
            } else if (it.kind == Item::Int) {
                *t += std::to_string(static_cast<int64_t>(it.number)) + ";";
            } else {
                char buf[64];
                // Nine significant digits bring a 32-bit float back unchanged; a double may lose
                // its last digits.
                std::snprintf(buf, sizeof buf, "%.9g", it.number);
                std::string s = buf;
                // A whole number would otherwise print like an integer: 1 becomes 1.0, while 0.5
                // and 1e+20 stay as they are.
                if (s.find_first_of(".e") == std::string::npos) s += ".0";
                *t += s + ";";
            }
        }
        *t += "\n";
        for (const Node& c : n.children) NodeText(c, t, depth + 1);
        for (const std::string& r : n.refs) *t += pad + " { " + r + " }\n";
        *t += pad + "}\n";
    }
};

// Takes the 16 values in file order, with the translation in elements 12 to 14, as the chain in
// GridModel uses them.
inline Node Matrix(const float m[16]) {
    Node n{"FrameTransformMatrix", "", {}, {}, {}};
    for (int i = 0; i < 16; ++i) n.data.push_back(F(m[i]));
    return n;
}
inline const float* Identity() {
    // Static, so the returned pointer stays valid after the call.
    static const float k[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return k;
}

constexpr const char* kBaseTransformTemplate =
    "template ObjectBaseTransform { <DC2BED6E-02A4-41C5-98E9-A38269DE0459> FLOAT sx; FLOAT sy; FLOAT sz; "
    "FLOAT rx; "
    "FLOAT ry; FLOAT rz; FLOAT tx; FLOAT ty; FLOAT tz; }";
// The member count gives the number of rows in the array, and each event has three numbers. Data
// for this template must therefore hold 3 × count values after the count.
constexpr const char* kEventListTemplate =
    "template AnimationEventList { <46787183-A277-4CCB-B4FB-FA4ECA5676F6> STRING set; DWORD hold; DWORD "
    "count; "
    "array DWORD events[count][3]; }";

struct ModelOptions {
    // In the order of the template: three scales, three rotations, three translations. The default
    // leaves the model as it is.
    float base[9] = {1, 1, 1, 0, 0, 0, 0, 0, 0};
    bool with_base = true;
    // Has an effect only together with with_animation, because the event list is written inside
    // that branch.
    bool with_events = true;
    bool with_animation = true;
    int32_t walk_hold = 0;
    std::string texture = "wood#floor.png";
    std::string missing_bone;  // non-empty: a bone that names no frame
};

// Two quads side by side facing -z, x in [-1, 1], y in [-1, 1]; the left one
// moved by "Root" with material 0 (textured), the right one by "Arm" with
// material 1 (red, untextured, named "plain"). "Walk" (1 s) lifts the arm by 1;
// "Idle" (0.5 s) keeps it still.
inline Writer SampleModel(const ModelOptions& opt = {}) {
    Writer w;
    // Both templates are declared even when the options leave out the objects that use them.
    w.templates = {kBaseTransformTemplate, kEventListTemplate};
    if (opt.with_base) {
        Node base{"ObjectBaseTransform", "", {}, {}, {}};
        for (float v : opt.base) base.data.push_back(F(v));
        w.nodes.push_back(base);
    }
    Node mesh{"Mesh", "Body", {}, {}, {}};
    // Vertices 0 to 3 form the left quad and 4 to 7 the right one. The edge at x = 0 is stored
    // twice, so that no vertex belongs to both bones.
    const float xs[8] = {-1, -1, 0, 0, 0, 0, 1, 1}, ys[8] = {-1, 1, 1, -1, -1, 1, 1, -1};
    mesh.data.push_back(I(8));
    for (int v = 0; v < 8; ++v) {
        mesh.data.push_back(F(xs[v]));
        mesh.data.push_back(F(ys[v]));
        mesh.data.push_back(F(0));
    }
    // Two faces, each led by its number of corners: 4 with 0 1 2 3, then 4 with 4 5 6 7.
    mesh.data.insert(mesh.data.end(), {I(2), I(4), I(0), I(1), I(2), I(3), I(4), I(4), I(5), I(6), I(7)});
    // A single normal towards -z, shared by all corners: the two faces again give their corner
    // count and then index 0 four times.
    Node normals{"MeshNormals",
                 "",
                 {I(1), F(0), F(0), F(-1), I(2), I(4), I(0), I(0), I(0), I(0), I(4), I(0), I(0), I(0), I(0)},
                 {},
                 {}};
    Node uv{"MeshTextureCoords", "", {I(8)}, {}, {}};
    // v runs against y: the lower corners at y = -1 have v = 1. Each quad shows the whole texture.
    const float us[8] = {0, 0, 1, 1, 0, 0, 1, 1}, vs[8] = {1, 0, 0, 1, 1, 0, 0, 1};
    for (int v = 0; v < 8; ++v) {
        uv.data.push_back(F(us[v]));
        uv.data.push_back(F(vs[v]));
    }
    // Eleven numbers: diffuse colour with alpha, power, specular and emissive colour. Only the
    // diffuse colour is set.
    Node m0{"Material", "", {F(1), F(1), F(1), F(1), F(0), F(0), F(0), F(0), F(0), F(0), F(0)}, {}, {}};
    m0.children.push_back(Node{"TextureFilename", "", {S(opt.texture)}, {}, {}});
    Node m1{"Material", "", {F(1), F(0), F(0), F(1), F(0), F(0), F(0), F(0), F(0), F(0), F(0)}, {}, {}};
    m1.children.push_back(Node{"TextureFilename", "", {S("#plain.png")}, {}, {}});
    // Two materials, two face entries, then the material of each face. The order of the children
    // decides which material is 0 and which is 1.
    Node list{"MeshMaterialList", "", {I(2), I(2), I(0), I(1)}, {m0, m1}, {}};
    // Bone name and count, then the four vertex indices, the four weights and the offset matrix.
    // Every weight is 1, so a quad follows its one bone rigidly.
    auto weights = [](const std::string& bone, int first) {
        Node n{"SkinWeights", "", {S(bone), I(4)}, {}, {}};
        for (int v = 0; v < 4; ++v) n.data.push_back(I(first + v));
        for (int v = 0; v < 4; ++v) n.data.push_back(F(1));
        for (int i = 0; i < 16; ++i) n.data.push_back(F(Identity()[i]));
        return n;
    };
    // The skin header says one bone per vertex, one per face and two bones in all. With
    // missing_bone set, the right quad is tied to that name instead of Arm, while the frame Arm
    // still exists.
    mesh.children = {normals,
                     uv,
                     list,
                     Node{"XSkinMeshHeader", "", {I(1), I(1), I(2)}, {}, {}},
                     weights("Root", 0),
                     weights(opt.missing_bone.empty() ? "Arm" : opt.missing_bone, 4)};
    Node arm{"Frame", "Arm", {}, {Matrix(Identity())}, {}};
    // Arm and the mesh are both children of Root, so a movement of Root carries Arm along.
    Node root{"Frame", "Root", {}, {Matrix(Identity()), arm, mesh}, {}};
    w.nodes.push_back(root);
    if (opt.with_animation) {
        // Key times are in ticks: 4800 is one second, and the 2400 that ends Idle is half a
        // second.
        w.nodes.push_back(Node{"AnimTicksPerSecond", "", {I(4800)}, {}, {}});
        // Key type 2 is a position. Each key is written as time, the number of values (3) and x,
        // y, z; only y varies.
        auto position_key = [](std::vector<std::pair<int, float>> keys) {
            Node k{"AnimationKey", "", {I(2), I(static_cast<int64_t>(keys.size()))}, {}, {}};
            for (auto [t, y] : keys) k.data.insert(k.data.end(), {I(t), I(3), F(0), F(y), F(0)});
            return k;
        };
        // Key type 0 is a rotation, here one key at time 0 with four values, w first: the identity
        // quaternion. Root thus has a track in Walk but does not turn.
        Node rot{"AnimationKey", "", {I(0), I(1), I(0), I(4), F(1), F(0), F(0), F(0)}, {}, {}};
        Node walk{"AnimationSet", "Walk", {}, {}, {}};
        // The reference by name ties the track to its frame, so Arm must match the frame's name
        // above.
        walk.children.push_back(Node{"Animation", "", {}, {position_key({{0, 0}, {4800, 1}})}, {"Arm"}});
        walk.children.push_back(Node{"Animation", "", {}, {rot}, {"Root"}});
        Node idle{"AnimationSet", "Idle", {}, {}, {}};
        idle.children.push_back(Node{"Animation", "", {}, {position_key({{0, 0}, {2400, 0}})}, {"Arm"}});
        w.nodes.push_back(walk);
        w.nodes.push_back(idle);
        if (opt.with_events) {
            // Set name, hold, a count of 2, then the triples 2400 0 5 and 1200 3 42. The later
            // time comes first, so a reader cannot count on sorted events.
            w.nodes.push_back(
                Node{"AnimationEventList",
                     "",
                     {S("Walk"), I(opt.walk_hold), I(2), I(2400), I(0), I(5), I(1200), I(3), I(42)},
                     {},
                     {}});
        }
    }
    return w;
}

// A grid of `columns` × `rows` quads (4 vertices each) skinned by `bones` bones in
// a chain, for benchmarks: about 4 × columns × rows vertices.
inline Writer GridModel(int columns, int rows, int bones) {
    Writer w;
    Node mesh{"Mesh", "Grid", {}, {}, {}};
    // Quads do not share vertices, hence four per quad in the counts and indices below.
    const int quads = columns * rows;
    mesh.data.push_back(I(quads * 4));
    for (int q = 0; q < quads; ++q) {
        // The remainder is the column and the quotient the row: with 4 columns, quad 5 stands at x
        // = 1, y = 1.
        const float x = static_cast<float>(q % columns), y = static_cast<float>(q / columns);
        const float px[4] = {x, x, x + 1, x + 1}, py[4] = {y, y + 1, y + 1, y};
        for (int k = 0; k < 4; ++k) mesh.data.insert(mesh.data.end(), {F(px[k]), F(py[k]), F(0)});
    }
    mesh.data.push_back(I(quads));
    for (int q = 0; q < quads; ++q)
        mesh.data.insert(mesh.data.end(), {I(4), I(q * 4), I(q * 4 + 1), I(q * 4 + 2), I(q * 4 + 3)});
    Node normals{"MeshNormals", "", {I(1), F(0), F(0), F(-1), I(quads)}, {}, {}};
    for (int q = 0; q < quads; ++q) normals.data.insert(normals.data.end(), {I(4), I(0), I(0), I(0), I(0)});
    mesh.children.push_back(normals);
    // Every vertex takes two neighbouring bones of the chain.
    for (int b = 0; b < bones; ++b) {
        Node n{"SkinWeights", "", {S("B" + std::to_string(b))}, {}, {}};
        std::vector<int> vs;
        // Vertex v goes to bones v % bones and (v + 1) % bones. With 4 bones vertex 2 takes bones
        // 2 and 3, and vertex 3 wraps round to bones 3 and 0.
        for (int v = 0; v < quads * 4; ++v)
            if (v % bones == b || (v + 1) % bones == b) vs.push_back(v);
        // The count must come before the indices, which is why they are collected first.
        n.data.push_back(I(static_cast<int64_t>(vs.size())));
        for (int v : vs) n.data.push_back(I(v));
        // Two bones at one half add up to 1 for each vertex; this needs at least two bones in the
        // model.
        for (size_t i = 0; i < vs.size(); ++i) n.data.push_back(F(0.5));
        for (int i = 0; i < 16; ++i) n.data.push_back(F(Identity()[i]));
        mesh.children.push_back(n);
    }
    // The chain is built from its tip inwards: each round wraps what exists so far in a new
    // parent, until B0 is the outermost frame.
    Node chain{"Frame", "B" + std::to_string(bones - 1), {}, {Matrix(Identity())}, {}};
    for (int b = bones - 2; b >= 0; --b) {
        // A small translation in elements 12 and 13 sets each frame a little apart from its child,
        // so the bones do not share one matrix.
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.01f, 0.02f, 0, 1};
        chain = Node{"Frame", "B" + std::to_string(b), {}, {Matrix(m), chain}, {}};
    }
    // After the loop chain is the outermost frame, so the mesh hangs beside the rest of the chain
    // and not at its tip.
    chain.children.push_back(mesh);
    w.nodes.push_back(chain);
    return w;
}

}  // namespace xwriter
