// The defeat of units: the experience an enemy is worth, what one defeat pays and
// reports (shares, levels, bonds, money, DP, drops) and what a defeat without
// rewards or of a treasure kind leaves out, the player's defeat result, and the
// order list a defeat yields.
#include "battle/logic/defeat.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "battle/base/sight_records.h"
#include "battle/base/turn_records.h"
#include "battle/unit/hold.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "data/record_tables.h"
#include "data/run_state.h"
#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace defeat_test {

using namespace battle::logic;
namespace act = battle::act;
using battle::unit::unit_t;

// A unit record's id is also the kind its units are made from. kWaiting gets a companion record in
// some tests but is never placed on the floor, which is how a defeat meets a companion that is not
// present.
constexpr int32_t kFoe = 520;
constexpr int32_t kWaiting = 601;
constexpr uint32_t kRank = battle::unit::kTypeEnemy | battle::unit::kTypeRankEnemy;

// An enemy record with an experience base (bytes 60 to 63) and halvings (byte 32).
std::string FoeRecord(int32_t id, float base, int8_t halvings = 0, uint8_t byte70 = 0) {
    // Each call names the byte offset first, then the value. A NaN base means a unit worth
    // nothing, and byte70 lets a test turn the record into a treasure kind by setting bit 1. The
    // halvings are cast because the record builder stores a raw byte.
    return RecordBytes(76)
        .i32(0, id)
        .i32(4, -1)
        .i32(12, 1)
        .i32(16, 1)
        .f32(44, 20)
        .f32(60, base)
        .u8(32, static_cast<uint8_t>(halvings))
        .u8(70, byte70);
}
// One btLevel row serves two purposes: the double is the bonus added to an enemy's worth, looked
// up by level difference, and the integer is the experience threshold used for levelling.
std::string LevelRow(double bonus, int32_t threshold) {
    return RecordBytes(12).f64(0, bonus).i32(8, threshold);
}

// Fixture that turns the defeat callbacks into short strings kept in call order, so a test
// compares one list and checks both what was reported and in which sequence.
class DefeatTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        // Rows are indexed from 0, so a level difference of 3 finds the bonus 2.0 and anything
        // past row 4 falls back to 5.0. A gain of 50 passes the thresholds 10 and 20 at once,
        // while 100000 stays out of reach and keeps later gains from reporting another level.
        Table("btLevel", 12,
              {LevelRow(0, 0), LevelRow(0, 0), LevelRow(1.0, 10), LevelRow(2.0, 20), LevelRow(5.0, 100000)});
        WriteUnits({FoeRecord(kFoe, 100), BattleUnitRecord(kWaiting, {40, 8, 8, 8})});
        // The lambda reads the member at call time, so a test can set reference after SetUp has
        // run. With the default of 0, a level 1 enemy is one level above the reference.
        logic_services().floor_reference_level = [this](bool) { return reference; };
        logic_services().floor_experience_factor = [] { return 1.0; };
        // Remembers the id it was asked for, so a test can tell that DP was requested once, or not
        // at all, independently of the reported amount.
        logic_services().dp_reward = [this](int32_t id) {
            dp_ids.push_back(id);
            return 5;
        };
        // The player is printed as 0 so that expected strings do not depend on its unit id. This
        // needs player_id to be set after the player is created; until then it is -1 and the
        // player's real id would appear.
        callbacks.experience = [this](unit_t& gainer, unit_t&, int32_t n) {
            events.push_back("exp " + std::to_string(gainer.id == player_id ? 0 : gainer.id) + " " +
                             std::to_string(n));
        };
        callbacks.level = [this](unit_t&, unit_t&, const info::level_result_t& r, int32_t old, bool first) {
            events.push_back("level " + std::to_string(r.code) + " from " + std::to_string(old) +
                             (first ? " first" : ""));
        };
        callbacks.money = [this](unit_t&, int32_t n) { events.push_back("money " + std::to_string(n)); };
        callbacks.dp = [this](int32_t n) { events.push_back("dp " + std::to_string(n)); };
        callbacks.drop = [this](unit_t&, const data::item_t& item) {
            events.push_back("drop " + std::to_string(item.id));
        };
        callbacks.bond = [this](int32_t id, unit_t&, int32_t n) {
            events.push_back("bond " + std::to_string(id) + " " + std::to_string(n));
        };
    }
    // Foes made here share the cell 8, 8. A test that writes *Foe() inline relies on the temporary
    // pointer living until the end of the full expression, which covers the call it is passed to.
    std::shared_ptr<battle::unit::enemy_unit_t> Foe(int32_t level = 1,
                                                    uint32_t flags = battle::unit::kTypeEnemy,
                                                    int32_t id = kFoe) {
        return Enemy({8, 8}, level, flags, id);
    }

    int32_t reference = 0;
    int32_t player_id = -1;
    std::vector<int32_t> dp_ids;
    std::vector<std::string> events;
    defeat_callbacks_t callbacks;
};

