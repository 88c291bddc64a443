// The player panel and the companion panels: rolling HP numbers and gauges, clamps,
// the low colour, the loss fade, faces and levels through the facade's commands;
// companion panels placed once per frame in their sort order with the DP panel above
// them, sliding in and out.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "battle/actors/panel_commands.h"
#include "battle/hud/battle_presentation.h"
#include "battle/hud/cockpit.h"
#include "battle/hud/dp_drawer_base.h"
#include "battle/hud/pc_drawer.h"
#include "battle/hud/vl_drawer.h"
#include "menu/widget/image.h"
#include "menu/widget/image_text.h"
#include "menu/widget/shapes.h"
#include "tests/battle/actors_fixture.h"
#include "tests/data/rules_fixture.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/graphics_fixture.h"

namespace quenlow::battle_testing {
namespace hud_panels_test {

using Interface::cockpit_t;
using Interface::pc_drawer_t;
using Interface::vl_drawer_t;

// The DP panel as the companion panels drive it: shown at (0, 50), hidden to the left.
class FakeDp : public Interface::dp_drawer_base_t {
public:
    // Starts at the same off-screen spot that hide() moves to, so the first show(false) has a way
    // to slide in from the left.
    FakeDp(const std::shared_ptr<FakeDp>& self, core::core_t* core)
        : dp_drawer_base_t(self, core, {-300.0f, 50.0f}) {}
    // A panel that is no longer registered cannot be brought back. For a registered one, the timer
    // goes to -1, which cancels a delayed hide still counting down, because advance() counts only
    // while the timer is above 0.
    void show(bool at_once) override {
        if (!registered()) return;
        hide_timer = -1.0;
        move_to({0, 50}, at_once, false);
    }
    // Setting the timer to 0 keeps advance() from calling hide() again on later steps. It is
    // cleared even for an unregistered panel, which then has nothing to move. The last argument of
    // move_to is true here and false in show(); the tests expect the panel to be unregistered once
    // this move ends.
    void hide(bool at_once) override {
        hide_timer = 0.0;
        if (registered()) move_to({-300, 50}, at_once, true);
    }
    // Keeps the number as given and ignores the second argument, so a test can read it back
    // without waiting for any rolling.
    void set_dp(int32_t dp, bool) override { value = dp; }
    void update_loss() override {}
    void advance(const inputter::state_t& state) override {
        // The countdown sits inside the condition, so a paused state or a timer at 0 or below
        // leaves it untouched. With 0.1 left and steps of 0.06, the first leaves 0.04 and the
        // second reaches -0.02, which starts the hide. The base class advances afterwards, in the
        // same step.
        if (state.running && hide_timer > 0.0 && (hide_timer -= state.step) <= 0.0) hide(false);
        movable_widgets_drawer_t::advance(state);
    }
    // Stays at -1 until set_dp() is called, so a panel that was never given a number differs from
    // one showing 0.
    int32_t value = -1;
};

// Reads the translation row of the panel's matrix, which is where the panel is drawn now.
// `position` is where it is heading, so the two differ while a panel slides.
float DrawnY(const Interface::movable_widgets_drawer_t& p) {
    return p.bone->m[3][1];
}
float DrawnX(const Interface::movable_widgets_drawer_t& p) {
    return p.bone->m[3][0];
}

// Runs the real cockpit and its panels with only the DP panel replaced by FakeDp. Tests act
// through facade commands, advance time with Step() or Run(), and then read the widgets directly.
class HudPanels : public ActorsTest {
protected:
    // Both makers must be in place before the base SetUp, since the facade's cockpit is expected
    // to be a cockpit_t by the time it is cast below.
    void SetUp() override {
        Interface::install_cockpit();
        saved_dp_ = Interface::dp_drawer_maker();
        Interface::dp_drawer_maker() = [this](core::core_t* c, double) {
            auto dp = make_pre_shared<FakeDp>(c);
            // Only a weak reference is kept, so counting the panels made does not keep one alive
            // and hide a leak from the expiry checks.
            dp_made.push_back(dp);
            return dp;
        };
        ActorsTest::SetUp();
        // Faces: record 5 shows "battle\ch007"; other ids have no record.
        Records({With([](auto& s) { s.id = 5, s.number = 7; }),
                 With([](auto& s) { s.id = 600, s.number = 8; }),
                 With([](auto& s) { s.id = 601, s.number = 9; }), With([](auto& s) { s.id = 602; })});
        // The cast is unchecked and holds because install_cockpit() chose the cockpit's type. The
        // pointer owns nothing: it is good only as long as the facade's implementation keeps its
        // cockpit.
        cockpit = static_cast<cockpit_t*>(facade->implement->cockpit.get());
    }
    // The base goes first, while the makers still stand. The DP maker captures this fixture, so it
    // has to be replaced before the fixture is destroyed.
    void TearDown() override {
        ActorsTest::TearDown();
        Interface::cockpit_maker() = nullptr;
        Interface::dp_drawer_maker() = saved_dp_;
    }
    // Makes the panel for record 5 at level 12, with only the first of the three values (HP) set.
    // The reference points into cockpit->pc_drawer, so it must not be used after that pointer is
    // reset.
    pc_drawer_t& Pc(double hp = 80, double max_hp = 100) {
        cockpit->create_panels(5, 12, {hp, 0, 0}, {max_hp, 0, 0}, 1);
        return *cockpit->pc_drawer;
    }
    // Gives -1 for a text without content, so a missing number never passes for a shown 0.
    static int32_t Number(const widget::image_text_t& t) { return t.content ? t.content->number : -1; }
    // Looks up by the valet's record id. cockpit->find_valet_drawer() takes the unit id instead:
    // unit 11 and valet 601 name the same panel in the tests below.
    std::shared_ptr<vl_drawer_t> Panel(int32_t valet) { return cockpit->find_valet_drawer_by_valet(valet); }
    // Adds a companion at level 3 with a maximum of 60 HP. The panel can be found straight away
    // but is placed only by the next step or by relocate_valets().
    void AddValet(int32_t unit, int32_t valet, Interface::valet_order_t order = {0, false}, double hp = 50) {
        Main(facade->add_valet_cockpit(unit, valet, 3, hp, 60, order.rank, order.trailing));
    }
    // Null once the panel is gone. The cast holds because SetUp makes FakeDp the only kind of DP
    // panel here. The result is an owning reference, which a test must drop before it checks that
    // the panel has expired.
    std::shared_ptr<FakeDp> Dp() { return std::static_pointer_cast<FakeDp>(cockpit->dp_drawer.lock()); }

