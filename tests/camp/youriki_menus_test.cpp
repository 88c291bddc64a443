// The barn's youriki and build-up lists: the raise windows a valet opens (the ranks or
// levels the player can pay for now, else the one line that says why), and a raise
// that pays, raises and closes the window.
#include "camp/menus/youriki_menus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/hud/message_box.h"
#include "battle/system/battle_texts.h"
#include "camp/core/system.h"
#include "camp/itemlike/itemlike.h"
#include "camp/menus/menu_makers.h"
#include "camp/places/places.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "data/io.h"
#include "data/record_tables.h"
#include "engine/process_body.h"
#include "engine/script/game_variables.h"
#include "menu/widget/menu.h"
#include "olib/any.h"
#include "tests/camp/camp_menu_fixture.h"
#include "tests/camp/text_document.h"
#include "tests/data/rules_fixture.h"

namespace quenlow::camp {
namespace youriki_menus_test {

constexpr int32_t kValet = 0x01000500;
constexpr int32_t kStubborn = 0x01000501;  // may not raise its youriki

using data_testing::RecordBytes;

class YourikiMenus : public camp_testing::CampMenuTest {
protected:
    void SetUp() override {
        CampMenuTest::SetUp();
        std::vector<std::string> levels;
        for (int32_t threshold : {0, 0, 10, 30, 60, 100}) levels.push_back(RecordBytes(12).i32(8, threshold));
        WriteTable("btLevel", 12, levels);
        WriteTable("btUnit", 76,
                   {RecordBytes(76).i32(0, kValet).i32(12, 1),
                    RecordBytes(76).i32(0, kStubborn).i32(12, 1).u8(73, 0x4)});
        // Three ranks: points 10, 20, 30; prices 100, 200, 300. Both valets reach rank 3.
        WriteConfig({{180, 3}, {181, 10}, {182, 100}, {183, 20}, {184, 200}, {185, 30}, {186, 300}});
        WriteTable("btMaster", 128,
                   {RecordBytes(128).i32(0, kValet).i32(8, 0x10000001).i16(12, 0x7fff).i16(14, 3),
                    RecordBytes(128).i32(0, kStubborn).i32(8, 0x10000001).i16(12, 0x7fff).i16(14, 3)});
        WriteData("btText", camp_testing::TextDocument({{0,
                                                         {{57, {"Back"}},
                                                          {154, {"Not enough money"}},
                                                          {162, {"+%d level"}},
                                                          {164, {"+%d rank"}},
                                                          {223, {"Not enough youriki"}},
                                                          {224, {"Cannot be raised"}},
                                                          {225, {"Highest rank"}},
                                                          {226, {"Highest level"}},
                                                          {235, {"%s grew stronger."}},
                                                          {237, {"Level %d"}}}},
                                                        {1, {{kValet, {"Ruri"}}}}}));
        battle::reset_bt_text();
        data::game_data().ivalue.modify().resize(20);
        data::add_valet(kValet, 1);
        data::add_valet(kStubborn, 1);
        // Listed although its unit record forbids raising (the record's own flag is clear).
        data::modify_valet_record(kStubborn)->flag = 0;
        ASSERT_EQ(start(std::make_shared<data::io_t>(), std::make_shared<barn_t>()), 1);
        menu = camp_testing::LastNode<place_command_menu_t>();
        ASSERT_TRUE(menu && menu->window);
    }
    void TearDown() override {
        menu.reset();
        CampMenuTest::TearDown();
    }
    // Opens the list of a command and decides the row of `valet`; the raise window.
    template <class Window>
    std::shared_ptr<Window> Raise(int32_t code, int32_t valet) {
        list = camp_testing::OpenCommandList(*menu, code);
        if (!list) return nullptr;
        inputter::state_t state;
        for (int32_t row = 0;; ++row) {
            menu2::CMenu2Item* item = list->current_item(row);
            if (!item) return nullptr;
            const row_value_t* value = row_of(*list->window, item);
            if (!value) continue;
            item_key_t key;
            value->row->key(key);
            if (key.id != valet) continue;
            shown_colour = value->row->text_colour(value->enabled);
            list->on_decide(state, item, list->window->data_of_item(item), false);
            return camp_testing::LastNode<Window>();
        }
    }
    static std::vector<std::string> Lines(menu_node_t& window) {
        std::vector<std::string> out;
        window.window->for_each_row([&out](any::CAny&, menu2::CMenu2Item& item, menu2::CMenu2Item*) {
            out.push_back(item.text.substr(std::string(widget::menu::menu_t::text_prefix).size()));
            return true;
        });
        return out;
    }
    void DecideLine(menu_node_t& window, int32_t line) {
        inputter::state_t state;
        menu2::CMenu2Item* item = window.current_item(line);
        ASSERT_NE(item, nullptr);
        window.on_decide(state, item, window.window->data_of_item(item), false);
    }

