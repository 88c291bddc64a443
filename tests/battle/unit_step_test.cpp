// The one-cell step: its move order, the random walk and the sidestep, the player's
// stop test, the candidate walk, and the move update's memory.
#include "battle/ai/unit_step.h"

#include <gtest/gtest.h>

#include <cmath>

#include "battle/ai/ai_services.h"
#include "battle/logic/services.h"
#include "battle/unit/unit.h"
#include "tests/battle/range_fixture.h"

namespace quenlow::battle_testing {
namespace unit_step_test {

using battle::logic::ai_services;
using battle::logic::move_step;
using stratum::cell_t;

constexpr int32_t kWalker = 510;  // a unit record with a walk of 15 frames
constexpr int32_t kConfused = 0x24000200;
constexpr int32_t kSidestep = 0x24000201;

class UnitStepTest : public RangeTest {
protected:
    void SetUp() override {
        RangeTest::SetUp();
        std::string walker = BattleUnitRecord(kWalker, {80, 10, 10, 10});
        walker[24] = 15;
        Table("btPassive", 48, {Passive(kConfused, 26), Passive(kSidestep, 43)});
        WriteUnits({walker});
        ai_services().walk_engine = [this](int32_t which) -> Xorshift::xorshift_t<32>& {
            return walk[which];
        };
        DrawFloor({
            "##########",
            "#11111111#",
            "#11111111#",
            "#11111111#",
            "#11111111#",
            "#1111#####",
            "#1111#...#",
            "##########",
        });
    }
    void TearDown() override {
        ai_services() = {};
        RangeTest::TearDown();
    }
    const battle::act::move_t& LastMove() { return dynamic_cast<const battle::act::move_t&>(*orders.back()); }

