// The item-like list: the automatic sorting by the option and the policy, the
// organize row with Shift, shortcut assignment and cancelling.
#include "camp/itemlike/itemlike.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/system/battle_options.h"
#include "camp/itemlike/sort_items.h"
#include "data/game_data.h"
#include "data/items.h"
#include "engine/camp_openers.h"
#include "engine/process_body.h"
#include "menu/widget/menu.h"
#include "olib/any.h"
#include "tests/data/rules_fixture.h"
#include "tests/menu/fake_input.h"

namespace quenlow::camp {
namespace itemlike_test {

using data::item_t;

// The tests' rows differ by their item id alone. Every one is enabled and marked, and act answers
// 0 without doing anything, so what a test sees comes from the list around the rows.
class Row : public itemlike_data_t {
public:
    explicit Row(int32_t item_id) : id(item_id) {}
    void key(item_key_t& out) const override { out = {id, 0}; }
    void name_text(std::string& out) const override { out = "item " + std::to_string(id); }
    void count_text(std::string& out) const override { out = "1"; }
    bool is_enabled() const override { return true; }
    bool is_marked() const override { return true; }
    void show_detail(parts_t&, int32_t) const override {}
    void show_detail_default(parts_t&) const override {}
    int32_t act(itemlike_menu_t&, menu2::CMenu2Item*, inputter::state_t&, bool) const override { return 0; }
    // The id is the whole state of a row, so a clone built from it is a complete copy.
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<Row>(id); }
    int32_t id;
};

// Holds references to the fixture's item list and its counter, not copies. Sorting therefore
// reorders the fixture's own vector, and the fixture has to outlive the plugin.
class Plugin : public itemlike_plugin_t, public organizable_t {
public:
    Plugin(std::vector<item_t>& list, int32_t policy, int32_t& sorts)
        : items(list), policy_(policy), sorts_(sorts) {}
    void title(std::string& out) override { out = "Belongings"; }
    void fill_rows(widget::menu::menu_t& window, itemlike_menu_t&) override {
        // Rows are made in the vector's present order, so reading them back after a fill shows
        // whether a sort came before it.
        for (const item_t& i : items) add_row(window, std::make_shared<Row>(i.id));
    }
    int32_t auto_sort_policy() override { return policy_; }
    bool assigns_shortcuts() override { return true; }
    std::vector<int32_t> sort_keys() override { return {110, 113}; }
    // Asking for the list is what the tests count as a sort. sort() below works on the same vector
    // and leaves the counter alone.
    std::vector<item_t>* items_for_sort() override {
        ++sorts_;
        return &items;
    }
    std::size_t item_count() override { return items.size(); }
    void sort(int32_t key) override { sort_items(items, key, 0, {}); }
    std::vector<item_t>& items;
    int32_t policy_;
    int32_t& sorts_;
};

class Root : public command_menu_t {
public:
    // Opens from the constructor, where the virtual call reaches Root's own open; a class derived
    // from Root would not have its override called here.
    Root(const std::shared_ptr<camp::node_t>& self, system_t* camp) : command_menu_t(self, camp, {}) {
        open();
    }
    void open() override {
        window_options_t options;
        options.customise = [](widget::menu::menu_t& w) { w.add_item("root", any::CAny(int64_t{1}), -1, 0); };
        open_window_plain(options);
    }
    void on_decide(inputter::state_t&, menu2::CMenu2Item*, any::CAny*, bool) override {}
};

class Place : public facilitator_t {
public:
    // Set at construction, so it already holds when start is called.
    Place() { outside_battle = true; }
    void start(system_t& system) override { root = make_pre_shared<Root>(&system); }
    std::shared_ptr<Root> root;
};

class Itemlike : public data_testing::RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        using data_testing::ItemRecord;
        // Three records in rising id order, two of kind 6 and one of kind 7. This is also the
        // order the sorted lists are expected to have.
        WriteTable("btUnit", 76,
                   {ItemRecord({.id = 0x06000001, .kind = 6, .flags = 1, .stack_limit = 9}),
                    ItemRecord({.id = 0x06000002, .kind = 6, .flags = 1, .stack_limit = 9}),
                    ItemRecord({.id = 0x07000001, .kind = 7, .flags = 1, .stack_limit = 2})});
        // Deliberately out of order: 06000002, 07000001, 06000001. An untouched list can't be
        // mistaken for a sorted one.
        items = {item_t::make(0x06000002, 2), item_t::make(0x07000001, 2), item_t::make(0x06000001, 2)};
        // The sort option is a global that Open overwrites, so its value is kept here and put back
        // in TearDown.
        saved_mode = battle::BtlSortMode;
        sound_player = [this](const char* name) { sounds.push_back(name); };
        place = std::make_shared<Place>();
        // Starting the camp runs Place::start, which fills place->root. Open needs that node's
        // path, so nothing can be opened if this fails.
        ASSERT_EQ(start(nullptr, place), 1);
    }
    void TearDown() override {
        // The fixture's own references to the menu and the root go before the camp is released, so
        // the fixture keeps neither of them beyond it.
        menu.reset();
        place->root.reset();
        camp_process().release();
        // The player captures this fixture, and a call after the test would reach a destroyed
        // object.
        sound_player = nullptr;
        battle::BtlSortMode = saved_mode;
        RulesTest::TearDown();
    }
    // Sets the option before the menu is made, because the list decides about sorting and the
    // organize row while it is being built. A second call in one test builds the new menu first
    // and lets go of the earlier one on assignment.
    void Open(int32_t mode, int32_t policy) {
        battle::BtlSortMode = mode;
        itemlike_menu_t::options_t options;
        options.decide = [](itemlike_menu_t& m, menu2::CMenu2Item* i, const itemlike_data_t& row,
                            inputter::state_t& s, bool r) { return row.act(m, i, s, r); };
        menu = make_pre_shared<itemlike_menu_t>(running_camp(), place->root->path,
                                                std::make_unique<Plugin>(items, policy, sorts),
                                                std::move(options));
    }
    // The window's rows: command ids, or the item id of a data row.
    std::vector<int32_t> Rows() {
        // Command rows hold an int64 and data rows a row_value_t; a value that is neither is left
        // out. The static cast to Row is sound only while the plugin passed in adds nothing but
        // Row, as Plugin does.
        std::vector<int32_t> out;
        menu->window->for_each_row([&](any::CAny& value, menu2::CMenu2Item&, menu2::CMenu2Item*) {
            if (const int64_t* v = value.GetInt64())
                out.push_back(static_cast<int32_t>(*v));
            else if (const row_value_t* r = value.Unbox<row_value_t>())
                out.push_back(static_cast<const Row*>(r->row.get())->id);
            return true;
        });
        return out;
    }
    std::vector<item_t> items;
    int32_t sorts = 0;
    int32_t saved_mode = 0;
    std::vector<std::string> sounds;
    std::shared_ptr<Place> place;
    std::shared_ptr<itemlike_menu_t> menu;
    inputter::state_t state;
};

