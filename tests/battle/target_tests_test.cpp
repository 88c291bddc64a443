// The target tests: side codes, hidden units under the meddling scopes, the corridor
// line-of-fire rule and the rectangle margins.
#include "battle/ai/target_tests.h"

#include <gtest/gtest.h>

#include "battle/base/logic_records.h"
#include "battle/logic/sight_scope.h"
#include "battle/stratum/area_geometry.h"
#include "tests/battle/range_fixture.h"

namespace quenlow::battle_testing {
namespace target_tests_test {

using battle::logic::can_target;
using battle::logic::cell_list_t;

class TargetTest : public RangeTest {
protected:
    void SetUp() override {
        RangeTest::SetUp();
        WriteUnits({BattleUnitRecord(502, {10, 1, 1, 1}, battle::unit::kInertFlag),
                    BattleUnitRecord(601, {10, 1, 1, 1}, battle::unit::kInertFlag)});
    }
};

TEST_F(TargetTest, SideCodesFollowTheTable) {
    auto player = Player({1, 1});
    auto valet = Valet({2, 1});
    auto enemy = Enemy({3, 3});
    auto inert_enemy = Enemy({4, 4}, 1, battle::unit::kTypeEnemy, 502);
    auto inert_valet = battle::unit::create_valet(system, UnitInfo(601), {5, 5}, 0);
    const battle::unit::unit_t* targets[] = {valet.get(), enemy.get(), inert_enemy.get(), inert_valet.get()};
    // Per code, for the player acting on: companion, enemy, inert enemy, inert object
    // of the party's own side.
    const std::pair<uint32_t, std::array<bool, 4>> table[] = {
        {0, {false, false, false, false}}, {1, {true, false, false, false}}, {2, {false, true, true, true}},
        {3, {true, true, true, true}},     {4, {true, false, true, true}},   {5, {false, true, false, false}},
        {6, {true, true, false, false}},   {7, {false, false, true, true}},  {8, {false, true, false, false}},
        {9, {false, false, false, false}},
    };
    for (const auto& [code, expected] : table)
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(can_target(*player, *targets[i], code), expected[i]) << code << "/" << i;
    // The enemy's side is the mirror image.
    EXPECT_TRUE(can_target(*enemy, *player, 5));
    EXPECT_FALSE(can_target(*enemy, *inert_enemy, 1));
    EXPECT_TRUE(can_target(*enemy, *inert_enemy, 4));
}

TEST_F(TargetTest, HiddenUnitsAreTargetsOnlyUnderAMatchingScope) {
    stratum::grid_width = 4;
    stratum::grid_height = 4;
    stratum::grid_cell_count = 16;
    auto player = Player({0, 0});
    auto on_cell = Enemy({1, 1});
    auto elsewhere = Enemy({3, 3});
    for (const auto& hidden : {on_cell, elsewhere}) {
        hidden->hidden = 1;  // a hidden unit whose actor is hidden
        hidden->get_ai()->hidden = true;
    }

    EXPECT_FALSE(can_target(*player, *on_cell, 3));  // no scope pushed
    {
        auto all = battle::logic::push_meddling_scope_all();
        EXPECT_EQ(battle::logic::push_meddling_scope_all(), all);  // shared while it lasts
        EXPECT_TRUE(can_target(*player, *on_cell, 5));
        EXPECT_TRUE(can_target(*player, *elsewhere, 3));
        {
            auto cells = battle::logic::push_meddling_scope_cells(
                {static_cast<stratum::grid_no>(5), static_cast<stratum::grid_no>(99)});
            EXPECT_TRUE(can_target(*player, *on_cell, 3));
            EXPECT_FALSE(can_target(*player, *elsewhere, 3));
            EXPECT_FALSE(can_target(*player, *on_cell, 1));  // the side still counts
        }
        EXPECT_TRUE(can_target(*player, *elsewhere, 3));  // the inner scope ended
    }
    EXPECT_FALSE(can_target(*player, *on_cell, 3));
    EXPECT_TRUE(can_target(*player, *player, 3));  // shown units need no scope
}

TEST_F(TargetTest, CorridorLineOfFire) {
    DrawFloor({
        "######",
        "#....#",
        "#=.=.#",
        "#....#",
        "#....#",
        "######",
    });
    auto user = Player({1, 1});
    auto target = Enemy({4, 4});
    struct Case {
        stratum::cell_t user, target;
        bool hit;
    };
    const Case cases[] = {
        {{1, 1}, {4, 4}, true},   // a diagonal over passable cells
        {{4, 1}, {1, 4}, false},  // the diagonal crosses (3, 2)
        {{1, 1}, {1, 4}, true},   // one column: the cells between are not asked
        {{1, 1}, {4, 1}, true},   // one row
        {{1, 1}, {3, 4}, false},  // neither aligned nor diagonal
        {{2, 1}, {3, 2}, true},   // touching
    };
    for (const Case& c : cases) {
        user->place_at(c.user);
        target->place_at(c.target);
        const cell_list_t cells{c.target};
        EXPECT_EQ(battle::logic::target_in_cells(*user, target->area(), true, cells), c.hit)
            << c.user.x << "," << c.user.z << " -> " << c.target.x << "," << c.target.z;
        EXPECT_TRUE(battle::logic::target_in_cells(*user, target->area(), false, cells));
    }
    EXPECT_FALSE(battle::logic::target_in_cells(*user, target->area(), false, {C(0, 0)}));
}

TEST_F(TargetTest, MarginsGrowTheUnitsRectangle) {
    auto player = Player({5, 5});
    auto near = Enemy({7, 5});
    EXPECT_FALSE(battle::logic::area_contains_with_margin(*player, *near, -3));
    EXPECT_FALSE(battle::logic::area_contains_with_margin(*player, *near, 0));
    EXPECT_FALSE(battle::logic::area_contains_with_margin(*player, *near, 1));
    EXPECT_TRUE(battle::logic::area_contains_with_margin(*player, *near, 2));
    EXPECT_TRUE(battle::logic::in_reach(*player, *near, -1, {2, 0}));
    EXPECT_FALSE(battle::logic::in_reach(*player, *near, -1, {1, 1}));
    EXPECT_TRUE(stratum::areas_adjacent(player->area(), stratum::one_cell_area({6, 6})));
    EXPECT_FALSE(stratum::areas_adjacent(player->area(), near->area()));
}

}  // namespace target_tests_test
}  // namespace quenlow::battle_testing
