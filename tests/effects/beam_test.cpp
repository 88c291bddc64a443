// The beam trail: v coordinates, overflow, fading by alpha or width, children and
// owner-driven beams.
#include "effects/runtime/beam.h"

#include <memory>

#include "effects/runtime/effect_view.h"
#include "tests/effects/recording_device.h"

namespace effects_test {
namespace beam_test {

namespace d3d = platform::d3d;
using d3d::Vector3;

// Puts the camera ten units in front of the origin, looking along +z. The view is refreshed
// afterwards so that it matches the new camera before a test draws.
class BeamTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        device_.LookAt({0, 0, -10}, {0, 0, 0});
        EffectView::Refresh();
    }
    // A small billboard for use as a child. It is returned as a unique_ptr because AddChild takes
    // the child over.
    static std::unique_ptr<CBillboard> Glow(double life) {
        BillboardDesc desc;
        const float uv[4] = {0, 0, 1, 1};
        desc.Set({0, 0, 0}, 0.5f, 0.5f, 0xFFFFFFFF, uv, 0);
        return std::make_unique<CBillboard>(life, desc, 5);
    }
};

// The v step per unit of length is the width of the texture column over the full width of the
// ribbon, which keeps the texture in proportion. The first case gives 1 / (2 * 0.5) = 1, the
// second 0.25 / (2 * 2) = 0.0625.
TEST_F(BeamTest, VCoordinatesFollowLengthWidthAndTextureColumn) {
    struct Case {
        float u0, u1, half_width, per_unit;
    };
    for (const Case c : {Case{0, 1, 0.5f, 1.0f}, Case{0.75f, 1, 2, 0.0625f}}) {
        auto beam = NewEffect<CEffectBeam>(0xFFFFFFFFu, true, 0.2, c.half_width, 0.0f);
        beam->u0 = c.u0;
        beam->u1 = c.u1;
        for (float x : {0.0f, 1.0f, 2.0f}) beam->AddPoint({x, 0, 0});
        EXPECT_FLOAT_EQ(beam->v[0], 0);
        EXPECT_FLOAT_EQ(beam->v[1], c.per_unit);
        EXPECT_FLOAT_EQ(beam->v[2], 2 * c.per_unit);
        // MoveHead shifts the newest point instead of adding one, and its v has to be measured
        // again from the point before it.
        beam->MoveHead({4, 0, 0});
        EXPECT_FLOAT_EQ(beam->v[2], 4 * c.per_unit);  // 3 units on from point 1
        beam->Unregister();
    }
}

// The trail holds 129 points and last is the index of the newest, or -1 when there are none.
// Adding 130 pushes out the point at x = 0 and moves the rest down by one.
TEST_F(BeamTest, AFullTrailDropsItsOldestPoint) {
    auto beam = NewEffect<CEffectBeam>(0xFFFFFFFFu, true, 0.2, 0.5f, 0.0f);
    beam->MoveHead({9, 9, 9});  // nothing on an empty trail
    EXPECT_EQ(beam->last, -1);
    for (int i = 0; i < 130; ++i) beam->AddPoint({static_cast<float>(i), 0, 0});
    EXPECT_EQ(beam->last, 128);
    EXPECT_EQ(beam->points[0].x, 1);
    EXPECT_EQ(beam->points[128].x, 129);
    // Only the difference is compared, so the check holds whatever v the first point has after the
    // shift.
    EXPECT_FLOAT_EQ(beam->v[128] - beam->v[127], 1);
}

TEST_F(BeamTest, EndsOnceEveryPointFadedAndChildrenEnded) {
    auto beam = NewEffect<CEffectBeam>(0xFFFFFFFFu, true, 0.2, 0.5f, 1.0f);
    std::weak_ptr<CEffectBeam> weak = beam;
    beam->AddPoint({0, 0, 0});
    beam->AddPoint({1, 0, 0});
    beam->AddChild(Glow(0.3));
    // From here the effect list alone keeps the beam alive, so the weak pointer expires as soon as
    // the list lets go of it.
    beam.reset();
    CEffect::UpdateAll(0);
    // At exactly 0.2 the points still count as alive; they are found expired one step later. By
    // then v has scrolled by 0.2 from its laid value of 1.
    for (int i = 0; i < 4; ++i) CEffect::UpdateAll(0.05);  // the points reach 0.2
    ASSERT_FALSE(weak.expired());
    EXPECT_FLOAT_EQ(weak.lock()->v[1], 1.2f);  // scrolled 1 unit a second
    CEffect::UpdateAll(0.05);                  // expired now, the glow still runs
    ASSERT_FALSE(weak.expired());
    EXPECT_TRUE(weak.lock()->spent_points);
    CEffect::UpdateAll(0.05);  // the glow ends at 0.3 and its entry is nulled
    ASSERT_FALSE(weak.expired());
    // The ended child leaves a null entry behind, so the size is still 1. It takes one more step
    // for the list to empty and the beam to end.
    EXPECT_EQ(weak.lock()->children.size(), 1u);
    CEffect::UpdateAll(0.05);  // an all-null list empties; the beam is spent
    EXPECT_TRUE(weak.expired());
}

