// A companion's youkon at the barn: the youkon sub-menu's lines and the return of
// distributed youkon, and the distribute grid's steps, refusals and commit.
#include "camp/menus/distribute_menu.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/hud/message_box.h"
#include "battle/system/battle_texts.h"
#include "camp/core/system.h"
#include "camp/itemlike/itemlike.h"
#include "camp/menus/menu_makers.h"
#include "camp/menus/youkon_sub_menu.h"
#include "camp/places/camp_start.h"
#include "camp/places/places.h"
#include "camp/viewers/youkon_viewer.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "engine/script/game_variables.h"
#include "menu/widget/menu.h"
#include "olib/any.h"
#include "scenario/layers/scene_state.h"
#include "tests/camp/camp_menu_fixture.h"
#include "tests/camp/text_document.h"
#include "tests/data/rules_fixture.h"

namespace quenlow::camp {
namespace distribute_menu_test {

constexpr int32_t kValet = 0x01000010;
constexpr int32_t kBarn = 7;

using camp_testing::text_entries_t;
using camp_testing::TextDocument;
using Menu = distribute_menu_t;

class ValetYoukon : public camp_testing::CampMenuTest {
protected:
    void SetUp() override {
        CampMenuTest::SetUp();
        WriteTable("btUnit", 76, {data_testing::UnitRecord(kValet)});
        data::game_data().ivalue.modify().resize(20);
        text_entries_t group0;
        for (int32_t id : {23, 24, 57, 73, 74, 75, 154, 214, 215, 216, 217, 218, 219, 247, 248, 249})
            group0[id] = {"t" + std::to_string(id)};
        group0[208] = {"Give %s?"};
        group0[209] = {"Take from %s?"};
        WriteData("btText", TextDocument({{0, group0}, {1, {{kValet, {"Ruri"}}}}}));
        battle::reset_bt_text();
        ASSERT_NE(data::add_valet_record(kValet, 1).record, nullptr);
    }
    void TearDown() override {
        scenario::SceneState() = {};
        core::get_step_state()->freeze = 0;
        CampMenuTest::TearDown();
    }
    void Counters(std::array<int32_t, 4> values) { data::modify_valet_record(kValet)->counters = values; }
    // The barn with the valet's youkon sub-menu open over its command menu.
    std::shared_ptr<youkon_sub_menu_t> OpenSubMenu() {
        EXPECT_TRUE(open_from_script(kBarn, {}));
        auto root = camp_testing::LastNode<menu_node_t>();
        if (!root) return nullptr;
        return make_pre_shared<youkon_sub_menu_t>(running_camp(), root->path, kValet);
    }
    std::shared_ptr<Menu> OpenGrid() {
        auto sub = OpenSubMenu();
        if (!sub) return nullptr;
        DecideLine(*sub, youkon_sub_menu_t::kDistribute);
        return camp_testing::LastNode<Menu>();
    }
    void DecideLine(youkon_sub_menu_t& menu, int64_t line) {
        ASSERT_TRUE(menu.window);
        for (int32_t row = 0; row < 3; ++row) {
            menu2::CMenu2Item* item = menu.current_item(row);
            const any::CAny* data = menu.window->data_of_item(item);
            if (!data || !data->GetInt64() || *data->GetInt64() != line) continue;
            inputter::state_t state;
            state.input_allowed = 1;
            menu.on_decide(state, item, nullptr, false);
            return;
        }
        FAIL() << "no line " << line;
    }
    // Works off the grid's queue as the frame does.
    void Process(Menu& grid) {
        inputter::state_t state;
        state.input_allowed = 1;
        grid.on_input(state);
    }
    std::string Notice() {
        auto box = camp_testing::LastNode<Interface::notice_msgbox_t>();
        if (!box || !box->menu) return std::string();
        std::string text;
        box->menu->for_each_row([&text](any::CAny&, menu2::CMenu2Item& item, menu2::CMenu2Item*) {
            text += item.text.substr(item.text.find_first_not_of(' ') == std::string::npos
                                         ? item.text.size()
                                         : item.text.find_first_not_of(' '));
            return true;
        });
        box->suicide();
        return text;
    }
};

// ---- the rules of the grid -----------------------------------------------------------------------------

TEST_F(ValetYoukon, IncreasesStopAtTheStockAndTheCeilingInStepsOfFive) {
    struct case_t {
        int32_t stock;
        std::array<int32_t, 4> counters;
        int32_t steps;  // allowed increases
        int32_t refusal;
    };
    const std::vector<case_t> cases = {
        {12, {0, 10, 5, 0}, 2, Menu::kStockShort},   // 5 + 5 <= 12, a third step is short
        {999, {7, 20, 20, 0}, 2, Menu::kAtCeiling},  // 40 -> 50, counter 0 does not count
        {10, {0, 20, 20, 0}, 2, Menu::kStockShort},  // both limits at once: the stock is named
        {3, {0, 0, 0, 0}, 0, Menu::kStockShort},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.stock);
        data::set_ivalue(kYoukonIvalue, c.stock);
        Counters(c.counters);
        auto grid = OpenGrid();
        ASSERT_TRUE(grid && grid->window);
        grid->window->grid().SelectItem({4, 0}, false);
        // Home on a stat row adds every step allowed in one press.
        EXPECT_EQ(grid->translate_input(13, false, false), 3);
        EXPECT_EQ(grid->pending[1], 5 * c.steps);
        EXPECT_EQ(grid->increase_code(), c.refusal);
        EXPECT_EQ(data::valet_record_counters(kValet), c.counters) << "nothing is stored before the yes";
        camp_process().release();
    }
}

TEST_F(ValetYoukon, OnlyPendingPointsCanBeTakenBack) {
    data::set_ivalue(kYoukonIvalue, 100);
    Counters({0, 10, 0, 0});
    auto grid = OpenGrid();
    ASSERT_TRUE(grid && grid->window);
    EXPECT_EQ(grid->decrease_code(0), Menu::kOnlyCommitted);
    EXPECT_EQ(grid->decrease_code(1), Menu::kNothingThere);
    // The first cursor stands on the increase of the first row.
    EXPECT_EQ(grid->window->grid().GetCursor(), (menu2::grid_t{4, 0}));
    grid->window->grid().SelectItem({4, 1}, false);
    EXPECT_EQ(grid->translate_input(23, false, false), -1);  // the wheel adds one step
    EXPECT_EQ(grid->pending[2], 5);
    EXPECT_EQ(grid->decrease_code(1), Menu::kAllowed);
    EXPECT_EQ(grid->window->grid().GetItem({6, 1})->text, "5  ");
    EXPECT_EQ(grid->window->grid().ColumnHeader(8)->text, "15 / 50");
    EXPECT_EQ(grid->window->grid().GetItem({7, 0})->colours[0], 0xFF808080u);
    EXPECT_EQ(grid->window->grid().GetItem({7, 1})->colours[0], 0xFFFF796Au);
    EXPECT_EQ(grid->window->grid().GetItem({4, 3})->colours[0], 0xFFFFFF00u) << "something to decide";

    // A refused take-back says why, once for the batch.
    sounds.clear();
    grid->choose(true, grid->window->grid().GetItem({7, 0}), false);
    grid->choose(true, grid->window->grid().GetItem({7, 0}), false);
    Process(*grid);
    EXPECT_EQ(sounds, std::vector<std::string>{"se003"});
    EXPECT_EQ(Notice(), "t217");
    EXPECT_TRUE(grid->events.empty());

    // A held key running into the limit stays silent.
    sounds.clear();
    grid->events.push_back({Menu::kDecrease, 0, Menu::kOnlyCommitted, false});
    Process(*grid);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(Notice(), "");

    // An allowed press acts and drops what was queued after it.
    grid->choose(true, grid->window->grid().GetItem({6, 1}), false);
    grid->events.push_back({Menu::kIncrease, 0, Menu::kAllowed, true});
    Process(*grid);
    EXPECT_EQ(grid->pending, (std::array<int32_t, 4>{0, 0, 0, 0}));
    EXPECT_TRUE(grid->events.empty());
    EXPECT_EQ(grid->decrease_code(1), Menu::kNothingThere);
}

TEST_F(ValetYoukon, KeysMoveBetweenTheGroupsAndPressTheGroupTheyPointTo) {
    data::set_ivalue(kYoukonIvalue, 100);
    Counters({0, 0, 0, 0});
    auto grid = OpenGrid();
    ASSERT_TRUE(grid && grid->window);
    menu2::CMenu2& cells = grid->window->grid();
    struct case_t {
        menu2::grid_t at;
        int32_t id;
        int32_t answer;  // what the window performs (0 its own, -1 nothing)
        int32_t column;  // where the cursor stands before the window moves
        size_t queued;   // events queued
    };
    const std::vector<case_t> cases = {
        {{4, 0}, 3, -1, 4, 1},   // Left on "+" presses it
        {{7, 0}, 3, 3, 5, 0},    // Left on "-" goes over to the "+" group
        {{7, 1}, 4, -1, 7, 1},   // Right on "-" presses it (refused: nothing pending)
        {{4, 2}, 4, 4, 6, 0},    // Right on "+" goes over to the "-" group
        {{5, 1}, 9, 13, 4, 0},   // Page up: the middle of the group, then the top
        {{3, 3}, 1, 0, 4, 0},    // Up from the decide row leaves from the middle
        {{8, 3}, 3, -1, 8, 0},   // sideways on the command rows: nothing
        {{4, 4}, 19, 0, 4, 0},   // Enter on the back row: the window decides
        {{3, 0}, 19, -1, 3, 1},  // Enter on a stat row's cell queues it
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.column << "," << c.at.row << " id " << c.id);
        grid->events.clear();
        cells.SelectItem(c.at, false);
        EXPECT_EQ(grid->translate_input(c.id, false, false), c.answer);
        EXPECT_EQ(cells.GetCursor(), (menu2::grid_t{c.column, c.at.row}));
        EXPECT_EQ(grid->events.size(), c.queued);
    }
    // End on a stat row takes back every pending step at once; held, it does nothing.
    grid->pending = {0, 15, 0, 0};
    cells.SelectItem({7, 0}, false);
    EXPECT_EQ(grid->translate_input(14, true, false), -1);
    EXPECT_EQ(grid->pending[1], 15);
    EXPECT_EQ(grid->translate_input(14, false, false), 4);
    EXPECT_EQ(grid->pending[1], 0);
    EXPECT_EQ(cells.GetCursor(), (menu2::grid_t{6, 0}));
}

