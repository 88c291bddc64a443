// The fire spiral and its speed, the byako barrage, the wind flares and their two
// channel operations, and what every effect leaves behind when the list is destroyed
// at its first update, in mid-life and while its owner holds it.
#include "effects/classes/fire_spiral.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "effects/basic/explode_emitters.h"
#include "effects/basic/screen_fade.h"
#include "effects/classes/byako.h"
#include "effects/classes/explosions.h"
#include "effects/classes/fire_effects.h"
#include "effects/elements/special_fire.h"
#include "effects/runtime/billboard_variants.h"
#include "graphics/d3d_texture.h"
#include "tests/effects/installed_classes_fixture.h"
#include "tests/graphics/golden.h"

namespace effects_test {
namespace fire_spiral_test {

namespace d3d = platform::d3d;
using d3d::Vector3;

// Plays effects by number and reads delays, positions and sizes from the live effects and the
// recorded pieces, calls the flare and channel functions directly, then checks what is left after
// the effect list is destroyed. An effect that has yet to start has a negative time, so −2.0 means
// it begins two seconds later. pieces_ shares ownership of what it records, so it is cleared
// between plays that count pieces. The ownership tests rely on weak pointers, use counts and the
// number of free slots.
class FireSpiralTest : public InstalledModelsTest {
protected:
    // The start times of the fires, latest start first.
    static std::vector<double> FireTimes() {
        std::vector<double> times;
        for (auto* f : AliveEffects<efEffect::CFire>()) times.push_back(f->time);
        // Sorted from the largest value down so that the lists of two plays can be compared entry
        // by entry.
        std::sort(times.begin(), times.end(), std::greater<>());
        return times;
    }
};

TEST_F(FireSpiralTest, AtTwiceTheSpeedTheSpiralPlaysInHalfTheTimeWithItsLivesKept) {
    Play(428, 1);
    const std::vector<double> slow = FireTimes();
    std::vector<double> slow_rings;
    for (CBillboard* ring : Pieces("wind_00")) {
        slow_rings.push_back(ring->time);
        EXPECT_DOUBLE_EQ(ring->life, 0.7);
        // The rings do not share one start: their delays are spread between 2.0 and 2.2 s.
        EXPECT_LE(ring->time, -2.0);
        EXPECT_GT(ring->time, -2.2);
    }
    ASSERT_EQ(slow.size(), 102u);
    ASSERT_EQ(slow_rings.size(), 20u);
    CEffect::DestroyAll();
    pieces_.clear();
    // The second play has to draw the same random numbers as the first, otherwise ring i of one
    // would not match ring i of the other to 1e-12.
    xorshift128_state() = kRecipeSeed;
    Play(661, 1);
    const std::vector<double> fast = FireTimes();
    ASSERT_EQ(fast.size(), slow.size());
    // Only the waiting time is halved: a fire due at 2.0 s comes at 1.0 s, while the ring life
    // below stays 0.7.
    for (size_t i = 0; i < fast.size(); ++i) EXPECT_NEAR(fast[i], slow[i] / 2, 1e-12) << i;
    const auto rings = Pieces("wind_00");
    ASSERT_EQ(rings.size(), slow_rings.size());
    for (size_t i = 0; i < rings.size(); ++i) {
        EXPECT_NEAR(rings[i]->time, slow_rings[i] / 2, 1e-12);
        EXPECT_DOUBLE_EQ(rings[i]->life, 0.7);
    }
    // Nothing clears the sound record between the two plays, so this is one sound for each.
    EXPECT_EQ(Played("ef077"), 2u);
}

TEST_F(FireSpiralTest, TheSpiralWindsFromOppositeSidesToItsCentreWhereOnlyThatPairHasEmbers) {
    Play(428, 2);
    auto fires = AliveEffects<efEffect::CFire>();
    ASSERT_EQ(fires.size(), 102u);
    // Made in pairs, outermost first: the first two stand 46 apart across P.
    const Vector3 p{0, 1, 0};
    EXPECT_NEAR(fires[0]->position.z - p.z, 46, 1e-4);
    EXPECT_NEAR(fires[1]->position.z - p.z, -46, 1e-4);
    EXPECT_NEAR(fires[0]->position.x, 0, 1e-4);
    int32_t with_embers = 0;
    for (auto* f : fires) {
        // Fires without embers are passed over. Those that have them must lie at the centre and
        // start at 2.0 s, and the total of two shows that one pair out of 51 has them.
        if (f->ember_count == 0) continue;
        ++with_embers;
        EXPECT_EQ(f->ember_count, 36);
        EXPECT_NEAR(f->position.x, 0, 1e-5);
        EXPECT_NEAR(f->position.z, 0, 1e-5);
        EXPECT_NEAR(f->time, -2.0, 1e-12);
        EXPECT_FLOAT_EQ(f->flame_size, 10);
    }
    EXPECT_EQ(with_embers, 2);
}

TEST_F(FireSpiralTest, TheRingsAddTwentyFourFiresAroundAFastSpiral) {
    Play(662, 1);
    auto fires = AliveEffects<efEffect::CFire>();
    ASSERT_EQ(fires.size(), 102u + 24u);
    // The ring fires follow the 102 of the spiral, eight to a ring. Whole-number division finds
    // the ring: i = 110 gives 8 / 8 + 1 = 2, so a radius of 12 and a start at 1.2 + 0.3 = 1.5 s.
    for (size_t i = 102; i < fires.size(); ++i) {
        const auto k = static_cast<double>((i - 102) / 8 + 1);
        EXPECT_NEAR(fires[i]->time, -(1.2 + 0.15 * k), 1e-12);
        EXPECT_NEAR(std::hypot(fires[i]->position.x, fires[i]->position.z), 6 * k, 1e-4);
        EXPECT_EQ(fires[i]->ember_count, 24);
    }
    EXPECT_NEAR(fires[100]->time, -1.0, 1e-12);  // the spiral's centre at speed 2
}

TEST_F(FireSpiralTest, TheBarrageMakesThirtyPairsWhoseBeamsDoNotScaleWithThePower) {
    for (const float power : {1.0f, 3.0f}) {
        Play(429, power);
        auto beams = AliveEffects<efEffect::CByako>();
        auto blasts = AliveEffects<efEffect::CExplosion>();
        ASSERT_EQ(beams.size(), 60u);
        ASSERT_EQ(blasts.size(), 30u);
        EXPECT_EQ(Pieces("ball_05").size(), 30u);
        // Beams come in pairs that share a start, hence i / 2: beam 7 belongs to pair 3 and starts
        // at 0.225 + 1.0 = 1.225 s. A beam runs 5 across and 20 down to height 1 at both powers;
        // its thickness alone follows the power.
        for (size_t i = 0; i < beams.size(); ++i) {
            const Vector3 from = beams[i]->start_point, to = beams[i]->end_point;
            EXPECT_NEAR(from.x - to.x, 5, 1e-4);
            EXPECT_NEAR(from.y - to.y, 20, 1e-4);
            EXPECT_NEAR(from.z - to.z, 0, 1e-4);
            EXPECT_NEAR(to.y, 1, 1e-6);
            EXPECT_LE(std::hypot(to.x, to.z), 20.0001);
            EXPECT_FLOAT_EQ(beams[i]->size, 2 * power);
            EXPECT_NEAR(beams[i]->time, -(0.075 * static_cast<double>(i / 2) + 1.0), 1e-12);
        }
        for (size_t i = 0; i < blasts.size(); ++i) {
            EXPECT_FLOAT_EQ(blasts[i]->size, 8 * power);
            // A blast follows its pair of beams by 0.1 s, 1.1 against 1.0.
            EXPECT_NEAR(blasts[i]->time, -(0.075 * static_cast<double>(i) + 1.1), 1e-12);
        }
        // Beams and blasts of the first power would otherwise still be alive and be counted with
        // those of the second.
        CEffect::DestroyAll();
        pieces_.clear();
    }
}

TEST_F(FireSpiralTest, WindFlaresMakeTwoOrThreePiecesAStepAndNothingWithoutACount) {
    struct Case {
        int32_t count;
        float glow;
        size_t pieces;
    };
    // A step makes two pieces and a third when there is a glow: 3 × 3 = 9 with it, 5 × 2 = 10
    // without. A count of zero or less makes nothing.
    for (const Case c : {Case{0, 3.2f, 0}, Case{-4, 3.2f, 0}, Case{3, 3.2f, 9}, Case{5, 0, 10}}) {
        pieces_.clear();
        effect_classes::SpawnWindFlare({0, 0, 0}, 0xC8C85032u, 1, c.count, c.glow);
        EXPECT_EQ(pieces_.size(), c.pieces) << c.count << " " << c.glow;
        for (const auto& p : pieces_) {
            // Called directly, the flare makes plain billboards; played as number 443 further
            // down, its nine pieces are CPrimitive objects instead.
            EXPECT_EQ(dynamic_cast<CPrimitive*>(p.piece.get()), nullptr);
            EXPECT_FALSE(p.piece->depth_test);
        }
    }
    pieces_.clear();
    effect_classes::SpawnWindFlare({0, 0, 0}, 0xC8C85032u, 1, 1, 0);
    ASSERT_EQ(pieces_.size(), 2u);
    EXPECT_EQ(pieces_[1].piece->start.colour, 0x50C85032u);  // alpha 200 × 0.4
    pieces_.clear();
    Play(443, 1);
    ASSERT_EQ(pieces_.size(), 9u);
    for (const auto& p : pieces_) EXPECT_NE(dynamic_cast<CPrimitive*>(p.piece.get()), nullptr);
    EXPECT_EQ(pieces_[1].piece->start.colour, 0x50C85032u);

    // The big flare: two rings, five steps of three, and streaks gathering for the
    // floats 0.15 s and 0.005 s as doubles.
    pieces_.clear();
    Play(442, 2);
    EXPECT_EQ(Pieces("circle_04").size(), 2u);
    EXPECT_EQ(Pieces("wind_00").size(), 15u);
    const auto gathering = AliveEffects<efEffect::CConcentrate>();
    ASSERT_EQ(gathering.size(), 1u);
    // Compared exactly: 0.15f widened to double is about 0.150000006, so a duration kept as the
    // double 0.15 would not match.
    EXPECT_EQ(gathering[0]->duration, static_cast<double>(0.15f));
    EXPECT_EQ(gathering[0]->interval, static_cast<double>(0.005f));
    EXPECT_FLOAT_EQ(gathering[0]->height, 18);
}

TEST(FireSpiralChannels, TheFlareSizeMovesInTwoStagesAndItsTurnStopsEarly) {
    const float start[2] = {1, 1}, a[2] = {2, 2}, b[2] = {0.2f, 4};
    struct Case {
        double t;
        float size;
    };
    // b holds the split and the final size. 0.2 of the 0.6 s life puts the split at 0.12 s: the
    // size goes from 1 to 2 before it and from 2 to 4 after it. At 0.36 s the second stage is
    // (0.36 − 0.12) / 0.48 = half done, which gives 3.
    for (const Case c : {Case{0, 1}, Case{0.06, 1.5f}, Case{0.12, 2}, Case{0.36, 3}, Case{0.6, 4}}) {
        float out[2];
        effect_classes::TweenVec2TwoStage(out, start, c.t, 0.6, EaseLinear, a, b);
        EXPECT_NEAR(out[0], c.size, 1e-4) << c.t;
        EXPECT_NEAR(out[1], c.size, 1e-4) << c.t;
    }
    const float from = 0, to = 2, until = 0.2f;
    // Here the expected size stands for the scalar. The move to 2 takes 0.2 of the life, 0.12 s,
    // so 0.06 s is halfway and 0.5 s is well into the hold.
    for (const Case c : {Case{0, 0}, Case{0.06, 1}, Case{0.12, 2}, Case{0.5, 2}}) {
        float out = -1;
        effect_classes::TweenScalarLerpUntil(&out, &from, c.t, 0.6, EaseLinear, &to, &until);
        EXPECT_NEAR(out, c.size, 1e-4) << c.t;
    }
    // The curve sees the clamped time: a curve past 1 does not overshoot the hold.
    const float zero = 0;
    float held = -1;
    // With an end fraction of 0 there is no time to move in, and the result must be the target,
    // not a division by zero. Starting held at −1 would reveal a value that was never written.
    effect_classes::TweenScalarLerpUntil(&held, &from, 0.5, 0.6, EaseLinear, &to, &zero);
    EXPECT_FLOAT_EQ(held, 2);
}

// An effect taken out alone releases what it holds: the stone its mesh, the special fire
// its hit area while it brings the field back to full light.
TEST_F(FireSpiralTest, TheSpecialFireAndTheStoneReleaseWhatTheyHoldWhenTakenOut) {
    auto stone = NewEffect<efEffect::CCatasStone>("effect\\space_stone01", Vector3{1, 1, 1}, Vector3{0, 0, 0},
                                                  2.0f, 1.0f, 1.0);
    // The fake service keeps a strong pointer to the last map it made. It has to go, or the map
    // would outlive the stone whatever the stone did.
    models_.last.reset();
    ASSERT_EQ(models_.made.size(), 1u);
    EXPECT_FALSE(models_.made[0].expired());
    // Unregister takes the effect out of the list and the reset drops the test's own pointer; the
    // map can expire only once both are gone.
    stone->Unregister();
    stone.reset();
    EXPECT_TRUE(models_.made[0].expired());
    EXPECT_TRUE(AliveEffects<efEffect::CFieldFade>().empty());

    auto fire = NewEffect<efEffect::CSpecialFire>(Vector3{0, 0, 0}, 1.0f, 0.0f);
    Frame(0);
    Frame(0.5);  // fire balls under way
    const std::weak_ptr<CEffect> watched = fire;
    fire->Unregister();
    fire.reset();
    EXPECT_TRUE(watched.expired());
    // The stone left no fade behind, so the one found here comes from taking out the special fire:
    // to level 1 over one second, without delay.
    const auto fades = AliveEffects<efEffect::CFieldFade>();
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_DOUBLE_EQ(fades[0]->duration, 1.0);
    EXPECT_FLOAT_EQ(fades[0]->target_level, 1.0f);
    EXPECT_DOUBLE_EQ(fades[0]->delay, 0.0);
    CEffect::DestroyAll();
    // As many free slots as slots means that the list is empty.
    EXPECT_EQ(EffectList().size(), EffectFreeSlots().size());
}

// Every number played, then the list destroyed at the three moments: nothing the
// effects made or loaded outlives them, and an effect handed back lives only as long
// as its owner holds it.
TEST_F(FireSpiralTest, DestroyAllLeavesNothingOfAnyNumberAtAnyMoment) {
    enum Moment { kFirstUpdate, kMidLife, kHeld };
    for (const Moment moment : {kFirstUpdate, kMidLife, kHeld}) {
        for (int32_t id = 1; id <= 711; ++id) {
            pieces_.clear();
            models_.made.clear();
            std::shared_ptr<CEffect> held = Play(id, 1);
            // Except in the held round, the list is left to keep the effect alive. A number that
            // hands nothing back leaves held empty, and the later checks on it still pass.
            if (moment != kHeld) held.reset();
            Frame(0);
            if (moment != kFirstUpdate)
                for (int i = 0; i < 15; ++i) Frame(1.0 / 30);
            // The held effect is left out because the test still owns it; in the other rounds held
            // is empty and the whole list is watched.
            std::vector<std::weak_ptr<CEffect>> watched;
            for (const auto& slot : EffectList())
                if (slot.effect && slot.effect != held) watched.push_back(slot.effect);
            CEffect::DestroyAll();
            // What the shared cache keeps would look like something left by an effect, so it is
            // emptied before the checks.
            EffectResourceCache::Global().Clear();
            ASSERT_EQ(EffectList().size(), EffectFreeSlots().size()) << id;
            // Camera users and category counts must be back at zero while held is still owned, so
            // the release has to come from DestroyAll and cannot wait for the destructor.
            EXPECT_EQ(EffectCamera::Get().users, 0) << id;
            for (int32_t c = 0; c < CEffect::kCategoryCount; ++c) EXPECT_EQ(EffectCategoryCount(c), 0) << id;
            for (const auto& w : watched) EXPECT_TRUE(w.expired()) << id;
            const std::weak_ptr<CEffect> was_held = held;
            held.reset();
            EXPECT_TRUE(was_held.expired()) << id;
            models_.last.reset();
            for (const auto& m : models_.made) EXPECT_TRUE(m.expired()) << id;
            // A use count of 1 means that pieces_ itself is the last owner of the piece.
            for (const auto& p : pieces_) EXPECT_EQ(p.piece.use_count(), 1) << id << " " << p.texture;
        }
    }
}

}  // namespace fire_spiral_test
}  // namespace effects_test