    std::shared_ptr<place_command_menu_t> menu;
    std::shared_ptr<itemlike_menu_t> list;
    uint32_t shown_colour = 0;
};

TEST_F(YourikiMenus, OffersStopAtTheFirstRankThePlayerCannotPayForAndSayWhyWhenNoneIsLeft) {
    const struct {
        int32_t valet, points, money;
        std::vector<std::string> lines;
    } cases[] = {
        // Money for two ranks, points for three: two offers, the smallest raise last.
        {kValet, 30, 300, {"+2 rank", "+1 rank", "Back"}},
        // Points for one rank only.
        {kValet, 15, 600, {"+1 rank", "Back"}},
        {kValet, 5, 600, {"Not enough youriki"}},
        {kValet, 30, 50, {"Not enough money"}},
        // Money and points suffice, but the valet's record forbids raising.
        {kStubborn, 30, 600, {"Cannot be raised"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.front());
        data::set_vyriki(c.valet, data::get_vyriki(c.valet), c.points);
        data::set_ivalue(3, c.money);
        auto window = Raise<youriki_menu_t>(kCommandYouriki, c.valet);
        ASSERT_TRUE(window && window->window);
        EXPECT_EQ(Lines(*window), c.lines);
        EXPECT_EQ(shown_colour, 0xFFFFFFFFu);
    }
}

TEST_F(YourikiMenus, ARaisePaysAndAValetAtItsRankLimitIsGreyWithNothingToBuy) {
    data::set_vyriki(kValet, 0, 60);
    data::set_ivalue(3, 1000);
    auto window = Raise<youriki_menu_t>(kCommandYouriki, kValet);
    ASSERT_TRUE(window && window->window);
    EXPECT_EQ(Lines(*window), (std::vector<std::string>{"+3 rank", "+2 rank", "+1 rank", "Back"}));
    sounds.clear();
    DecideLine(*window, 0);
    EXPECT_EQ(data::get_ryriki(kValet), 3);
    EXPECT_EQ(data::get_ivalue(3), 400);
    EXPECT_EQ(sounds, std::vector<std::string>{"se087"});
    EXPECT_EQ(camp_testing::LastNode<youriki_menu_t>(), nullptr);

    window = Raise<youriki_menu_t>(kCommandYouriki, kValet);
    ASSERT_TRUE(window && window->window);
    EXPECT_EQ(shown_colour, 0xFF808080u);
    EXPECT_EQ(Lines(*window), std::vector<std::string>{"Highest rank"});
    EXPECT_TRUE(window->window->message_only());
}

TEST_F(YourikiMenus, MoneyForExactlyOneLevelListsOneRaiseAndTheBuildUpTakesIt) {
    const std::vector<int32_t> prices = data::valet_build_up_costs(kValet, false);
    ASSERT_GE(prices.size(), 3u);
    data::set_ivalue(3, prices[2] - 1);
    auto window = Raise<buildup_menu_t>(kCommandBuildUp, kValet);
    ASSERT_TRUE(window && window->window);
    EXPECT_EQ(Lines(*window), (std::vector<std::string>{"+1 level", "Back"}));
    sounds.clear();
    DecideLine(*window, 0);
    EXPECT_EQ(data::get_ivalue(3), prices[2] - 1 - prices[1]);
    EXPECT_EQ(sounds.front(), "se087");
    EXPECT_EQ(camp_testing::LastNode<buildup_menu_t>(), nullptr);

    // Without the money for a level the window says so.
    data::set_ivalue(3, 0);
    window = Raise<buildup_menu_t>(kCommandBuildUp, kValet);
    ASSERT_TRUE(window && window->window);
    EXPECT_EQ(Lines(*window), std::vector<std::string>{"Not enough money"});
}

// A raise window is as tall as its lines, ten at most (more scroll): a short one stays
// clear of the balloon and the blocks below it.
TEST_F(YourikiMenus, ARaiseWindowIsAsTallAsItsLinesUpToTen) {
    const std::vector<int32_t> prices = data::valet_build_up_costs(kValet, false);
    ASSERT_GE(prices.size(), 12u) << "the valet must be able to rise by more than ten levels";
    struct case_t {
        int32_t money;
        int32_t rows;
    };
    for (const case_t c : {case_t{prices[2] - 1, 2}, case_t{prices[3], 4}, case_t{prices.back(), 10}}) {
        data::set_ivalue(3, c.money);
        auto window = Raise<buildup_menu_t>(kCommandBuildUp, kValet);
        ASSERT_TRUE(window && window->window);
        EXPECT_EQ(window->window->rows, c.rows) << Lines(*window).size() << " lines";
        // Back to the command menu for the next case.
        inputter::state_t state;
        window->on_cancel(state, false);
        list->on_cancel(state, false);
    }
}

// Build-up buys the level the valet starts from (its best build-up experience): its
// own record is put back, and the report tells the level bought.
TEST_F(YourikiMenus, ABuildUpReportsTheLevelItRaised) {
    const std::vector<int32_t> prices = data::valet_build_up_costs(kValet, false);
    ASSERT_GE(prices.size(), 2u);
    data::set_ivalue(3, prices[1]);
    data::modify_valet_record(kValet)->level = {1, 1, 0};
    auto window = Raise<buildup_menu_t>(kCommandBuildUp, kValet);
    ASSERT_TRUE(window && window->window);
    DecideLine(*window, 0);
    EXPECT_EQ(data::get_ivalue(3), 0);
    EXPECT_EQ(data::valet_level(kValet), 1);
    EXPECT_EQ(data::valet_build_up_level(*data::find_valet_record(kValet)), 2);
    auto report = camp_testing::LastNode<Interface::notice_msgbox_t>();
    ASSERT_TRUE(report && report->menu);
    std::string shown;
    report->menu->for_each_row([&shown](any::CAny&, menu2::CMenu2Item& item, menu2::CMenu2Item*) {
        shown += item.text + "|";
        return true;
    });
    EXPECT_NE(shown.find("Ruri grew stronger."), std::string::npos) << shown;
    EXPECT_NE(shown.find("Level 2"), std::string::npos) << shown;
}

}  // namespace youriki_menus_test
}  // namespace quenlow::camp
