// The AI's movement steps on drawn floors with seeded engines: approach and chase,
// wander, exit, escape and flee.
#include "battle/ai/approach_steps.h"

#include <gtest/gtest.h>

#include "battle/ai/ai_services.h"
#include "battle/ai/special_ranges.h"
#include "battle/ai/unit_step.h"
#include "battle/ai/wander_steps.h"
#include "battle/base/logic_records.h"
#include "battle/unit/unit.h"
#include "tests/battle/drawn_map.h"
#include "tests/battle/range_fixture.h"

namespace quenlow::battle_testing {
namespace approach_steps_test {

namespace bl = battle::logic;
using stratum::both_edge_t;
using stratum::cell_t;

constexpr int32_t kRing = 80;            // a range of the eight neighbours
constexpr int32_t kClaw = 0x10000050;    // a normal attack over the ring, at foes
constexpr uint32_t kNone = 0xFFFFFFFFu;  // no target cell

both_edge_t Cell(int32_t x, int32_t y) {
    return stratum::one_cell_area({x, y});
}
int32_t G(int32_t x, int32_t y) {
    return stratum::cell_to_grid_no({x, y});
}

// Room 1 with doors east (5, 2) and south (2, 5), a corridor east to room 2's door
// (8, 2), a blind branch down from (6, 2), and a blind end below (2, 5).
DrawnMap TwoRoomsWithBranches() {
    return {{
                "################",
                "#1111####222222#",
                "#1111....222222#",
                "#1111#.##222222#",
                "#1111#.##222222#",
                "##.###.#########",
                "##.###.#########",
                "################",
            },
            {RoomBlock(1, {{2, {5, 2}}, {3, {2, 5}}}), RoomBlock(2, {{0, {8, 2}}})},
            2,
            {{0, 0, 1, 1}, {1, 0, 1, 1}}};
}

class StepsTest : public RangeTest {
protected:
    void SetUp() override {
        RangeTest::SetUp();
        WriteUnits();
        WriteRanges({{kRing, 1, Shape(0, {0, -1, 1, -1, 1, 0, 1, 1, 0, 1, -1, 1, -1, 0, -1, -1})},
                     {bl::kRangeSingleCell, 1, Shape(0, {1, 0, -1, 0})}});
        Table("btMaster", 128, {MasterRecord(500, {{kClaw, 0, 100}}), MasterRecord(600, {{kClaw, 0, 100}})});
        Table("btSkill", 88, {SkillRecord(SkillSpec{kClaw, 2, 0, kRing, 0, {{84, 0x20}}})});
        DrawRooms(TwoRoomsWithBranches());
    }
    void TearDown() override {
        bl::ai_services() = {};
        RangeTest::TearDown();
    }
    void DrawRooms(const DrawnMap& map) {
        system.floor = nullptr;
        floor_.reset();
        floor_ = std::make_unique<stratum::floor_t>(ROGUE::floor_seed_t{1, 2, 3, 4}, nullptr, nullptr, map);
        system.floor = floor_.get();
    }
    void DrawOpen(const std::vector<std::string>& rows) { DrawFloor(rows); }

