// A small battle for the menu actions in the dungeon: a player on a floor of three
// rows, a few item and skill records, a controller whose turns are counted, and the
// log lines, emitted orders and save captures recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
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

namespace bt = quenlow::battle;
using bt::main_t;
using bt::screen_services;

// The two skills act alike and differ by a flag byte in their records: this one is played at once
// from the menu, while kTurnSkill goes through the player's command turn.
constexpr int32_t kFreeSkill = 0x10000100, kTurnSkill = 0x10000101;
// Throw type 0 runs kThrowStraight as its command.
constexpr int32_t kThrowStraight = 0x10000020, kThrowEffect = 0x10000030;
// The armours differ in their flags alone: 0x04 on kBindingArmour makes it bind when equipped, and
// 0x80 is what kThrowingArmour adds to a plain piece.
constexpr int32_t kStone = 0x06000001, kBindingArmour = 0x08000001, kArmour = 0x08000002;
constexpr int32_t kThrowingArmour = 0x08000003;
// The first three ids have both a unit record and a skill record; kNoRecord has only a skill
// record, so an item of that id must be judged without item data.
constexpr int32_t kScroll = 0x06000003, kHerb = 0x06000004, kCharm = 0x0B000001, kNoRecord = 0x06000009;
constexpr int32_t kSkillTrap = 0x01000010;  // sets off its own skill
constexpr uint16_t kDeviltryCost = 30;

// An action that always acts, so that a use yields an order.
class Acting : public bt::logic::action_t, public bt::logic::has_is_hit_t {
public:
    using action_t::action_t;
    // A fixed answer keeps chance out of the tests.
    bool is_hit(bt::logic::unit_snapshot_t&) override { return true; }
    // Changes neither subject nor target, so a change to the belongings seen in a test comes from
    // the menu code.
    bool call(bt::act::subject_t&, bt::logic::unit_snapshot_t&, const bt::logic::target_list_t&) override {
        return true;
    }
};

