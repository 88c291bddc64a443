// The player's turns through the screen controller's slots, the double use's
// strikes and motions with a scripted executor, the removal orders and the defeat
// of every enemy.
#include "battle/act_build/player_turns.h"

#include <gtest/gtest.h>

#include "battle/base/logic_records.h"
#include "battle/base/logic_serial.h"
#include "battle/base/turn_records.h"
#include "battle/logic/order_makers.h"
#include "battle/logic/skill_use.h"
#include "battle/logic/turn_step.h"
#include "battle/screen/screen_services.h"
#include "battle/unit/create.h"
#include "data/game_data.h"
#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace player_turns_test {

namespace ab = battle::act_build;
namespace act = battle::act;
using battle::logic::skill_use_flags_t;
using battle::logic::skill_use_t;

constexpr int32_t kPlain = ab::kPlainStrikeMotion;

constexpr int32_t kUsedSkill = 0x10000010;

// The screen services, the turn services and the result section are globals that outlive a test,
// so the fixture puts them back after each one.
class PlayerTurnsTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        WriteUnits();
        // Tables are written before any unit holds a record of them.
        Table("btSkill", 88, {SkillRecord(kUsedSkill, 0)});
        player = Player();
        // Copied before a test can install its own slots, so TearDown restores what stood there
        // earlier.
        saved_screen = battle::screen_services();
    }
    void TearDown() override {
        battle::screen_services() = saved_screen;
        // A test's act_in_stage captures its local variables by reference, so the slot must not
        // outlive the test body by more than this step.
        battle::logic::turn_services() = {};
        data::modify_result_section().result = -1;
        LogicTest::TearDown();
    }

    std::shared_ptr<battle::unit::player_unit_t> player;
    battle::screen_services_t saved_screen;
};

// What one scripted strike appends.
enum class Adds { Nothing, Plain, PlainAndLog, OtherMotion, OtherUser, Null };

// One row of the double use table: what the two scripted strikes do, then what run_double_use must
// return and which motions the orders must end with.
struct StrikeCase {
    const char* name;
    Adds first;
    bool first_took_place;
    bool continued;  // the skill's bits for a continued first strike
    bool falls;      // the unit falls during the first strike
    bool decided;    // the battle ends during the first strike
    Adds second;
    bool returns;
    int32_t first_motion;   // of the first order the first strike added (0: none checked)
    int32_t second_motion;  // of the order the second strike added (0: no second strike)
};