// With option 3 and policy 2 the sort happens during opening, so the first look at the rows
// already finds them in order with no command row in front.
TEST_F(Itemlike, AutomaticSortingWithPolicyTwoSortsOnEveryOpenAndHidesTheOrganizeRow) {
    Open(3, 2);
    EXPECT_EQ(sorts, 1);
    EXPECT_EQ(Rows(), (std::vector<int32_t>{0x06000001, 0x06000002, 0x07000001}));
    // Swapping the first and last entries gives 07000001, 06000002, 06000001. Reopening the same
    // menu has to sort again, which the count going from 1 to 2 confirms.
    std::swap(items[0], items[2]);
    menu->reopen();
    EXPECT_EQ(sorts, 2);
    EXPECT_EQ(Rows(), (std::vector<int32_t>{0x06000001, 0x06000002, 0x07000001}));
}

// Three openings share one counter, and it stays 0 throughout: option 2 shows the row without
// sorting, option 0 hides it, and the held key brings the row back in place of the automatic sort.
TEST_F(Itemlike, TheOptionDecidesTheOrganizeRowAndShiftAlwaysShowsIt) {
    Open(2, 0);
    EXPECT_EQ(Rows().front(), kCommandOrganize);
    EXPECT_EQ(sorts, 0);
    Open(0, 0);
    EXPECT_NE(Rows().front(), kCommandOrganize);
    menu_test::FakeInput input;
    // The key has to be down before Open, since the list looks at it while opening, and the fake
    // input must stay alive until then.
    input.Key(0x36, true);
    Open(3, 2);
    // The same option and policy that sorted once on opening in the test above sort nothing while
    // the key is held.
    EXPECT_EQ(sorts, 0);
    EXPECT_EQ(Rows().front(), kCommandOrganize);
}

// Option 2 and the held key would each bring the organize row on a filled list. With no items
// neither does, and the empty-list row stands alone.
TEST_F(Itemlike, AnEmptyListOffersNoOrganizeRowEvenWithShift) {
    items.clear();
    menu_test::FakeInput input;
    input.Key(0x36, true);
    Open(2, 0);
    EXPECT_EQ(Rows(), (std::vector<int32_t>{kCommandEmpty}));
    EXPECT_EQ(sorts, 0);
}

