// The leaf bursts and rising wind, the shikigami and musical notes, and the flower
// light: their numbers played through the installed service.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "effects/classes/flower_light.h"
#include "effects/classes/leaf_bursts.h"
#include "effects/classes/shikigami_notes.h"
#include "effects/classes/upper_burst.h"
#include "effects/elements/cast_marks.h"
#include "tests/effects/installed_classes_fixture.h"
#include "tests/graphics/golden.h"

namespace effects_test {
namespace leaf_flower_notes_test {

using platform::d3d::Vector3;

// The fixture adds only a way to play an effect by number. The tests then step time themselves
// with Frame and read back the pieces that were made.
class LeafFlowerNotesTest : public InstalledClassesTest {
protected:
    // Only id, position, power and param1 are set; the rest of the request keeps its defaults. The
    // default point has three different coordinates, so a swapped axis shows up in a comparison,
    // and the notes test below relies on its z being 3.
    static std::shared_ptr<CEffect> Play(int32_t id, float power, float param1 = 0,
                                         const Vector3& at = {1, 2, 3}) {
        EffectRequest r;
        r.id = id;
        r.position = at;
        r.power = power;
        r.param1 = param1;
        return PlayEffect(r);
    }
};

TEST_F(LeafFlowerNotesTest, BezierChannelRunsFromStartThroughControlToEnd) {
    // Here s is the start, a the control point and b the end. At half time the weights are 1/4,
    // 1/2 and 1/4, so x = 0 + 1 + 1 = 2 and y = 1 + 0 + 0.5 = 1.5. The curve is pulled towards a
    // but does not pass through it.
    const float s[3] = {0, 4, 0}, a[3] = {2, 0, 0}, b[3] = {4, 2, 0};
    float out[3];
    const struct {
        double time;
        float x, y;
    } cases[] = {{0, 0, 4}, {0.5, 2, 1.5f}, {1, 4, 2}};
    for (const auto& c : cases) {
        EXPECT_TRUE(effect_classes::TweenVec3QuadBezier(out, s, c.time, 1, EaseLinear, a, b));
        EXPECT_FLOAT_EQ(out[0], c.x) << c.time;
        EXPECT_FLOAT_EQ(out[1], c.y) << c.time;
    }
}

TEST_F(LeafFlowerNotesTest, LeavesWithoutRadiusAndHeightStayAtThePoint) {
    const Vector3 p{1, 2, 3};
    effect_classes::SpawnKyperLeaves(p, 0.6f, 0, 0, 1.0, 0);
    const auto leaves = With("kyper0");
    ASSERT_EQ(leaves.size(), 30u);
    for (const CBillboard* leaf : leaves) {
        // Start, control and end must all equal the point. Checking the three separately proves
        // the path has no length at all, not merely that it returns to where it began.
        const auto& move = leaf->channels[CBillboard::kPosition];
        for (int i = 0; i < 3; ++i) {
            const float want = i == 0 ? p.x : (i == 1 ? p.y : p.z);
            EXPECT_FLOAT_EQ(leaf->start.position[i], want);
            EXPECT_FLOAT_EQ(move.a[i], want);
            EXPECT_FLOAT_EQ(move.b[i], want);
        }
        EXPECT_TRUE(leaf->channels[CBillboard::kRotation].is_set());  // it still turns and fades
        EXPECT_EQ(leaf->start.uv[1], 0.25f);
        EXPECT_EQ(leaf->start.uv[3], 0.5f);
    }
}

TEST_F(LeafFlowerNotesTest, Number405StacksThreeBurstsUnderRisingStreaksAndAnUpperBurst) {
    const float p = 2;
    Play(405, p, 0, {0, 0, 0});
    const auto leaves = With("kyper0");
    ASSERT_EQ(leaves.size(), 90u);
    for (size_t n = 0; n < leaves.size(); ++n) {
        // Integer division gives the burst number, 0 to 2, so the leaves must come back in the
        // order they were spawned. For burst 1 with power 2, h is 2.1 and the burst is raised by
        // 0.8, which puts its leaves between 3.74 and 4.16.
        const float i = static_cast<float>(n / 30);
        const float h = p + 0.1f * i;
        const float y = leaves[n]->start.position[1] - 0.4f * p * i;
        EXPECT_GE(y, 1.4f * h - 1e-4f) << n;
        EXPECT_LE(y, 1.6f * h + 1e-4f) << n;
        // A piece that has yet to start carries a negative time, so its delay is that time
        // negated. Burst 1 starts its leaves between 0.3 and 0.9 seconds, overlapping the bursts
        // on either side of it.
        const double delay = -leaves[n]->time;
        EXPECT_GE(delay, 0.3 * i - 1e-9) << n;
        EXPECT_LE(delay, 0.3 * i + 0.6 + 1e-9) << n;
    }
    const auto streaks = With("ball_03");
    ASSERT_EQ(streaks.size(), 30u);
    for (const CBillboard* s : streaks) {
        EXPECT_EQ(s->start.colour, 0x7864FA14u);
        EXPECT_EQ(s->layer, 5);
        // The alignment flags and the up vector are read through CPrimitive, so the cast has to
        // succeed before they can be checked.
        const auto* quad = dynamic_cast<const CPrimitive*>(s);
        ASSERT_NE(quad, nullptr);
        EXPECT_TRUE(quad->align && quad->face_camera);
        EXPECT_GT(quad->up.y, 0.9f);  // it climbs 3.2 to 4 radii over a quarter radius out
    }
    EXPECT_EQ(AliveEffects<efEffect::CUpper>().size(), 1u);
}

TEST_F(LeafFlowerNotesTest, WhirlwindClimbsItsColumnWithRingsTwiceALevel) {
    const float p = 2;
    Play(466, p, 0, {0, 0, 0});
    EXPECT_EQ(With("kyper0").size(), 90u);
    // Other pieces use the same picture, so the rings are told apart by their exact colour. A
    // change to that colour would empty this list and fail the count below.
    std::vector<const CBillboard*> rings;
    for (const CBillboard* w : With("wind_00"))
        if (w->start.colour == 0x3CFFFFFFu) rings.push_back(w);
    ASSERT_EQ(rings.size(), 40u);
    const float column = 1.1f * p + 3.3f;
    for (size_t n = 0; n < rings.size(); ++n) {
        // Rings come in pairs at one height, the second 0.3 seconds after the first. For n = 7 the
        // level is 3, f is 0.15, the height is 0.15 * 5.5 = 0.825 and the delay is 0.15 + 0.3 =
        // 0.45. The last level is 19, so f stops at 0.95 and no ring sits at the very top.
        const double f = static_cast<double>(n / 2) / 20;
        EXPECT_NEAR(rings[n]->start.position[1], f * column, 1e-4) << n;
        EXPECT_NEAR(-rings[n]->time, f + 0.3 * static_cast<double>(n % 2), 1e-6) << n;
    }
    for (int i = 0; i < 30; ++i) Frame(0.01);
    EXPECT_EQ(Played("ef703"), 1u);
    EXPECT_EQ(Played("ef073"), 1u);  // asked by the spiral too, in the same update: played once
}

TEST_F(LeafFlowerNotesTest, OvershootSettleClimbsToThreeAndSettlesAtOne) {
    // The points fit a quarter sine up to 3 at u = 0.3, since 3 * sin(45°) = 2.1213 halfway. The
    // fall then starts slowly: halfway to 0.6 only a quarter of the drop of 2 is done, giving 2.5.
    // From 0.6 on the value is held at 1.
    const struct {
        double u;
        float value;
    } cases[] = {{0, 0}, {0.15, 2.1213f}, {0.3, 3}, {0.45, 2.5f}, {0.6, 1}, {0.9, 1}, {1, 1}};
    for (const auto& c : cases) EXPECT_NEAR(effect_classes::EaseOvershootSettle(c.u), c.value, 1e-4) << c.u;
}

TEST_F(LeafFlowerNotesTest, ShikigamiRingsGlowsAndSoundsWaitUntilItHasSettled) {
    Play(700, 2, 0, {0, 0, 0});
    const auto spirit = With("shikigami");
    ASSERT_EQ(spirit.size(), 1u);
    EXPECT_FLOAT_EQ(spirit[0]->channels[CBillboard::kPosition].a[1], 2.0f);
    const auto combos = AliveEffects<efEffect::CCombo>();
    ASSERT_EQ(combos.size(), 2u);
    for (const auto* c : combos) EXPECT_DOUBLE_EQ(c->time, -0.7);
    const auto glows = With("ball_02");
    ASSERT_EQ(glows.size(), 30u);
    for (const CBillboard* g : glows) EXPECT_GE(-g->time, 0.7 - 1e-9);
    // 69 steps reach 0.69 seconds, just before the 0.7 wait is over, and three more reach 0.72.
    // The exact moment is left untested because adding 0.01 repeatedly gathers rounding error.
    for (int i = 0; i < 69; ++i) Frame(0.01);
    EXPECT_EQ(Played("ef082"), 0u);
    for (int i = 0; i < 3; ++i) Frame(0.01);
    EXPECT_EQ(Played("ef082"), 1u);
    EXPECT_EQ(Played("ef109"), 1u);
}

TEST_F(LeafFlowerNotesTest, NotesLieOnTheNearSideAndPickTheirCellModSixteen) {
    // A param1 of -1 asks for a random cell, so many notes are played and only the limits that
    // hold for each of them are checked.
    for (int i = 0; i < 40; ++i) Play(598, 1, -1);
    const auto random = With("musical01");
    ASSERT_EQ(random.size(), 40u);
    for (const CBillboard* note : random) {
        EXPECT_LT(note->start.position[2], 3.0f);  // P.z is 3
        EXPECT_LT(note->start.uv[1], 0.75f);       // rows 0 to 2: cells 0 to 11
    }
    pieces_.clear();
    // The picture is a grid of four by four cells, each 0.25 wide and high. Cell 13 is column 1 of
    // row 3, hence (0.25, 0.75). 16 wraps round to cell 0, 17.9 drops its fraction and wraps to
    // cell 1, and -0.5 gives cell 0.
    const struct {
        float value;
        float u, v;
    } cases[] = {{13, 0.25f, 0.75f}, {16, 0, 0}, {17.9f, 0.25f, 0}, {-0.5f, 0, 0}};
    for (const auto& c : cases) {
        pieces_.clear();
        Play(598, 1, c.value);
        ASSERT_EQ(pieces_.size(), 1u) << c.value;
        EXPECT_FLOAT_EQ(pieces_[0].piece->start.uv[0], c.u) << c.value;
        EXPECT_FLOAT_EQ(pieces_[0].piece->start.uv[1], c.v) << c.value;
    }
}

TEST_F(LeafFlowerNotesTest, FlowerLightGlowsEveryTenthAndRingsEveryNinthOfASecond) {
    auto light = Play(402, 1);
    ASSERT_NE(light, nullptr);
    ASSERT_NE(dynamic_cast<efEffect::CFlowerLight*>(light.get()), nullptr);
    Frame(0);
    EXPECT_TRUE(pieces_.empty());
    // This stops just short of the first tick at 0.1 seconds, and the next step carries the total
    // to 0.101.
    Frame(0.099);
    EXPECT_TRUE(pieces_.empty());
    Frame(0.002);
    EXPECT_EQ(Count("circle_02"), 2u);
    EXPECT_EQ(Count("ball_03"), 1u);
    EXPECT_EQ(Count("ball_02"), 1u);
    EXPECT_EQ(Count("circle_11"), 0u);
    for (int i = 0; i < 79; ++i) Frame(0.01);  // 0.891 s
    EXPECT_EQ(Count("circle_11"), 0u);
    // The total is now 0.901 seconds, so the first pair of rings appears at 0.9, alongside the
    // ninth glow from the ticks at 0.1 to 0.9.
    Frame(0.01);
    EXPECT_EQ(Count("circle_11"), 2u);
    EXPECT_EQ(Count("ball_02"), 9u);
    EXPECT_TRUE(light->registered());
}

TEST_F(LeafFlowerNotesTest, FlowerLightWaitsUnlitAndGoesWhenItsAlphaIsZero) {
    auto light = Play(402, 1);
    ASSERT_NE(light, nullptr);
    // SetSwitch returns false here when turning the light off and true below when turning it on.
    EXPECT_FALSE(light->SetSwitch(0, 1));
    for (int i = 0; i < 300; ++i) Frame(0.05);
    EXPECT_TRUE(pieces_.empty());
    EXPECT_TRUE(light->registered());

    // A zero alpha that is put back before the next frame leaves the light registered. At the end
    // of the test the zero stays in place through a frame, and the light goes.
    light->SetAlpha(0);
    light->SetAlpha(255);
    EXPECT_TRUE(light->SetSwitch(1, 0));
    // The 15 seconds spent switched off would be worth 150 ticks, yet only one glow appears.
    Frame(0.1);  // no catch-up for the time it waited
    EXPECT_EQ(Count("ball_02"), 1u);
    EXPECT_TRUE(light->registered());

    const Vector3 moved{10, 0, 0};
    light->SetPosition(&moved);
    // A scale of zero does not stop the ticks: the piece is still made, at the new position, but
    // with no size.
    light->SetScale(0);
    pieces_.clear();
    Frame(0.1);
    ASSERT_EQ(Count("ball_03"), 1u);
    EXPECT_EQ(With("ball_03")[0]->start.position[0], 10.0f);
    EXPECT_EQ(With("ball_03")[0]->start.size[1], 0.0f);

    light->SetSwitch(0, 0);
    light->SetAlpha(0);
    Frame(0.01);
    EXPECT_FALSE(light->registered());
}

}  // namespace leaf_flower_notes_test
}  // namespace effects_test