// With the reference at 3, d is the enemy's level minus 3. For larger differences the worth is d *
// base * 0.04 + base + the row's bonus, rounded up: level 6 gives 1.2 + 10 + 2.0 = 13.2, so 14.
// Halvings, the floor and the minimum of 1 come afterwards, so two halvings turn 14 into 3.5 and
// then 3.
TEST_F(DefeatTest, AnEnemyIsWorthItsBaseByLevelDifferenceHalvingsSignAndDungeon) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float base;
        int8_t halvings;
        int32_t level;
        double value;
    } cases[] = {
        {10, 0, 4, 11},   // d = 1: |base| + 1, no table read
        {10, 1, 2, 5},    // d = -1, halved, rounded down
        {nan, 0, 4, 0},   // no value at all
        {-10, 0, 4, 1},   // the sign makes it negative; raised to 1
        {10, 0, 6, 14},   // d = 3: ceil(1.2 + 10 + 2.0)
        {10, 0, 50, 34},  // d = 47 reads the last row: ceil(18.8 + 10 + 5.0)
        {10, 2, 6, 3.5},  // halvings come after the ceiling
    };
    reference = 3;
    // Kind 540 is kept for the dungeon factors below; the cases take 531 upwards, one kind each,
    // because base and halvings belong to the record and not to the unit.
    std::vector<std::string> records{FoeRecord(540, 10)};
    int32_t id = 530;
    for (const Case& c : cases) records.push_back(FoeRecord(++id, c.base, c.halvings));
    WriteUnits(records);
    id = 530;
    for (const Case& c : cases) {
        ++id;
        // The table holds values before the last steps, so the floor and the minimum of 1 are
        // applied here. A NaN base is exempt from that minimum: its listed 0 would be raised to 1,
        // and the factor 0 brings it back.
        EXPECT_DOUBLE_EQ(enemy_experience_value(*Foe(c.level, battle::unit::kTypeEnemy, id)),
                         std::floor(std::max(c.value, 1.0)) * (std::isnan(c.base) ? 0 : 1))
            << c.base << " " << int{c.halvings} << " " << c.level;
    }
    // The dungeon factors.
    WriteConfig({{148, 2.0}, {149, 3.0}});
    // Level 4 with base 10 is worth 11. Config 148 doubles it in the first two dungeons, 149
    // triples it in the third, and the fourth shows that an unlisted neighbour keeps 11.
    for (const auto& [dungeon, value] : std::vector<std::pair<int32_t, double>>{
             {0x25100004, 22}, {0x25100006, 22}, {0x25100007, 33}, {0x25100008, 11}}) {
        logic_services().dungeon_rewards = [dungeon] { return dungeon_rewards_t{dungeon, {}, {}}; };
        EXPECT_DOUBLE_EQ(enemy_experience_value(*Foe(4, battle::unit::kTypeEnemy, 540)), value);
    }
}

TEST_F(DefeatTest, AnEmptyLevelTableGivesNoBonusInsteadOfAReadBeforeItsStart) {
    // Falling back to the last row must not happen when there are no rows. The difference is 5, so
    // the worth is 20 + 100 = 120 with a bonus of 0.
    Table("btLevel", 12, {});
    reference = 0;
    EXPECT_DOUBLE_EQ(enemy_experience_value(*Foe(5)), std::ceil(5 * 100 * 0.04 + 100));
}

