// Status clouds and bubbles, magic squares and skill rings: their schedules, their
// ends and how an owner holds them.
#include "effects/basic/status_effects.h"

#include <cmath>

#include "effects/basic/smoke_emitters.h"
#include "tests/effects/elements_fixture.h"

namespace effects_test {
namespace status_effects_test {

using platform::d3d::Vector3;

using StatusTest = ElementsTest;

// Steps the status, magic square and skill effects through chosen frame lengths and checks the
// pieces they leave, their colours and when they end. Pieces stay recorded across frames, so
// counts are running totals unless an earlier count is subtracted. SetAlpha only marks an effect:
// zero asks for the end, a later non-zero withdraws it, and the next frame acts on it.
TEST_F(StatusTest, StatusRecipesBuildTheSmokeBurstOnlyWithASize) {
    SpawnBatStatusWhite({1, 0, 0}, 6);
    auto smokes = Live<efEffect::CSmoke>();
    ASSERT_EQ(smokes.size(), 1u);
    EXPECT_FLOAT_EQ(smokes[0]->position.y, 2);
    EXPECT_FLOAT_EQ(smokes[0]->spread, 2);
    EXPECT_FLOAT_EQ(smokes[0]->end_size, 6);
    EXPECT_DOUBLE_EQ(smokes[0]->time, 0.2);
    auto statuses = Live<efEffect::CBatStatus>();
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0]->bubble_colour, 0x5AFFFFFFu);
    EXPECT_EQ(statuses[0]->bubble_layer, 5);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef072", "ef098"}));

    ResetEffectRuntime();
    // The size of 0 leaves out the smoke, but the status itself is still made.
    SpawnBatStatus({0, 0, 0}, 0xA032C832, 0, 3, 0x7832C832, 5);
    EXPECT_TRUE(Live<efEffect::CSmoke>().empty());
    EXPECT_EQ(Live<efEffect::CBatStatus>().size(), 1u);
}

TEST_F(StatusTest, StatusEmitsCloudsThenBubblesAndEndsAt1_2s) {
    auto status = NewEffect<efEffect::CBatStatus>(Vector3{0, 0, 0}, 0xA0C83232u, 0x78C83232u, 2);
    const double end = RunOut(*status, 1.0 / 60);
    EXPECT_GE(end, 1.2);
    EXPECT_LT(end, 1.2 + 1.0 / 60);
    const size_t bubbles = Count("bubble_00");
    // 1/60 has no exact binary form, so the summed time can land on either side of a bubble's
    // moment near the end; both counts are right.
    EXPECT_TRUE(bubbles == 12 || bubbles == 13) << bubbles;
    // Each cloud is three puffs.
    EXPECT_EQ(pieces_.size() - bubbles, 17u * 3);
    // The second colour and the last constructor argument go to the bubbles.
    for (const auto& b : With("bubble_00")) {
        EXPECT_EQ(b.piece->layer, 2);
        EXPECT_EQ(b.piece->start.colour, 0x78C83232u);
        EXPECT_FALSE(b.piece->depth_test);
    }
}

TEST_F(StatusTest, MagicSquareTurnsWithItsTimeAndIsHeldBySetAlpha) {
    auto square = NewEffect<efEffect::CMagicSquare>(Vector3{0, 0, 0}, 2.0f, 0xFFFFFFFFu, 3.0f, 0.35);
    Frame(0);
    for (int i = 0; i < 3; ++i) Frame(0.1);
    const auto quads = With("s_ring0");
    ASSERT_EQ(quads.size(), 3u);
    // Quads one frame apart differ by 3 radians a second × 0.1 s = 0.3.
    EXPECT_NEAR(quads[1].piece->start.rotation - quads[0].piece->start.rotation, 0.3f, 1e-4);
    EXPECT_FLOAT_EQ(quads[0].piece->start.position[1], 0.3f);

    square->SetAlpha(255);
    // Runs on to 0.8 s, well past the duration of 0.35.
    for (int i = 0; i < 10; ++i) Frame(0.05);
    EXPECT_TRUE(square->registered()) << "held past its duration";
    square->SetAlpha(0);
    Frame(0.05);
    EXPECT_FALSE(square->registered());
}

TEST_F(StatusTest, SkillRingBuildsFourRingsAtItsSpeedAndEnds) {
    auto skill = NewEffect<efEffect::CSkill>(Vector3{0, 0, 0}, 1.0f, 2.0f, 0xFF32C8FFu, 2.0);
    Frame(0);
    std::vector<size_t> rings_per_frame;
    for (int i = 0; i < 4; ++i) {
        const size_t before = Count("circle_18");
        // Each step matches the ring period, so a frame makes exactly one ring.
        Frame(0.05);
        rings_per_frame.push_back(Count("circle_18") - before);
    }
    EXPECT_EQ(rings_per_frame, (std::vector<size_t>{1, 1, 1, 1}));
    // The last constructor argument, 2.0, is not a life in seconds: the effect is gone after 0.2
    // s.
    EXPECT_FALSE(skill->registered()) << "ends with its fourth ring, at 0.2 s";
    EXPECT_EQ(Count("effect06"), 20u) << "a streak every 0.01 s";
    // Streaks keep the ring's red, green and blue but take alpha 0x78 in place of 0xFF.
    for (const auto& s : With("effect06")) EXPECT_EQ(s.piece->start.colour, 0x7832C8FFu);

    auto held = NewEffect<efEffect::CSkill>(Vector3{0, 0, 0}, 1.0f, 2.0f, 0xFF32C8FFu, 1.0);
    // No frame runs between the two calls, so the request to end is withdrawn before an update can
    // see it.
    held->SetAlpha(0);
    held->SetAlpha(255);
    Frame(0.01);
    EXPECT_TRUE(held->registered()) << "a non-zero alpha clears the end again";
    held->SetAlpha(0);
    Frame(0.01);
    EXPECT_FALSE(held->registered());
}

}  // namespace status_effects_test
}  // namespace effects_test
