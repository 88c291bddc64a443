// Writes sprite files for the tests, byte by byte as the format lays them out.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace graphics_test {

// Builds a sprite file in memory from plain vectors. Bytes() takes the counts from the vector
// sizes, appends the sections in file order and notes where each starts, since version 5 stores
// those offsets in a table ahead of them. Values are written without checks, so tests can describe
// broken files as easily as good ones.
struct SpriteFile {
    struct Texture {
        std::string name;
        int32_t blend = 0;
    };
    struct Part {
        uint16_t texture = 0, frame = 0;
        int16_t x = 0, y = 0, w = 0, h = 0, dx = 0, dy = 0;
    };
    struct Transform {
        int16_t frame = 0;
        // Counts from 0 among the parts of that frame, not among all parts of the file.
        uint16_t position = 0;
        float values[6] = {0, 0, 0, 1, 1, 1};
    };
    struct Animation {
        std::string name;
        std::string script;
    };
    std::string magic = "SPA4";
    std::vector<Texture> textures;
    std::vector<Part> parts;
    std::vector<std::vector<uint32_t>> point_lists;  // version 3: exactly two values each
    std::vector<Transform> transforms;               // version 5 only
    std::vector<Animation> animations;

    std::string Bytes() const {
        std::string out = magic;
        // The digit '0' stands for the version 2 layout, so "SPX0" gets neither point lists nor an
        // offset table. The magic needs at least four characters.
        const int version = magic[3] == '0' ? 2 : magic[3] - '0';
        Put16(out, static_cast<uint16_t>(textures.size()));
        Put16(out, static_cast<uint16_t>(parts.size()));
        Put16(out, static_cast<uint16_t>(point_lists.size()));
        Put16(out, static_cast<uint16_t>(animations.size()));
        const size_t table_at = out.size();
        // Room for six 32-bit offsets, filled in at the end because they are known only once the
        // sections are written. Entry 0 stays zero.
        if (version == 5) out.append(24, '\0');
        int32_t table[6] = {};
        table[1] = static_cast<int32_t>(out.size());
        for (const Texture& t : textures) {
            std::string name = t.name;
            // Pads with zeros or cuts to 252 bytes, so a name of exactly 252 characters has no
            // terminator. With the blend value a record takes 256 bytes.
            name.resize(252, '\0');
            out += name;
            Put32(out, static_cast<uint32_t>(t.blend));
        }
        table[2] = static_cast<int32_t>(out.size());
        if (version >= 3) {
            for (const auto& list : point_lists) {
                // Version 3 lists have no length in front, so a list of any other size than two
                // would shift what follows it.
                if (version != 3) Put32(out, static_cast<uint32_t>(list.size()));
                for (uint32_t v : list) Put32(out, v);
            }
        }
        table[3] = static_cast<int32_t>(out.size());
        for (const Part& p : parts) {
            Put16(out, p.texture);
            Put16(out, p.frame);
            for (int16_t v : {p.x, p.y, p.w, p.h, p.dx, p.dy}) Put16(out, static_cast<uint16_t>(v));
        }
        // Without transforms no section is written and table[4] stays 0.
        if (version == 5 && !transforms.empty()) {
            table[4] = static_cast<int32_t>(out.size());
            Put32(out, static_cast<uint32_t>(transforms.size()));
            for (const Transform& t : transforms) {
                Put16(out, static_cast<uint16_t>(t.frame));
                Put16(out, t.position);
                for (float f : t.values) {
                    uint32_t u;
                    std::memcpy(&u, &f, 4);
                    Put32(out, u);
                }
            }
        }
        table[5] = static_cast<int32_t>(out.size());
        const size_t entries_at = out.size();
        // The 36-byte entries (32 name, 2 offset, 2 length) are reserved first, because a script's
        // offset is known only when it is appended. They are reached by index, as appending may
        // move the string's buffer.
        out.append(animations.size() * 36, '\0');
        for (size_t i = 0; i < animations.size(); ++i) {
            const size_t e = entries_at + i * 36;
            std::memcpy(&out[e], animations[i].name.data(), std::min<size_t>(animations[i].name.size(), 32));
            // Counted from the start of the file in 16 bits, so a script has to start below 64
            // KiB.
            const uint16_t at = static_cast<uint16_t>(out.size());
            const uint16_t length = static_cast<uint16_t>(animations[i].script.size());
            out[e + 32] = static_cast<char>(at & 0xFF);
            out[e + 33] = static_cast<char>(at >> 8);
            out[e + 34] = static_cast<char>(length & 0xFF);
            out[e + 35] = static_cast<char>(length >> 8);
            out += animations[i].script;
        }
        if (version == 5)
            for (int k = 0; k < 6; ++k) std::memcpy(&out[table_at + 4 * size_t(k)], &table[k], 4);
        return out;
    }

    static void Put16(std::string& out, uint16_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    }
    static void Put32(std::string& out, uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
};

}  // namespace graphics_test
