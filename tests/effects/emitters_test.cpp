// Smoke, streak and explosion emitters: the interval rule, how long they emit, and
// the pieces they throw out.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effects/basic/explode_emitters.h"
#include "effects/basic/smoke_emitters.h"
#include "effects/runtime/effect_random.h"
#include "tests/effects/recipe_fixture.h"

namespace effects_test {
namespace emitters_test {

namespace d3d = platform::d3d;
using d3d::Vector3;
using efEffect::CConcentrate;
using efEffect::CExplode;
using efEffect::CSmoke;
using efEffect::CSmokeBall;

// Adds one helper to the recipe fixture. The tests drive time with Frame and read what was thrown
// out from pieces_, which keeps growing across frames until a test clears it.
class EmitterTest : public RecipeTest {
protected:
    // Frames of dt until the effect leaves the list; the time it left at.
    static double RunOut(const CEffect& effect, double dt, int limit = 1000) {
        // Registration is checked before each frame, so an effect that has already left costs no
        // step. The limit only stops the loop: an effect that never ends returns whatever time it
        // has reached, and the caller's comparison fails instead of the test hanging.
        for (int i = 0; i < limit && effect.registered(); ++i) Frame(dt);
        return effect.time;
    }
};

// Each row is built, given its first update and then one long frame. An emitter that threw out at
// most one piece per frame would fail every row.
TEST_F(EmitterTest, EmittersSpawnEveryPieceDueInAFrameAndNoneAtTheirFirstUpdate) {
    struct Case {
        const char* name;
        // A plain function pointer, so the effect is made inside the loop and only one emitter is
        // in the list at a time.
        std::shared_ptr<CEffect> (*make)();
        size_t per_long_frame;  // pieces due in a frame of 0.1 s
    };
    const Case cases[] = {
        {"smoke",
         [] {
             // The cast fixes the lambda's return type. A lambda returning a shared_ptr to CSmoke
             // would not convert to the function pointer in Case. With an interval of 0.012 s, a
             // 0.1 s frame holds 0.1 / 0.012 = 8.3 intervals, hence 8 puffs.
             return std::static_pointer_cast<CEffect>(
                 NewEffect<CSmoke>(Vector3{0, 0, 0}, 4.0f, 0x80FFFFFF, nullptr, 0.012, 1.0f, 0.0f));
         },
         8},
        {"concentrate",
         [] {
             // One streak every 0.005 s makes 0.1 / 0.005 = 20 in the long frame.
             return std::static_pointer_cast<CEffect>(
                 NewEffect<CConcentrate>(Vector3{0, 0, 0}, 0x78FFFFFF, 5, 1.0, 0.005, 63.0f, 0.2f));
         },
         20},
        {"explode flat",
         [] {
             return std::static_pointer_cast<CEffect>(NewEffect<CExplode>(
                 Vector3{0, 0, 0}, CExplode::kNoRing, false, 0xFF969632, -1, false, 1.0, 3.0f, 2.0f));
         },
         4},
        {"explode spherical",
         [] {
             // Only the spherical flag differs from the row above, and it doubles the count from 4
             // to 8.
             return std::static_pointer_cast<CEffect>(NewEffect<CExplode>(
                 Vector3{0, 0, 0}, CExplode::kNoRing, true, 0xFF969632, -1, false, 1.0, 3.0f, 2.0f));
         },
         8},
        {"smoke ball",
         [] {
             return std::static_pointer_cast<CEffect>(NewEffect<CSmokeBall>(Vector3{0, 0, 0}));
         },
         5 * 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pieces_.clear();
        auto effect = c.make();
        EXPECT_EQ(effect->category, CEffect::kCategoryNoDraw);
        Frame(0.1);  // the first update runs with a step of 0
        EXPECT_TRUE(pieces_.empty());
        Frame(0.1);
        EXPECT_EQ(pieces_.size(), c.per_long_frame);
        // Most of these emitters still have time left after 0.1 s. Without the reset they would go
        // on emitting into the next row's count.
        ResetEffectRuntime();
    }
}

TEST_F(EmitterTest, WithoutAnIntervalNothingIsEmittedUntilTheEnd) {
    auto smoke = NewEffect<CSmoke>(Vector3{0, 0, 0}, 4.0f, 0x80FFFFFF, nullptr, 0.0, 1.0f, 0.0f);
    auto concentrate = NewEffect<CConcentrate>(Vector3{0, 0, 0}, 0x78FFFFFF, 5, 0.3, 0.0, 63.0f, 0.2f);
    // Both emitters step in the same frames. The streaks end at their 0.3 s while the smoke, which
    // lasts 0.6 s, is still listed, and the second run then carries the smoke on from there.
    EXPECT_NEAR(RunOut(*concentrate, 0.05), 0.3, 1e-9);
    EXPECT_TRUE(smoke->registered());
    EXPECT_NEAR(RunOut(*smoke, 0.05), 0.6, 1e-9);
    EXPECT_TRUE(pieces_.empty());

    // The 0.0 is the duration. The first update has a step of 0, yet time 0 already reaches that
    // duration, so a single frame removes the effect before any puff is made.
    auto quiet = NewEffect<CExplode>(Vector3{0, 0, 0}, 4.0f, false, 0xFF969632, -1, false, 0.0, 3.0f, 0.0f);
    Frame(0.1);
    EXPECT_FALSE(quiet->registered());
    EXPECT_EQ(quiet->puff_count, 0u);
}

TEST_F(EmitterTest, SmokePuffsFlyOutFromTheRingAndSlow) {
    auto smoke = NewEffect<CSmoke>(Vector3{1, 0, 0}, 4.0f, 0xFFC0C0C0, nullptr, 0.1, 1.0f, 0.0f);
    Frame(0);
    // Moves the emitter to just before a multiple of its 0.1 s interval. The next step of 0.07 s
    // ends at 0.32 s and crosses only 0.3, so exactly one puff comes out.
    smoke->time = 0.25;
    // Kept so that the random numbers used in the next frame can be drawn again below and the
    // puff's size worked out exactly.
    const xorshift128_state_t before = xorshift128_state();
    Frame(0.07);  // passes 0.3 s
    ASSERT_EQ(pieces_.size(), 1u);
    // The share of the 0.6 s life that has passed: 0.32 / 0.6 = 0.533. The distance, the speed and
    // the pull checked below all follow from it.
    const auto h = static_cast<float>(smoke->time / 0.6);
    {
        // The angle, then the two size draws in their order.
        const xorshift128_state_t after = xorshift128_state();
        xorshift128_state() = before;
        EffectRandomFloat();
        // Two declarators run left to right, so first is surely the earlier draw. Two calls inside
        // one expression would have no fixed order.
        const float first = EffectRandomFloat(), second = EffectRandomFloat();
        xorshift128_state() = after;
        const float p = (1.2f * 4 + 0.25f * 4 * h) * (0.6f + 0.4f * first) * (0.2f + 0.1f * second);
        EXPECT_FLOAT_EQ(pieces_[0].piece->start.size[0], p);
    }
    const CBillboard& puff = *pieces_[0].piece;
    EXPECT_EQ(pieces_[0].texture, "smoke");
    EXPECT_EQ(puff.layer, 2);
    EXPECT_TRUE(puff.depth_test);
    const float dx = puff.start.position[0] - 1, dz = puff.start.position[2];
    EXPECT_NEAR(std::hypot(dx, dz), 4 * h, 1e-4);
    const auto& motion = puff.channels[CBillboard::kPosition];
    // With h = 0.533 the root is 0.846, so the speed is (0.3 + 0.7 × 0.846) × 4 = 3.57. It falls
    // toward 0.3 × 4 = 1.2 as h nears 1, so later puffs fly slower.
    EXPECT_NEAR(std::hypot(motion.a[0], motion.a[2]), (0.3f + 0.7f * std::sqrt(1 - h * h)) * 4, 1e-3);
    EXPECT_NEAR(std::hypot(motion.b[0], motion.b[2]), std::pow(h, 1.5f), 1e-3);
    EXPECT_NEAR(motion.b[1], h * h * h * h, 1e-4);
    EXPECT_LT(motion.a[0] * motion.b[0], 0.0f);  // the pull works against the flight
    const auto& darken = puff.channels[CBillboard::kColour];
    EXPECT_EQ(darken.ease, &EaseSquare);
    EXPECT_GE(darken.a[0], 0.5f * 0xC0 / 255.0f);
    EXPECT_LT(darken.a[0], 0.8f * 0xC0 / 255.0f);
    EXPECT_EQ(darken.a[3], 1.0f);

    // A full burst at alpha 255: no puff's alpha wraps past 255.
    ResetEffectRuntime();
    pieces_.clear();
    auto opaque = NewEffect<CSmoke>(Vector3{0, 0, 0}, 4.0f, 0xFFC0C0C0, nullptr, 0.012, 1.0f, 0.0f);
    RunOut(*opaque, 1.0 / 60);
    ASSERT_EQ(pieces_.size(), 50u);
    // 204 is 0.8 × 255. An alpha pushed past 255 would lose its high bit in the colour and come
    // back as a small number, which this bound catches.
    for (const auto& p : pieces_) EXPECT_GE(p.piece->start.colour >> 24, 204u);
}

TEST_F(EmitterTest, SmokeBurstsStartPartWayIn) {
    auto burst = SpawnSmokeBurst({0, 0, 0}, 0x80FFFFFF, 4);
    EXPECT_EQ(burst->time, 0.2);
    Frame(0.1);
    EXPECT_TRUE(pieces_.empty());  // what fell before 0.2 s is never emitted
    Frame(0.005);
    ASSERT_EQ(pieces_.size(), 1u);
    const CBillboard& puff = *pieces_[0].piece;
    EXPECT_NEAR(std::hypot(puff.start.position[0], puff.start.position[2]), 4 * 0.205f / 0.6f, 1e-4);

    ResetEffectRuntime();
    pieces_.clear();
    const Vector3 drift{0, 0, 5};
    EXPECT_TRUE(SpawnSmokeBurstDrift({0, 0, 0}, 0x80FFFFFF, 2, &drift, 0));
    EXPECT_TRUE(SpawnSmokeBurstDrift({0, 0, 0}, 0xA0F0F0F0, 2, nullptr, 0));
    Frame(0);
    Frame(0.02);
    ASSERT_EQ(pieces_.size(), 2u);
    EXPECT_EQ(pieces_[0].piece->start.position[1], 0.5f);
    EXPECT_EQ(pieces_[1].piece->start.colour & 0xFFFFFF, 0xF0F0F0u);
    const auto& with = pieces_[0].piece->channels[CBillboard::kPosition];
    const auto& without = pieces_[1].piece->channels[CBillboard::kPosition];
    // The bursts draw separate angles. By the speed rule checked above, a puff of size 2 flies at
    // no more than 2 along z, so two of them differ by up to 4 around the drift of 5.
    EXPECT_NEAR(with.a[2] - without.a[2], 5.0f, 4.0f);  // carried along by the drift
    EXPECT_GT(with.a[2] - without.a[2], 1.0f);

    // The grey ring starts 0.4 s in: it emits for the last 0.2 s only.
    ResetEffectRuntime();
    pieces_.clear();
    SpawnGreySmokeRing({0, 0, 0}, 2);
    ASSERT_EQ(EffectList().size(), 1u);
    EXPECT_EQ(EffectList()[0].effect->time, 0.4);
    for (int i = 0; i < 60; ++i) Frame(0.01);
    EXPECT_GE(pieces_.size(), 13u);
    EXPECT_LE(pieces_.size(), 14u);
    EXPECT_EQ(pieces_[0].piece->start.position[1], 0.5f);
    EXPECT_EQ(pieces_[0].piece->start.colour & 0xFFFFFF, 0xF0F0F0u);
}

TEST_F(EmitterTest, SmokeBallAlternatesDarkAndLightAcrossFrames) {
    auto ball = NewEffect<CSmokeBall>(Vector3{0, 0, 0});
    Frame(0);
    Frame(0.03);  // one group
    Frame(0.05);  // two or three more
    Frame(0.05);
    ASSERT_EQ(pieces_.size() % 3, 0u);
    ASSERT_GE(pieces_.size(), 12u);
    for (size_t i = 0; i < pieces_.size(); ++i) {
        const uint32_t rgb = pieces_[i].piece->start.colour & 0xFFFFFF;
        // i / 3 is the group number: even groups are dark, odd ones light. Piece 3 opens group 1
        // and must be light even though it starts a new frame, so the alternation has to carry
        // over between frames.
        EXPECT_EQ(rgb, (i / 3) % 2 ? 0xF0F0F0u : 0xB4B4B4u) << i;
        EXPECT_EQ(pieces_[i].texture, "smoke_00");
    }
    const double end = RunOut(*ball, 0.05);  // the first update at or after 1 s
    EXPECT_GE(end, 1.0 - 1e-9);
    EXPECT_LT(end, 1.05);
}

TEST_F(EmitterTest, ConcentrateStreaksRadiateWithTheirAlpha) {
    NewEffect<CConcentrate>(Vector3{0, 0, 0}, 0xFFFFFFFF, 5, 0.15, 0.005, 63.0f, 0.2f);
    Frame(0);
    Frame(0.15);
    ASSERT_EQ(pieces_.size(), 30u);
    bool both_textures = false;
    for (const auto& p : pieces_) {
        const uint32_t alpha = p.piece->start.colour >> 24;
        EXPECT_GE(alpha, 200u);
        EXPECT_LE(alpha, 254u);
        EXPECT_EQ(p.piece->layer, 5);
        EXPECT_GE(p.piece->start.pivot[1], 1.1f);
        EXPECT_LE(p.piece->channels[CBillboard::kSize].a[1], 63.0f);
        both_textures |= p.texture != pieces_[0].texture;
    }
    EXPECT_TRUE(both_textures);
}

TEST_F(EmitterTest, ExplosionRingGrowsFourPuffsAtATimeAndEndsWithTheLast) {
    auto boom = SpawnExplosion({0, 0, 0}, 4);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef060", "ef061"}));
    EXPECT_DOUBLE_EQ(boom->duration, 0.4);
    EXPECT_EQ(boom->puff_size, 3.0f);
    EXPECT_EQ(boom->colour, 0xFF969632u);
    std::vector<size_t> counts;
    Frame(0);
    while (boom->registered() && counts.size() < 100) {
        Frame(1.0 / 60);
        // Only changes are noted, and frames before the first puff count as 0. A frame that
        // released two batches would show as a jump such as 4, 12 and fail the comparison.
        if (pieces_.size() != (counts.empty() ? 0 : counts.back())) counts.push_back(pieces_.size());
    }
    EXPECT_EQ(counts, (std::vector<size_t>{4, 8, 12, 16}));
    EXPECT_NEAR(boom->time, 0.4, 1.0 / 60);
    for (const auto& p : pieces_) {
        const uint32_t alpha = p.piece->start.colour >> 24;
        EXPECT_GE(alpha, 100u);
        EXPECT_LE(alpha, 199u);
        EXPECT_EQ(p.piece->group_mask, 0xFFFFFFFFu);
        EXPECT_EQ(p.piece->layer_mask, 0xFFFFFFFFu);
        EXPECT_FALSE(p.piece->depth_test);
        EXPECT_EQ(p.texture, "explo_00");
        // Within the ring's reach at the time it was made.
        EXPECT_LE(std::hypot(p.piece->start.position[0], p.piece->start.position[2]), 1.2f * 4 + 1e-4);
    }

    // Five times the size only doubles the duration, 0.4 to 0.8 s, and takes the puff size from 3
    // to 10.
    auto big = SpawnPurpleExplosion({0, 0, 0}, 20);
    EXPECT_DOUBLE_EQ(big->duration, 0.8);
    EXPECT_EQ(big->puff_size, 10.0f);
    EXPECT_EQ(big->colour, 0xFF643296u);
    EXPECT_EQ(SpawnRedExplosion({0, 0, 0}, 1)->colour, 0xFFC85032u);
}

TEST_F(EmitterTest, TransparentExplosionsStayTransparentAndInterfacePuffsJoinTheInterface) {
    // The flag is program-wide and is read while the effect is made, so it is raised just around
    // the construction and lowered before any frame runs.
    InterfaceEffectFlag = true;
    auto boom =
        NewEffect<CExplode>(Vector3{0, 0, 0}, CExplode::kNoRing, false, 0x00C85032, 1, true, 0.3, 3.0f, 2.0f);
    InterfaceEffectFlag = false;
    Frame(0);
    for (int i = 0; i < 10; ++i) Frame(0.05);  // interface effects step while the flag is set for them
    ASSERT_FALSE(pieces_.empty());
    for (const auto& p : pieces_) {
        // The colour passed in has a top byte of 0. The puffs must keep it and not take the alpha
        // of 100 to 199 that the opaque explosion's puffs get.
        EXPECT_EQ(p.piece->start.colour >> 24, 0u);
        EXPECT_EQ(p.piece->current.colour >> 24, 0u);
        EXPECT_EQ(p.piece->group_mask, CEffect::kGroupInterface);
        EXPECT_EQ(p.piece->layer_mask, 1u);
        EXPECT_TRUE(p.piece->depth_test);
        EXPECT_LE(std::hypot(p.piece->start.position[0], p.piece->start.position[2]), 2.0f);
    }
    EXPECT_FALSE(boom->registered());
}

}  // namespace emitters_test
}  // namespace effects_test