// A first strike that added exactly one plain action of the user gets motion 0x23020000 when
// continued and 0x23020001 otherwise, and the second then gets 0x23020002. If the first does not
// qualify, the second keeps its plain motion even when it added a single plain action. If only the
// second fails to qualify, the first still keeps its changed motion, as the row "second with a log
// line" shows.
TEST_F(PlayerTurnsTest, ADoubleUseJoinsItsStrikesOnlyWhenEachAddedOnePlainStrike) {
    const StrikeCase cases[] = {
        {"continued", Adds::Plain, true, true, false, false, Adds::Plain, true, 0x23020000, 0x23020002},
        {"joined", Adds::Plain, true, false, false, false, Adds::Plain, true, 0x23020001, 0x23020002},
        {"first with a log line", Adds::PlainAndLog, true, true, false, false, Adds::Plain, true, kPlain,
         kPlain},
        {"first of another motion", Adds::OtherMotion, true, true, false, false, Adds::Plain, true,
         0x23000005, kPlain},
        {"first of another user", Adds::OtherUser, true, true, false, false, Adds::Plain, true, kPlain,
         kPlain},
        {"first a null order", Adds::Null, true, true, false, false, Adds::Plain, true, 0, kPlain},
        {"second with a log line", Adds::Plain, true, false, false, false, Adds::PlainAndLog, true,
         0x23020001, kPlain},
        {"first did not take place", Adds::Plain, false, true, false, false, Adds::Plain, false, kPlain, 0},
        {"the user fell", Adds::Plain, true, false, true, false, Adds::Plain, true, 0x23020001, 0},
        {"the battle ended", Adds::Plain, true, false, false, true, Adds::Plain, true, 0x23020001, 0},
    };
    // Supplies a unit id different from the player's for the OtherUser rows.
    auto other = Enemy();
    // Declared outside the loop because each scripted action holds its address as display_record;
    // its bits are rewritten for every row.
    info::skillinf_t info{};
    for (const StrikeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier row may have felled the player or decided the battle, and either would stop
        // this row's second strike.
        player->set_hp(30.0, false);
        data::modify_result_section().result = -1;
        // A continued strike needs its bits set in both bytes, so they are written and cleared
        // together.
        info.raw[0x55] = c.continued ? 0x01 : 0;
        info.raw[0x56] = c.continued ? 0x08 : 0;
        skill_use_t use(nullptr, 0, {}, 1);
        act::order_list_t orders;
        std::shared_ptr<act::action_t> slot;
        std::vector<std::pair<uint8_t, bool>> strikes;  // strike byte, preset flags given
        // Appends to the row's own order list, the same one that run_double_use receives, which is
        // why the strike below can ignore its list parameter.
        const auto append = [&](Adds adds) {
            const auto action = [&](int32_t user, int32_t motion) {
                auto a = std::make_shared<act::action_t>();
                a->user.id = user;
                a->motion_id = motion;
                a->display_record = &info;
                orders.push_back(a);
            };
            switch (adds) {
                case Adds::Nothing:
                    break;
                case Adds::Plain:
                    action(player->id, kPlain);
                    break;
                case Adds::PlainAndLog:
                    action(player->id, kPlain);
                    orders.push_back(std::make_shared<act::log_t>());
                    break;
                case Adds::OtherMotion:
                    action(player->id, 0x23000005);
                    break;
                case Adds::OtherUser:
                    action(other->id, kPlain);
                    break;
                case Adds::Null:
                    orders.push_back(nullptr);
                    break;
            }
        };
        const ab::strike_t strike = [&](act::order_list_t&, std::shared_ptr<act::action_t>&,
                                        const skill_use_flags_t* flags, uint8_t byte) {
            // Recorded before anything else, so a size of 1 below means that this call is the
            // first strike.
            strikes.emplace_back(byte, flags != nullptr);
            if (flags != nullptr) {
                EXPECT_EQ(flags->bytes[1], 0);
            }
            if (strikes.size() == 1) {
                append(c.first);
                // The fall and the end of the battle come after the first order was added. That
                // order is therefore still given its joined motion, while the return value stays
                // true and no second strike follows.
                if (c.falls) player->set_hp(0.0, false);
                if (c.decided) data::modify_result_section().result = 1;
                return c.first_took_place ? 1 : 0;
            }
            append(c.second);
            return 1;
        };
        EXPECT_EQ(ab::run_double_use(*player, use, orders, slot, strike), c.returns);
        // A first strike with a log line leaves two orders, so the second strike's action stands
        // at index 2 instead of 1.
        const size_t second_index = c.first == Adds::PlainAndLog ? 2 : 1;
        // Answers 0 for an index past the end, a null order or an order that is not an action,
        // which is how the null order row comes to expect 0.
        const auto motion_at = [&](size_t i) {
            const auto* a = i < orders.size() ? dynamic_cast<const act::action_t*>(orders[i].get()) : nullptr;
            return a != nullptr ? a->motion_id : 0;
        };
        EXPECT_EQ(motion_at(0), c.first_motion);
        if (c.second_motion == 0) {
            ASSERT_EQ(strikes.size(), 1u);
        } else {
            // An assertion rather than an expectation, because strikes[1] is read below and must
            // exist.
            ASSERT_EQ(strikes.size(), 2u);
            EXPECT_EQ(motion_at(second_index), c.second_motion);
            // The second strike gets byte 0x06 and preset flags, whereas the first gets 0x05 and a
            // null flags pointer.
            EXPECT_EQ(strikes[1], (std::pair<uint8_t, bool>{0x06, true}));
        }
        EXPECT_EQ(strikes[0], (std::pair<uint8_t, bool>{0x05, false}));
    }
}

TEST_F(PlayerTurnsTest, TheUseRecordDecidesADoubleUse) {
    info::skillinf_t record{};
    EXPECT_FALSE(ab::is_double_use(*player, record));
    record.raw[0x54] = 0x80;  // needs a passive of effect kind 64
    EXPECT_FALSE(ab::is_double_use(*player, record));
    // This bit is enough by itself: the bit in byte 0x54 is still set and its condition still
    // unmet, yet the answer turns to true.
    record.raw[0x52] = 0x80;
    EXPECT_TRUE(ab::is_double_use(*player, record));
}

