// Menu actions in the dungeon over a small battle: a skill that takes no turn against
// one that does, the repeat flag, and the item operations (throw, equip, take off,
// put down, exchange) with their turns, log lines and late failures.
#include "battle/screen/dungeon_items.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/base/act_records.h"
#include "battle/base/suborder_records.h"
#include "battle/logic/action.h"
#include "battle/logic/action_factory.h"
#include "battle/logic/services.h"
#include "battle/logic/skill_use.h"
#include "battle/screen/main.h"
#include "battle/screen/menu_commands.h"
#include "battle/screen/screen_services.h"
#include "battle/system/battle_auto_save.h"
#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_services.h"
#include "battle/system/battle_system.h"
#include "battle/unit/create.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "data/game_data.h"
#include "data/items.h"
#include "tests/battle/range_fixture.h"
#include "tests/data/rules_fixture.h"

namespace quenlow::battle_testing {
namespace {

namespace bt = quenlow::battle;
using bt::main_t;
using bt::screen_services;

constexpr int32_t kFreeSkill = 0x10000100, kTurnSkill = 0x10000101;
constexpr int32_t kThrowStraight = 0x10000020, kThrowEffect = 0x10000030;
constexpr int32_t kStone = 0x06000001, kBindingArmour = 0x08000001, kArmour = 0x08000002;
constexpr int32_t kThrowingArmour = 0x08000003;
constexpr int32_t kScroll = 0x06000003, kHerb = 0x06000004, kCharm = 0x0B000001, kNoRecord = 0x06000009;

// An action that always acts, so that a use yields an order.
class Acting : public bt::logic::action_t, public bt::logic::has_is_hit_t {
public:
    using action_t::action_t;
    bool is_hit(bt::logic::unit_snapshot_t&) override { return true; }
    bool call(bt::act::subject_t&, bt::logic::unit_snapshot_t&, const bt::logic::target_list_t&) override {
        return true;
    }
};

class DungeonItemsTest : public RangeTest {
protected:
    void SetUp() override {
        RangeTest::SetUp();
        // Tables first: the units point into them.
        WriteUnits({data_testing::ItemRecord({.id = kStone, .kind = 6, .flags = 0x80, .stack_limit = 99}),
                    data_testing::ItemRecord({.id = kBindingArmour, .kind = 8, .flags = 0x04}),
                    data_testing::ItemRecord({.id = kArmour, .kind = 8}),
                    data_testing::ItemRecord({.id = kThrowingArmour, .kind = 8, .flags = 0x80}),
                    data_testing::ItemRecord({.id = kScroll, .kind = 6, .use_type = 1}),
                    data_testing::ItemRecord({.id = kHerb, .kind = 6}),
                    data_testing::ItemRecord({.id = kCharm, .kind = 11})});
        Table("btSkill", 88,
              {SkillRecord({kFreeSkill, 2, 0, 0, 0, {{87, 0x02}}}), SkillRecord(kTurnSkill, 2),
               SkillRecord(kThrowStraight, 2), SkillRecord(kThrowEffect, 2), SkillRecord(kScroll, 2),
               SkillRecord(kHerb, 2), SkillRecord(kCharm, 2), SkillRecord(kNoRecord, 2)});
        bt::logic::install_action_maker(
            2, [](bt::act::action_t* o, bt::logic::unit_snapshot_t* u, bt::logic::skill_use_t* s,
                  const info::skillinf_t* r, const info::skillinf_t* l) {
                return std::unique_ptr<bt::logic::action_t>(std::make_unique<Acting>(o, u, s, r, l));
            });
        ASSERT_TRUE(bt::btl_initialize(false, true));
        bs = bt::battle_system();
        DrawFloor({
            "#######",
            "#11111#",
            "#11111#",
            "#11111#",
            "#######",
        });
        bs->floor = floor_.get();
        player = bt::unit::create_player(*bs, UnitInfo(400), {3, 2}, 4);
        bs->units[player->id] = player;
        bs->active_player = player;
        bt::logic::logic_services().resolve_range = [this](const bt::logic::range_request_t&) {
            bt::logic::resolved_range_t out;
            out.groups.push_back({player->area, {player->area.begin}, {player}});
            out.cells = {player->area.begin};
            return out;
        };

        auto& s = screen_services();
        s.now = [] { return 1.0; };
        s.play_sound = [](const char*, float) {};
        s.turn_step = [this](bt::unit::unit_t&, const bt::logic::turn_command&, bool, bool) {
            ++stay_turns;
            return bt::act::order_list_t{};
        };
        s.player_command_turn = [this](bt::unit::player_unit_t&, bool repeat, bt::logic::skill_use_t& use) {
            command_turns.push_back(use.skill_record != nullptr ? use.skill_record->skill_id() : 0);
            last_callback = use.callback;
            repeats.push_back(repeat);
            return bt::act::order_list_t{};
        };
        s.emit_orders = [this](bt::battle_system_t&, const bt::act::order_list_t& orders) {
            emitted += static_cast<int>(orders.size());
        };
        s.log = [this](uint64_t, const std::string&) { ++log_lines; };
        bt::battle_services().build_game_save = [this](const char*, const char*) { ++captures; };
        main = bt::make_main(*bs);
        bs->main = main;
        data::modify_result_section().result = -1;
        frame.window_active = frame.is_top = frame.accepts_input = frame.input_allowed = 1;
    }
    void TearDown() override {
        main.reset();
        player.reset();
        if (bs != nullptr) bs->floor = nullptr;
        bt::btl_release();
        screen_services() = {};
        bt::battle_services().build_game_save = nullptr;
        bt::logic::logic_services().resolve_range = nullptr;
        bt::logic::reset_action_makers();
        data::game_data().items.modify_entries().clear();
        data::game_data().items.set_capacity(-1);
        RangeTest::TearDown();
    }

