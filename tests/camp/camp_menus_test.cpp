// The camp's first menus without a device: the command menu's dispatch, the
// belongings' command window, item rows, the shop's quantities and trades, the status
// and money blocks with their tokens, and the balloon's descriptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "battle/hud/message_box.h"
#include "battle/system/battle_auto_save.h"
#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_services.h"
#include "battle/system/battle_system.h"
#include "battle/system/battle_texts.h"
#include "camp/core/screen_flash.h"
#include "camp/core/system.h"
#include "camp/itemlike/item_rows.h"
#include "camp/itemlike/menu_fills.h"
#include "camp/menus/belongings_menu.h"
#include "camp/menus/lower_menu.h"
#include "camp/menus/menu_makers.h"
#include "camp/menus/refine_menu.h"
#include "camp/menus/shop_menus.h"
#include "camp/menus/storage_menus.h"
#include "camp/menus/tool_menus.h"
#include "camp/places/camp_start.h"
#include "camp/places/places.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/descriptions.h"
#include "camp/viewers/money_viewer.h"
#include "camp/viewers/status_viewer.h"
#include "data/formulas.h"
#include "data/game_data.h"
#include "data/io.h"
#include "data/items.h"
#include "data/record_tables.h"
#include "engine/process_body.h"
#include "engine/script/game_variables.h"
#include "menu/widget/font_text.h"
#include "menu/widget/menu.h"
#include "olib/any.h"
#include "olib/tagged_writer.h"
#include "scenario/layers/scene_state.h"
#include "scenario/scene_services.h"
#include "tests/camp/text_document.h"
#include "tests/data/rules_fixture.h"
#include "tests/menu/fake_input.h"

