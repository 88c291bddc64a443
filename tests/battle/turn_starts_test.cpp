// The turn starts: begin_turn and a player's skip state, the player's TP
// consumption with its speech, an enemy's turn start under stopped time and the
// lurking enemy that wakes next to the player.
#include "battle/logic/turn_starts.h"

#include <gtest/gtest.h>

#include <array>

#include "battle/base/gauge_records.h"
#include "battle/base/logic_serial.h"
#include "battle/base/turn_records.h"
#include "battle/system/battle_service_install.h"
#include "data/game_data.h"
#include "data/run_state.h"
#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace turn_starts_test {

using namespace battle::logic;
namespace act = battle::act;

class TurnStartsTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        Table("btPassive", 48, {Passive(kLurkCondition, 250), Passive(0x24100084, 84, {}, {}, 0)});
        WriteUnits();
    }
};

TEST_F(TurnStartsTest, BeginTurnKeepsASkipStateWhileTheSpeedStateIsZero) {
    auto player = Player();
    player->get_log()->set_extra_action(1);
    const uint64_t serial = battle::logic_serial;
    const act::order_list_t orders = begin_turn(system);
    EXPECT_EQ(battle::logic_serial, serial + 1);
    EXPECT_TRUE(orders.empty());
    EXPECT_EQ(player->get_log()->extra_action(), 1);
    EXPECT_EQ(player->get_log()->turn_seen, 0);
    EXPECT_EQ(system.valet_turn_start_due, 1);
    EXPECT_EQ(system.enemy_turn_start_due, 1);
}

// A slow player's condition advance sets its skip state every other time: the turn
// after such an advance opens without the player's turn start, the next one with it.
TEST_F(TurnStartsTest, ASlowPlayerSkipsEveryOtherTurnStart) {
    Table("btPassive", 48, {Passive(kLurkCondition, 250), Passive(0x24100028, 28, {0})});
    auto player = Player();
    player->grant_passive(0x24100028, 1);
    ASSERT_EQ(player->kind28_tri_state(), -1);
    const auto advances = [&] { return system.condition_advance_count; };
    begin_turn(system);  // a turn start: its advance sets the skip state
    EXPECT_EQ(advances(), 1u);
    EXPECT_EQ(player->get_log()->extra_action(), -1);
    begin_turn(system);  // skipped, and the state cleared
    EXPECT_EQ(advances(), 1u);
    EXPECT_EQ(player->get_log()->extra_action(), 0);
    begin_turn(system);
    EXPECT_EQ(advances(), 2u);
}

TEST_F(TurnStartsTest, ThePlayersTpRunsDownByTheCounterAfterTheFirstTurnStart) {
    WriteConfig({{3, 100}, {91, 20}, {94, 40}});
    auto player = Player();
    struct Case {
        int32_t last_turn_tp;
        int32_t counter;
        int32_t tp_after;
        bool spoken;
    } cases[] = {
        {21, 20, 20, true},   // 21 -> 20 crosses 20
        {15, 20, 14, false},  // no threshold
        {10, 20, 15, false},  // TP was restored since the last turn start: the counter restarts
    };
    for (const Case& c : cases) {
        battle::unit::set_player_tp(c.tp_after + (c.last_turn_tp < 15 ? 0 : 1));
        data::get_dung2_record().a = c.last_turn_tp;
        player->get_log()->turn_seen = 1;
        system.tp_counter = c.counter;
        act::order_list_t orders;
        player_turn_start(*player, orders, nullptr);
        EXPECT_EQ(battle::unit::get_player_tp(), c.tp_after) << c.last_turn_tp;
        EXPECT_EQ(OrdersOf<act::change_tp_t>(orders).size(), c.last_turn_tp < 15 ? 0u : 1u);
        EXPECT_EQ(OrdersOf<act::speak_t>(orders).size(), c.spoken ? 1u : 0u);
        EXPECT_EQ(system.tp_counter, 0);
    }
    // The first turn start consumes nothing.
    battle::unit::set_player_tp(21);
    data::get_dung2_record().a = 21;
    player->get_log()->turn_seen = 0;
    system.tp_counter = 30;
    act::order_list_t orders;
    player_turn_start(*player, orders, nullptr);
    EXPECT_EQ(battle::unit::get_player_tp(), 21);
    EXPECT_EQ(system.tp_counter, 30);
    EXPECT_EQ(player->get_log()->turn_seen, 1);
}

TEST_F(TurnStartsTest, ASacrificeTakesHoldAtThePlayersNextTurnStart) {
    auto player = Player();
    player->get_log()->turn_seen = 1;
    system.floor_event.sacrifice_state = -1;
    system.tp_counter = 30;
    act::order_list_t orders;
    player_turn_start(*player, orders, nullptr);
    EXPECT_EQ(system.floor_event.sacrifice_state, 1);
    EXPECT_EQ(data::get_ivalues().at(25), 1);
    EXPECT_EQ(system.tp_counter, 0);
}

