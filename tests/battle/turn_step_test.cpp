// The turn step: the schedule walk with faked NPC turns, the pending-record stop,
// the counters of steps and turns, and the facings tried for a counter.
#include "battle/logic/turn_step.h"

#include <gtest/gtest.h>

#include <tuple>

#include "battle/base/logic_records.h"
#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace {

using namespace battle::logic;
namespace act = battle::act;

class TurnStepTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        WriteUnits();
        player = Player();
        valet = Valet();
        enemy = Enemy();
        system.valet_turn_start_due = system.enemy_turn_start_due = 1;
        // Every NPC acts once: one order, think result 1, marked as acted as the NPC turn does.
        turn_services().act_in_stage = [this](act::order_list_t& orders, battle::unit::unit_t& npc,
                                              int32_t mode, int32_t pass, bool) {
            turns.emplace_back(npc.id, pass, mode);
            npc.get_ai()->turn_done = 1;
            orders.push_back(std::make_shared<act::log_t>());
            return npc_turn_result_t{1, false};
        };
        turn_services().valet_turn_start = [this](act::order_list_t&, battle::unit::unit_t& u, bool,
                                                  battle::unit::unit_t*) { starts.push_back(u.id); };
        turn_services().enemy_turn_start = [this](act::order_list_t&, battle::unit::unit_t& u,
                                                  battle::unit::unit_t*) { starts.push_back(u.id); };
    }
    void TearDown() override {
        turn_services() = {};
        LogicTest::TearDown();
    }
    const act::turnend_t* End(const act::order_list_t& orders) {
        return orders.empty() ? nullptr : dynamic_cast<const act::turnend_t*>(orders.back().get());
    }

    std::shared_ptr<battle::unit::player_unit_t> player;
    std::shared_ptr<battle::unit::valet_unit_t> valet;
    std::shared_ptr<battle::unit::enemy_unit_t> enemy;
    std::vector<std::tuple<int32_t, int32_t, int32_t>> turns;  // id, pass, think mode
    std::vector<int32_t> starts;
};

TEST_F(TurnStepTest, TheCompanionsThenTheEnemiesActOnceAndTheTurnEnds) {
    bool ran = false;
    const auto orders = battle_turn_step(
        *player,
        [&](act::order_list_t&, std::shared_ptr<act::action_t>&, int32_t&) {
            ran = true;
            return true;
        },
        false, false);
    EXPECT_TRUE(ran);
    const std::vector<std::tuple<int32_t, int32_t, int32_t>> expected{{valet->id, 1, 0}, {enemy->id, 1, 0}};
    EXPECT_EQ(turns, expected);
    EXPECT_EQ(starts, (std::vector<int32_t>{valet->id, enemy->id}));
    ASSERT_NE(End(orders), nullptr);
    EXPECT_TRUE(End(orders)->counts_as_step);
    EXPECT_TRUE(End(orders)->ends_turn);
    EXPECT_EQ(orders.size(), 3u);
    EXPECT_EQ(system.step_count, 1u);
    EXPECT_EQ(system.turn_number, 1u);
}

TEST_F(TurnStepTest, APendingRecordRunsNoScheduleAndContinuationsDoNotCount) {
    turn_services().has_pending_record = [] { return true; };
    auto orders = battle_turn_step(*player, nullptr, false, false);
    EXPECT_TRUE(turns.empty());
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_FALSE(End(orders)->counts_as_step);
    EXPECT_FALSE(End(orders)->ends_turn);
    EXPECT_EQ(system.step_count, 0u);

    turn_services().has_pending_record = nullptr;
    orders = battle_turn_step(*player, nullptr, false, true);
    EXPECT_EQ(turns.size(), 2u);
    EXPECT_FALSE(End(orders)->counts_as_step);
    EXPECT_EQ(system.step_count, 0u);
    EXPECT_EQ(system.turn_number, 1u);

    // Units that acted earlier in the turn are no candidates of a continuation.
    turns.clear();
    battle_turn_step(*player, nullptr, false, true);
    EXPECT_TRUE(turns.empty());
}

TEST_F(TurnStepTest, ACounterTriesTheNearFacingsFirstAndNeverTheOpposite) {
    info::skillinf_t skill{};
    turn_services().skill_allowed_by_passives = [](battle::unit::unit_t&, const info::skillinf_t&) {
        return true;
    };
    std::vector<int32_t> tried;
    int32_t reaching = -1;
    turn_services().skill_reaches_unit = [&](battle::unit::unit_t&, const info::skillinf_t&,
                                             battle::unit::unit_t&, int32_t dir) {
        tried.push_back(dir);
        return dir == reaching;
    };
    enemy->dir = 1;
    EXPECT_EQ(aim_counter(*enemy, *player, &skill).skill, nullptr);
    EXPECT_EQ(tried, (std::vector<int32_t>{1, 2, 0, 3, 7, 4, 6}));
    reaching = 7;
    const counter_aim_t aim = aim_counter(*enemy, *player, &skill);
    EXPECT_EQ(aim.skill, &skill);
    EXPECT_EQ(aim.dir, 7);
    EXPECT_EQ(aim_counter(*enemy, *player, nullptr).dir, 1);
}

}  // namespace
}  // namespace quenlow::battle_testing