namespace quenlow::camp {
namespace camp_menus_test {

// The trailing notes hold under the btUnit table that CampMenus::SetUp writes. Several tests write
// their own btUnit first, so limits, flags and prices differ there: ToolLists gives the herb no
// price and the stone flags 0. The herb's record says price 3, yet one unit costs 30 in the shop:
// a purse of 30 buys one, a purse of 29 none.
constexpr int32_t kHerb = 0x06000001;    // kind 10, stacks to 9, value 30
constexpr int32_t kStone = 0x06000002;   // kind 6, stacks to 5
constexpr int32_t kSword = 0x07000001;   // kind 7
constexpr int32_t kShield = 0x08000010;  // kind 8
// Has no record in the fixture's tables. The descriptions' test writes btSkill records for this id
// and for the same id with 0x800000 added, and looks the skill up after that.
constexpr int32_t kSkill = 0x10000050;

using camp_testing::text_entries_t;
using camp_testing::TextDocument;

// The saved data, with a status block that a previewed item changes by fixed amounts
// (the shield lowers value 0 by 3 and raises value 2 by 5), and the dungeon on demand.
class FakeIo : public data::io_t {
public:
    // Read from the field at each call, so a test can start the place first and flip `dungeon` on
    // the returned object afterwards.
    bool in_dungeon() override { return dungeon; }
    // Fixed numbers that two tests count on: the 40 still needed is shown as "Next 40", and level
    // 7 has no cap record, so the cap reads "/0".
    level_info_t& level_record(level_info_t& out) override {
        out = {};
        out.unit_id = 0x190;
        out.level = 7;
        out.needed = 40;
        return out;
    }
    // A null item means the plain block, an item means a preview of it. Both start from the same
    // four values, and the block shows value plus difference: 10 with -3 becomes 7, and 30 with 5
    // becomes 35.
    status_block_t& status_block(status_block_t& out, const data::item_t* item, bool, int32_t) override {
        // Recorded when there is an item and left alone otherwise, so a plain rebuild after the
        // preview does not wipe the level a test wants to check.
        if (item) previewed_level = item->plus_value;
        out = {};
        out.stats = {10, 20, 30, 40};
        if (item && item->id == kShield) out.differences = {-3, 0, 5, 0};
        // The sword touches value 1 and leaves value 0 alone. That lets a test tell the two
        // previews apart: under the shield value 0 is marked, under the sword it reads as plain.
        if (item && item->id == kSword) out.differences = {0, 1, 0, 0};
        return out;
    }
    // The can_ answers here and below are yes without looking at the item, so a command that is
    // missing or grey in these tests owes it to the item's record, the place or the menu's own
    // rules. The exception is can_throw_floor_item, which a test turns off through floor_throw.
    bool can_throw_item(int32_t, bool) override { return true; }
    bool can_put_item(int32_t) override { return true; }
    bool can_equip(int32_t, bool) override { return true; }
    bool can_use_item(int32_t) override { return true; }
    int32_t active_player() override { return player; }
    // The tools' use: the fake's answer when set, else the saved data's.
    result_id use_item(int32_t index, inputter::state_t& frame, const data::item_t* target,
                       const data::item_t* second) override {
        // -2 stands for "not set" and hands the use on to the base class; such a use is not noted
        // in `used`. Once set, every use returns the same answer: -1 for a refusal, a positive
        // number for a use that took place.
        if (tool_answer == -2) return data::io_t::use_item(index, frame, target, second);
        used.push_back(index);
        return tool_answer;
    }
    // Gets the item itself and no list index, so `used` receives the item's id here but an index
    // in use_item. There is no fallback either: with tool_answer unset this returns -2.
    result_id use_skill_on_item(const data::item_t& item, inputter::state_t&, const data::item_t*,
                                const data::item_t*) override {
        used.push_back(item.id);
        return tool_answer;
    }
    bool can_use_floor_item(const data::item_t&) override { return true; }
    bool can_throw_floor_item(const data::item_t&) override { return floor_throw; }
    bool can_equip_floor_item(const data::item_t&) override { return true; }
    bool can_pick_up(const data::item_t&) override { return true; }
    bool can_swap_with_floor_item(const data::item_t&) override { return true; }
    bool can_act_on_trap(const info::unitinf_t*) override { return true; }
    result_id pick_up(const data::item_t&, uint8_t&) override { return 6; }
    // The same -1 that stands for a refusal elsewhere. The trap's test needs it, as it checks that
    // command 135 stays without the refusal sound even then.
    result_id act_on_trap(const info::unitinf_t*) override { return -1; }
    void show_notice(const counted_string_t& text, int32_t) override {
        // A text without characters can have a null c_str(); it is noted as an empty string, so
        // the number of entries still equals the number of calls.
        notices.push_back(text.c_str() ? text.to_std_string() : std::string());
    }
    // Copies `feet` out, so whatever should lie there has to be set before the menu asks. Both of
    // its lists are empty unless a test fills them.
    foot_info_t& object_at_feet(foot_info_t& out) override {
        out = feet;
        return out;
    }
    foot_info_t feet;
    int32_t tool_answer = -2;
    bool floor_throw = true;
    // What the tools were used on or from, in order of the calls. The appraisal test expects {1},
    // the place where the lens lies at that moment, and an empty list when no tool was found.
    std::vector<int32_t> used;
    // Holds what went through the battle side's notice. The camp's own message boxes do not pass
    // here, so an empty list proves that a refusal was told by the camp itself, while the full
    // storage's message does land here.
    std::vector<std::string> notices;
    bool dungeon = false;
    int32_t player = 0;
    // Starts at -99, which is none of the levels the tests preview, so a preview that never
    // happened cannot pass for one that did.
    int32_t previewed_level = -99;
};

// A place that lists the given commands, each enabled unless negative.
class ListingPlace : public command_facilitator_t {
public:
    explicit ListingPlace(std::vector<int32_t> ids) : codes(std::move(ids)) { outside_battle = true; }
    void list_commands(io_t&, bool, const add_command_t& add) override {
        // The sign carries the enabled flag: -47 adds command 47 as disabled. The menu in turn
        // keeps a disabled row's data as the negative code, which is why a test finds that row
        // again under -47.
        for (const int32_t id : codes) add(id < 0 ? -id : id, id > 0, kPlainColour);
    }
    std::vector<int32_t> codes;
};

std::vector<std::string> WindowTexts(widget::menu::menu_t& window) {
    std::vector<std::string> out;
    window.for_each_row([&out](any::CAny&, menu2::CMenu2Item& item, menu2::CMenu2Item*) {
        // Each row's text starts with the window's prefix, which is cut off here so that tests
        // compare the bare words. A text shorter than the prefix would make substr throw
        // std::out_of_range.
        out.push_back(item.text.substr(std::string(widget::menu::menu_t::text_prefix).size()));
        // True asks for the next row; false would end the walk and shorten the result.
        return true;
    });
    return out;
}

std::vector<std::string> Labels(const std::vector<std::shared_ptr<widget::font_text_t>>& texts) {
    std::vector<std::string> out;
    for (const auto& t : texts) out.push_back(t->text);
    return out;
}
// For widget lists kept as shared_ptr<void>. The pointer must have been stored as a draw::node_t,
// because the cast back from void cannot be checked. Widgets that are not texts are left out, so
// an index into the result counts texts and not widgets.
std::vector<std::string> Labels(const std::vector<std::shared_ptr<void>>& widgets) {
    std::vector<std::string> out;
    for (const auto& w : widgets)
        if (auto* t = dynamic_cast<widget::font_text_t*>(static_cast<draw::node_t*>(w.get())))
            out.push_back(t->text);
    return out;
}

// The texts of the balloon page a token holds.
std::vector<std::tuple<int32_t, double, std::string>> PageTexts(balloon_viewer_t& balloon,
                                                                const std::shared_ptr<void>& token) {
    std::vector<std::tuple<int32_t, double, std::string>> out;
    for (auto& [key, page] : balloon.pages) {
        // Pages refer to their token weakly, so the caller has to keep it alive while reading.
        // Pass a real token: an expired page locks to null and would match a null one.
        if (page.token.lock() != token) continue;
        // Parts of other types, such as those that are not text, are skipped; the size of the
        // result is the number of texts on the page.
        for (const auto& part : page.parts)
            if (auto* text = dynamic_cast<text_part_t*>(part.get()))
                out.emplace_back(text->row, text->column, text->text);
    }
    return out;
}

// Runs the camp without a device: a test starts a place or opens one as a script would, fetches
// the newest menu with Node, and decides rows by their data through Decide or DecideListRow. What
// follows is read from the next menu, from `sounds`, or from the game data itself. Much of the
// state is global (the camp process, the link to the screens above, texts, flags), so SetUp and
// TearDown put it back around each test.
class CampMenus : public data_testing::RulesTest {
protected:
    void SetUp() override {
        // The base goes first, since the table writes and game data below stand on what it
        // prepares; TearDown mirrors this by calling the base last.
        RulesTest::SetUp();
        battle::reset_bt_text();
        // The player is global and the lambda holds `this`, so TearDown must clear it before the
        // fixture object is gone.
        sound_player = [this](const char* name) { sounds.emplace_back(name); };
        ClearNamedVariables();
        systemFlags.reset(0);
        // Flag 1 is the switch that the saving test turns on and off; starting with it off keeps
        // one test's choice out of the next.
        systemFlags.reset(1);
        install_menu_makers();
        // Records of 76 bytes each, enough for the belongings, the shop and the refinery. A test
        // that writes btUnit again has to list every item it needs, as the tests below do, rather
        // than add to these.
        WriteTable(
            "btUnit", 76,
            {data_testing::ItemRecord({.id = kHerb, .kind = 10, .flags = 1, .stack_limit = 9, .price = 3}),
             data_testing::ItemRecord({.id = kStone, .kind = 6, .flags = 1, .stack_limit = 5, .price = 1}),
             data_testing::ItemRecord({.id = kSword, .kind = 7, .flags = 1, .price = 50}),
             data_testing::ItemRecord({.id = kShield, .kind = 8, .flags = 1, .price = 40})});
        // The tests use values 3 (the money), 15 and 16, so the list must be long enough for these
        // indexes before set_ivalue is called.
        data::game_data().ivalue.modify().resize(20);
        // Ten places leave ample room in most tests. Those about full belongings lower the number
        // themselves, to 2 for the shop and to 1 for withdrawing.
        data::items_list().set_capacity(10);
    }
    void TearDown() override {
        // The camp ends before the makers, the link and the sound player it was started with are
        // taken away.
        camp_process().release();
        place_makers() = {};
        // Tests put lambdas into the link that refer to their own local variables. Emptying it
        // ends those references, and also makes save and load count as absent for the next test.
        camp_system_link() = {};
        sound_player = nullptr;
        trade_quantity_shown = false;
        scenario::SceneState() = {};
        core::get_step_state()->freeze = 0;
        ClearNamedVariables();
        battle::reset_bt_text();
        RulesTest::TearDown();
    }
    void WriteTexts(const std::map<int32_t, text_entries_t>& groups) {
        // The outer key is the text group, the inner one the text's number or, in group 1, the
        // item's id. The list after it holds the variants in order from 0, so a command's refusal
        // reason is the fourth string.
        WriteData("btText", TextDocument(groups));
        // Texts already read would otherwise go on being used, so the reset has to follow the
        // write.
        battle::reset_bt_text();
    }
    template <class T>
    std::shared_ptr<T> Node() {
        // Gives null when no such node is open. Tests use that both to prove that nothing was
        // opened and to see that a menu has closed.
        return camp_testing::LastNode<T>();
    }
    // Decides the row of `window` whose data is `value` (int) on `menu`.
    template <class M>
    void Decide(M& menu, int64_t value) {
        // A failed ASSERT leaves this helper and not the test that called it, so the test's later
        // checks still run.
        ASSERT_TRUE(menu.window);
        for (int32_t row = 0;; ++row) {
            // current_item gives null past the last row. That ends the loop, and the test fails
            // with the value it looked for.
            menu2::CMenu2Item* item = menu.current_item(row);
            ASSERT_NE(item, nullptr) << "no row for " << value;
            const any::CAny* data = menu.window->data_of_item(item);
            const int64_t* v = data ? data->GetInt64() : nullptr;
            // Rows without whole-number data, such as a name or a message, are stepped over. A
            // disabled row carries its code negated, so it is not found under the positive code.
            if (!v || *v != value) continue;
            inputter::state_t state;
            // Calls the decision directly with a fresh input state: neither a key nor the cursor's
            // place matters, and a grey row can be decided too. The helper returns straight after
            // it, because the decision may have closed the menu or changed its rows.
            menu.on_decide(state, item, menu.window->data_of_item(item), false);
            return;
        }
    }
    // Decides the list row `row` (counting data rows only).
    void DecideListRow(itemlike_menu_t& list, int32_t index) {
        // `row` walks all rows while `seen` counts those that hold data. With a heading in row 0
        // and index 1, row 0 is skipped, row 1 raises `seen` from 0 to 1, and row 2 is the one
        // decided.
        for (int32_t row = 0, seen = 0;; ++row) {
            menu2::CMenu2Item* item = list.current_item(row);
            ASSERT_NE(item, nullptr);
            if (!row_of(*list.window, item)) continue;
            if (seen++ != index) continue;
            inputter::state_t state;
            list.on_decide(state, item, list.window->data_of_item(item), false);
            return;
        }
    }
    // Replaces everything carried. Stacks stay as given and are not merged, so a test can lay out
    // two stacks of the same herb.
    void Carry(std::vector<data::item_t> items) { data::items_list().modify_entries() = std::move(items); }
    data::item_t Item(int32_t id, int32_t stack = 1) {
        // Made with 2 the item counts as identified; the tests that need an unidentified one pass
        // 1 or change the flags.
        data::item_t item = data::item_t::make(id, 2);
        // Equipment keeps the stack that make gave it, so the `stack` argument has no effect
        // there.
        if (!item.is_equipment()) item.stack = stack;
        return item;
    }
    int32_t Carried(int32_t id) {
        int32_t n = 0;
        // Adds up all stacks of the id: herbs in stacks of 6 and 6 count as 12, and a piece of
        // equipment counts as 1.
        for (const data::item_t& i : data::items_list().entries())
            if (i.id == id) n += i.count();
        return n;
    }
    std::shared_ptr<FakeIo> StartPlace(std::shared_ptr<facilitator_t> place) {
        auto io = std::make_shared<FakeIo>();
        // start answers 1 when the place is running. The object is returned because most tests
        // still change it, for example to enter the dungeon, and because it records uses and
        // notices.
        EXPECT_EQ(start(io, std::move(place)), 1);
        return io;
    }
    std::vector<std::string> sounds;
};

// ---- the command menu -------------------------------------------------------------------------------

TEST_F(CampMenus, CodesWithoutAMenuHereAreRefusedAndADisabledLineSaysWhy) {
    WriteTexts({{0, {{47, {"Belongings", "Your things", "", "Nothing to carry"}}}}});
    // Commands that are listed as enabled but open nothing in this setting. Each must answer with
    // exactly one se003 and leave no item list behind.
    std::vector<int32_t> codes = {52, 53, 65, 68, 69, 70, 71, 73, 74, 75,
                                  76, 77, 80, 81, 82, 83, 84, 85, 107};
    for (int32_t c = 87; c <= 104; ++c) codes.push_back(c);
    // The one disabled command. It is skipped in the loop below and checked after it, since its
    // refusal must also give a reason.
    codes.push_back(-47);
    StartPlace(std::make_shared<ListingPlace>(codes));
    auto menu = Node<place_command_menu_t>();
    ASSERT_TRUE(menu && menu->window);
    for (const int32_t code : codes) {
        if (code < 0) continue;
        SCOPED_TRACE(code);
        // Cleared for each code, so the comparison sees that code's sounds and none from the ones
        // before.
        sounds.clear();
        Decide(*menu, code);
        EXPECT_EQ(sounds, std::vector<std::string>{"se003"});
        EXPECT_EQ(Node<itemlike_menu_t>(), nullptr);
    }
    // The grey line is still chosen: refused, with its reason in a notice.
    sounds.clear();
    Decide(*menu, -47);
    EXPECT_EQ(sounds, std::vector<std::string>{"se003"});
    auto notice = Node<Interface::notice_msgbox_t>();
    ASSERT_TRUE(notice && notice->menu);
    EXPECT_EQ(WindowTexts(*notice->menu), std::vector<std::string>{"Nothing to carry"});
}

TEST_F(CampMenus, BelongingsOpenWithOrWithoutTheClosingRowAndSaveAndLoadReachTheScreensAbove) {
    WriteTexts({{0, {{47, {"Belongings"}}, {48, {"Things"}}, {57, {"Back"}}}}});
    Carry({Item(kHerb, 2)});
    StartPlace(std::make_shared<ListingPlace>(std::vector<int32_t>{47, 48, 54, 55}));
    auto menu = Node<place_command_menu_t>();
    // Both codes open the same belongings. 47 ends with the last item, 48 adds the "Back" row, so
    // comparing the last row with "Back" must give `back` in both passes.
    for (const auto& [code, back] : {std::pair{47, false}, std::pair{48, true}}) {
        Decide(*menu, code);
        auto list = Node<itemlike_menu_t>();
        ASSERT_TRUE(list && list->window);
        const std::vector<std::string> rows = WindowTexts(*list->window);
        EXPECT_EQ(rows.back() == "Back", back) << code;
        // The first list has to go before the next pass, where Node should find the list opened by
        // that pass.
        list->close();
    }
    // Without the save screens above the camp, save and load are refused; with them
    // they open.
    sounds.clear();
    Decide(*menu, 55);
    Decide(*menu, 54);
    EXPECT_EQ(sounds, (std::vector<std::string>{"se003", "se003"}));
    int32_t opened = 0;
    // Counts the call and answers true in one step; the true answer is what turns the sound from
    // se003 into se001.
    camp_system_link().open_save_menu = [&opened] { return ++opened > 0; };
    camp_system_link().open_load_menu = [&opened] { return ++opened > 0; };
    sounds.clear();
    Decide(*menu, 55);
    Decide(*menu, 54);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(sounds, (std::vector<std::string>{"se001", "se001"}));
}

TEST_F(CampMenus, ReturningToTheTitleWritesTheInterruptSaveOnlyFromTheDungeon) {
    WriteTexts({{0,
                 {{44, {"Return to the title?"}},
                  {46, {"Farewell."}},
                  {45, {"Return"}},
                  {142, {"Suspended at %s"}},
                  {33, {"Suspended"}}}}});
    // Both passes share the link, which is global. The second one must begin without the first
    // one's interrupt save, or it could not show the refusal in the dungeon.
    for (const bool dungeon : {false, true}) {
        SCOPED_TRACE(dungeon);
        auto io = StartPlace(std::make_shared<ListingPlace>(std::vector<int32_t>{56}));
        io->dungeon = dungeon;
        auto menu = Node<place_command_menu_t>();
        // In the dungeon the game is not left without its interrupt save.
        camp_system_link() = {};
        sounds.clear();
        Decide(*menu, 56);
        // Outside the dungeon the question opens even without an interrupt save to call; in the
        // dungeon the command is refused until there is one.
        EXPECT_EQ(sounds, std::vector<std::string>{dungeon ? "se003" : "se001"});
        std::vector<std::string> saved;
        // Refers to this pass's own `saved`, so the link must not keep this function beyond the
        // pass. It is emptied at the top of the next one and in TearDown.
        camp_system_link().interrupt_save = [&saved](const std::string& comment) {
            saved.push_back(comment);
        };
        // Outside the dungeon the first decision has already opened a question. It is closed here,
        // so that the query fetched below is the one from the second decision.
        if (auto open = Node<Interface::query_msgbox_t>()) open->suicide();
        Decide(*menu, 56);
        auto query = Node<Interface::query_msgbox_t>();
        ASSERT_TRUE(query && query->on_close);
        // The answer is given by calling on_close directly. No must write nothing; yes must save
        // in the dungeon, with text 33 as the comment, and save nothing outside it.
        query->on_close(false);
        EXPECT_TRUE(saved.empty());
        query->on_close(true);
        EXPECT_EQ(saved, dungeon ? std::vector<std::string>{"Suspended"} : std::vector<std::string>{});
        // The farewell notice follows a yes in both passes, whether something was saved or not.
        EXPECT_NE(Node<Interface::notice_msgbox_t>(), nullptr);
        camp_process().release();
    }
}

TEST_F(CampMenus, SavingWritesTheAutomaticSaveOnlyWhereTheGameMaySave) {
    WriteTexts({{0, {{55, {"Save"}}}}});
    // The five rows read: outside with the switch off no save, outside with it on an unnamed one,
    // in the dungeon with it off an unnamed one, in the dungeon with it on a named one, and none
    // at all once the scripts forbid it, even with the switch on.
    const struct {
        bool dungeon;
        bool save_switch;
        bool scripts_forbid;      // the dungeon's scripts turned its saving off
        std::vector<bool> saves;  // one entry per save point: whether it was named
    } cases[] = {
        {false, false, false, {}},   {false, true, false, {false}}, {true, false, false, {false}},
        {true, true, false, {true}}, {true, true, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dungeon << c.save_switch << c.scripts_forbid);
        systemFlags.set(1, c.save_switch);
        if (c.scripts_forbid) {
            // The ban on saving lives in the battle system's state, so a battle system must exist
            // before it can be set. The other cases run without this one.
            ASSERT_TRUE(battle::btl_initialize(false, false));
            ASSERT_NE(battle::battle_system(), nullptr);
            battle::battle_system()->state.save_disabled = true;
        }
        auto io = StartPlace(std::make_shared<ListingPlace>(std::vector<int32_t>{55}));
        io->dungeon = c.dungeon;
        std::vector<bool> saves;
        int32_t screens = 0;
        camp_system_link().save_point = [&saves](bool named) { saves.push_back(named); };
        camp_system_link().open_save_menu = [&screens] { return ++screens > 0; };
        // Set before each decision, to show that the command clears the pending save in every
        // case, even where no save is written.
        battle::autosave_pending = true;
        sounds.clear();
        Decide(*Node<place_command_menu_t>(), 55);
        EXPECT_EQ(saves, c.saves);
        EXPECT_FALSE(battle::autosave_pending);
        // The save screen opens all the same.
        EXPECT_EQ(screens, 1);
        EXPECT_EQ(sounds, std::vector<std::string>{"se001"});
        camp_process().release();
        // Called in each pass, although just the last one has set up a battle here.
        battle::btl_release();
    }
    // The last case leaves the switch on, so it is turned off again.
    systemFlags.reset(1);
}

// ---- belongings ----------------------------------------------------------------------------------------

TEST_F(CampMenus, TheBelongingsCommandWindowListsWhatAppliesToTheItem) {
    auto io = StartPlace(std::make_shared<ListingPlace>(std::vector<int32_t>{47}));
    system_t* camp = running_camp();
    auto menu = Node<place_command_menu_t>();
    data::item_t worn = Item(kSword);
    // Worn by someone other than the active player, the sword still gets command 97 and no more
    // outside the dungeon.
    worn.owner = 0x999;  // a companion wears it
    // Outside the dungeon the herb offers 96 alone. The dungeon adds 99, 101, 100 and 102, in that
    // order. The stone, of kind 6, has no 96, so its list starts at 99. The order is compared as
    // well as the contents.
    const struct {
        data::item_t item;
        bool dungeon;
        std::vector<std::pair<int32_t, bool>> commands;
    } cases[] = {
        {Item(kHerb, 3), false, {{96, true}}},
        {Item(kHerb, 3), true, {{96, true}, {99, true}, {101, true}, {100, true}, {102, true}}},
        {Item(kStone, 2), true, {{99, true}, {101, true}, {100, true}, {102, true}}},
        {worn, false, {{97, true}}},
    };
    for (const auto& c : cases) {
        io->dungeon = c.dungeon;
        belongings_menu_t::data_t row(camp, c.item, 0);
        // Opened directly for a made-up row instead of through a list, so the item need not be
        // among the belongings.
        auto sub = make_pre_shared<belongings_menu_t>(camp, menu->path, row, 0);
        EXPECT_EQ(sub->commands, c.commands) << std::hex << c.item.id << " dungeon " << c.dungeon;
        sub->close();
    }
    // Five commands on the last visible row open 4 lines up; one opens level.
    EXPECT_EQ(command_window_shift(5, 14), -96);
    // At the last row five commands are moved by -96, which is 4 lines of 24; at the top there is
    // room for all five, and nothing moves.
    EXPECT_EQ(command_window_shift(5, 0), 0);
    EXPECT_EQ(command_window_shift(1, 14), 0);
}

// A command the dungeon refuses says why in a box of the camp's own, which the camp's
// input reaches (not one of the battle's, left waiting beneath the camp).
TEST_F(CampMenus, ARefusedBelongingsCommandSaysWhyInTheCampsOwnBox) {
    WriteTexts({{0, {{99, {"Throw", "", "", "There is no room to throw."}}}}});
    auto io = StartPlace(std::make_shared<ListingPlace>(std::vector<int32_t>{47}));
    system_t* camp = running_camp();
    auto menu = Node<place_command_menu_t>();
    // Without the dungeon the command window has no throw command, and Decide would find no row
    // for 99.
    io->dungeon = true;
    belongings_menu_t::data_t row(camp, Item(kStone, 2), 0);
    auto sub = make_pre_shared<belongings_menu_t>(camp, menu->path, row, 0);
    ASSERT_TRUE(sub->window);
    // The row is enabled, as the stone's list in the previous test shows, so the refusal comes
    // from carrying the command out and not from a grey line.
    Decide(*sub, 99);
    auto notice = Node<Interface::notice_msgbox_t>();
    ASSERT_TRUE(notice && notice->menu);
    EXPECT_EQ(WindowTexts(*notice->menu), std::vector<std::string>{"There is no room to throw."});
    // The reason must not have gone to the battle side as well.
    EXPECT_TRUE(io->notices.empty());
    sub->close();
}

// ---- rows --------------------------------------------------------------------------------------------

TEST_F(CampMenus, ItemRowsShowTheWearersIconAndCountsOnlyWhereItemsStack) {
    data_testing::RecordBytes image(64);
    // Joins owner 0x190 with icon 5, so a piece worn by that owner starts with "{05}". An item
    // without an owner gets "{00}".
    image.i32(0, 0x21100000 | 0x190).i32(4, 5);
    WriteTable("btImage", 64, {image});
    data::item_t worn = Item(kSword);
    worn.owner = 0x190;
    // A stackable item shows its count even for a single unit, "x1", while a sword shows none.
    const struct {
        data::item_t item;
        std::string name_start, count;
    } cases[] = {
        {worn, "{05}", ""},
        {Item(kSword), "{00}", ""},
        {Item(kStone, 1), "{00}", "x1"},
        {Item(kStone, 4), "{00}", "x4"},
    };
    for (const auto& c : cases) {
        // The row is built without a camp: its name and count need just the item and the tables.
        belongings_menu_t::data_t row(nullptr, c.item, 0);
        std::string name, count;
        row.name_text(name);
        row.count_text(count);
        EXPECT_EQ(name.substr(0, 4), c.name_start);
        EXPECT_EQ(count, c.count);
    }
    // The same sword with an explicit stack limit of 1; the count must stay empty as it did with
    // no limit given.
    WriteTable("btUnit", 76, {data_testing::ItemRecord({.id = kSword, .kind = 7, .stack_limit = 1})});
    data::item_t plain = Item(kSword);
    belongings_menu_t::data_t single(nullptr, plain, 0);
    std::string count;
    single.count_text(count);
    EXPECT_EQ(count, "");
    // An undecided identification is decided by the detail view, and kept.
    data::item_t undecided = plain;
    // Clears both marks, leaving the item neither identified nor unidentified, which is the state
    // that the detail view has to settle.
    undecided.flags &= ~(data::kItemIdentified | data::kItemUnidentified);
    belongings_menu_t::data_t row(nullptr, undecided, 0);
    parts_t parts;
    row.show_detail(parts, 3);
    // Checked on the row's own item, where the decision has to stay for the next time the detail
    // is shown.
    EXPECT_NE(row.item.flags & data::kItemUnidentified, 0u);
}

// ---- the shop ------------------------------------------------------------------------------------------

TEST_F(CampMenus, TheGoodsOfferWhatFitsTheBelongingsAndThePurse) {
    // With 2 places, one holding 7 of at most 9 herbs, there is room for 2 more in that stack and
    // 9 in the empty place: 11.
    data::items_list().set_capacity(2);
    Carry({Item(kHerb, 7)});
    EXPECT_EQ(goods_room(Item(kHerb)), 11);
    // The smaller of room and purse decides. 1000 would pay for 33 herbs but 11 fit; 30 pays for
    // exactly one; 29 pays for none.
    const struct { int32_t money, offered; } cases[] = {{1000, 11}, {30, 1}, {29, 0}};
    for (const auto& c : cases) {
        data::set_ivalue(3, c.money);
        // Opens the shop the way a script does, with the herb as its goods. Command 59 leads to
        // what can be bought, command 60 to what can be sold.
        ASSERT_TRUE(open_from_script(2, {kHerb}));
        auto commands = Node<place_command_menu_t>();
        Decide(*commands, 59);
        auto list = Node<itemlike_menu_t>();
        ASSERT_TRUE(list && list->window);
        EXPECT_EQ(list->position.x, 359);
        EXPECT_EQ(list->position.y, 133);
        DecideListRow(*list, 0);
        // The names take the shop's side: sell_menu_t is the window in which the player buys,
        // buy_menu_t the one in which the player sells.
        auto quantity = Node<sell_menu_t>();
        ASSERT_TRUE(quantity && quantity->window);
        EXPECT_EQ(quantity->offered, c.offered) << c.money;
        // With nothing to offer the window still opens, but holds a message instead of quantities.
        EXPECT_EQ(quantity->window->message_only(), c.offered == 0);
        // The place must end before the next case opens the shop again with another purse.
        camp_process().release();
    }
}

TEST_F(CampMenus, BuyingPaysFromTheMoneyBlockAndAddsTheGoods) {
    data::set_ivalue(3, 100);
    ASSERT_TRUE(open_from_script(2, {kHerb}));
    Decide(*Node<place_command_menu_t>(), 59);
    DecideListRow(*Node<itemlike_menu_t>(), 0);
    auto quantity = Node<sell_menu_t>();
    // A purse of 100 at 30 each gives 3. Buying 2 then costs 60 and leaves the 40 checked below.
    ASSERT_EQ(quantity->offered, 3);
    // Drops the sounds of opening the menus, so that the first one left is the purchase's.
    sounds.clear();
    Decide(*quantity, 2);
    EXPECT_EQ(Carried(kHerb), 2);
    EXPECT_EQ(data::get_ivalue(3), 40);
    EXPECT_TRUE(dynamic_cast<shop_t*>(running_camp()->place_raw)->bought);
    EXPECT_EQ(sounds.front(), "se087");
}

TEST_F(CampMenus, SellingTakesFromEveryStackOfTheItemAndEquipmentOneAtATime) {
    data::set_ivalue(3, 0);
    // Two stacks of the herb with the sword between them, so the sale has to reach past another
    // item to find the second stack.
    Carry({Item(kHerb, 6), Item(kSword), Item(kHerb, 6)});
    ASSERT_TRUE(open_from_script(2, {}));
    Decide(*Node<place_command_menu_t>(), 60);
    auto list = Node<itemlike_menu_t>();
    ASSERT_TRUE(list && list->window);
    EXPECT_EQ(list->position.x, 390);
    DecideListRow(*list, 0);
    auto quantity = Node<buy_menu_t>();
    // Both stacks count, though the row decided was the first one's: 6 and 6 make 12. Selling 10
    // leaves 2 herbs and the sword untouched.
    ASSERT_EQ(quantity->offered, 12);
    Decide(*quantity, 10);
    EXPECT_EQ(Carried(kHerb), 2);
    EXPECT_EQ(Carried(kSword), 1);
    // The price is taken from the same rule the shop should use rather than written as a number,
    // so this checks that ten units are paid ten times over.
    const int32_t herb_price = data::item_sell_price(data::item_t::make(kHerb, 2).info, nullptr);
    EXPECT_EQ(data::get_ivalue(3), 10 * herb_price);

    auto sale = Node<itemlike_menu_t>();
    // The list was filled before the sale and is rebuilt here. The sale used up the first stack
    // and left the last 2 herbs in the one behind the sword.
    sale->reopen();
    DecideListRow(*sale, 0);  // the sword is first now
    auto single = Node<buy_menu_t>();
    ASSERT_TRUE(single && single->window);
    // Equipment does not stack, so one piece is offered at a time.
    EXPECT_EQ(single->offered, 1);
    Decide(*single, 1);
    EXPECT_EQ(Carried(kSword), 0);
    EXPECT_TRUE(dynamic_cast<shop_t*>(running_camp()->place_raw)->sold);
}

// An item nobody knows yet, offered for sale: the quantity window's balloon names it by
// its generic name, as the belongings' balloon does, and tells nothing more of it.
TEST_F(CampMenus, SellingAnUnknownItemNamesItInTheQuantityWindowsBalloon) {
    WriteTexts({{0, {{161, {"Sell %d"}}, {57, {"Back", "Close this menu and go back."}}}},
                {1, {{kHerb, {"Healing Herb", "", "", "", "", "Murky potion"}}}}});
    data::item_t unknown = Item(kHerb, 2);
    // Both marks are changed together, so that the item is clearly unidentified and not merely
    // undecided.
    unknown.flags = (unknown.flags & ~data::kItemIdentified) | data::kItemUnidentified;
    Carry({unknown});
    ASSERT_TRUE(open_from_script(2, {}));
    Decide(*Node<place_command_menu_t>(), 60);
    DecideListRow(*Node<itemlike_menu_t>(), 0);
    auto quantity = Node<buy_menu_t>();
    ASSERT_TRUE(quantity && quantity->window);
    balloon_viewer_t& balloon = *running_camp()->balloon_part;
    // Gathers the texts from every page the quantity window keeps open; the window's detail_parts
    // are the tokens that keep those pages alive.
    std::vector<std::tuple<int32_t, double, std::string>> shown;
    for (const auto& part : quantity->detail_parts)
        for (const auto& text : PageTexts(balloon, part)) shown.push_back(text);
    // A copy, because describe_item takes an item it may change.
    data::item_t same = unknown;
    // The token returned by describe_item lives until the end of this statement, which is long
    // enough for PageTexts to read the page it holds.
    const auto named = PageTexts(balloon, describe_item(balloon, same, 0, nullptr));
    // A single text means the generic name and nothing else, no description and no values.
    ASSERT_EQ(named.size(), 1u);
    EXPECT_FALSE(std::get<2>(named[0]).empty());
    EXPECT_EQ(shown, named);
}

// ---- the blocks ---------------------------------------------------------------------------------------

TEST_F(CampMenus, TheMoneyBlockShowsTheNewestLiveChangeAndWritesTheAmountBack) {
    data::set_ivalue(3, 1000);
    StartPlace(std::make_shared<ListingPlace>(std::vector<int32_t>{57}));
    auto viewer = make_pre_shared<dynamic_money_viewer_t>(running_camp(), 0, 0.0f);
    EXPECT_EQ(Labels(viewer->texts), std::vector<std::string>{"1000"});
    // A change of -300 adds two texts to the amount: 300 without its sign, in the colour for a
    // loss, and the result 700. The returned token keeps the preview alive.
    auto older = viewer->preview(-300);
    EXPECT_EQ(Labels(viewer->texts), (std::vector<std::string>{"1000", "[ffff796a]300", "[ffffc060]700"}));
    // The newest token wins even when its change is 0, which is shown in white with the result
    // unchanged.
    auto newer = viewer->preview(0);
    EXPECT_EQ(Labels(viewer->texts), (std::vector<std::string>{"1000", "[ffffffff]0", "[ffffc060]1000"}));
    // Letting go of the token is not seen at once. The block notices in its next advance and then
    // goes back to the newest preview still held.
    newer.reset();
    inputter::state_t state;
    state.running = 1;
    viewer->advance(state);
    EXPECT_EQ(Labels(viewer->texts)[1], "[ffff796a]300");
    older.reset();
    viewer->advance(state);
    EXPECT_EQ(Labels(viewer->texts), std::vector<std::string>{"1000"});

    // Setting the value goes through to the game data and does not stop at the shown text.
    viewer->set_value(500);
    EXPECT_EQ(data::get_ivalue(3), 500);
    // The static block reads the amount when it is made: the 900 set afterwards is not shown, and
    // the text stays at 500.
    auto still = make_pre_shared<static_money_viewer_t>(running_camp(), 0.0f);
    data::set_ivalue(3, 900);
    EXPECT_EQ(Labels(still->texts).back(), "500");

    Carry({Item(0x08000001, 5)});
    // Viewer 1 works on a carried item instead of the money. Its count can be lowered to 2, but a
    // later 9 changes nothing.
    auto items = make_pre_shared<dynamic_money_viewer_t>(running_camp(), 1, 0.0f);
    items->set_value(2);
    EXPECT_EQ(items->value(), 2);
    items->set_value(9);  // never adds
    EXPECT_EQ(items->value(), 2);
    // Viewer 2 works on a named variable. It reads 0 at first because SetUp cleared the named
    // variables.
    auto words = make_pre_shared<dynamic_money_viewer_t>(running_camp(), 2, 0.0f);
    EXPECT_EQ(words->value(), 0);
    words->set_value(12);
    EXPECT_EQ(GetNamedVarInt("TMP_KOTODAMA"), 12);
}

TEST_F(CampMenus, TheStatusBlockPreviewsWithEightDigitColoursAndFallsBackToTheOlderPreview) {
    WriteTexts({{0, {{0x14, {"->"}}, {0x92, {"%s empty"}}, {0x153, {"Next %d"}}}}});
    StartPlace(std::make_shared<ListingPlace>(std::vector<int32_t>{57}));
    auto viewer = make_pre_shared<status_viewer_t>(running_camp());
    viewer->rebuild();
    EXPECT_EQ(Labels(viewer->header_widgets).back(), "Next 40");
    // Kept as the reference: once both previews are gone the block must match it again in every
    // text.
    const std::vector<std::string> plain = Labels(viewer->value_widgets);
    EXPECT_EQ(plain[1], "10");
    // 0x92 does not fit its number: the empty slots show nothing, and the log says so.
    EXPECT_EQ(plain[8], "");
    EXPECT_TRUE(log.contains("text 146 does not fit"));

    const data::item_t shield = Item(kShield), sword = Item(kSword);
    // The shield makes value 0 read as an arrow, the new 7, then the old 10, since 10 - 3 = 7.
    // Value 2 rises from 30 to 35, in the other colour.
    auto older = viewer->preview(&shield, true, 1);
    std::vector<std::string> shown = Labels(viewer->value_widgets);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 4),
              (std::vector<std::string>{"", "[ffff796a]->", "[ffff796a]7", "10"}));
    EXPECT_EQ(shown[7], "[ff6ab5ff]->");
    EXPECT_EQ(shown[8], "[ff6ab5ff]35");
    // The sword is newer and does not touch value 0, so that value goes back to its plain look
    // although the shield's token is still held.
    auto newer = viewer->preview(&sword, true, 1);
    EXPECT_EQ(Labels(viewer->value_widgets)[1], "10");
    newer.reset();
    inputter::state_t state;
    state.running = 1;
    // The block checks its tokens while it runs, so both of these fallbacks need an advance after
    // the token is released.
    viewer->advance(state);
    EXPECT_EQ(Labels(viewer->value_widgets)[1], "[ffff796a]->");
    older.reset();
    viewer->advance(state);
    EXPECT_EQ(Labels(viewer->value_widgets), plain);

