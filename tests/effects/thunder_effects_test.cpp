// The thunder field and volt, side bolts, the thunder strike and railgun, the thunder
// beam, bomb and planet thunder spark: strikes and rings, delays, runs and volleys.
#include <cmath>

#include "effects/runtime/effect_view.h"
#include "effects/runtime/lightning.h"
#include "effects/thunder/side_bolts.h"
#include "effects/thunder/thunder_beam.h"
#include "effects/thunder/thunder_field.h"
#include "tests/effects/elements_fixture.h"

namespace effects_test {
namespace thunder_effects_test {

using platform::d3d::Vector3;

using ThunderTest = ElementsTest;

// Effects are built directly or through their Spawn and Build functions, moved on by Frame in
// chosen time steps, and judged by the live objects, recorded pieces and sounds they leave behind.
// Live finds objects by type, while Count and With find pieces by texture. Several cases start
// with Frame(0) and then take longer steps, so the expected numbers follow from the time crossed.
// Loops that count pieces end each case with DestroyAll and pieces_.clear(), or the next case
// would count leftovers.
TEST_F(ThunderTest, FieldStrikesEveryCellOnceAndRingsOnOddStrikes) {
    auto field = NewEffect<efEffect::CThunder>(Vector3{0, 0, 0}, 0.65f, 0.65f, 40.0f);
    Frame(0);
    EXPECT_TRUE(Live<CThunderBall>().empty());
    Frame(0.5);  // 50 ticks crossed: it stops at the 35th strike
    EXPECT_FALSE(field->registered());
    // The counter ends one past the 35 strikes that leave a ball.
    EXPECT_EQ(field->strikes, 36);
    for (const auto& row : field->grid)
        for (int32_t cell : row) EXPECT_EQ(cell, 1);
    EXPECT_EQ(Live<CThunderBall>().size(), 35u);
    // Three bolts for each ball: 35 * 3 = 105.
    EXPECT_EQ(Live<CLightningVolt>().size(), 105u);
    EXPECT_EQ(Count("circle_11"), 17u);  // strikes 3, 5, ..., 35
    for (const CLightningVolt* bolt : Live<CLightningVolt>()) {
        EXPECT_FLOAT_EQ(bolt->start.y, 40.0f);
        EXPECT_LE(std::fabs(bolt->end.x), 15.0f);
    }
}

TEST_F(ThunderTest, FieldFallsBackWhenTheGridIsFull) {
    auto field = NewEffect<efEffect::CThunder>(Vector3{0, 0, 0}, 1.0f, 1.0f, 40.0f);
    // Marking every cell as struck before the first frame leaves the field no free cell to choose.
    for (auto& row : field->grid)
        for (int32_t& cell : row) cell = 1;
    Frame(0);
    // One tick of 0.01 s, so exactly one strike is due.
    Frame(0.01);
    EXPECT_EQ(field->strikes, 1);
    ASSERT_EQ(Live<CThunderBall>().size(), 1u);
    const Vector3 foot = Live<CThunderBall>()[0]->centre;
    // Only x and z count: the strike must land within a horizontal circle of radius 18 around the
    // field.
    EXPECT_LE(std::sqrt(foot.x * foot.x + foot.z * foot.z), 18.0f);
}

TEST_F(ThunderTest, VoltWaitsItsDelayWithAGlow) {
    device_.LookAt({0, 10, -60}, {0, 10, 0});
    // Screen rectangles depend on the camera, so the view is refreshed before the volt is built
    // and asked for them.
    EffectView::Refresh();
    struct Case {
        double delay;
        size_t glows;
    };
    for (const Case& c : {Case{0, 0}, Case{0.5, 1}}) {
        auto volt = NewEffect<efEffect::CThunderVolt>(Vector3{0, 0, 0}, 2.0f, true, c.delay, 0.0);
        const auto glows = With("ball_02");
        ASSERT_EQ(glows.size(), c.glows);
        if (c.glows) {
            // The glow lives for the delay plus the volt's own second, 0.5 + 1.0 = 1.5 s, and its
            // alpha ends below are fractions of that life, about 0.33 and 0.67.
            EXPECT_DOUBLE_EQ(glows[0].piece->life, 1.5);
            // Fully visible from 0.5 s to 1.0 s.
            EXPECT_NEAR(glows[0].piece->channels[CBillboard::kAlpha].a[0], 0.5 / 1.5, 1e-6);
            EXPECT_NEAR(glows[0].piece->channels[CBillboard::kAlpha].b[0], 1.0 / 1.5, 1e-6);
        }
        std::vector<ScreenRect> rects;
        Frame(0);
        volt->AppendScreenRects(rects);
        // A volt still waiting reports no rectangle; one without a delay reports its own from time
        // 0.
        EXPECT_EQ(rects.size(), c.delay > 0 ? 0u : 1u);
        Frame(0.3);
        // The two frames reach 0.6 s, past the 0.5 s delay, so now both cases must report a
        // rectangle.
        Frame(0.3);
        rects.clear();
        volt->AppendScreenRects(rects);
        ASSERT_EQ(rects.size(), 1u);
        // The end is expected at 1.0 s or 1.5 s; the tolerance leaves room for one 0.1 s frame.
        EXPECT_NEAR(RunOut(*volt, 0.1), c.delay + 1.0, 0.11);
        CEffect::DestroyAll();
        pieces_.clear();
    }
}

TEST_F(ThunderTest, SideVoltRunsAndLifeFollowTheLength) {
    struct Case {
        float length;
        int32_t segments;
        double life;
    };
    // Both rows fit a life of length / 50 (7 / 50 = 0.14) and length / 2 segments rounded down
    // (3.5 gives 3).
    for (const Case& c : {Case{7, 3, 0.14}, Case{50, 25, 1.0}}) {
        auto volt = NewEffect<efEffect::CLightningVolt>(Vector3{0, 0, 0}, 1.0f, true, 0.0, 0.0f, c.length);
        const auto runs = Live<CLightningRun>();
        ASSERT_EQ(runs.size(), 3u);
        for (const CLightningRun* run : runs) {
            EXPECT_EQ(run->segments, c.segments);
            EXPECT_DOUBLE_EQ(run->life, c.life);
        }
        EXPECT_FLOAT_EQ(volt->hit_area->current.pivot[0], 0.0f);
        EXPECT_NEAR(RunOut(*volt, 0.01), c.life, 0.011);
        CEffect::DestroyAll();
    }
}

TEST_F(ThunderTest, StrikeFansSixRunsAroundTheFacing) {
    EffectRequest q;
    q.position = {0, 0, 0};
    q.power = 1;
    q.rotation[0] = 0;
    q.param1 = 10;
    auto volt = SpawnThunderStrike(q, false);
    ASSERT_NE(volt, nullptr);
    EXPECT_FALSE(volt->registered());
    const auto runs = Live<CLightningRun>();
    // The six runs of the fan come first in the list, which the indexes below rely on; three more
    // follow.
    ASSERT_EQ(runs.size(), 6u + 3u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(runs[i]->segments, 3) << i;
        EXPECT_GT(runs[i]->end.z, 0.0f) << i;  // forward along the facing (sin 0, 0, cos 0)
        // Integer division pairs the runs: 0 and 1 start at once, 2 and 3 wait 0.02 s, 4 and 5
        // wait 0.04 s. A negative time is a delay still to pass.
        EXPECT_NEAR(runs[i]->time, -0.02 * static_cast<double>(i / 2), 1e-12) << i;
    }
    EXPECT_LT(runs[0]->end.x * runs[1]->end.x, 0.0f);  // one to each side
}

TEST_F(ThunderTest, RailgunVolleysTexturesAndSounds) {
    struct Case {
        float param1, param2;
        size_t runs;
        const char* beam;
        const char* sound;
    };
    // The larger param1 gives two volleys of six runs and the smaller one gives one; param2
    // selects the beam texture and the sound.
    const Case cases[] = {{0.5f, 0, 12, "beam_02", "ef925b"},
                          {0.1f, 0, 6, "beam_02", "ef925b"},
                          {0.5f, 1, 12, "beam_00", "ef925c"}};
    for (const Case& c : cases) {
        sound_.plays.clear();
        EffectRequest q;
        q.power = 2;
        q.rotation[0] = -1;
        q.param1 = c.param1;
        q.param2 = c.param2;
        auto railgun = SpawnRailgun(q);
        ASSERT_NE(railgun, nullptr);
        EXPECT_TRUE(railgun->registered());
        const auto runs = Live<CLightningRun>();
        ASSERT_EQ(runs.size(), c.runs) << c.param1;
        // Within a volley the last pair waits 0.04 s. The second volley comes 0.2 s later, which
        // makes its last pair -0.24.
        EXPECT_NEAR(runs.back()->time, c.runs > 6 ? -0.24 : -0.04, 1e-9);
        EXPECT_EQ(Count(c.beam), 1u);
        EXPECT_EQ(CountSound(c.sound), 1u);
        // The pivot has the opposite sign to that of the railgun built with false in the next
        // test.
        EXPECT_FLOAT_EQ(railgun->hit_area->start.pivot[0], 1.0f);
        CEffect::DestroyAll();
        pieces_.clear();
    }
}

TEST_F(ThunderTest, RailgunRootPiecesStopAtNinetyPercent) {
    auto railgun = NewEffect<efEffect::CRailgun>(Vector3{0, 0, 0}, 1.0f, false, 2.0, 0.0f, 150.0f);
    EXPECT_FLOAT_EQ(railgun->hit_area->start.pivot[0], -1.0f);
    Frame(0);
    // The 35 pieces are 1.7 / 0.05 + 1, as the tick at 0 counts too.
    Frame(1.76);  // ticks laid from 0 to 1.7 in steps of 0.05
    EXPECT_EQ(Count("circle_02"), 35u);
    // The limit is 0.9 * 2.0 = 1.8 s, so ticks after 1.76 add nothing although the railgun itself
    // is still registered at 1.98 s.
    Frame(0.2);  // of the four due, only the one at 1.76 lies within 0.9·D
    EXPECT_EQ(Count("circle_02"), 36u);
    Frame(0.02);
    EXPECT_EQ(Count("circle_02"), 36u);
    EXPECT_TRUE(railgun->registered());
}

TEST_F(ThunderTest, ZeroPowerGivesEmptyPiecesNotBrokenOnes) {
    EffectRequest q;
    q.param1 = 0.5f;
    q.power = 0;
    auto railgun = SpawnRailgun(q);
    ASSERT_NE(railgun, nullptr);
    EXPECT_EQ(Count("beam_02"), 0u);  // B / (4·C) has no value: no beam
    // A count derived from zero power must not turn negative.
    for (const CLightningRun* run : Live<CLightningRun>()) EXPECT_GE(run->segments, 0);
    // The request is reused, so the strike gets a NaN param1 together with zero power.
    q.param1 = std::nanf("");
    auto strike = SpawnThunderStrike(q, true);
    ASSERT_NE(strike, nullptr);
    // No expectation inside: getting through the frames is the check.
    for (int i = 0; i < 5; ++i) Frame(0.05);
}

TEST_F(ThunderTest, ThunderBeamArmsSpiralOut) {
    efEffect::CThunderBeam beam(Vector3{0, 0, 0}, 0.4f, 20.0f, 0.0f, false, false, 1.2);
    const Vector3 start = beam.ArmOffset(0);
    EXPECT_FLOAT_EQ(start.x, 0.0f);
    const Vector3 early = beam.ArmOffset(0.01f);
    EXPECT_GT(early.z, 0.0f);  // the first arm starts along +z
    const Vector3 half = beam.ArmOffset(0.5f);
    // The distance grows with the argument: 0.5 * 20 = 10.
    EXPECT_NEAR(std::sqrt(half.x * half.x + half.z * half.z), 10.0f, 1e-4f);
    // Turned by −1.5π from π/2: along −π, that is −x.
    EXPECT_NEAR(half.x, -10.0f, 1e-4f);
}

TEST_F(ThunderTest, ThunderBeamStopsAndEndsWhenItsArmsAreSpent) {
    auto beam = NewEffect<efEffect::CThunderBeam>(Vector3{0, 0, 0}, 0.4f, 20.0f, 0.0f, true, false, 0.3);
    Frame(0);
    // At most 30 frames, 0.9 s in all, so a beam that fails to stop ends the loop and fails the
    // next line instead of hanging.
    for (int i = 0; i < 30 && !beam->stopped; ++i) Frame(0.03);
    EXPECT_TRUE(beam->stopped);
    EXPECT_GE(beam->time, 0.3);
    EXPECT_LE(beam->time, 0.3 + 0.6 + 0.061);
    const size_t volts = Live<CLightningVolt>().size();
    Frame(0.06);
    // Once stopped, the beam adds no volts while the ones already made play on.
    EXPECT_EQ(Live<CLightningVolt>().size(), volts);
    RunOut(*beam, 0.05);
    EXPECT_FALSE(beam->registered());
}

TEST_F(ThunderTest, ThunderBombCounts) {
    auto bomb = NewEffect<efEffect::CThunderBomb>(Vector3{0, 0, 0}, 1.0f);
    Frame(0);
    Frame(0.7);
    EXPECT_FALSE(bomb->registered());
    const size_t runs = Live<CLightningRun>().size();
    // The number of runs is not fixed, so only its bounds are checked: more than 55 and fewer than
    // 85.
    EXPECT_GT(runs, 35u + 20u);
    EXPECT_LT(runs, 35u + 50u);
    const auto sparks = With("ball_02");
    ASSERT_EQ(sparks.size(), 140u);
    // The mask drops the alpha byte, so only the colour is compared.
    EXPECT_EQ(sparks[0].piece->start.colour & 0xFFFFFF, 0xC85032u);
    EXPECT_EQ(sparks[2].piece->start.colour & 0xFFFFFF, 0x969632u);
}

TEST_F(ThunderTest, PlanetThunderSparkConductsByTime) {
    EffectRequest q;
    q.position = {0, 0, 5};
    auto spark = BuildPlanetThunderSpark(q);
    // The builder returns the spark unregistered but with its first beam already live; the caller
    // must register it before frames can move it.
    ASSERT_FALSE(spark->registered());
    EXPECT_FLOAT_EQ(spark->point.z, 4.0f);
    EXPECT_EQ(Live<efEffect::CThunderBeam>().size(), 1u);
    spark->Register(1);
    Frame(0);
    Frame(0.5);  // crosses 0.2 and 0.4: still one beam per step
    // The beam made while building counts as the first, so this long frame added one.
    EXPECT_EQ(spark->beams_made, 2u);
    for (int i = 0; i < 10; ++i) Frame(0.1);
    // By 1.5 s the count has stopped at four.
    EXPECT_EQ(spark->beams_made, 4u);
    EXPECT_EQ(Live<efEffect::CThunderBomb>().size(), 2u);
    EXPECT_EQ(CountSound("ef146b"), 1u);
    std::vector<ScreenRect> rects;
    spark->AppendScreenRects(rects);
    EXPECT_EQ(rects.size(), 1u);
    EXPECT_NEAR(RunOut(*spark, 0.1), 3.2, 0.1001);
}

}  // namespace thunder_effects_test
}  // namespace effects_test
