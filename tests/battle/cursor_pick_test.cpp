// The floor pick under a screen point and the direction from the player toward the
// picked cell; the unit a click would act on.
#include "battle/screen/cursor_pick.h"

#include <gtest/gtest.h>

#include <cmath>

#include "battle/ai/special_ranges.h"
#include "battle/screen/main.h"
#include "battle/screen/screen_services.h"
#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_system.h"
#include "battle/unit/create.h"
#include "battle/unit/unit.h"
#include "data/game_data.h"
#include "tests/battle/range_fixture.h"

namespace quenlow::battle_testing {
namespace cursor_pick_test {

namespace d3d = platform::d3d;
using battle::cursor_t;
using stratum::cell_t;

constexpr int32_t kUnset = stratum::kUnsetCoord;

// World to clip with exact binary scales; a 1024 × 1024 viewport. Seen from above:
// screen x follows world x, screen y against world z, depth follows the height.
d3d::Matrix TopDown() {
    d3d::Matrix m;
    m.m[0][0] = 1.0f / 32;
    m.m[2][1] = 1.0f / 32;
    m.m[1][2] = -1.0f / 128;
    m.m[3][2] = 0.5f;
    m.m[3][3] = 1.0f;
    return m;
}
// Seen from the side: depth follows world z, so every screen line runs parallel to
// the floor.
d3d::Matrix Side() {
    d3d::Matrix m;
    m.m[0][0] = 1.0f / 32;
    m.m[1][1] = 1.0f / 32;
    m.m[2][2] = 1.0f / 128;
    m.m[3][2] = 0.5f;
    m.m[3][3] = 1.0f;
    return m;
}
const d3d::Viewport kViewport{0, 0, 1024, 1024, 0.0f, 1.0f};

TEST(CursorPickTest, ScreenPointsPickFloorCells) {
    // world x = screen x / 16 − 32, world z = 32 − screen y / 16; a 10 × 10 floor:
    // grid x = world x / 5 + 5, grid y = 4 − world z / 5; cells round half to even.
    struct Case {
        float x, y;
        float grid_x, grid_y;
        cell_t cell;
    } cases[] = {
        {512, 512, 5.0f, 4.0f, {5, 4}},
        {592, 432, 6.0f, 3.0f, {6, 3}},
        {552, 512, 5.5f, 4.0f, {6, 4}},  // half rounds to the even cell
        {632, 552, 6.5f, 4.5f, {6, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        const battle::floor_pick_t pick = battle::pick_floor(c.x, c.y, TopDown(), kViewport, 10, 10);
        EXPECT_NEAR(pick.world[1], 0.0f, 1e-4f);
        EXPECT_NEAR(pick.grid[0], c.grid_x, 1e-4f);
        EXPECT_NEAR(pick.grid[1], c.grid_y, 1e-4f);
        EXPECT_EQ(pick.cell, c.cell);
    }
    // A cursor not yet seen picks nothing.
    const battle::floor_pick_t none = battle::pick_floor(std::nanf(""), 512, TopDown(), kViewport, 10, 10);
    EXPECT_EQ(none.cell, (cell_t{kUnset, kUnset}));
}

TEST(CursorPickTest, ALineParallelToTheFloorTakesTheFarPoint) {
    const battle::floor_pick_t pick = battle::pick_floor(512, 256, Side(), kViewport, 10, 10);
    // The far point: depth 1 is world z = 64; the height is that of the screen row.
    EXPECT_NEAR(pick.world[2], 64.0f, 1e-3f);
    EXPECT_NEAR(pick.world[1], 16.0f, 1e-3f);
    EXPECT_NEAR(pick.grid[1], 9.0f - (64.0f / 5.0f + 5.0f), 1e-3f);
}

TEST(CursorPickTest, DirectionFromThePlayerTowardTheCursor) {
    const float nan = std::nanf("");
    const stratum::both_edge_t one{{3, 3}, {4, 4}}, two{{3, 3}, {5, 5}};
    struct Case {
        const stratum::both_edge_t* area;
        cell_t cell;
        float grid_x, grid_y;
        int32_t direction;
    } cases[] = {
        {&one, {3, 2}, 3.0f, 2.0f, 0},  // north: toward smaller rows
        {&one, {4, 3}, 4.0f, 3.0f, 2},  // east
        {&one, {2, 4}, 2.0f, 4.0f, 5},  // south-west
        {&one, {3, 3}, 3.3f, 3.0f, 2},  // inside its own cell: the exact offset decides
        {&one, {3, 3}, 3.0f, 2.8f, 0},
        {&one, {3, 3}, 3.0f, 3.0f, -1},  // exactly at the centre
        {&one, {kUnset, kUnset}, nan, nan, -1},
        {&two, {4, 4}, 4.0f, 4.0f, 3},  // a cell of a large player counts from its top-left cell
        {nullptr, {4, 3}, 4.0f, 3.0f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.cell.x << "," << c.cell.z << " " << c.grid_x << "," << c.grid_y);
        cursor_t cursor;
        cursor.cell = c.cell;
        cursor.grid = {c.grid_x, c.grid_y};
        battle::aim_cursor(cursor, c.area);
        EXPECT_EQ(cursor.direction, c.direction);
        if (c.area == nullptr) {
            EXPECT_TRUE(std::isnan(cursor.player_centre[0]));
            EXPECT_EQ(cursor.offset_cells, (std::array<int32_t, 2>{0, 0}));
        }
    }
}

// The unit a click would act on, and the marker and turn that show it.
class MouseTargetTest : public RangeTest {
protected:
    void SetUp() override {
        RangeTest::SetUp();
        // Tables first: the units point into them.
        WriteUnits();
        WriteRanges({{battle::logic::kRangeSingleCell, 1, Shape(0, {1, 0, -1, 0})}});  // the bare hand
        ASSERT_TRUE(battle::btl_initialize(false, true));
        bs = battle::battle_system();
        DrawFloor({
            "#######",
            "#11111#",
            "#11111#",
            "#11111#",
            "#######",
        });
        bs->floor = floor_.get();
        player = battle::unit::create_player(*bs, UnitInfo(400), {3, 2}, 0);
        bs->units.insert_or_assign(player->id, player);
        bs->active_player = player;
        enemy = battle::unit::create_enemy(*bs, UnitInfo(500), {4, 2}, 2, battle::unit::kTypeEnemy, 1);
        bs->units.insert_or_assign(enemy->id, enemy);
        battle::screen_services().now = [] { return 1.0; };
        main = battle::make_main(*bs);
        bs->main = main;
        main->cursor.in_window = true;
        core::enter_mouse_mode();
    }
    void TearDown() override {
        main.reset();
        player.reset();
        enemy.reset();
        bs->floor = nullptr;
        battle::btl_release();
        battle::screen_services() = {};
        core::reset_registry();
        RangeTest::TearDown();
    }
    void Point(cell_t cell) {
        main->cursor.cell = cell;
        battle::update_mouse_target(*main);
    }

    battle::battle_system_t* bs = nullptr;
    std::shared_ptr<battle::unit::player_unit_t> player;
    std::shared_ptr<battle::unit::enemy_unit_t> enemy;
    std::shared_ptr<battle::main_t> main;
};

TEST_F(MouseTargetTest, TheCursorCellPicksTheTargetAndTheMarkerTurnsThePlayer) {
    Point({4, 2});
    EXPECT_TRUE(main->target_valid);
    EXPECT_FALSE(main->target_is_player);
    EXPECT_EQ(main->target_rect, enemy->area());

    // Shown while the screen is ready: the frame and the target cursor, and the
    // player turns toward the enemy once for the cursor's move.
    main->ready = true;
    main->no_result = true;
    main->cursor.screen = {10.0f, 10.0f};
    battle::refresh_target_markers(*main);
    EXPECT_EQ(main->target_markers.size(), 2u);
    EXPECT_FALSE(main->no_target_look);
    EXPECT_EQ(player->dir(), 2);
    player->set_dir(0);  // turned away by a key: the still mouse does not turn it back
    battle::refresh_target_markers(*main);
    EXPECT_EQ(player->dir(), 0);

    Point({3, 2});  // the player's own cell
    EXPECT_TRUE(main->target_valid);
    EXPECT_TRUE(main->target_is_player);
    battle::refresh_target_markers(*main);
    EXPECT_TRUE(main->no_target_look);

    Point({5, 3});  // nobody there
    EXPECT_FALSE(main->target_valid);
    battle::refresh_target_markers(*main);
    EXPECT_TRUE(main->target_markers.empty());

    // The same cell is not searched again; out of the window nothing is a target.
    Point({4, 2});
    enemy->place_at({1, 1});
    Point({4, 2});
    EXPECT_TRUE(main->target_valid);
    main->cursor.in_window = false;
    Point({4, 2});
    EXPECT_FALSE(main->target_valid);
}

// An enemy that came under the resting pointer is shown as the target without
// turning the player; the click turns the player to it first, so the blow hits it.
TEST_F(MouseTargetTest, AClickTurnsThePlayerToTheShownTargetBeforeItAttacks) {
    main->ready = true;
    main->no_result = true;
    main->cursor.screen = {10.0f, 10.0f};
    main->saved_cursor_position = main->cursor.screen;  // the pointer rests
    Point({4, 2});
    battle::refresh_target_markers(*main);
    ASSERT_FALSE(main->no_target_look);
    ASSERT_EQ(player->dir(), 0);

    inputter::state_t frame;
    frame.input_allowed = true;
    main->latch_click.store({0, true, false}, 1.0);
    const battle::command_t command = main->read_command(frame);
    EXPECT_EQ(command.kind, battle::kCommandAttack);
    EXPECT_EQ(player->dir(), 2);

    // A click on an enemy with no target look shown attacks where the player faces.
    player->set_dir(0);
    main->no_target_look = true;
    main->latch_click.store({0, true, false}, 1.0);
    EXPECT_EQ(main->read_command(frame).kind, battle::kCommandAttack);
    EXPECT_EQ(player->dir(), 0);
}

TEST_F(MouseTargetTest, AKeyStepEndsTheMouseTargetUntilTheMouseIsUsedAgain) {
    main->ready = true;
    main->no_result = true;
    Point({3, 2});  // resting on the player: the frame around it
    battle::refresh_target_markers(*main);
    EXPECT_FALSE(main->target_markers.empty());

    // The player steps by key; the pointer that still rests there marks nothing.
    core::leave_mouse_mode();
    main->target_cursor_cell.x = stratum::kUnsetCoord;
    Point({3, 2});
    EXPECT_FALSE(main->target_valid);
    battle::refresh_target_markers(*main);
    EXPECT_TRUE(main->target_markers.empty());

    core::enter_mouse_mode();
    Point({3, 2});
    EXPECT_TRUE(main->target_valid);
}

TEST_F(MouseTargetTest, OverlayLinesShowCellsWithoutTheBorder) {
    battle::cursor_t& cursor = main->cursor;
    cursor.cell = {4, 2};
    cursor.grid = {4.25f, 2.0f};
    battle::aim_cursor(cursor, &player->area());
    bs->blocked_advance_count = 3;
    EXPECT_EQ(battle::cursor_cell_text(*main),
              "grid(2,0) internal(4,2:18) offset(1,0) dir(East) turn(1:1:0-3)");
    EXPECT_EQ(battle::cursor_point_text(cursor), "grid(2.25,0) internal(4.25,2:18) offset(1.25,0) dir(90)");

    // Off the floor: the cell is none, its index -1.
    cursor.cell = {stratum::kUnsetCoord, stratum::kUnsetCoord};
    cursor.grid = {std::nanf(""), std::nanf("")};
    battle::aim_cursor(cursor, &player->area());
    EXPECT_EQ(
        battle::cursor_cell_text(*main),
        "grid(-2147483648,-2147483648) internal(-2147483648,-2147483648:-1) offset(-2147483648,-2147483648) "
        "dir(Unknown) turn(1:1:0-3)");
    EXPECT_EQ(battle::cursor_text(cursor).rfind("on screen world(", 0), 0u);
}

}  // namespace cursor_pick_test
}  // namespace quenlow::battle_testing