TEST_F(ValetYoukon, ConfirmingCommitsTheStepsAndChargesTheirPrice) {
    WriteConfig({{171, 2}});
    data::set_ivalue(kYoukonIvalue, 30);
    data::set_ivalue(3, 100);
    Counters({4, 10, 0, 0});
    auto grid = OpenGrid();
    ASSERT_TRUE(grid && grid->window);

    // Nothing pending: notice 219.
    grid->choose(true, grid->window->grid().GetItem({4, 3}), false);
    Process(*grid);
    EXPECT_EQ(Notice(), "t219");

    grid->pending = {0, 10, 0, 5};
    grid->refresh_grid(false);
    EXPECT_EQ(grid->cost_of(grid->pending), 30);
    // The money does not cover it: notice 154, nothing changes.
    data::set_ivalue(3, 29);
    grid->choose(true, grid->window->grid().GetItem({4, 3}), false);
    Process(*grid);
    EXPECT_EQ(Notice(), "t154");
    EXPECT_EQ(camp_testing::LastNode<Interface::query_msgbox_t>(), nullptr);

    data::set_ivalue(3, 100);
    grid->choose(true, grid->window->grid().GetItem({4, 3}), false);
    Process(*grid);
    auto query = camp_testing::LastNode<Interface::query_msgbox_t>();
    ASSERT_TRUE(query && query->on_close);
    // No: the grid stays as it was.
    query->on_close(false);
    EXPECT_EQ(grid->pending[1], 10);
    EXPECT_EQ(data::valet_record_counters(kValet), (std::array<int32_t, 4>{4, 10, 0, 0}));

    grid->choose(true, grid->window->grid().GetItem({0, 3}), false);
    Process(*grid);
    query = camp_testing::LastNode<Interface::query_msgbox_t>();
    ASSERT_TRUE(query && query->on_close);
    sounds.clear();
    query->on_close(true);
    EXPECT_EQ(data::valet_record_counters(kValet), (std::array<int32_t, 4>{4, 20, 0, 5}));
    EXPECT_EQ(data::get_ivalue(kYoukonIvalue), 15);
    EXPECT_EQ(data::get_ivalue(3), 70);
    EXPECT_EQ(sounds.front(), "se087");
    EXPECT_EQ(grid->window, nullptr) << "yes closes the grid";
    auto sub = camp_testing::LastNode<youkon_sub_menu_t>();
    ASSERT_TRUE(sub);
    // The sub-menu rebuilt on its return: the return line is white now.
    sub->reopen();
    EXPECT_EQ(sub->current_item(1)->colours[0], 0xFFFFFFFFu);
}