    EXPECT_EQ(status_frame_bottom(), 457.0f);
    // With 3 and 4 in these two values the frame's lower edge moves from 457 to 493, 36 further
    // down.
    data::set_ivalue(15, 3);
    data::set_ivalue(16, 4);
    EXPECT_EQ(status_frame_bottom(), 493.0f);
}

// ---- descriptions ----------------------------------------------------------------------------------

TEST_F(CampMenus, DescriptionsOfItemsSkillsAndWhatEquipmentGrants) {
    WriteTexts({{0,
                 {{0xB, {"x"}},
                  {0x10A, {"Grants "}},
                  {0x10B, {", "}},
                  {0x11B, {"evade %s"}},
                  {0x13A, {"poison", "", "", "", "", "", "", "poison ward"}},
                  {0x158, {"Fire"}}}},
                {1, {{kShield, {"Buckler"}}, {kStone, {"Stone"}}}}});
    // Three records for one item, which are told in their order. The first two are the same and
    // appear twice: equal effects are not merged. The third takes its 5 from `value` and puts it
    // into "evade %s" as "5%".
    WriteTable("btPassive", 48,
               {data_testing::PassiveRecord({.id = kShield, .kind = 2, .parameter = {0x24000001, 0, 0}}),
                data_testing::PassiveRecord({.id = kShield, .kind = 2, .parameter = {0x24000001, 0, 0}}),
                data_testing::PassiveRecord({.id = kShield, .kind = 8, .parameter = {0, 1, 0}, .value = 5})});
    EXPECT_EQ(passive_summary(Item(kShield)), "Grants poison ward, poison ward, evade 5%");

    data_testing::RecordBytes head(88), action(88), other(88);
    head.i32(0, kSkill).i32(0x1C, 1);
    // The effect is told from this record, whose id is the skill's with 0x800000 added. The 2 at
    // 0x24 becomes "x2".
    action.i32(0, kSkill | 0x800000)
        .i32(0x1C, 3)
        .i32(0x24, 2)
        .f32(0x34, 1.5f)
        .f32(0x38, 1.0f)
        .f32(0x3C, 0.0f);
    // A second record with the same id but 1 at 0x18. The expected text shows nothing of it, so it
    // must stay out of the summary.
    other.i32(0, kSkill | 0x800000).i32(0x18, 1).i32(0x1C, 3).i32(0x24, 1).f32(0x34, 3.0f);
    WriteTable("btSkill", 88, {head, action, other});
    const info::skillinf_t* skill = find_skillinf_by_value(kSkill);
    ASSERT_NE(skill, nullptr);
    EXPECT_EQ(skill_effect_summary(*skill, false), "[ff4020]Fire[]x2");

    // An unidentified item shows only its generic name.
    StartPlace(std::make_shared<ListingPlace>(std::vector<int32_t>{57}));
    balloon_viewer_t& balloon = *running_camp()->balloon_part;
    data::item_t stone = data::item_t::make(kStone, 1);
    stone.stack = 1;
    // The token has to stay in a variable: the page is found through it and would be gone once it
    // is released.
    auto token = describe_item(balloon, stone, 0, nullptr);
    const auto texts = PageTexts(balloon, token);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(std::get<0>(texts[0]), 1);
}

