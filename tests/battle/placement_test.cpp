// The placement tests, the step test's corner rule, the direction input's slides,
// the spiral and the searches along it, and the two steps of a warp.
#include "battle/ai/placement.h"

#include <gtest/gtest.h>

#include <set>

#include "battle/ai/ai_services.h"
#include "battle/ai/warp_placement.h"
#include "battle/logic/warp_follow.h"
#include "battle/unit/hold.h"
#include "data/run_state.h"
#include "tests/battle/range_fixture.h"

namespace quenlow::battle_testing {
namespace placement_test {

using battle::logic::ai_services;
using battle::logic::spiral_offset;
using stratum::cell_t;

constexpr int32_t kStatue = 502;   // an inert object
constexpr int32_t kClimber = 503;  // may stand on inert objects
constexpr int32_t kItem = 700;     // a floor item kind

class PlacementTest : public RangeTest {
protected:
    void SetUp() override {
        RangeTest::SetUp();
        std::string item = BattleUnitRecord(kItem, {1, 1, 1, 1});
        item[12] = 6;  // kind 6: an item
        WriteUnits({BattleUnitRecord(kStatue, {10, 1, 1, 1}, battle::unit::kInertFlag),
                    BattleUnitRecord(kClimber, {10, 1, 1, 1}, 0, 1, 0x80), item});
    }
    void TearDown() override {
        ai_services() = {};
        RangeTest::TearDown();
    }
    // A room 1 of 6 x 4 cells with a corridor leaving its east side at row 2.
    void RoomFloor() {
        DrawFloor({
            "##########",
            "#111111###",
            "#111111...",
            "#111111###",
            "#111111###",
            "##########",
        });
        floor_->room_doors = {{stratum::cell_to_grid_no({7, 2})}};
    }
};

TEST_F(PlacementTest, SpiralFollowsTheFacingTablesAndTheRings) {
    const std::vector<cell_t> north{{0, 0},   {0, -1}, {1, 0},  {-1, 0}, {0, 1},  {1, -1}, {-1, 1},
                                    {-1, -1}, {1, 1},  {0, -2}, {1, -2}, {2, -2}, {2, -1}};
    const std::vector<cell_t> north_east{{0, 0},  {1, -1}, {1, 1},  {-1, 1}, {-1, -1}, {1, 0}, {-1, 0},
                                         {0, -1}, {0, 1},  {2, -2}, {2, -1}, {2, 0},   {2, 1}};
    for (int32_t n = 0; n < 13; ++n) {
        EXPECT_EQ(spiral_offset(n, 0), north[n]) << n;
        EXPECT_EQ(spiral_offset(n, 8), north[n]) << n;
        EXPECT_EQ(spiral_offset(n, 1), north_east[n]) << n;
    }
    const cell_t none{stratum::kUnsetCoord, stratum::kUnsetCoord};
    EXPECT_EQ(spiral_offset(3, 9), none);
    EXPECT_EQ(spiral_offset(0, -1), none);
    EXPECT_EQ(spiral_offset(-1, 0), none);

    // Every facing: the first (2k+1)^2 indexes cover the square of side 2k+1 once,
    // ring 1 follows its table, each ring of k >= 2 starts k steps ahead and runs on
    // through neighbouring cells.
    for (int32_t dir = 0; dir <= 8; ++dir) {
        std::set<std::pair<int32_t, int32_t>> seen;
        for (int32_t n = 0; n < 81; ++n) {
            const cell_t c = spiral_offset(n, dir);
            EXPECT_TRUE(seen.insert({c.x, c.z}).second) << dir << "/" << n;
            EXPECT_LE(std::max(std::abs(c.x), std::abs(c.z)), 4) << dir << "/" << n;
        }
        EXPECT_EQ(spiral_offset(1, dir), stratum::direction_offset(dir % 8));
        for (int32_t k = 2; k <= 4; ++k) {
            const cell_t step = stratum::direction_offset(dir % 8);
            EXPECT_EQ(spiral_offset((2 * k - 1) * (2 * k - 1), dir), (cell_t{step.x * k, step.z * k})) << dir;
            for (int32_t n = (2 * k - 1) * (2 * k - 1) + 1; n < (2 * k + 1) * (2 * k + 1); ++n) {
                const cell_t a = spiral_offset(n - 1, dir), b = spiral_offset(n, dir);
                EXPECT_LE(std::max(std::abs(a.x - b.x), std::abs(a.z - b.z)), 1) << dir << "/" << n;
            }
        }
    }
}

TEST_F(PlacementTest, ModesDecideWhoBlocks) {
    RoomFloor();
    auto player = Player({2, 2});
    auto valet = Valet({3, 2});
    auto enemy = Enemy({2, 3});
    auto statue = Enemy({4, 3}, 1, battle::unit::kTypeEnemy, kStatue);
    auto climber = Enemy({5, 1}, 1, battle::unit::kTypeEnemy, kClimber);
    const auto at = [](cell_t c) { return stratum::one_cell_area(c); };
    bool linked = true;
    ai_services().chain_linked = [&](const battle::unit::unit_t&, const battle::unit::unit_t&) {
        return linked;
    };

    using battle::logic::can_place_unit_at;
    // The player walks through an idle companion; an enemy does not.
    EXPECT_TRUE(can_place_unit_at(*player, 1, at({3, 2})));
    EXPECT_FALSE(can_place_unit_at(*enemy, 0, at({3, 2})));
    EXPECT_FALSE(can_place_unit_at(*player, 1, at({2, 3})));
    // Mode 0 for the party: a linked companion that has neither moved nor acted.
    EXPECT_TRUE(can_place_unit_at(*player, 0, at({3, 2})));
    valet->get_log()->moved = true;
    EXPECT_FALSE(can_place_unit_at(*player, 0, at({3, 2})));
    valet->get_log()->moved = false;
    linked = false;
    EXPECT_FALSE(can_place_unit_at(*player, 0, at({3, 2})));
    // A held companion blocks even the player.
    battle::unit::begin_hold(valet, enemy);
    EXPECT_FALSE(can_place_unit_at(*player, 1, at({3, 2})));
    battle::unit::release_hold_links(*valet);
    // Mode 2 reads the floor alone.
    EXPECT_TRUE(can_place_unit_at(*enemy, 2, at({3, 2})));
    EXPECT_FALSE(can_place_unit_at(*enemy, 2, at({0, 0})));
    // Standing on an inert object.
    EXPECT_TRUE(can_place_unit_at(*climber, 3, at({4, 3})));
    EXPECT_FALSE(can_place_unit_at(*enemy, 3, at({4, 3})));
    EXPECT_TRUE(battle::logic::can_place_rect(&system, {4, 3}, kClimber, 1, 1, false, 0));
    EXPECT_FALSE(battle::logic::can_place_rect(&system, {4, 3}, 500, 1, 1, false, 0));
    EXPECT_FALSE(battle::logic::can_place_rect(&system, {4, 3}, kClimber, 1, 3, false, 0));  // objects: never
}

TEST_F(PlacementTest, DiagonalStepsNeverCutACorner) {
    DrawFloor({
        "#####",
        "#..##",
        "#...#",
        "#####",
    });
    auto player = Player({1, 2});
    EXPECT_TRUE(battle::logic::can_step_dir(*player, 1, 0));  // (2, 1): both sides open
    player->place_at({2, 2});
    EXPECT_FALSE(battle::logic::can_step_dir(*player, 1, 0));  // (3, 1) is a wall anyway
    player->place_at({2, 1});
    EXPECT_FALSE(battle::logic::can_step_dir(*player, 3, 0));  // (3, 2) is free, (3, 1) a wall
    EXPECT_TRUE(battle::logic::can_step_dir(*player, 4, 0));
    EXPECT_FALSE(battle::logic::can_step_dir(*player, 9, 0));
    EXPECT_FALSE(battle::logic::can_step_dir(*player, -1, 0));
}

TEST_F(PlacementTest, PlaceRectKeepsClearOfExitsAndFiltersItems) {
    RoomFloor();
    using battle::logic::can_place_rect;
    // Room cells next to the exit (7, 2), and the corridor cell beside the room.
    EXPECT_TRUE(can_place_rect(&system, {6, 2}, 500, 1, 1, false, 0));
    EXPECT_FALSE(can_place_rect(&system, {6, 2}, 500, 1, 1, true, 0));
    EXPECT_TRUE(can_place_rect(&system, {5, 2}, 500, 1, 1, true, 0));
    EXPECT_FALSE(can_place_rect(&system, {7, 2}, 500, 1, 1, true, 0));  // a linked neighbour
    EXPECT_TRUE(can_place_rect(&system, {9, 2}, 500, 1, 1, true, 0));
    EXPECT_FALSE(can_place_rect(&system, {6, 3}, 500, 2, 1, false, 0));  // the square reaches a wall

    battle::unit::object_params_t params;
    params.system = &system;
    params.record = UnitInfo(kItem);
    params.cell = {2, 2};
    params.id = 77;
    auto item = std::make_shared<battle::unit::litem_t>(params);
    index.add(item);
    EXPECT_FALSE(can_place_rect(&system, {2, 2}, kItem, 1, 6, false, 0));
    EXPECT_TRUE(can_place_rect(&system, {2, 2}, kItem, 1, 6, false, item->id));
    EXPECT_TRUE(can_place_rect(&system, {2, 2}, 500, 1, 1, false, 0));  // units ignore floor objects
    EXPECT_TRUE(can_place_rect(&system, {2, 2}, 500, 1, 0, false, 0));  // other kinds: the floor only
}

TEST_F(PlacementTest, SearchesWalkTheSpiral) {
    RoomFloor();
    auto enemy = Enemy({2, 2});
    battle::logic::placement_params_t params{500, 1, 1, false, &system};
    // From the occupied cell facing east, the first placeable offset is the front.
    auto found = battle::logic::find_placeable_cell_near({2, 2}, 2, params, 0, std::nullopt, 0);
    EXPECT_TRUE(found.found);
    EXPECT_EQ(found.cell, (cell_t{3, 2}));
    // With a target point, the nearest of the first ring wins.
    found = battle::logic::find_placeable_cell_near({2, 2}, 2, params, 0, stratum::float2_t{0.0f, 4.0f}, 0);
    EXPECT_EQ(found.cell, (cell_t{1, 3}));
    // A start inside a wall block: nothing within the first ring, the outer rings.
    found = battle::logic::find_placeable_cell_near({8, 4}, 0, params, 1, stratum::float2_t{8.0f, 4.0f}, 0);
    EXPECT_TRUE(found.found);
    EXPECT_EQ(found.cell, (cell_t{8, 2}));
    found = battle::logic::find_placeable_cell_near({40, 40}, 0, params, 0, std::nullopt, 0);
    EXPECT_FALSE(found.found);
    EXPECT_EQ(found.cell, (cell_t{40, 40}));
    enemy->set_dir(4);
    EXPECT_EQ(battle::logic::find_cell_near_for(*enemy, {2, 2}).cell, (cell_t{2, 3}));
}

TEST_F(PlacementTest, DirectionInputSlidesAlongWallsButNotPastEnemies) {
    DrawFloor({
        "#######",
        "#1111.#",
        "#1111##",
        "#1111##",
        "#######",
    });
    auto player = Player({2, 2});
    using battle::logic::resolve_move_direction;
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kEast = 3.14159265f / 2;
    EXPECT_EQ(resolve_move_direction(*player, 2, kNaN), 2);
    EXPECT_EQ(resolve_move_direction(*player, 8, kNaN), -1);
    // Pressing north against the top wall: the stick's side picks the sidestep.
    player->place_at({2, 1});
    EXPECT_EQ(resolve_move_direction(*player, 0, kEast), 2);
    EXPECT_EQ(resolve_move_direction(*player, 0, -kEast), 6);
    EXPECT_EQ(resolve_move_direction(*player, 0, 0.01f), -1);  // within a degree: no sidestep
    // Pressing north-east at the top wall: only east is open.
    EXPECT_EQ(resolve_move_direction(*player, 1, kNaN), 2);
    // The corridor cell (5, 1) cannot be reached diagonally past the wall (5, 2);
    // only north is open.
    player->place_at({4, 2});
    EXPECT_EQ(resolve_move_direction(*player, 1, kNaN), 0);
    // An enemy ahead is never slid past.
    player->place_at({2, 1});
    auto enemy = Enemy({2, 0});
    EXPECT_EQ(resolve_move_direction(*player, 0, kEast), -1);
    system.units.erase(enemy->id);

    // Both sides open and no stick: the side whose cell kind differs from the own
    // cell's (a corridor cell leads into the room).
    DrawFloor({
        "#####",
        "#.###",
        "#.11#",
        "#####",
    });
    player->place_at({1, 2});
    EXPECT_EQ(resolve_move_direction(*player, 1, kNaN), 2);
    player->place_at({2, 2});
    EXPECT_EQ(resolve_move_direction(*player, 7, kNaN), 6);
}

TEST_F(PlacementTest, WarpsPlaceAtTransitAndCompleteForHeldAndHoldingUnits) {
    RoomFloor();
    auto enemy = Enemy({2, 2});
    auto player = Player({5, 1});
    battle::logic::install_warp_service();
    using spot = battle::logic::warping_t::spot_t;
    auto warp = battle::logic::logic_services().make_warping(spot{4, 3, 6}, spot{1, 1, 3}, player, enemy);
    EXPECT_EQ(enemy->area().begin, (cell_t{1, 1}));
    EXPECT_EQ(enemy->dir(), 3);
    warp->complete();
    EXPECT_EQ(enemy->area().begin, (cell_t{4, 3}));
    EXPECT_EQ(enemy->dir(), 6);
    EXPECT_TRUE(warp->mover.expired());
    warp->complete();  // once only: nothing left to move
    EXPECT_EQ(enemy->area().begin, (cell_t{4, 3}));

    // Held: on the holder's top-left cell, facing from the final cell to the
    // holder's centre (due east: 2); on the centre itself the final facing.
    auto valet = Valet({3, 3});
    battle::unit::begin_hold(valet, player);
    auto held = battle::logic::make_warp_placement(spot{2, 1, 7}, spot{1, 1, 0}, player, valet);
    held->complete();
    EXPECT_EQ(valet->area().begin, (cell_t{5, 1}));
    EXPECT_EQ(valet->dir(), 2);
    held = battle::logic::make_warp_placement(spot{5, 1, 7}, spot{1, 1, 0}, player, valet);
    held->complete();
    EXPECT_EQ(valet->dir(), 7);
    // Holding: the hold's recorded cell of the holder, with the final facing.
    player->hug->holder_x = 4;
    player->hug->holder_y = 4;
    auto holding = battle::logic::make_warp_placement(spot{1, 2, 5}, spot{1, 1, 0}, valet, player);
    holding->complete();
    EXPECT_EQ(player->area().begin, (cell_t{4, 4}));
    EXPECT_EQ(player->dir(), 5);

    // An unset facing keeps the unit's own; without a final cell the unit stays at
    // its transit place.
    battle::logic::make_warp_placement(spot{}, spot{2, 2, -1}, player, enemy)->complete();
    EXPECT_EQ(enemy->area().begin, (cell_t{2, 2}));
    EXPECT_EQ(enemy->dir(), 6);

    // A vanished unit changes nothing.
    std::weak_ptr<battle::unit::unit_t> gone;
    {
        auto temp = Enemy({6, 4});
        gone = temp;
        system.units.erase(temp->id);
    }
    battle::logic::make_warp_placement(spot{1, 2, 5}, spot{1, 1, 0}, player, gone)->complete();
}

}  // namespace placement_test
}  // namespace quenlow::battle_testing
