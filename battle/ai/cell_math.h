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

inline bool rects_overlap(const stratum::both_edge_t& a, const stratum::both_edge_t& b) {
    return a.begin.x < b.end.x && b.begin.x < a.end.x && a.begin.z < b.end.z && b.begin.z < a.end.z;
}

// The rectangle grown by the margin on every side (a negative margin counts as 0).
inline stratum::both_edge_t grown_rect(const stratum::both_edge_t& r, int32_t margin) {
    const int32_t m = std::max(margin, 0);
    return {{r.begin.x - m, r.begin.z - m}, {r.end.x + m, r.end.z + m}};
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