TEST_F(TurnStartsTest, TheDpDrainReleasesTheUnitsBoundToIt) {
    Table("btPassive", 48, {Passive(kLurkCondition, 250), Passive(0x24000007, 250)});
    battle::install_reaction_services();
    auto player = Player();
    auto bound = Enemy({7, 5});
    auto free = Enemy({9, 9});
    bound->grant_passive(0x24000007, 1);
    act::order_list_t orders;
    logic_services().release_dp_bound_units(*player, {bound->id, free->id, 12345}, orders, player);
    EXPECT_FALSE(bound->has_passive(0x24000007));
    EXPECT_FALSE(orders.empty());  // the bound unit's outcome is reported
    const size_t reported = orders.size();
    logic_services().release_dp_bound_units(*player, {free->id}, orders, player);
    EXPECT_EQ(orders.size(), reported);
}

TEST_F(TurnStartsTest, UnderStoppedTimeAnEnemyKeepsItsCountdown) {
    auto enemy = Enemy();
    enemy->get_ai()->turn_countdown = 3;
    for (bool stopped : {true, false}) {
        if (stopped)
            system.floor_event.stw = std::make_unique<battle::stopped_time_t>();
        else
            system.floor_event.stw.reset();
        act::order_list_t orders;
        enemy_turn_start(*enemy, orders, nullptr);
        ASSERT_FALSE(orders.empty());
        const auto* opening = dynamic_cast<const act::on_enemy_t*>(orders.front().get());
        ASSERT_NE(opening, nullptr);
        EXPECT_EQ(opening->subject, enemy->id);
        EXPECT_EQ(enemy->get_ai()->turn_countdown, 3 - (stopped ? 0 : 1));
        EXPECT_EQ(enemy->get_ai()->turn_seen, 1);
    }
}

TEST_F(TurnStartsTest, ALurkerWakesWhenThePlayerStandsDiagonallyNextToIt) {
    auto player = Player({5, 5});
    auto enemy = Enemy({6, 6});
    enemy->grant_passive(0x24100084, 1);
    enemy->grant_passive(kLurkCondition, 1);
    act::order_list_t orders;
    EXPECT_FALSE(lurk_or_wake(*enemy, orders, nullptr));
    EXPECT_FALSE(enemy->has_passive(kLurkCondition));

    // Away from the party it lurks on.
    enemy->grant_passive(kLurkCondition, 1);
    enemy->place_at({9, 9});
    EXPECT_TRUE(lurk_or_wake(*enemy, orders, nullptr));
    EXPECT_TRUE(enemy->has_passive(kLurkCondition));
}

// A player killed at its turn start by a condition's damage names the unit that gave
// the condition: its kind and its party side from the run's cause record.
TEST_F(TurnStartsTest, APlayerKilledByAGivenConditionNamesItsGiver) {
    constexpr int32_t kPoison = 0x24000001;
    Table("btPassive", 48, {Passive(kPoison, 250), Passive(0x24100006, 22, {kPoison}, {-10, -10, -10})});
    logic_services().condition_cause = [](int32_t slot) {
        return slot == 0 ? std::array<int32_t, 2>{600, 0x02} : std::array<int32_t, 2>{};
    };
    auto player = Player();
    player->grant_passive(kPoison, 5);
    player->grant_passive(0x24100006, 1);
    player->set_hp(3, true);
    act::order_list_t orders;
    player_turn_start(*player, orders, nullptr);
    const data::battle_result_t& result = data::get_result_section();
    EXPECT_EQ(result.result, 3);
    EXPECT_EQ(result.value, 600);
    EXPECT_EQ(result.flags & 0xFFu, 0x20u | 0x02u);  // the condition's cause; a companion's gift
    data::modify_result_section() = {};
}

// An enemy killed at its turn start by a condition's damage is defeated as in a
// fight: it enters the bestiary and its hiding order follows its defeat; a companion
// killed the same way is only hidden as dead.
TEST_F(TurnStartsTest, AnEnemyKilledAtItsTurnStartIsHandledAsDefeated) {
    constexpr int32_t kPoison = 0x24000001;
    Table("btPassive", 48, {Passive(kPoison, 250), Passive(0x24100006, 22, {kPoison}, {-10, -10, -10})});
    auto enemy = Enemy();
    enemy->grant_passive(kPoison, 5);
    enemy->grant_passive(0x24100006, 1);
    enemy->set_hp(3, true);
    data::game_data().kill.modify().clear();
    system.bestiary_changed = 0;
    act::order_list_t orders;
    enemy_turn_start(*enemy, orders, nullptr);
    EXPECT_LT(enemy->raw_hp(), 1.0);
    EXPECT_EQ(system.bestiary_changed, 1);
    EXPECT_EQ(data::game_data().kill.get().count(enemy->data_id()), 1u);
    ASSERT_EQ(OrdersOf<act::dead_to_hide_t>(orders).size(), 1u);
    EXPECT_EQ(OrdersOf<act::dead_to_hide_t>(orders)[0]->target, enemy->id);

    auto valet = Valet();
    valet->grant_passive(kPoison, 5);
    valet->grant_passive(0x24100006, 1);
    valet->set_hp(3, true);
    system.bestiary_changed = 0;
    act::order_list_t valet_orders;
    valet_turn_start(*valet, valet_orders, nullptr, true);
    EXPECT_LT(valet->raw_hp(), 1.0);
    EXPECT_EQ(system.bestiary_changed, 0);
    EXPECT_EQ(OrdersOf<act::dead_to_hide_t>(valet_orders).size(), 1u);
}

}  // namespace
}  // namespace quenlow::battle_testing