TEST_F(ValetYoukon, TheBarnsYoukonListOpensTheSubMenuAndItsGridBesideTheRow) {
    data::set_ivalue(kYoukonIvalue, 20);
    ASSERT_TRUE(open_from_script(kBarn, {}));
    auto root = camp_testing::LastNode<place_command_menu_t>();
    ASSERT_TRUE(root && root->window);
    bool decided = false;
    for (int32_t row = 0; !decided; ++row) {
        menu2::CMenu2Item* item = root->current_item(row);
        ASSERT_NE(item, nullptr) << "no youkon command";
        const any::CAny* data = root->window->data_of_item(item);
        if (!data || !data->GetInt64() || *data->GetInt64() != 72) continue;
        inputter::state_t state;
        state.input_allowed = 1;
        root->on_decide(state, item, root->window->data_of_item(item), false);
        decided = true;
    }
    auto list = camp_testing::LastNode<itemlike_menu_t>();
    ASSERT_TRUE(list && list->window);
    for (int32_t row = 0;; ++row) {
        menu2::CMenu2Item* item = list->current_item(row);
        ASSERT_NE(item, nullptr) << "no valet row";
        if (!row_of(*list->window, item)) continue;
        inputter::state_t state;
        state.input_allowed = 1;
        list->on_decide(state, item, list->window->data_of_item(item), false);
        break;
    }
    auto sub = camp_testing::LastNode<youkon_sub_menu_t>();
    ASSERT_TRUE(sub && sub->window);
    EXPECT_EQ(sub->valet, kValet);
    DecideLine(*sub, youkon_sub_menu_t::kDistribute);
    auto grid = camp_testing::LastNode<Menu>();
    ASSERT_TRUE(grid && grid->window);
    EXPECT_EQ(grid->valet, kValet);
    EXPECT_EQ(sub->current_item(0)->colours[0], 0xFF40FF80u) << "the chosen line is marked";
    // Back closes the grid only.
    grid->choose(false, nullptr, false);
    Process(*grid);
    EXPECT_EQ(grid->window, nullptr);
    EXPECT_NE(sub->window, nullptr);
}

