// The HUD's status panels as the facade's commands drive them through the cockpit:
// MP pips, number and flashes; the TP percentage; the DP boxes, number and slides;
// the floor number; the caption banner and its owners.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/hud/caption_drawer.h"
#include "battle/hud/cockpit.h"
#include "battle/hud/dp_drawer.h"
#include "battle/hud/mp_drawer.h"
#include "battle/hud/tp_drawer.h"
#include "menu/widget/image.h"
#include "tests/battle/actors_fixture.h"
#include "tests/data/rules_fixture.h"

namespace quenlow::battle_testing {
namespace status_panels_test {

using Interface::cockpit_t;

// Each test drives a HUD panel through the facade's commands, run by the fixture's Main and Sub,
// or directly through the drawer's own methods. Time moves only through Step and Run, so each
// expected alpha and position belongs to a known elapsed time.
class StatusPanels : public ActorsTest {
protected:
    void SetUp() override {
        // Must come before the base SetUp: the cast below is unchecked and takes the cockpit held
        // by the facade to be a cockpit_t.
        Interface::install_cockpit();
        ActorsTest::SetUp();
        cockpit = static_cast<cockpit_t*>(facade->implement->cockpit.get());
    }
    void TearDown() override {
        ActorsTest::TearDown();
        // cockpit_maker hands out a reference to shared state, so it is cleared once the base has
        // torn down, and later tests do not inherit this HUD.
        Interface::cockpit_maker() = nullptr;
    }
    // Writes the table, then drops the loaded btConfig so that later reads see the new values. The
    // tests call it before they make the panel that depends on them.
    void Config(const std::map<uint32_t, data_testing::ConfigValue>& values) {
        WriteData("btConfig", data_testing::ConfigDoc(values));
        btConfig.reset();
    }
    // The panel's children that are pictures, in drawing order.
    template <class P>
    static std::vector<widget::image_box_t*> Pictures(P& panel) {
        std::vector<widget::image_box_t*> out;
        panel.children.for_each([&](draw::node_t& n) {
            if (auto* box = dynamic_cast<widget::image_box_t*>(&n)) out.push_back(box);
        });
        return out;
    }
    static int32_t Number(const widget::image_text_t& text) {
        // Minus one marks a text without content, so a missing number cannot pass for a shown
        // zero.
        return text.content ? text.content->number : -1;
    }