// The screen's slots: the serial rises once without a record, twice with one and
// once more for an attack; the command record is set while the NPCs take their turns.
TEST_F(PlayerTurnsTest, TheScreensTurnsRaiseTheSerialAndSetTheCommandRecord) {
    const info::skillinf_t* skill = find_skillinf_by_value(kUsedSkill);
    ASSERT_NE(skill, nullptr);
    // An NPC has to be there to take a turn, or act_in_stage would not run and seen would stay
    // empty.
    Enemy();
    std::vector<int32_t> seen;
    // Stands in for the NPC's action and notes the player's command record as it is at that
    // moment, since it is already cleared again when the turn returns.
    battle::logic::turn_services().act_in_stage = [&](act::order_list_t&, battle::unit::unit_t&, int32_t,
                                                      int32_t, bool, bool, bool, battle::act::action_t*) {
        seen.push_back(player->get_pc()->last_command_skill);
        return battle::logic::npc_turn_result_t{};
    };
    ab::install_player_turns();
    auto& screen = battle::screen_services();
    ASSERT_TRUE(screen.player_attack_turn && screen.player_command_turn);

    struct Row {
        const info::skillinf_t* record;
        uint64_t serial_rise;
        int32_t command;
    };
    for (const Row& row : {Row{nullptr, 1, 0}, Row{skill, 2, kUsedSkill}}) {
        // Emptied for each row so that front() is the first NPC turn of this row and not of the
        // one before.
        seen.clear();
        skill_use_t use(row.record, 0, {}, 1);
        const uint64_t serial = battle::logic_serial;
        const auto orders = screen.player_command_turn(*player, false, use);
        // With a record the rise is only bounded from below, at 2; without one it must be exactly
        // 1, which the next check adds.
        EXPECT_GE(battle::logic_serial - serial, row.serial_rise);
        if (row.record == nullptr) {
            EXPECT_EQ(battle::logic_serial - serial, row.serial_rise);
        }
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), row.command);
        ASSERT_FALSE(orders.empty());
        // The turn end order has to close the list, after whatever the NPCs' turns added.
        EXPECT_NE(dynamic_cast<const act::turnend_t*>(orders.back().get()), nullptr);
        EXPECT_EQ(player->get_pc()->last_command_skill, 0);  // cleared as the turn counted
    }

    // Without a normal-attack record the attack is a turn without a command.
    ASSERT_EQ(player->normal_attack().skill, nullptr);
    const uint64_t serial = battle::logic_serial;
    // Read just before the call, so the checks below measure this one turn and not those the loop
    // ran.
    const uint32_t turns = system.turn_number;
    screen.player_attack_turn(*player, false);
    EXPECT_EQ(battle::logic_serial - serial, 1u);
    EXPECT_EQ(system.turn_number, turns + 1);
}

TEST_F(PlayerTurnsTest, RemovedObjectsLoseTheirActorsAndTheRevisionMovesOnlyThen) {
    // The two records differ in their second argument as well as their id, and that value decides
    // the outcome: objects made with 4 are removed, the one made with 2 stays.
    const info::unitinf_t removed = UnitRecord(901, 4);
    const info::unitinf_t kept = UnitRecord(902, 2);
    auto a = battle::unit::create_lower(system, &removed, {1, 1});
    auto b = battle::unit::create_lower(system, &kept, {2, 1});
    auto c = battle::unit::create_lower(system, &removed, {3, 1});
    for (const auto& o : {a, b, c}) index.add(o);

    index.revision = -1;  // the stamp skips 0 when it wraps
    act::order_list_t orders;
    battle::logic::add_del_unit_actor_orders(system, orders);
    ASSERT_EQ(orders.size(), 2u);
    // The size was asserted above, so both indexes exist; casting to a reference throws if an
    // order is of another type.
    const std::vector<int32_t> targets{dynamic_cast<act::del_unit_actor_t&>(*orders[0]).target,
                                       dynamic_cast<act::del_unit_actor_t&>(*orders[1]).target};
    EXPECT_EQ(targets, (std::vector<int32_t>{a->id, c->id}));
    EXPECT_TRUE(dynamic_cast<act::del_unit_actor_t&>(*orders[0]).waits_for_units);
    // The entries of a and c are gone from the index as soon as the orders are made, and b, which
    // stood between them, is the one left.
    ASSERT_EQ(index.entries.size(), 1u);
    EXPECT_EQ(index.entries[0].object, b);
    // From -1 a single step would reach 0, which is skipped, giving 1. Two objects were removed,
    // yet the stamp moved once: a step for each would have ended at 2.
    EXPECT_EQ(index.revision, 1);

    // With nothing left to remove, a second call adds no order and must leave the stamp alone.
    orders.clear();
    battle::logic::add_del_unit_actor_orders(system, orders);
    EXPECT_TRUE(orders.empty());
    EXPECT_EQ(index.revision, 1);
}

TEST_F(PlayerTurnsTest, DefeatAllTakesTheOrdinaryEnemiesBeforeTheRankOnesInIdOrder) {
    // Made first, so it has the lowest id of the three enemies. Sorting by id alone would put it
    // at the front, and its last place below shows that the kind is compared before the id.
    auto rank = Enemy({9, 9}, 1, battle::unit::kTypeRankEnemy);
    auto first = Enemy({10, 9});
    auto second = Enemy({11, 9});
    auto valet = Valet();
    const auto orders = ab::make_massacre_orders(system);
    std::vector<int32_t> fallen;
    for (const auto* dead : OrdersOf<act::dead_anime_t>(orders)) {
        fallen.push_back(dead->target);
        EXPECT_FALSE(dead->waits_for_units);
    }
    EXPECT_EQ(fallen, (std::vector<int32_t>{first->id, second->id, rank->id}));
    // The enemies have left the unit map by the time the orders are returned, without any order
    // being played; only the player and the companion remain.
    EXPECT_EQ(system.units.size(), 2u);
    EXPECT_EQ(system.units.count(player->id), 1u);
    EXPECT_EQ(system.units.count(valet->id), 1u);
}

}  // namespace player_turns_test
}  // namespace quenlow::battle_testing
