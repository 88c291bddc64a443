// Small arithmetic on cells and rectangles shared by the range code.
#pragma once

#include <algorithm>
#include <cstdint>

#include "battle/ai/range_table.h"
#include "battle/stratum/grid.h"

namespace quenlow::battle::logic {

// a + b; unset coordinates wrap instead of overflowing and land on no floor cell.
inline stratum::cell_t offset_cell(stratum::cell_t a, stratum::cell_t b) {
    return {static_cast<int32_t>(static_cast<uint32_t>(a.x) + static_cast<uint32_t>(b.x)),
            static_cast<int32_t>(static_cast<uint32_t>(a.z) + static_cast<uint32_t>(b.z))};
}

inline bool rect_contains(const stratum::both_edge_t& r, stratum::cell_t c) {
    return r.begin.x <= c.x && c.x < r.end.x && r.begin.z <= c.z && c.z < r.end.z;
}

// The rectangle of the cell a cell number names (unset for no cell).
inline stratum::both_edge_t index_cell_rect(int32_t index) {
    return stratum::one_cell_area(stratum::grid_no_to_cell(static_cast<stratum::grid_no>(index)));
}

// The rectangle grown by the margin on every side (a negative margin counts as 0).
inline stratum::both_edge_t grown_rect(const stratum::both_edge_t& r, int32_t margin) {
    const int32_t m = std::max(margin, 0);
    return {{r.begin.x - m, r.begin.z - m}, {r.end.x + m, r.end.z + m}};
}

// The gap between two rectangles along one axis, in cells (0 when they overlap).
inline int64_t axis_gap(int32_t a_begin, int32_t a_end, int32_t b_begin, int32_t b_end) {
    if (a_end <= b_begin) return int64_t{b_begin} - a_end + 1;
    if (b_end <= a_begin) return int64_t{a_begin} - b_end + 1;
    return 0;
}
inline int32_t clamp_to_i32(int64_t v) {
    return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX));
}
// The Chebyshev and the Manhattan distance between two rectangles, 0 when they
// overlap.
inline int32_t area_distance(const stratum::both_edge_t& a, const stratum::both_edge_t& b) {
    return clamp_to_i32(std::max(axis_gap(a.begin.x, a.end.x, b.begin.x, b.end.x),
                                 axis_gap(a.begin.z, a.end.z, b.begin.z, b.end.z)));
}
inline int32_t manhattan_distance(const stratum::both_edge_t& a, const stratum::both_edge_t& b) {
    return clamp_to_i32(axis_gap(a.begin.x, a.end.x, b.begin.x, b.end.x) +
                        axis_gap(a.begin.z, a.end.z, b.begin.z, b.end.z));
}

// The rectangle's cells, row by row.
inline cell_list_t rect_cells(const stratum::both_edge_t& r) {
    cell_list_t cells;
    for (int32_t z = r.begin.z; z < r.end.z; ++z)
        for (int32_t x = r.begin.x; x < r.end.x; ++x) cells.push_back({x, z});
    return cells;
}

// In single precision, as the distance orders of the ranges are defined.
inline float squared_distance(stratum::float2_t a, stratum::float2_t b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}
inline float squared_distance(stratum::cell_t c, stratum::float2_t centre) {
    return squared_distance(stratum::float2_t{static_cast<float>(c.x), static_cast<float>(c.z)}, centre);
}

}  // namespace quenlow::battle::logic