// The second constructor argument chooses the fade: true lowers the alpha, false narrows the
// ribbon. Each point gives two neighbouring vertices, so point i is found at 2i and 2i + 1.
TEST_F(BeamTest, FadesByAlphaOrByWidth) {
    auto by_alpha = NewEffect<CEffectBeam>(0xC0FFFFFFu, true, 0.2, 0.5f, 0.0f);
    by_alpha->AddPoint({-2, 0, 0});
    CEffect::UpdateAll(0);
    CEffect::UpdateAll(0.05);
    by_alpha->AddPoint({0, 0, 0});
    by_alpha->AddPoint({2, 0, 0});
    by_alpha->Draw();
    ASSERT_EQ(device_.draws.size(), 1u);
    const auto& a = device_.draws[0].screen;
    ASSERT_EQ(a.size(), 6u);
    EXPECT_EQ(a[0].diffuse >> 24, 0u);     // laid down at time 0
    EXPECT_EQ(a[2].diffuse >> 24, 0x60u);  // at 0.05: half
    EXPECT_EQ(a[2].diffuse & 0xFFFFFF, 0xFFFFFFu);
    // Past the fade time of 0.2, age alone decides: a point aged 0.05 keeps the full 0xC0 and one
    // aged 0.15 is down to half, 0x60.
    by_alpha->time = 0.3;  // older than the fade time: by each point's own age
    by_alpha->ages[1] = 0.05;
    by_alpha->ages[2] = 0.15;
    device_.draws.clear();
    by_alpha->Draw();
    EXPECT_EQ(device_.draws[0].screen[2].diffuse >> 24, 0xC0u);
    EXPECT_EQ(device_.draws[0].screen[4].diffuse >> 24, 0x60u);

    auto by_width = NewEffect<CEffectBeam>(0xFFFFFFFFu, false, 0.2, 0.5f, 0.0f);
    by_width->AddPoint({-2, 0, 0});
    by_width->AddPoint({0, 0, 0});
    by_width->AddPoint({2, 0, 0});
    // The width left is 1 - 0.15 / 0.2 = 0.25 of the full one, while the colour stays untouched.
    by_width->ages[0] = 0.15;
    device_.draws.clear();
    by_width->Draw();
    const auto& w = device_.draws[0].screen;
    const float young = w[4].y - w[5].y, old = w[0].y - w[1].y;
    EXPECT_NEAR(old, young / 4, 1e-3);  // a quarter as wide
    EXPECT_EQ(w[0].diffuse, 0xFFFFFFFFu);
}

// A single point makes no ribbon, so both draws come from the one real child: first at full size,
// then as a core at three quarters of it. The null child is skipped.
TEST_F(BeamTest, OnePointDrawsOnlyTheChildrenAtTheHeadTwice) {
    auto beam = NewEffect<CEffectBeam>(0xFFFFFFFFu, true, 0.2, 0.5f, 0.0f);
    beam->depth_test = false;
    beam->AddPoint({1, 2, 0});
    beam->AddChild(Glow(1.0));
    beam->AddChild(nullptr);
    beam->Draw();
    ASSERT_EQ(device_.draws.size(), 2u);
    EXPECT_EQ(device_.draws[0].primitives, 2u);
    // The beam's own depth_test applies to its children as well.
    EXPECT_EQ(device_.draws[0].z_enable, 0u);
    const auto& full = device_.draws[0].screen;
    const auto& core = device_.draws[1].screen;
    EXPECT_NEAR(core[1].x - core[0].x, 0.75f * (full[1].x - full[0].x), 1e-3);
    EXPECT_NEAR((full[0].x + full[1].x) / 2, (core[0].x + core[1].x) / 2, 1e-3);  // both at the head
    // Drawing moves the child to the head at (1, 2, 0). The new position stays, but the smaller
    // core size must not, or the child would shrink with every draw.
    EXPECT_EQ(beam->children[0]->current.position[1], 2.0f);
    EXPECT_EQ(beam->children[0]->current.size[0], 0.5f);  // the size put back
    EXPECT_EQ((device_.stage_states[{0, d3d::tss::kColorOp}]), 0u);
    EXPECT_EQ(device_.render_states[d3d::rs::kZEnable], 1u);
    // The core was drawn with the colour quadrupled.
    bool quadrupled = false;
    // The colour operation is already put back when Draw returns, so the quadrupling can only be
    // found in the log of calls.
    for (const auto& c : device_.calls) quadrupled |= c == "tss 0 1 6";
    EXPECT_TRUE(quadrupled);
}

// The fourth point lies at z = -20, behind the camera at -10. The three points before it make two
// segments of two triangles each, the two after it one segment, and nothing bridges the gap.
TEST_F(BeamTest, ClippedPointsSplitTheRibbon) {
    auto beam = NewEffect<CEffectBeam>(0xFFFFFFFFu, true, 0.2, 0.5f, 0.0f);
    for (const Vector3& p : {Vector3{-3, 0, 0}, Vector3{-2, 0, 0}, Vector3{-1, 0, 0}, Vector3{0, 0, -20},
                             Vector3{1, 0, 0}, Vector3{2, 0, 0}})
        beam->AddPoint(p);
    beam->Draw();
    ASSERT_EQ(device_.draws.size(), 2u);
    EXPECT_EQ(device_.draws[0].primitives, 4u);
    EXPECT_EQ(device_.draws[1].primitives, 2u);
}

// An owner keeps the beam outside the list and steps and draws it itself.
TEST_F(BeamTest, OwnerDrivenBeamStaysWithItsOwner) {
    auto beam = NewEffect<CEffectBeam>(0xFFFFFFFFu, false, 0.1, 0.5f, 0.0f);
    beam->flags |= CEffect::kKeptByOwner;
    beam->Unregister();
    EXPECT_EQ(EffectCategoryCount(5), 0);
    beam->AddPoint({0, 0, 0});
    beam->AddPoint({1, 0, 0});
    int steps = 0;
    while (!beam->spent() && steps < 10) {
        // Update does not move the clock on, so an owner that drives the beam adds to time first.
        // The limit of 10 steps keeps the loop from running forever if the beam never ends.
        beam->time += 0.05;
        beam->Update(0.05);
        ++steps;
    }
    EXPECT_EQ(steps, 3);  // ages 0.05, 0.1, then counted expired
}

}  // namespace beam_test
}  // namespace effects_test
