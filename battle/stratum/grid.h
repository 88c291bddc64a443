// Cells, rectangles, world positions and facings of the current floor.
//
// Every battle subsystem names a cell either by its coordinates {x, z} (the row is
// called z in the types) or by its cell number y * grid_width + x. Positions between
// cells are float pairs in cell units, the 3D scene uses world units (5 per cell,
// rows flipped), and facings are the eight directions 0..7 clockwise from the step
// toward the previous row.
//
// The functions are free functions over the three grid globals, which the floor
// object sets when it builds a floor; they stay valid until the next floor. Range
// tests compare as unsigned, so one test rejects negative, unset and past-the-end
// values. Main thread only.
#pragma once

#include <cstdint>
#include <limits>

#include "battle/base/cells.h"
#include "platform/d3d/math.h"

namespace quenlow::stratum {

// The current floor's size; 0 before the first floor. Written only by the floor.
inline int32_t grid_width = 0;
inline int32_t grid_height = 0;
inline uint32_t grid_cell_count = 0;

// A one-cell rectangle at a cell.
inline both_edge_t one_cell_area(cell_t cell) {
    return {cell,
            {static_cast<int32_t>(static_cast<uint32_t>(cell.x) + 1u),
             static_cast<int32_t>(static_cast<uint32_t>(cell.z) + 1u)}};
}
inline constexpr both_edge_t kUnsetArea{{kUnsetCoord, kUnsetCoord}, {kUnsetEnd, kUnsetEnd}};

// A world position: y is the height above the floor plane.
using world3_t = platform::d3d::Vector3;

// ---- cell numbers and coordinates ----
grid_no cell_to_grid_no(cell_t cell);
cell_t grid_no_to_cell(grid_no n);
// Unset members become NaN.
float2_t cell_to_float2(cell_t cell);
// Rounded half to even; NaN or a value that does not fit becomes kUnsetCoord.
cell_t float2_to_cell(float2_t position);
grid_no position_to_grid_no(float2_t position);

// ---- areas ----
// Per axis the middle of first = begin and last = end - 1; NaN for unset members.
float2_t grid_area_center(const both_edge_t& area);
// Halfway between the centres of two rectangles (per axis).
float2_t grid_area_pair_center(const both_edge_t& a, const both_edge_t& b);

// ---- world conversion (5 world units per cell, the row axis flipped) ----
float grid_to_world_axis(float c, int32_t size, bool flip);
float world_to_grid_axis(float w, int32_t size, bool flip);
world3_t cell_to_world3(cell_t cell);
world3_t grid_area_center_world(const both_edge_t& area);
// A NaN height leaves y at 0.
world3_t grid_to_world3(float2_t position, float height);

// ---- directions and angles ----
// The cell step of a direction; {0, 0} outside 0..7.
const cell_t& direction_offset(int32_t d);
// The unit vector of a direction (diagonals scaled by 1/sqrt 2); {0, 0} outside 0..7.
const float2_t& direction_unit_vector(int32_t d);
// -1 when d is not a direction; else d + steps wrapped into 0..7.
int32_t direction_rotate(int32_t d, int32_t steps);
// atan2(z, x) + pi/2 in single precision; NaN for a zero vector.
float offset_angle(cell_t v);
float vector2_angle(float x, float z);
// The nearest of the eight directions; -1 for NaN.
int32_t angle_to_direction(float angle);

}  // namespace quenlow::stratum
