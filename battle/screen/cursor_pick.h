// What the controller knows of the mouse: the floor point, cell and direction under
// the cursor (the cursor record of main.h), the unit a click would act on, and the
// floor marker and cursor kind that show it.
//
// The pick intersects the whole line through the two unprojected screen points
// with the floor plane, so a cursor above the horizon picks a point behind the
// camera (usually outside the floor); only a line parallel to the floor falls back
// to the far point. Unset values are NaN or the unset cell; every consumer tests
// for them. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/base/cells.h"
#include "platform/d3d/math.h"
#include "platform/d3d/types.h"

namespace quenlow::inputter {
struct state_t;
}

namespace quenlow::battle {

struct cursor_t;
class main_t;
namespace unit {
class unit_t;
}

// The floor under a screen point: the world point, the point in cell units and its
// cell (rounded half to even, unset for NaN). `combined` is the transform from world
// to clip space; the floor is width × height cells of 5 world units.
struct floor_pick_t {
    std::array<float, 3> world{};
    std::array<float, 2> grid{};
    stratum::cell_t cell{};
};
floor_pick_t pick_floor(float x, float y, const platform::d3d::Matrix& combined,
                        const platform::d3d::Viewport& viewport, int32_t width, int32_t height);

// What the pointer is on: a unit stands drawn over the floor behind it, so a pointer
// on a unit's upper body is on that unit, not on the cell behind. A body is an upright
// panel across the unit's cells, through their centre and facing the camera, from the
// floor up to a figure's height; the panel nearest the camera that the pointer's line
// meets before the floor wins, and the pick is then the centre of that unit's cells.
// Otherwise, and for a pointer over a body's own cells, it is the floor's pick.
floor_pick_t pick_under_pointer(float x, float y, const platform::d3d::Matrix& combined,
                                const platform::d3d::Viewport& viewport, int32_t width, int32_t height,
                                const std::vector<stratum::both_edge_t>& bodies);

// Fills the player fields of the record (centre, offsets, angle, direction) from its
// cell and grid point; without a player area they are unset.
void aim_cursor(cursor_t& cursor, const stratum::both_edge_t* player_area);

// One step of the record: the core cursor's point, the pick through the battle's
// last applied view, the aim from the player.
void update_cursor(main_t& controller, const inputter::state_t& frame);

// Recomputes the unit under the cursor when the cursor cell changed.
void update_mouse_target(main_t& controller);
// Rebuilds the target's floor frame and the cursor kind; may turn the player toward
// the target when the mouse moved.
void refresh_target_markers(main_t& controller);
// The direction from the centre of the player's rectangle to the centre of the
// target's (-1 when they share it).
int32_t direction_to_target(const stratum::both_edge_t& player_area, const stratum::both_edge_t& target);

// Registers the three overlay lines of the record with the battle core's developer
// overlay; they show while the returned handles live.
std::vector<std::shared_ptr<void>> register_cursor_texts(main_t& controller);
// The debug overlay lines of the record.
std::string cursor_text(const cursor_t& cursor);
std::string cursor_cell_text(const main_t& controller);
std::string cursor_point_text(const cursor_t& cursor);

}  // namespace quenlow::battle