    // Borrowed from the facade, which owns it; valid between SetUp and TearDown.
    cockpit_t* cockpit = nullptr;
};

// The expected values spread 1 to max - 1 evenly over 1 to 99: 1 + 98 * (tp - 1) / (max - 2). For
// 6/198 that is 1 + 98 * 5 / 196 = 3.5, rounded to 4. With a maximum of 2 there is a single inner
// value and no spread, and it gives 99. At or above the maximum the answer is 100, even when the
// maximum is 0.
TEST_F(StatusPanels, TpPercentageIsZeroOrHundredOnlyAtTheEnds) {
    struct case_t {
        int32_t tp, tp_max, percent;
    } cases[] = {
        {0, 100, 0}, {-4, 100, 0},  {100, 100, 100}, {120, 100, 100}, {5, 0, 100}, {1, 3, 1},
        {1, 2, 99},  {50, 100, 50}, {99, 100, 99},   {2, 100, 2},     {2, 198, 2},  // 1.5 rounds to even
        {4, 198, 2},                                                                // 2.5 rounds to even
        {6, 198, 4},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(Interface::tp_percentage(c.tp, c.tp_max), c.percent) << c.tp << "/" << c.tp_max;
}

TEST_F(StatusPanels, TpPanelAppearsOnItsFirstChangeAndRolls) {
    cockpit->tp_drawer = Interface::make_tp_drawer(*core, 50, 100, false);
    auto& tp = *cockpit->tp_drawer;
    // The same numbers as at creation are no change, so the hidden panel stays hidden.
    Main(facade->set_tp(50, 100, 1));
    EXPECT_EQ(tp.frame_box->alpha, 0.0);
    EXPECT_EQ(tp.number_text->alpha, 0.0);

    Main(facade->set_tp(30, 100, 1));
    EXPECT_EQ(tp.frame_box->alpha, 1.0);
    EXPECT_EQ(tp.number_text->alpha, 1.0);
    // One frame is enough to leave 50 but too short to reach 30, which proves the number rolls and
    // does not jump.
    Step(1.0 / 60.0);
    const int32_t between = Number(*tp.number_text);
    EXPECT_LT(between, 50);
    EXPECT_GT(between, 30);
    Run(2.0);
    EXPECT_EQ(Number(*tp.number_text), 30);

    // The loss overlay fades the number, not the frame.
    tp.loss_alpha = 0.0;
    // Setting loss_alpha alone changes nothing on screen here; update_loss carries it to the parts
    // that fade.
    tp.update_loss();
    EXPECT_EQ(tp.frame_box->alpha, 1.0);
    EXPECT_EQ(tp.number_text->alpha, 0.0);
}

TEST_F(StatusPanels, FloorPanelShowsAtLeastOne) {
    for (const auto& [floor, shown] : {std::pair{0, 1}, std::pair{-3, 1}, std::pair{12, 12}}) {
        auto panel = Interface::make_floor_drawer(*core, floor, true);
        EXPECT_EQ(Number(*panel->number_text), shown);
        EXPECT_EQ(panel->frame_box->alpha, 1.0);
        EXPECT_EQ(panel->number_text->alpha, 1.0);
    }
    auto hidden = Interface::make_floor_drawer(*core, 3, false);
    EXPECT_EQ(hidden->frame_box->alpha, 0.0);
    EXPECT_EQ(hidden->number_text->alpha, 0.0);
}

TEST_F(StatusPanels, MpPipsFollowAtOnceWhileTheNumberRolls) {
    cockpit->mp_drawer = Interface::make_mp_drawer(*core, 3, 5, true);
    auto& mp = *cockpit->mp_drawer;
    ASSERT_EQ(mp.pips.size(), 5u);
    // Pips zigzag: x is 109 + 11 * i, and y is 9 for even indices and 21 for odd ones.
    const float xs[] = {109, 120, 131, 142, 153}, ys[] = {9, 21, 9, 21, 9};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(mp.pips[i]->position.x, xs[i]) << i;
        EXPECT_EQ(mp.pips[i]->position.y, ys[i]) << i;
    }
    EXPECT_EQ(mp.label->alpha, 1.0);
    EXPECT_EQ(Number(*mp.mp_text), 3);
    // Kept to tell by identity whether a later command rebuilt the pips or left them alone.
    const auto first_pip = mp.pips[0];

    // Unchanged numbers keep the pips.
    Sub(facade->set_mp(3, 5, true));
    EXPECT_EQ(mp.pips[0], first_pip);

    // The value and the pips change inside the command, although the maximum is still 5. Only the
    // text lags, still reading 3 until time passes.
    Sub(facade->set_mp(5, 5, false));
    EXPECT_EQ(mp.value, 5);
    EXPECT_NE(mp.pips[0], first_pip);
    EXPECT_EQ(Number(*mp.mp_text), 3);
    Run(1.0);
    EXPECT_EQ(Number(*mp.mp_text), 5);

    // A negative maximum counts as none; the value follows it.
    Sub(facade->set_mp(4, -2, false));
    EXPECT_TRUE(mp.pips.empty());
    EXPECT_EQ(mp.value, 0);
    Run(1.0);
    EXPECT_EQ(Number(*mp.mp_text), 0);

    // The loss overlay fades pips and number, not the label.
    Sub(facade->set_mp(1, 2, false));
    mp.loss_alpha = 0.0;
    mp.update_loss();
    for (const auto& pip : mp.pips) EXPECT_EQ(pip->alpha, 0.0);
    EXPECT_EQ(mp.mp_text->alpha, 0.0);
    EXPECT_EQ(mp.label->alpha, 1.0);
}

TEST_F(StatusPanels, AFlashGrowsFadesAndEndsItself) {
    cockpit->mp_drawer = Interface::make_mp_drawer(*core, 2, 4, true);
    auto& mp = *cockpit->mp_drawer;
    const size_t before = Pictures(mp).size();
    // With four pips, index 7 still follows the pip layout: x = 109 + 11 * 7 = 186, and y = 21
    // because 7 is odd.
    Sub(facade->flash_mp_pip(7));  // outside the pips: drawn at that index's place
    auto pictures = Pictures(mp);
    ASSERT_EQ(pictures.size(), before + 1);
    // The flash is added as the last child, so it is the last picture found.
    widget::image_box_t* flash = pictures.back();
    EXPECT_EQ(flash->position.x, 186.0f);
    EXPECT_EQ(flash->position.y, 21.0f);
    EXPECT_EQ(flash->alpha, 1.0);

    Step(0.1875);
    EXPECT_FLOAT_EQ(flash->scale.x, 2.5f);
    EXPECT_DOUBLE_EQ(flash->alpha, 0.5);
    Step(0.1875, false);  // steps that do not run leave it
    EXPECT_FLOAT_EQ(flash->scale.x, 2.5f);
    // Running time is now 0.1875 + 0.5625 = 0.75 seconds, the paused step not counted. The flash
    // has removed itself, so only the count is checked and the old pointer is left alone.
    Step(0.5625);
    EXPECT_EQ(Pictures(mp).size(), before);
}

TEST_F(StatusPanels, DpBoxesStepBackAsStagesFill) {
    auto panel = Interface::make_dp_drawer(*core, 1.0);
    panel->set_maximum(30);
    EXPECT_EQ(panel->stage_size, 10);
    // Segment index is stage * 3 + part, so 4 is the middle part of stage 1. That stage starts at
    // 10, and its thirds are cut to whole numbers: 10 + 10 / 3 = 13 and 10 + 20 / 3 = 16.
    EXPECT_EQ(panel->segments[4]->minimum, 13);
    EXPECT_EQ(panel->segments[4]->maximum, 16);
    struct case_t {
        int32_t dp;
        int32_t stage;
    } cases[] = {{0, 0}, {10, 0}, {11, 1}, {20, 1}, {21, 2}, {30, 2}};
    for (const case_t& c : cases) {
        panel->set_dp(c.dp, true);
        Step(1.0 / 60.0);
        for (int32_t i = 0; i < 3; ++i) {
            const double a = i <= c.stage ? 1.0 : 0.0;
            EXPECT_EQ(panel->stage_boxes[i]->alpha, a) << c.dp << " box " << i;
            EXPECT_EQ(panel->segments[i * 3 + 2]->alpha, a) << c.dp << " box " << i;
            EXPECT_EQ(panel->segments[i * 3]->value, c.dp);
        }
        EXPECT_EQ(Number(*panel->number_text), c.dp);
    }
    // Stage 2: the front box at the base point, the older ones back and smaller.
    const float places[3][3] = {{91, 22, 0.8f}, {77, 17, 0.9f}, {63, 11, 1.0f}};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(panel->stage_boxes[i]->position.x, places[i][0]) << i;
        EXPECT_EQ(panel->stage_boxes[i]->position.y, places[i][1]) << i;
        EXPECT_EQ(panel->stage_boxes[i]->scale.x, places[i][2]) << i;
        EXPECT_EQ(panel->segments[i * 3 + 1]->position.x, places[i][0]) << i;
        EXPECT_EQ(panel->segments[i * 3 + 1]->scale.y, places[i][2]) << i;
    }
    // The loss overlay fades boxes, segments and number; the title stays.
    panel->loss_alpha = 0.25;
    panel->update_loss();
    EXPECT_EQ(panel->stage_boxes[2]->alpha, 0.25);
    EXPECT_EQ(panel->number_text->alpha, 0.25);
    EXPECT_EQ(panel->title_box->alpha, 1.0);
}

TEST_F(StatusPanels, DpCommandKeepsTheValueAndClampsWhatThePanelShows) {
    Main(facade->set_dp(7, false));
    EXPECT_EQ(cockpit->dp_value, 7);  // kept while no panel exists

    Config({{41, 50}});
    auto panel = Interface::make_dp_drawer(*core, 1.0);
    panel->set_maximum(30);
    cockpit->dp_drawer = panel;
    // The cockpit keeps the raw 45, while the panel stops at its maximum of 30 and shows 30 * 100
    // / 50 = 60.
    Main(facade->set_dp(45, false));
    EXPECT_EQ(cockpit->dp_value, 45);
    Run(2.0);
    EXPECT_EQ(panel->level.shown, 30.0);
    EXPECT_EQ(Number(*panel->number_text), 60);  // 30 of a base of 50
    // Below zero the level stops at 0, which is still stage 0, so the first box remains visible.
    Main(facade->set_dp(-5, false));
    Run(2.0);
    EXPECT_EQ(panel->level.shown, 0.0);
    EXPECT_EQ(panel->stage_boxes[0]->alpha, 1.0);
}

TEST_F(StatusPanels, DpWithoutStagesOrPercentageBaseShowsTheFirstBoxAndNoNumber) {
    Config({{41, 0}});
    auto panel = Interface::make_dp_drawer(*core, 1.0);
    // Three stages out of 2 leave a whole-number stage size of 0, so stage_of must answer 0
    // without dividing by it.
    panel->set_maximum(2);
    EXPECT_EQ(panel->stage_size, 0);
    panel->set_dp(2, true);
    Step(1.0 / 60.0);
    EXPECT_EQ(panel->level.shown, 2.0);
    EXPECT_EQ(panel->stage_of(2), 0);
    EXPECT_EQ(panel->stage_boxes[0]->alpha, 1.0);
    EXPECT_EQ(panel->stage_boxes[1]->alpha, 0.0);
    // Empty ranges would draw full: the segments stay hidden.
    EXPECT_EQ(panel->segments[0]->alpha, 0.0);
    EXPECT_EQ(panel->number_text->alpha, 0.0);
}

TEST_F(StatusPanels, DpPanelSlidesInAndOutAndEndsItself) {
    std::weak_ptr<Interface::dp_drawer_t> weak;
    {
        auto panel = Interface::make_dp_drawer(*core, 1.0);
        weak = panel;
    }
    ASSERT_FALSE(weak.expired());  // the core owns it
    // The test's own reference keeps the panel readable after the core has let it go; the weak
    // pointer shows at the end that no other owner is left.
    auto panel = weak.lock();
    EXPECT_EQ(panel->position.x, -300);
    panel->show(false);
    // A timer of -1 means no timed hide is pending, so the panel stays after sliding in.
    EXPECT_EQ(panel->hide_timer, -1.0);
    Run(1.5);
    EXPECT_FALSE(panel->slide);
    EXPECT_EQ(panel->position.x, 0);

    // A timed hide waits, then slides out and removes the panel.
    panel->hide_timer = 0.1;
    Run(0.05);
    EXPECT_FALSE(panel->slide);
    Run(0.1);
    ASSERT_TRUE(panel->slide);
    EXPECT_TRUE(panel->slide->remove_when_done);
    Run(1.5);
    EXPECT_FALSE(panel->registered());
    panel.reset();
    EXPECT_TRUE(weak.expired());
}

TEST_F(StatusPanels, CaptionsStayWhileTheirOwnersLive) {
    cockpit->caption_drawer = Interface::make_caption_drawer(*core);
    auto& caption = *cockpit->caption_drawer;
    auto first = std::make_shared<int>(1), second = std::make_shared<int>(2);
    // The owner travels as a weak pointer, so showing a caption does not keep its owner alive. The
    // resets below depend on that.
    auto show = [&](const char* text, std::weak_ptr<void> owner, bool at_once = false) {
        Sub(facade->show_caption(counted_string_t::from_cstr(text), std::move(owner), at_once));
    };
    show("", first);  // the null text shows nothing
    EXPECT_TRUE(caption.entries.empty());
    EXPECT_EQ(caption.state, Interface::caption_drawer_t::hidden);

    show("B1F", first);
    EXPECT_EQ(caption.state, Interface::caption_drawer_t::fading_in);
    ASSERT_TRUE(caption.text);
    EXPECT_EQ(caption.text->text, "B1F");
    Step(0.25);
    EXPECT_DOUBLE_EQ(caption.band->alpha, 0.5);
    // A newer caption replaces the text during the fade-in without restarting it: 0.25 + 0.125 +
    // 0.125 still completes the half second.
    show("B2F", second);
    EXPECT_EQ(caption.text->text, "B2F");
    // An owner gone during the fade-in: its caption stays until the fade-in ends.
    second.reset();
    Step(0.125);
    EXPECT_EQ(caption.text->text, "B2F");
    Step(0.125);
    // Then the older caption comes back at once.
    EXPECT_EQ(caption.state, Interface::caption_drawer_t::shown);
    EXPECT_EQ(caption.text->text, "B1F");
    EXPECT_EQ(caption.band->alpha, 1.0);

    first.reset();
    // The step that finds the last owner gone also starts the fade-out and spends its own time on
    // it, so alpha is already at half.
    Step(0.25);
    EXPECT_EQ(caption.state, Interface::caption_drawer_t::fading_out);
    EXPECT_DOUBLE_EQ(caption.band->alpha, 0.5);
    Step(0.25);
    EXPECT_EQ(caption.state, Interface::caption_drawer_t::hidden);
    EXPECT_FALSE(caption.text);
    EXPECT_FALSE(caption.halves[0]);

    // At once: shown at full alpha and gone in the step its owner is found gone.
    auto third = std::make_shared<int>(3);
    show("B3F", third, true);
    EXPECT_EQ(caption.band->alpha, 1.0);
    // A step of zero length still looks at the owners, and a living one keeps the caption shown.
    Step(0.0);
    EXPECT_EQ(caption.state, Interface::caption_drawer_t::shown);
    third.reset();
    // A hundredth of a second is far too short for the half-second fade, so hidden here proves an
    // at-once caption skips it.
    Step(0.01);
    EXPECT_EQ(caption.state, Interface::caption_drawer_t::hidden);
    EXPECT_EQ(caption.band->alpha, 0.0);
}

}  // namespace
}  // namespace quenlow::battle_testing