// ---- what the first menus left open ------------------------------------------------------------------

TEST_F(CampMenus, ThrowingHelpTellsWhatAConsumableDoesByItsClass) {
    constexpr int32_t kPowder = 0x06000063, kFlask = 0x06000064, kNote = 0x06000065, kCloak = 0x08000011;
    WriteTexts(
        {{0,
          {{99, {"Throw", "Throw it."}}, {0x8B, {"Inflicts %s"}}, {0x8C, {"Seals them"}}, {0xB7, {" (%s)"}}}},
         {1,
          {{0x24000001, {"poison"}},
           {kNote, {"Note", "Burns where it lands"}},
           {kCloak, {"Cloak", "A cloak", "Plain cloak", "Own cloak", "", "Sealed cloak"}}}}});
    // The first three differ in class or kind and the cloak is equipment. Powder and flask share a
    // class and have a thrown skill each; the note has none, so its help falls back on its own
    // description.
    WriteTable("btUnit", 76,
               {data_testing::ItemRecord({.id = kPowder, .kind = 10, .flags = 1, .item_class = 0x21000063}),
                data_testing::ItemRecord({.id = kFlask, .kind = 11, .flags = 1, .item_class = 0x21000063}),
                data_testing::ItemRecord({.id = kNote, .kind = 10, .flags = 1, .item_class = 0x21000060}),
                data_testing::ItemRecord({.id = kCloak, .kind = 8, .flags = 1})});
    // The powder's thrown skill inflicts poison; the flask's the condition that says
    // "sealed" by text 0x8C.
    data_testing::RecordBytes poison(88), seal(88);
    // The thrown skill's id comes from the item's: the lower 16 bits with 0x40 cleared, then
    // 0x10000040 added. For the powder 0x06000063 gives 0x23 and then 0x10000063; for the flask it
    // is 0x10000064.
    poison.i32(0, (kPowder & 0xFFBF) | 0x10000040).i32(0x1C, 4).i32(32, 0x24000001);
    seal.i32(0, (kFlask & 0xFFBF) | 0x10000040).i32(0x1C, 4).i32(32, 0x24000014);
    WriteTable("btSkill", 88, {poison, seal});
    // Names and descriptions come through the data's hooks.
    texts[{1, kNote, 1}] = "Burns where it lands";
    texts[{1, kCloak, 2}] = "Plain cloak";
    texts[{1, kCloak, 3}] = "Own cloak";
    StartPlace(std::make_shared<ListingPlace>(std::vector<int32_t>{57}));
    balloon_viewer_t& balloon = *running_camp()->balloon_part;
    const struct {
        int32_t id;
        std::string line;
    } cases[] = {{kPowder, "Inflicts poison"}, {kFlask, "Seals them"}, {kNote, "Burns where it lands"}};
    for (const auto& c : cases) {
        data::item_t item = Item(c.id);
        auto token = describe_command(balloon, 99, item, nullptr);
        // Here `texts` is the balloon's page and hides the fixture's map of the same name that was
        // filled above.
        const auto texts = PageTexts(balloon, token);
        // The throw command's help makes three texts, the last of which, on row 13, is the line
        // that depends on the item.
        ASSERT_EQ(texts.size(), 3u) << std::hex << c.id;
        EXPECT_EQ(std::get<0>(texts[2]), 13);
        EXPECT_EQ(std::get<2>(texts[2]), c.line);
    }
    // Equipment with a text of its own (the special seal's) names itself by variant 3.
    data::item_t cloak = Item(kCloak);
    auto plain = describe_item(balloon, cloak, 0, nullptr);
    // The closing bracket is part of the search: text 0xB7 puts the name in brackets, so this
    // finds the bracketed name and not the words somewhere else.
    EXPECT_NE(std::get<2>(PageTexts(balloon, plain)[0]).find("Plain cloak)"), std::string::npos);
    // The same item with just this flag added, so the change from variant 2 to variant 3 comes
    // from the flag.
    cloak.flags |= data::kItemSpecialSeal;
    auto own = describe_item(balloon, cloak, 0, nullptr);
    EXPECT_NE(std::get<2>(PageTexts(balloon, own)[0]).find("Own cloak)"), std::string::npos);
}

