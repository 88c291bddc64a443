// Periodic spawns by the player's kind-14 passives (scheduling, waves up to each
// entry's limit, the token's discard) and the fraction accumulator of natural
// regeneration and drain with its sign rule.
#include "battle/logic/periodic_spawns.h"

#include <gtest/gtest.h>

#include "battle/logic/natural_regen.h"
#include "battle/unit/object.h"
#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace periodic_spawns_test {

using namespace battle::logic;
namespace act = battle::act;

constexpr int32_t kCounted = 900;  // a floor object of record kind 4

class PeriodicSpawnTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        Table("btPassive", 48,
              {Passive(0x24000101, 14, {5, 2, 3}), Passive(0x24000102, 14, {7, 2, 4}),
               Passive(0x24000103, 14, {4, 3, 4}), Passive(0x24000201, 92, {}, {0.5f}),
               Passive(0x24000202, 92, {}, {-0.5f}), Passive(0x24000999, 999)});
        WriteUnits({std::string(RecordBytes(76).i32(0, kCounted).i32(4, -1).i32(12, 4))});
        player = Player();
        auto& services = periodic_spawn_services();
        services.next_spawn_turn = [this] { return next; };
        services.set_next_spawn_turn = [this](int32_t turn) { next = turn; };
        services.spawn_from_floor_lottery = [this](int32_t count, std::shared_ptr<int32_t> token) {
            spawned.push_back(count);
            EXPECT_NE(token, nullptr);
            for (int32_t i = 0; i < count; ++i) OnFloor();
        };
    }
    void TearDown() override {
        periodic_spawn_services() = {};
        LogicTest::TearDown();
    }
    void OnFloor() { index.add(battle::unit::create_lower(system, UnitInfo(kCounted), {1, 1})); }
    // One turn start at the given condition advance; the orders it made.
    act::order_list_t Start(uint32_t advance, const battle::unit::unit_t* subject = nullptr) {
        system.condition_advance_count = advance;
        act::order_list_t orders;
        spawn_periodic_objects(*player, orders, subject);
        return orders;
    }

    std::shared_ptr<battle::unit::player_unit_t> player;
    int32_t next = 0;
    std::vector<int32_t> spawned;
};

TEST_F(PeriodicSpawnTest, AWaveComesEveryIntervalUpToTheLimit) {
    player->grant_passive(0x24000101, 1);  // every 5, 2 at a time, at most 3
    EXPECT_TRUE(Start(10).empty()) << "the first start only schedules";
    EXPECT_EQ(next, 15);
    EXPECT_TRUE(Start(14).empty()) << "not due";
    EXPECT_EQ(next, 15);

    const auto orders = Start(15);
    EXPECT_EQ(spawned, (std::vector<int32_t>{2}));
    EXPECT_EQ(next, 20);
    ASSERT_EQ(orders.size(), 1u);
    const auto* discard = dynamic_cast<const act::discard_t*>(orders[0].get());
    ASSERT_NE(discard, nullptr);
    EXPECT_EQ(discard->tokens.size(), 1u);
    EXPECT_EQ(discard->subject, 0);
    EXPECT_TRUE(discard->waits_for_units);

    const auto for_subject = Start(20, player.get());
    EXPECT_EQ(spawned, (std::vector<int32_t>{2, 1}));
    ASSERT_EQ(for_subject.size(), 1u);
    EXPECT_EQ(static_cast<const act::toppable_t&>(*for_subject[0]).subject, player->id);
    EXPECT_FALSE(static_cast<const act::toppable_t&>(*for_subject[0]).waits_for_units);

    EXPECT_TRUE(Start(25).empty()) << "the limit is reached";
    EXPECT_EQ(spawned.size(), 2u);
    EXPECT_EQ(next, 30);

    // Losing the passive clears the schedule; regaining it schedules from the current count.
    player->remove_passive(0x24000101);
    Start(30);
    EXPECT_EQ(next, 0);
    player->grant_passive(0x24000101, 1);
    EXPECT_TRUE(Start(31).empty());
    EXPECT_EQ(next, 36);
}

TEST_F(PeriodicSpawnTest, LaterEntriesSeeTheCountTheEarlierOnesRaised) {
    player->grant_passive(0x24000102, 1);  // every 7, 2 at a time, at most 4
    player->grant_passive(0x24000103, 1);  // every 4, 3 at a time, at most 4
    OnFloor();
    next = 3;
    Start(3);
    EXPECT_EQ(spawned, (std::vector<int32_t>{3}));  // 2, then 1 up to the second's limit
    EXPECT_EQ(next, 7) << "the shortest interval";
}

TEST_F(PeriodicSpawnTest, RegenerationAndDrainFollowTheSignRule) {
    const auto enemy = Enemy({8, 8}, 1);
    struct Case {
        const char* name;
        int32_t level;
        int32_t general;
        int32_t expected_added;
        int32_t expected_general;
    };
    const Case cases[] = {
        {"a level-1 unit regains about 1 %", 1, 0, 9950, 9950},
        {"after a drain it starts from zero", 1, -300, 9950, 9950},
        {"it adds to what is there", 1, 50, 9950, 10000},
        {"level 200 regains nothing", 200, -300, 0, -300},
    };
    for (const auto& c : cases) {
        enemy->set_level(c.level);
        enemy->general = c.general;
        EXPECT_EQ(accumulate_natural_regen(*enemy, 100), c.expected_added) << c.name;
        EXPECT_EQ(enemy->general, c.expected_general) << c.name;
    }
    // A record counts once whatever its count; negative factors are left out.
    enemy->set_level(1);
    enemy->grant_passive(0x24000201, 1);
    enemy->grant_passive(0x24000201, 1);
    enemy->grant_passive(0x24000202, 1);
    enemy->general = 0;
    EXPECT_EQ(accumulate_natural_regen(*enemy, 100), 14925);

    enemy->general = 700;
    EXPECT_EQ(accumulate_hp_drain(*enemy, 100, 1.0), -5000);
    EXPECT_EQ(enemy->general, -5000);
    EXPECT_EQ(accumulate_hp_drain(*enemy, 100, 0.5), -2500);
    EXPECT_EQ(enemy->general, -7500);
}

}  // namespace
}  // namespace quenlow::battle_testing