namespace effects_test {
namespace leaf_flower_notes_test {

// The sample game's own pictures, as its art script draws them.
class SampleSongDrawTest : public InstalledDrawTest {
protected:
    // Each picture is copied under the path the program loads it from. An ASSERT that fails in
    // SetUp keeps the test body from running, so a missing picture is reported by name rather than
    // as a mismatch with the golden image.
    void SetUp() override {
        InstalledDrawTest::SetUp();
        for (const char* name :
             {"leaf00", "musical01", "circle_02", "circle_11", "ball_02", "ball_03", "cross_00"}) {
            // Binary mode keeps the PNG bytes unchanged. If the file can't be opened, nothing is
            // read and the empty string trips the check below.
            std::ifstream in(
                std::string(QUENLOW_GRAPHICS_FIXTURES) + "/../../../game/bmp/effect/" + name + ".png",
                std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            ASSERT_FALSE(bytes.str().empty()) << name;
            sandbox_.WriteFile(std::string("program/bmp/effect/") + name + ".png", bytes.str());
        }
    }
};

// What the sample shows of Ruri's song and of the stairs: the flower light standing on
// the ground, the leaves of the mending song falling beside it and notes springing up.
TEST_F(SampleSongDrawTest, TheSongsNotesAndLeavesBesideTheStairsLight) {
    D3D_SetView({0, 6, -14}, {0, 3, 0}, {0, 1, 0});
    EffectRequest light;
    light.id = 402;
    light.position = {-4, 0, 2};
    light.power = 4;
    std::shared_ptr<CEffect> held = PlayEffect(light);
    ASSERT_NE(held, nullptr);
    EffectRequest leaves;
    leaves.id = 392;
    leaves.position = {3, 0, 0};
    leaves.power = 2.5f;
    leaves.param1 = 7;
    PlayEffect(leaves);
    // With param1 at -1 the cells of these notes are random, so changing how many draws are made
    // before them, or in what order, can alter the picture being compared.
    for (int i = 0; i < 5; ++i) {
        EffectRequest note;
        note.id = 598;
        note.position = {3, 2, 0};
        note.power = 1.6f;
        note.param1 = -1;
        PlayEffect(note);
    }
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(0.6), "song_and_stairs_light.png", 3, 24));
}

}  // namespace leaf_flower_notes_test
}  // namespace effects_test