    battle::act::order_list_t orders;
};

TEST_F(StepsTest, ApproachRanksByDistanceAndStayingWinsATie) {
    DrawOpen({"#######", "#11111#", "#11111#", "#11111#", "#######"});
    auto enemy = Enemy({2, 2});
    enemy->get_ai()->target_cell = 7;
    // Standing at the target's centre: staying ranks best.
    EXPECT_EQ(bl::approach_step(orders, *enemy, 0, 0, 0, {{1, 2}, {4, 3}}), -1);
    EXPECT_TRUE(orders.empty());
    EXPECT_EQ(enemy->get_ai()->target_cell, kNone);
    // A full tie with a neighbour: staying wins; approach_cell counts it as done.
    enemy->place_at({1, 2});
    EXPECT_EQ(bl::approach_step(orders, *enemy, 0, 0, 0, {{1, 2}, {3, 3}}), -1);
    EXPECT_TRUE(bl::approach_cell(orders, *enemy, 0, 0, 0, {1, 2}));
    EXPECT_TRUE(orders.empty());
    // A neighbour nearer the centre beats staying.
    EXPECT_EQ(bl::approach_step(orders, *enemy, 0, 0, 0, {{1, 2}, {4, 3}}), 1);
    EXPECT_EQ(enemy->area().begin, (cell_t{2, 2}));
    EXPECT_EQ(orders.size(), 1u);
    // no_stay with every neighbour walled in: nothing.
    DrawOpen({"###", "#1#", "###"});
    enemy->place_at({1, 1});
    EXPECT_EQ(bl::approach_step(orders, *enemy, 0, 1, 0, Cell(5, 5)), 0);
}

TEST_F(StepsTest, DiagonalsOnlyInRoomsAndCellsOf1015RankLast) {
    struct {
        const char* what;
        char cell;
        int32_t avoid;
        bool marked;
        bool diagonal;
    } cases[] = {
        {"room", '1', 0, false, true},
        {"corridor: orthogonal only", '.', 0, false, false},
        {"room, 1015 avoided", '1', 1, true, false},
        {"room, 1015 not avoided", '1', 0, true, true},
    };
    for (const auto& t : cases) {
        const std::string row = "#" + std::string(5, t.cell) + "#";
        DrawOpen({"#######", row, row, row, "#######"});
        bl::ai_services().any_kind_1015 = [&] { return t.marked; };
        bl::ai_services().kind_1015_in_rect = [](const both_edge_t& r) { return r.begin == cell_t{2, 2}; };
        auto enemy = Enemy({1, 3});
        EXPECT_EQ(bl::approach_step(orders, *enemy, 0, 0, t.avoid, Cell(3, 1)), 1) << t.what;
        const cell_t at = enemy->area().begin;
        EXPECT_EQ(at == (cell_t{2, 2}), t.diagonal) << t.what;
        EXPECT_TRUE(at == (cell_t{1, 2}) || at == (cell_t{2, 3}) || at == (cell_t{2, 2})) << t.what;
        system.units.erase(enemy->id);
    }
}

TEST_F(StepsTest, ChaseWeighsDangerByTheUnitsSide) {
    DrawOpen({"##########", "#11111111#", "#11111111#", "#11111111#", "#11111111#", "##########"});
    // A foe whose claws cover (4, 2) and (4, 3), not (4, 1).
    auto valet = Valet({3, 2});
    auto enemy = Enemy({5, 3});
    EXPECT_GT(bl::chase_step(orders, *valet, 0, 0, 0, true, 0, Cell(6, 2), nullptr), 0);
    EXPECT_EQ(valet->area().begin, (cell_t{4, 1}));  // danger before distance

    valet->place_at({5, 3});
    enemy->place_at({3, 2});
    EXPECT_GT(bl::chase_step(orders, *enemy, 0, 0, 0, true, 0, Cell(6, 2), nullptr), 0);
    EXPECT_EQ(enemy->area().begin, (cell_t{4, 2}));  // the nearest cell, danger only breaks ties
}

TEST_F(StepsTest, ChaseInACorridorBlockedByAHittableUnit) {
    auto enemy = Enemy({6, 2});
    auto player = Player({7, 2});
    bool attack = false;
    EXPECT_EQ(bl::chase_step(orders, *enemy, 0, 1, 1, true, -1, Cell(10, 2), &attack), 0);
    EXPECT_TRUE(attack);
    EXPECT_EQ(enemy->area().begin, (cell_t{6, 2}));
    EXPECT_TRUE(orders.empty());
    // With nobody in the way it walks on.
    player->place_at({12, 3});
    EXPECT_EQ(bl::chase_step(orders, *enemy, 0, 1, 1, true, -1, Cell(10, 2), &attack), 1);
    EXPECT_FALSE(attack);
    EXPECT_EQ(enemy->area().begin, (cell_t{7, 2}));
}

TEST_F(StepsTest, ChaseRoutesOutOfTheRoomAndAlongCorridors) {
    // In room 1, target in room 2: toward the first corridor cell of the route, even
    // with the direct approach switched off.
    bl::ai_services().fixed_unit_cells = [] { return std::vector<int32_t>{}; };
    auto enemy = Enemy({2, 2});
    EXPECT_EQ(bl::chase_step(orders, *enemy, 0, 0, 1, false, 0, Cell(12, 2), nullptr), 1);
    EXPECT_EQ(enemy->area().begin, (cell_t{3, 2}));
    // A fixed unit in the corridor closes the route: nothing without the direct approach.
    bl::ai_services().fixed_unit_cells = [] { return std::vector<int32_t>{G(6, 2)}; };
    EXPECT_EQ(bl::chase_step(orders, *enemy, 0, 0, 1, false, 0, Cell(12, 2), nullptr), 0);
    EXPECT_EQ(bl::chase_step(orders, *enemy, 0, 0, 0, false, 0, Cell(12, 2), nullptr), 1);

    // At the end of the blind branch: along the branch toward the corridor's cell.
    enemy->place_at({6, 6});
    EXPECT_EQ(bl::chase_step(orders, *enemy, 0, 0, 1, false, -1, Cell(7, 2), nullptr), 1);
    EXPECT_EQ(enemy->area().begin, (cell_t{6, 5}));
}

TEST_F(StepsTest, WanderWalksOnAndStepsBackAtADeadEnd) {
    auto enemy = Enemy({6, 3});
    const auto ai = enemy->get_ai();
    ai->target_cell = 7;
    EXPECT_EQ(bl::wander_step(orders, *enemy, 0), 0);  // never moved
    EXPECT_EQ(ai->target_cell, 7u);
    EXPECT_TRUE(orders.empty());

    ai->trail = {G(6, 3), G(6, 4)};  // came up from below
    EXPECT_EQ(bl::wander_step(orders, *enemy, 0), 1);
    EXPECT_EQ(enemy->area().begin, (cell_t{6, 2}));
    EXPECT_EQ(ai->target_cell, kNone);

    enemy->place_at({6, 6});
    ai->trail = {G(6, 6), G(6, 5)};
    EXPECT_EQ(bl::wander_step(orders, *enemy, 0), 1);
    EXPECT_EQ(enemy->area().begin, (cell_t{6, 5}));
    auto blocker = Enemy({6, 4});
    EXPECT_EQ(bl::wander_step(orders, *enemy, 0), 1);  // back into the dead end, the only way
    EXPECT_EQ(enemy->area().begin, (cell_t{6, 6}));
    blocker->place_at({6, 5});
    EXPECT_EQ(bl::wander_step(orders, *enemy, 0), -1);
    EXPECT_EQ(enemy->area().begin, (cell_t{6, 6}));
}

TEST_F(StepsTest, ExitStepKeepsItsExit) {
    auto enemy = Enemy({3, 3});
    const auto ai = enemy->get_ai();
    // No recent exits: a uniform pick among the two.
    Xorshift::xorshift_t<64> copy = ai->engine_a;
    const auto first = Xorshift::uniform_int<uint32_t>(copy, 0, 1);
    const std::vector<int32_t> exits{G(5, 2), G(2, 5)};
    EXPECT_TRUE(bl::exit_step(orders, *enemy, 0, 0));
    const uint32_t chosen = ai->target_cell;
    EXPECT_EQ(chosen, static_cast<uint32_t>(exits[first]));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(bl::exit_step(orders, *enemy, 0, 0));
        EXPECT_EQ(ai->target_cell, chosen);
    }
    // Recent exits: one not used lately wins, whatever the shuffle.
    enemy->place_at({3, 3});
    ai->target_cell = kNone;
    ai->avoid_cells = {G(5, 2)};
    EXPECT_TRUE(bl::exit_step(orders, *enemy, 0, 0));
    EXPECT_EQ(ai->target_cell, static_cast<uint32_t>(G(2, 5)));
    // A target that is no exit of this room is dropped; room 2's single exit is taken
    // without an index draw (only the approach's shuffle moves the engine).
    enemy->place_at({11, 2});
    ai->avoid_cells.clear();
    copy = ai->engine_a;
    std::vector<int> eight(8);
    Xorshift::shuffle_targets(eight.begin(), eight.end(), copy);
    EXPECT_TRUE(bl::exit_step(orders, *enemy, 0, 1));
    EXPECT_EQ(ai->target_cell, static_cast<uint32_t>(G(8, 2)));
    EXPECT_EQ(ai->engine_a.x, copy.x);
    EXPECT_EQ(enemy->area().begin, (cell_t{10, 2}));
    EXPECT_FALSE(bl::exit_step(orders, *enemy, 0, 5));  // no such room
}

TEST_F(StepsTest, EscapeTakesOnlyExitsReachedBeforeThePursuer) {
    auto thief = Enemy({3, 2});
    auto pursuer = Player({4, 3});
    EXPECT_FALSE(bl::escape_exit_step(orders, *thief, 0, 0, *pursuer));
    EXPECT_TRUE(orders.empty());
    pursuer->place_at({1, 1});
    EXPECT_TRUE(bl::escape_exit_step(orders, *thief, 0, 0, *pursuer));
    EXPECT_EQ(thief->area().begin, (cell_t{4, 2}));
    EXPECT_EQ(thief->get_ai()->target_cell, static_cast<uint32_t>(G(5, 2)));
}

TEST_F(StepsTest, FleeRanksByTheFarthestPoint) {
    auto enemy = Enemy({2, 2});
    // The east step is farther from the near point, the west ones from the far one.
    EXPECT_TRUE(bl::flee_step(orders, *enemy, 0, {{1.0f, 2.0f}, {10.0f, 2.0f}}));
    EXPECT_EQ(enemy->area().begin.x, 1);
    EXPECT_FALSE(bl::flee_step(orders, *enemy, 0, {}));
    // In a corridor the distance is Manhattan, so diagonal steps rank first.
    DrawOpen({"#######", "#.....#", "#.....#", "#.....#", "#######"});
    enemy->place_at({3, 2});
    EXPECT_TRUE(bl::flee_step(orders, *enemy, 0, {{3.0f, 2.0f}}));
    EXPECT_NE(enemy->area().begin.x, 3);
    EXPECT_NE(enemy->area().begin.z, 2);
}

TEST_F(StepsTest, FleeFromTheLivingParty) {
    auto player = Player({1, 1});
    auto valet = Valet({4, 4});
    auto dead = Valet({1, 4});
    dead->dead = 1;  // companions of one kind share their HP record
    system.companions.emplace(battle::companion_key_t{false, 0}, valet);
    system.companions.emplace(battle::companion_key_t{false, 1}, dead);
    std::vector<stratum::float2_t> points;
    bl::party_centres(&system, points);
    EXPECT_EQ(points, (std::vector<stratum::float2_t>{{1.0f, 1.0f}, {4.0f, 4.0f}}));

    auto enemy = Enemy({3, 2});
    EXPECT_TRUE(bl::flee_from_party(orders, *enemy, 0, *player));
    EXPECT_NE(enemy->area().begin, (cell_t{3, 2}));
    valet->set_hp(0, false);
    player->set_hp(0, false);
    points.clear();
    bl::party_centres(&system, points);
    EXPECT_TRUE(points.empty());
}

}  // namespace approach_steps_test
}  // namespace quenlow::battle_testing
