// The walks over the battle's companion registry, on a small battle.
#include "battle/unit/valet_walk.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "battle/ai/special_ranges.h"
#include "battle/ai/think.h"
#include "battle/ai/valet_walks.h"
#include "battle/base/suborder_records.h"
#include "tests/battle/range_fixture.h"

namespace quenlow::battle_testing {
namespace {

namespace logic = battle::logic;
namespace act = battle::act;
using stratum::cell_t;

using ValetWalkTest = RangeTest;

TEST_F(ValetWalkTest, NestedWalksSkipExpiredCompanionsAndOnlyTheOutermostPrunes) {
    auto first = RegisteredValet({1, 1}, 1);
    auto second = RegisteredValet({2, 1}, 3);
    {
        // Erasing the unit and leaving the block drops its owners, so the registry keeps an entry
        // that has expired. The number 2 places it between the two living companions.
        auto gone = RegisteredValet({3, 1}, 2);
        system.units.erase(gone->id);
    }
    std::vector<int32_t> visited;
    battle::unit::for_each_valet(system, [&](battle::unit::valet_unit_t& outer) {
        visited.push_back(outer.id);
        // The inner walk skips the expired entry but must leave the registry's size alone, since
        // erasing there could disturb the outer walk that is still going through it.
        const size_t before = system.companions.size();
        battle::unit::visit_each_valet(
            system, [&](battle::unit::valet_unit_t& inner) { visited.push_back(inner.id); });
        EXPECT_EQ(system.companions.size(), before);
        return false;
    });
    EXPECT_EQ(visited,
              (std::vector<int32_t>{first->id, first->id, second->id, second->id, first->id, second->id}));
    EXPECT_EQ(system.companions.size(), 2u);

    // A visitor that throws leaves the depth as it was, so the next walk still prunes.
    {
        auto gone = RegisteredValet({4, 1}, 4);
        system.units.erase(gone->id);
    }
    EXPECT_THROW(battle::unit::for_each_valet(
                     system, [](battle::unit::valet_unit_t&) -> bool { throw std::runtime_error("x"); }),
                 std::runtime_error);
    // No companion stands on (9, 9), so this walk is not cut short by a match. Had the throw left
    // the depth raised, the walk would count as nested and the expired entry would remain.
    EXPECT_FALSE(battle::unit::any_valet_at_cell(system, {9, 9}));
    EXPECT_EQ(system.companions.size(), 2u);

    // A stopping visitor ends the walk early.
    int seen = 0;
    // The visitor returns true on the first companion, so the second is not visited, and the walk
    // passes that true on to its caller.
    EXPECT_TRUE(
        battle::unit::for_each_valet(system, [&](battle::unit::valet_unit_t&) { return ++seen == 1; }));
    EXPECT_EQ(seen, 1);
}

TEST_F(ValetWalkTest, RegistryQuestions) {
    auto a = RegisteredValet({1, 1}, 1);
    auto b = RegisteredValet({4, 4}, 2);
    a->set_hp(0.5, false);
    b->set_hp(0.0, false);
    EXPECT_FALSE(battle::unit::is_active_valet(*b));  // no HP: never active
    b->set_hp(10.0, false);
    b->dp_bound = 1;
    EXPECT_TRUE(battle::unit::is_active_valet(*b));

    auto valets = battle::unit::collect_valets(system);
    // Collecting does not filter by activity: the companion with 0.5 HP is still in the list. The
    // next step moves the ones to keep to the front and returns the new end, so the erase is what
    // shortens the vector, leaving b.
    ASSERT_EQ(valets.size(), 2u);
    valets.erase(battle::unit::remove_inactive_valets(valets.begin(), valets.end()), valets.end());
    ASSERT_EQ(valets.size(), 1u);
    EXPECT_EQ(valets[0], b);

    EXPECT_TRUE(battle::unit::any_valet_at_cell(system, {4, 4}));
    EXPECT_FALSE(battle::unit::any_valet_at_cell(system, {5, 4}));
    auto player = Player({6, 6});
    EXPECT_FALSE(battle::unit::any_valet_near_area(system, *player, 1));  // (4, 4) is two cells off
    EXPECT_TRUE(battle::unit::any_valet_near_area(system, *player, 2));
    // The companion standing on the cell does not count as another one.
    EXPECT_FALSE(battle::unit::any_other_valet_on_cell(system, *b));
    // Both start at INT64_MAX so that any real distance is smaller. The results are squared
    // distances: 2 * 2 + 2 * 2 is 8 and 3 * 3 + 3 * 3 is 18.
    int64_t min_a = INT64_MAX, min_b = INT64_MAX;
    battle::unit::nearest_valet_distances(system, *player, *a, min_a, min_b);
    EXPECT_EQ(min_a, 8);   // (4,4) to (6,6)
    EXPECT_EQ(min_b, 18);  // (1,1) to (4,4), a itself left out
    std::vector<stratum::float2_t> centres;
    battle::unit::collect_valet_area_centres(system, centres);
    EXPECT_EQ(centres.size(), 2u);
    // A null result lets the walk go on, so a is passed over and the pointer returned for b
    // becomes the result.
    auto found = battle::unit::find_valet_result<battle::unit::valet_unit_t>(
        system, [&](battle::unit::valet_unit_t& v) {
            return v.id == b->id ? std::static_pointer_cast<battle::unit::valet_unit_t>(v.shared_from_this())
                                 : nullptr;
        });
    EXPECT_EQ(found, b);

    act::order_list_t orders;
    battle::unit::add_valet_flash_orders(system, orders);
    ASSERT_EQ(orders.size(), 2u);
    // The cast to a reference throws if the order has another type, so a wrong order fails the
    // test here. The first order belongs to a, which gets one despite its low HP.
    const auto& order = dynamic_cast<const act::flash_unit_t&>(*orders[0]);
    EXPECT_EQ(order.target, a->id);
    EXPECT_EQ(order.subject, 0);
    EXPECT_FALSE(order.waits_for_units);
}

TEST_F(ValetWalkTest, CompanionsInReachAndInAttackRange) {
    WriteUnits();
    DrawFloor({
        "##########",
        "#111.....#",
        "#111.....#",
        "##########",
    });
    WriteRanges({{logic::kRangeSingleCell, 1, Shape(0, {1, 0, -1, 0})}});  // the bare hand
    auto enemy = Enemy({5, 1});
    auto near = RegisteredValet({6, 1}, 1);
    auto far = RegisteredValet({1, 2}, 2);
    // No pointer is kept here because the battle's unit list owns the companion. It is out of
    // reach in the checks below but is one of the three updated at the end.
    RegisteredValet({8, 2}, 3);

    std::multimap<int32_t, battle::unit::unit_t*> reached;
    // With room -1 the margin decides: (6, 1) is one cell from the enemy, while (8, 2) is three
    // columns away.
    logic::collect_valets_in_reach(system, *enemy, -1, logic::margin_entry_t{1, 1}, reached);
    ASSERT_EQ(reached.size(), 1u);
    EXPECT_EQ(reached.begin()->first, -1);  // a corridor cell has no room
    EXPECT_EQ(reached.begin()->second, near.get());
    reached.clear();
    const int32_t room = logic::unit_room(*far);
    // Without a real room number the next call would only repeat the corridor case.
    ASSERT_NE(room, -1);
    logic::collect_valets_in_reach(system, *enemy, room, logic::margin_entry_t{0, 0}, reached);
    ASSERT_EQ(reached.size(), 1u);  // the room decides
    EXPECT_EQ(reached.begin()->first, room);
    EXPECT_EQ(reached.begin()->second, far.get());

    // The bare hand reaches the next cell of the row only.
    EXPECT_TRUE(logic::any_valet_in_attack_range(system, *enemy));
    // Two cells from the enemy at (5, 1) is already beyond the bare hand.
    near->place_at({7, 1});
    EXPECT_FALSE(logic::any_valet_in_attack_range(system, *enemy));
    // A companion never counts itself.
    EXPECT_FALSE(logic::any_valet_in_attack_range(system, *near));

    // Only companions of at least 1 raw HP are updated (the fixture's companions
    // share one status).
    for (const double hp : {1.0, 0.5}) {
        near->set_hp(hp, false);
        std::vector<int32_t> races;
        battle::unit::update_living_valets(system, [&](int32_t race) { races.push_back(race); });
        EXPECT_EQ(races.size(), hp >= 1.0 ? 3u : 0u);
        // At 0.5 HP nothing is updated and the vector is empty, so reading its first element must
        // be guarded.
        if (!races.empty()) {
            EXPECT_EQ(races[0], near->race_id());
        }
    }
}

}  // namespace
}  // namespace quenlow::battle_testing
