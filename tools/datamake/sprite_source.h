// Sprite files from JSON:
//   {"textures": [{"name": "ch001.png", "blend": 0}],
//    "parts": [{"texture": 0, "frame": 1, "cut": [x, y, w, h], "at": [dx, dy]}],
//    "animations": {"STAND": "s300 p1-2"}}
// Texture names are relative to the sprite file's folder; "blend" defaults to 0.
#pragma once

#include <string>

namespace quenlow::datamake {

struct sprite_build_t {
    std::string bytes;
    std::string error;  // set when the source is rejected (bytes empty)
};

sprite_build_t build_sprite(const std::string& json_text);

}  // namespace quenlow::datamake
