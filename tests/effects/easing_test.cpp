/*
 * Checks the curves and channel functions that animate effect values, and the random helpers
 * beside them. The channel functions share one signature, so a table drives them all through
 * function pointers. The random checks save and compare the shared xorshift state, because how
 * many draws a helper takes matters as much as its result.
 */
#include "effects/runtime/easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "olib/xorshift.h"

namespace easing_test {

// start, a, b and expected have one entry per component the function writes; keeps is the expected
// return value.
struct ChannelCase {
    const char* name;
    ChannelFn fn;
    std::vector<float> start, a, b;
    double time, life;
    std::vector<float> expected;
    bool keeps = true;
};

TEST(EasingTest, ChannelFunctionsAtChosenTimes) {
    // Fade in ends at 0.2 of the life, so 0.1 gives one half; fade out starts at 0.7, so 0.85
    // gives 0.15 / 0.3. The ballistic top is 10 * 0.5 - 20 * 0.25 / 2 = 2.5. Only the arc reports
    // false, on reaching its full life.
    const std::vector<ChannelCase> cases = {
        {"fade in", TweenScalarFadeInOut, {1}, {0.2f}, {0.7f}, 0.1, 1, {0.5f}},
        {"fade hold", TweenScalarFadeInOut, {1}, {0.2f}, {0.7f}, 0.5, 1, {1}},
        {"fade out", TweenScalarFadeInOut, {1}, {0.2f}, {0.7f}, 0.85, 1, {0.5f}},
        {"ballistic top", TweenVec3Ballistic, {0, 0, 0}, {0, 10, 0}, {0, -20, 0}, 0.5, 9, {0, 2.5f, 0}},
        {"ballistic back", TweenVec3Ballistic, {0, 0, 0}, {0, 10, 0}, {0, -20, 0}, 1, 9, {0, 0, 0}},
        {"arc middle", TweenVec3ArcPath, {0, 0, 0}, {10, 0, 0}, {0, 5, 0}, 0.5, 1, {5, 5, 0}},
        {"arc landing", TweenVec3ArcPath, {0, 0, 0}, {10, 0, 0}, {0, 5, 0}, 1, 1, {10, 0, 0}, false},
        {"lerp", TweenVec2Lerp, {0, 10}, {4, 20}, {0, 0}, 0.25, 1, {1, 12.5f}},
        {"velocity uses raw time", TweenScalarVelocity, {1}, {2}, {0}, 3, 1, {7}},
        {"double hop first peak",
         TweenVec3DoubleHop,
         {0, 0, 0},
         {10, 2, 0},
         {0, 0, 0},
         0.25,
         1,
         {3.5f, 2, 0}},
        {"orbit", TweenOrbit, {1, 1, 1}, {0, 0, 2}, {0, 0, 2}, 0.5, 1, {3, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The filler -99 makes a component the function forgot to write fail the comparison.
        std::vector<float> out(c.start.size(), -99);
        EXPECT_EQ(c.fn(out.data(), c.start.data(), c.time, c.life, EaseLinear, c.a.data(), c.b.data()),
                  c.keeps);
        for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-5f) << i;
    }
}

TEST(EasingTest, CurvesAndRandomDraws) {
    EXPECT_NEAR(EaseSineArch(0.5), 1, 1e-6);
    EXPECT_NEAR(EaseRoot4(16.0 / 81.0), 2.0f / 3.0f, 1e-6);
    EXPECT_FLOAT_EQ(EaseCube(0.5), 0.125f);
    for (const double t : {0.0, 0.3, 1.0, 7.0}) EXPECT_EQ(EaseOne(t), 1.0f) << t;
    // The curve is the root of four times t, so 0.0625 gives 0.5; it reaches 1 at a quarter and
    // stays there.
    EXPECT_FLOAT_EQ(EaseSqrtFirstQuarter(0.0625), 0.5f);
    EXPECT_EQ(EaseSqrtFirstQuarter(0.25), 1.0f);
    EXPECT_EQ(EaseSqrtFirstQuarter(0.9), 1.0f);

    const xorshift128_state_t saved = xorshift128_state();
    // Looks one draw ahead and rewinds, so the flicker's choice is known: an odd draw gives 0, an
    // even one the input.
    const uint32_t next = xorshift128_next();
    xorshift128_state() = saved;
    EXPECT_EQ(EaseRandomFlicker(0.75), (next & 1) ? 0.0f : 0.75f);
    EXPECT_NE(std::memcmp(&xorshift128_state(), &saved, sizeof saved), 0);  // one draw taken

    const xorshift128_state_t before = xorshift128_state();
    EXPECT_EQ(EffectRandomRange(2, 2), 2);
    EXPECT_EQ(std::memcmp(&xorshift128_state(), &before, sizeof before), 0);  // no draw
    for (int i = 0; i < 200; ++i) {
        // Bounds in reverse order are accepted, and the larger one is still never returned.
        const double r = EffectRandomRange(3, 1);
        EXPECT_GE(r, 1);
        EXPECT_LT(r, 3);
    }
}

}  // namespace easing_test