    cockpit_t* cockpit = nullptr;
    std::vector<std::weak_ptr<FakeDp>> dp_made;
    // The maker in force before SetUp, put back by TearDown.
    Interface::dp_drawer_maker_t saved_dp_;
};

// The dungeon screen's HUD, like the camp, makes the menu windows made from then on
// frost what lies behind them.
TEST_F(HudPanels, TheHudTurnsOnTheFrostedWindows) {
    const bool saved = widget::game_scene_flag;
    // The flag is global and may already be true, so it is cleared first; otherwise the check
    // would pass without the maker doing anything.
    widget::game_scene_flag = false;
    const auto made = Interface::cockpit_maker()(*facade->implement);
    EXPECT_TRUE(widget::game_scene_flag);
    // Reached even when the check above fails, since EXPECT does not leave the test, so other
    // tests get the flag back as it was.
    widget::game_scene_flag = saved;
}

TEST_F(HudPanels, PlayerHpShowsFirstAtOnceThenRollsOrJumps) {
    pc_drawer_t& pc = Pc(80, 100);
    EXPECT_EQ(Number(*pc.hp_text), 80);
    EXPECT_EQ(Number(*pc.max_text), 100);
    EXPECT_EQ(pc.max_text->content->prefix, 10);
    EXPECT_EQ(pc.gauge->value, 80.0);
    EXPECT_EQ(pc.gauge->maximum, 100.0);
    EXPECT_EQ(pc.background->alpha, 1.0);
    ASSERT_TRUE(pc.face);
    EXPECT_EQ(Number(*pc.level_text), 12);

    // Rolling: the number passes through values between, never overshooting.
    Main(facade->set_pc_hp(20, 100, false));
    // The command only sets the target. What is shown changes with the next step.
    EXPECT_EQ(Number(*pc.hp_text), 80);
    Step(1.0 / 60.0);
    const int32_t first = Number(*pc.hp_text);
    EXPECT_LT(first, 80);
    EXPECT_GT(first, 20);
    // The gauge takes the same whole number as the text, not the fraction in between, so the two
    // never disagree on screen.
    EXPECT_EQ(pc.gauge->value, first);
    Run(2.0);
    EXPECT_EQ(Number(*pc.hp_text), 20);
    // At once: the next step jumps.
    Main(facade->set_pc_hp(90, 100, true));
    // A step of no length is enough because a jump takes no time, but a step is still needed to
    // bring the new value to the widgets.
    Step(0.0);
    EXPECT_EQ(Number(*pc.hp_text), 90);

    // Clamps: above the maximum, and below 0 with a maximum under 1.
    struct Case {
        double hp, max_hp;
        int32_t shown, shown_max;
    };
    // 120 of 100 is cut to 100. For -5 of 0 the maximum is raised to 1 and the HP to 0, so the
    // gauge never has a maximum of 0. NaN ends at the same lower bounds, 0 and 1.
    for (const Case c : {Case{120, 100, 100, 100}, Case{-5, 0, 0, 1}, Case{NAN, NAN, 0, 1}}) {
        Main(facade->set_pc_hp(c.hp, c.max_hp, true));
        Step(0.0);
        EXPECT_EQ(Number(*pc.hp_text), c.shown) << c.hp;
        EXPECT_EQ(Number(*pc.max_text), c.shown_max) << c.hp;
        EXPECT_EQ(pc.gauge->maximum, c.shown_max) << c.hp;
    }
}

TEST_F(HudPanels, LowColourFollowsTheRollingValue) {
    // Without btConfig 25 the gauge never turns.
    pc_drawer_t& plain = Pc(1, 100);
    EXPECT_EQ(plain.gauge->color, 0xFF36C100u);

    // The entry is a share of the maximum: 0.25 of 100 puts the limit at 25. The limit itself
    // still counts as normal, so 25 keeps the usual colour and 24 is the first low value.
    WriteData("btConfig", data_testing::ConfigDoc({{25, 0.25}}));
    // Drops the table already read, so that the next use reads the file just written.
    btConfig.reset();
    pc_drawer_t& pc = Pc(100, 100);
    EXPECT_EQ(pc.gauge->color, 0xFF36C100u);
    Main(facade->set_pc_hp(0, 100, false));
    bool seen_low_at = false;
    // Ends when the number comes to rest; the cap of 200 steps, about 3.3 seconds, keeps a roll
    // that never ends from hanging the test.
    for (int i = 0; i < 200 && pc.hp.moving; ++i) {
        Step(1.0 / 60.0);
        const bool low = pc.gauge->color == 0xFFF2BE17u;
        EXPECT_EQ(low, Number(*pc.hp_text) < 25) << Number(*pc.hp_text);
        seen_low_at |= low;
    }
    // Without this the loop could pass having compared only values above the limit, or having run
    // no step at all.
    EXPECT_TRUE(seen_low_at);
}

TEST_F(HudPanels, LossAlphaHidesNumbersAndGaugeOnly) {
    pc_drawer_t& pc = Pc();
    // Setting the alpha alone changes no widget; update_loss() carries it over to the parts that
    // fade.
    pc.loss_alpha = 0.0;
    pc.update_loss();
    for (double a : {pc.hp_text->alpha, pc.max_text->alpha, pc.gauge->alpha, pc.frame->alpha})
        EXPECT_EQ(a, 0.0);
    for (double a : {pc.background->alpha, pc.face->alpha, pc.level_label->alpha, pc.level_text->alpha})
        EXPECT_EQ(a, 1.0);

    // The companion panel fades the same parts.
    AddValet(10, 600);
    Step(0.0);
    auto vl = Panel(600);
    ASSERT_TRUE(vl);
    vl->loss_alpha = 0.0;
    vl->update_loss();
    for (double a : {vl->hp_text->alpha, vl->max_text->alpha, vl->gauge->alpha, vl->frame->alpha})
        EXPECT_EQ(a, 0.0);
    for (double a : {vl->background->alpha, vl->level_text->alpha}) EXPECT_EQ(a, 1.0);
}

TEST_F(HudPanels, FaceAndLevelCommands) {
    pc_drawer_t& pc = Pc();
    auto old_face = std::weak_ptr<widget::image_box_t>(pc.face);
    // A unit without a record: an empty face slot and a visible background.
    Main(Interface::make_set_pc_face_command(*facade, 77));
    EXPECT_FALSE(pc.face);
    // The panel has to let go of the old picture, not merely hide it.
    EXPECT_TRUE(old_face.expired());
    EXPECT_EQ(pc.background->alpha, 1.0);
    Main(Interface::make_set_pc_face_command(*facade, 5));
    EXPECT_TRUE(pc.face);
    Main(facade->set_pc_level(13));
    EXPECT_EQ(Number(*pc.level_text), 13);

    // Without a player panel the commands do nothing.
    cockpit->pc_drawer.reset();
    // From here on `pc` refers to a panel the cockpit has given up and must not be used.
    Main(facade->set_pc_level(14));
    Main(facade->set_pc_hp(1, 2, true));
}

TEST_F(HudPanels, CompanionsOfOneFrameArePlacedTogetherUnderTheDpPanel) {
    // Set before there is a DP panel. The one made by the relocation must pick it up, as the check
    // for 7 below shows.
    cockpit->dp_value = 7;
    AddValet(10, 600);
    AddValet(11, 601);
    // Nothing is placed before the core's next advance pass.
    ASSERT_TRUE(Panel(600));
    // Until it is placed, a new panel waits above the top edge of the screen, so it cannot be seen
    // in a wrong row.
    EXPECT_EQ(DrawnY(*Panel(600)), -100.0f);
    EXPECT_TRUE(dp_made.empty());
    Step(1.0 / 60.0);
    // Two companions were added but share one relocation, so the DP maker runs once.
    ASSERT_EQ(dp_made.size(), 1u);
    auto dp = Dp();
    EXPECT_EQ(dp->position.y, 50.0f);
    EXPECT_EQ(dp->position.x, 0.0f);
    EXPECT_EQ(dp->value, 7);
    // New panels slide in from the left along their rows.
    EXPECT_EQ(Panel(600)->position.y, 78.0f);
    EXPECT_EQ(Panel(601)->position.y, 104.0f);
    EXPECT_EQ(DrawnY(*Panel(600)), 78.0f);
    EXPECT_LT(DrawnX(*Panel(600)), 0.0f);
    Run(1.5);
    EXPECT_EQ(DrawnX(*Panel(601)), 0.0f);
    EXPECT_EQ(cockpit->find_valet_drawer(11), Panel(601));

    // A second add for a live panel only updates level and HP: nothing moves.
    AddValet(11, 601, {0, false}, 10);
    // Null means that no relocation is waiting.
    EXPECT_FALSE(cockpit->valet_relocater.lock());
    EXPECT_EQ(Panel(601)->hp.target, 10);

    // Commands for unknown units or valets do nothing; known ones reach the panel.
    Main(facade->set_valet_hp(99, 1, 1));
    Main(facade->set_valet_hp(10, 30, 60));
    Run(1.0);
    EXPECT_EQ(Number(*Panel(600)->hp_text), 30);
    Main(facade->set_valet_level(10, 4));
    EXPECT_EQ(Number(*Panel(600)->level_text), 4);
    // This command names the panel by valet 601, where set_valet_level above takes a unit id.
    Main(Interface::make_set_valet_level_by_valet_command(*facade, 601, 9));
    EXPECT_EQ(Panel(601)->level, 9);
}

TEST_F(HudPanels, SortOrderTrailingThenUnsignedRankThenValet) {
    // The rows cover each rule in turn. Rank 0 puts 602 first despite its high id. 600 and 601 tie
    // at rank 1 and fall back to the valet id. Rank -1 read as unsigned is 4294967295, so it comes
    // after every other rank. The trailing flag outweighs rank, so 603 is last even with rank 0.
    // 603 also has no actor record, and its panel must appear all the same.
    struct Case {
        int32_t unit, valet, rank;
        bool trailing;
    };
    // Expected rows in this order.
    const std::vector<Case> rows = {
        {1, 602, 0, false}, {2, 600, 1, false}, {3, 601, 1, false}, {4, 5, -1, false}, {5, 603, 0, true}};
    // Added from last to first, so the order of adding cannot produce the expected rows by chance.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        AddValet(it->unit, it->valet, {it->rank, it->trailing});
    Main(facade->relocate_valets());
    for (size_t i = 0; i < rows.size(); ++i) {
        auto p = Panel(rows[i].valet);
        ASSERT_TRUE(p) << rows[i].valet;
        // Rows count from 1: the first is at 52 + 26 = 78, the fifth at 52 + 130 = 182.
        EXPECT_EQ(p->position.y, 52.0f + 26.0f * static_cast<float>(i + 1)) << rows[i].valet;
        // relocate_valets: every panel stands in its row at once.
        EXPECT_EQ(DrawnX(*p), 0.0f);
        EXPECT_EQ(DrawnY(*p), p->position.y);
    }
}

TEST_F(HudPanels, LastCompanionLeavesAndTheDpPanelFollows) {
    AddValet(10, 600);
    Run(1.5);
    auto dp = Dp();
    ASSERT_TRUE(dp);
    std::weak_ptr<vl_drawer_t> leaving = Panel(600);
    // The actor registry erases the unit's actor.
    facade->implement->cockpit->remove_valet_cockpit(10, false);
    // The cockpit forgets the panel at once, while the panel itself lives on until it has slid
    // out.
    EXPECT_FALSE(Panel(600));
    ASSERT_FALSE(leaving.expired());
    EXPECT_FALSE(leaving.lock()->active);
    EXPECT_EQ(leaving.lock()->position.x, -300.0f);
    Step(1.0 / 60.0);  // the relocation: the DP panel hides a tenth of a second later
    // The full 0.1 means the DP panel did not count down in the step that set the timer; it would
    // otherwise stand near 0.083.
    EXPECT_DOUBLE_EQ(dp->hide_timer, 0.1);
    // Just longer than the delay, so the timer runs out and the slide to the left begins; its
    // target is set although the panel has not arrived yet.
    Run(0.12);
    EXPECT_EQ(dp->position.x, -300.0f);
    Run(1.5);
    std::weak_ptr<FakeDp> weak_dp = dp;
    // The test's own reference would keep the panel alive and make the expiry check below fail.
    dp.reset();
    EXPECT_TRUE(leaving.expired());
    EXPECT_TRUE(weak_dp.expired());

    // Removing a unit without a panel does nothing; an immediate removal hides the DP
    // panel at once.
    facade->implement->cockpit->remove_valet_cockpit(10, false);
    AddValet(12, 601);
    Main(facade->relocate_valets());
    // Fetched again because the first DP panel is gone; this companion brought a new one.
    dp = Dp();
    ASSERT_TRUE(dp);
    cockpit->remove_valet_cockpit(12, true);
    Step(0.0);  // the relocation hides it at once ...
    Step(0.0);  // ... and it ends at its next step
    EXPECT_EQ(dp->position.x, -300.0f);
    // Unregistered, though not destroyed, as `dp` still holds it.
    EXPECT_FALSE(dp->registered());
}

TEST_F(HudPanels, TornDownCoreRunsNoPendingRelocation) {
    AddValet(10, 600);
    std::weak_ptr<vl_drawer_t> panel = Panel(600);
    ASSERT_TRUE(cockpit->valet_relocater.lock());
    // Frees the core's nodes while the relocation is still waiting. It must be dropped without
    // running: had it run, a DP panel would have been made.
    suicider::release_all(core->nodes);
    EXPECT_TRUE(cockpit->valet_relocater.expired());
    EXPECT_TRUE(dp_made.empty());
    EXPECT_TRUE(panel.expired());
}

TEST_F(HudPanels, TheBattlePresentationShowsThePanels) {
    // Taken before the facade is moved into the presentation, which leaves the fixture's own
    // pointer empty. `view` and `cockpit` are usable only until the presentation is reset at the
    // end.
    Interface::facade_t* view = facade.get();
    auto presentation = Interface::make_battle_presentation(std::move(facade));
    battle::presentation_t::panel_values_t v;
    v.unit_record = 5;
    v.level = 8;
    v.hp = 40;
    v.hp_max = 50;
    presentation->make_player_panels(v);
    ASSERT_TRUE(cockpit->pc_drawer);
    EXPECT_EQ(Number(*cockpit->pc_drawer->hp_text), 40);
    EXPECT_EQ(Number(*cockpit->pc_drawer->level_text), 8);
    presentation->set_pc_hp(10, 50, false);
    Run(2.0);
    EXPECT_EQ(Number(*cockpit->pc_drawer->hp_text), 10);

    battle::valet_panel_t panel;
    panel.unit_id = 20;
    panel.record_id = 600;
    panel.level = 2;
    panel.hp = 5;
    panel.hp_max = 9;
    presentation->add_valet_cockpit(panel);
    presentation->relocate_valets();
    auto vl = cockpit->find_valet_drawer(20);
    ASSERT_TRUE(vl);
    EXPECT_EQ(vl->position.y, 78.0f);
    // No step has run since the add, so x at 0 comes from relocate_valets() placing the panel
    // without a slide.
    EXPECT_EQ(DrawnX(*vl), 0.0f);
    // The unit's actor goes: its panel leaves.
    view->implement->cockpit->remove_valet_cockpit(20, false);
    EXPECT_FALSE(cockpit->find_valet_drawer(20));
    presentation.reset();
}

// ---- on the device -------------------------------------------------------------------------------------

namespace drawing {

std::string Fld(uint32_t record_size, const std::vector<std::string>& records) {
    return data_testing::Fld1(record_size, records);
}

// One "btImage" record: id, anchor, source rectangle, picture name.
std::string ImageRecord(int32_t id, std::array<float, 6> geometry, const std::string& name) {
    // A record is 64 bytes: the id at 0, six floats from 8 to 31 and the name from 32. The name is
    // cut to 31 bytes so that at least one zero byte always ends it.
    std::string r(64, '\0');
    std::memcpy(r.data(), &id, 4);
    std::memcpy(r.data() + 8, geometry.data(), 24);
    std::memcpy(r.data() + 32, name.data(), std::min<size_t>(name.size(), 31));
    return r;
}

// A 3 × 5 pixel font: digits 0 to 9 and glyph 10 (a slash), one row of bits a line.
constexpr uint16_t kDigits[11][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7},
                                     {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2},
                                     {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}, {1, 1, 2, 4, 4}};

}  // namespace drawing

// Draws the panels on a real device from data files written into the sandbox, and compares the
// result with a stored picture.
class HudPanelsDrawing : public graphics_test::GraphicsTest {
protected:
    void SetUp() override { SetUpScreen(256, 160, {}); }
    // The device of the size, the panels' pictures and fonts, and `more` image records.
    void SetUpScreen(uint32_t width, uint32_t height, std::vector<std::string> more) {
        // The size must be set before the base SetUp, which makes the device.
        width_ = width;
        height_ = height;
        GraphicsTest::SetUp();
        using drawing::ImageRecord;
        const auto solid = [](uint32_t w, uint32_t h, uint32_t argb) {
            return std::vector<uint32_t>(w * h, argb);
        };
        WritePicture("pc_back", 256, 40, solid(256, 40, 0xC0203040u));
        WritePicture("vl_back", 152, 26, solid(152, 26, 0xC0304020u));
        WritePicture("level", 8, 5, solid(8, 5, 0xFFE0C040u));
        // Eleven glyphs in one strip, each 3 pixels wide with an empty column after it: 11 × 4 =
        // 44.
        std::vector<uint32_t> sheet(44 * 5, 0);
        // The highest of the three bits is the left column. Row 3 of digit 7 is 2, binary 010, so
        // only its middle pixel is lit, at x = 7 × 4 + 1 = 29.
        for (uint32_t g = 0; g < 11; ++g)
            for (uint32_t y = 0; y < 5; ++y)
                for (uint32_t x = 0; x < 3; ++x)
                    if (drawing::kDigits[g][y] & (4u >> x)) sheet[y * 44 + g * 4 + x] = 0xFFFFFFFFu;
        WritePicture("digits", 44, 5, sheet);
        // Faces: 24 × 24 squares of three colours.
        WritePicture("battle/ch007", 24, 24, solid(24, 24, 0xFFC04040u));
        WritePicture("battle/ch008", 24, 24, solid(24, 24, 0xFF40C040u));
        WritePicture("battle/ch009", 24, 24, solid(24, 24, 0xFF4040C0u));

        std::vector<std::string> images = {ImageRecord(1000, {-10, -5, 0, 0, NAN, NAN}, "level"),
                                           ImageRecord(1100, {0, 0, 0, 0, NAN, NAN}, "pc_back"),
                                           ImageRecord(1109, {0, 0, 0, 0, NAN, NAN}, "vl_back")};
        images.insert(images.end(), more.begin(), more.end());
        // Glyph g is picture 200 + g, cut from the strip without its empty column: glyph 7 covers
        // x from 28 to 31. The anchor of -5 lifts it by its own height.
        for (int32_t g = 0; g < 11; ++g)
            images.push_back(ImageRecord(
                200 + g, {0, -5, static_cast<float>(4 * g), 0, static_cast<float>(4 * g + 3), 5}, "digits"));
        // The table is written in ascending id order. The records do not arrive that way: the
        // digits are appended last, and `more` may hold 1101 ahead of 1003.
        std::sort(images.begin(), images.end(), [](const std::string& a, const std::string& b) {
            int32_t ia = 0, ib = 0;
            std::memcpy(&ia, a.data(), 4);
            std::memcpy(&ib, b.data(), 4);
            return ia < ib;
        });
        sandbox_.WriteFile("program/data/btImage.dat", drawing::Fld(64, images));
        // Fonts 2, 3, 4 and 7 share the glyphs, advance 4.
        std::vector<std::string> codes;
        for (int32_t font : {2, 3, 4, 5, 6, 7, 11}) {
            // A record has room for six glyphs, so eleven take two records, starting at glyphs 0
            // and 6.
            for (int32_t first = 0; first < 11; first += 6) {
                std::string r(124, '\0');
                std::memcpy(r.data(), &font, 4);
                // A record's unused entries repeat glyph 10: an empty entry would
                // name glyph 0 with no picture.
                for (int32_t k = 0; k < 6; ++k) {
                    // In the second record the sixth entry would be glyph 11, which does not
                    // exist; min(6 + 5, 10) gives 10 again.
                    const int32_t g = std::min(first + k, 10);
                    const int32_t head[2] = {g, 200 + g};
                    const float metrics[3] = {0, 4, 3};
                    // After the 4-byte font number come six entries of 20 bytes, 124 in all: glyph
                    // and picture id first, then three floats, the second being the advance of 4.
                    std::memcpy(r.data() + 4 + 20 * k, head, 8);
                    std::memcpy(r.data() + 12 + 20 * k, metrics, 12);
                }
                codes.push_back(r);
            }
        }
        sandbox_.WriteFile("program/data/btChCode.dat", drawing::Fld(124, codes));
        std::vector<std::string> actors;
        // The number picks the face: record 5 has number 7 and shows battle/ch007, and 600 and 601
        // show ch008 and ch009.
        for (auto [id, number] : {std::pair{5, 7}, std::pair{600, 8}, std::pair{601, 9}})
            actors.push_back(ActorRecord(With([&](auto& s) { s.id = id, s.number = number; })));
        sandbox_.WriteFile("program/data/btActor.dat", drawing::Fld(96, actors));
        // Tables read earlier are dropped so that the files just written are the ones used.
        // TearDown does the same, so this data does not reach later tests.
        reset_record_tables();
        btConfig.reset();
        widget::reset_image_fonts();
    }
    void TearDown() override {
        reset_record_tables();
        btConfig.reset();
        widget::reset_image_fonts();
        GraphicsTest::TearDown();
    }
    // One frame of everything the core draws, over a blue background.
    void DrawCore(core::core_t& core) {
        draw::context_t context;
        context.matrix = draw::identity_matrix();
        device()->Clear(0, nullptr, d3d::kClearTarget, 0xFF406080u, 1.0f, 0);
        device()->BeginScene();
        Prepare2D();
        core.draw_nodes.draw_each(context);
        core.draw_nodes.draw_all(context);
        device()->EndScene();
    }
};

TEST_F(HudPanelsDrawing, PlayerPanelAndTwoCompanions) {
    Interface::install_cockpit();
    auto core = make_pre_shared<core::core_t>();
    auto facade = Interface::make_facade(core.get(), nullptr);
    auto* cockpit = static_cast<cockpit_t*>(facade->implement->cockpit.get());
    cockpit->create_panels(5, 12, {83, 0, 0}, {120, 0, 0}, 1);
    const auto main = [&](Interface::node_ptr n) { facade->get_main_container()->push(std::move(n)); };
    main(facade->add_valet_cockpit(10, 600, 7, 45, 60, 0, false));
    main(facade->add_valet_cockpit(11, 601, 9, 10, 64, 1, false));
    // This test never steps the core, so the picture shows what the commands alone bring about.
    // Without this one the companions would still be waiting off the screen.
    main(facade->relocate_valets());

    DrawCore(*core);
    EXPECT_TRUE(graphics_test::MatchesGolden(BackBuffer(), "hud_panels.png", 24, 40));
    // The facade was given a bare pointer to the core, so it has to go first.
    facade.reset();
    core.reset();
    Interface::cockpit_maker() = nullptr;
}

// Every panel of the heads-up display at its place on the 1280 x 720 screen: the
// player and two companions under the DP panel, MP, TP, floor and a caption.
class FullHudDrawing : public HudPanelsDrawing {
protected:
    // Replaces the parent's SetUp rather than calling it, because the device size and the extra
    // image records must be handed to SetUpScreen together.
    void SetUp() override {
        using drawing::ImageRecord;
        const auto solid = [this](const char* name, uint32_t w, uint32_t h, uint32_t argb) {
            WritePicture(name, w, h, std::vector<uint32_t>(size_t{w} * h, argb));
        };
        std::vector<std::string> more;
        const auto picture = [&](int32_t id, const char* name, uint32_t w, uint32_t h, uint32_t argb,
                                 float ax, float ay) {
            // The picture cannot be written yet, as the base SetUp runs only inside SetUpScreen,
            // so the write is stored for later. The copied name pointer stays good because the
            // names are string literals.
            pictures_.push_back([=] { solid(name, w, h, argb); });
            more.push_back(ImageRecord(id, {ax, ay, 0, 0, NAN, NAN}, name));
        };
        picture(1101, "mp_label", 24, 14, 0xFF8040C0u, 0, 0);
        picture(1003, "pip_empty", 8, 8, 0xFF505050u, -4, -4);
        picture(1004, "pip_full", 8, 8, 0xFF30A0FFu, -4, -4);
        picture(1103, "tp_frame", 90, 30, 0xFF206020u, -90, 0);
        picture(1105, "floor_frame", 90, 30, 0xFF202070u, -90, 0);
        picture(1107, "dp_title", 60, 30, 0xFF602020u, 0, 0);
        picture(1202, "dp_box", 36, 12, 0xFF181818u, 0, -6);
        for (int32_t k = 0; k < 9; ++k) {
            static const char* names[9] = {"dp_s0", "dp_s1", "dp_s2", "dp_s3", "dp_s4",
                                           "dp_s5", "dp_s6", "dp_s7", "dp_s8"};
            // Nine strips fill the 36 × 12 box: the colour changes every three strips and the
            // height goes by k % 3. For k = 4 that is picture 1207, the second colour, at -6 + 4 =
            // -2.
            const uint32_t colour = k < 3 ? 0xFFE04040u : k < 6 ? 0xFFE0A040u : 0xFFE0E040u;
            picture(1203 + k, names[k], 36, 4, colour, 0, -6.0f + 4.0f * static_cast<float>(k % 3));
        }
        SetUpScreen(1280, 720, more);
        // Runs the stored writes now that the fixture is set up; the tables are then reset once
        // more, so nothing read before the pictures existed is kept.
        for (auto& write : pictures_) write();
        reset_record_tables();
    }
    std::vector<std::function<void()>> pictures_;
};

TEST_F(FullHudDrawing, EveryPanelAtItsPlace) {
    Interface::install_cockpit();
    auto core = make_pre_shared<core::core_t>();
    auto facade = Interface::make_facade(core.get(), nullptr);
    auto* cockpit = static_cast<cockpit_t*>(facade->implement->cockpit.get());
    // The three values are HP, MP and TP, each with its maximum in the second list.
    cockpit->create_panels(5, 12, {83, 3, 75}, {120, 5, 100}, 3);
    const auto main = [&](Interface::node_ptr n) { facade->get_main_container()->push(std::move(n)); };
    main(facade->add_valet_cockpit(10, 600, 7, 45, 60, 0, false));
    main(facade->add_valet_cockpit(11, 601, 9, 10, 64, 1, false));
    main(facade->relocate_valets());
    main(facade->set_dp(14, true));
    main(facade->set_tp(75, 100, 5));
    // Held in a local so that the caption's owner is still alive when the picture is taken.
    auto owner = std::make_shared<int>(0);
    main(facade->show_caption(counted_string_t::from_cstr("3F"), owner, true));
    // Panels slide into place and numbers roll: two seconds of frames.
    for (int i = 0; i < 120; ++i) {
        inputter::state_t step;
        // 120 steps of 1/60 make the two seconds. The state is built by hand and passed straight
        // to the core's advancers, marked as running and on top so that the panels' clocks move.
        step.raw_step = step.step = 1.0 / 60.0;
        step.running = step.is_top = 1;
        core->advancers.for_each(step);
    }

    DrawCore(*core);
    EXPECT_TRUE(graphics_test::MatchesGolden(BackBuffer(), "full_hud.png", 24, 200));
    facade.reset();
    core.reset();
    Interface::cockpit_maker() = nullptr;
}

}  // namespace
}  // namespace quenlow::battle_testing
