/*
 * Judges a drawn picture by counting the pixels whose worst channel strays too far from a stored
 * PNG. MatchesGolden finds the reference through FixturePath, then either overwrites it and
 * succeeds without comparing, or loads it, checks the size and compares pixel by pixel. WritePng
 * turns ARGB integers into the byte order of the PNG library, both for new references and for the
 * picture left after a mismatch. Crop stands apart and copies rows out of a picture.
 */
#include "tests/graphics/golden.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <vector>

namespace graphics_test {
namespace {

std::string FixturePath(const std::string& name) {
    return std::string(QUENLOW_GRAPHICS_FIXTURES) + "/" + name;
}

// The library wants the bytes R, G, B, A in memory order, so shifts pick them out: 0xFF204080
// becomes 20 40 80 FF.
bool WritePng(const std::string& path, const platform::d3d::ArgbImage& image) {
    std::vector<uint8_t> rgba;
    rgba.reserve(image.pixels.size() * 4);
    for (uint32_t p : image.pixels) {
        rgba.push_back(static_cast<uint8_t>(p >> 16));
        rgba.push_back(static_cast<uint8_t>(p >> 8));
        rgba.push_back(static_cast<uint8_t>(p));
        rgba.push_back(static_cast<uint8_t>(p >> 24));
    }
    return stbi_write_png(path.c_str(), static_cast<int>(image.width), static_cast<int>(image.height), 4,
                          rgba.data(), static_cast<int>(image.width) * 4) != 0;
}

// Returns a signed int so that the differences below can go negative before abs.
int Channel(uint32_t p, int shift) {
    return static_cast<int>((p >> shift) & 0xFF);
}

}  // namespace

::testing::AssertionResult MatchesGolden(const platform::d3d::ArgbImage& image, const std::string& name,
                                         uint32_t tolerance, uint32_t max_off) {
    const std::string path = FixturePath(name);
    const char* update = std::getenv("QUENLOW_UPDATE_GOLDEN");
    // Only a value that begins with '1' switches to writing; "0" or an empty value still compares.
    if (update && *update == '1') {
        if (!WritePng(path, image)) return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess();
    }
    int w = 0, h = 0, comp = 0;
    // The 4 asks for four channels whatever the file holds, so r[3] always exists. The buffer must
    // go back through stbi_image_free on each way out.
    unsigned char* ref = stbi_load(path.c_str(), &w, &h, &comp, 4);
    if (!ref) return ::testing::AssertionFailure() << "no reference " << path;
    if (static_cast<uint32_t>(w) != image.width || static_cast<uint32_t>(h) != image.height) {
        stbi_image_free(ref);
        return ::testing::AssertionFailure() << "size differs from " << path;
    }
    uint32_t off = 0, worst = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint32_t p = image.pixels[i];
        const unsigned char* r = ref + i * 4;
        const int d[4] = {std::abs(Channel(p, 16) - r[0]), std::abs(Channel(p, 8) - r[1]),
                          std::abs(Channel(p, 0) - r[2]), std::abs(Channel(p, 24) - r[3])};
        // A pixel counts once, by its largest channel difference: differences of 0, 3, 1 and 0
        // give 3, which is off at tolerance 2.
        uint32_t m = 0;
        for (int k : d) m = std::max(m, static_cast<uint32_t>(k));
        worst = std::max(worst, m);
        if (m > tolerance) ++off;
    }
    stbi_image_free(ref);
    // Exactly max_off such pixels still pass.
    if (off > max_off) {
        WritePng(name + ".actual.png", image);
        return ::testing::AssertionFailure()
               << off << " pixels differ from " << name << " by more than " << tolerance << " (worst "
               << worst << "); the picture drawn is in " << name << ".actual.png";
    }
    return ::testing::AssertionSuccess();
}

platform::d3d::ArgbImage Crop(const platform::d3d::ArgbImage& image, uint32_t x, uint32_t y, uint32_t w,
                              uint32_t h) {
    platform::d3d::ArgbImage out;
    if (image.width < x + w || image.height < y + h) return out;
    out.width = w;
    out.height = h;
    // Appends one row at a time. With a picture 64 wide and x at 8, row 2 starts at index 2 * 64 +
    // 8 = 136.
    for (uint32_t row = y; row < y + h; ++row)
        out.pixels.insert(out.pixels.end(), image.pixels.begin() + row * image.width + x,
                          image.pixels.begin() + row * image.width + x + w);
    return out;
}

}  // namespace graphics_test
