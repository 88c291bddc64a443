// The small actions run through the factory and the executor: the sacrifice's HP
// just above 1, absorbed totals and their single line, the zone under the user, the
// step request after a theft, and the message fills with their expiry.
#include "battle/actions/small_actions.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "battle/actions/action_services.h"
#include "battle/actions/catalogue_helpers.h"
#include "battle/base/item_action_records.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/turn_hp.h"
#include "battle/unit/create.h"
#include "battle/unit/lower_index.h"
#include "data/game_data.h"
#include "tests/battle/belongings_fixture.h"

namespace quenlow::battle_testing {
namespace small_actions_test {

namespace act = battle::act;
using data_testing::ItemRecord;

// A stackable item, used both as the thing lying on a cell and as the item named in a message.
constexpr int32_t kHerb = 0x02000003;

// Deals the damage of its first real parameter (a stand-in for the attack).
class Hurt : public battle::logic::action_t {
public:
    using action_t::action_t;
    // The damage is exactly the record's number, with no draw and no defence, so the tests can
    // state exact totals. An integer parameter of 1 also sets further_a, which the theft test
    // relies on; 0 leaves it clear.
    bool compute(act::subject_t&, battle::logic::unit_snapshot_t& t) override {
        t.damage_total = record->read_f32(52);
        t.further_a = static_cast<uint8_t>(record->read_i32(32) == 1);
        return true;
    }
};

// Each test calls Begin with its own action records, then sets aimed and runs the skill through
// Use or UseWith, reading the results from the returned order or from last_result.
class SmallActionsTest : public BelongingsTest {
protected:
    // Call this once at the start of a test, before creating any other unit: it writes the tables
    // first and creates the player only afterwards, since units do not survive a table reload.
    void Begin(const std::vector<std::string>& skills) {
        Table("btSkill", 88, skills);
        data_testing::RecordBytes zone(76);
        zone.i32(0, 800).i32(12, 4).i32(16, 1);
        WriteUnits({BattleUnitRecord(501, {80, 10, 10, 10}, 0x00200000), zone,
                    ItemRecord({.id = kHerb, .kind = 6, .stack_limit = 9})});
        player = Player({5, 5});
        // From here on, action records of kind 4 run Hurt, so a skill can pair a hit of known size
        // with the small action under test.
        battle::logic::install_action_maker(4, battle::actions::make_action<Hurt>);
        // Time comes from the fixture's clock, which moves only when a test adds to it, so expiry
        // can be tested without waiting.
        battle::actions::action_services().now = [this] { return clock; };
    }
    void TearDown() override {
        // The pending fills are held outside the fixture, so entries left by one test would still
        // be there for the next one.
        battle::actions::pending_item_fills().clear();
        BelongingsTest::TearDown();
    }
    std::shared_ptr<battle::unit::player_unit_t> player;
    double clock = 100.0;
};

TEST_F(SmallActionsTest, ASacrificeLeavesTheSmallestDoubleAboveOne) {
    Begin({ActionRecord(0x10000010, 34, {}, {})});
    // The next double after 1, so the target keeps slightly more than 1 HP.
    const double one = std::nextafter(1.0, 2.0);
    auto speaker = Enemy({6, 5}, 1, battle::unit::kTypeEnemy, 501);
    // The first round loses 1.5 - one, about half a point. The second starts at the floor already
    // and has nothing to lose.
    for (const double hp : {1.5, one}) {
        speaker->set_hp(hp, false);
        aimed = {speaker};
        act::action_t* order = Use(*player);
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(speaker->raw_hp(), one);
        const act::subject_t* s = SubjectOf(*order, speaker->id);
        ASSERT_NE(s->hp, nullptr);
        // With no HP to take, the reported total is still the tiny negative -DBL_MIN and not zero,
        // so the record keeps the sign of a loss.
        EXPECT_EQ(s->hp->total, hp == one ? -DBL_MIN : -(1.5 - one));
        EXPECT_EQ(LogIds(*order), std::vector<int32_t>{28});
    }
    // The player is remembered by the battle and the game.
    aimed = {player};
    act::action_t* order = Use(*player);
    EXPECT_EQ(system.floor_event.sacrifice_state, -1);
    EXPECT_EQ(data::get_ivalue(25), 1);
    EXPECT_EQ(LogIds(*order), (std::vector<int32_t>{28, 129}));
}

TEST_F(SmallActionsTest, AbsorbedAmountsHealTheUserAndAreReportedOnce) {
    // Each skill is a pair of records, the second id being the first plus 0x00800000: a hit of
    // fixed damage, then the absorption with its share as the real parameter.
    Begin({ActionRecord(0x10000010, 4, {}, {10.0f}), ActionRecord(0x10800010, 42, {0, INT32_MIN}, {0.3f}),
           ActionRecord(0x10000011, 4, {}, {2.0f}), ActionRecord(0x10800011, 42, {0, INT32_MIN}, {0.3f}),
           ActionRecord(0x10000012, 4, {}, {10.0f}), ActionRecord(0x10800012, 42, {0, INT32_MIN}, {0.35f})});
    auto a = Enemy({6, 5});
    auto b = Enemy({7, 5});
    struct Case {
        int32_t skill;
        std::vector<std::shared_ptr<battle::unit::enemy_unit_t>> targets;
        double healed;
    };
    // The healed amounts are whole numbers. A share of 0.3 of 10 gives 3; 0.3 of 2 is 0.6 and
    // gives 1; 0.35 of 10 on two targets gives 6, not 7.
    for (const Case& c : {Case{0x10000010, {a}, 3}, Case{0x10000011, {a}, 1}, Case{0x10000012, {a, b}, 6}}) {
        // HP goes back to 5 before each case, so the result is 5 plus that case's healing alone.
        player->set_hp(5.0, false);
        aimed.assign(c.targets.begin(), c.targets.end());
        act::action_t* order = Use(*player, c.skill);
        ASSERT_NE(order, nullptr);
        EXPECT_DOUBLE_EQ(player->raw_hp(), 5.0 + c.healed) << c.skill;
        EXPECT_DOUBLE_EQ(order->healed_total, c.healed) << c.skill;
        EXPECT_EQ(LogIds(*order), std::vector<int32_t>{26}) << c.skill;
        // The heal shows on the user's own record; the user is no target of it.
        ASSERT_NE(order->user.hp, nullptr) << c.skill;
        EXPECT_DOUBLE_EQ(order->user.hp->total, c.healed) << c.skill;
        EXPECT_DOUBLE_EQ(order->user.hp->after, 5.0 + c.healed) << c.skill;
        EXPECT_EQ(SubjectOf(*order, player->id), nullptr) << c.skill;
    }
}

TEST_F(SmallActionsTest, AZoneIsLaidOnlyWhereNothingLies) {
    Begin({ActionRecord(0x10000010, 35, {800}, {})});
    std::vector<stratum::both_edge_t> laid;
    // The replacement service notes each requested area and creates the object at its first cell,
    // so the size of laid tells how many zones were asked for.
    battle::actions::action_services().add_floor_object =
        [&](const info::unitinf_t&, const stratum::both_edge_t& area, std::shared_ptr<int32_t>) {
            laid.push_back(area);
            return battle::unit::create_lower(system, UnitInfo(800), area.begin);
        };
    aimed = {player};
    act::action_t* order = Use(*player);
    ASSERT_EQ(laid.size(), 1u);
    EXPECT_EQ(SubordersOf<act::discard_object_t>(*order).at(0)->variant, 3);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{128});

