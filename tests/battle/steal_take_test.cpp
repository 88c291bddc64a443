// Steal and take through the factory and the executor: what a thief takes from the
// party and from an enemy, where the loot goes, the cooldown, loot that does not fit
// staying with its owner, the money sums and the usability answers.
#include "battle/actions/steal_take.h"

#include <gtest/gtest.h>

#include <climits>

#include "battle/actions/catalogue_helpers.h"
#include "battle/base/logic_records.h"
#include "battle/logic/snapshot.h"
#include "data/game_data.h"
#include "data/items.h"
#include "tests/battle/catalogue_fixture.h"
#include "tests/data/rules_fixture.h"

namespace quenlow::battle_testing {
namespace steal_take_test {

namespace act = battle::act;

constexpr int32_t kSteal = 0x10000010;
constexpr int32_t kTake = 0x10000020;
constexpr int32_t kPotion = 0x02000001;  // class 0x21000020, weight 3
constexpr int32_t kOdd = 0x02000002;     // a class outside the weight table
constexpr int32_t kSword = 0x02000003;   // equipment
constexpr int32_t kMoney = 3;

std::string ItemRecord(int32_t id, int32_t item_class, int32_t kind) {
    return RecordBytes(76).i32(0, id).i32(4, -1).i32(8, item_class).i32(12, kind);
}

class StealTakeTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // Take: a fixed amount of 100.
        Table("btSkill", 88, {ActionRecord(kSteal, 37, {}, {}), ActionRecord(kTake, 62, {0, 100}, {})});
        WriteUnits({ItemRecord(kPotion, 0x21000020, 6), ItemRecord(kOdd, 0x21000099, 6),
                    ItemRecord(kSword, 0x21000030, 7)});
        player = Player({5, 5});
        enemy = Enemy({6, 5});
    }
    void TearDown() override {
        data::items_list().reset();
        CatalogueTest::TearDown();
    }
    static data::item_t Item(int32_t id, int32_t stack) {
        data::item_t item = data::item_t::make(id, 2);
        item.stack = stack;
        return item;
    }
    static data::item_t Sword(int32_t owner, bool bound) {
        data::item_t item = data::item_t::make(kSword, 2);
        item.flags |= data::kItemEquipment | (bound ? data::kItemBound : 0);
        item.owner = owner;
        return item;
    }
    std::shared_ptr<battle::unit::player_unit_t> player;
    std::shared_ptr<battle::unit::enemy_unit_t> enemy;
};

TEST_F(StealTakeTest, AnEnemyStealsOneFromAStackAndWaitsBeforeStealingAgain) {
    // Only the potions can go: the odd class weighs nothing, the sword is bound on.
    auto& items = data::items_list().modify_entries();
    items = {Item(kOdd, 1), Sword(400, true), Item(kPotion, 5)};
    aimed = {player};
    act::action_t* order = Use(*enemy, kSteal);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{111});
    const auto& left = data::items_list().entries();
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[2].stack, 4);
    ASSERT_EQ(enemy->status().carried.size(), 1u);
    EXPECT_EQ(enemy->status().carried.front().id, kPotion);
    EXPECT_EQ(enemy->status().carried.front().stack, 1);
    EXPECT_GE(enemy->get_ai()->steal_cooldown, 10);
    // Carrying something now, an ordinary enemy cannot hold more: a miss.
    order = Use(*enemy, kSteal);
    EXPECT_TRUE(LogIds(*order).empty());
    EXPECT_EQ(data::items_list().entries()[2].stack, 4);
}

TEST_F(StealTakeTest, AStealFromThePartyUpdatesWhatThePlayerStandsIn) {
    // The player stood covered; without a cover passive the steal takes the aura off.
    data::items_list().modify_entries() = {Item(kPotion, 5)};
    player->get_log()->standing_state = 1;
    aimed = {player};
    act::action_t* order = Use(*enemy, kSteal);
    ASSERT_NE(order, nullptr);
    ASSERT_EQ(LogIds(*order), std::vector<int32_t>{111});
    const auto auras = SubordersOf<act::change_aura_so>(*order);
    ASSERT_EQ(auras.size(), 1u);
    EXPECT_EQ(auras[0]->unit_id, player->id);
    EXPECT_FALSE(auras[0]->on);
    EXPECT_EQ(player->get_log()->standing_state, -1);
}

TEST_F(StealTakeTest, ACompanionTakesAnEnemysItemUnlessTheBelongingsRefuseIt) {
    auto valet = Valet({5, 6});
    enemy->status().carried.push_back(Sword(0, false));
    aimed = {enemy};
    // A full list refuses a piece of equipment: it stays with the enemy.
    data::items_list().set_capacity(1);
    data::items_list().modify_entries() = {Item(kOdd, 1)};
    Use(*valet, kSteal);
    EXPECT_EQ(enemy->status().carried.size(), 1u);
    EXPECT_EQ(data::items_list().entries().size(), 1u);
    // With room it changes hands; the enemy is marked as robbed.
    data::items_list().set_capacity(10);
    act::action_t* order = Use(*valet, kSteal);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{195});
    EXPECT_TRUE(enemy->status().carried.empty());
    ASSERT_EQ(data::items_list().entries().size(), 2u);
    EXPECT_EQ(data::items_list().entries()[1].id, kSword);
    EXPECT_TRUE(enemy->get_ai()->stolen_from);
}

