/*
 * Compares cells and rectangles whose `end` is exclusive, so the last column is `end.x - 1`. The
 * distance functions work on 64-bit helpers and narrow the result only at the end through one
 * clamp. Pairs of single cells are compared directly, while larger rectangles are reduced to their
 * corner cells and the smallest result wins. The vector helpers at the end are independent of this
 * and work in floats.
 */
#include "battle/stratum/area_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "battle/stratum/grid.h"

namespace quenlow::stratum {

namespace {

int64_t abs_diff(int32_t a, int32_t b) {
    const int64_t d = int64_t{a} - int64_t{b};
    return d < 0 ? -d : d;
}

// Only the upper bound is checked, as distances are never negative. The span from the lowest to
// the highest int32 is 4294967295 and comes back as 2147483647.
int32_t clamp_i32(int64_t v) {
    return static_cast<int32_t>(std::min<int64_t>(v, std::numeric_limits<int32_t>::max()));
}

// The four corner cells: (left, top), (left, bottom - 1), (right - 1, top),
// (right - 1, bottom - 1).
std::array<cell_t, 4> corners(const both_edge_t& r) {
    // The subtraction is done unsigned so that an `end` at the lowest int32 wraps instead of
    // overflowing a signed value.
    const int32_t last_x = static_cast<int32_t>(static_cast<uint32_t>(r.end.x) - 1u);
    const int32_t last_z = static_cast<int32_t>(static_cast<uint32_t>(r.end.z) - 1u);
    return {cell_t{r.begin.x, r.begin.z}, cell_t{r.begin.x, last_z}, cell_t{last_x, r.begin.z},
            cell_t{last_x, last_z}};
}

int64_t chebyshev64(cell_t a, cell_t b) {
    return std::max(abs_diff(a.x, b.x), abs_diff(a.z, b.z));
}

int64_t corner_distance64(cell_t c, const both_edge_t& r) {
    int64_t best = std::numeric_limits<int64_t>::max();
    for (const cell_t corner : corners(r)) best = std::min(best, chebyshev64(c, corner));
    return best;
}

// Column and row parts of a sum can be minimised separately, so the four corners need not be
// built. From (0, 0) to a rectangle from (2, 3) to an exclusive end of (5, 6), the columns give 2
// and 4, the rows 3 and 5, and the answer is 2 + 3 = 5.
int64_t point_corner_distance64(cell_t c, const both_edge_t& r) {
    const int64_t dx0 = abs_diff(c.x, r.begin.x);
    const int64_t dx1 = std::llabs(int64_t{c.x} - r.end.x + 1);
    const int64_t dy0 = abs_diff(c.z, r.begin.z);
    const int64_t dy1 = std::llabs(int64_t{c.z} - r.end.z + 1);
    const int64_t dy = std::min(dy0, dy1);
    return std::min(dx1 + dy, dx0 + dy);
}

}  // namespace

bool is_single_cell(const both_edge_t& a) {
    return int64_t{a.begin.x} == int64_t{a.end.x} - 1 && int64_t{a.begin.z} == int64_t{a.end.z} - 1;
}

// Ends are exclusive, so rectangles that merely share an edge do not overlap: columns 0 to 3 and 3
// to 5 fail on 3 < 3.
bool areas_overlap(const both_edge_t& a, const both_edge_t& b) {
    return a.begin.x < b.end.x && b.begin.x < a.end.x && a.begin.z < b.end.z && b.begin.z < a.end.z;
}

bool areas_adjacent(const both_edge_t& a, const both_edge_t& b) {
    const bool a_one = is_single_cell(a);
    const bool b_one = is_single_cell(b);
    if (a_one && b_one) return abs_diff(a.begin.x, b.begin.x) <= 1 && abs_diff(a.begin.z, b.begin.z) <= 1;
    // A single cell against a larger rectangle: within the rectangle grown by one.
    const auto cell_touches = [](cell_t c, const both_edge_t& r) {
        // `r.end` is already one past the last cell, so `<=` includes exactly one column or row of
        // border there, while the begin side needs the explicit - 1.
        return int64_t{r.begin.x} - 1 <= c.x && c.x <= r.end.x && int64_t{r.begin.z} - 1 <= c.z &&
               c.z <= r.end.z;
    };
    if (a_one) return cell_touches(a.begin, b);
    if (b_one) return cell_touches(b.begin, a);
    // The same rule for two larger rectangles: with a's columns ending at 3, a b that begins at 3
    // touches it and one that begins at 4 does not.
    return int64_t{a.begin.x} - 1 < b.end.x && b.begin.x <= a.end.x && int64_t{a.begin.z} - 1 < b.end.z &&
           b.begin.z <= a.end.z;
}

int32_t corner_distance(cell_t c, const both_edge_t& r) {
    return clamp_i32(corner_distance64(c, r));
}

// Overlapping rectangles can still be apart by this measure: a 5 by 5 square at (0, 0) and a 2 by
// 2 square at (1, 1) give 1.
int32_t area_distance(const both_edge_t& a, const both_edge_t& b) {
    const bool a_one = is_single_cell(a);
    const bool b_one = is_single_cell(b);
    if (a_one && b_one) return clamp_i32(chebyshev64(a.begin, b.begin));
    if (a_one) return corner_distance(a.begin, b);
    if (b_one) return corner_distance(b.begin, a);
    int64_t best = std::numeric_limits<int64_t>::max();
    for (const cell_t corner : corners(a)) best = std::min(best, corner_distance64(corner, b));
    return clamp_i32(best);
}

// Not symmetric: the size of b is ignored, so swapping the arguments can change the result.
int32_t area_to_cell_distance(const both_edge_t& a, const both_edge_t& b) {
    if (is_single_cell(a)) return clamp_i32(chebyshev64(b.begin, a.begin));
    return corner_distance(b.begin, a);
}

int32_t chebyshev_distance(cell_t a, cell_t b) {
    return clamp_i32(chebyshev64(a, b));
}

bool cells_adjacent(cell_t a, cell_t b) {
    return abs_diff(a.x, b.x) <= 1 && abs_diff(a.z, b.z) <= 1;
}

bool cell_near_area(const both_edge_t& r, cell_t c) {
    return int64_t{r.begin.x} - 1 <= c.x && c.x < int64_t{r.end.x} + 1 && int64_t{r.begin.z} - 1 <= c.z &&
           c.z < int64_t{r.end.z} + 1;
}

int32_t point_corner_distance(cell_t c, const both_edge_t& r) {
    return clamp_i32(point_corner_distance64(c, r));
}

// For 3 by 3 squares at (0, 0) and (5, 5) the nearest corners are (2, 2) and (5, 5), which gives 6
// here and 3 from `area_distance`.
int32_t area_corner_distance(const both_edge_t& a, const both_edge_t& b) {
    const bool a_one = is_single_cell(a);
    const bool b_one = is_single_cell(b);
    if (a_one && b_one) return clamp_i32(abs_diff(a.begin.x, b.begin.x) + abs_diff(a.begin.z, b.begin.z));
    if (a_one) return point_corner_distance(a.begin, b);
    if (b_one) return point_corner_distance(b.begin, a);
    int64_t best = std::numeric_limits<int64_t>::max();
    for (const cell_t corner : corners(a)) best = std::min(best, point_corner_distance64(corner, b));
    return clamp_i32(best);
}

// The zero test is exact, so even a tiny vector gets a direction. Callers must handle -1 before
// using the result as an index.
int32_t vector_to_dir8(float x, float y) {
    if (x == 0.0f && y == 0.0f) return -1;
    return angle_to_direction(vector2_angle(x, y));
}

float vector_length(float x, float y) {
    return std::sqrt(x * x + y * y);
}

// The angle is in radians, and a zero vector gives an angle and length of 0 rather than a marker
// value.
std::pair<float, float> vector_polar(float x, float y) {
    return {std::atan2(y, x), vector_length(x, y)};
}

}  // namespace quenlow::stratum
