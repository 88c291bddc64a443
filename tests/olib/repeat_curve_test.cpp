/*
 * Checks that ease_repeat_test remaps a share in place and decides by the repeat count whether it
 * is accepted.
 */
#include "olib/repeat_curve.h"

#include <gtest/gtest.h>

#include <tuple>

namespace repeat_curve_test {

TEST(RepeatCurve, BandsRemapAndHoldBackRepeats) {
    const std::tuple<double, int32_t, bool, double> cases[] = {
        {0.15, 1, true, 0.175},
        {0.15, 0, false, 0.175},
        {0.9, 1, true, 0.825 + 0.05 * 0.176 / 0.15},
        {0.2, 1, false, 0.149 + 0.05 * 0.176 / 0.15},
        {0.2, 2, true, 0.149 + 0.05 * 0.176 / 0.15},
        {0.4, 9, false, 0.299 + 0.1 * 0.176 / 0.15},
        {0.5, 2, false, 0.5},
        {0.5, 3, true, 0.5},
    };
    for (const auto& [s, n, accepted, eased] : cases) {
        double share = s;
        // The share is changed by reference even when refused: 0.2 is eased alike for counts 1 and
        // 2, but only 2 is accepted.
        EXPECT_EQ(quenlow::ease_repeat_test(share, n), accepted) << s << " " << n;
        EXPECT_NEAR(share, eased, 1e-12) << s;
    }
}

}  // namespace repeat_curve_test
