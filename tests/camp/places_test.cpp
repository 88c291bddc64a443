// The camp's starters and places without a device: the script's requests, the
// dungeon's commands, what each place hooks, lists and hands back in "Result", the
// shop's stock, the youkon blocks, and the menus' shared rows and helpers.
#include "camp/places/places.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "battle/system/battle_texts.h"
#include "camp/install.h"
#include "camp/itemlike/itemlike.h"
#include "camp/itemlike/menu_fills.h"
#include "camp/itemlike/menu_helpers.h"
#include "camp/places/camp_start.h"
#include "camp/viewers/youkon_viewer.h"
#include "data/io.h"
#include "engine/process.h"
#include "engine/process_body.h"
#include "engine/script/game_variables.h"
#include "graphics/settings.h"
#include "menu/frame_appearance.h"
#include "menu/menu2.h"
#include "menu/widget/font_text.h"
#include "menu/widget/menu.h"
#include "menu/widget/shapes.h"
#include "olib/any.h"
#include "scenario/layers/scene_state.h"
#include "scenario/scene_services.h"
#include "tests/battle/bt_text_fixture.h"
#include "tests/data/rules_fixture.h"

namespace quenlow::camp {
namespace places_test {

// A process beneath the camp that counts its updates.
class CountingProcess : public CProcess {
public:
    using CProcess::CProcess;
    // The count is how a test sees that the camp keeps this process running: an update of the
    // camp's body passes on to the process it has hooked and to no other.
    int32_t Update(double) override {
        ++updates;
        return 1;
    }
    int32_t Draw() override { return 1; }
    int updates = 0;
};

// The saved data as if the player stood in the dungeon.
class DungeonIo : public data::io_t {
public:
    bool in_dungeon() override { return true; }
    foot_info_t& object_at_feet(foot_info_t& out) override {
        // Emptied first, so a record used twice can't carry an item over from the earlier call.
        // The item itself is blank, since the tests look only at how many there are.
        out = {};
        if (item_at_feet) out.items.push_back(data::item_t{});
        return out;
    }
    bool floor_flag() override { return locked; }
    bool saving_allowed() override { return can_save; }
    bool item_at_feet = false;
    bool locked = false;
    bool can_save = true;
};

using command_t = std::tuple<int32_t, bool, uint32_t>;

// Collects the rows in the order the place calls back, so comparing the vectors checks the order
// as well as the ids, the enabled flags and the colours.
std::vector<command_t> Commands(command_facilitator_t& place, io_t& io) {
    std::vector<command_t> out;
    place.list_commands(io, false,
                        [&out](int32_t id, bool on, uint32_t colour) { out.emplace_back(id, on, colour); });
    return out;
}

// A shortcut list of one row.
class ShortcutPlugin : public itemlike_plugin_t {
public:
    void title(std::string& out) override { out = "Shortcuts"; }
    void fill_rows(widget::menu::menu_t& window, itemlike_menu_t&) override {
        window.add_item("slot", any::CAny(1));
    }
};

class Places : public data_testing::RulesTest {
protected:
    // Named variables, system flags and the cached texts live outside the fixture. They are
    // cleared here so that a "Result" or a flag left by an earlier test can't decide this one.
    void SetUp() override {
        RulesTest::SetUp();
        battle::reset_bt_text();
        sound_player = [this](const char* name) { sounds.emplace_back(name); };
        ClearNamedVariables();
        systemFlags.reset(0);
        systemFlags.reset(1);
    }
    void TearDown() override {
        // The camp goes first, because a place may write "Result" as it ends. The variables are
        // cleared further down, after that write.
        camp_process().release();
        place_makers() = {};
        sound_player = nullptr;
        trade_quantity_shown = false;
        scenario::SceneState() = {};
        core::get_step_state()->freeze = 0;
        ClearNamedVariables();
        battle::reset_bt_text();
        RulesTest::TearDown();
    }
    void WriteTexts(const battle_testing::bt_text_entries_t& entries) {
        // The reset after writing drops texts read earlier, so the next lookup sees the new table.
        WriteData("btText", battle_testing::BtTextDocument({{0, entries}}));
        battle::reset_bt_text();
    }
    // Null both when no camp runs and when the running place is of another type, so a test can use
    // one check for the two.
    template <class T>
    T* Place() {
        system_t* camp = running_camp();
        return camp ? dynamic_cast<T*>(camp->place.get()) : nullptr;
    }
    // Gives the first matching node in the camp's order, or null. The shared pointer keeps the
    // node alive while the caller looks at it, even if the camp drops it meanwhile.
    template <class T>
    std::shared_ptr<T> Node() {
        system_t* camp = running_camp();
        if (!camp) return nullptr;
        for (const auto& node : camp->nodes)
            if (auto found = std::dynamic_pointer_cast<T>(node)) return found;
        return nullptr;
    }
    // Chooses the command menu's row that carries `command`.
    void Choose(int32_t command) {
        auto menu = Node<place_command_menu_t>();
        // In a helper an ASSERT ends the helper alone. The calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(menu && menu->window);
        // Command 0 stands for no row at all: it cancels the menu, so the table of results below
        // can list cancelling beside the real commands.
        if (command == 0) {  // cancelled
            inputter::state_t state;
            menu->on_cancel(state, false);
            return;
        }
        for (int32_t row = 0;; ++row) {
            menu2::CMenu2Item* item = menu->current_item(row);
            // Running past the last row gives null, which ends the otherwise endless loop with a
            // failure.
            ASSERT_NE(item, nullptr) << "no row for " << command;
            // Ids are compared with their sign. A disabled row carries its id negated, so it is
            // found with -49 and not with 49.
            if (command_of(*menu->window, item) != command) continue;
            inputter::state_t state;
            menu->on_decide(state, item, nullptr, false);
            return;
        }
    }
    std::vector<std::string> sounds;
};

// ---- starting -----------------------------------------------------------------------------------

TEST_F(Places, EveryScriptKindBuildsItsPlaceAndOtherKindsBuildNothing) {
    // Each kind is paired with a check on what it built. Kinds 2 and 6 both build a shop_t, told
    // apart by trade mode 0 against trade mode 2 with an empty stock.
    const std::vector<std::pair<int32_t, std::function<bool(facilitator_t*)>>> kinds = {
        {1,
         [](facilitator_t* p) { return dynamic_cast<camp_t*>(p) && p->drive_script && p->outside_battle; }},
        {2,
         [](facilitator_t* p) {
             auto* s = dynamic_cast<shop_t*>(p);
             return s && s->trade_mode == 0;
         }},
        {3, [](facilitator_t* p) { return dynamic_cast<refinery_t*>(p) != nullptr; }},
        {4, [](facilitator_t* p) { return dynamic_cast<storage_t*>(p) != nullptr; }},
        {5, [](facilitator_t* p) { return dynamic_cast<delivery_t*>(p) != nullptr; }},
        {6,
         [](facilitator_t* p) {
             auto* s = dynamic_cast<shop_t*>(p);
             return s && s->trade_mode == 2 && s->stock.empty();
         }},
        {7, [](facilitator_t* p) { return dynamic_cast<barn_t*>(p) != nullptr; }},
    };
    for (const auto& [kind, expected] : kinds) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(open_from_script(kind, {}));
        ASSERT_NE(running_camp(), nullptr);
        facilitator_t* place = running_camp()->place.get();
        EXPECT_TRUE(expected(place));
        EXPECT_TRUE(place->outside_battle);
        // Kind 1, the rest camp, is the only one of the seven that leaves the script driven.
        EXPECT_EQ(place->drive_script, kind == 1);
        // Each round has to end its camp, because a start while one is running answers true and
        // builds nothing.
        camp_process().release();
    }
    // 0 and 8 lie just outside the range of kinds, 1 to 7.
    EXPECT_FALSE(open_from_script(0, {}));
    EXPECT_FALSE(open_from_script(8, {}));
    EXPECT_EQ(running_camp(), nullptr);
}

TEST_F(Places, ASecondStartInOneStepAnswersTrueStartsNothingAndHandsBackResultZeroAtOnce) {
    ASSERT_TRUE(open_from_script(1, {}));
    // 99 is a value no place hands back, so reading 0 afterwards proves that the refused start
    // wrote it, and a 99 that survives proves that nothing did.
    SetNamedVar("Result", 99);
    EXPECT_TRUE(open_from_script(2, {}));
    EXPECT_EQ(GetNamedVarInt("Result"), 0);
    // The place is still the rest camp of the first start, not the shop asked for second.
    EXPECT_NE(Place<camp_t>(), nullptr);
}

// Two processes stand ready before any camp starts, and each start is judged by which count moves:
// "Battle" for the dungeon, "Script" for kind 1, and neither for kind 3.
TEST_F(Places, WhatEachStartHooksBeneathTheCamp) {
    CountingProcess battle("Battle");
    CountingProcess scene("Script");
    auto core = open_from_dungeon(std::make_shared<DungeonIo>(), kDungeonCampMenu, 0);
    ASSERT_TRUE(core);
    EXPECT_EQ(core.get(), running_camp());
    camp_process().body->Update(0.05);
    // At least one, since how many updates a step of 0.05 makes is not what is tested here.
    EXPECT_GE(battle.updates, 1);
    EXPECT_EQ(scene.updates, 0);
    camp_process().release();

    // Both counts must start from 0 in each round, or updates from the round before would pass for
    // new ones.
    battle.updates = 0;
    ASSERT_TRUE(open_from_script(1, {}));
    camp_process().body->Update(0.05);
    EXPECT_GE(scene.updates, 1);
    EXPECT_EQ(battle.updates, 0);
    camp_process().release();

    scene.updates = 0;
    ASSERT_TRUE(open_from_script(3, {}));
    camp_process().body->Update(0.05);
    EXPECT_EQ(scene.updates, 0);
    EXPECT_EQ(battle.updates, 0);
}

TEST_F(Places, TheShortcutKeyOpensItsSlotsWithoutACommandMenuAndOtherCommandsAreRefused) {
    int32_t asked = -1;
    // The maker records the number it is given, which shows that the last argument of
    // open_from_dungeon, 3 here, reaches the shortcut list unchanged.
    place_makers().shortcuts_plugin = [&asked](system_t&, int32_t number) {
        asked = number;
        return std::make_unique<ShortcutPlugin>();
    };
    auto core = open_from_dungeon(std::make_shared<DungeonIo>(), kDungeonShortcut, 3);
    ASSERT_TRUE(core);
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(Node<itemlike_menu_t>());
    EXPECT_FALSE(Node<place_command_menu_t>());
    EXPECT_FALSE(running_camp()->place_part);
    // A second camp is refused: the dungeon keeps the running one.
    EXPECT_EQ(open_from_dungeon(std::make_shared<DungeonIo>(), kDungeonCampMenu, 0), core);
    camp_process().release();

    // This comes after the release on purpose: while a camp runs, the call would give back that
    // camp before it could show that command 2 is refused.
    EXPECT_FALSE(open_from_dungeon(std::make_shared<DungeonIo>(), 2, 0));
    EXPECT_EQ(running_camp(), nullptr);
    // A single entry for the whole test so far, so neither opening the shortcuts nor the second
    // start made a sound.
    EXPECT_EQ(sounds, std::vector<std::string>{"se003"});

    // Without the shortcut list the key is refused and the camp goes at its next draw.
    sounds.clear();
    place_makers().shortcuts_plugin = nullptr;
    // The start still gives a camp, but one without a menu. The refusal is heard at once and the
    // camp ends at the next draw, so the caller's test for null doesn't reveal it.
    ASSERT_TRUE(open_from_dungeon(std::make_shared<DungeonIo>(), kDungeonShortcut, 0));
    EXPECT_EQ(sounds, std::vector<std::string>{"se003"});
    camp_process().body->Draw();
    EXPECT_EQ(running_camp(), nullptr);
}

TEST_F(Places, TheNewGameResetEndsTheRunningCamp) {
    const auto saved = data::game_data_hooks::release_game_bodies;
    int others = 0;
    // Installed before release_camp_on_reset, which adds the camp's release to whatever hook it
    // finds. The count of 1 at the end shows that the earlier hook is still called, and once only.
    data::game_data_hooks::release_game_bodies = [&others] { ++others; };
    release_camp_on_reset();
    ASSERT_TRUE(open_from_script(2, {}));
    SetNamedVar("Result", 99);
    data::game_data_reset();
    EXPECT_EQ(running_camp(), nullptr);
    // The camp ended by the reset still hands back its result: a shop where nothing was sold or
    // bought gives 0.
    EXPECT_EQ(GetNamedVarInt("Result"), 0);
    EXPECT_EQ(others, 1);
    // The replaced hook refers to the local counter, so it must be gone before the test returns.
    data::game_data_hooks::release_game_bodies = saved;
}

TEST_F(Places, MenuWindowsMadeAfterTheFirstRestCampFrostWhatLiesBehindThem) {
    const bool saved = widget::game_scene_flag;
    widget::game_scene_flag = false;
    // Builds a fresh window at each call, because the question is how a window made at this moment
    // looks; the frame of an older window would say nothing about the switch.
    auto frosted = [] {
        widget::menu::menu_t window(0, 20, false, {}, NAN, -1, 0, 0);
        auto* frame = dynamic_cast<menu2::CStandardFrameAppearance*>(window.grid().frame.get());
        return frame != nullptr && frame->blurred_backdrop != 0;
    };
    EXPECT_FALSE(frosted());
    // A shop leaves the switch as it was. The rest camp's constructor is what turns it on, without
    // any camp being started.
    auto shop = std::make_unique<shop_t>(0, std::vector<int32_t>{});
    EXPECT_FALSE(frosted());
    { camp_t rest(1); }
    // The switch stays on after the place has gone.
    EXPECT_TRUE(frosted());
    widget::game_scene_flag = saved;
}

// ---- results ------------------------------------------------------------------------------------

TEST_F(Places, TradePlacesHandBackWhatWasDoneWhenTheCampEnds) {
    // Kind, first flag, second flag, result. In a shop selling counts 1 and buying 2, so doing
    // both gives 3. The refinery has one flag worth 1, and the second column is unused for it.
    const std::vector<std::tuple<int32_t, bool, bool, int32_t>> cases = {
        {2, false, false, 0}, {2, true, false, 1},  {2, false, true, 2},
        {2, true, true, 3},   {3, false, false, 0}, {3, true, false, 1}};
    for (const auto& [kind, first, second, result] : cases) {
        // The trace packs a case into one number: a shop that both sold and bought shows as 23, a
        // refinery that refined as 31.
        SCOPED_TRACE(kind * 10 + (first ? 1 : 0) + (second ? 2 : 0));
        SetNamedVar("Result", 99);
        ASSERT_TRUE(open_from_script(kind, {}));
        if (auto* shop = Place<shop_t>()) {
            shop->sold = first;
            shop->bought = second;
        } else {
            Place<refinery_t>()->refined = first;
        }
        // Setting the flags writes nothing yet. The script's variable changes when the camp ends,
        // not while the trade goes on.
        EXPECT_EQ(GetNamedVarInt("Result"), 99);
        camp_process().release();
        EXPECT_EQ(GetNamedVarInt("Result"), result);
    }
    // Places without a result write none.
    for (int32_t kind : {4, 5, 7}) {
        // Set anew in each round, so a 99 at the end means that this very place left the variable
        // alone.
        SetNamedVar("Result", 99);
        ASSERT_TRUE(open_from_script(kind, {}));
        camp_process().release();
        EXPECT_EQ(GetNamedVarInt("Result"), 99);
    }
}

TEST_F(Places, AScriptsRestCampHandsBackSaveAndLoadAndTheDungeonsWritesNothing) {
    // The fixture clears both flags. With them off the save and load rows would be disabled and
    // carry negated ids, and Choose would find no row for the positive ones.
    systemFlags.set(0);
    systemFlags.set(1);
    const std::vector<std::pair<int32_t, int32_t>> cases = {{0, 0}, {kCommandSave, 1}, {kCommandLoad, 2}};
    for (const auto& [command, result] : cases) {
        SCOPED_TRACE(command);
        SetNamedVar("Result", 99);
        ASSERT_TRUE(open_from_script(1, {}));
        Choose(command);
        // The choice closed every menu: the camp ends at its next draw.
        camp_process().body->Draw();
        EXPECT_EQ(running_camp(), nullptr);
        EXPECT_EQ(GetNamedVarInt("Result"), result);
    }
    SetNamedVar("Result", 99);
    sounds.clear();
    ASSERT_TRUE(open_from_dungeon(std::make_shared<DungeonIo>(), kDungeonCampMenu, 0));
    // The dungeon's camp answers this choice with "se003", and "Result" keeps its 99 even after
    // the release, where the script's camp would have written 1.
    Choose(kCommandSave);
    EXPECT_EQ(sounds, std::vector<std::string>{"se003"});
    camp_process().release();
    EXPECT_EQ(GetNamedVarInt("Result"), 99);
}

// ---- command lists --------------------------------------------------------------------------------

TEST_F(Places, EveryPlaceListsItsCommands) {
    constexpr uint32_t Y = kTradeColour, W = kPlainColour;
    data::io_t saved;
    refinery_t refinery;
    // The four trade modes side by side: 0 lists two trades, 1 and 2 list the same single one, and
    // an unknown mode such as 3 is left with just the two closing rows.
    shop_t money_shop(0, {}), exchange(2, {}), swap(1, {}), odd(3, {});
    storage_t storage;
    delivery_t delivery;
    barn_t barn;
    camp_t camp(0);
    EXPECT_EQ(Commands(refinery, saved),
              (std::vector<command_t>{{58, true, Y}, {60, true, Y}, {48, true, W}, {57, true, W}}));
    EXPECT_EQ(Commands(money_shop, saved),
              (std::vector<command_t>{{59, true, Y}, {60, true, Y}, {48, true, W}, {57, true, W}}));
    EXPECT_EQ(Commands(exchange, saved),
              (std::vector<command_t>{{66, true, Y}, {48, true, W}, {57, true, W}}));
    EXPECT_EQ(Commands(swap, saved), Commands(exchange, saved));
    EXPECT_EQ(Commands(odd, saved), (std::vector<command_t>{{48, true, W}, {57, true, W}}));
    EXPECT_EQ(Commands(storage, saved),
              (std::vector<command_t>{{61, true, Y}, {62, true, Y}, {48, true, W}, {57, true, W}}));
    EXPECT_EQ(Commands(delivery, saved),
              (std::vector<command_t>{{63, true, Y}, {48, true, W}, {57, true, W}}));
    // The barn is the one place here without row 48; its three own rows are followed by 57
    // directly.
    EXPECT_EQ(Commands(barn, saved),
              (std::vector<command_t>{{67, true, Y}, {72, true, Y}, {79, true, Y}, {57, true, W}}));
    // Outside the dungeon a disabled row still gets the plain colour, so the enabled flag and the
    // colour have to be read separately.
    EXPECT_EQ(Commands(camp, saved),
              (std::vector<command_t>{{47, true, W}, {86, true, W}, {55, false, W}, {54, false, W}}));
    // Flag 1 enables row 55. Row 54 stays disabled, because flag 0 is still clear.
    systemFlags.set(1);
    EXPECT_EQ(Commands(camp, saved),
              (std::vector<command_t>{{47, true, W}, {86, true, W}, {55, true, W}, {54, false, W}}));
    // Listing outside the dungeon looks at no feet, so it leaves no results behind to hand back.
    camp.list_commands(saved, false, [](int32_t, bool, uint32_t) {});
    EXPECT_EQ(camp.pending_results(), nullptr);
}

TEST_F(Places, TheRestCampInTheDungeonGreysWhatTheFloorAndTheFlagsForbid) {
    constexpr uint32_t W = kPlainColour, G = kDisabledColour;
    DungeonIo io;
    camp_t camp(1);
    // Nothing lies underfoot, so row 49 is listed but disabled. Saving is allowed and flag 1 is
    // clear, so the last row is 56 and enabled.
    EXPECT_EQ(Commands(camp, io), (std::vector<command_t>{{47, true, W},
                                                          {49, false, W},
                                                          {50, true, W},
                                                          {51, true, W},
                                                          {78, true, W},
                                                          {86, true, W},
                                                          {56, true, W}}));
    EXPECT_EQ(camp.pending_results(), nullptr);
    io.item_at_feet = true;
    io.locked = true;
    io.can_save = false;
    // All four conditions turn at once. The item enables row 49, rows 51 and 78 go grey, and flag
    // 1 puts row 55 in the place of 56, here disabled because saving is not allowed.
    systemFlags.set(1);
    EXPECT_EQ(Commands(camp, io), (std::vector<command_t>{{47, true, W},
                                                          {49, true, W},
                                                          {50, true, W},
                                                          {51, false, G},
                                                          {78, false, G},
                                                          {86, true, W},
                                                          {55, false, G}}));
    // Listing has a side effect: what was found at the feet is kept in the place until
    // clear_results, ready for whoever opens that item.
    ASSERT_NE(camp.pending_results(), nullptr);
    EXPECT_EQ(camp.pending_results()->items.size(), 1u);
    camp.clear_results();
    EXPECT_EQ(camp.pending_results(), nullptr);
}

TEST_F(Places, TheCommandMenuShowsDisabledRowsGreyWithTheirIdNegated) {
    WriteTexts({{47, "Belongings"}, {49, "At your feet"}, {56, "Suspend"}});
    auto io = std::make_shared<DungeonIo>();
    // Turns the last row from 56 into -56, while flag 1, still clear, keeps it from being row 55.
    io->can_save = false;
    ASSERT_TRUE(open_from_dungeon(io, kDungeonCampMenu, 0));
    auto menu = Node<place_command_menu_t>();
    ASSERT_TRUE(menu && menu->window);
    menu2::CMenu2Item* belongings = menu->current_item(0);
    menu2::CMenu2Item* underfoot = menu->current_item(1);
    // An index of -1 asks for the last row, however many the menu has.
    menu2::CMenu2Item* last = menu->current_item(-1);
    ASSERT_TRUE(belongings && underfoot && last);
    EXPECT_EQ(belongings->text, std::string(widget::menu::menu_t::text_prefix) + "Belongings");
    EXPECT_EQ(command_of(*menu->window, belongings), 47);
    EXPECT_EQ(belongings->colours[0], 0xFFFFFFFFu);
    EXPECT_EQ(underfoot->text, std::string(widget::menu::menu_t::text_prefix) + "At your feet");
    EXPECT_EQ(command_of(*menu->window, underfoot), -49);
    // The place passes the plain colour for row 49 even when it is disabled, so the grey comes
    // from the menu and not from the listed colour.
    EXPECT_EQ(underfoot->colours[0], kGreyColour);
    EXPECT_EQ(command_of(*menu->window, last), -56);
    // A refused row plays "se003" and keeps the menu.
    Choose(-49);
    EXPECT_EQ(sounds.back(), "se003");
    EXPECT_TRUE(Node<place_command_menu_t>());
}

// ---- the shop's stock -----------------------------------------------------------------------------

TEST_F(Places, AShopListsEachItemOnceInTheTablesOrder) {
    // File order C, A, B: the loader numbers them 0, 1, 2.
    const int32_t A = 0x21000001, B = 0x21000002, C = 0x21000003, D = 0x21000004;
    // The order in the file, and not the size of the id, fixes the order of a stock: C comes
    // before A although its id is higher.
    WriteTable("btUnit", 76,
               {data_testing::ItemRecord({.id = C}), data_testing::ItemRecord({.id = A}),
                data_testing::ItemRecord({.id = B}), data_testing::ItemRecord({.id = D})});
    auto shop_row = [](int32_t key, std::array<int32_t, 4> items) {
        // A record is 20 bytes: the key at 0 and four item ids at 4, 8, 12 and 16, with 0 for an
        // unused slot.
        data_testing::RecordBytes r(20);
        r.i32(0, key);
        for (size_t k = 0; k < 4; ++k) r.i32(4 + 4 * k, items[k]);
        return std::string(r);
    };
    // Key 5 is spread over two records that both name B. The first one also has an unused slot and
    // an id that is not in the item table, and neither of those may turn up in a stock.
    WriteTable("btShop", 20,
               {shop_row(5, {A, 0, B, 0x21000099}), shop_row(5, {B, 0, 0, 0}), shop_row(6, {D, 0, 0, 0})});
    // The same key 5 leads to D here, so the result shows which of the two tables a trade mode has
    // read.
    WriteTable("btExchange", 20, {shop_row(5, {D, 0, 0, 0})});
    auto ids = [](const std::vector<const info::unitinf_t*>& stock) {
        std::vector<int32_t> out;
        for (const auto* unit : stock) out.push_back(unit->game_id());
        return out;
    };
    // Asking for key 5 twice meets A once and B twice in each pass, and the stock still holds each
    // of them once.
    EXPECT_EQ(ids(build_shop_stock(0, {5, 5})), (std::vector<int32_t>{A, B}));
    // An entry may be an item's own id as well as a key. C is taken as it stands, 21000077 is
    // neither and drops out, and C leads the stock because it comes first in the file.
    EXPECT_EQ(ids(build_shop_stock(0, {5, C, 0x21000077})), (std::vector<int32_t>{C, A, B}));
    // Mode 2 looks key 5 up in the exchange table and finds D. A is given directly, and file order
    // puts it in front.
    EXPECT_EQ(ids(build_shop_stock(2, {5, A})), (std::vector<int32_t>{A, D}));
    // Mode 3 looks up no table, so key 5 yields nothing and the item given by its own id is all
    // that remains.
    EXPECT_EQ(ids(build_shop_stock(3, {5, A})), (std::vector<int32_t>{A}));
    EXPECT_EQ(ids(shop_t(0, {6}).stock), (std::vector<int32_t>{D}));
}

// ---- the youkon blocks ----------------------------------------------------------------------------

std::vector<std::tuple<std::string, float, float, int32_t>> Texts(const base_viewer_t& viewer) {
    std::vector<std::tuple<std::string, float, float, int32_t>> out;
    std::vector<std::shared_ptr<widget::font_text_t>> all;
    // The dynamic block keeps its captions apart from its other texts, so they are put in front
    // here. For the other blocks the list holds just the base's texts.
    if (const auto* dynamic = dynamic_cast<const dynamic_money_viewer_t*>(&viewer)) all = dynamic->captions;
    all.insert(all.end(), viewer.texts.begin(), viewer.texts.end());
    for (const auto& text : all)
        out.emplace_back(text->text, text->position.x, text->position.y, text->horizontal);
    return out;
}

// The barn's block; null when the barn did not open with one.
dynamic_youkon_viewer_t* OpenBarnWith500MoneyAnd1000Youkon() {
    // Slot 3 holds the money and slot 4 the youkon. The pointer returned belongs to the running
    // camp and is good only until that camp is released.
    data::set_ivalue(3, 500);
    data::set_ivalue(4, 1000);
    if (!open_from_script(7, {})) return nullptr;
    return dynamic_cast<dynamic_youkon_viewer_t*>(running_camp()->place_part.get());
}

TEST_F(Places, TheBarnsBlockShowsMoneyAloneUntilAMenuShowsThePoolAndItsPreviews) {
    WriteTexts({{0x93, "Money"}, {207, "{01}Youkon"}});
    dynamic_youkon_viewer_t* viewer = OpenBarnWith500MoneyAnd1000Youkon();
    ASSERT_NE(viewer, nullptr);
    using texts_t = std::vector<std::tuple<std::string, float, float, int32_t>>;
    // Alone, the money figure stands at 290. When the pool is shown it takes that place, and the
    // money moves left to 178.
    EXPECT_EQ(Texts(*viewer), (texts_t{{"Money", 0, 6, -1}, {"500", 290, 6, 1}}));

    // The returned handle is what keeps the pool shown. It has to stay in a variable; dropping it
    // hides the pool again at the next frame that runs.
    auto pool = viewer->add_target(std::make_shared<int32_t>(kPoolTarget), true);
    const texts_t pool_only{
        {"Money", 0, 6, -1}, {"500", 178, 6, 1}, {"{01}Youkon", 248, 6, 1}, {"1000", 290, 6, 1}};
    EXPECT_EQ(Texts(*viewer), pool_only);
    ASSERT_TRUE(viewer->texts[2]->icon_sheet == viewer->icon_sheet);

    // 300 off 1000: the change is drawn without its sign at 30, the remaining 700 at 62. A loss
    // and a gain differ by the colour tag in front of the figure.
    auto older = viewer->preview(-300);
    texts_t paying = pool_only;
    paying.emplace_back("[ffff796a]300", 290, 30, 1);
    paying.emplace_back("[ffffc060]700", 290, 62, 1);
    EXPECT_EQ(Texts(*viewer), paying);
    // The newest preview wins while both are held, and it is reckoned from the 1000 in the pool
    // and not from the 700 of the older one: 1000 + 50 = 1050.
    auto newer = viewer->preview(50);
    texts_t gaining = pool_only;
    gaining.emplace_back("[ff6ab5ff]50", 290, 30, 1);
    gaining.emplace_back("[ffffc060]1050", 290, 62, 1);
    EXPECT_EQ(Texts(*viewer), gaining);

    // The older preview returns at the next frame after the newer is dropped; a frame
    // that does not run changes nothing.
    newer.reset();
    // A fresh state is not running, so the first advance leaves the dropped preview on screen.
    // Only after running is set does the block look at its handles again.
    inputter::state_t state;
    viewer->advance(state);
    EXPECT_EQ(Texts(*viewer), gaining);
    state.running = 1;
    viewer->advance(state);
    EXPECT_EQ(Texts(*viewer), paying);
    older.reset();
    viewer->advance(state);
    EXPECT_EQ(Texts(*viewer), pool_only);
    // With the pool's handle gone as well, the block returns to its first look, the money back at
    // 290.
    pool.reset();
    viewer->advance(state);
    EXPECT_EQ(Texts(*viewer), (texts_t{{"Money", 0, 6, -1}, {"500", 290, 6, 1}}));
}

// The build-up and youriki menus preview their price on the barn's block: the money
// part shows the price and what is left, beside the pool when a youkon menu shows it.
TEST_F(Places, TheBarnsBlockShowsAMoneyPreviewWithItsCaptionsBesideThePool) {
    WriteTexts({{0x93, "Money"}, {0x94, "Price"}, {0x95, "After"}, {207, "Youkon"}});
    dynamic_youkon_viewer_t* viewer = OpenBarnWith500MoneyAnd1000Youkon();
    ASSERT_NE(viewer, nullptr);
    using texts_t = std::vector<std::tuple<std::string, float, float, int32_t>>;
    // The money's preview brings the captions for the price and the remainder with it: 500 - 120
    // leaves 380.
    auto price = viewer->preview_change(-120);
    EXPECT_EQ(Texts(*viewer), (texts_t{{"Money", 0, 6, -1},
                                       {"Price", 0, 30, -1},
                                       {"After", 0, 62, -1},
                                       {"500", 290, 6, 1},
                                       {"[ffff796a]120", 290, 30, 1},
                                       {"[ffffc060]380", 290, 62, 1}}));

    // All three money figures move to 178 together, so that they stay in one column. The pool
    // shows its 1000 with no preview of its own, since the price is paid in money.
    auto pool = viewer->add_target(std::make_shared<int32_t>(kPoolTarget), true);
    EXPECT_EQ(Texts(*viewer), (texts_t{{"Money", 0, 6, -1},
                                       {"Price", 0, 30, -1},
                                       {"After", 0, 62, -1},
                                       {"500", 178, 6, 1},
                                       {"[ffff796a]120", 178, 30, 1},
                                       {"[ffffc060]380", 178, 62, 1},
                                       {"Youkon", 248, 6, 1},
                                       {"1000", 290, 6, 1}}));

    // Dropping the price leaves the money alone at the next frame.
    price.reset();
    inputter::state_t state;
    state.running = 1;
    viewer->advance(state);
    EXPECT_EQ(Texts(*viewer),
              (texts_t{{"Money", 0, 6, -1}, {"500", 178, 6, 1}, {"Youkon", 248, 6, 1}, {"1000", 290, 6, 1}}));
}

TEST_F(Places, TheRestCampsBlockShowsMoneyAndPoolAsTheyWereAndAMissingPoolAsZero) {
    WriteTexts({{0x93, "Money"}, {0x94, "Price"}, {0x95, "After"}, {207, "Youkon"}});
    // Cutting the list to four leaves slots 0 to 3, so the money can still be set but the pool's
    // slot 4 doesn't exist and must read as 0.
    data::game_data().ivalue.modify().resize(4);
    data::set_ivalue(3, 70);
    ASSERT_TRUE(open_from_script(1, {}));
    auto* viewer = dynamic_cast<static_youkon_viewer_t*>(running_camp()->place_part.get());
    ASSERT_NE(viewer, nullptr);
    using texts_t = std::vector<std::tuple<std::string, float, float, int32_t>>;
    EXPECT_EQ(Texts(*viewer),
              (texts_t{{"Money", 0, 10, -1}, {"70", 178, 10, 1}, {"Youkon", 248, 10, 1}, {"0", 290, 10, 1}}));
    data::set_ivalue(3, 90);
    // This block took its figures when it was made, so a later change doesn't show. The next place
    // to open reads the 90.
    EXPECT_EQ(std::get<0>(Texts(*viewer)[1]), "70");
    camp_process().release();

    // The money blocks of the other places.
    ASSERT_TRUE(open_from_script(4, {}));
    EXPECT_EQ(Texts(*running_camp()->place_part), (texts_t{{"Money", 0, 10, -1}, {"90", 290, 10, 1}}));
    camp_process().release();
    ASSERT_TRUE(open_from_script(2, {}));
    // The shop's block carries its price captions from the start, while the barn's adds them along
    // with a preview.
    EXPECT_EQ(Texts(*running_camp()->place_part),
              (texts_t{{"Money", 0, 6, -1}, {"Price", 0, 30, -1}, {"After", 0, 62, -1}, {"90", 290, 6, 1}}));
}

// ---- rows and helpers -----------------------------------------------------------------------------

std::shared_ptr<widget::menu::menu_t> Window() {
    return std::make_shared<widget::menu::menu_t>(0, 20, false, platform::d3d::Vector2{0, 0}, 200.0f, 10, -1,
                                                  -1);
}

std::vector<std::pair<std::string, std::string>> Rows(widget::menu::menu_t& window) {
    std::vector<std::pair<std::string, std::string>> out;
    window.for_each_row([&out](any::CAny& data, menu2::CMenu2Item& item, menu2::CMenu2Item*) {
        // "-" stands for a row without a value. The bool is tried before the number, so that a
        // closing row reads "true" and can't be taken for a quantity of 1.
        std::string value = "-";
        if (const bool* b = data.GetBool())
            value = *b ? "true" : "false";
        else if (!data.IsNull())
            value = std::to_string(*data.AsInt64().GetInt64());
        // Cuts off the prefix by its length. Every row must therefore begin with it, and substr
        // throws on a text shorter than that.
        out.emplace_back(item.text.substr(std::string(widget::menu::menu_t::text_prefix).size()), value);
        return true;
    });
    return out;
}

TEST_F(Places, QuantityRowsCountDownToOneAndCloseAndABadLabelShowsNothing) {
    WriteTexts({{57, "Back"},
                {161, "Buy %d"},
                {162, "Sell %d"},
                {163, "Only one left"},
                {170, "Not enough"},
                {171, "%s"}});
    using rows_t = std::vector<std::pair<std::string, std::string>>;
    auto sold_one = Window();
    // Selling uses the label passed in, 162, even for a single piece, and keeps the closing row.
    fill_trade_quantity(*sold_one, false, 0, 1, 162);
    EXPECT_EQ(Rows(*sold_one), (rows_t{{"Sell 1", "1"}, {"Back", "true"}}));
    EXPECT_EQ(sold_one->pending_row, 0);
    EXPECT_TRUE(trade_quantity_shown);

    auto bought = Window();
    fill_trade_quantity(*bought, true, 0, 3, 163);
    EXPECT_EQ(Rows(*bought), (rows_t{{"Buy 3", "3"}, {"Buy 2", "2"}, {"Buy 1", "1"}, {"Back", "true"}}));
    // The cursor is to start on the smallest amount: three rows count 3, 2, 1, so "Buy 1" is row
    // 2.
    EXPECT_EQ(bought->pending_row, 2);
    auto last_one = Window();
    // Buying with room for just one puts the label's own text, 163, on a single row that still
    // carries 1, with no closing row under it. With three to buy, the same label went unused.
    fill_trade_quantity(*last_one, true, 0, 1, 163);
    EXPECT_EQ(Rows(*last_one), (rows_t{{"Only one left", "1"}}));

    // Cleared by hand, because the windows above have set it; the check below must show that a
    // refusal leaves it alone.
    trade_quantity_shown = false;
    auto refused = Window();
    // A third argument other than 0 is the id of a text to show in place of the amounts. The
    // window becomes a plain message, and the 3 and the label don't matter.
    fill_trade_quantity(*refused, true, 170, 3, 163);
    EXPECT_EQ(Rows(*refused), (rows_t{{"Not enough", "-"}}));
    EXPECT_FALSE(trade_quantity_shown);
    EXPECT_TRUE(refused->message_only());
    EXPECT_FALSE(bought->message_only());

    auto bad = Window();
    // "%s" can't take a number. The rows keep their values and lose just their text, and the log
    // says why.
    fill_trade_quantity(*bad, false, 0, 2, 171);
    EXPECT_EQ(Rows(*bad), (rows_t{{"", "2"}, {"", "1"}, {"Back", "true"}}));
    EXPECT_TRUE(log.contains("does not fit one number"));
}

TEST_F(Places, AnItemsActionsStandUnderItsNameDisabledOnesNegated) {
    WriteTexts({{99, "Use"}, {100, "Throw"}});
    WriteTable("btUnit", 76, {data_testing::ItemRecord({.id = 0x06000001})});
    // The name is entered for every variant from -1 to 3, so the test doesn't depend on which of
    // them the header asks for.
    for (int32_t v = -1; v <= 3; ++v) texts[{1, 0x06000001, v}] = "Healing Herb";
    auto window = Window();
    fill_item_actions(*window, data::item_t::make(0x06000001, 2), {{99, true}, {100, false}});
    using rows_t = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(Rows(*window), (rows_t{{"Use", "99"}, {"Throw", "-100"}}));
    menu2::CMenu2& grid = window->grid();
    // The grid has three rows where the walk over the window gave two: the name on top is a
    // header, which for_each_row passes over. Row 2 is therefore the disabled "Throw".
    ASSERT_EQ(grid.GetRowCount(), 3u);
    EXPECT_NE(grid.GetItem({0, 0})->text.find("Healing Herb"), std::string::npos);
    EXPECT_EQ(grid.GetItem({0, 0})->colours[0], kHeaderColour);
    EXPECT_EQ(grid.GetItem({0, 2})->colours[0], kGreyColour);
}

// A sub-menu made at the parent's cursor; it joins the camp only when asked to.
class SubMenu : public menu_node_t {
public:
    SubMenu(const std::shared_ptr<node_t>& self, system_t* camp, const node_path_t& path, bool joins)
        : menu_node_t(self, camp, path) {
        // Registering is what makes a sub-menu part of the camp. Without it the new node has
        // nobody to hold it, and open_at_cursor answers false.
        if (joins) register_node();
    }
    void open() override {}
    void on_decide(inputter::state_t&, menu2::CMenu2Item*, any::CAny*, bool) override {}
};

class ThreeRows : public menu_node_t {
public:
    // Opens at once, so the window exists as soon as the node does and the test can set its
    // cursor.
    ThreeRows(const std::shared_ptr<node_t>& self, system_t* camp) : menu_node_t(self, camp, {}) { open(); }
    void open() override {
        window_options_t options;
        options.customise = [](widget::menu::menu_t& w) {
            for (int32_t k = 0; k < 3; ++k) w.add_item("row", any::CAny(k));
        };
        open_window_plain(options);
    }
    void on_decide(inputter::state_t&, menu2::CMenu2Item*, any::CAny*, bool) override {}
};

TEST_F(Places, ASubMenuOpenedAtTheCursorBringsTheParentBackToItsRow) {
    ASSERT_TRUE(open_from_script(4, {}));
    auto parent = make_pre_shared<ThreeRows>(running_camp());
    ASSERT_TRUE(parent->window);
    parent->window->grid().SelectItem({0, 2}, false);
    inputter::state_t state;
    state.input_allowed = 1;
    // A sub-menu that doesn't join must leave no trace: the parent saves no row, and the input is
    // still free for something else.
    EXPECT_FALSE(open_at_cursor<SubMenu>(*parent, state, false));
    EXPECT_EQ(parent->saved_row, kNoRowSaved);
    EXPECT_EQ(state.input_allowed, 1);
    // Once the sub-menu joins, the parent saves the cursor's row, 2, and the press counts as used.
    EXPECT_TRUE(open_at_cursor<SubMenu>(*parent, state, true));
    EXPECT_EQ(parent->saved_row, 2);
    EXPECT_EQ(state.input_allowed, 0);
    ASSERT_FALSE(parent->children.empty());
    // The parent holds its children weakly. The test keeps no pointer of its own either, so a lock
    // that succeeds shows that the camp keeps the sub-menu alive.
    EXPECT_TRUE(parent->children.back().lock());
}

TEST_F(Places, TheSmallHelpers) {
    // The counter starts at its highest value to test the wrap: setting the same text leaves it,
    // and setting "b" takes it to 1 and not to 0.
    counted_text_t holder{"a", 0xFFFFFFFFu};
    set_text_if_changed(holder, "a");
    EXPECT_EQ(holder.changes, 0xFFFFFFFFu);
    set_text_if_changed(holder, "b");
    EXPECT_EQ(holder.text, "b");
    EXPECT_EQ(holder.changes, 1u);

    data::set_ivalue(2, 5);
    EXPECT_EQ(get_ivalue(2), 5);
    // The index equal to the size is the first one past the end, and reading there gives 0.
    EXPECT_EQ(get_ivalue(static_cast<int32_t>(data::get_ivalues().size())), 0);

    EXPECT_EQ(delegated_result(0), 6);
    EXPECT_EQ(delegated_result(-1), -1);
    // The offset is 270 times the scale, so 1.5 gives 405.
    EXPECT_EQ(distribute_content_offset(1.0f), 270.0f);
    EXPECT_EQ(distribute_content_offset(1.5f), 405.0f);
    int32_t input = 13;
    // With true the filter leaves the input as it is and answers false. With false it swallows it,
    // setting it to -1 and answering true.
    EXPECT_FALSE(reception_input_filter(input, true));
    EXPECT_EQ(input, 13);
    EXPECT_TRUE(reception_input_filter(input, false));
    EXPECT_EQ(input, -1);

    uint8_t byte = 0;
    // Looks for id 7, the second argument of each call. The first call doesn't match and writes
    // nothing; the second stores its first argument, 9, through the pointer.
    id_match_visitor_t visit{7, &byte};
    EXPECT_FALSE(visit(3, 6));
    EXPECT_TRUE(visit(9, 7));
    EXPECT_EQ(byte, 9);
}

TEST_F(Places, TheDistributeGridsCellsMoveRightByTheScreensOffsetAndNeverDown) {
    const float saved = graphic::settings::screen_scale;
    auto window = Window();
    for (int64_t k = 0; k < 3; ++k) window->add_item("row", any::CAny(k));
    menu2::CMenu2& grid = window->grid();
    grid.SetSize({700, 60});
    grid.SetCellSize({200, 20});
    grid.Refresh();
    // Measured before the handler has run, as the position every moved cell is compared with.
    const menu2::rect4_t plain = grid.GetCellRect({0, 1});
    struct Case {
        float scale, offset_y, shift;
    };
    // The third case has no number as its vertical offset, and the cells still must not move down.
    for (const Case& k : {Case{1.0f, 0.0f, 270.0f}, Case{1.5f, 0.0f, 405.0f}, Case{1.0f, NAN, 270.0f}}) {
        SCOPED_TRACE(k.scale);
        graphic::settings::screen_scale = k.scale;
        // x goes back to 0 in each round, so the shift measured is what the handler sets for this
        // scale and not something left by the round before.
        grid.content_offset = {0.0f, k.offset_y};
        distribute_menu_handler(grid);
        grid.Refresh();
        EXPECT_EQ(grid.content_offset.x, k.shift);
        const menu2::rect4_t moved = grid.GetCellRect({0, 1});
        // Grid positions don't grow with the scale here; the offset alone moves the cell, 270 at
        // scale 1 and 405 at 1.5.
        EXPECT_EQ(moved.left, plain.left + k.shift);
        EXPECT_EQ(moved.top, plain.top);
        // Hits follow the cells.
        EXPECT_EQ(grid.HitTest({moved.left + 1, moved.top + 1}, false).row, 1);
    }
    graphic::settings::screen_scale = saved;
}

}  // namespace places_test
}  // namespace quenlow::camp
