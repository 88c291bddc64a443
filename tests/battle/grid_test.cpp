// Cell numbers, rectangles, world positions and directions of the current floor.
#include "battle/stratum/grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quenlow::stratum {
namespace grid_test {

// Checks how cells, cell numbers, float positions, world positions and the eight directions
// convert into one another on a floor of 21 by 15 cells. The conversions take the floor's size
// from global variables, so the fixture writes that size before a test and puts the previous one
// back afterwards. Bad input is followed through as well: depending on the result type it comes
// out as kNoGridNo, kUnsetCoord, NaN, a zero vector or -1.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class GridTest : public ::testing::Test {
protected:
    void SetUp() override { SetSize(21, 15); }
    void TearDown() override { SetSize(saved_w_, saved_h_); }
    // The cell count must stay the product of the two sides. Both factors are cast first, so the
    // multiplication is unsigned.
    static void SetSize(int32_t w, int32_t h) {
        grid_width = w;
        grid_height = h;
        grid_cell_count = static_cast<uint32_t>(w) * static_cast<uint32_t>(h);
    }

private:
    // Read while the fixture is constructed, which GoogleTest does before SetUp, so these hold the
    // size from before the test.
    int32_t saved_w_ = grid_width, saved_h_ = grid_height;
};

TEST_F(GridTest, CellNumbersRejectEverythingOutsideTheFloor) {
    struct Case {
        cell_t cell;
        int32_t expected;
    };
    // Numbers run row by row: {3, 2} is 2 * 21 + 3 = 45. Column 21 has to be refused as a column,
    // since 0 * 21 + 21 would pass for cell {0, 1}.
    const Case cases[] = {
        {{0, 0}, 0},   {{20, 14}, 21 * 15 - 1}, {{3, 2}, 45},           {{-1, 0}, -1},          {{21, 0}, -1},
        {{0, 15}, -1}, {{0, -1}, -1},           {{kUnsetCoord, 3}, -1}, {{4, kUnsetCoord}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(cell_to_grid_no(c.cell), c.expected) << c.cell.x << "," << c.cell.z;

    EXPECT_EQ(grid_no_to_cell(static_cast<grid_no>(45)), (cell_t{3, 2}));
    EXPECT_EQ(grid_no_to_cell(kNoGridNo), (cell_t{kUnsetCoord, kUnsetCoord}));
    EXPECT_EQ(grid_no_to_cell(static_cast<grid_no>(21 * 15)), (cell_t{kUnsetCoord, kUnsetCoord}));
}

TEST_F(GridTest, BeforeAnyFloorNothingIsACell) {
    SetSize(0, 0);
    EXPECT_EQ(cell_to_grid_no({0, 0}), kNoGridNo);
    EXPECT_EQ(grid_no_to_cell(static_cast<grid_no>(0)), (cell_t{kUnsetCoord, kUnsetCoord}));
}

TEST_F(GridTest, FloatPositionsRoundHalfToEven) {
    EXPECT_EQ(float2_to_cell({2.5f, -0.5f}), (cell_t{2, 0}));
    EXPECT_EQ(float2_to_cell({3.5f, -2.5f}), (cell_t{4, -2}));
    // The axes are converted separately: NaN unsets x while z still rounds to 3. The 3e9 below
    // lies beyond int32_t.
    EXPECT_EQ(float2_to_cell({kNaN, 3.4f}), (cell_t{kUnsetCoord, 3}));
    EXPECT_EQ(float2_to_cell({3e9f, -3e9f}), (cell_t{kUnsetCoord, kUnsetCoord}));
    EXPECT_EQ(position_to_grid_no({2.4f, 1.6f}), static_cast<grid_no>(2 * 21 + 2));
    const float2_t f = cell_to_float2({kUnsetCoord, 7});
    EXPECT_TRUE(std::isnan(f.x));
    EXPECT_EQ(f.z, 7.0f);
}

TEST_F(GridTest, AreaCentres) {
    // The second corner is exclusive: columns 2 to 4 and row 3 are covered, so the centre is (3,
    // 3).
    EXPECT_EQ(grid_area_center({{2, 3}, {5, 4}}), (float2_t{3.0f, 3.0f}));
    EXPECT_EQ(grid_area_center({{6, 1}, {7, 2}}), (float2_t{6.0f, 1.0f}));
    EXPECT_EQ(grid_area_center({{0, 0}, {2, 2}}), (float2_t{0.5f, 0.5f}));
    const float2_t unset = grid_area_center(kUnsetArea);
    EXPECT_TRUE(std::isnan(unset.x) && std::isnan(unset.z));

    const both_edge_t a{{0, 0}, {1, 1}}, b{{4, 0}, {5, 1}};
    EXPECT_EQ(grid_area_pair_center(a, b), (float2_t{2.0f, 0.0f}));
    EXPECT_EQ(grid_area_pair_center(a, a), (float2_t{0.0f, 0.0f}));
}

TEST_F(GridTest, WorldPositionsFlipTheRows) {
    // A cell is 5 world units wide. Column 10 gives 5 * (10 - 10.5) = -2.5; row 7 is first flipped
    // to 14 - 7 = 7 and gives 5 * (7 - 7.5) = -2.5.
    const world3_t mid = cell_to_world3({10, 7});
    EXPECT_FLOAT_EQ(mid.x, -2.5f);
    EXPECT_FLOAT_EQ(mid.z, -2.5f);
    const world3_t corner = cell_to_world3(grid_no_to_cell(static_cast<grid_no>(0)));
    EXPECT_FLOAT_EQ(corner.x, -52.5f);
    EXPECT_FLOAT_EQ(corner.z, 32.5f);
    EXPECT_EQ(corner.y, 0.0f);

    for (float c : {0.0f, 3.0f, 14.0f}) {
        EXPECT_FLOAT_EQ(world_to_grid_axis(grid_to_world_axis(c, 15, true), 15, true), c);
        EXPECT_FLOAT_EQ(world_to_grid_axis(grid_to_world_axis(c, 21, false), 21, false), c);
    }
    EXPECT_TRUE(std::isnan(grid_to_world_axis(kNaN, 15, true)));
    // A NaN height falls back to 0, whereas a NaN column or row stays NaN.
    EXPECT_EQ(grid_to_world3({10.0f, 7.0f}, kNaN).y, 0.0f);
    EXPECT_EQ(grid_to_world3({10.0f, 7.0f}, 3.0f).y, 3.0f);
    EXPECT_TRUE(std::isnan(cell_to_world3({kUnsetCoord, 0}).x));
}

TEST_F(GridTest, DirectionsAndRotation) {
    EXPECT_EQ(direction_offset(0), (cell_t{0, -1}));
    EXPECT_EQ(direction_offset(3), (cell_t{1, 1}));
    EXPECT_EQ(direction_offset(6), (cell_t{-1, 0}));
    EXPECT_EQ(direction_offset(8), (cell_t{0, 0}));
    EXPECT_EQ(direction_offset(-1), (cell_t{0, 0}));
    EXPECT_FLOAT_EQ(direction_unit_vector(1).x, 1.0f / std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(direction_unit_vector(1).z, -1.0f / std::sqrt(2.0f));
    EXPECT_EQ(direction_unit_vector(2).x, 1.0f);
    EXPECT_EQ(direction_unit_vector(9).x, 0.0f);

    EXPECT_EQ(direction_rotate(7, 1), 0);
    EXPECT_EQ(direction_rotate(0, -9), 7);
    EXPECT_EQ(direction_rotate(8, 0), -1);
    EXPECT_EQ(direction_rotate(-1, 1), -1);
    // The sum 2147483650 does not fit int32_t, so a plain 32-bit addition would overflow; the
    // expected direction is 2.
    EXPECT_EQ(direction_rotate(3, 2147483647), (3 + 2147483647LL) % 8);
}

TEST_F(GridTest, AnglesMapBackToTheirDirections) {
    for (int32_t d = 0; d < 8; ++d) EXPECT_EQ(angle_to_direction(offset_angle(direction_offset(d))), d) << d;
    // Directions are pi/4 apart, so the border between 0 and 1 is pi/8, about 0.3927.
    EXPECT_EQ(angle_to_direction(0.39f), 0);
    EXPECT_EQ(angle_to_direction(0.40f), 1);
    EXPECT_EQ(angle_to_direction(-0.1f), 0);
    EXPECT_EQ(angle_to_direction(kNaN), -1);
    EXPECT_TRUE(std::isnan(offset_angle({0, 0})));
    EXPECT_TRUE(std::isnan(vector2_angle(0.0f, -0.0f)));
}

}  // namespace grid_test
}  // namespace quenlow::stratum