TEST_F(CampMenus, ARefiningItemPreviewsTheWornPieceAtItsNewLevel) {
    constexpr int32_t kWhetstone = 0x06000070;
    WriteTable("btUnit", 76,
               {data_testing::ItemRecord({.id = kWhetstone, .kind = 10, .flags = 1, .stack_limit = 5}),
                data_testing::ItemRecord({.id = kSword, .kind = 7, .flags = 1, .stack_limit = 1}),
                data_testing::ItemRecord({.id = kShield, .kind = 8, .flags = 1})});
    data_testing::RecordBytes effect(88);
    // The 3 at offset 32 is the number of levels the whetstone adds, as the cases below show.
    effect.i32(0, kWhetstone).i32(0x1C, 14).i32(32, 3).i32(36, 7);
    WriteTable("btSkill", 88, {effect});
    // Setting 9 is the highest level such an item may reach, 5 in this test.
    WriteConfig({{9, 5}});
    auto io = StartPlace(std::make_shared<ListingPlace>(std::vector<int32_t>{57}));
    // The preview is for the piece the active player wears, so this number and the sword's owner
    // must agree.
    io->player = 0x190;
    // The row's detail looks for the status block on the camp, so one is put there by hand.
    running_camp()->status_part = make_pre_shared<status_viewer_t>(running_camp());
    auto* status = dynamic_cast<status_viewer_t*>(running_camp()->status_part.get());
    data::item_t worn = Item(kSword);
    worn.owner = 0x190;
    // Level 0 rises by 3 to 3; 4 would reach 7 and stops at 5; 5 is already at the top and gets no
    // preview; -7 rises to -4.
    const struct {
        int32_t level;
        int32_t shown;  // -99: no preview
    } cases[] = {{0, 3}, {4, 5}, {5, -99}, {-7, -4}};
    for (const auto& c : cases) {
        worn.plus_value = c.level;
        // The shield comes first and has no owner, so the preview must pick the worn sword and not
        // the first piece of equipment. The belongings are laid out again because `worn` was
        // copied in with its new level.
        Carry({Item(kShield), worn, Item(kWhetstone, 2)});
        belongings_menu_t::data_t row(running_camp(), Item(kWhetstone, 2), 2);
        // Holds the preview's token until the end of the pass. Each pass therefore starts with the
        // last one's preview expired.
        parts_t parts;
        row.show_detail(parts, 3);
        // The block keeps its previews weakly, so an expired last entry counts as no preview, the
        // same as an empty list.
        auto shown = status->previews.empty() ? nullptr : status->previews.back().lock();
        if (c.shown == -99) {
            EXPECT_EQ(shown, nullptr) << c.level;
            // Without a preview previewed_level still holds an earlier number, so there is nothing
            // to compare.
            continue;
        }
        ASSERT_NE(shown, nullptr) << c.level;
        EXPECT_EQ(io->previewed_level, c.shown);
    }
}

