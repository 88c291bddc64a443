#include "tests/app/game_program_fixture.h"

#include <stb_image.h>

namespace game_program_test {

platform::d3d::ArgbImage LoadPng(const std::string& path) {
    int w = 0, h = 0, comp = 0;
    unsigned char* rgba = stbi_load(path.c_str(), &w, &h, &comp, 4);
    platform::d3d::ArgbImage image;
    if (!rgba) return image;
    image.width = static_cast<uint32_t>(w);
    image.height = static_cast<uint32_t>(h);
    image.pixels.resize(size_t{image.width} * image.height);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const unsigned char* p = rgba + i * 4;
        image.pixels[i] = uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
    stbi_image_free(rgba);
    return image;
}

}  // namespace game_program_test