// The foe is level 1 against reference 0, so it is worth 100 + 1 = 101, and half of that is paid
// as 50. The event list also fixes the order: each gainer's experience is followed by its level,
// then come money, DP and drops.
TEST_F(DefeatTest, ADefeatSharesExperienceReportsLevelsAndPaysMoneyAndDp) {
    data::add_valet_record(600, 1);
    data::add_valet_record(kWaiting, 1);
    auto player = Player();
    player_id = player->id;
    auto valet = Valet();
    auto foe = Foe();
    foe->status().take_amount = 30;
    foe->status().take_amount_set = true;
    foe->status().carried.push_back(data::item_t::make(600, 0));
    // Only 9 fits under the cap of 99999999, so the report says 9 although the foe carries 30. The
    // report gives the amount really added.
    data::set_ivalue(3, 99999990);
    defeat_rewards(player.get(), *foe, nullptr, 0, 0, callbacks);

    // E = 101 (the companions' records start at their unit record's level, 0); the player's and the floor
    // companion's shares are half of it, and the waiting companion gains the smaller of its build-up and
    // floor share.
    EXPECT_EQ(events, (std::vector<std::string>{"exp 0 50", "level 2 from 1 first",
                                                "exp " + std::to_string(valet->id) + " 50", "level 2 from 0",
                                                "money 9", "dp 5", "drop 600"}));
    EXPECT_EQ(data::find_valet_record(kWaiting)->level.experience, 50);
    EXPECT_EQ(data::get_ivalue(3), 99999999);  // capped by btConfig 8
    // The amount and the carried items are emptied once paid, so the unit holds nothing that could
    // be paid a second time.
    EXPECT_EQ(foe->status().take_amount, 0);
    EXPECT_TRUE(foe->status().carried.empty());
    EXPECT_EQ(dp_ids, std::vector<int32_t>{47});
    EXPECT_EQ(data::game_data().kill.get().count(kFoe), 1u);
    EXPECT_EQ(system.bestiary_changed, 1);

    // A dead player gets no share; the others are still paid, and a full purse
    // reports nothing.
    events.clear();
    player->set_hp(0.0, false);
    auto second = Foe();
    second->status().take_amount = 30;
    second->status().take_amount_set = true;
    defeat_rewards(player.get(), *second, nullptr, 0, 0, callbacks);
    // The companion on the floor again gets 50 but reports no level, since its next threshold is
    // 100000. The purse is already at its cap, so the money line is absent rather than reported as
    // 0.
    EXPECT_EQ(events, (std::vector<std::string>{"exp " + std::to_string(valet->id) + " 50", "dp 5"}));
    EXPECT_EQ(data::find_valet_record(kWaiting)->level.experience, 51);  // at least 1
}

TEST_F(DefeatTest, MoneyAddsInSixtyFourBitsBeforeTheCap) {
    WriteConfig({{8, INT32_MAX}});
    auto foe = Foe();
    foe->status().take_amount = 100;
    foe->status().take_amount_set = true;
    // INT32_MAX - 10 + 100 does not fit in 32 bits. The sum has to be formed in 64 bits and then
    // capped; a wrapped negative sum would slip under the cap. The gain reported is the 10 that
    // fitted.
    data::set_ivalue(3, INT32_MAX - 10);
    take_enemy_money(*foe, callbacks);
    EXPECT_EQ(data::get_ivalue(3), INT32_MAX);
    EXPECT_EQ(events, std::vector<std::string>{"money 10"});
}