TEST_F(Itemlike, DecidingTheOrganizeRowSortsAndStays) {
    Open(2, 0);
    // Cells are addressed column first, so {0, 0} is the top row, here the organize row, and {0,
    // 1} the row below it.
    menu2::CMenu2Item* organize = menu->window->grid().GetItem({0, 0});
    state.input_allowed = 1;
    menu->on_decide(state, organize, nullptr, false);
    EXPECT_EQ(sounds, std::vector<std::string>{"se001"});
    EXPECT_EQ(Rows(), (std::vector<int32_t>{kCommandOrganize, 0x06000001, 0x06000002, 0x07000001}));
    // An owner that is still set shows that the list stayed open; the closing tests below expect
    // null in the same place.
    EXPECT_TRUE(menu->owner != nullptr);
    // The organize row turns green, all its colours; the other rows keep theirs.
    organize = menu->window->grid().GetItem({0, 0});
    for (uint32_t colour : organize->colours) EXPECT_EQ(colour, kOrganizedColour);
    EXPECT_EQ(menu->window->grid().GetItem({0, 1})->colours[0], 0xFFFFFFFFu);
}

// An empty list: the empty-list row carries 174 whatever its text; above a closing
// row it is prefixed and cannot be chosen.
class EmptyPlugin : public itemlike_plugin_t {
public:
    // Opened with both values of closing, so the same empty list can be seen with and without a
    // row beneath the empty one.
    explicit EmptyPlugin(bool closing) : closing_(closing) {}
    void title(std::string& out) override { out = "Storage"; }
    // The braces are a marker: if the prefix got into a command row's text, the search for '{' in
    // the test would find it.
    void row_prefix(std::string& out) override { out = "{00}{00}"; }
    // The text id differs from the row's value, which shows that the value stays kCommandEmpty
    // whichever text the plugin picks.
    int32_t empty_text_id() override { return 175; }
    void fill_rows(widget::menu::menu_t&, itemlike_menu_t&) override {}
    bool has_back_row() override { return closing_; }
    bool closing_;
};

TEST_F(Itemlike, AnEmptyListShowsItsEmptyRowAndTheClosingRowWhenWanted) {
    battle::BtlSortMode = 0;
    for (bool closing : {false, true}) {
        SCOPED_TRACE(closing);
        menu = make_pre_shared<itemlike_menu_t>(running_camp(), place->root->path,
                                                std::make_unique<EmptyPlugin>(closing),
                                                itemlike_menu_t::options_t{});
        std::vector<std::pair<int32_t, uint32_t>> rows;
        std::vector<std::string> texts;
        menu->window->for_each_row([&](any::CAny& value, menu2::CMenu2Item& item, menu2::CMenu2Item*) {
            texts.push_back(item.text);
            // Both rows of this list are command rows, so each value is an int64 and there is no
            // data row to unwrap.
            rows.emplace_back(static_cast<int32_t>(*value.GetInt64()), item.flags);
            return true;
        });
        if (closing)
            EXPECT_EQ(rows, (std::vector<std::pair<int32_t, uint32_t>>{
                                {kCommandEmpty, kEmptyRowFlagsWithClosing}, {kCommandBack, 0x200u}}));
        else
            EXPECT_EQ(rows, (std::vector<std::pair<int32_t, uint32_t>>{{kCommandEmpty, kEmptyRowFlags}}));
        // Command rows carry no icon cells: only the organize row takes the list's prefix.
        for (const std::string& text : texts) EXPECT_EQ(text.find('{'), std::string::npos) << text;
        // The list is a message: a decide anywhere closes it.
        EXPECT_TRUE(menu->window->message_only());
        // The record of sounds belongs to the fixture and runs on through both rounds; without
        // this the second round would also see the first one's closing sound.
        sounds.clear();
        // The entry goes straight into the window's queue, so on_input handles it as if it had
        // been pressed, without a device. Closing plays the same "se002" as a cancel.
        menu->window->input_queue_.push_back({19, false, false});
        state.input_allowed = 1;
        menu->window->on_input(state);
        EXPECT_EQ(menu->owner, nullptr);
        EXPECT_EQ(sounds, std::vector<std::string>{"se002"});
    }
}

// A list that asks for the wide cursor and a starting row.
class PlacedPlugin : public Plugin {
public:
    // Passes policy 0 to the base, so the sort option alone decides whether an organize row stands
    // on top.
    PlacedPlugin(std::vector<item_t>& list, int32_t& sorts, bool wide, int32_t row)
        : Plugin(list, 0, sorts), wide_(wide), row_(row) {}
    bool wide_cursor() override { return wide_; }
    int32_t initial_row() override { return row_; }
    bool wide_;
    int32_t row_;
};

