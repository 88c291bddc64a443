// Cells, rectangles and vectors as the logic, the AI and the builders compare them.
//
// Two distance families live here, named apart: the Chebyshev family (the larger of
// the column and row differences: corner_distance, area_distance,
// area_to_cell_distance, chebyshev_distance) and the Manhattan family (their sum:
// point_corner_distance, area_corner_distance). Both measure a rectangle by its corner
// cells, so a cell inside a large rectangle is not at distance 0. Differences are
// taken in 64 bits, so unset coordinates never overflow.
#pragma once

#include <cstdint>
#include <utility>

#include "battle/base/cells.h"

namespace quenlow::stratum {

// A rectangle of exactly one cell.
bool is_single_cell(const both_edge_t& a);

// ---- relations of rectangles ----
bool areas_overlap(const both_edge_t& a, const both_edge_t& b);
// They overlap or touch, diagonals included.
bool areas_adjacent(const both_edge_t& a, const both_edge_t& b);

// ---- the Chebyshev family ----
// From the cell to the nearest of the rectangle's four corner cells.
int32_t corner_distance(cell_t c, const both_edge_t& r);
// The smallest distance between the corner cells of the two rectangles.
int32_t area_distance(const both_edge_t& a, const both_edge_t& b);
// From a to the top-left cell of b.
int32_t area_to_cell_distance(const both_edge_t& a, const both_edge_t& b);
int32_t chebyshev_distance(cell_t a, cell_t b);
bool cells_adjacent(cell_t a, cell_t b);
// The cell lies in the rectangle or touches it, diagonals included.
bool cell_near_area(const both_edge_t& r, cell_t c);

// ---- the Manhattan family ----
// From the cell to the nearest of the rectangle's four corner cells.
int32_t point_corner_distance(cell_t c, const both_edge_t& r);
int32_t area_corner_distance(const both_edge_t& a, const both_edge_t& b);

// ---- vectors on the floor (x right, y = the row axis) ----
// The direction 0..7 of the vector (0 towards -y, clockwise); -1 for a zero vector.
int32_t vector_to_dir8(float x, float y);
float vector_length(float x, float y);
// {angle atan2(y, x), length}.
std::pair<float, float> vector_polar(float x, float y);

}  // namespace quenlow::stratum