TEST_F(DefeatTest, NoRewardsAndTreasureKindsPayOnlyWhatTheyMust) {
    WriteConfig({{145, 0.0}});
    WriteUnits({FoeRecord(kFoe, 100), FoeRecord(550, 100, 0, 0x02)});
    auto player = Player();
    // Cause 6 records a rank unit's death position, nothing else.
    auto rank = Enemy({10, 12}, 1, kRank, kFoe);
    rank->set_dir(3);
    rank->status().carried.push_back(data::item_t::make(600, 0));
    defeat_rewards(player.get(), *rank, nullptr, kCauseNoRewards, 0, callbacks);
    EXPECT_EQ(data::get_ivalue(19), 8);
    EXPECT_EQ(data::get_ivalue(20), 10);
    EXPECT_EQ(data::get_ivalue(21), 3);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(dp_ids.empty());
    EXPECT_TRUE(data::game_data().kill.get().empty());
    EXPECT_EQ(rank->status().carried.size(), 1u);

    // A treasure kind (byte 0x46 bit 1) releases its slot and stops; its drop
    // chance is 0 here.
    int released = 0;
    logic_services().release_treasure_pending = [&] { ++released; };
    auto chest = Foe(1, battle::unit::kTypeEnemy, 550);
    // The chest is given money on purpose: the purse staying at 0 shows that the treasure branch
    // ends before the payment, and the empty kill record shows that it ends before the count as
    // well.
    chest->status().take_amount = 30;
    chest->status().take_amount_set = true;
    defeat_rewards(player.get(), *chest, nullptr, 0, 0, callbacks);
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(data::game_data().kill.get().empty());
    EXPECT_EQ(data::get_ivalue(3), 0);
}

TEST_F(DefeatTest, BondsRollPerCompanionUpToTheLimit) {
    // Config 179 is the number of rolls and 181 the limit of a bond. The dungeon supplies chances
    // and points in pairs, so with a chance of 100 each roll of the first pair gives 5.
    WriteConfig({{180, 1}, {181, 12}, {179, 3}});
    data::add_valet_record(600, 1);
    data::add_valet_record(kWaiting, 1);
    data::set_avalet(600, true);
    logic_services().dungeon_rewards = [] { return dungeon_rewards_t{0x25100001, {100.0f, 0.0f}, {5, 9}}; };
    logic_services().bond_switch = [](int32_t which) { return which == 0; };
    auto foe = Foe();
    grant_bond(*foe, 0, callbacks);
    // Three rolls of 5 points stop once the value reached the limit of 12.
    EXPECT_EQ(events, std::vector<std::string>{"bond 600 15"});
    EXPECT_EQ(data::get_vyriki(600), 12);
    // A rank unit's defeat rolls for every companion record; the second switch is
    // off, so a form unit gives nothing.
    events.clear();
    grant_bond(*Foe(1, kRank), 0, callbacks);
    // Companion 600 is already at the limit and therefore missing from the list, although its
    // record is considered too.
    EXPECT_EQ(events, std::vector<std::string>{"bond " + std::to_string(kWaiting) + " 15"});
    events.clear();
    grant_bond(*Foe(1, battle::unit::kTypeEnemy | battle::unit::kTypeEnemyForm), 0, callbacks);
    EXPECT_TRUE(events.empty());
}

TEST_F(DefeatTest, ThePlayerDefeatResultNamesTheKillerOnce) {
    auto player = Player();
    struct Case {
        uint32_t killer_type;  // 0: no unit
        bool self;
        int32_t cause;
        const battle::logic::killer_descriptor_t* descriptor;
        uint32_t flags;
        int32_t race;
    };
    const killer_descriptor_t friendly{20, 0x0100};
    const killer_descriptor_t stranger{kFoe, 0x0402};
    // The last column is the kind blamed for the defeat: the killer's own, the player's 400 when
    // it felled itself, or the descriptor's when no unit is passed. The friendly descriptor and a
    // defeat without any killer leave 0.
    const Case cases[] = {
        {kRank, false, 0, nullptr, 0x14, kFoe},
        {battle::unit::kTypeEnemy | battle::unit::kTypeEnemyForm, false, 0, nullptr, 0x0C, kFoe},
        {0, true, 4, nullptr, 0x81, 400},
        {0, false, 5, nullptr, 0x100, 0},
        {0, false, 3, &friendly, 0x44, 0},
        {0, false, 1, &stranger, 0x2A, kFoe},
    };
    for (const Case& c : cases) {
        // The result is written only while undecided, so it must be cleared before each case;
        // otherwise the first case's flags would remain for all the others.
        data::modify_result_section() = {};
        std::shared_ptr<unit_t> killer;
        if (c.killer_type != 0) killer = Foe(1, c.killer_type);
        if (c.self) killer = player;
        record_player_defeat(killer.get(), *player, c.cause, c.descriptor);
        const data::battle_result_t& r = data::get_result_section();
        EXPECT_EQ(r.result, 3);
        EXPECT_EQ(r.flags, c.flags) << c.killer_type << " " << c.cause;
        EXPECT_EQ(r.value, c.race) << c.killer_type << " " << c.cause;
    }
    // The rank test, and nothing changes once the result is decided.
    data::modify_result_section() = {};
    // The rank unit is present but is not passed as the killer, and the flag is still set. The
    // second call does name it, with another cause, and the flags keep the first call's 0x40.
    auto rank = Foe(1, kRank);
    record_player_defeat(nullptr, *player, 0, nullptr);
    EXPECT_TRUE(data::get_result_section().flag);
    record_player_defeat(rank.get(), *player, 4, nullptr);
    EXPECT_EQ(data::get_result_section().flags, 0x40u);
}

