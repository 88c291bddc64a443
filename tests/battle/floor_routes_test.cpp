// The floor's way-finding queries: corridor segments and routes through the doors.
#include <gtest/gtest.h>

#include "battle/stratum/floor.h"
#include "tests/battle/battle_fixture.h"
#include "tests/battle/drawn_map.h"

namespace quenlow::battle_testing {
namespace floor_routes_test {

using stratum::grid_no;

grid_no G(int32_t x, int32_t y) {
    return stratum::cell_to_grid_no({x, y});
}

// Three rooms in a row, joined door to door along row 2, and rooms 1 and 3 also by
// a long corridor below.
DrawnMap ThreeRooms() {
    return {{
                "###############",
                "#111##222##333#",
                "#111..222..333#",
                "#111##222##333#",
                "#111##222##333#",
                "##.#########.##",
                "##...........##",
                "###############",
            },
            {RoomBlock(1, {{2, {4, 2}}, {3, {2, 5}}}), RoomBlock(2, {{0, {5, 2}}, {2, {9, 2}}}),
             RoomBlock(3, {{0, {10, 2}}, {3, {12, 5}}})},
            3,
            {{0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}}};
}

class FloorRoutesTest : public FloorTest {
protected:
    void SetUp() override {
        FloorTest::SetUp();
        ASSERT_TRUE(holder.create({1, 2, 3, 4}, nullptr, nullptr, ThreeRooms()));
    }
    stratum::floor_holder_t holder;
};

TEST_F(FloorRoutesTest, PassageSegmentsLieStrictlyBetweenInPathOrder) {
    const stratum::floor_cells_t& cells = *holder.cells;
    const std::vector<grid_no> between{G(4, 6), G(5, 6), G(6, 6), G(7, 6)};
    const auto forward = cells.floor->passage_segment(G(3, 6), G(8, 6));
    EXPECT_TRUE(forward.valid);
    EXPECT_FALSE(forward.reversed);
    EXPECT_EQ(forward.cells, between);
    const auto back = cells.floor->passage_segment(G(8, 6), G(3, 6));
    EXPECT_TRUE(back.valid);
    EXPECT_TRUE(back.reversed);
    EXPECT_EQ(back.cells, between);
    // One cell between them, and none.
    EXPECT_EQ(cells.floor->passage_segment(G(2, 6), G(4, 6)).cells, std::vector<grid_no>{G(3, 6)});
    const auto next = cells.floor->passage_segment(G(2, 6), G(3, 6));
    EXPECT_TRUE(next.valid);
    EXPECT_TRUE(next.cells.empty());
    // Room cells, cells of two corridors, the same cell.
    EXPECT_FALSE(cells.floor->passage_segment(G(1, 2), G(3, 6)).valid);
    EXPECT_FALSE(cells.floor->passage_segment(G(4, 2), G(3, 6)).valid);
    EXPECT_FALSE(cells.floor->passage_segment(G(3, 6), G(3, 6)).valid);
}

TEST_F(FloorRoutesTest, RoutesTakeTheShortestWayAroundAvoidedCells) {
    const stratum::floor_cells_t& cells = *holder.cells;
    // Through the middle room: 13 steps against 20 below.
    EXPECT_EQ(cells.floor_route(G(1, 2), G(12, 2), {}),
              (std::vector<grid_no>{G(1, 2), G(4, 2), G(5, 2), G(9, 2), G(10, 2), G(12, 2)}));
    // A unit in the short corridor: the long way below.
    const std::vector<grid_no> long_way{G(1, 2),  G(2, 5),  G(2, 6),  G(3, 6),  G(4, 6),
                                        G(5, 6),  G(6, 6),  G(7, 6),  G(8, 6),  G(9, 6),
                                        G(10, 6), G(11, 6), G(12, 6), G(12, 5), G(12, 2)};
    EXPECT_EQ(cells.floor_route(G(1, 2), G(12, 2), {G(5, 2)}), long_way);
    // From a corridor cell, along it to the nearer end.
    EXPECT_EQ(cells.floor_route(G(9, 6), G(13, 3), {}),
              (std::vector<grid_no>{G(9, 6), G(10, 6), G(11, 6), G(12, 6), G(12, 5), G(13, 3)}));
    // Within one corridor, straight; a unit on the goal itself does not block.
    EXPECT_EQ(cells.floor_route(G(9, 6), G(7, 6), {G(7, 6)}),
              (std::vector<grid_no>{G(9, 6), G(8, 6), G(7, 6)}));
    // One room; no way at all; cells outside the floor.
    EXPECT_EQ(cells.floor_route(G(1, 1), G(3, 4), {G(2, 2)}), (std::vector<grid_no>{G(1, 1), G(3, 4)}));
    EXPECT_TRUE(cells.floor_route(G(1, 2), G(12, 2), {G(5, 2), G(6, 6)}).empty());
    EXPECT_TRUE(cells.floor_route(stratum::kNoGridNo, G(12, 2), {}).empty());
}

}  // namespace floor_routes_test
}  // namespace quenlow::battle_testing