TEST_F(CampMenus, TheStatusBlockNamesTheDifficultyAndShowsTheCapByItsOption) {
    WriteTexts({{0, {{0x152, {"/%d"}}, {0x300, {"Hard"}}}}});
    auto place = std::make_shared<ListingPlace>(std::vector<int32_t>{57});
    // Set before the place starts. The cap is wanted for this place, and what then decides is the
    // difficulty's option.
    place->level_cap_flag = true;
    StartPlace(place);
    const struct {
        uint8_t options;
        int32_t difficulty;
        bool named, capped;
    } cases[] = {{0, 1, true, true}, {8, 1, true, false}, {0, 0, false, true}};
    // Both records get the same options, so the cap depends on the option byte whichever
    // difficulty is chosen. The name comes from the chosen record: difficulty 1 has text 0x300,
    // difficulty 0 has no text and shows no name.
    for (const auto& c : cases) {
        data_testing::RecordBytes zero(124), hard(124);
        zero.u8(120, c.options);
        hard.i32(0, 1).i32(68, 0x300).u8(120, c.options);
        WriteTable("btDifficulty", 124, {zero, hard});
        SetNamedVar("Difficulty", c.difficulty);
        auto viewer = make_pre_shared<status_viewer_t>(running_camp());
        viewer->rebuild();
        const std::vector<std::string> labels = Labels(viewer->header_widgets);
        const auto has = [&labels](const std::string& t) {
            return std::find(labels.begin(), labels.end(), t) != labels.end();
        };
        // The fake's level 7 has no cap record (0): shown only without option bit 3.
        EXPECT_EQ(has("Hard"), c.named) << int{c.options} << " " << c.difficulty;
        EXPECT_EQ(has("/0"), c.capped) << int{c.options} << " " << c.difficulty;
    }
}

TEST_F(CampMenus, ACommandThatDidSomethingInTheDungeonLeavesTheSavePointDue) {
    auto io = StartPlace(std::make_shared<ListingPlace>(std::vector<int32_t>{47}));
    Carry({Item(kSword)});
    for (const bool dungeon : {false, true}) {
        io->dungeon = dungeon;
        // Cleared in each pass, so that a true value below can come from this command alone.
        battle::autosave_pending = false;
        belongings_menu_t::data_t row(running_camp(), Item(kSword), 0);
        auto sub =
            make_pre_shared<belongings_menu_t>(running_camp(), Node<place_command_menu_t>()->path, row, 0);
        ASSERT_TRUE(sub->window);
        Decide(*sub, 97);
        // The same command leaves a save due in the dungeon and none outside it.
        EXPECT_EQ(battle::autosave_pending, dungeon);
        if (auto open = Node<belongings_menu_t>()) open->close();
    }
    // The flag is global and TearDown does not reset it.
    battle::autosave_pending = false;
}

// ---- the refinery -------------------------------------------------------------------------------------

TEST_F(CampMenus, RefineLevelsCostThePriceTableAndWhatTheMoneyReaches) {
    const std::vector<int32_t>& table = data::plus_price_table();
    ASSERT_EQ(table.size(), 100u);
    // T[n] is the price of the step to level n. It falls towards the top, from 1009790 for level 1
    // to 999999 for level 99.
    EXPECT_EQ(std::vector<int32_t>({table[99], table[98], table[97], table[1], table[0]}),
              std::vector<int32_t>({999999, 1000090, 1000190, 1009790, 0}));
    data::item_t sword = Item(kSword);
    std::map<int32_t, int32_t> options;
    sword.plus_value = 98;
    ASSERT_TRUE(refine_options(options, sword, 2000000, false));
    // The key is the number of levels to add, the value the change in money. At 98 one level is
    // left, so 2000000 buys no more than that.
    EXPECT_EQ(options, (std::map<int32_t, int32_t>{{1, -999999}}));
    sword.plus_value = 99;
    // At the top the answer is false, which is different from a weapon that could still rise but
    // for which the money is short.
    EXPECT_FALSE(refine_options(options, sword, 2000000, false));
    // Below 0 each step costs T[1] (T[0] is 0); level 1 then costs T[1] again.
    sword.plus_value = -2;
    ASSERT_TRUE(refine_options(options, sword, 3100000, false));
    // The three steps lead from -2 to -1, 0 and 1, at 1009790 each. They cost 3029370 together;
    // the 70630 left from 3100000 do not pay for a fourth.
    EXPECT_EQ(options, (std::map<int32_t, int32_t>{{1, -1009790}, {2, -2019580}, {3, -3029370}}));
    ASSERT_TRUE(refine_options(options, sword, 0, false));
    // Still true but with no options, and those from the call before are gone, so the function
    // clears the map first.
    EXPECT_TRUE(options.empty());
    EXPECT_EQ(refine_options(options, sword, 0, true), true);
    // With the last argument true the money does not count: from -2 up to 99 there are 101 steps.
    EXPECT_EQ(options.size(), 101u);
}