TEST_F(DefeatTest, AnOrderListDefeatLogsForTheUnitAndEndsWithItsDeadToHide) {
    auto player = Player();
    auto foe = Foe();
    foe->status().take_amount = 30;
    foe->status().take_amount_set = true;
    act::order_list_t orders;
    handle_unit_defeat(orders, player.get(), *foe, 0, 0, player, 7, false);
    const auto logs = OrdersOf<act::log_t>(orders);
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(logs[0]->targets, (std::vector<int32_t>{foe->id, player->id}));  // the experience line
    const auto gone = OrdersOf<act::dead_to_hide_t>(orders);
    ASSERT_EQ(gone.size(), 1u);
    // Hiding the dead unit has to be the final order, so that the lines about its defeat come
    // before it disappears.
    EXPECT_EQ(orders.back().get(), gone[0]);
    EXPECT_EQ(gone[0]->target, foe->id);
    EXPECT_EQ(gone[0]->race, kFoe);
    EXPECT_EQ(gone[0]->reason, 7);
    EXPECT_EQ(gone[0]->subject, 0);
    EXPECT_FALSE(gone[0]->waits_for_units);
    // Addressed to the unit itself when asked, or for a defeat without rewards.
    orders.clear();
    // The last argument is false here as well, so it is the cause alone that makes the order
    // address the unit itself and wait for units. Without rewards there are no log lines, which
    // leaves a single order.
    handle_unit_defeat(orders, nullptr, *Foe(), kCauseNoRewards, 0, nullptr, 0, false);
    ASSERT_EQ(orders.size(), 1u);
    const auto* own = dynamic_cast<const act::dead_to_hide_t*>(orders[0].get());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->subject, own->target);
    EXPECT_TRUE(own->waits_for_units);
}

// A passive held twice (the kind's own, and once more through the passive list)
// passes its condition on twice.
TEST_F(DefeatTest, PassivesOfTheDefeatedHandConditionsToUnitsOfAKind) {
    constexpr int32_t kSleep = 0x24000003;
    for (const bool twice : {false, true}) {
        SCOPED_TRACE(twice);
        // A passive whose id equals the unit's kind is held from the start, so granting it again
        // gives two. The other id is held only through the grant, hence once.
        const int32_t passing = twice ? kFoe : 0x24000125;
        Table("btPassive", 48, {Passive(passing, 125, {500, kSleep}), Passive(kSleep, 250)});
        ConditionSpec sleep;
        sleep.id = kSleep;
        sleep.turns = Turns(3);
        Table("btCondition", 54, {ConditionRecord(sleep)});
        WriteUnits({FoeRecord(kFoe, 100)});
        // Units of the first pass must go, or its kin of kind 500 would receive the condition in
        // the second pass and add an entry to the list.
        system.units.clear();
        auto boss = Foe();
        auto kin = Enemy({3, 3});  // of kind 500
        auto other = Foe();        // of the boss's own kind
        boss->grant_passive(passing, 1);
        std::vector<std::string> passed;
        // The lambda refers to this pass's boss, kin and list, so it is assigned anew in each
        // pass.
        callbacks.conditions = [&](unit_t& d, unit_t& r,
                                   const std::vector<const info::conditioninf_t*>& records,
                                   const std::vector<int32_t>& before, const std::vector<int32_t>& after) {
            EXPECT_EQ(&d, boss.get());
            passed.push_back(std::to_string(r.id == kin->id) + " " + std::to_string(records.size()) + " " +
                             std::to_string(before.size()) + " " + std::to_string(after.size()));
        };
        defeat_rewards(nullptr, *boss, nullptr, kCauseNoRewards, 0, callbacks);
        // The fields are whether the receiver is kin, the records passed, and the conditions
        // before and after. Two records still leave one condition, and this happens even under a
        // cause that pays no rewards.
        EXPECT_EQ(passed, std::vector<std::string>{twice ? "1 2 0 1" : "1 1 0 1"});
        EXPECT_TRUE(kin->has_passive(kSleep));
        EXPECT_FALSE(other->has_passive(kSleep));
    }
}