    data::item_t herb = data::item_t::make(kHerb, 2);
    index.add(battle::unit::create_litem(system, UnitInfo(kHerb), {5, 5}, herb));
    order = Use(*player);
    EXPECT_EQ(laid.size(), 1u);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{127});
}

TEST_F(SmallActionsTest, AStepIsRequestedAfterATheftWhileNoBossLives) {
    // The two skills differ only in the hit's integer parameter: 1 marks further_a and 0 does not.
    // Zero damage keeps the enemy standing through all three uses.
    Begin({ActionRecord(0x10000010, 4, {1}, {0.0f}), ActionRecord(0x10800010, 38, {}, {}),
           ActionRecord(0x10000011, 4, {0}, {0.0f}), ActionRecord(0x10800011, 38, {}, {})});
    auto enemy = Enemy({6, 5});
    aimed = {enemy};
    bool boss = false;
    // The flag is captured by reference, so changing it later in the test changes the answer
    // without installing the service again.
    battle::actions::action_services().any_boss_alive = [&] { return boss; };
    UseWith(*player, 0x10000010, [](auto&) {});
    EXPECT_EQ(last_result, 2);
    UseWith(*player, 0x10000011, [](auto&) {});
    EXPECT_NE(last_result, 2);
    boss = true;
    // This repeats the use that gave 2 at first, so the living boss alone accounts for the
    // different result.
    UseWith(*player, 0x10000010, [](auto&) {});
    EXPECT_NE(last_result, 2);
}

