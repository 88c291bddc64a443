/*
 * Reads a window's pixels into an ARGB picture, counts how far two pictures differ, and writes one
 * out as a BMP file. The functions share no state: an ArgbImage with its rows laid end to end is
 * what passes between them, and an empty one stands for a failed shot.
 */
#include "tests/app/x_desktop/pictures.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/d3d/image.h"

namespace x_input {

void KeepPicture(const platform::d3d::ArgbImage& picture, const std::string& path) {
    if (picture.pixels.empty()) return;
    const std::vector<uint8_t> bytes = platform::d3d::EncodeBmp(picture, false);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

size_t PixelsOff(const platform::d3d::ArgbImage& a, const platform::d3d::ArgbImage& b, int tolerance) {
    // Past this check one index serves both pixel vectors, as long as each holds width × height
    // entries.
    if (a.width != b.width || a.height != b.height) return ~size_t{0};
    size_t off = 0;
    // Alpha is left out. With a tolerance of 24, channels of 100 and 124 still agree, while 100
    // and 125 do not.
    for (size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((a.pixels[i] >> shift) & 0xFF) -
                         static_cast<int>((b.pixels[i] >> shift) & 0xFF)) > tolerance) {
                ++off;
                // A pixel counts once, however many of its channels are off.
                break;
            }
    return off;
}

platform::d3d::ArgbImage WindowPicture(Display* display, Window window) {
    platform::d3d::ArgbImage image;
    if (!display) return image;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return image;
    XImage* shot = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                             static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!shot) return image;
    image.width = static_cast<uint32_t>(shot->width);
    image.height = static_cast<uint32_t>(shot->height);
    image.pixels.resize(size_t{image.width} * image.height);
    // The low 24 bits are taken as red, green and blue, and alpha is set to opaque whatever the
    // server left in the top byte.
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
            image.pixels[size_t{y} * image.width + x] =
                0xFF000000u | (XGetPixel(shot, static_cast<int>(x), static_cast<int>(y)) & 0xFFFFFFu);
    XDestroyImage(shot);
    return image;
}

}  // namespace x_input