namespace effects_test {
namespace fire_spiral_test {

// Writes picture files before the draw tests run so that effects have textures to load. Without
// any, the registry would not grow and the comparison of its size would prove nothing.
class FireSpiralDrawTest : public InstalledDrawTest {
protected:
    void SetUp() override {
        InstalledDrawTest::SetUp();
        for (const char* name : {"smoke_00", "ball_03", "explo_16", "circle_04", "circle_11", "ball_02",
                                 "magic_00", "hit1", "star_00", "spark_00"})
            WriteTexture(name, false);
    }
};

// With pictures to load, every number destroyed at the three moments gives back every
// texture it loaded, through its pieces and through its holders.
TEST_F(FireSpiralDrawTest, DestroyAllGivesBackEveryTextureOfAnyNumberAtAnyMoment) {
    // Taken after the fixture has set up, so textures that exist from the start are part of the
    // baseline.
    const size_t before = TextureRegistry().size();
    int32_t loading = 0;  // numbers that held a texture when the list went
    for (const int32_t steps : {0, 15, -15}) {
        for (int32_t id = 1; id <= 711; ++id) {
            EffectRequest r;
            r.id = id;
            r.position = {0, 1, 0};
            r.power = 1;
            std::shared_ptr<CEffect> held = PlayEffect(r);
            if (steps >= 0) held.reset();  // a negative count keeps the handed-back one held
            CEffect::UpdateAll(0);
            for (int32_t i = 0; i < std::abs(steps); ++i) CEffect::UpdateAll(1.0 / 30);
            // Has to be read before DestroyAll, while the effects still hold their textures.
            loading += TextureRegistry().size() > before ? 1 : 0;
            CEffect::DestroyAll();
            EffectResourceCache::Global().Clear();
            held.reset();
            // Stops at the first mismatch, since a texture left over would also upset the count
            // for the numbers that follow.
            ASSERT_EQ(TextureRegistry().size(), before) << id << " after " << steps << " steps";
        }
    }
    // Guards against an empty success: of the 3 × 711 rounds, more than 300 must really have held
    // a texture when the list was destroyed.
    EXPECT_GT(loading, 300);
}

TEST_F(FireSpiralDrawTest, FireSpiralAtItsCentreFire) {
    WriteTexture("circle_18", true);
    WriteTexture("effect09", false);
    D3D_SetView({0, 40, -50}, {0, 0, 0}, {0, 1, 0});
    Play(428, 0.5f);
    // The centre pair of 428 starts at 2.0 s, so at 2.3 s the picture shows it 0.3 s into its
    // burning.
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(2.3), "fire_spiral_428.png", 3, 24));
}

}  // namespace fire_spiral_test
}  // namespace effects_test
