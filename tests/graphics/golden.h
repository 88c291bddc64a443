// Golden-image comparison for drawing tests: a read-back picture against a small
// PNG kept under tests/fixtures/graphics. Set QUENLOW_UPDATE_GOLDEN=1 to write the
// references from the current output; a mismatch writes the actual picture beside
// the test program ("<name>.actual.png") for inspection.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/d3d/pixels.h"

namespace graphics_test {

// Each channel may differ by `tolerance`; at most `max_off` pixels may differ more.
::testing::AssertionResult MatchesGolden(const platform::d3d::ArgbImage& image, const std::string& name,
                                         uint32_t tolerance, uint32_t max_off);

// The part of a picture from (x, y), w by h; empty when it reaches outside the picture.
platform::d3d::ArgbImage Crop(const platform::d3d::ArgbImage& image, uint32_t x, uint32_t y, uint32_t w,
                              uint32_t h);

}  // namespace graphics_test
