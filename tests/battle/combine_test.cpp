// Combine runs through the factory and the executor: the partner search, the gather
// two cells out on the partner's side, the merge's summed HP and passives, and the
// chances of the predicate.
#include "battle/actions/combine.h"

#include <gtest/gtest.h>

#include "battle/actions/action_services.h"
#include "battle/base/item_action_records.h"
#include "battle/base/logic_records.h"
#include "battle/unit/create.h"
#include "tests/battle/belongings_fixture.h"

namespace quenlow::battle_testing {
namespace combine_test {

namespace act = battle::act;

// These two are unit record numbers, not the ids of placed units. The skill's second and third
// integer parameters name them: the kind to look for as partner, and the kind to spawn on a merge.
constexpr int32_t kPartner = 510;
constexpr int32_t kMerged = 520;

class CombineTest : public BelongingsTest {
protected:
    // Each test calls this first, since the units are null until then. The skill and passive
    // tables are filled before the unit records that point into them. The partner is left to the
    // test, because its cell and HP decide the outcome.
    void Begin(const std::vector<std::string>& skills, const std::vector<std::string>& passives = {}) {
        Table("btSkill", 88, skills);
        if (!passives.empty()) Table("btPassive", 48, passives);
        WriteUnits({BattleUnitRecord(kPartner, {60, 5, 5, 5}), BattleUnitRecord(kMerged, {200, 5, 5, 5})});
        player = Player({1, 1});
        target = Enemy({5, 5});
        // Stands in for the spawn: it keeps the request for the checks, then creates the unit and
        // enters it in the system. `merged` stays null as long as no merge has asked for a unit.
        battle::logic::logic_services().spawn_enemy = [this](const battle::logic::spawn_request_t& r) {
            requests.push_back(r);
            merged = battle::unit::create_enemy(system, r.record, r.cell, r.dir, battle::unit::kTypeEnemy,
                                                r.level);
            system.units.insert_or_assign(merged->id, merged);
            return std::static_pointer_cast<battle::unit::unit_t>(merged);
        };
        // Accepts the start cell as it is, so the partner lands exactly where the search began and
        // the recorded start shows the cell the action worked out.
        battle::actions::action_services().find_placeable_cell_near =
            [this](const battle::unit::unit_t&, stratum::cell_t start, int32_t dir, stratum::cell_t& found) {
                searches.push_back({start, dir});
                found = start;
                return true;
            };
    }
    std::shared_ptr<battle::unit::player_unit_t> player;
    std::shared_ptr<battle::unit::enemy_unit_t> target, merged;
    std::vector<battle::logic::spawn_request_t> requests;
    std::vector<std::pair<stratum::cell_t, int32_t>> searches;
};

TEST_F(CombineTest, AGatherPullsThePartnerTwoCellsOutOnItsSide) {
    // A first parameter of 0 gathers and 1 merges. The 9 comes back as the suborder's `value`.
    Begin({ActionRecord(0x10000010, 22, {0, kPartner, kMerged, 9}, {})});
    auto partner = Enemy({8, 5}, 1, battle::unit::kTypeEnemy, kPartner);
    aimed = {target};
    act::action_t* order = Use(*target);
    ASSERT_EQ(searches.size(), 1u);
    // The partner stands three cells to the east, at x 8. Two cells out from the target on that
    // side is 5 + 2 = 7.
    EXPECT_EQ(searches[0].first, (stratum::cell_t{7, 5}));
    EXPECT_EQ(searches[0].second, 2);
    EXPECT_EQ(partner->left(), 7);
    EXPECT_EQ(partner->dir(), 2);
    const auto so = SubordersOf<act::combine_t>(*order);
    ASSERT_EQ(so.size(), 1u);
    EXPECT_EQ(so[0]->partner_id, partner->id);
    // Directions run in eighths of a turn, so 6 is the opposite of the partner's own 2.
    EXPECT_EQ(so[0]->partner_direction, 6);
    EXPECT_EQ(so[0]->value, 9);
    ASSERT_NE(so[0]->moves, nullptr);
    EXPECT_EQ(so[0]->moves->partner_x, 7);
    EXPECT_EQ(so[0]->moves->target_x, 5);
    EXPECT_EQ(LogIds(*order), (std::vector<int32_t>{181, 218}));
    // The user gathers no more.
    EXPECT_EQ(target->get_ai()->combine_index, -1);
    // An answer of 2 refuses the use and 0 allows it.
    EXPECT_EQ(battle::actions::combine_usable(*target, *target, *find_skillinf_by_value(0x10000010), 0), 2);
}

TEST_F(CombineTest, AMergeSumsTheFlooredHpAndPassesThePassivesOn) {
    Begin({ActionRecord(0x10000010, 22, {1, kPartner, kMerged}, {})},
          {Passive(0x24000301, 1), Passive(0x24000007, 1)});
    auto partner = Enemy({6, 5}, 1, battle::unit::kTypeEnemy, kPartner);
    // The HP floor to 30 and 12, which gives the merged unit 42; an unfloored sum would be 42.9.
    target->set_hp(30.7, false);
    partner->set_hp(12.2, false);
    // Each unit holds a different passive, so the checks can tell them apart: the target's reaches
    // the merged unit, the partner's does not.
    target->grant_passive(0x24000301, 5);
    partner->grant_passive(0x24000007, 5);
    aimed = {target};
    act::action_t* order = Use(*player);
    ASSERT_EQ(requests.size(), 1u);
    // The new unit takes the target's cell, not the partner's or the user's.
    EXPECT_EQ(requests[0].cell, (stratum::cell_t{5, 5}));
    EXPECT_EQ(requests[0].hide_detail, 1);
    ASSERT_NE(merged, nullptr);
    EXPECT_DOUBLE_EQ(merged->raw_hp(), 42.0);
    EXPECT_TRUE(merged->has_passive(0x24000301));
    EXPECT_FALSE(merged->has_passive(0x24000007));
    EXPECT_EQ(system.units.count(target->id), 0u);
    EXPECT_EQ(system.units.count(partner->id), 0u);
    EXPECT_EQ(SubordersOf<act::show_hp_t>(*order).size(), 1u);
    // After the line of the hold that ended: the pair, then the new unit.
    const std::vector<int32_t> logs = LogIds(*order);
    ASSERT_GE(logs.size(), 2u);
    EXPECT_EQ(std::vector<int32_t>(logs.end() - 2, logs.end()), (std::vector<int32_t>{181, 182}));
}

TEST_F(CombineTest, TheTargetIsNeverItsOwnPartner) {
    // The first skill looks for a partner of the target's own kind while no other unit of that
    // kind is placed, so a search that failed to skip the target would merge it with itself.
    Begin({ActionRecord(0x10000010, 22, {1, 500, kMerged}, {}),
           ActionRecord(0x10000011, 22, {1, kPartner, kMerged}, {})});
    aimed = {target};
    Use(*player);
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(system.units.count(target->id), 1u);
    // A fallen partner counts for nothing either.
    auto partner = Enemy({6, 5}, 1, battle::unit::kTypeEnemy, kPartner);
    // Below 1 HP counts as fallen even though some HP is left. Kind and cell would otherwise suit
    // a merge, as in the test above.
    partner->set_hp(0.5, false);
    Use(*player, 0x10000011);
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(battle::actions::combine_usable(*target, *target, *find_skillinf_by_value(0x10000011), 0), 2);
}

TEST_F(CombineTest, TheGatherChanceGrowsOncePerTurn) {
    Begin({ActionRecord(0x10000010, 22, {0, kPartner, kMerged}, {0.0f, 2.0f, 0.0f, 1.0f})});
    const info::skillinf_t& record = *find_skillinf_by_value(0x10000010);
    using battle::actions::combine_usable;
    // Previous answers decide without a chance test.
    const int before = draws_asked;
    // The last argument is the previous answer: 1 gives 0 and 3 gives 2, whatever the chance is.
    EXPECT_EQ(combine_usable(*target, *target, record, 1), 0);
    EXPECT_EQ(combine_usable(*target, *target, record, 3), 2);
    EXPECT_EQ(draws_asked, before);
    system.turn_number = 1;
    combine_usable(*target, *target, record, 0);
    // The second call falls in the same turn, so the index stays at 1.
    combine_usable(*target, *target, record, 0);
    EXPECT_EQ(target->get_ai()->combine_index, 1);
    // At index 2 the chance reaches 1: no draw is needed any more.
    system.turn_number = 2;
    // A copy of the generator's state; a single draw would make it differ from `engine`
    // afterwards.
    const Xorshift::xorshift_t<32> state = engine;
    EXPECT_EQ(combine_usable(*target, *target, record, 0), 0);
    EXPECT_EQ(target->get_ai()->combine_index, 2);
    EXPECT_EQ(engine, state);
}

}  // namespace combine_test
}  // namespace quenlow::battle_testing