// Tests call the menu functions on main and then read the counters, which the hooks from SetUp
// fill instead of running real turns. Those hooks capture this, so TearDown has to remove them
// before the fixture dies.
class DungeonItemsTest : public RangeTest {
protected:
    void SetUp() override {
        RangeTest::SetUp();
        // Tables first: the units point into them.
        std::vector<std::string> units = {
            data_testing::ItemRecord({.id = kStone, .kind = 6, .flags = 0x80, .stack_limit = 99}),
            data_testing::ItemRecord({.id = kBindingArmour, .kind = 8, .flags = 0x04}),
            data_testing::ItemRecord({.id = kArmour, .kind = 8}),
            data_testing::ItemRecord({.id = kThrowingArmour, .kind = 8, .flags = 0x80}),
            data_testing::ItemRecord({.id = kScroll, .kind = 6, .use_type = 1}),
            data_testing::ItemRecord({.id = kHerb, .kind = 6}),
            data_testing::ItemRecord({.id = kCharm, .kind = 11}),
            data_testing::RecordBytes(76).i32(0, kSkillTrap).i32(12, 3).i32(20, 1)};
        // Called from SetUp because a derived override would not be reached from the base
        // constructor.
        for (std::string& record : MoreUnits()) units.push_back(std::move(record));
        WriteUnits(units);
        // Byte 87, the last of the 88-byte record, carries the flag 0x02 that makes the first
        // skill take no turn. The second argument 2 is the action type that the maker below is
        // installed for.
        std::vector<std::string> skills = {SkillRecord({kFreeSkill, 2, 0, 0, 0, {{87, 0x02}}}),
                                           SkillRecord(kTurnSkill, 2),
                                           SkillRecord(kThrowStraight, 2),
                                           SkillRecord(kThrowEffect, 2),
                                           SkillRecord(kScroll, 2),
                                           SkillRecord(kHerb, 2),
                                           SkillRecord(kCharm, 2),
                                           SkillRecord(kNoRecord, 2),
                                           SkillRecord(kSkillTrap, 2)};
        for (std::string& record : MoreSkills()) skills.push_back(std::move(record));
        Table("btSkill", 88, skills);
        // The no-turn skill is also a deviltry of the given cost.
        Table("btDeviltry", 28,
              {data_testing::RecordBytes(28).i32(0, kFreeSkill).u16(8, kDeviltryCost).i32(12, 1)});
        // Naming the base pointer type in the return fixes what the lambda returns. A test may
        // install another maker for type 2 afterwards.
        bt::logic::install_action_maker(
            2, [](bt::act::action_t* o, bt::logic::unit_snapshot_t* u, bt::logic::skill_use_t* s,
                  const info::skillinf_t* r, const info::skillinf_t* l) {
                return std::unique_ptr<bt::logic::action_t>(std::make_unique<Acting>(o, u, s, r, l));
            });
        // A failure here leaves SetUp early with bs still null, yet gtest runs TearDown all the
        // same, hence its null check.
        ASSERT_TRUE(bt::btl_initialize(false, true));
        bs = bt::battle_system();
        // The player at {3, 2} stands in the middle of the open cells, so all eight neighbours are
        // free.
        DrawFloor({
            "#######",
            "#11111#",
            "#11111#",
            "#11111#",
            "#######",
        });
        // A borrowed pointer: a test that draws another floor has to assign it again.
        bs->floor = floor_.get();
        player = bt::unit::create_player(*bs, UnitInfo(400), {3, 2}, 4);
        bs->units.insert_or_assign(player->id, player);
        bs->active_player = player;
        // Every use finds one group holding the player alone. The area is read at each call, so it
        // follows a player who has been moved.
        bt::logic::logic_services().resolve_range = [this](const bt::logic::range_request_t&) {
            bt::logic::resolved_range_t out;
            out.groups.push_back({player->area(), {player->area().begin}, {player}});
            out.cells = {player->area().begin};
            return out;
        };

        auto& s = screen_services();
        s.now = [] { return 1.0; };
        s.play_sound = [](const char*, float) {};
        // The empty list means that no unit acts; only the count shows that a turn passed.
        s.turn_step = [this](bt::unit::unit_t&, const bt::logic::turn_command&, bool, bool) {
            ++stay_turns;
            return bt::act::order_list_t{};
        };
        // Notes 0 for a use without a record. The callback is copied so that a test can run it
        // after the use itself is gone.
        s.player_command_turn = [this](bt::unit::player_unit_t&, bool repeat, bt::logic::skill_use_t& use) {
            command_turns.push_back(use.skill_record != nullptr ? use.skill_record->skill_id() : 0);
            last_callback = use.callback;
            repeats.push_back(repeat);
            return bt::act::order_list_t{};
        };
        // Counts orders, not calls: lists of 2, 0 and 1 orders add up to 3.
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
    // Drops the fixture's own references and detaches the floor before the battle is released, and
    // clears the hooks after that.
    void TearDown() override {
        main.reset();
        player.reset();
        if (bs != nullptr) bs->floor = nullptr;
        bt::btl_release();
        // Assigning an empty value also removes hooks a test added itself, such as facade.
        screen_services() = {};
        bt::battle_services().build_game_save = nullptr;
        bt::logic::logic_services().resolve_range = nullptr;
        bt::logic::reset_action_makers();
        // The item list is global and outlives the battle, so entries and a capacity set by one
        // test would otherwise reach the next.
        data::game_data().items.modify_entries().clear();
        data::game_data().items.set_capacity(-1);
        RangeTest::TearDown();
    }

    // Further unit records of a derived fixture, written with the others.
    virtual std::vector<std::string> MoreUnits() const { return {}; }
    // Further skill records of a derived fixture, in id order after the others.
    virtual std::vector<std::string> MoreSkills() const { return {}; }

    data::item_list_t& Items() { return data::game_data().items; }
    // Returns the new entry's index, 0 for the first in an empty list. The stack argument is
    // ignored for equipment.
    int32_t Give(int32_t id, int32_t stack = 1) {
        data::item_t item = data::item_t::make(id, 2);
        if (!item.is_equipment()) item.stack = stack;
        Items().modify();
        return data_testing::PushCopy(Items(), item);
    }
    // The cast skips lower objects that are not items, such as traps. The result is a snapshot, so
    // ask again after a throw or put-down.
    std::vector<std::shared_ptr<bt::unit::litem_t>> Lying() {
        std::vector<std::shared_ptr<bt::unit::litem_t>> out;
        for (const auto& e : bs->lowers_index.entries)
            if (auto item = std::dynamic_pointer_cast<bt::unit::litem_t>(e.object)) out.push_back(item);
        return out;
    }

    // Not owned; unusable once btl_release has run.
    bt::battle_system_t* bs = nullptr;
    std::shared_ptr<bt::unit::player_unit_t> player;
    std::shared_ptr<main_t> main;
    inputter::state_t frame;
    // These run on from SetUp; a test that wants the count of one later step sets it to 0 first.
    int stay_turns = 0, emitted = 0, log_lines = 0, captures = 0;
    // Grows in step with repeats, so the same index in both means the same command.
    std::vector<int32_t> command_turns;
    std::vector<bool> repeats;
    // Empty until a command turn whose use carries a callback; each later command overwrites it.
    bt::logic::skill_use_callback_t last_callback;
};

}  // namespace quenlow::battle_testing
