// Writing sprite files: the "SPA4" layout the sprite loader reads (textures named
// relative to the sprite file's folder, parts cut from them and grouped into
// numbered frames, and named animations as script text).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quenlow {

struct sprite_file_source_t {
    struct texture_t {
        std::string name;  // Shift-JIS, below 252 bytes
        int32_t blend = 0;
    };
    struct part_t {
        uint16_t texture = 0, frame = 0;
        int16_t x = 0, y = 0, w = 0, h = 0;  // the cut from the texture
        int16_t dx = 0, dy = 0;              // where it stands from the sprite's origin
    };
    struct animation_t {
        std::string name;  // below 32 bytes
        std::string script;
    };
    std::vector<texture_t> textures;
    std::vector<part_t> parts;
    std::vector<animation_t> animations;
};

// The file's bytes; empty when a name is too long, a part names a texture past the
// list, a count passes the format's 16-bit fields or the scripts would end past the
// 64 KiB the animation entries can address.
std::string sprite_file_image(const sprite_file_source_t& source);

}  // namespace quenlow
