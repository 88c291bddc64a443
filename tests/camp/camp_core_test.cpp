// The "Camp" process over a scene or the dungeon, its observers, and the menu tree's
// result codes, reopening and cursor rules, without a device.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camp/core/menu_tree.h"
#include "camp/core/system.h"
#include "engine/process.h"
#include "engine/process_body.h"
#include "menu/widget/menu.h"
#include "menu/widgets.h"
#include "olib/any.h"
#include "scenario/layers/scene_state.h"
#include "tests/data/rules_fixture.h"

namespace quenlow::camp {
namespace camp_core_test {

// A process beneath the camp that notes how the stack looked during its updates.
class NotingProcess : public CProcess {
public:
    using CProcess::CProcess;
    // Copies the stack's state while the update runs, because the camp puts everything back before
    // its own update returns and a test could not see it afterwards.
    int32_t Update(double step) override {
        ++updates;
        last_step = step;
        top = TopProcessName();
        const CProcess* camp = FindProcessByName("Camp");
        camp_active = camp ? camp->active : -1;
        hold = scenario::SceneState().script_hold_count;
        return 1;
    }
    int32_t Draw() override { return 1; }
    int updates = 0;
    double last_step = -1;
    std::string top;
    // -2 means no update has run yet; Update stores -1 when no "Camp" process is found.
    int camp_active = -2;
    int32_t hold = -1;
};

// A menu node with a plain window of three rows; it notes what reached it.
class TestMenu : public menu_node_t {
public:
    TestMenu(const std::shared_ptr<node_t>& self, system_t* camp, const node_path_t& path, bool two = false)
        : menu_node_t(self, camp, path), two_columns(two) {
        // A virtual call in a constructor reaches this class's own open, not an override further
        // down. It comes after two_columns is set, which open reads.
        open();
    }
    // Runs from the constructor and again on each reopen, so opens is 1 for a fresh node and 2
    // after one reopen.
    void open() override {
        window_options_t options;
        options.customise = [](widget::menu::menu_t& w) {
            // Each of the twelve rows carries its own index as data, which lets on_decide report
            // which row was chosen.
            for (int64_t k = 0; k < 12; ++k) w.add_item("row " + std::to_string(k), any::CAny(k), -1, 0);
        };
        open_window(20, point_t{100, 100}, 5, 200, two_columns, point_t{-1, -1}, options);
        ++opens;
    }
    void on_decide(inputter::state_t&, menu2::CMenu2Item*, any::CAny* value, bool) override {
        // A missing value, or one that is not an int64, is noted as -1, so it still counts as a
        // decision that arrived.
        decided.push_back(value && value->GetInt64() ? *value->GetInt64() : -1);
    }
    void on_cancel(inputter::state_t& state, bool repeat) override {
        ++cancels;
        // The base class does the closing; without this call the node would only count the cancel
        // and stay open.
        menu_node_t::on_cancel(state, repeat);
    }
    void on_cursor(menu2::CMenu2Item*, parts_t&) override { ++cursor_calls; }
    // Down becomes up; a pointer-made input is taken away.
    int32_t translate_input(int32_t id, bool repeated, bool from_pointer) override {
        // Noted before anything is filtered, so inputs that are taken away are in the list too.
        filtered.push_back({id, repeated, from_pointer});
        if (from_pointer) return -1;
        // Zero leaves the input as it came, which is how the decision input still gets through;
        // another positive value replaces it.
        return id == 2 ? 1 : 0;
    }
    struct filtered_t {
        int32_t id;
        bool repeated, from_pointer;
        bool operator==(const filtered_t&) const = default;
    };
    std::vector<filtered_t> filtered;
    bool two_columns;
    int opens = 0;
    int cursor_calls = 0;
    int cancels = 0;
    std::vector<int64_t> decided;
};

class TestCommandMenu : public command_menu_t {
public:
    // The empty path makes this the root of the tree; the other menus are built on the path of
    // their parent.
    TestCommandMenu(const std::shared_ptr<node_t>& self, system_t* camp) : command_menu_t(self, camp, {}) {
        open();
    }
    void open() override {
        window_options_t options;
        options.customise = [](widget::menu::menu_t& w) {
            w.add_item("command", any::CAny(int64_t{1}), -1, 0);
        };
        open_window_plain(options);
    }
    void on_decide(inputter::state_t&, menu2::CMenu2Item*, any::CAny*, bool) override {}
};

class TestPlace : public facilitator_t {
public:
    // Only a weak reference stays here, so the menu has to be kept alive by something else once
    // start returns. MenuTree's SetUp checks that by locking it.
    void start(system_t& system) override { root = make_pre_shared<TestCommandMenu>(&system); }
    std::weak_ptr<TestCommandMenu> root;
};

class Observer : public on_switch_player_t {
public:
    // The log is held by reference and must outlive the observer.
    explicit Observer(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    void on_switch_player(int32_t id) override { log_.push_back(name_ + std::to_string(id)); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

class CampCore : public data_testing::RulesTest {
protected:
    void TearDown() override {
        // The camp goes before the state below is reset, since closing it can still change that
        // state: a close-all leaves freeze at 0.25.
        camp_process().release();
        scenario::SceneState() = {};
        core::get_step_state()->freeze = 0;
        RulesTest::TearDown();
    }
    // Starts the camp over the process stack as it is.
    std::shared_ptr<TestPlace> Start(bool script, bool outside) {
        auto place = std::make_shared<TestPlace>();
        place->drive_script = script;
        place->outside_battle = outside;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns one.
        EXPECT_EQ(start(nullptr, place), 1);
        return place;
    }
    // Updates the camp's body alone and not the process stack, so an update noted by another
    // process came from the camp.
    void Step(double seconds) { camp_process().body->Update(seconds); }
};

TEST_F(CampCore, AScriptDrivenPlaceLiftsTheSceneForItsUpdateAndRestoresTheTop) {
    NotingProcess scene("Script");
    // Stands between the scene and the camp and shows that only the scene is driven.
    NotingProcess other("Other");
    Start(true, true);
    ASSERT_EQ(TopProcessName(), "Camp");
    Step(0.05);
    ASSERT_GE(scene.updates, 1);
    // During its update the scene is on top although two processes stood above it, the camp is
    // inactive and one script hold is set. The checks after these show all three undone.
    EXPECT_EQ(scene.top, "Script");
    EXPECT_EQ(scene.camp_active, 0);
    EXPECT_EQ(scene.hold, 1);
    EXPECT_EQ(other.updates, 0);
    EXPECT_EQ(TopProcessName(), "Camp");
    EXPECT_EQ(FindProcessByName("Camp")->active, 1);
    EXPECT_EQ(scenario::SceneState().script_hold_count, 0);
    // A second camp cannot start while this one runs.
    EXPECT_EQ(start(nullptr, std::make_shared<TestPlace>()), -1);
}

// A question over the camp (the close box's "SystemMenu" on top): the scene is lifted
// for its update and every process above it goes back in its order, so that the scene
// stays beneath the camp and the camp beneath the question.
TEST_F(CampCore, AQuestionOverTheCampKeepsTheSceneBeneathTheCampAfterItsUpdate) {
    NotingProcess scene("Script");
    Start(true, true);
    NotingProcess question("SystemMenu");
    const auto names = [] {
        std::vector<std::string> out;
        for (const CProcess* p : ProcessStack()) out.push_back(p->name);
        return out;
    };
    // From bottom to top this is Script, Camp, SystemMenu; the whole order is compared, not just
    // the top.
    const std::vector<std::string> before = names();
    // Several steps, so that an order that shifts a little with each update would show.
    for (int k = 0; k < 3; ++k) Step(0.05);
    ASSERT_GE(scene.updates, 3);
    EXPECT_EQ(scene.top, "Script");
    EXPECT_EQ(scene.hold, 1);
    EXPECT_EQ(names(), before);
    EXPECT_EQ(TopProcessName(), "SystemMenu");
    EXPECT_EQ(scenario::SceneState().script_hold_count, 0);
}

TEST_F(CampCore, TheBattleIsUpdatedInPlaceAndAPlaceWithNeitherFlagDrivesNothing) {
    NotingProcess battle("Battle");
    NotingProcess scene("Script");
    Start(false, false);
    Step(0.05);
    ASSERT_GE(battle.updates, 1);
    // Unlike the scene, the battle is not lifted: the camp stays on top and active, and no script
    // hold is taken.
    EXPECT_EQ(battle.top, "Camp");
    EXPECT_EQ(battle.camp_active, 1);
    EXPECT_EQ(battle.hold, 0);
    EXPECT_EQ(scene.updates, 0);
    // The first camp has to go, since start refuses with -1 while one is running.
    camp_process().release();

    NotingProcess second("Battle");
    Start(false, true);
    Step(0.05);
    EXPECT_EQ(second.updates, 0);
    EXPECT_EQ(scene.updates, 0);
    EXPECT_DOUBLE_EQ(running_camp()->fast_forward_rate(), 1.0);
}

TEST_F(CampCore, ADrivenProcessThatLeftTheStackDropsItsAdvancer) {
    // Held by pointer so that it can be destroyed, and so leave the stack, while the camp is still
    // driving it.
    auto battle = std::make_unique<NotingProcess>("Battle");
    Start(false, false);
    battle.reset();
    // The first step meets the missing process and the second shows that the camp carries on
    // without it. An advancer that was kept would call into a destroyed object.
    Step(0.05);
    Step(0.05);
    EXPECT_EQ(TopProcessName(), "Camp");
}

TEST_F(CampCore, ExpiredObserversAreDroppedAtTheNextNotificationOthersHearInOrder) {
    Start(false, true);
    system_t& camp = *running_camp();
    // Declared before the observers, which refer to it, so it is destroyed after them.
    std::vector<std::string> log;
    auto a = std::make_shared<Observer>(log, "a");
    auto b = std::make_shared<Observer>(log, "b");
    auto c = std::make_shared<Observer>(log, "c");
    // Counted first because the camp's own menus may already be registered; the checks below are
    // relative to this.
    const std::size_t before = camp.switch_observers.size();
    camp.switch_observers.insert(camp.switch_observers.end(), {a, b, c});
    b.reset();
    camp.notify_switch_player(7);
    EXPECT_EQ(log, (std::vector<std::string>{"a7", "c7"}));
    // Three were added and the expired b was removed during the notification, which leaves two
    // more than before.
    EXPECT_EQ(camp.switch_observers.size(), before + 2);
}

TEST_F(CampCore, TheLayoutIsRoundedHalfToEven) {
    const camp_layout_t& l = camp_layout();
    EXPECT_EQ(l.balloon_top, 560.0f);
    EXPECT_EQ(l.balloon_left, 192.0f);
    EXPECT_EQ(l.balloon_width, 896.0f);
    EXPECT_EQ(l.camp_panel_left, 926.0f);
}

// ---- the menu tree ------------------------------------------------------------------------------------

class MenuTree : public CampCore {
protected:
    // Builds the chain root, a, b, c, each node on the path of the one before. A failed ASSERT
    // here also keeps the test body from running on a null root.
    void SetUp() override {
        CampCore::SetUp();
        place = Start(false, true);
        camp = running_camp();
        root = place->root.lock();
        ASSERT_TRUE(root);
        a = Child(root.get());
        b = Child(a.get());
        c = Child(b.get());
    }
    // The fixture's own references go first, so that no node outlives the camp it points to.
    void TearDown() override {
        a.reset();
        b.reset();
        c.reset();
        root.reset();
        CampCore::TearDown();
    }
    std::shared_ptr<TestMenu> Child(node_t* parent, bool two = false) {
        return make_pre_shared<TestMenu>(camp, parent->path, two);
    }
    // A closed node can still exist while the fixture holds it, so being open is judged by its
    // owner and not by the pointer.
    static bool Open(const std::shared_ptr<menu_node_t>& n) { return n && n->owner != nullptr; }

    std::shared_ptr<TestPlace> place;
    system_t* camp = nullptr;
    std::shared_ptr<TestCommandMenu> root;
    std::shared_ptr<TestMenu> a, b, c;
    inputter::state_t state;
};

TEST_F(MenuTree, ResultCodesCloseTheRightLevels) {
    struct Case {
        // From c, code 0 closes nothing, 2 closes c alone, 3 and 4 close c and b, and 5 closes
        // everything above the command menu.
        int32_t code;
        bool root_open, a_open, b_open;
    };
    // c is the menu two levels above the command menu's first menu (a).
    for (const Case& k : {Case{0, true, true, true}, Case{2, true, true, true}, Case{3, true, true, false},
                          Case{4, true, true, false}, Case{5, true, false, false}}) {
        SCOPED_TRACE(k.code);
        // Levels closed by the previous case are built again from the bottom up, since b needs the
        // path of a live a.
        if (!Open(a)) a = Child(root.get());
        if (!Open(b)) b = Child(a.get());
        c = Child(b.get());
        // Set before each case so that the clearing by a handled code can be seen.
        state.input_allowed = 1;
        EXPECT_TRUE(c->handle_result(k.code, state));
        EXPECT_EQ(state.input_allowed, 0);
        EXPECT_EQ(Open(c), k.code == 0);
        EXPECT_EQ(Open(root), k.root_open);
        EXPECT_EQ(Open(a), k.a_open);
        EXPECT_EQ(Open(b), k.b_open);
    }
    state.input_allowed = 1;
    // Codes outside the known ones return false and leave input as it was, even on a node that is
    // already closed.
    EXPECT_FALSE(c->handle_result(-1, state));
    EXPECT_FALSE(c->handle_result(7, state));
    EXPECT_EQ(state.input_allowed, 1);
}

TEST_F(MenuTree, CloseAllEndsTheCampOnceAndRestsInput) {
    core::get_step_state()->freeze = 0;
    EXPECT_TRUE(c->handle_result(6, state));
    for (auto n : std::vector<std::shared_ptr<menu_node_t>>{root, a, b, c}) EXPECT_FALSE(Open(n));
    // A close-all reached again on a node already closing does nothing more.
    c->close_guard = 1;
    EXPECT_TRUE(c->handle_result(6, state));
    c->close_guard = 0;
    // The nodes are closed but still counted, because the fixture holds them; the count reaches 0
    // only when the last reference goes.
    EXPECT_GT(detail::camp_node_count, 0);
    root.reset();
    a.reset();
    b.reset();
    c.reset();
    EXPECT_EQ(detail::camp_node_count, 0);
    EXPECT_DOUBLE_EQ(core::get_step_state()->freeze, 0.25);
    // With no live node the camp reports that it is finished and its body goes.
    camp_process().body->Draw();
    EXPECT_EQ(camp_process().body, nullptr);
    EXPECT_EQ(FindProcessByName("Camp"), nullptr);
}

TEST_F(MenuTree, ReopeningKeepsScrollAndCursorAndANoneRowRebuildsFromScratch) {
    widget::menu::menu_t& w = *c->window;
    w.grid().SelectItem({0, 7}, true);
    // Read before the reopen, which replaces the window.
    const float scroll = w.get_scroll();
    c->reopen();
    ASSERT_TRUE(c->window);
    EXPECT_NE(c->window.get(), &w);
    // The new window receives the row and scroll as pending values, and the node's saved row is
    // cleared so that a later rebuild does not use it again.
    EXPECT_EQ(c->window->pending_row, 7);
    EXPECT_FLOAT_EQ(c->window->pending_scroll, scroll);
    EXPECT_EQ(c->saved_row, kNoRowSaved);
    EXPECT_EQ(c->opens, 2);
}

TEST_F(MenuTree, ATwoColumnCursorNeverRestsInColumnZero) {
    auto two = Child(c.get(), true);
    menu2::CMenu2& grid = two->window->grid();
    ASSERT_EQ(grid.GetColumnCount(), 2u);
    grid.SelectItem({0, 3}, false);
    // Column 0 was asked for; the cursor moves to column 1 and keeps its row.
    EXPECT_EQ(grid.GetCursor().column, 1);
    EXPECT_EQ(grid.GetCursor().row, 3);
}

TEST_F(MenuTree, TheFirstWindowRegistersOneObserverAndASwitchRefreshesTheDetails) {
    const std::size_t count = camp->switch_observers.size();
    c->reopen();
    c->reopen();
    EXPECT_EQ(camp->switch_observers.size(), count);
    const int before = c->cursor_calls;
    camp->notify_switch_player(3);
    // A second registration left by the two reopens would make this before + 2.
    EXPECT_EQ(c->cursor_calls, before + 1);
}

TEST_F(MenuTree, ADecisionReachesTheRowAndWithoutARowClosesOnlyAMessageOnlyWindow) {
    struct Case {
        // With rows, the decision carries the data of row 4 and nothing is cancelled; with a
        // message only, nothing is decided and one cancel closes the node.
        bool message_only;
        std::vector<int64_t> decided;
        int cancels;
    };
    for (const Case& k : {Case{false, {4}, 0}, Case{true, {}, 1}}) {
        SCOPED_TRACE(k.message_only);
        c = Child(b.get());
        widget::menu::menu_t& w = *c->window;
        w.set_message_only(k.message_only);
        w.grid().SelectItem({0, 4}, false);
        // Put straight into the queue, so on_input handles it as it would a real key.
        w.input_queue_.push_back({19, false, false});
        state.input_allowed = 1;
        w.on_input(state);
        EXPECT_EQ(c->decided, k.decided);
        EXPECT_EQ(c->cancels, k.cancels);
        EXPECT_EQ(Open(c), k.cancels == 0);
    }
    // A decision without row data on a window that reports rows is not acted on.
    c = Child(b.get());
    c->window->on_decide(state, nullptr, nullptr, false);
    // Had the call reached the node, its null value would have been noted as -1.
    EXPECT_TRUE(c->decided.empty());
    EXPECT_EQ(c->cancels, 0);
    EXPECT_TRUE(Open(c));
}

TEST_F(MenuTree, TheNodeSeesEachInputWithItsFlagsAndMayReplaceOrTakeIt) {
    widget::menu::menu_t& w = *c->window;
    w.grid().SelectItem({0, 5}, false);
    // Down (replaced by up) auto-repeated, then down from the pointer (taken away).
    w.input_queue_.push_back({2, true, false});
    w.input_queue_.push_back({2, false, true});
    state.input_allowed = 1;
    w.on_input(state);
    EXPECT_EQ(c->filtered, (std::vector<TestMenu::filtered_t>{{2, true, false}, {2, false, true}}));
    // Up from row 5 gives 4. An untranslated down would have ended on 6, and a pointer input that
    // was let through would have moved the cursor once more.
    EXPECT_EQ(w.grid().GetCursor().row, 4);
}

TEST_F(MenuTree, ChildWindowsCascadeInsideTheParentsRightEdge) {
    const widget::menu::menu_t& w = *b->window;
    const point_t at = c->child_position();
    // The child starts 7 pixels inside the parent's right edge, with the fraction cut off by the
    // cast.
    EXPECT_EQ(at.x, static_cast<int32_t>(w.position.x + w.current_width() - 7.0f));
    EXPECT_EQ(at.y, 133);
    // The root has no parent window to cascade from, so it reports that no coordinate is set.
    EXPECT_EQ(root->child_position().x, kNoCoordinate);
}

}  // namespace camp_core_test
}  // namespace quenlow::camp
