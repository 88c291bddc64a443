// Pixel conversions between the formats the layer stores and 32-bit ARGB, and
// the resampling the image loads use. Every conversion goes through ARGB
// (0xAARRGGBB as one 32-bit value), which is also the upload format to OpenGL.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d/types.h"

namespace platform::d3d {

// True when a format has a conversion here (the formats textures and surfaces keep in memory).
bool FormatConvertible(Format f);
// One row of `count` pixels. Formats without alpha read as opaque.
void ToArgb(Format f, const void* src, uint32_t* dst, uint32_t count);
void FromArgb(Format f, const uint32_t* src, void* dst, uint32_t count);

// A decoded picture: ARGB pixels, rows top first.
struct ArgbImage {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// Resizes with one of the image-loader filters (imgfilter). kNone copies the
// overlapping part unscaled and leaves the rest transparent black; kPoint picks
// the nearest pixel; the others average the covered area when shrinking and
// interpolate linearly when growing.
ArgbImage ResampleArgb(const ArgbImage& src, uint32_t width, uint32_t height, uint32_t filter);
// The next mip level: each pixel the average of up to 2×2 pixels.
ArgbImage HalveArgb(const ArgbImage& src);

}  // namespace platform::d3d