TEST_F(DefeatTest, ACaptureLogsThePlayersGainUnderTheCapturedUnitsName) {
    WriteConfig({{24, 1.0}});
    auto player = Player();
    auto foe = Foe();
    act::action_t order;
    capture_rewards(order, *player, *foe, 2);
    const auto logs = SubordersOf<act::show_log_t>(order);
    ASSERT_FALSE(logs.empty());  // the gain, then the level's lines
    EXPECT_EQ(logs[0]->text.substr(0, 4), "T231");
    EXPECT_EQ(logs[0]->timing, 8);
    // Checked before the second half, because an ordinary defeat raises this counter too.
    EXPECT_EQ(system.bestiary_changed, 1);
    // A defeat in a skill's order names the gainer instead.
    act::action_t defeat;
    defeat_rewards_to_action(defeat, player.get(), *Foe(), nullptr, 0, 0);
    EXPECT_EQ(SubordersOf<act::show_log_t>(defeat).at(0)->text.substr(0, 3), "T33");
}

TEST_F(DefeatTest, RevealingACarriedUnitEndsTheCarryAndShowsIt) {
    Table("btPassive", 48, {Passive(0x24000007, 250)});
    WriteUnits({FoeRecord(kFoe, 100)});
    auto carrier = Foe();
    auto carried = Enemy({3, 3});
    // The carried unit comes first and the carrier second. The passive is granted separately
    // below, so the test covers both the links between the two units and the passive that ending
    // the carry must remove.
    battle::unit::begin_hold(carried, carrier);
    carrier->grant_passive(0x24000007, 1);
    carried->hidden = 1;
    carried->hide_token = std::make_shared<int32_t>(0);
    act::order_list_t orders;
    reveal_unit(orders, *carried);
    EXPECT_FALSE(carrier->has_passive(0x24000007));
    EXPECT_EQ(carrier->hug, nullptr);
    EXPECT_TRUE(carried->held_in.expired());
    EXPECT_EQ(carried->hidden, 0);
    EXPECT_EQ(carried->hide_token, nullptr);  // its show orders released it
    EXPECT_FALSE(OrdersOf<act::show_t>(orders).empty());
}

TEST_F(DefeatTest, ACompanionLeavingWithAKind134PassiveIsRecordedInTheRun) {
    // The list contains a 0 and names 601 twice; the record is expected to hold 601 and 603, so
    // empty entries are skipped and a repeated kind is kept once, in order of first appearance.
    Table("btPassive", 48, {Passive(0x24000134, 134, {601, 0, 603, 601})});
    WriteUnits();
    auto valet = Valet({4, 6});
    valet->set_dir(2);
    valet->spare = 9;
    valet->grant_passive(0x24000134, 1);
    record_companion_leave(*valet);
    const auto& sub = data::get_dungeon_section().get().sub;
    ASSERT_TRUE(sub.has_value());
    // The position is stored as it stands, 4 and 6, followed by the direction, the companion's
    // kind 600, its spare value and the kinds from the passive.
    EXPECT_EQ(*sub, (data::dungeon_sub_record_t{4, 6, 2, 600, 9, {601, 603}}))
        << "the kinds the passive names, not the passive";
}

}  // namespace defeat_test
}  // namespace quenlow::battle_testing
