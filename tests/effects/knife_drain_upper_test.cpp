// Element combos, the critical and skill slashes, knife cuts and volleys, the machine
// gun, poison bubbles and blood, drain trails and the upper burst: their clocks (first
// update, long steps, caps ending mid-update), colour rules, the gun's rectangle, the
// mended degenerate cases (a drain on its target), and the hook the ground flames call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effects/basic/upper_effect_hook.h"
#include "effects/classes/blood_bubbles.h"
#include "effects/classes/drain_trails.h"
#include "effects/classes/element_hits.h"
#include "effects/classes/knife_skills.h"
#include "effects/classes/machine_gun.h"
#include "effects/classes/slash_skills.h"
#include "effects/classes/upper_burst.h"
#include "effects/elements/cast_marks.h"
#include "effects/elements/flame_effects.h"
#include "effects/runtime/beam.h"
#include "effects/runtime/effect_model.h"
#include "tests/effects/installed_classes_fixture.h"

namespace effects_test {
namespace knife_drain_upper_test {

using platform::d3d::Vector3;
namespace ec = effect_classes;

// Plays element combos, slashes, volleys, the gun, blood, drains and upper bursts, then checks
// what they leave behind. An effect is built with NewEffect, played by number through PlayEffect,
// or constructed and updated by hand. Frame(0) stands for the first update, and later frames move
// the clocks, often by one long step. The results are read from the recorded pieces, the sounds
// and the list of registered effects. Some state is global (the run mask, the interface flag, the
// rainbow sequence, the upper hook), so tests that depend on it set or restore it themselves.
class KnifeDrainUpperTest : public InstalledClassesTest {
protected:
    // Hides the base fixture's version, which returns const pointers; the casts to CPrimitive
    // below need mutable ones. The pointers are borrowed from the recorded pieces, so fetch them
    // again after pieces_ is cleared.
    std::vector<CBillboard*> With(const std::string& texture) const {
        std::vector<CBillboard*> found;
        for (const auto& p : pieces_)
            if (p.texture == texture) found.push_back(p.piece.get());
        return found;
    }
    // The target lies 8 units along x from the position, so numbers that need a direction get one.
    // The effect is returned because some numbers, such as 209, leave it unregistered and in the
    // caller's hands.
    static std::shared_ptr<CEffect> Play(int32_t id, float power, float angle = 0) {
        EffectRequest r;
        r.id = id;
        r.position = {0, 1, 0};
        r.target = {8, 1, 0};
        r.power = power;
        r.rotation[0] = angle;
        return PlayEffect(r);
    }
};

TEST_F(KnifeDrainUpperTest, CombosTakeTheirElementsColoursInTheInterfaceGroupAndClearTheFlag) {
    struct Case {
        int32_t element;
        uint32_t a, b;
    };
    // Elements 8 and -3 get the colours of element 0, and 7 shares those of 2. The table thus
    // covers the fallback as well as elements with colours of their own.
    const Case cases[] = {{0, 0x46A0A0A0, 0x54808080},  {8, 0x46A0A0A0, 0x54808080},
                          {-3, 0x46A0A0A0, 0x54808080}, {2, 0x646464C8, 0x783232C8},
                          {7, 0x646464C8, 0x783232C8},  {5, 0x78643296, 0x9028143C}};
    for (const Case& c : cases) {
        // Removes the combo of the previous case, so that exactly one is alive when the list is
        // read.
        CEffect::DestroyAll();
        InterfaceEffectFlag = true;  // a caller's flag does not survive the combo
        EffectRequest r;
        r.id = 5;
        r.element = c.element;
        r.power = 2;
        PlayEffect(r);
        EXPECT_FALSE(InterfaceEffectFlag) << c.element;
        const auto combos = AliveEffects<efEffect::CCombo>();
        ASSERT_EQ(combos.size(), 1u) << c.element;
        EXPECT_EQ(combos[0]->colour_a, c.a) << c.element;
        EXPECT_EQ(combos[0]->colour_b, c.b) << c.element;
        EXPECT_EQ(combos[0]->group_mask, CEffect::kGroupInterface) << c.element;
    }
}

TEST_F(KnifeDrainUpperTest, ACriticalHitMakesBothSlashesInOneLongStepTheSecondLarger) {
    auto hit = NewEffect<efEffect::CCriticalHit>(Vector3{0, 0, 0}, 0x7864B4DCu, 0xA06464C8u, 1.0f);
    Frame(0);
    EXPECT_TRUE(Count("recite_0") == 0 && hit->registered());
    // One step of 0.2 s is long enough for both slashes and the end of the hit. The shared pointer
    // keeps the object readable after it has left the list.
    Frame(0.2);
    EXPECT_FALSE(hit->registered());
    EXPECT_EQ(hit->slashes, 2);
    // Each slash: its glyph (a world quad), three flashes of the atlas; its circle.
    std::vector<float> glyphs, circles;
    // Glyph and flashes carry the same texture; the cast to CPrimitive picks out the glyph.
    for (CBillboard* p : With("recite_0"))
        if (dynamic_cast<CPrimitive*>(p)) glyphs.push_back(p->channels[CBillboard::kSize].a[0]);
    for (CBillboard* p : With("circle_01")) circles.push_back(p->channels[CBillboard::kSize].a[0]);
    ASSERT_EQ(glyphs.size(), 2u);
    ASSERT_EQ(circles.size(), 2u);
    // Two slashes of one glyph and three flashes each: 2 × (1 + 3) = 8.
    EXPECT_EQ(Count("recite_0"), 8u);
    for (int k = 0; k < 2; ++k) {
        // The second slash is 1.2 times the first, 54 to 45, and each size may vary by 10 %. The
        // ranges are 40.5 to 49.5 and 48.6 to 59.4; they overlap slightly, so each glyph is held
        // to its own range and not compared with the other.
        const float s = k == 0 ? 45.0f : 54.0f;
        EXPECT_GE(glyphs[k], 0.9f * s - 1e-3f);
        EXPECT_LE(glyphs[k], 1.1f * s + 1e-3f);
        // The circle follows the varied size of its own glyph, not the nominal one. The comparison
        // pairs them by index, so it relies on both being recorded slash by slash.
        EXPECT_FLOAT_EQ(circles[k], 0.87f * glyphs[k]);
    }
}

TEST_F(KnifeDrainUpperTest, SlashLinesAndKnifeCutsOpenThreeTimesAndEnd) {
    const Vector3 at{0, 0, 0};
    auto slash = NewEffect<efEffect::CIbukiSkill1>(70.0f, &at, 0x786464C8u, -0.1f);
    auto cut = NewEffect<efEffect::CKnifeSkill>(6.0f, &at, 0x78643296u, 0.0f, 1.0f);
    Frame(0);
    EXPECT_EQ(Count("ball_03"), 0u);
    Frame(0.2);
    // The six pieces come from both effects together, three openings each, all caught up within
    // the one step.
    EXPECT_EQ(Count("ball_03"), 6u);
    EXPECT_FALSE(slash->registered());
    EXPECT_FALSE(cut->registered());
    EXPECT_EQ(cut->count, 3);
}

TEST_F(KnifeDrainUpperTest, SkillSlashesOfPowerZeroTakeTheirDefaultScales) {
    struct Case {
        int32_t id;
        const char* texture;
        float size;
    };
    // 541: rings of 1.5 × 6; 545 and 610: a ring of 4 × 12; 609 (charged): motes spread
    // within 0.72 × 6.
    const Case cases[] = {{541, "circle_30", 9}, {545, "circle_04", 48}, {610, "circle_04", 48}};
    for (const Case& c : cases) {
        // Clearing the pieces is enough between cases: the checks read the recorded pieces, not
        // the effects still alive.
        pieces_.clear();
        Play(c.id, 0);
        const auto rings = With(c.texture);
        ASSERT_FALSE(rings.empty()) << c.id;
        EXPECT_FLOAT_EQ(rings[0]->channels[CBillboard::kSize].a[0], c.size) << c.id;
    }
    pieces_.clear();
    Play(609, 0);
    float farthest = 0;
    for (CBillboard* mote : With("ball_02")) {
        // Other pieces share the texture. The motes in question are those with a life of 0.4 s and
        // a position channel that has been set.
        if (mote->life != 0.4 || !mote->channels[CBillboard::kPosition].is_set()) continue;
        const float* to = mote->channels[CBillboard::kPosition].a;
        // Distances are taken from the play position (0, 1, 0), hence the 1 subtracted from y.
        farthest = std::max(farthest, std::hypot(to[0], to[1] - 1, to[2]));
    }
    // Fails if no mote passed the filter, since farthest would still be 0, and also if the motes
    // stayed bunched at the centre.
    EXPECT_GT(farthest, 0.5f);
    EXPECT_LE(farthest, 0.72f * 6 + 1e-3f);
}

TEST_F(KnifeDrainUpperTest, KnifeColoursAndThePolarTween) {
    struct Colours {
        uint32_t c, half, four_fifths, three_fifths;
    };
    // The fractions apply to the alpha byte and leave the colour alone. 0xC8 is 200, giving 100
    // (0x64), 160 (0xA0) and 120 (0x78); 0xDC is 220, giving 110, 176 and 132.
    const Colours cases[] = {{0xC8643296, 0x64643296, 0xA0643296, 0x78643296},
                             {0xDCC85032, 0x6EC85032, 0xB0C85032, 0x84C85032}};
    for (const Colours& k : cases) {
        EXPECT_EQ(ec::KnifeHalf(k.c), k.half);
        EXPECT_EQ(ec::KnifeFourFifths(k.c), k.four_fifths);
        EXPECT_EQ(ec::KnifeThreeFifths(k.c), k.three_fifths);
    }
    const float pi = platform::d3d::kPi;
    // The two angles are a full turn apart, so each quarter of the duration moves the point a
    // quarter of the way round a circle of radius 0.5: from (0.5, 0) through (0, 0.5) to (-0.5,
    // 0).
    const float start[2] = {pi / 2, 5 * pi / 2}, radius[2] = {0.5f, 0.5f};
    const float expected[3][2] = {{0.5f, 0}, {0, 0.5f}, {-0.5f, 0}};
    for (int i = 0; i < 3; ++i) {
        float out[2];
        TweenVec2Polar(out, start, 0.25 * i, 1.0, EaseLinear, radius, nullptr);
        EXPECT_NEAR(out[0], expected[i][0], 1e-5f) << i;
        EXPECT_NEAR(out[1], expected[i][1], 1e-5f) << i;
    }
}

TEST_F(KnifeDrainUpperTest, VolleysFallBackToTheirDefaultsAndWaitTheirInterval) {
    struct Case {
        int32_t id;
        float count, interval;
        size_t cuts;
        double last_wait;
    };
    // A count or interval of zero or less takes the default of its number, and the count is capped
    // at 64. The last wait is (cuts − 1) × interval: 246 gives 3 × 0.1 = 0.3, and the capped 378
    // gives 63 × 0.01 = 0.63.
    const Case cases[] = {{228, 0, 0, 2, 0.2},
                          {229, -3, 0, 6, 0.3},
                          {230, 0, -1, 16, 0.45},
                          {246, 4, 0.1f, 4, 0.3},
                          {378, 1e9f, 0.01f, 64, 0.63}};
    for (const Case& c : cases) {
        CEffect::DestroyAll();
        EffectRequest r;
        r.id = c.id;
        r.power = 2;
        r.param1 = c.count;
        r.param2 = c.interval;
        PlayEffect(r);
        const auto cuts = AliveEffects<efEffect::CKnifeSkill>();
        ASSERT_EQ(cuts.size(), c.cuts) << c.id;
        // A waiting cut holds its delay as a negative time. No frame has run since the play, so
        // the value is still the full wait.
        EXPECT_NEAR(-cuts.back()->time, c.last_wait, 1e-6) << c.id;
    }
}

TEST_F(KnifeDrainUpperTest, TheMachineGunReportsHalfItsLineAndStaysWhilePaused) {
    for (const float sign : {1.0f, -1.0f}) {
        const Vector3 at{0, 0, 0};
        efEffect::CMachineGun gun(&at, sign, 0.5f, 4.0f, 0.25, 0);
        // Update is called directly here, so the test has to set the clock itself.
        gun.time = 0.2;
        EXPECT_TRUE(gun.Update(0.2));
        ScreenRect line;
        gun.line->GetScreenRect(&line);
        std::vector<ScreenRect> rects;
        gun.AppendScreenRects(rects);
        ASSERT_EQ(rects.size(), 1u);
        const ScreenRect& r = rects[0];
        // The rectangle has 0.6 of the line's height and the same centre. For a line from 0 to 10
        // it would run from 2 to 8.
        EXPECT_NEAR(r.bottom - r.top, 0.6f * (line.bottom - line.top), 1e-3f);
        EXPECT_NEAR(r.bottom + r.top, line.bottom + line.top, 1e-3f);
        const float middle = (line.left + line.right) / 2;
        // Across, it covers the half at one end: from the left edge to the middle for a positive
        // sign, from the middle to the right edge for a negative one.
        EXPECT_NEAR(sign > 0 ? r.left : r.right, sign > 0 ? line.left : line.right, 1e-3f) << sign;
        EXPECT_NEAR(sign > 0 ? r.right : r.left, middle, 1e-3f) << sign;
        // Paused: the line does not move on.
        EffectRunMask = 0;
        const double line_time = gun.line->time;
        // A paused gun still returns true; otherwise its holder would take it for finished.
        EXPECT_TRUE(gun.Update(0.01));
        EXPECT_EQ(gun.line->time, line_time);
        EffectRunMask = 0xFFFFFFFFu;
        // Without its line the gun is over: Update returns false and no rectangle is added, though
        // the caller may still ask for one.
        gun.line.reset();
        rects.clear();
        EXPECT_FALSE(gun.Update(0.01));
        gun.AppendScreenRects(rects);
        EXPECT_TRUE(rects.empty());
    }
    auto held = Play(209, 2);
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(held->registered());
    EXPECT_EQ(Played("ef044"), 1u);
}

TEST_F(KnifeDrainUpperTest, BubblesComeTenATickAndBloodOf26IsAThirdOf513) {
    auto bubbles = NewEffect<efEffect::CBubblePoison>(Vector3{0, 0, 0}, Vector3{0, 0, 1}, 0xC832C832u, 2.0f);
    Frame(0);
    EXPECT_EQ(Count("bubble_00"), 0u);
    Frame(0.2);
    // Two ticks of ten bubbles fall within the 0.2 s.
    EXPECT_EQ(Count("bubble_00"), 20u);
    Frame(0.8);
    EXPECT_FALSE(bubbles->registered());
    // The large splash comes at once, the drops wait their turn.
    std::vector<float> splash;
    for (const int32_t id : {513, 26}) {
        pieces_.clear();
        // 26 is played at three times the power of 513, 9 against 3, so a third of it must give a
        // splash of the same size.
        Play(id, id == 513 ? 3.0f : 9.0f);
        const auto blood = With("blood_00");
        ASSERT_EQ(blood.size(), 25u) << id;
        // Of the 25 pieces one starts at time 0, the splash; the other 24 are drops with a delay.
        // The splash's size is then read from the last piece recorded.
        EXPECT_EQ(std::count_if(blood.begin(), blood.end(), [](CBillboard* b) { return b->time == 0; }), 1)
            << id;
        splash.push_back(blood.back()->start.size[0]);
    }
    EXPECT_FLOAT_EQ(splash[0], splash[1]);
}

TEST_F(KnifeDrainUpperTest, ADrainAddsOnePointAndOneSparkPerFrameAndArrivesAtItsTarget) {
    // The target is 500 units away, so the trail is still under way after the long step below.
    auto drain = NewEffect<efEffect::CDrain>(Vector3{0, 0, 0}, Vector3{500, 0, 0}, 1.0f, 1.0,
                                             efEffect::CDrain::kPurple, 0);
    Frame(0);
    auto beam = drain->beam.lock();
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->last, 0);
    Frame(0.5);
    // Half a second in a single frame adds one point and one spark: the trail grows by updates,
    // not by elapsed time.
    EXPECT_EQ(beam->last, 1);
    EXPECT_EQ(Count("ball_02"), 1u);
    // On its target: no direction to take, it arrives at once and leaves the fading head.
    auto still = NewEffect<efEffect::CDrain>(Vector3{1, 1, 1}, Vector3{1, 1, 1}, 1.0f, 2.0,
                                             efEffect::CDrain::kBlue, 0);
    Frame(0);
    EXPECT_FALSE(still->registered());
    EXPECT_TRUE(still->arrived);
    // Start and target coincide, so the direction has length zero; dividing by that length would
    // fill the head with NaN.
    EXPECT_FALSE(std::isnan(still->head.x));
    auto head_beam = still->beam.lock();
    ASSERT_NE(head_beam, nullptr);
    EXPECT_DOUBLE_EQ(head_beam->children[0]->life, 0.3);
}

TEST_F(KnifeDrainUpperTest, RisingSparklesAreFaintAndComeOneAHundredthApart) {
    ec::SpawnRisingSparkles({0, 0, 0}, 0xC8643296u, 2.0f, 5);
    const auto sparkles = With("ball_02");
    ASSERT_EQ(sparkles.size(), 120u);
    for (size_t i = 0; i < sparkles.size(); ++i) {
        // The colour is kept while the alpha falls from 0xC8 (200) to 0x5D (93).
        EXPECT_EQ(sparkles[i]->start.colour, 0x5D643296u);
        // The delay is a negative start time: sparkle 0 starts at once, sparkle 119 after 1.19 s.
        EXPECT_NEAR(sparkles[i]->time, -0.01 * static_cast<double>(i), 1e-12);
    }
    EXPECT_EQ(Played("ef077b"), 1u);
}

TEST_F(KnifeDrainUpperTest, UpperBurstsCycleTheRainbowOnLayerFiveOnly) {
    // The sequence is shared by all bursts and outlives a test, so it is put back to its start
    // before colours are compared by index.
    ec::TheUpperRainbow() = {};
    auto rainbow = NewEffect<efEffect::CUpper>(Vector3{0, 0, 0}, 0xC8000000u, 0.0f, false, 5, 2.0f);
    auto second = NewEffect<efEffect::CUpper>(Vector3{0, 0, 0}, 0xC8000000u, 1.0f, false, 5, 2.0f);
    auto dark = NewEffect<efEffect::CUpper>(Vector3{0, 0, 0}, 0xC8000000u, 1.0f, false, 2, 2.0f);
    // A zero passed as the third argument ends up as a factor of 1.
    EXPECT_FLOAT_EQ(rainbow->height_factor, 1.0f);
    Frame(0);
    EXPECT_TRUE(pieces_.empty());
    Frame(0.011);  // two streaks each
    std::vector<uint32_t> colours;
    for (CBillboard* streak : With("ball_02")) colours.push_back(streak->start.colour);
    ASSERT_EQ(colours.size(), 6u);
    // Both rainbow bursts take turns in one sequence; the dark one stays black.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(colours[i], 0xC8000000u | ec::kUpperRainbowRgb[i]) << i;
    EXPECT_EQ(colours[4], 0xC8000000u);
    EXPECT_EQ(colours[5], 0xC8000000u);
    Frame(1.0);
    EXPECT_FALSE(rainbow->registered());
    // The long step does not overshoot: a burst stops at 60 streaks, which makes 180 for the
    // three, with 20 models of life 0.3 s apiece.
    EXPECT_EQ(rainbow->streaks, 60);
    EXPECT_EQ(Count("ball_02"), 180u);
    EXPECT_EQ(ModelsWithLife(0.3).size(), 3u * 20u);
}

TEST_F(KnifeDrainUpperTest, ABigGroundFlameStartsAnUpperBurst) {
    // The flame reaches the burst through a hook that must be installed first; the fixture's own
    // set-up installs the service and the table instead.
    quenlow::effects::InstallEffectClasses();
    EffectRequest r;
    r.param1 = 1;
    r.power = 2;
    auto flame = efEffect::CGroundFlame::Create(r, 0xC8C85032u, true);
    // The flame is updated by hand, so its clock is advanced by the same step first.
    flame->time += 0.2;
    flame->Update(0.2);
    EXPECT_EQ(AliveEffects<efEffect::CUpper>().size(), 1u);
    // The hook is global and the fixture's TearDown does not clear it; left in place, flames in
    // later tests would start bursts too.
    SetUpperEffectHook(nullptr);
}

}  // namespace knife_drain_upper_test
}  // namespace effects_test

