// Leaf showers (392, 393, 696 to 699) and the rising bubble (284): how many leaves an
// update makes, when a shower ends, and the path and flutter of a leaf.
#include "effects/classes/falling_leaves.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/effects/installed_classes_fixture.h"

namespace falling_leaves_test {

// Plays leaf showers and the bubble by number, steps the effect clock with Frame, and checks
// running showers and recorded pieces against values worked out by hand. Play fills the request,
// Showers finds the live CSakura objects, and Count tallies pieces by picture. pieces_ keeps its
// entries after a shower has ended, so leaves can still be inspected then, and a test that counts
// them over several plays has to clear it. The path and size test plays no effect and calls the
// tween functions directly.
class FallingLeavesTest : public effects_test::InstalledClassesTest {
protected:
    // Effects are destroyed first, while what the base fixture set up is still in place.
    void TearDown() override {
        CEffect::DestroyAll();
        InstalledClassesTest::TearDown();
    }
    static void Play(int32_t id, float power, float value, float second = 0) {
        EffectRequest r;
        r.id = id;
        r.power = power;
        r.param1 = value;
        r.param2 = second;
        PlayEffect(r);
    }
    static std::vector<efEffect::CSakura*> Showers() {
        return effects_test::AliveEffects<efEffect::CSakura>();
    }
};

TEST_F(FallingLeavesTest, TenLeavesPerHundredthOfTheClockUntilTheCountIsMade) {
    Play(696, 1, 0);
    ASSERT_EQ(Showers().size(), 1u);
    Frame(0);
    EXPECT_EQ(Count("sakura"), 0u);
    Frame(0.016);  // passes 0.01 s once
    EXPECT_EQ(Count("sakura"), 10u);
    Frame(0.016);  // 0.032: passes 0.02 and 0.03
    EXPECT_EQ(Count("sakura"), 30u);
    // The step covers about a hundred ticks, but at ten leaves a tick the twelfth already reaches
    // 120, so the count ends the shower and not the clock.
    Frame(1.0);
    EXPECT_EQ(Count("sakura"), 120u);  // ends at its count within the step
    EXPECT_TRUE(Showers().empty());
    // A leaf life of 0 means 2 s, give or take a tenth.
    for (const auto& p : pieces_) {
        EXPECT_GE(p.piece->life, 1.8);
        EXPECT_LT(p.piece->life, 2.2);
    }
}

TEST_F(FallingLeavesTest, TheRecipesTakeTheirPictureAndAGivenLeafLife) {
    struct Case {
        int32_t id;
        const char* picture;
        uint32_t colour;
        float size;
    };
    for (const Case& c : {Case{696, "sakura", 0xD2FFFFFF, 0.5f}, Case{697, "maple", 0xE1FFFFFF, 0.8f},
                          Case{698, "ginkgo", 0xE1FFFFFF, 0.7f}, Case{699, "plume", 0xD2FFFFFF, 0.8f}}) {
        // Power 2 doubles the leaf size, 5 is the leaf life, and the last 0.5 delays the start,
        // which shows as a time of -0.5.
        Play(c.id, 2, 5, 0.5);
        auto* shower = Showers().back();
        EXPECT_EQ(shower->picture, c.picture);
        EXPECT_EQ(shower->colour, c.colour);
        EXPECT_FLOAT_EQ(shower->leaf_size, 2 * c.size);
        EXPECT_DOUBLE_EQ(shower->leaf_life, 5);
        EXPECT_DOUBLE_EQ(shower->time, -0.5);
        EXPECT_FLOAT_EQ(shower->centre.y, 4);
        CEffect::DestroyAll();
    }
}

TEST_F(FallingLeavesTest, HealingShowersCountTenKAndACountOfZeroStillMakesOneLeaf) {
    struct Case {
        int32_t id;
        float power;
        int32_t count;
        float spread, height;
    };
    // With k as 1.3 times the power for 392 and 0.9 times for 393, the count is 10k cut to a whole
    // number: power 2 gives 26 and 18, and power 0.1 gives 0.9, so 0. The spread is 1.4k. A power
    // of 1e30 is held at kMaxLeaves, and its spread of 0 skips that check.
    for (const Case& c :
         {Case{392, 2, 26, 1.4f * 2.6f, 3}, Case{393, 2, 18, 1.4f * 1.8f, 2.1f},
          Case{393, 0.1f, 0, 1.4f * 0.09f, 2.1f}, Case{392, 1e30f, efEffect::CSakura::kMaxLeaves, 0, 3}}) {
        pieces_.clear();
        Play(c.id, c.power, 3);
        const auto showers = Showers();
        ASSERT_EQ(showers.size(), 2u);
        EXPECT_EQ(showers[0]->count, c.count);
        EXPECT_FLOAT_EQ(showers[0]->centre.y, c.height);
        if (c.spread > 0) {
            EXPECT_FLOAT_EQ(showers[0]->spread, c.spread);
        }
        EXPECT_DOUBLE_EQ(showers[1]->time, -0.2);
        if (c.count == 0) {
            Frame(0);
            // The second shower waits at -0.2, so a step of 0.3 carries both past their start.
            Frame(0.3);    // both start
            Frame(0.016);  // each makes one leaf in its first tick and ends
            EXPECT_EQ(Count("leaf00"), 2u);
            EXPECT_TRUE(Showers().empty());
        }
        CEffect::DestroyAll();
    }
}

TEST_F(FallingLeavesTest, ALeafRisesFallsAndRestsWithItsSwayAndFlutterFrozen) {
    const float start[3] = {0, 5, 0};
    const float a[3] = {1, 6, 0};
    const float b[4] = {3, 0, 0, 25};  // phase 25
    const double life = 2.0;
    float out[3];
    effect_classes::TweenVec3WobblePath(out, start, 0.15, life, EaseLinear, a, b);  // u = 0.075
    EXPECT_NEAR(out[0], std::sqrt(0.5f) + 0.3f * std::sin(4 * (0.25 + 0.3)), 1e-5f);
    EXPECT_NEAR(out[1], 5 + std::sqrt(0.5f), 1e-5f);
    const float sway = 0.3f * std::sin(4 * (0.25f + 1.2f));  // τ held at 0.6 L
    // 0.6 of the 2 s life is 1.2 s, when the leaf lies at b's x of 3 and height 0. The same point
    // at 1.9 s shows that the sway has stopped too.
    for (const double t : {1.2, 1.9}) {
        effect_classes::TweenVec3WobblePath(out, start, t, life, EaseLinear, a, b);
        EXPECT_NEAR(out[0], 3 + sway, 1e-5f);
        EXPECT_FLOAT_EQ(out[1], 0);
    }
    const float size_a[2] = {0, 2};
    const float turn[2] = {0.5f, 3 * platform::d3d::kPi};
    float size[2];
    // No start value is passed, so the size comes from size_a and turn alone. At 0.1 s the width
    // still shows the first angle: 2 × (1 − sin 0.5), about 1.04.
    effect_classes::TweenVec2PathSize(size, nullptr, 0.1, life, EaseLinear, size_a, turn);
    EXPECT_NEAR(size[0], 2 * (1 - std::sin(0.5f)), 1e-5f);
    EXPECT_FLOAT_EQ(size[1], 2);
    effect_classes::TweenVec2PathSize(size, nullptr, 1.2, life, EaseLinear, size_a, turn);
    EXPECT_FLOAT_EQ(size[0], 2);  // full width as it comes to rest
}

TEST_F(FallingLeavesTest, TheBubbleRisesFourPowersOnLayerFive) {
    Play(284, 2, 0);
    ASSERT_EQ(Count("bubble_00"), 1u);
    const CBillboard& bubble = *pieces_[0].piece;
    EXPECT_EQ(bubble.layer, 5);
    // Four times the power of 2 gives the rise of 8.
    EXPECT_FLOAT_EQ(bubble.channels[CBillboard::kPosition].a[1], 8);
    EXPECT_NE(dynamic_cast<const CBBSprite*>(&bubble), nullptr);
}

}  // namespace falling_leaves_test