TEST_F(Itemlike, TheListsLookFollowsItsCursorWidthAndTheCursorStartsOnTheRowAsked) {
    struct Case {
        bool wide;
        int32_t initial_row;
        int32_t sort_mode;  // 2 shows the organize row (row 0), 0 hides it
        int32_t style, cursor_row;
    };
    // A row of -1 leaves the cursor on row 0. The row asked for counts the organize row: with
    // option 2, row 2 is the second item, and with option 0 the second item is row 1.
    for (const Case& k : {Case{false, -1, 2, widget::menu::kStyleItemList, 0},
                          Case{true, -1, 2, widget::menu::kStyleItemListWide, 0},
                          Case{false, 2, 2, widget::menu::kStyleItemList, 2},
                          Case{true, 1, 0, widget::menu::kStyleItemListWide, 1}}) {
        SCOPED_TRACE(testing::Message() << k.wide << " " << k.initial_row << " " << k.sort_mode);
        battle::BtlSortMode = k.sort_mode;
        menu = make_pre_shared<itemlike_menu_t>(
            running_camp(), place->root->path,
            std::make_unique<PlacedPlugin>(items, sorts, k.wide, k.initial_row),
            itemlike_menu_t::options_t{});
        ASSERT_TRUE(menu->window);
        menu2::CMenu2& grid = menu->window->grid();
        EXPECT_EQ(menu->window->style(), k.style);
        EXPECT_EQ(grid.wide_cursor_bar, k.wide ? 1 : 0);
        EXPECT_FALSE(menu->window->message_only());
        EXPECT_EQ(grid.GetCursor().row, k.cursor_row);
        // The cursor stands in column 1 in all four cases, whatever the width or the row.
        EXPECT_EQ(grid.GetCursor().column, 1);
        menu->close();
    }
}

// One item is given slot 3, then slot 5, then slot 5 again. The second step empties slot 3, so the
// item holds one slot at a time, and the third step takes it off altogether.
TEST_F(Itemlike, MovingAShortcutClearsTheOldSlotAndItsOwnSlotTakesItOff) {
    Open(0, 0);
    // Option 0 puts no organize row on top and leaves the list unsorted, so row 1 is items[1],
    // 07000001, the id expected in the slots.
    menu->window->grid().SelectItem({1, 1}, false);
    const int32_t id = Rows()[1];
    menu->assign_shortcut(3, state);
    EXPECT_EQ(data::get_shortcut_section()[3].a, id);
    menu->assign_shortcut(5, state);
    EXPECT_EQ(data::get_shortcut_section()[3].a, 0);
    EXPECT_EQ(data::get_shortcut_section()[5].a, id);
    menu->assign_shortcut(5, state);
    EXPECT_EQ(data::get_shortcut_section()[5].a, 0);
    EXPECT_EQ(sounds, (std::vector<std::string>{"se001", "se001", "se002"}));
}

// Cancelling also sets input_allowed to 0, so the same press can't act again elsewhere. The root
// below keeps its owner: one cancel closes one menu.
TEST_F(Itemlike, CancellingClosesTheList) {
    Open(0, 0);
    state.input_allowed = 1;
    menu->on_cancel(state, false);
    EXPECT_EQ(menu->owner, nullptr);
    EXPECT_EQ(state.input_allowed, 0);
    EXPECT_EQ(sounds, std::vector<std::string>{"se002"});
    EXPECT_TRUE(place->root->owner != nullptr);
}

// Derives from plugin_t, the type the engine's opener takes, and still fills its window with the
// add_row the other lists use.
class OpenedPlugin : public plugin_t {
public:
    void title(std::string& out) override { out = "Opened"; }
    void fill_rows(widget::menu::menu_t& window, itemlike_menu_t&) override {
        add_row(window, std::make_shared<Row>(0x06000001));
    }
};

TEST_F(Itemlike, TheEnginesOpenerMakesAListBelowTheNodeAndKeepsItsCursor) {
    install_camp_openers();
    std::unique_ptr<plugin_t> plugin = std::make_unique<OpenedPlugin>();
    state.input_allowed = 1;
    ASSERT_TRUE(open_itemlike_menu(*place->root, state, plugin));
    EXPECT_EQ(state.input_allowed, 0);
    // The parent remembers the row its cursor stood on, so that it can come back to it once the
    // list has gone.
    EXPECT_EQ(place->root->saved_row, place->root->window->grid().GetCursor().row);
    EXPECT_EQ(running_camp()->switch_observers.size(), 2u);
    // Cleared by hand, because TearDown doesn't touch this global and the next test would
    // otherwise start with the openers installed.
    camp_services = nullptr;
}

}  // namespace itemlike_test
}  // namespace quenlow::camp
