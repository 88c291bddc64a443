/*
 * Translates between cell coordinates, cell numbers, fractional grid positions and world units,
 * and between direction numbers, steps and angles. Unset coordinates turn into NaN on the way to
 * float, pass through the arithmetic unchanged and turn back into the unset value on the way to
 * int, so conversions can be chained without a test between them. Results depend on the grid
 * globals at the time of the call, so the floor's size has to be set first.
 */
#include "battle/stratum/grid.h"

#include <cmath>

#include "olib/float_utils.h"

namespace quenlow::stratum {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kHalfPi = 1.57079632679489661923f;
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kCellWorld = 5.0f;

float coord_to_float(int32_t c) {
    return c == kUnsetCoord ? kNaN : static_cast<float>(c);
}

// Round half to even, then to int; NaN and values that do not fit give the unset value.
int32_t float_to_coord(float f) {
    if (std::isnan(f)) return kUnsetCoord;
    const float r = round_half_even_f(f);
    // 2147483648.0f is the first float past the int32 range; casting it or anything larger would
    // be undefined, so it is excluded while the lower bound itself is allowed.
    if (!(r >= -2147483648.0f && r < 2147483648.0f)) return kUnsetCoord;
    return static_cast<int32_t>(r);
}

// The middle of [first, last] of one axis; NaN when either is unset.
float axis_center(int32_t begin, int32_t end) {
    // Widened so that subtracting 1 from the smallest int32 cannot overflow. For begin 3 and end 7
    // the last cell is 6 and the result 4.5.
    const int64_t last64 = static_cast<int64_t>(end) - 1;
    const float first = coord_to_float(begin);
    const float last = last64 < kUnsetCoord || last64 == kUnsetCoord ? kNaN : static_cast<float>(last64);
    if (first == last) return first;
    return first + (last - first) * 0.5f;
}

float pair_axis(float a, float b) {
    if (a == b) return a;
    return a + (b - a) * 0.5f;
}

}  // namespace

grid_no cell_to_grid_no(cell_t cell) {
    if (static_cast<uint32_t>(cell.x) >= static_cast<uint32_t>(grid_width) ||
        static_cast<uint32_t>(cell.z) >= static_cast<uint32_t>(grid_height))
        return kNoGridNo;
    return static_cast<grid_no>(cell.z * grid_width + cell.x);
}

cell_t grid_no_to_cell(grid_no n) {
    // The width test keeps the division below from dividing by zero. With a width of 10, number 23
    // gives {3, 2}.
    if (static_cast<uint32_t>(n) >= grid_cell_count || grid_width <= 0) return {kUnsetCoord, kUnsetCoord};
    return {static_cast<int32_t>(n) % grid_width, static_cast<int32_t>(n) / grid_width};
}

float2_t cell_to_float2(cell_t cell) {
    return {coord_to_float(cell.x), coord_to_float(cell.z)};
}

cell_t float2_to_cell(float2_t position) {
    return {float_to_coord(position.x), float_to_coord(position.z)};
}

grid_no position_to_grid_no(float2_t position) {
    return cell_to_grid_no(float2_to_cell(position));
}

float2_t grid_area_center(const both_edge_t& area) {
    return {axis_center(area.begin.x, area.end.x), axis_center(area.begin.z, area.end.z)};
}

float2_t grid_area_pair_center(const both_edge_t& a, const both_edge_t& b) {
    const float2_t ca = grid_area_center(a);
    if (a == b) return ca;
    const float2_t cb = grid_area_center(b);
    return {pair_axis(ca.x, cb.x), pair_axis(ca.z, cb.z)};
}

// Cell centres map to world units around the middle of the grid. With size 10, cell 0 gives (0 -
// 5) * 5 = -25 unflipped and (9 - 5) * 5 = 20 flipped.
float grid_to_world_axis(float c, int32_t size, bool flip) {
    if (std::isnan(c)) return c;
    const float s = static_cast<float>(size);
    const float cc = flip ? (s - 1.0f) - c : c;
    return (cc - s * 0.5f) * kCellWorld;
}

// Inverse of grid_to_world_axis: with size 10 and flip, 20 gives v = 5 + 4 = 9 and then 9 - 9 = 0.
float world_to_grid_axis(float w, int32_t size, bool flip) {
    if (std::isnan(w)) return w;
    const float s = static_cast<float>(size);
    const float v = s * 0.5f + w / kCellWorld;
    return flip ? (s - 1.0f) - v : v;
}

world3_t cell_to_world3(cell_t cell) {
    const float2_t f = cell_to_float2(cell);
    return {grid_to_world_axis(f.x, grid_width, false), 0.0f, grid_to_world_axis(f.z, grid_height, true)};
}

world3_t grid_area_center_world(const both_edge_t& area) {
    return grid_to_world3(grid_area_center(area), kNaN);
}

world3_t grid_to_world3(float2_t position, float height) {
    world3_t w{grid_to_world_axis(position.x, grid_width, false), 0.0f,
               grid_to_world_axis(position.z, grid_height, true)};
    if (!std::isnan(height)) w.y = height;
    return w;
}

const cell_t& direction_offset(int32_t d) {
    static const cell_t kOffsets[9] = {{0, -1}, {1, -1}, {1, 0},   {1, 1}, {0, 1},
                                       {-1, 1}, {-1, 0}, {-1, -1}, {0, 0}};
    return kOffsets[static_cast<uint32_t>(d) <= 7 ? d : 8];
}

const float2_t& direction_unit_vector(int32_t d) {
    // Built once on the first call; the table is static, so the returned references stay valid.
    static const float2_t* const kVectors = [] {
        static float2_t table[9];
        const float r = 1.0f / std::sqrt(2.0f);
        for (int i = 0; i < 8; ++i) {
            const cell_t& o = direction_offset(i);
            const float scale = (o.x != 0 && o.z != 0) ? r : 1.0f;
            table[i] = {static_cast<float>(o.x) * scale, static_cast<float>(o.z) * scale};
        }
        table[8] = {0.0f, 0.0f};
        return table;
    }();
    return kVectors[static_cast<uint32_t>(d) <= 7 ? d : 8];
}

int32_t direction_rotate(int32_t d, int32_t steps) {
    if (static_cast<uint32_t>(d) > 7) return -1;
    // The sum is taken in 64 bits so that large steps cannot overflow. From 1 by -3 the remainder
    // is -2, which becomes 6.
    const int64_t r = (static_cast<int64_t>(d) + steps) % 8;
    return static_cast<int32_t>(r < 0 ? r + 8 : r);
}

float offset_angle(cell_t v) {
    return vector2_angle(static_cast<float>(v.x), static_cast<float>(v.z));
}

float vector2_angle(float x, float z) {
    if (x == 0.0f && z == 0.0f) return kNaN;
    // The quarter turn puts zero at the step {0, -1}, direction 0. Results can be negative: {-1,
    // -1} gives -pi/4, which angle_to_direction wraps to 7.
    return std::atan2(z, x) + kHalfPi;
}

int32_t angle_to_direction(float angle) {
    if (std::isnan(angle)) return -1;
    const float wrapped = period_wrap_t{kTwoPi}.wrap_to_period(angle);
    const float steps = round_half_even_f(wrapped * 8.0f / kTwoPi);
    if (std::isnan(steps)) return -1;
    // An angle just under a full turn rounds to 8, which the remainder brings back to 0.
    const int32_t n = static_cast<int32_t>(steps) % 8;
    return n < 0 ? n + 8 : n;
}

}  // namespace quenlow::stratum