TEST_F(SmallActionsTest, MessagesTakeTheirFillsAndDropStaleOnes) {
    Begin({ActionRecord(0x10000010, 69, {55}, {})});
    data::item_t herb = data::item_t::make(kHerb, 2);
    // A fill can be addressed to a race number such as 400 or to one unit, whose id then carries
    // the bit 0x20000000. Adding 1 names a different unit.
    const auto player_id = static_cast<uint32_t>(player->id) | 0x20000000u;
    using battle::actions::register_item_fill;
    register_item_fill(400, 0x10000010, &herb);  // by race: matches
    clock += 10;
    register_item_fill(player_id + 1, 0x10000010, &herb);  // another unit: stays
    register_item_fill(400, kHerb, nullptr);               // no item: nothing
    // Three calls leave two entries, since the one with a null item is not stored.
    ASSERT_EQ(battle::actions::pending_item_fills().size(), 2u);
    aimed = {player};
    act::action_t* order = Use(*player);
    const auto lines = SubordersOf<act::show_log_t>(*order);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0]->text.find("|2=[ffff40]"), std::string::npos);
    EXPECT_EQ(lines[0]->timing, 5);
    // The race entry, 10 seconds old at this point, was used up by the message; the other unit's
    // entry is still waiting.
    ASSERT_EQ(battle::actions::pending_item_fills().size(), 1u);

    // Thirty seconds on, the other unit's entry goes without filling anything.
    register_item_fill(400, 0x10000099, &herb);
    // Both waiting entries date from 110 and the clock now reads 141, so at 31 seconds old they
    // are dropped, including the one registered for another skill.
    clock += 31;
    order = Use(*player);
    EXPECT_EQ(SubordersOf<act::show_log_t>(*order).at(0)->text.find("|2="), std::string::npos);
    EXPECT_TRUE(battle::actions::pending_item_fills().empty());
}

TEST_F(SmallActionsTest, TheSpecialKindCountsWhileAlive) {
    Begin({ActionRecord(0x10000010, 30, {}, {})});
    auto plain = Enemy({6, 5});
    EXPECT_FALSE(battle::logic::rank_unit_alive(system));
    auto special = Enemy({7, 5}, 1, battle::unit::kTypeEnemy | 0x0200);
    EXPECT_TRUE(battle::logic::rank_unit_alive(system));
    // Half a point of HP is above zero, yet the unit no longer counts as alive here.
    special->set_hp(0.5, false);
    EXPECT_FALSE(battle::logic::rank_unit_alive(system));
    // The plain hit takes effect on its target.
    aimed = {plain};
    act::action_t* order = Use(*player);
    EXPECT_EQ(SubjectOf(*order, plain->id)->hit_level, 2);
}

}  // namespace small_actions_test
}  // namespace quenlow::battle_testing