TEST_F(StealTakeTest, AnEnemyRobbedOfAllItCarriedMayGiveAStackOfTheFloorsDropTable) {
    // Every class the drop may draw has one stackable item made three at a time, on
    // the drop table of every floor; the drop always comes. The enemy carried an item
    // when the steal tested it and has lost it by the time the steal takes.
    std::vector<std::string> records, drops;
    int32_t id = 0x02000100;
    for (const int32_t item_class : {0x21000020, 0x21000021, 0x21000022, 0x21000023, 0x21000024, 0x21000030,
                                     0x21000040, 0x21000060, 0x21000061, 0x21000062}) {
        records.push_back(data_testing::ItemRecord(
            {.id = id, .kind = 10, .stack_limit = 9, .item_class = item_class, .stack_init = 3}));
        drops.push_back(RecordBytes(32).i32(0, id).i16(16, 1).i16(18, 99).i16(20, 100).i16(22, 100));
        ++id;
    }
    WriteUnits(records);
    Table("btDropped", 32, drops);
    WriteConfig({{83, 1.0}});
    battle::logic::logic_services().floor_level = [] { return 5; };
    enemy = Enemy({6, 5});
    enemy->status().carried.push_back(Item(0x02000100, 1));
    auto valet = Valet({5, 6});
    battle::logic::unit_snapshot_t thief(valet), robbed(enemy);
    auto made = battle::actions::make_action<battle::actions::steal_action_t>(
        nullptr, &thief, nullptr, find_skillinf_by_value(kSteal), nullptr);
    auto* steal = static_cast<battle::actions::steal_action_t*>(made.get());
    ASSERT_TRUE(steal->is_hit(robbed));
    enemy->status().carried.clear();
    act::subject_t subject;
    subject.hit_level = 2;
    EXPECT_TRUE(steal->compute(subject, robbed));
    const auto& got = data::items_list().entries();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_GE(got[0].id, 0x02000100);
    EXPECT_EQ(got[0].stack, 3);
    EXPECT_TRUE(enemy->get_ai()->stolen_from);
}

TEST_F(StealTakeTest, AnEnemyTakesWhatThePartyHasAndThenCannotTakeAgain) {
    data::set_ivalue(kMoney, 30);
    aimed = {player};
    act::action_t* order = Use(*enemy, kTake);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{273});
    EXPECT_EQ(data::get_ivalue(kMoney), 0);
    EXPECT_EQ(enemy->status().take_amount, 30);
    const info::skillinf_t& take = *find_skillinf_by_value(kTake);
    auto predicate = battle::logic::find_action_predicate(62);
    ASSERT_NE(predicate, nullptr);
    data::set_ivalue(kMoney, 30);
    EXPECT_EQ(predicate(*enemy, *player, take, 0), 1);  // it holds money already
}

TEST_F(StealTakeTest, APartyThiefsPurseFillsUpToItsCapWithoutWrapping) {
    WriteConfig({{8, INT32_MAX}});
    auto valet = Valet({5, 6});
    data::set_ivalue(kMoney, INT32_MAX - 5);
    aimed = {enemy};
    act::action_t* order = Use(*valet, kTake);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{272});
    EXPECT_EQ(data::get_ivalue(kMoney), INT32_MAX);
    EXPECT_EQ(asked_texts.back(), 272);
    // The enemy gave up only what the purse could hold.
    EXPECT_EQ(enemy->status().take_amount, 95);
    // A sum past the 32-bit range still stops at the cap.
    data::set_ivalue(kMoney, INT32_MAX - 5);
    battle::logic::unit_snapshot_t thief(valet), robbed(player);
    auto take = battle::actions::make_action<battle::actions::take_action_t>(
        nullptr, &thief, nullptr, find_skillinf_by_value(kTake), nullptr);
    EXPECT_TRUE(battle::actions::take_money_into(*take, robbed, 100));
    EXPECT_EQ(data::get_ivalue(kMoney), INT32_MAX);
    EXPECT_EQ(robbed.money_changed, 1);
}

TEST_F(StealTakeTest, UsabilityAnswers) {
    const info::skillinf_t& steal = *find_skillinf_by_value(kSteal);
    auto predicate = battle::logic::find_action_predicate(37);
    ASSERT_NE(predicate, nullptr);
    auto valet = Valet({5, 6});
    auto boss = Enemy({7, 7}, 1, battle::unit::kTypeEnemy | battle::unit::kTypeRankEnemy);
    data::items_list().modify_entries() = {Item(kPotion, 2)};
    struct Case {
        battle::unit::unit_t* user;
        battle::unit::unit_t* candidate;
        int32_t previous;
        int32_t expected;
    };
    const Case cases[] = {
        {enemy.get(), player.get(), 0, 0},  // loot within reach
        {enemy.get(), valet.get(), 0, 1},   // a companion is never robbed
        {player.get(), enemy.get(), 0, 1},  // the player never steals
        {boss.get(), valet.get(), 1, 2},    // a boss that was told 1 before
        {boss.get(), valet.get(), 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(predicate(*c.user, *c.candidate, steal, c.previous), c.expected) << c.user->id;
}

}  // namespace
}  // namespace quenlow::battle_testing