// ---- the youkon sub-menu --------------------------------------------------------------------------------

TEST_F(ValetYoukon, ReturningWithNothingDistributedSaysSoAndChangesNothing) {
    data::set_ivalue(kYoukonIvalue, 7);
    Counters({3, 0, 0, 0});
    auto sub = OpenSubMenu();
    ASSERT_TRUE(sub && sub->window);
    EXPECT_EQ(sub->current_item(0)->colours[0], 0xFFFFFF00u);
    EXPECT_EQ(sub->current_item(1)->colours[0], 0xFF808080u);
    sounds.clear();
    DecideLine(*sub, youkon_sub_menu_t::kReturn);
    EXPECT_EQ(sounds, std::vector<std::string>{"se003"});
    EXPECT_EQ(Notice(), "t214");
    EXPECT_EQ(data::get_ivalue(kYoukonIvalue), 7);
    EXPECT_EQ(data::valet_record_counters(kValet), (std::array<int32_t, 4>{3, 0, 0, 0}));
}

TEST_F(ValetYoukon, ReturningFillsTheStockUpToItsCapAndKeepsCounterZero) {
    WriteConfig({{169, 50}});
    data::set_ivalue(kYoukonIvalue, 40);
    Counters({3, 10, 5, 0});
    auto sub = OpenSubMenu();
    ASSERT_TRUE(sub && sub->window);
    sub->window->grid().SelectItem({0, 1}, false);
    DecideLine(*sub, youkon_sub_menu_t::kReturn);
    auto query = camp_testing::LastNode<Interface::query_msgbox_t>();
    ASSERT_TRUE(query && query->on_close);
    // No: counters and cursor stay.
    query->on_close(false);
    EXPECT_EQ(data::valet_record_counters(kValet), (std::array<int32_t, 4>{3, 10, 5, 0}));
    ASSERT_TRUE(sub->window);
    EXPECT_EQ(sub->window->grid().GetCursor().row, 1);

    DecideLine(*sub, youkon_sub_menu_t::kReturn);
    query = camp_testing::LastNode<Interface::query_msgbox_t>();
    ASSERT_TRUE(query && query->on_close);
    sounds.clear();
    query->on_close(true);
    EXPECT_EQ(sounds.front(), "ef098");
    EXPECT_EQ(data::valet_record_counters(kValet), (std::array<int32_t, 4>{3, 0, 0, 0}));
    EXPECT_EQ(data::get_ivalue(kYoukonIvalue), 50);

    // Without a configured cap the stock stops at 999.
    WriteConfig({});
    data::set_ivalue(kYoukonIvalue, 995);
    Counters({0, 5, 0, 0});
    EXPECT_EQ(return_valet_youkon(kValet), 5);
    EXPECT_EQ(data::get_ivalue(kYoukonIvalue), 999);
}

}  // namespace distribute_menu_test
}  // namespace quenlow::camp
