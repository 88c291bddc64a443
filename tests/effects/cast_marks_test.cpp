// Blizzards and the ice storm, the black hole and element bursts, and the two casting
// marks (combo and aria): what each frame adds, colours by element, switches and fades.
#include "effects/elements/cast_marks.h"

#include <cmath>
#include <cstring>

#include "effects/elements/black_hole.h"
#include "effects/elements/blizzard.h"
#include "effects/runtime/effect_model.h"
#include "effects/runtime/effect_view.h"
#include "effects/runtime/lightning.h"
#include "tests/effects/elements_fixture.h"

namespace effects_test {
namespace cast_marks_test {

using platform::d3d::Vector3;

using MarksTest = ElementsTest;

// A zero-length first frame adds nothing. After that the count follows the crossings of 0.01 s
// marks, not the number of frames, so a long step must catch up on every mark it passes.
TEST_F(MarksTest, BlizzardAddsFourStreaksAndAFlakePerCrossing) {
    auto blizzard = NewEffect<efEffect::CBlizzard>(Vector3{0, 0, 0}, true, true, 3.0, 0.0, 8.0f, 12.0f);
    Frame(0);
    EXPECT_EQ(Count("spark_ball"), 0u);
    double t = 0;
    for (int i = 0; i < 6; ++i) {
        // This predicts how many multiples of 0.01 s the coming step passes. The first step, 0 to
        // 0.0167, passes one mark and so adds four streaks and one flake. The second, 0.0167 to
        // 0.0333, passes two and adds eight and two.
        const int64_t crossed = static_cast<int64_t>(std::floor((t + 1.0 / 60) / 0.01)) -
                                static_cast<int64_t>(std::floor(t / 0.01));
        const size_t streaks = Count("spark_ball"), flakes = Count("ball_02");
        Frame(1.0 / 60);
        // The effect's own clock is read back so that the next prediction starts from the same
        // rounded sum the effect holds.
        t = blizzard->time;
        EXPECT_GE(crossed, 1);
        EXPECT_EQ(Count("spark_ball") - streaks, static_cast<size_t>(4 * crossed));
        EXPECT_EQ(Count("ball_02") - flakes, static_cast<size_t>(crossed));
    }
    EXPECT_EQ(Count("circle_11"), 0u);  // no ring asked
}

TEST_F(MarksTest, OwnedBlizzardKeepsItsStreaksWithinItsSpread) {
    auto owned = NewEffect<efEffect::CBlizzard>(Vector3{0, 0, 0}, false, false, 1.0, 0.0, 8.0f, 10.0f);
    EXPECT_FALSE(owned->registered());
    EXPECT_EQ(Count("circle_11"), 1u);
    // The blizzard was built unregistered, so it has to be registered by hand before frames can
    // drive it. Its ring, counted above, already exists by then.
    owned->Register(1);
    Frame(0);
    for (int i = 0; i < 20; ++i) Frame(0.02);
    for (const auto& s : With("spark_ball")) EXPECT_LE(std::fabs(s.piece->start.position[0]), 10.0f);
    std::vector<ScreenRect> rects;
    owned->AppendScreenRects(rects);
    EXPECT_EQ(rects.size(), 1u);
    RunOut(*owned, 0.1);
    // The blizzard lasts 1.0 s but can only end on an update, so its clock may overshoot by up to
    // one 0.1 s step. The 1e-9 absorbs rounding.
    EXPECT_LE(owned->time, 1.0 + 0.1 + 1e-9);
}

TEST_F(MarksTest, BlizzardLaunchersBuildTheirPairs) {
    struct Case {
        void (*launch)(const Vector3&, float);
        std::vector<float> spreads;
        size_t rings, sounds;
    };
    // The spreads are listed in launch order, because the loop matches them to the live blizzards
    // by index.
    const Case cases[] = {{LaunchBlizzardPair, {12, 15.6f}, 2, 3},
                          {LaunchBlizzardDouble, {12, 16.5f, 15.6f, 21.45f}, 4, 4},
                          {LaunchBlizzardDoubleQuiet, {12, 16.5f, 15.6f, 21.45f}, 0, 0}};
    for (const Case& c : cases) {
        sound_.plays.clear();
        c.launch(Vector3{0, 0, 0}, 1.0f);
        const auto blizzards = Live<efEffect::CBlizzard>();
        ASSERT_EQ(blizzards.size(), c.spreads.size());
        for (size_t i = 0; i < blizzards.size(); ++i) {
            EXPECT_NEAR(blizzards[i]->spread, c.spreads[i], 1e-4f) << i;
            // A limit of 16 separates the two sizes: spreads 12 and 15.6 go with radius 8 (1.5 and
            // 1.95 times it), 16.5 and 21.45 with radius 11 in the same ratios.
            EXPECT_FLOAT_EQ(blizzards[i]->radius, c.spreads[i] < 16 ? 8.0f : 11.0f);
            EXPECT_EQ(blizzards[i]->category, CEffect::kCategoryNoDraw);
        }
        EXPECT_EQ(Count("circle_11"), c.rings);
        EXPECT_EQ(sound_.plays.size(), c.sounds);
        // Blizzards and pieces left from one case would be counted in the next, so both are
        // cleared here, while the sounds are cleared at the top of the loop.
        CEffect::DestroyAll();
        pieces_.clear();
    }
}

TEST_F(MarksTest, IceStormSpiralAndPieces) {
    // The three values act as start angle, start radius and rise. At the start the point is 6 out
    // from the base at angle 0.5. At the end the radius has shrunk to 0 and y has risen by 5, from
    // 2 to 7.
    const float a[3] = {0.5f, 6, 5};
    const float base[3] = {1, 2, 3};
    float out[3];
    TweenSpiralIn(out, base, 0, 1, EaseLinear, a, nullptr);
    EXPECT_NEAR(out[0], 1 + std::sin(0.5f) * 6, 1e-5f);
    EXPECT_NEAR(out[1], 2.0f, 1e-6f);
    EXPECT_NEAR(out[2], 3 + std::cos(0.5f) * 6, 1e-5f);
    TweenSpiralIn(out, base, 1, 1, EaseLinear, a, nullptr);
    EXPECT_NEAR(out[0], 1.0f, 1e-5f);
    EXPECT_NEAR(out[1], 7.0f, 1e-5f);
    EXPECT_NEAR(out[2], 3.0f, 1e-5f);

    SpawnIceStorm(Vector3{0, 0, 0}, 1.0f);
    EXPECT_EQ(Live<CEffectModel>().size(), 10u);
    EXPECT_EQ(Count("smoke"), 300u);
    const auto sparkles = With("cross_01");
    ASSERT_EQ(sparkles.size(), 25u);
    // A negative time is a wait still to run. The last of the 25 sparkles, index 24, waits 0.04 *
    // 24 + 0.4 = 1.36 s.
    EXPECT_NEAR(sparkles.back().piece->time, -(0.04 * 24 + 0.4), 1e-12);
    EXPECT_EQ(sound_.plays.size(), 5u);
}

TEST_F(MarksTest, BlackHoleOpensAfterAHundredthOfASecond) {
    struct Case {
        double dt;
        int frame;  // the frame after the first that makes the ball
    };
    // One step of 1/60 s already passes 0.01 s. Steps of 0.004 s reach 0.004, 0.008 and then
    // 0.012, so the ball comes on the third.
    for (const Case& c : {Case{1.0 / 60, 1}, Case{0.004, 3}}) {
        auto hole = NewEffect<efEffect::CBlackHole>(Vector3{0, 0, 0}, 0.0, 10.0f, 1.0);
        Frame(0);
        EXPECT_TRUE(Live<CThunderBall>().empty());
        for (int i = 1; i <= c.frame; ++i) {
            Frame(c.dt);
            // Checking each frame shows both that the ball is not early and that only one is made.
            EXPECT_EQ(Live<CThunderBall>().size(), i == c.frame ? 1u : 0u) << c.dt << " " << i;
        }
        EXPECT_EQ(Count("circle_19"), 1u);
        EXPECT_EQ(Count("circle_02"), 2u);
        RunOut(*hole, 0.1);
        EXPECT_NEAR(hole->time, 1.0, 0.1001);
        CEffect::DestroyAll();
        pieces_.clear();
    }
}

TEST_F(MarksTest, ElementColoursSphereAndRing) {
    struct Case {
        uint32_t element, sphere, ring;
    };
    // Elements 0 and 8 share one pair of colours. Element 7 has the same sphere colour as they do
    // but a ring colour of its own.
    const Case cases[] = {{1, 0xE6C83232u, 0xE6C83232u},
                          {6, 0xB4C86432u, 0xB4C86432u},
                          {7, 0xA0FFFFFFu, 0xFF3232C8u},
                          {0, 0xA0FFFFFFu, 0xA06464C8u},
                          {8, 0xA0FFFFFFu, 0xA06464C8u}};
    for (const Case& c : cases) {
        EXPECT_EQ(ElementSphereColour(c.element), c.sphere) << c.element;
        EXPECT_EQ(ElementRingColour(c.element), c.ring) << c.element;
    }
    SpawnElementSphere(Vector3{0, 0, 0}, 2, 3.0f);
    const auto glows = With("ball_02");
    ASSERT_EQ(glows.size(), 180u);
    // The first six glows sit at the very bottom of the sphere of radius 3. The next loop shows
    // that none reaches the top, so the two poles are not treated alike.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(glows[i].piece->start.position[1], -3.0f, 1e-5f);
    for (const auto& g : glows) EXPECT_LT(g.piece->start.position[1], 3.0f - 1e-3f);
    EXPECT_EQ(Count("circle_11"), 3u);

    pieces_.clear();
    // The view is reset so that the exact positions expected below do not depend on camera state
    // left from earlier.
    TheEffectView() = EffectView{};
    SpawnElementRing(Vector3{0, 0, 0}, 2, 2.0f);
    const auto ring = With("ball_02");
    ASSERT_EQ(ring.size(), 60u);
    EXPECT_NEAR(ring[0].piece->start.position[1], 2.0f, 1e-5f);
    // Sixty glows stand 6 degrees apart, starting at the top, so index 15 is a quarter turn on, at
    // x = 2, y = 0.
    EXPECT_NEAR(ring[15].piece->start.position[0], 2.0f, 1e-5f);
    EXPECT_NEAR(ring[15].piece->start.position[1], 0.0f, 1e-5f);
}

TEST_F(MarksTest, RandomBlinkIsZeroOrOneAndDraws) {
    // This must be a copy and not a reference, or the comparison below would set the generator's
    // state against itself.
    const xorshift128_state_t before = xorshift128_state();
    const float v = EaseRandomBlink(0.3);
    EXPECT_TRUE(v == 0.0f || v == 1.0f);
    EXPECT_NE(std::memcmp(&before, &xorshift128_state(), sizeof before), 0);
}

TEST_F(MarksTest, ComboMakesItsPiecesAndEndsWithTheFourthRing) {
    auto combo = NewEffect<efEffect::CCombo>(Vector3{0, 0, 0}, 2.0f, 0xC86464C8u, 0x80C86432u, 0, 2);
    Frame(0);
    EXPECT_EQ(Count("circle_02"), 1u);
    // One long step has to make everything due within it, all four rings and three columns, before
    // the combo ends.
    Frame(0.5);
    EXPECT_FALSE(combo->registered());
    EXPECT_EQ(Count("effect06"), 25u);
    EXPECT_EQ(combo->rings_made, 4u);
    EXPECT_EQ(combo->columns_made, 3u);
    const auto models = Live<CEffectModel>();
    // The models stay alive after the combo has unregistered, and they carry the category given as
    // its last argument.
    EXPECT_EQ(models.size(), 7u);
    for (const CEffectModel* m : models) EXPECT_EQ(m->category, 2);
    EXPECT_TRUE(sound_.plays.empty());
}

TEST_F(MarksTest, ComboWaitsWhenGivenANegativeTime) {
    auto combo = NewEffect<efEffect::CCombo>(Vector3{0, 0, 0}, 1.0f, 0xFF6464C8u, 0xFF6464C8u, 1, 5);
    combo->time = -0.7;
    // Six steps of 0.1 s bring the clock from -0.7 to about -0.1, still before the start, so
    // neither piece nor sound may appear.
    for (int i = 0; i < 6; ++i) Frame(0.1);
    EXPECT_EQ(Count("circle_02"), 0u);
    EXPECT_EQ(CountSound("ef802"), 0u);
    Frame(0.15);
    // A zero step gives one more update without moving the clock from about 0.05. The counts of
    // exactly one show that the opening is not repeated.
    Frame(0.0);
    EXPECT_EQ(Count("circle_02"), 1u);
    EXPECT_EQ(CountSound("ef802"), 1u);
}

TEST_F(MarksTest, AriaRingsSwitchAlphaAndPosition) {
    auto aria = LaunchAria(Vector3{0, 0, 5}, 2.0f, 0, 1.2);
    // Launching lowers z by 1 here, from 5 to 4. SetPosition further down takes its point as
    // given, so z = 2 stays 2.
    EXPECT_FLOAT_EQ(aria->position.z, 4.0f);
    EXPECT_EQ(aria->colour1, 0xFFFFFFu);
    Frame(0);
    std::vector<double> ring_times;
    for (int i = 0; i < 130 && aria->registered(); ++i) {
        const size_t before = Count("circle_17");
        Frame(0.01);
        if (Count("circle_17") > before) ring_times.push_back(aria->time);
    }
    ASSERT_EQ(ring_times.size(), 4u);
    // Rings are due at 0.4, 0.6, 0.8 and 1.0 s. Each is seen at the end of a 0.01 s frame, hence a
    // tolerance of one step and a little for rounding.
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(ring_times[i], 0.4 + 0.2 * static_cast<double>(i), 0.011);

    CEffect::DestroyAll();
    pieces_.clear();
    aria = LaunchAria(Vector3{0, 0, 5}, 2.0f, 2, 1.2);
    EXPECT_FALSE(aria->SetSwitch(0, 7));
    // Alpha and position are set before the first frame, so the pieces made from then on all carry
    // them.
    aria->SetAlpha(0);
    const Vector3 moved{3, 1, 2};
    aria->SetPosition(&moved);
    Frame(0);
    for (int i = 0; i < 100; ++i) Frame(0.01);
    EXPECT_EQ(Count("circle_17"), 0u);
    // Without this the loop below would pass on an empty list. Pieces are still made at alpha 0,
    // with a zero top byte in their colour.
    ASSERT_GT(pieces_.size(), 0u);
    for (const auto& p : pieces_) {
        EXPECT_EQ(p.piece->start.colour >> 24, 0u);
        EXPECT_FLOAT_EQ(p.piece->start.position[2], 2.0f);
    }

    // An alpha out of range is held to 0..255: the ray colours keep their own RGB.
    CEffect::DestroyAll();
    pieces_.clear();
    aria = LaunchAria(Vector3{0, 0, 0}, 2.0f, 1, 1.2);
    aria->SetAlpha(1000);
    Frame(0);
    Frame(0.1);
    ASSERT_GT(pieces_.size(), 0u);
    EXPECT_EQ(pieces_[0].piece->start.colour & 0xFFFFFF, 0xFF6446u);
    EXPECT_GE(pieces_[0].piece->start.colour >> 24, 160u);
}

TEST_F(MarksTest, AriaColoursByElementAndRequest) {
    uint32_t c1, c2, c3;
    AriaElementColours(7, &c1, &c2, &c3);
    EXPECT_EQ(c1, 0x5FBEFFu);
    EXPECT_EQ(c3, 0x3232C8u);
    AriaElementColours(8, &c1, &c2, &c3);
    EXPECT_EQ(c2, 0xFFFFFFu);
    EffectRequest q;
    // The element arrives as a float in the request, so a fractional value must still pick one
    // element's colours.
    q.param1 = 4.7f;
    q.power = 2;
    auto aria = LaunchAriaForRequest(q);
    EXPECT_EQ(aria->colour1, 0x969632u);
    EXPECT_DOUBLE_EQ(aria->duration, 1.2);
    EXPECT_FLOAT_EQ(aria->base_scale, 1.5f);
}

}  // namespace cast_marks_test
}  // namespace effects_test
