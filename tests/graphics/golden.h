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

}  // namespace graphics_test
