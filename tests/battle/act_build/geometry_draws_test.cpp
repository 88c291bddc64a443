// The builders' geometry (both distance families) and vector directions: tables of
// cases.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "battle/act_build/geometry.h"

namespace quenlow::battle_testing {
namespace geometry_draws_test {

namespace ab = battle::act_build;
using stratum::both_edge_t;
using stratum::cell_t;

both_edge_t R(int32_t l, int32_t t, int32_t r, int32_t b) {
    return {{l, t}, {r, b}};
}
both_edge_t C(int32_t x, int32_t y) {
    return R(x, y, x + 1, y + 1);
}

TEST(ActBuildGeometry, RectangleRelations) {
    struct Case {
        both_edge_t a, b;
        bool overlap, adjacent;
    };
    const Case cases[] = {
        {C(3, 3), C(4, 4), false, true},         // diagonal single cells
        {C(3, 3), C(5, 3), false, false},
        {R(0, 0, 2, 2), C(2, 1), false, true},   // directly right of a 2x2 (x = right)
        {C(2, 1), R(0, 0, 2, 2), false, true},
        {R(0, 0, 2, 2), C(3, 1), false, false},
        {R(0, 0, 2, 2), C(2, 2), false, true},   // the diagonal corner
        {R(0, 0, 2, 2), R(1, 1, 3, 3), true, true},
        {R(0, 0, 2, 2), R(2, 0, 4, 2), false, true},
        {R(0, 0, 2, 2), R(3, 0, 5, 2), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ab::areas_overlap(c.a, c.b), c.overlap) << c.a.begin.x << "," << c.b.begin.x;
        EXPECT_EQ(ab::areas_adjacent(c.a, c.b), c.adjacent) << c.a.begin.x << "," << c.b.begin.x;
    }
}

TEST(ActBuildGeometry, TheTwoDistanceFamiliesMeasureToCorners) {
    // Chebyshev: two diagonal cells are 1 apart; a cell beside the middle of a 5x1
    // rectangle measures to its nearest corner, not 1.
    EXPECT_EQ(ab::area_distance(C(3, 3), C(4, 4)), 1);
    EXPECT_EQ(ab::area_distance(C(2, 1), R(0, 0, 5, 1)), 2);
    EXPECT_EQ(ab::area_distance(R(0, 0, 5, 1), C(2, 1)), 2);
    EXPECT_EQ(ab::corner_distance({2, 2}, R(0, 0, 5, 5)), 2);  // inside, still to a corner
    EXPECT_EQ(ab::area_distance(R(0, 0, 2, 2), R(4, 5, 6, 7)), 4);
    EXPECT_EQ(ab::area_to_cell_distance(C(0, 0), R(3, 1, 5, 3)), 3);
    EXPECT_EQ(ab::area_to_cell_distance(R(0, 0, 2, 2), R(3, 1, 5, 3)), 2);
    EXPECT_EQ(ab::chebyshev_distance({0, 0}, {3, -5}), 5);
    // Manhattan: two single cells; a single cell and a 2x2 to its nearest cell.
    EXPECT_EQ(ab::area_corner_distance(C(0, 0), C(3, -2)), 5);
    EXPECT_EQ(ab::area_corner_distance(C(0, 0), R(2, 2, 4, 4)), 4);
    EXPECT_EQ(ab::area_corner_distance(R(2, 2, 4, 4), C(5, 2)), 2);
    EXPECT_EQ(ab::point_corner_distance({2, 0}, R(0, 0, 5, 1)), 2);
    EXPECT_EQ(ab::area_corner_distance(R(0, 0, 2, 2), R(4, 0, 6, 2)), 3);
    // Unset coordinates give large distances, never a wrapped negative one.
    EXPECT_EQ(ab::chebyshev_distance({INT_MIN, 0}, {INT_MAX, 0}), INT_MAX);
    EXPECT_GT(ab::area_corner_distance(C(INT_MIN, INT_MIN), C(5, 5)), 0);
}

TEST(ActBuildGeometry, CellsNearAndAdjacent) {
    const both_edge_t r = R(2, 2, 4, 4);
    const std::pair<cell_t, bool> near[] = {{{1, 1}, true}, {{4, 4}, true}, {{5, 3}, false},
                                            {{3, 1}, true}, {{1, 5}, false}, {{3, 3}, true}};
    for (const auto& [c, expected] : near) EXPECT_EQ(ab::cell_near_area(r, c), expected) << c.x << "," << c.z;
    EXPECT_TRUE(ab::cells_adjacent({1, 1}, {2, 2}));
    EXPECT_TRUE(ab::cells_adjacent({1, 1}, {1, 1}));
    EXPECT_FALSE(ab::cells_adjacent({1, 1}, {3, 2}));
}

TEST(ActBuildGeometry, VectorsAndSmallRules) {
    // Direction 0 points to -y, clockwise.
    const std::tuple<float, float, int32_t> dirs[] = {{0, -1, 0}, {1, -1, 1}, {1, 0, 2},  {1, 1, 3},  {0, 1, 4},
                                                      {-1, 1, 5}, {-1, 0, 6}, {-1, -1, 7}, {0, 0, -1}, {5, -0.1f, 2}};
    for (const auto& [x, y, d] : dirs) EXPECT_EQ(ab::vector_to_dir8(x, y), d) << x << "," << y;
    EXPECT_FLOAT_EQ(ab::vector_length(3, 4), 5.0f);
    EXPECT_FLOAT_EQ(ab::vector_polar(0, 2).first, 3.14159265f / 2);
    EXPECT_EQ(ab::item_id_alias(0x220000f7), 0x220000f0);
    EXPECT_EQ(ab::item_id_alias(0x220000f6), 0x220000f0);
    EXPECT_EQ(ab::item_id_alias(0x220000f1), 0x220000f1);
}

}  // namespace
}  // namespace quenlow::battle_testing
