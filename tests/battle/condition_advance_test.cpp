// The condition advance of a unit and its report: countdowns with halving and
// speed-ups, the slow units' turn skipping, the player's floor traps and timed floor
// effects, and the conditions that passives keep on a unit.
#include "battle/logic/condition_advance.h"

#include <gtest/gtest.h>

#include <climits>

#include "battle/base/sight_records.h"
#include "battle/base/turn_records.h"
#include "battle/unit/create.h"
#include "data/game_data.h"
#include "data/run_state.h"
#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace condition_advance_test {

using namespace battle::logic;
namespace act = battle::act;

constexpr int32_t kPoison = 0x24000003;
constexpr int32_t kSlowed = 0x24000004;
constexpr int32_t kHalving = 0x24000009;
constexpr int32_t kLasting = 0x24000010;  // no countdown
constexpr int32_t kSpeedUpA = 0x24100056;
constexpr int32_t kSpeedUpB = 0x24100057;
constexpr int32_t kSlowPassive = 0x24100028;
constexpr int32_t kKeepsPoison = 0x24100135;

class ConditionAdvanceTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        std::vector<std::string> passives;
        for (int32_t id : {kPoison, kSlowed, kHalving, kLasting}) passives.push_back(Passive(id, 250));
        passives.push_back(Passive(kSpeedUpA, 56, {kPoison}, {0.5f}));
        passives.push_back(Passive(kSpeedUpB, 56, {kPoison}, {0.5f}));
        passives.push_back(Passive(kSlowPassive, 28, {1}));
        passives.push_back(Passive(kKeepsPoison, 135, {kPoison}));
        Table("btPassive", 48, passives);
        Table("btCondition", 54,
              {ConditionRecord({.id = kPoison, .turns = Turns(3)}), ConditionRecord({.id = kSlowed}),
               ConditionRecord({.id = kHalving}), ConditionRecord({.id = kLasting, .flags50 = 0x20})});
        WriteUnits({BattleUnitRecord(700, {1, 1, 1, 1})});
    }
    // The advance (1-based) at which the condition left the unit; 0 when it stayed
    // through ten.
    static int32_t EndingAdvance(battle::unit::unit_t& unit, int32_t condition) {
        for (int32_t n = 1; n <= 10; ++n) {
            act::order_list_t orders;
            report_condition_advance(unit, orders, nullptr, false);
            if (!unit.has_passive(condition)) {
                EXPECT_EQ(OrdersOf<act::actor_condition_t>(orders).size(), 1u);
                return n;
            }
            EXPECT_TRUE(OrdersOf<act::actor_condition_t>(orders).empty()) << n;
        }
        return 0;
    }
};

TEST_F(ConditionAdvanceTest, ConditionsRunDownByTheirStepHalvedOrSpedUp) {
    struct Case {
        const char* name;
        std::vector<int32_t> held;  // for 100 turns
        int32_t condition;
        int32_t ends_at;
    } cases[] = {
        {"plain", {}, kPoison, 4},
        {"halved", {kHalving}, kPoison, 7},  // 3 - 7 x 0.5 = -0.5
        {"slowness is never halved", {kHalving}, kSlowed, 4},
        {"two speed-ups of 0.5", {kSpeedUpA, kSpeedUpB}, kPoison, 2},
        {"no countdown", {}, kLasting, 0},
    };
    for (const Case& c : cases) {
        auto enemy = Enemy();
        for (int32_t id : c.held) enemy->grant_passive(id, 100);
        enemy->grant_passive(c.condition, 3);
        EXPECT_EQ(EndingAdvance(*enemy, c.condition), c.ends_at) << c.name;
    }
    // An entry granted for 0 turns goes at the next advance.
    auto enemy = Enemy();
    enemy->grant_passive(kPoison, 0);
    EXPECT_EQ(EndingAdvance(*enemy, kPoison), 1);
}

TEST_F(ConditionAdvanceTest, ASlowUnitSkipsEveryOtherTurnUntilItIsNoLongerSlow) {
    auto enemy = Enemy();
    enemy->grant_passive(kSlowPassive, 100);
    std::vector<int32_t> states;
    for (int n = 0; n < 4; ++n) {
        act::order_list_t orders;
        report_condition_advance(*enemy, orders, nullptr, false);
        states.push_back(enemy->get_log()->extra_action());
    }
    EXPECT_EQ(states, (std::vector<int32_t>{1, 0, 1, 0}));
    enemy->remove_passive(kSlowPassive);
    act::order_list_t orders;
    report_condition_advance(*enemy, orders, nullptr, false);
    EXPECT_EQ(enemy->turn_skip_state(), 0);
}