TEST_F(CampMenus, TheRefineryRaisesAWeaponForMoneyAndExplainsTheOtherRows) {
    WriteTexts({{0, {{58, {"Refine"}}, {162, {"+%d"}}, {227, {"Only weapons"}}, {57, {"Back"}}}}});
    data::item_t sword = Item(kSword);
    sword.plus_value = 97;
    Carry({sword, Item(kShield)});
    // The prices of levels 98 and 99 plus 5, so exactly two levels can be paid and 5 must remain.
    data::set_ivalue(3, 999999 + 1000090 + 5);
    ASSERT_TRUE(open_from_script(3, {}));
    Decide(*Node<place_command_menu_t>(), 58);
    auto list = Node<itemlike_menu_t>();
    ASSERT_TRUE(list && list->window);
    EXPECT_EQ(list->position.x, 422);
    EXPECT_EQ(list->position.y, 133);
    const std::vector<std::string> rows = WindowTexts(*list->window);
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(refine_menu_t::data_t(running_camp(), Item(kShield), 1).text_colour(true), 0xFF808080u);
    EXPECT_EQ(refine_menu_t::data_t(running_camp(), sword, 0).text_colour(true), 0xFFFFFFFFu);

    // The shield is grey but decided all the same: it says why.
    DecideListRow(*list, 1);
    auto why = Node<refine_menu_t>();
    ASSERT_TRUE(why && why->window);
    EXPECT_EQ(why->message, 227);
    EXPECT_EQ(WindowTexts(*why->window), std::vector<std::string>{"Only weapons"});
    // Closed so that the next refine_menu_t found is the sword's.
    why->close();

    // Money for exactly two levels: two lines, the cursor on the second.
    DecideListRow(*list, 0);
    auto levels = Node<refine_menu_t>();
    ASSERT_TRUE(levels && levels->window);
    EXPECT_EQ(levels->options.size(), 2u);
    // Rows count from 0, so 1 is the second line, the highest raise that can be paid.
    EXPECT_EQ(levels->window->grid().GetCursor().row, 1);
    sounds.clear();
    // Decides the raise by two levels, from 97 to 99, not the raise to level 2.
    Decide(*levels, 2);
    EXPECT_EQ(data::items_list().at(0)->plus_value, 99);
    EXPECT_EQ(data::get_ivalue(3), 5);
    EXPECT_TRUE(dynamic_cast<refinery_t*>(running_camp()->place_raw)->refined);
    EXPECT_EQ(sounds.front(), "se087");
    EXPECT_TRUE(std::any_of(running_camp()->nodes.begin(), running_camp()->nodes.end(), [](const auto& node) {
        return dynamic_cast<solid_flash_t*>(node.get());
    })) << "the screen flashes with the sound";
}

// ---- storage and delivery ------------------------------------------------------------------------------

TEST_F(CampMenus, StorageMovesOneUnitOrTheWholeStackWithCtrl) {
    WriteTexts({{0, {{61, {"Entrust"}}, {63, {"Delivery"}}, {187, {"%s %d/%d"}}, {188, {"%s %d/%d"}}}}});
    menu_test::FakeInput input;
    data::strage_list().set_capacity(4);
    // Starts with a stack of 2, to show that entrusted herbs join it instead of taking a second
    // place.
    data::strage_list().modify_entries() = {Item(kHerb, 2)};
    Carry({Item(kHerb, 5), Item(kSword)});
    ASSERT_TRUE(open_from_script(4, {}));
    Decide(*Node<place_command_menu_t>(), 61);
    auto list = Node<itemlike_menu_t>();
    ASSERT_TRUE(list && list->window);
    EXPECT_EQ(list->position.x, 422);
    std::string title;
    list->plugin->title(title);
    // One place of four is taken; the stack's size of 2 does not enter into it.
    EXPECT_EQ(title, "Entrust 1/4");
    DecideListRow(*list, 0);
    // Without Ctrl one unit moves: the carried 5 become 4 and the stored 2 become 3.
    EXPECT_EQ(data::items_list().at(0)->stack, 4);
    EXPECT_EQ(data::strage_list().at(0)->stack, 3);
    input.Key(0x9D, true);  // right Ctrl
    DecideListRow(*Node<itemlike_menu_t>(), 0);
    // With Ctrl the other 4 go together, and 3 + 4 = 7 still fits into one stack of at most 9.
    EXPECT_EQ(Carried(kHerb), 0);
    ASSERT_EQ(data::strage_list().size(), 1);
    EXPECT_EQ(data::strage_list().at(0)->stack, 7);
    input.Key(0x9D, false);

    // Withdrawing into full belongings is refused.
    data::items_list().set_capacity(1);
    withdraw_menu_t::plugin_t withdraw(running_camp());
    // A row for taking the stored herbs back. The sword fills the one place left in the belongings
    // and cannot take herbs in, so acting on the row must fail.
    moving_row_t back(running_camp(), *data::strage_list().at(0), data::strage_list(), 0, data::items_list(),
                      1);
    sounds.clear();
    inputter::state_t state;
    EXPECT_EQ(back.act(*list, nullptr, state, false), -1);
    EXPECT_EQ(sounds, std::vector<std::string>{"se003"});
    // The delivery list counts the belongings it fills, not itself.
    data::delivery_list().modify_entries() = {Item(kStone, 1), Item(kStone, 2), Item(kStone, 3)};
    delivery_menu_t::plugin_t delivery(running_camp());
    delivery.title(title);
    // The belongings hold the sword in their single place, hence 1/1, although three entries are
    // waiting for delivery.
    EXPECT_EQ(title, "Delivery 1/1");
}

// ---- tool target lists ---------------------------------------------------------------------------------

class ToolLists : public CampMenus {
protected:
    static constexpr int32_t kLens = 0x06000081, kOil = 0x06000083, kBox = 0x06000086;
    // Runs the base SetUp first and then replaces its btUnit with one that has the tools. Their
    // use_type picks the list they open: 1 appraises, 3 raises a level, 6 sends to the storage.
    // The dungeon is switched on after the place has started.
    void SetUp() override {
        CampMenus::SetUp();
        WriteTable(
            "btUnit", 76,
            {data_testing::ItemRecord({.id = kHerb, .kind = 10, .flags = 1, .stack_limit = 9}),
             data_testing::ItemRecord({.id = kStone, .kind = 6, .flags = 0, .stack_limit = 5}),
             data_testing::ItemRecord({.id = kSword, .kind = 7, .flags = 1, .stack_limit = 1}),
             data_testing::ItemRecord({.id = kLens, .kind = 10, .flags = 1, .stack_limit = 5, .use_type = 1}),
             data_testing::ItemRecord({.id = kOil, .kind = 10, .flags = 1, .stack_limit = 5, .use_type = 3}),
             data_testing::ItemRecord(
                 {.id = kBox, .kind = 10, .flags = 1, .stack_limit = 5, .use_type = 6})});
        data_testing::RecordBytes oil(88);
        // The oil's effect has the same form as the whetstone's in the refining test, here with 5
        // levels.
        oil.i32(0, kOil).i32(0x1C, 14).i32(32, 5).i32(36, 7);
        WriteTable("btSkill", 88, {oil});
        io = StartPlace(std::make_shared<ListingPlace>(std::vector<int32_t>{47}));
        io->dungeon = true;
    }
    // A list to hand to a row's action (the tool rows do not read it).
    itemlike_menu_t* AnyList() {
        // Uses the list already open, or else opens the belongings. The camp owns the list, so the
        // plain pointer is good while the list stays open.
        if (auto open = Node<itemlike_menu_t>()) return open.get();
        Decide(*Node<place_command_menu_t>(), 47);
        return Node<itemlike_menu_t>().get();
    }
    data::item_t Unknown(int32_t id) {
        // Made with 1 and not 2, so the item starts out unidentified.
        data::item_t item = data::item_t::make(id, 1);
        item.stack = 1;
        return item;
    }
    std::shared_ptr<FakeIo> io;
    inputter::state_t state;
};

TEST_F(ToolLists, AnAppraisalToolIsFoundByIdAndARefusedUseChangesNothing) {
    Carry({Item(kLens, 1), Unknown(kStone)});
    // The tool is named by its id, the index it had when the list opened, and a pointer for a tool
    // on the floor, null for a carried one.
    appraise_menu_t::data_t target(running_camp(), Unknown(kStone), 1, tool_ref_t{kLens, 0, nullptr});
    EXPECT_TRUE(target.is_enabled());
    // The lens moved behind the stone since the list opened.
    Carry({Unknown(kStone), Item(kLens, 1)});
    appraise_menu_t::data_t moved(running_camp(), Unknown(kStone), 0, tool_ref_t{kLens, 0, nullptr});
    itemlike_menu_t* none = AnyList();
    io->tool_answer = -1;
    EXPECT_EQ(moved.act(*none, nullptr, state, false), -1);
    // The reference still says index 0, where the stone lies now. The use went to index 1, so the
    // tool was looked for by its id.
    EXPECT_EQ(io->used, std::vector<int32_t>{1});
    EXPECT_FALSE(data::items_list().at(0)->is_identified());
    io->tool_answer = 1;
    // The use's answer is passed on as the row's result, and a positive one is what lets the stone
    // become identified.
    EXPECT_EQ(moved.act(*none, nullptr, state, false), 1);
    EXPECT_TRUE(data::items_list().at(0)->is_identified());
    // Without the tool nothing is used.
    Carry({Unknown(kStone)});
    io->used.clear();
    // The missing tool is noticed before any use: the row refuses, although tool_answer still
    // promises success.
    EXPECT_EQ(moved.act(*none, nullptr, state, false), -1);
    EXPECT_TRUE(io->used.empty());
}

TEST_F(ToolLists, ATransferToolSendsToTheStorageButNotItsOwnLastUnit) {
    WriteTexts({{0, {{240, {"The storage is full."}}}}});
    Carry({Item(kBox, 1), Item(kHerb, 2)});
    const tool_ref_t box{kBox, 0, nullptr};
    // Sending the box away needs a unit of the box, so its last unit cannot be its own target.
    // With two, one is used and the other can go.
    EXPECT_FALSE(transfer_menu_t::data_t(running_camp(), Item(kBox, 1), 0, box).is_enabled());
    Carry({Item(kBox, 2), Item(kHerb, 2)});
    EXPECT_TRUE(transfer_menu_t::data_t(running_camp(), Item(kBox, 2), 0, box).is_enabled());
    transfer_menu_t::data_t herb(running_camp(), Item(kHerb, 2), 1, box);
    itemlike_menu_t* none = AnyList();
    // A refused use must leave both lists as they were; the item may move only after the use has
    // succeeded.
    io->tool_answer = -1;
    EXPECT_EQ(herb.act(*none, nullptr, state, false), -1);
    EXPECT_EQ(Carried(kHerb), 2);
    EXPECT_EQ(data::strage_list().size(), 0);
    io->tool_answer = 6;
    EXPECT_EQ(herb.act(*none, nullptr, state, false), 6);
    EXPECT_EQ(Carried(kHerb), 1);
    EXPECT_EQ(data::strage_list().at(0)->stack, 1);
    // A full storage says so and ends the turn's menus.
    data::strage_list().set_capacity(1);
    data::strage_list().modify_entries() = {Item(kSword)};
    // The answer is still the use's 6 and not a refusal, so the menus close as after any use that
    // took place.
    EXPECT_EQ(herb.act(*none, nullptr, state, false), 6);
    EXPECT_EQ(io->notices, std::vector<std::string>{"The storage is full."});
    // A disabled row's colours are darkened.
    EXPECT_EQ(darken_colour_tags("{00}[ff8000]Box[]"), "{00}[884000]Box[]");
}