namespace effects_test {
namespace knife_drain_upper_test {

// ---- pictures ---------------------------------------------------------------------------------

class KnifeDrainUpperDrawTest : public InstalledDrawTest {
protected:
    void SetUp() override {
        InstalledDrawTest::SetUp();
        // The textures are written before anything is played. The second argument is true for the
        // names beginning with c, the circles.
        for (const char* name : {"ball_02", "ball_03", "circle_04", "circle_11", "effect09", "beam_00",
                                 "par01", "recite_0", "hit1", "shine_00"})
            WriteTexture(name, name[0] == 'c');
    }
    static void PlayAt(int32_t id, const Vector3& at, const Vector3& target, float power, float param2 = 0) {
        EffectRequest r;
        r.id = id;
        r.position = at;
        r.target = target;
        r.power = power;
        r.param2 = param2;
        PlayEffect(r);
    }
};

TEST_F(KnifeDrainUpperDrawTest, CriticalHit) {
    D3D_SetView({0, 20, -110}, {0, 3, 0}, {0, 1, 0});  // the slashes are some 50 wide
    // The picture is taken at 0.2 s, the step by which both slashes have been made in the clock
    // test above.
    PlayAt(507, {0, 3, 0}, {}, 1);
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(0.2), "critical_hit_507.png", 3, 24));
}

TEST_F(KnifeDrainUpperDrawTest, DrainTrails) {
    PlayAt(72, {-5, 1, 0}, {5, 4, 0}, 2);
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(0.6), "drain_trails_72.png", 3, 24));
}

TEST_F(KnifeDrainUpperDrawTest, RainbowUpperBurst) {
    // The picture depends on the streak colours, so the shared sequence has to start from its
    // first entry whichever tests ran before.
    effect_classes::TheUpperRainbow() = {};
    PlayAt(372, {0, 0, 0}, {}, 2, 1);
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(0.15), "upper_burst_372.png", 3, 24));
}

}  // namespace knife_drain_upper_test
}  // namespace effects_test
