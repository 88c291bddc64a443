// The panel bases: the rolling number and the sliding, self-removing panel.
#include "battle/hud/widgets_drawer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core.h"

namespace quenlow::battle_testing {
namespace widgets_drawer_test {

using Interface::display_value_t;
using Interface::movable_widgets_drawer_t;

TEST(DisplayValue, FirstSetShowsAtOnceThenRollsWithoutOvershoot) {
    display_value_t v;
    EXPECT_TRUE(v.set_display_target(100, false));
    EXPECT_EQ(v.shown, 100.0);
    EXPECT_FALSE(v.moving);

    // A later set rolls: about 474 units a second at a gap of 100.
    EXPECT_FALSE(v.set_display_target(0, false));
    EXPECT_TRUE(v.moving);
    EXPECT_TRUE(v.approach_display_value(0.01));
    EXPECT_NEAR(v.shown, 100.0 - std::pow(100.0, 0.75) * 0.15, 1e-9);
    int steps = 0;
    double last = v.shown;
    while (v.moving && steps < 1000) {
        v.approach_display_value(1.0 / 60.0);
        EXPECT_LE(v.shown, last);
        EXPECT_GE(v.shown, 0.0);
        last = v.shown;
        ++steps;
    }
    EXPECT_EQ(v.shown, 0.0);
    EXPECT_FALSE(v.approach_display_value(1.0));

    // A change within the same whole number reports nothing; a gap under 1 snaps.
    v.shown = 0.2;
    v.moving = true;
    v.target = 5;
    EXPECT_FALSE(v.approach_display_value(0.001));  // 0.2 → 0.25
    EXPECT_TRUE(v.approach_display_value(0.1));     // → 3.x
    v.shown = 4.5;
    EXPECT_TRUE(v.approach_display_value(0.0));
    EXPECT_EQ(v.shown, 5.0);
    EXPECT_FALSE(v.moving);

    // Immediate: the next step snaps and reports.
    EXPECT_TRUE(v.set_display_target(50, true));
    EXPECT_TRUE(v.moving);
    EXPECT_TRUE(v.approach_display_value(0.0));
    EXPECT_FALSE(v.moving);
    // Setting the value it already shows does not move.
    EXPECT_FALSE(v.set_display_target(50, false));
    EXPECT_FALSE(v.moving);
}

class MovablePanel : public ::testing::Test {
protected:
    void SetUp() override { core = make_pre_shared<core::core_t>(); }
    void Step(double dt, bool running = true) {
        inputter::state_t s;
        s.raw_step = dt;
        s.step = running ? dt : 0.0;
        s.running = running;
        core->advancers.for_each(s);
    }
    platform::d3d::Vector2 Drawn(const movable_widgets_drawer_t& p) {
        const auto& m = *p.bone;
        return {m.m[3][0], m.m[3][1]};
    }
    std::shared_ptr<core::core_t> core;
};

TEST_F(MovablePanel, SlidesEasingOutAndRemovesItselfOnArrival) {
    std::weak_ptr<movable_widgets_drawer_t> weak =
        make_pre_shared<movable_widgets_drawer_t>(core.get(), platform::d3d::Vector2{-300, 50});
    // The core owns it and draws it at the panel key.
    auto panel = weak.lock();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->registered());
    EXPECT_EQ(static_cast<draw::node_t&>(*panel).priority(), 0x7FFF800B);
    EXPECT_EQ(Drawn(*panel).x, -300.0f);
    panel->move_to({0, 50}, false, false);
    EXPECT_EQ(panel->position.x, 0.0f);
    Step(0.1, false);  // not running: nothing
    EXPECT_EQ(Drawn(*panel).x, -300.0f);
    Step(0.01);
    // min(300, sqrt(300) × 0.01 × 50) ≈ 8.66: the whole-unit translation follows.
    EXPECT_FLOAT_EQ(Drawn(*panel).x, static_cast<float>(-300.0 + std::sqrt(300.0) * 0.5));
    for (int i = 0; i < 120 && panel->slide; ++i) Step(1.0 / 60.0);
    EXPECT_FALSE(panel->slide);
    EXPECT_EQ(Drawn(*panel).x, 0.0f);

    // Sliding out with removal: the panel ends itself when it arrives.
    panel->move_to({-300, 50}, false, true);
    panel.reset();
    Step(1.0 / 60.0);
    EXPECT_FALSE(weak.expired());
    for (int i = 0; i < 120 && !weak.expired(); ++i) Step(1.0 / 60.0);
    EXPECT_TRUE(weak.expired());
}

TEST_F(MovablePanel, ImmediateMovesJumpAndARemovalEndsAtTheNextStep) {
    auto panel = make_pre_shared<movable_widgets_drawer_t>(core.get(), platform::d3d::Vector2{0, 10});
    panel->move_to({40, 60}, false, false);
    Step(0.01);
    // An immediate move drops the running slide.
    panel->move_to({5, 6}, true, false);
    EXPECT_FALSE(panel->slide);
    EXPECT_EQ(Drawn(*panel).x, 5.0f);
    EXPECT_EQ(Drawn(*panel).y, 6.0f);
    // The same place without removal records nothing.
    panel->move_to({5, 6}, false, false);
    EXPECT_FALSE(panel->slide);

    panel->move_to({5, 6}, true, true);
    EXPECT_TRUE(panel->registered());
    Step(0.0);
    EXPECT_FALSE(panel->registered());
    // Still held here: a second arrival does not try to remove it again.
    panel->move_to({9, 9}, true, true);
    Step(0.0);
    EXPECT_FALSE(panel->slide);
}

}  // namespace
}  // namespace quenlow::battle_testing