TEST_F(ToolLists, AnExtraToolShowsTheRaiseItCanStillGiveAndGreysATargetAtTheTop) {
    // Raises the limit to 20, so that the oil's 5 levels fit in full from 0 but not from 17.
    WriteConfig({{9, 20}});
    data::item_t sword = Item(kSword);
    // The raise is the smaller of 5 and what is missing to 20, handed over as a negative number:
    // from 17 that is 3, so -3. At 20 nothing is missing, the row is grey and the mode is 1.
    const struct {
        int32_t level;
        bool enabled;
        int32_t mode;
    } cases[] = {{0, true, -5}, {17, true, -3}, {20, false, 1}};
    for (const auto& c : cases) {
        sword.plus_value = c.level;
        Carry({Item(kOil, 1), sword});
        extra_menu_t::data_t row(running_camp(), sword, 1, tool_ref_t{kOil, 0, nullptr});
        EXPECT_EQ(row.is_enabled(), c.enabled) << c.level;
        // 3 is none of the expected results, so every value compared below must have been written
        // by preview_value.
        int32_t mode = 3;
        row.preview_value(mode);
        EXPECT_EQ(mode, c.mode) << c.level;
    }
    // A refused use leaves the plus value as it was.
    sword.plus_value = 0;
    Carry({Item(kOil, 1), sword});
    extra_menu_t::data_t row(running_camp(), sword, 1, tool_ref_t{kOil, 0, nullptr});
    itemlike_menu_t* none = AnyList();
    io->tool_answer = -1;
    EXPECT_EQ(row.act(*none, nullptr, state, false), -1);
    EXPECT_EQ(data::items_list().at(1)->plus_value, 0);
    io->tool_answer = 4;
    EXPECT_EQ(row.act(*none, nullptr, state, false), 4);
    // The level rises by the full 5 once the use is accepted, from the 0 that the refusal left in
    // place.
    EXPECT_EQ(data::items_list().at(1)->plus_value, 5);
}

TEST_F(ToolLists, UsingATargetToolFromTheBelongingsOpensItsList) {
    Carry({Item(kLens, 1), Unknown(kStone)});
    auto menu = Node<place_command_menu_t>();
    belongings_menu_t::data_t row(running_camp(), Item(kLens, 1), 0);
    auto sub = make_pre_shared<belongings_menu_t>(running_camp(), menu->path, row, 0);
    // Using the lens here does not use it up at once; it opens the list of things it can be used
    // on.
    Decide(*sub, 96);
    auto list = Node<itemlike_menu_t>();
    ASSERT_TRUE(list && list->window);
    EXPECT_NE(dynamic_cast<appraise_menu_t::plugin_t*>(list->plugin.get()), nullptr);
}

// ---- what lies at the feet -----------------------------------------------------------------------------

class LowerMenu : public ToolLists {
protected:
    std::shared_ptr<lower_menu_t> Open(const io_t::foot_info_t& lists) {
        auto menu = make_pre_shared<lower_menu_t>(running_camp(), Node<place_command_menu_t>()->path, lists);
        // EXPECT and not ASSERT, because a function that returns a value cannot be left by an
        // ASSERT.
        EXPECT_TRUE(menu && menu->window);
        return menu;
    }
    std::vector<int64_t> Commands(lower_menu_t& menu) {
        std::vector<int64_t> out;
        menu.window->for_each_row([&out](any::CAny& data, menu2::CMenu2Item&, menu2::CMenu2Item*) {
            // The name's row has no number and is left out. Disabled commands stay in the result
            // as negative codes.
            if (const int64_t* v = data.GetInt64()) out.push_back(*v);
            return true;
        });
        return out;
    }
};

TEST_F(LowerMenu, TheRowsFollowWhatLiesThere) {
    WriteTexts({{1, {{0x01000010, {"Sleep Mist"}}}}});
    data_testing::RecordBytes mist(76);
    mist.i32(0, 0x01000010).i32(12, 3);
    // Replaces ToolLists' btUnit, since the trap must be in the table for find_unitinf to find it
    // below.
    WriteTable("btUnit", 76,
               {mist, data_testing::ItemRecord({.id = kSword, .kind = 7, .flags = 1, .stack_limit = 1}),
                data_testing::ItemRecord({.id = kStone, .kind = 6, .flags = 1, .stack_limit = 5}),
                data_testing::ItemRecord({.id = kHerb, .kind = 10, .flags = 1, .stack_limit = 9})});
    // The first list holds the items that lie there, the second the traps. Every menu here gets
    // one of the two and leaves the other empty.
    auto trap = Open({{}, {find_unitinf(0x01000010)}});
    menu2::CMenu2Item* name = trap->window->grid().GetItem({0, 0});
    ASSERT_NE(name, nullptr);
    EXPECT_NE(name->text.find("Sleep Mist"), std::string::npos);
    EXPECT_EQ(Commands(*trap), std::vector<int64_t>{135});
    // 135 acts on the trap and plays no sound of the menu's own.
    sounds.clear();
    Decide(*trap, 135);
    EXPECT_TRUE(std::find(sounds.begin(), sounds.end(), "se003") == sounds.end());
    trap->close();

    // The menu returned by Open lives until the end of the statement, long enough to read its
    // commands. The sword starts with 97, the stone has neither 97 nor 96, and the herb starts
    // with 96.
    EXPECT_EQ(Commands(*Open({{Item(kSword)}, {}})), (std::vector<int64_t>{97, 99, 101, 100, 103, 104}));
    EXPECT_EQ(Commands(*Open({{Item(kStone, 1)}, {}})), (std::vector<int64_t>{99, 101, 100, 103, 104}));
    // This one switch greys 99, 101 and 100 together; 96, 103 and 104 stay enabled.
    io->floor_throw = false;
    EXPECT_EQ(Commands(*Open({{Item(kHerb, 1)}, {}})), (std::vector<int64_t>{96, -99, -101, -100, 103, 104}));
}

TEST_F(LowerMenu, AFloorActionSavesBeforeTheMenusCloseAndAFloorToolOpensItsList) {
    std::vector<bool> open_when_saved;
    battle::battle_services().save_point_flag = [] { return true; };
    battle::battle_services().build_game_save = [this, &open_when_saved](const char*, const char*) {
        // Notes at the moment of saving whether the menu is still open. Together with the check
        // after the decision this proves the order: first the save, then the closing.
        open_when_saved.push_back(Node<lower_menu_t>() != nullptr);
    };
    auto menu = Open({{Item(kHerb, 1)}, {}});
    Decide(*menu, 103);
    EXPECT_EQ(open_when_saved, std::vector<bool>{true});
    EXPECT_EQ(Node<lower_menu_t>(), nullptr);
    // The services are global and the save function refers to this test's local list, so both are
    // taken out before the test goes on.
    battle::battle_services().save_point_flag = nullptr;
    battle::battle_services().build_game_save = nullptr;

    camp_process().release();
    // The action closed the menus, and the second half needs a command menu again. `io` must point
    // to the new object, as the old one no longer belongs to the running place.
    io = StartPlace(std::make_shared<ListingPlace>(std::vector<int32_t>{47}));
    io->dungeon = true;
    // The lens is not among the belongings, so the list opened below can have it from the floor
    // alone.
    Carry({Unknown(kStone)});
    auto lens = Open({{Item(kLens, 1)}, {}});
    Decide(*lens, 96);
    auto list = Node<itemlike_menu_t>();
    ASSERT_TRUE(list && list->window);
    auto* appraise = dynamic_cast<appraise_menu_t::plugin_t*>(list->plugin.get());
    ASSERT_NE(appraise, nullptr);
    EXPECT_TRUE(appraise->beside);
    ASSERT_TRUE(appraise->tool.floor_tool);
    EXPECT_EQ(appraise->tool.floor_tool->id, kLens);
}

TEST_F(LowerMenu, TheRestCampsFeetCommandOpensItOverWhatLiesThere) {
    // Ends the place that SetUp started, so that a camp_t can be started in its stead.
    camp_process().release();
    auto feet = std::make_shared<FakeIo>();
    feet->dungeon = true;
    // Set before the start, so the herb already lies there when the place asks what is at the
    // feet. This is the path through object_at_feet, which Open goes around by passing the lists
    // itself.
    feet->feet.items = {Item(kHerb, 1)};
    ASSERT_EQ(start(feet, std::make_shared<camp_t>(1)), 1);
    sounds.clear();
    Decide(*Node<place_command_menu_t>(), 49);
    auto lower = Node<lower_menu_t>();
    ASSERT_TRUE(lower && lower->window && lower->floor_item);
    EXPECT_EQ(lower->floor_item->id, kHerb);
    EXPECT_EQ(sounds, std::vector<std::string>{"se001"});
}

}  // namespace camp_menus_test
}  // namespace quenlow::camp
