// Pictures of an X screen: taken from a window, compared with a tolerance, and kept as
// files to be looked at.
#pragma once

#include <cstddef>
#include <string>

#include "platform/d3d/pixels.h"

struct _XDisplay;

namespace x_input {

// How many pixels of two pictures of one size differ by more than `tolerance` in a
// channel; the largest count there is when their sizes differ (nothing alike).
size_t PixelsOff(const platform::d3d::ArgbImage& a, const platform::d3d::ArgbImage& b, int tolerance = 24);

// Writes the picture as a BMP file at `path` (beside the test program), to be looked at.
void KeepPicture(const platform::d3d::ArgbImage& picture, const std::string& path);

// The window's pixels (a root window: the screen) as ARGB; empty on failure.
platform::d3d::ArgbImage WindowPicture(_XDisplay* display, unsigned long window);

}  // namespace x_input