    Xorshift::xorshift_t<32> walk[2] = {Xorshift::xorshift_t<32>{1234567u},
                                        Xorshift::xorshift_t<32>{7654321u}};
    battle::act::order_list_t orders;
};

TEST_F(UnitStepTest, MoveOrderCarriesTheStep) {
    auto enemy = Enemy({3, 3}, 1, battle::unit::kTypeEnemy, kWalker);
    EXPECT_TRUE(move_step(orders, *enemy, 0, 0, 3, false));
    ASSERT_EQ(orders.size(), 1u);
    const auto& m = LastMove();
    EXPECT_EQ(m.unit_id, enemy->id);
    EXPECT_EQ((cell_t{m.x, m.y}), (cell_t{4, 4}));
    EXPECT_EQ(enemy->area().end, (cell_t{5, 5}));
    EXPECT_EQ(m.dir, 3);
    EXPECT_DOUBLE_EQ(m.duration, 0.5);
    EXPECT_FALSE(m.player || m.companion || m.stop);
    EXPECT_EQ(m.code, 0);
    EXPECT_EQ(m.watcher, 0);
    move_step(orders, *enemy, 2, 0, 4, false);
    EXPECT_EQ(LastMove().code, 1);

    // A staying direction moves nothing and leaves a usable facing.
    auto valet = Valet({2, 2});
    valet->set_dir(5);
    for (int32_t dir : {8, -1}) {
        move_step(orders, *valet, 0, 0, dir, false);
        EXPECT_EQ(valet->area().begin, (cell_t{2, 2}));
        EXPECT_EQ(valet->dir(), 5);
        EXPECT_EQ(LastMove().dir, 5);
        EXPECT_TRUE(LastMove().companion);
        EXPECT_TRUE(std::isnan(LastMove().duration));  // no walk length in its record
    }
}

TEST_F(UnitStepTest, RandomWalkAvoidsTheFacingAndMayLoseTheStep) {
    auto enemy = Enemy({7, 6});
    enemy->grant_passive(kConfused, 1);
    enemy->set_dir(2);
    WriteConfig({{31, 1.0}, {32, 1.0}});
    EXPECT_TRUE(move_step(orders, *enemy, 0, 0, 2, false));
    EXPECT_TRUE(orders.empty());  // lost, yet taken
    EXPECT_EQ(enemy->area().begin, (cell_t{7, 6}));

    // In the corridor only east (the facing) and west are open: west is taken.
    WriteConfig({{31, 1.0}, {32, 0.0}});
    move_step(orders, *enemy, 0, 0, 2, false);
    EXPECT_EQ(enemy->area().begin, (cell_t{6, 6}));
    // At the corridor's end facing west, west a wall: the walk keeps the request.
    enemy->place_at({8, 6});
    enemy->set_dir(6);
    move_step(orders, *enemy, 0, 0, 6, false);
    EXPECT_EQ(enemy->area().begin, (cell_t{7, 6}));
    // Without the first chance, or with no_confusion, the request stands.
    enemy->set_dir(2);
    move_step(orders, *enemy, 0, 0, 2, true);
    EXPECT_EQ(enemy->area().begin, (cell_t{8, 6}));
    WriteConfig({{31, 0.0}});
    enemy->place_at({7, 6});
    move_step(orders, *enemy, 0, 0, 2, false);
    EXPECT_EQ(enemy->area().begin, (cell_t{8, 6}));
}

TEST_F(UnitStepTest, SidestepTurnsByOneDirectionWhereAllowed) {
    auto enemy = Enemy({1, 4});
    enemy->grant_passive(kSidestep, 1);
    // Mode 1 always sidesteps; north-west is a wall, so north-east.
    for (int i = 0; i < 4; ++i) {
        enemy->place_at({1, 4});
        move_step(orders, *enemy, 1, 0, 0, false);
        EXPECT_EQ(enemy->area().begin, (cell_t{2, 3})) << i;
    }
    enemy->place_at({1, 4});
    move_step(orders, *enemy, 2, 0, 0, false);  // extra actions never sidestep
    EXPECT_EQ(enemy->area().begin, (cell_t{1, 3}));
    // Confusion switched off still sidesteps.
    enemy->grant_passive(kConfused, 1);
    enemy->place_at({1, 4});
    move_step(orders, *enemy, 1, 0, 0, true);
    EXPECT_EQ(enemy->area().begin, (cell_t{2, 3}));

    // Cells of kind-1015 objects are avoided when asked to.
    enemy->remove_passive(kConfused);
    ai_services().any_kind_1015 = [] { return true; };
    ai_services().kind_1015_in_rect = [](const stratum::both_edge_t& r) { return r.begin == cell_t{4, 3}; };
    enemy->place_at({3, 4});
    move_step(orders, *enemy, 1, 1, 0, false);
    EXPECT_EQ(enemy->area().begin, (cell_t{2, 3}));

    // A companion keeps next to the player, else takes the request.
    auto player = Player({5, 1});
    auto valet = Valet({5, 4});
    valet->grant_passive(kSidestep, 1);
    move_step(orders, *valet, 1, 0, 0, false);
    EXPECT_EQ(valet->area().begin, (cell_t{5, 3}));
    valet->place_at({5, 3});
    move_step(orders, *valet, 1, 0, 0, false);
    EXPECT_NE(valet->area().begin, (cell_t{5, 2}));  // (4, 2) and (6, 2) both touch the player
    EXPECT_EQ(valet->area().begin.z, 2);
}

TEST_F(UnitStepTest, PlayerWalkStopsNearEnemiesAndObjects) {
    auto player = Player({2, 2});
    auto enemy = Enemy({5, 3});
    struct {
        const char* what;
        cell_t from;
        int32_t dir;
        bool stop;
    } steps[] = {
        {"far", {1, 1}, 4, false},
        {"within a cell of the new area", {3, 2}, 2, true},
        {"beside the old area only", {6, 4}, 2, true},
    };
    for (const auto& s : steps) {
        player->place_at(s.from);
        move_step(orders, *player, 0, 0, s.dir, false);
        EXPECT_EQ(LastMove().stop, s.stop) << s.what;
        EXPECT_EQ(LastMove().code, 0);
        EXPECT_EQ(LastMove().watcher, player->id);
    }
    // A dead enemy no longer stops the walk.
    enemy->set_hp(0, false);
    player->place_at({3, 2});
    move_step(orders, *player, 0, 0, 2, false);
    EXPECT_FALSE(LastMove().stop);

    // Floor objects: on the new cell, or ahead unless a trap is still hidden.
    battle::unit::object_params_t params;
    params.system = &system;
    params.record = UnitInfo(500);
    params.id = 90;
    params.cell = {2, 5};
    params.trap_ext = 1;
    auto hidden = std::make_shared<battle::unit::ltrap_t>(params);
    index.add(hidden);
    player->place_at({2, 3});
    move_step(orders, *player, 0, 0, 4, false);
    EXPECT_FALSE(LastMove().stop);  // (2, 5) lies ahead, hidden
    hidden->ext = 0;
    index.bump_revision();
    player->place_at({2, 3});
    move_step(orders, *player, 0, 0, 4, false);
    EXPECT_TRUE(LastMove().stop);
    player->place_at({2, 4});
    move_step(orders, *player, 0, 0, 4, false);
    EXPECT_TRUE(LastMove().stop);  // standing on it

    // The skip option lets nothing stop; a pending screen sequence reports code 2.
    ai_services().skip_enabled = [] { return true; };
    player->place_at({2, 4});
    move_step(orders, *player, 0, 0, 4, false);
    EXPECT_FALSE(LastMove().stop);
    ai_services().skip_enabled = nullptr;
    ai_services().screen_has_pending = [] { return true; };
    player->place_at({2, 4});
    move_step(orders, *player, 0, 0, 4, false);
    EXPECT_FALSE(LastMove().stop);
    EXPECT_EQ(LastMove().code, 2);
}

TEST_F(UnitStepTest, CandidateWalkAndNeighbours) {
    using battle::logic::neighbour_cell;
    const auto edge = neighbour_cell({0, 3}, 6);
    EXPECT_EQ(edge.index, -1);
    EXPECT_EQ(neighbour_cell({0, 0}, 0).index, -1);
    const auto east = neighbour_cell({2, 3}, 2);
    EXPECT_EQ((cell_t{east.x, east.y}), (cell_t{3, 3}));
    EXPECT_EQ(east.index, 3 * 10 + 3);
    EXPECT_EQ(neighbour_cell({2, 3}, -1).index, 3 * 10 + 2);

    auto enemy = Enemy({3, 3});
    const auto engine_before = enemy->get_ai()->engine_a.x;
    const auto cells = battle::logic::shuffled_neighbour_cells(*enemy);
    ASSERT_EQ(cells.size(), 8u);
    std::set<int32_t> dirs;
    for (const auto& c : cells) dirs.insert(c.direction);
    EXPECT_EQ(dirs.size(), 8u);
    EXPECT_NE(enemy->get_ai()->engine_a.x, engine_before);

    std::vector<battle::logic::neighbour_cell_t> list{neighbour_cell({3, 3}, 0), neighbour_cell({3, 3}, 4)};
    enemy->place_at({1, 1});  // north is a wall: south is taken
    list = {neighbour_cell({1, 1}, 0), neighbour_cell({1, 1}, 4)};
    EXPECT_EQ(battle::logic::try_cells_ex(orders, *enemy, 0, 0, list, 0), 1);
    EXPECT_EQ(enemy->area().begin, (cell_t{1, 2}));
    list.insert(list.begin(), neighbour_cell({1, 2}, -1));
    EXPECT_EQ(battle::logic::try_cells_ex(orders, *enemy, 0, 0, list, 0), -1);
    EXPECT_EQ(enemy->area().begin, (cell_t{1, 2}));
    EXPECT_FALSE(battle::logic::try_cells(orders, *enemy, 0, {neighbour_cell({1, 2}, 6)}));
}

TEST_F(UnitStepTest, AiShuffleDrawsAsDefined) {
    // j for i = 1..n-1 from the engine's 32-bit outputs, x mod (i + 1) when accepted.
    std::vector<int32_t> items{0, 1, 2, 3, 4};
    Xorshift::xorshift_t<64> engine{88172645463325252ull};
    Xorshift::xorshift_t<64> copy = engine;
    std::vector<int32_t> expected = items;
    for (size_t i = 1; i < expected.size(); ++i) {
        const uint32_t x = copy();
        const uint32_t k = static_cast<uint32_t>(i + 1);
        ASSERT_LT(x / k, 0xFFFFFFFFu / k);  // no redraw with this seed
        std::swap(expected[i], expected[x % k]);
    }
    Xorshift::shuffle_targets(items.begin(), items.end(), engine);
    EXPECT_EQ(items, expected);
    EXPECT_EQ(engine.x, copy.x);
}

TEST_F(UnitStepTest, MoveUpdateKeepsTrailAndExitAndWakesEnemies) {
    floor_->room_doors = {{stratum::cell_to_grid_no({5, 6})}};
    auto player = Player({4, 6});
    auto record = player->get_log();
    battle::logic::note_cell_change(*player, {4, 5}, {4, 6});
    EXPECT_EQ(record->trail, (battle::logic::cell_memory_t{64, 54}));
    EXPECT_TRUE(record->moved);
    record->moved = false;
    battle::logic::note_cell_change(*player, {4, 6}, {4, 6});
    EXPECT_FALSE(record->moved);
    battle::logic::note_cell_change(*player, {4, 6}, {5, 6});  // onto the room's exit
    EXPECT_EQ(record->trail, (battle::logic::cell_memory_t{65, 64, 54}));
    EXPECT_EQ(player->get_pc()->exit_cell, 65);
    system.turn_number = 7;
    record->trail_restart_turn = 7;
    battle::logic::note_cell_change(*player, {5, 6}, {6, 6});
    EXPECT_EQ(record->trail, (battle::logic::cell_memory_t{66}));
    EXPECT_EQ(record->trail_restart_turn, -1);
    EXPECT_EQ(record->trail_cleared_turn, 7);
    EXPECT_EQ(player->get_pc()->exit_cell, 65);  // a corridor step is no exit

    auto enemy = Enemy({2, 2});
    auto valet = Valet({3, 3});
    std::vector<battle::logic::unit_position_t> before{{valet, valet->area()}, {enemy, enemy->area()}};
    EXPECT_FALSE(battle::logic::wake_enemies_after_moves(system, before));
    enemy->place_at({2, 3});
    EXPECT_TRUE(battle::logic::wake_enemies_after_moves(system, before));
    EXPECT_TRUE(enemy->get_ai()->wake);
    EXPECT_FALSE(valet->get_ai()->wake);
}

}  // namespace unit_step_test
}  // namespace quenlow::battle_testing
