// Cells, rectangles and vectors on the floor (both distance families, directions) and
// the range-item id alias: tables of cases.
#include "battle/stratum/area_geometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <tuple>
#include <utility>

#include "battle/ai/special_ranges.h"

namespace quenlow::battle_testing {
namespace area_geometry_test {

namespace st = stratum;
using stratum::both_edge_t;
using stratum::cell_t;

both_edge_t R(int32_t l, int32_t t, int32_t r, int32_t b) {
    return {{l, t}, {r, b}};
}
both_edge_t C(int32_t x, int32_t y) {
    return R(x, y, x + 1, y + 1);
}

TEST(AreaGeometry, RectangleRelations) {
    struct Case {
        both_edge_t a, b;
        bool overlap, adjacent;
    };
    const Case cases[] = {
        {C(3, 3), C(4, 4), false, true},  // diagonal single cells
        {C(3, 3), C(5, 3), false, false},
        {R(0, 0, 2, 2), C(2, 1), false, true},  // directly right of a 2x2 (x = right)
        {C(2, 1), R(0, 0, 2, 2), false, true},
        {R(0, 0, 2, 2), C(3, 1), false, false},
        {R(0, 0, 2, 2), C(2, 2), false, true},  // the diagonal corner
        {R(0, 0, 2, 2), R(1, 1, 3, 3), true, true},
        {R(0, 0, 2, 2), R(2, 0, 4, 2), false, true},
        {R(0, 0, 2, 2), R(3, 0, 5, 2), false, false},
        {R(2, 0, 4, 2), R(0, 0, 2, 2), false, true},  // touching on either x side
        {R(0, 0, 2, 2), R(0, 2, 2, 4), false, true},  // and on either z side
        {R(0, 2, 2, 4), R(0, 0, 2, 2), false, true},
        {R(0, 0, 2, 2), R(1, 2, 4, 4), false, true},
        {R(0, 0, 2, 2), R(2, 2, 4, 4), false, true},  // corner to corner
        {R(0, 0, 2, 2), R(0, 3, 2, 5), false, false},
        {R(0, 3, 2, 5), R(0, 0, 2, 2), false, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(st::areas_overlap(c.a, c.b), c.overlap) << "case " << i;
        EXPECT_EQ(st::areas_adjacent(c.a, c.b), c.adjacent) << "case " << i;
    }
}

TEST(AreaGeometry, TheTwoDistanceFamiliesMeasureToCorners) {
    // Chebyshev: two diagonal cells are 1 apart; a cell beside the middle of a 5x1
    // rectangle measures to its nearest corner, not 1.
    EXPECT_EQ(st::area_distance(C(3, 3), C(4, 4)), 1);
    EXPECT_EQ(st::area_distance(C(2, 1), R(0, 0, 5, 1)), 2);
    EXPECT_EQ(st::area_distance(R(0, 0, 5, 1), C(2, 1)), 2);
    EXPECT_EQ(st::corner_distance({2, 2}, R(0, 0, 5, 5)), 2);  // inside, still to a corner
    // Beside the middle of a 3x3 side the nearer corner counts (a bomb's throw).
    EXPECT_EQ(st::corner_distance({7, 4}, R(5, 5, 6, 6)), 2);
    EXPECT_EQ(st::corner_distance({8, 6}, R(5, 5, 8, 8)), 1);
    EXPECT_EQ(st::corner_distance({6, 9}, R(5, 5, 8, 8)), 2);
    EXPECT_EQ(st::area_distance(R(0, 0, 2, 2), R(4, 5, 6, 7)), 4);
    EXPECT_EQ(st::area_to_cell_distance(C(0, 0), R(3, 1, 5, 3)), 3);
    EXPECT_EQ(st::area_to_cell_distance(R(0, 0, 2, 2), R(3, 1, 5, 3)), 2);
    EXPECT_EQ(st::chebyshev_distance({0, 0}, {3, -5}), 5);
    // Manhattan: two single cells; a single cell and a 2x2 to its nearest cell.
    EXPECT_EQ(st::area_corner_distance(C(0, 0), C(3, -2)), 5);
    EXPECT_EQ(st::area_corner_distance(C(0, 0), R(2, 2, 4, 4)), 4);
    EXPECT_EQ(st::area_corner_distance(R(2, 2, 4, 4), C(5, 2)), 2);
    EXPECT_EQ(st::point_corner_distance({2, 0}, R(0, 0, 5, 1)), 2);
    EXPECT_EQ(st::area_corner_distance(R(0, 0, 2, 2), R(4, 0, 6, 2)), 3);
    // Unset coordinates give large distances, never a wrapped negative one.
    EXPECT_EQ(st::chebyshev_distance({INT_MIN, 0}, {INT_MAX, 0}), INT_MAX);
    EXPECT_GT(st::area_corner_distance(C(INT_MIN, INT_MIN), C(5, 5)), 0);
}

TEST(AreaGeometry, CellsNearAndAdjacent) {
    const both_edge_t r = R(2, 2, 4, 4);
    const std::pair<cell_t, bool> near[] = {{{1, 1}, true}, {{4, 4}, true},  {{5, 3}, false},
                                            {{3, 1}, true}, {{1, 5}, false}, {{3, 3}, true}};
    for (const auto& [c, expected] : near) EXPECT_EQ(st::cell_near_area(r, c), expected) << c.x << "," << c.z;
    EXPECT_TRUE(st::cells_adjacent({1, 1}, {2, 2}));
    EXPECT_TRUE(st::cells_adjacent({1, 1}, {1, 1}));
    EXPECT_FALSE(st::cells_adjacent({1, 1}, {3, 2}));
}

TEST(AreaGeometry, VectorsAndSmallRules) {
    // Direction 0 points to -y, clockwise.
    const std::tuple<float, float, int32_t> dirs[] = {{0, -1, 0}, {1, -1, 1},   {1, 0, 2},  {1, 1, 3},
                                                      {0, 1, 4},  {-1, 1, 5},   {-1, 0, 6}, {-1, -1, 7},
                                                      {0, 0, -1}, {5, -0.1f, 2}};
    for (const auto& [x, y, d] : dirs) EXPECT_EQ(st::vector_to_dir8(x, y), d) << x << "," << y;
    EXPECT_FLOAT_EQ(st::vector_length(3, 4), 5.0f);
    EXPECT_FLOAT_EQ(st::vector_polar(0, 2).first, 3.14159265f / 2);
    EXPECT_EQ(battle::logic::item_id_alias(0x220000f7), 0x220000f0);
    EXPECT_EQ(battle::logic::item_id_alias(0x220000f6), 0x220000f0);
    EXPECT_EQ(battle::logic::item_id_alias(0x220000f1), 0x220000f1);
}

}  // namespace area_geometry_test
}  // namespace quenlow::battle_testing