    data::item_list_t& Items() { return data::game_data().items; }
    int32_t Give(int32_t id, int32_t stack = 1) {
        data::item_t item = data::item_t::make(id, 2);
        if (!item.is_equipment()) item.stack = stack;
        Items().modify();
        return Items().push_copy(item);
    }
    std::vector<std::shared_ptr<bt::unit::litem_t>> Lying() {
        std::vector<std::shared_ptr<bt::unit::litem_t>> out;
        for (const auto& e : bs->lowers_index.entries)
            if (auto item = std::dynamic_pointer_cast<bt::unit::litem_t>(e.object)) out.push_back(item);
        return out;
    }

    bt::battle_system_t* bs = nullptr;
    std::shared_ptr<bt::unit::player_unit_t> player;
    std::shared_ptr<main_t> main;
    inputter::state_t frame;
    int stay_turns = 0, emitted = 0, log_lines = 0, captures = 0;
    std::vector<int32_t> command_turns;
    std::vector<bool> repeats;
    bt::logic::skill_use_callback_t last_callback;
};

TEST_F(DungeonItemsTest, ANoTurnSkillActsAtOnceAndAsACommandTakesAFullTurn) {
    const info::skillinf_t* free_skill = bt::find_skill_record(kFreeSkill);
    ASSERT_NE(free_skill, nullptr);
    EXPECT_EQ(bt::use_skill(*main, free_skill, frame), bt::kMenuCommandStarted);
    EXPECT_GT(emitted, 0);               // its orders played at once
    EXPECT_EQ(captures, 1);              // and the save point captured now
    EXPECT_TRUE(command_turns.empty());  // no turn: the enemies do not move
    EXPECT_EQ(main->last_turn_kind, bt::kTurnMenuCommand);

    // The same skill as a command, and a skill that takes a turn from the menu.
    EXPECT_EQ(bt::use_skill_command(*main, free_skill, 0, frame), bt::kMenuCommandStarted);
    EXPECT_EQ(bt::use_skill(*main, bt::find_skill_record(kTurnSkill), frame), bt::kMenuCommandStarted);
    EXPECT_EQ(command_turns, (std::vector<int32_t>{kFreeSkill, kTurnSkill}));
    EXPECT_EQ(captures, 1);

    // Nothing without a player or a record.
    EXPECT_EQ(bt::use_skill(*main, nullptr, frame), bt::kMenuRefused);
    bs->active_player.reset();
    EXPECT_EQ(bt::use_skill(*main, free_skill, frame), bt::kMenuRefused);
    EXPECT_EQ(command_turns.size(), 2u);
}

TEST_F(DungeonItemsTest, TheRepeatFlagLastsOnlyWithTheKind27Passive) {
    player->get_pc()->kind27_mode = true;  // no passive of kind 27: cleared before the command
    bt::use_skill_command(*main, bt::find_skill_record(kTurnSkill), 0, frame);
    EXPECT_EQ(repeats, std::vector<bool>{false});
    EXPECT_FALSE(player->get_pc()->kind27_mode);
}

TEST_F(DungeonItemsTest, ThrowingOneOfAStackLeavesTheRest) {
    const int32_t index = Give(kStone, 5);
    ASSERT_TRUE(bt::can_throw_item_now(*bs, index, false));
    EXPECT_EQ(bt::throw_item(*main, index, frame, 0), bt::kMenuCommandStarted);
    ASSERT_EQ(Items().size(), 1);
    EXPECT_EQ(Items().at(0)->stack, 4);
    const auto lying = Lying();
    ASSERT_EQ(lying.size(), 1u);
    EXPECT_EQ(lying[0]->item.stack, 1);
    EXPECT_EQ(lying[0]->cell(), player->area.begin);
    EXPECT_EQ(command_turns, std::vector<int32_t>{kThrowStraight});  // a throw is always a turn

    // The last one goes whole; an unknown throw type is refused.
    Items().modify_entries()[0].stack = 1;
    EXPECT_EQ(bt::throw_item(*main, 0, frame, 7), bt::kMenuRefused);
    EXPECT_EQ(bt::throw_item(*main, 0, frame, 0), bt::kMenuCommandStarted);
    EXPECT_EQ(Items().size(), 0);

    // Worn, unbound equipment is taken off first and flies whole.
    const int32_t worn = Give(kThrowingArmour);
    Items().modify_entries()[static_cast<size_t>(worn)].owner = player->data_id();
    EXPECT_EQ(bt::throw_item(*main, worn, frame, 0), bt::kMenuCommandStarted);
    EXPECT_EQ(Items().size(), 0);
    EXPECT_EQ(Lying().back()->item.id, kThrowingArmour);
    EXPECT_EQ(Lying().back()->item.owner, 0);
}

TEST_F(DungeonItemsTest, EquippingABindingItemLogsTwoLinesAndPassesTheTurn) {
    const int32_t binding = Give(kBindingArmour);
    EXPECT_EQ(bt::equip_item(*main, binding, frame), bt::kMenuCommandStarted);
    EXPECT_EQ(log_lines, 2);  // put on, then bound
    EXPECT_EQ(stay_turns, 1);
    EXPECT_TRUE(Items().at(binding)->is_bound());

    // A plain one: one line and the turn; taking it off is free.
    const int32_t plain = Give(kArmour);
    log_lines = 0;
    EXPECT_EQ(bt::equip_item(*main, plain, frame), bt::kMenuCommandStarted);
    EXPECT_EQ(log_lines, 1);
    EXPECT_EQ(stay_turns, 2);
    EXPECT_EQ(bt::unequip_item(*bs, plain), bt::kItemsChanged);
    EXPECT_EQ(Items().at(plain)->owner, 0);
    EXPECT_EQ(stay_turns, 2);
}

TEST_F(DungeonItemsTest, AFailedExchangeOrPutDownLeavesTheBelongings) {
    Give(kStone, 3);
    Give(kArmour);
    Items().set_capacity(5);
    const std::vector<data::item_t> before = Items().entries();

    // The item at the feet is worn by someone: the pick-up takes nothing.
    data::item_t worn = data::item_t::make(kArmour, 2);
    worn.owner = 600;
    auto lying = bt::unit::create_litem(*bs, UnitInfo(kArmour), player->area.begin, worn);
    bs->lowers_index.add(lying);
    uint8_t done = 1;
    EXPECT_EQ(bt::swap_with_foot_item(*main, worn, done, 1), bt::kMenuRefused);
    ASSERT_EQ(Items().size(), 2);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(Items().entries()[i].id, before[i].id);
        EXPECT_EQ(Items().entries()[i].stack, before[i].stack);
    }
    EXPECT_EQ(Items().capacity(), 5);
    EXPECT_EQ(done, 1);