TEST_F(ConditionAdvanceTest, ThePlayersAdvanceEndsTrapsAndFloorEffectsWithTheirOrders) {
    auto player = Player();
    const auto ending = battle::unit::create_trap(system, UnitInfo(700), {2, 2}, 0, 0, 1);
    const auto ticking = battle::unit::create_trap(system, UnitInfo(700), {3, 2}, 0, 0, 3);
    const auto lasting = battle::unit::create_trap(system, UnitInfo(700), {4, 2}, 0, 0, INT_MAX);
    for (const auto& trap : {ending, ticking, lasting}) index.add(trap);
    auto& event = system.floor_event;
    event.marker.base[1] = 0x02;
    event.timed_effects = {{0, 0x08}, {0, 0x02}, {4, 0x10}};
    event.recompute_marker();
    data::get_dungeon_section().modify().marked_cells = {12, 40};
    data::get_dungeon_section().modify().per_turn_flag = true;
    act::order_list_t orders;
    // Another unit's advance leaves the run's per-turn marks; the player's clears them.
    report_condition_advance(*Enemy(), orders, nullptr, false);
    EXPECT_EQ(data::get_dungeon_section().get().marked_cells.size(), 2u);

    report_condition_advance(*player, orders, nullptr, false);
    EXPECT_TRUE(data::get_dungeon_section().get().marked_cells.empty());
    EXPECT_FALSE(data::get_dungeon_section().get().per_turn_flag);
    EXPECT_EQ(system.condition_advance_count, 1u);
    EXPECT_EQ(data::get_ivalue(32), 1);
    // Both ended effects go; 0x08 is announced (not 0x02), the base keeps 0x02 in the mask.
    ASSERT_EQ(event.timed_effects.size(), 1u);
    EXPECT_EQ(event.marker.combined, 0x12);
    EXPECT_EQ(std::count(asked_texts.begin(), asked_texts.end(), 89), 1);
    EXPECT_EQ(std::count(asked_texts.begin(), asked_texts.end(), 87), 0);
    const auto masks = OrdersOf<act::upd_marker_t>(orders);
    ASSERT_EQ(masks.size(), 1u);
    EXPECT_EQ(masks[0]->mask, 0x12);
    EXPECT_EQ(masks[0]->subject, player->id);
    // The trap of one more turn leaves the floor with its line; the counting one shows its count.
    const auto removed = OrdersOf<act::del_unit_actor_t>(orders);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0]->unit_id, ending->id);
    EXPECT_EQ(index.entries.size(), 2u);
    EXPECT_EQ(std::count(asked_texts.begin(), asked_texts.end(), 36), 1);
    const auto footers = OrdersOf<act::footer_t>(orders);
    ASSERT_EQ(footers.size(), 1u);
    EXPECT_EQ(footers[0]->target, ticking->id);
    EXPECT_EQ(ticking->rem, 2);
    EXPECT_EQ(lasting->rem, INT_MAX);

    // While time stands still the traps keep their lives; the floor effects still run.
    event.stw = std::make_unique<battle::stopped_time_t>();
    orders.clear();
    report_condition_advance(*player, orders, nullptr, false);
    EXPECT_EQ(ticking->rem, 2);
    EXPECT_EQ(event.timed_effects[0].turns, 2);
    EXPECT_EQ(system.blocked_advance_count, 1u);
    EXPECT_EQ(system.condition_advance_count, 2u);
}

TEST_F(ConditionAdvanceTest, AKeptConditionComesBackBeforeTheAdvanceAndCountsDownAtOnce) {
    auto enemy = Enemy();
    enemy->grant_passive(kKeepsPoison, 100);
    act::order_list_t orders;
    report_condition_advance(*enemy, orders, nullptr, true);  // given back only
    EXPECT_TRUE(enemy->has_passive(kPoison));
    EXPECT_TRUE(orders.empty());
    enemy->remove_passive(kPoison);
    report_condition_advance(*enemy, orders, nullptr, false);
    double turns = -1;
    for (const auto& [kind, entry] : *enemy->passive_list())
        if (entry.id == kPoison) turns = entry.turns;
    EXPECT_EQ(turns, 1.0);  // given for 3 - 1 turns (its bonus), then one advance
}

}  // namespace condition_advance_test
}  // namespace quenlow::battle_testing