    // No free cell anywhere: nothing is put down.
    DrawFloor({"###", "#1#", "###"});
    bs->floor = floor_.get();
    player->area = {{1, 1}, {2, 2}};
    bs->lowers_index.entries.clear();
    bs->lowers_index.add(
        bt::unit::create_litem(*bs, UnitInfo(kStone), {1, 1}, data::item_t::make(kStone, 2)));
    EXPECT_FALSE(bt::can_put_item(*bs, 0));
    EXPECT_EQ(bt::put_item(*bs, 0, done), bt::kMenuRefused);
    EXPECT_EQ(Items().size(), 2);
    EXPECT_EQ(Items().at(0)->stack, 3);
}

TEST_F(DungeonItemsTest, PuttingDownPlacesTheWholeEntryNextToThePlayer) {
    const int32_t index = Give(kStone, 3);
    uint8_t done = 1;
    ASSERT_TRUE(bt::can_put_item(*bs, index));
    EXPECT_EQ(bt::put_item(*bs, index, done), bt::kItemsChanged);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(Items().size(), 0);
    const auto lying = Lying();
    ASSERT_EQ(lying.size(), 1u);
    EXPECT_EQ(lying[0]->item.stack, 3);
    EXPECT_EQ(log_lines, 1);
    EXPECT_EQ(stay_turns, 0);
}

TEST_F(DungeonItemsTest, ItemUseStateByKindRecordAndMeans) {
    const int32_t herb = Give(kHerb, 2), charm = Give(kCharm), odd = Give(kNoRecord, 1);
    EXPECT_EQ(bt::get_item_use_state(*bs, herb), 1);
    EXPECT_EQ(bt::get_item_use_state(*bs, charm), 0);  // a kind outside 6 to 10 has no use here
    EXPECT_EQ(bt::get_item_use_state(*bs, odd), 1);    // judged by its skill alone
    bs->active_player.reset();
    EXPECT_EQ(bt::get_item_use_state(*bs, herb), 0);
}

TEST_F(DungeonItemsTest, IdentifyingAPieceMarksItAndTheUnknownOnesOnTheFloor) {
    const int32_t scroll = Give(kScroll);
    data::item_t unknown = data::item_t::make(kArmour, 1);
    Items().modify();
    const int32_t armour = Items().push_copy(unknown);
    ASSERT_FALSE(Items().at(armour)->is_identified());
    auto far = bt::unit::create_litem(*bs, UnitInfo(kArmour), {1, 1}, data::item_t::make(kArmour, 1));
    auto known = bt::unit::create_litem(*bs, UnitInfo(kArmour), {2, 1}, data::item_t::make(kArmour, 2));
    bs->lowers_index.add(far);
    bs->lowers_index.add(known);

    const data::item_t* target = Items().at(armour);
    EXPECT_EQ(bt::use_item_on_items(*main, scroll, frame, target, target), bt::kMenuCommandStarted);
    EXPECT_TRUE(Items().at(armour)->is_identified());
    EXPECT_EQ(command_turns, std::vector<int32_t>{kScroll});
    ASSERT_TRUE(last_callback);

    // At playback: the line, then a name over the floor piece not yet known only.
    std::vector<std::unique_ptr<bt::act::suborder_t>> suborders;
    last_callback(suborders);
    ASSERT_EQ(suborders.size(), 2u);
    EXPECT_NE(dynamic_cast<bt::act::show_log_t*>(suborders[0].get()), nullptr);
    const auto* footer = dynamic_cast<bt::act::footer_so*>(suborders[1].get());
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->unit, far->id);
    EXPECT_TRUE(far->item.is_identified());
}

}  // namespace
}  // namespace quenlow::battle_testing
