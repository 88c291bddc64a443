/*
 * Turns the pointer's screen position into a floor cell, a direction from the player and a mouse
 * target, and shows the result as markers and debug lines. update_cursor fills the controller's
 * cursor_t, update_mouse_target derives the target fields from its cell, and
 * refresh_target_markers draws from those, so they build on each other in that order. A missing
 * position travels as NaN or as kUnsetCoord, and the comparisons are written to let such values
 * fall through.
 */
#include "battle/screen/cursor_pick.h"

#include <cmath>

#include "battle/ai/reach.h"
#include "battle/screen/controller_helpers.h"
#include "battle/screen/main.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/stratum/grid_marks.h"
#include "battle/system/battle_system.h"
#include "battle/unit/unit.h"
#include "engine/core.h"
#include "engine/debugdraw.h"
#include "engine/has_3d.h"
#include "engine/inputter.h"
#include "graphics/input_info.h"
#include "platform/os/c_numbers.h"

namespace quenlow::battle {

namespace d3d = platform::d3d;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kCellSize = 5.0f;
constexpr int32_t kTargetCursor = 3;
constexpr int32_t kSelfCursor = 2;
constexpr uint32_t kFoeCode = 5;
// How tall a standing figure is drawn, in world units: the dungeon's figures stand a
// cell and a fifth tall, their heads over the cell behind them.
constexpr float kBodyHeight = 6.0f;

// The floor plane, made once.
const d3d::Plane& floor_plane() {
    static const d3d::Plane plane = [] {
        d3d::Plane p;
        d3d::PlaneFromPointNormal(&p, d3d::Vector3{0.0f, 0.0f, 0.0f}, d3d::Vector3{0.0f, 1.0f, 0.0f});
        return p;
    }();
    return plane;
}

// a - b, NaN when either is unset (no cell has been picked yet).
float coord_difference(int32_t a, int32_t b) {
    if (a == stratum::kUnsetCoord || b == stratum::kUnsetCoord) return kNaN;
    // Subtracted in 64 bits, so that coordinates far apart cannot overflow.
    return static_cast<float>(int64_t{a} - int64_t{b});
}

bool same_cell(const stratum::cell_t& a, const stratum::cell_t& b) {
    return a.x == b.x && a.z == b.z;
}

// The end edge is exclusive: an area from 4 to 6 holds cells 4 and 5. An unset coordinate lies in
// no area.
bool inside(const stratum::both_edge_t& r, const stratum::cell_t& c) {
    return c.x != stratum::kUnsetCoord && c.z != stratum::kUnsetCoord && c.x >= r.begin.x && c.x < r.end.x &&
           c.z >= r.begin.z && c.z < r.end.z;
}

// A value as "%g" writes it in the C locale, whatever the process's locale.
std::string number_text(float v) {
    return platform::os::WriteCNumber(static_cast<double>(v));
}

// Appended piece by piece: GCC 12 at -O3 warns of an overlapping copy in the
// operator+ chains that cannot happen.
std::string point_text(const float* v, int n) {
    std::string out = "(";
    for (int i = 0; i < n; ++i) {
        if (i != 0) out += ',';
        out += number_text(v[i]);
    }
    out += ')';
    return out;
}

// The cell index, or -1 when a coordinate lies outside the floor (compared unsigned).
int64_t cell_index(int32_t x, int32_t y) {
    const auto w = static_cast<uint32_t>(stratum::grid_width),
               h = static_cast<uint32_t>(stratum::grid_height);
    // As unsigned, -1 becomes 4294967295, so one comparison catches both negative and too large
    // values. On a grid 10 wide, x 3 and y 2 would give 23.
    if (static_cast<uint32_t>(x) >= w || static_cast<uint32_t>(y) >= h) return -1;
    return static_cast<int64_t>(y) * stratum::grid_width + x;
}

// The line through the screen point: its points at depth 0 and depth 1.
std::array<d3d::Vector3, 2> pointer_line(float x, float y, const d3d::Matrix& combined,
                                         const d3d::Viewport& viewport) {
    const d3d::Vector3 screen[2] = {{x, y, 0.0f}, {x, y, 1.0f}};
    std::array<d3d::Vector3, 2> line;
    // The combined matrix already holds the view and the projection, so it goes in alone and the
    // other two matrices stay null.
    d3d::Vec3UnprojectArray(line.data(), sizeof(d3d::Vector3), screen, sizeof(d3d::Vector3), &viewport,
                            nullptr, nullptr, &combined, 2);
    return line;
}

// The world origin is the middle of the floor, and grid rows run against world z. With width 10
// and height 8 the origin maps to x 5 and z 7 - 4 = 3; moving to world z 5 gives row 2.
floor_pick_t floor_point(const d3d::Vector3& at, int32_t width, int32_t height) {
    floor_pick_t pick;
    pick.world = {at.x, at.y, at.z};
    pick.grid = {at.x / kCellSize + static_cast<float>(width) * 0.5f,
                 static_cast<float>(height - 1) - (at.z / kCellSize + static_cast<float>(height) * 0.5f)};
    pick.cell = stratum::float2_to_cell({pick.grid[0], pick.grid[1]});
    return pick;
}

// The floor's point under a point in cell units.
d3d::Vector3 grid_point_world(const stratum::float2_t& grid, int32_t width, int32_t height) {
    return {(grid.x - static_cast<float>(width) * 0.5f) * kCellSize, 0.0f,
            (static_cast<float>(height - 1) - grid.z - static_cast<float>(height) * 0.5f) * kCellSize};
}

d3d::Vector3 floor_hit(const std::array<d3d::Vector3, 2>& line) {
    d3d::Vector3 at;
    // A line parallel to the floor has no intersection; its far point stands in, so the pick still
    // has a position.
    if (d3d::PlaneIntersectLine(&at, floor_plane(), line[0], line[1]) == nullptr) at = line[1];
    return at;
}

}  // namespace

floor_pick_t pick_floor(float x, float y, const d3d::Matrix& combined, const d3d::Viewport& viewport,
                        int32_t width, int32_t height) {
    return floor_point(floor_hit(pointer_line(x, y, combined, viewport)), width, height);
}

// Treats each body as an upright panel through its centre, turned to face the pointer's line, and
// takes the nearest one the line meets before the floor. If none is met, the plain floor pick is
// returned.
floor_pick_t pick_under_pointer(float x, float y, const d3d::Matrix& combined, const d3d::Viewport& viewport,
                                int32_t width, int32_t height,
                                const std::vector<stratum::both_edge_t>& bodies) {
    const std::array<d3d::Vector3, 2> line = pointer_line(x, y, combined, viewport);
    const d3d::Vector3 floor_at = floor_hit(line);
    const floor_pick_t floor = floor_point(floor_at, width, height);
    // The line's course from the near point, and the panels' facing: across the
    // line's course over the floor.
    const float dx = line[1].x - line[0].x, dy = line[1].y - line[0].y, dz = line[1].z - line[0].z;
    const float run = std::sqrt(dx * dx + dz * dz);
    // A line straight up or down has no course to face, and a level one never comes down to the
    // floor. The negated test also sends a NaN run here, which dividing by it would spread
    // further.
    if (!(run > 0.0f) || !(dy != 0.0f)) return floor;
    const float nx = dx / run, nz = dz / run;
    // Only what stands in front of the floor's point can hide it.
    float nearest = (floor_at.y - line[0].y) / dy;
    // Places on the line are measured by t, 0 at the near point and 1 at the far one. With heights
    // 20 and -20 the floor is met at t 0.5. A panel at 0.4 is crossed at height 4 and can be hit;
    // one at 0.3 is crossed at height 8, above the body.
    const stratum::both_edge_t* hit = nullptr;
    for (const stratum::both_edge_t& body : bodies) {
        // The floor point already lies on this body, so it needs no panel; another body in front
        // can still win.
        if (inside(body, floor.cell)) continue;
        const d3d::Vector3 c = grid_point_world(stratum::grid_area_center(body), width, height);
        const float t = ((c.x - line[0].x) * nx + (c.z - line[0].z) * nz) / run;
        if (!(t < nearest)) continue;
        const float up = line[0].y + t * dy;
        // The sideways distance from the panel's middle, at right angles to the course. A body one
        // cell wide accepts up to 2.5 to either side.
        const float across = (line[0].x + t * dx - c.x) * nz - (line[0].z + t * dz - c.z) * nx;
        const float half = static_cast<float>(body.end.x - body.begin.x) * kCellSize * 0.5f;
        if (!(up >= 0.0f && up <= kBodyHeight && std::fabs(across) <= half)) continue;
        // Lowering the limit makes a later body count only if it stands nearer still, so the order
        // of the list matters only on a tie.
        nearest = t;
        hit = &body;
    }
    if (hit == nullptr) return floor;
    const stratum::float2_t centre = stratum::grid_area_center(*hit);
    const d3d::Vector3 at = grid_point_world(centre, width, height);
    // A hit on a body reports its centre and its first cell, not the exact point touched, so every
    // spot on the figure gives the same pick.
    floor_pick_t pick;
    pick.world = {at.x, at.y, at.z};
    pick.grid = {centre.x, centre.z};
    pick.cell = hit->begin;
    return pick;
}

// Derives the offset, angle and direction from the grid position and cell, so those must be
// current. Without a player the direction is -1, which direction_name writes as "Unknown".
void aim_cursor(cursor_t& cursor, const stratum::both_edge_t* player_area) {
    if (player_area == nullptr) {
        cursor.player_centre = {kNaN, kNaN};
        cursor.offset = {0.0f, 0.0f};
        cursor.offset_cells = {0, 0};
        cursor.angle = kNaN;
        cursor.direction = -1;
        return;
    }
    const stratum::float2_t centre = stratum::grid_area_center(*player_area);
    cursor.player_centre = {centre.x, centre.z};
    cursor.offset = {cursor.grid[0] - centre.x, cursor.grid[1] - centre.z};
    const stratum::cell_t rounded = stratum::float2_to_cell({cursor.offset[0], cursor.offset[1]});
    cursor.offset_cells = {rounded.x, rounded.z};
    const stratum::cell_t& top_left = player_area->begin;
    // Away from the player's first cell the angle runs from cell to cell: from (5,4) to (7,4) it
    // is taken from (2,0). On that cell the difference would be zero, so the finer offset from the
    // centre decides instead.
    if (!same_cell(cursor.cell, top_left)) {
        const float dx = coord_difference(cursor.cell.x, top_left.x);
        const float dy = coord_difference(cursor.cell.z, top_left.z);
        cursor.angle = stratum::vector2_angle(dx, dy);
    } else {
        cursor.angle = stratum::vector2_angle(cursor.offset[0], cursor.offset[1]);
    }
    cursor.direction = stratum::angle_to_direction(cursor.angle);
}

// Without pointer data in the frame the last screen position is kept, but the pick is made anew,
// since the view and the units may have moved under it.
void update_cursor(main_t& controller, const inputter::state_t& frame) {
    cursor_t& cursor = controller.cursor;
    battle_system_t& system = *controller.system;
    const auto& projection = system.layer().scene_projection();
    if (frame.cursor != nullptr) {
        const auto& pointer = frame.cursor->cursor;
        cursor.captured = pointer.inside;
        const auto w = static_cast<float>(projection.viewport.width);
        const auto h = static_cast<float>(projection.viewport.height);
        // A pointer reported as inside counts without a look at the viewport; otherwise the right
        // and bottom edges are already outside.
        cursor.in_window =
            pointer.inside || (pointer.x >= 0.0f && pointer.x < w && pointer.y >= 0.0f && pointer.y < h);
        cursor.screen = {pointer.x, pointer.y};
    }
    const int32_t width = system.floor != nullptr ? system.floor->width : stratum::grid_width;
    const int32_t height = system.floor != nullptr ? system.floor->height : stratum::grid_height;
    // Before the first view is applied there is nothing to pick through.
    const float x = projection.projection_known ? cursor.screen[0] : kNaN;
    // The figures drawn over the floor, hidden ones and carried ones (drawn with their
    // carrier) left out.
    std::vector<stratum::both_edge_t> bodies;
    for (const auto& [id, unit] : system.units)
        if (unit && !unit->is_actor_hidden() && !unit->held_by()) bodies.push_back(unit->area());
    const floor_pick_t pick = pick_under_pointer(x, cursor.screen[1], projection.view_projection,
                                                 projection.viewport, width, height, bodies);
    cursor.world = pick.world;
    cursor.grid = pick.grid;
    cursor.cell = pick.cell;
    const auto player = system.get_active_player();
    aim_cursor(cursor, player ? &player->area() : nullptr);
}

// Picks the player when the pointer is on the player's area, or else a unit that the occupant
// search finds for the attack range cells. target_rect takes the unit's whole area, so a large
// unit is framed as one.
void update_mouse_target(main_t& controller) {
    const cursor_t& cursor = controller.cursor;
    // The mouse is out of use while keys and pads drive, and while the cursor is
    // outside the window.
    if (!cursor.in_window || !core::in_mouse_mode()) {
        controller.target_valid = false;
        return;
    }
    // The range and occupant search is done only when the cell changes; a pointer resting on one
    // cell keeps the earlier answer.
    if (same_cell(cursor.cell, controller.target_cursor_cell)) return;
    controller.target_cursor_cell = cursor.cell;
    const auto player = controller.system->get_active_player();
    if (!player) {
        controller.target_valid = false;
        return;
    }
    if (inside(player->area(), cursor.cell)) {
        controller.target_valid = true;
        controller.target_is_player = true;
        controller.target_rect = player->area();
        return;
    }
    const logic::cell_list_t cells = logic::attack_range_cells(*player);
    const logic::unit_ptr_t found =
        logic::cell_occupant_hit(cursor.cell, *player, kFoeCode, true, cells, 0, nullptr);
    // An inert unit is no target, just like an empty cell.
    if (!found || found->is_inert()) {
        controller.target_valid = false;
        return;
    }
    controller.target_valid = true;
    controller.target_is_player = false;
    controller.target_rect = found->area();
}

void refresh_target_markers(main_t& controller) {
    // Assumed first and withdrawn only once a direction to the target is found, so every early
    // return leaves it set.
    controller.no_target_look = true;
    if (!controller.ready || !controller.no_result || !controller.target_valid) {
        controller.target_markers.clear();
        return;
    }
    // Released only at the end, so that a frame made again stays shown.
    std::vector<std::shared_ptr<void>> old = std::move(controller.target_markers);
    controller.target_markers.clear();
    if (controller.system->floor != nullptr)
        controller.target_markers.push_back(controller.system->floor->grid_frame(controller.target_rect));
    const auto player = controller.system->get_active_player();
    if (player && !(player->area() == controller.target_rect)) {
        const int32_t dir = direction_to_target(player->area(), controller.target_rect);
        if (dir != -1) {
            const auto& screen = controller.cursor.screen;
            const auto& saved = controller.saved_cursor_position;
            // Turns the player only if the pointer has left the saved position, so a resting mouse
            // does not undo a turn made by other means. Written as a negated equality, the test
            // counts NaN as moved.
            if (!(screen[0] == saved[0]) || !(screen[1] == saved[1])) controller.turn_in_place(dir, true);
            controller.no_target_look = false;
            controller.target_markers.push_back(core::request_cursor(kTargetCursor));
            return;
        }
    }
    // Reached when the target is the player, when there is no player, and when no direction
    // results.
    controller.target_markers.push_back(core::request_cursor(kSelfCursor));
}

// Works from centre to centre, so areas of different sizes are compared fairly. For one-cell areas
// starting at (4,4) and (6,4) the angle is that of (2,0).
int32_t direction_to_target(const stratum::both_edge_t& player_area, const stratum::both_edge_t& target) {
    const stratum::float2_t from = stratum::grid_area_center(player_area);
    const stratum::float2_t to = stratum::grid_area_center(target);
    return stratum::angle_to_direction(stratum::vector2_angle(to.x - from.x, to.z - from.z));
}

// The callbacks keep a plain pointer to the controller and read its state each time they run, so
// the returned handles must not outlive it. Without an overlay the list is empty.
std::vector<std::shared_ptr<void>> register_cursor_texts(main_t& controller) {
    const auto overlay = debugdraw::debug_t::of(*controller.system);
    if (!overlay) return {};
    main_t* owner = &controller;  // the handles live in the controller
    // The text goes through "%s", so a percent sign in it is not read as a format.
    auto put = [](basic_string_t<char>& line, const std::string& text) { line.format("%s", text.c_str()); };
    return {
        overlay->raw_push(
            [owner, put](basic_string_t<char>& line) { put(line, cursor_text(owner->cursor)); }),
        overlay->raw_push([owner, put](basic_string_t<char>& line) { put(line, cursor_cell_text(*owner)); }),
        overlay->raw_push(
            [owner, put](basic_string_t<char>& line) { put(line, cursor_point_text(owner->cursor)); })};
}

std::string cursor_text(const cursor_t& cursor) {
    // The capital letters tell a captured pointer from one that is merely within the viewport.
    std::string out = cursor.captured ? "On Screen" : cursor.in_window ? "on screen" : "OffScreen";
    out += " world";
    out += point_text(cursor.world.data(), 3);
    out += " screen";
    out += point_text(cursor.screen.data(), 2);
    return out;
}

std::string cursor_cell_text(const main_t& controller) {
    const cursor_t& cursor = controller.cursor;
    // The grid numbers are shown 2 lower than the internal ones, so cell 7 reads as 5; an unset
    // coordinate is printed unshifted and stays recognisable.
    auto shown = [](int32_t v) { return std::to_string(v == stratum::kUnsetCoord ? v : v - 2); };
    std::string out = "grid(" + shown(cursor.cell.x) + "," + shown(cursor.cell.z) + ")";
    out += " internal(" + std::to_string(cursor.cell.x) + "," + std::to_string(cursor.cell.z) + ":" +
           std::to_string(cell_index(cursor.cell.x, cursor.cell.z)) + ")";
    out += " offset(" + std::to_string(cursor.offset_cells[0]) + "," +
           std::to_string(cursor.offset_cells[1]) + ")";
    out += " dir(" + direction_name(cursor.direction) + ")";
    const system_t& turn = *controller.system;
    out += " turn(" + std::to_string(turn.turn_number) + ":" + std::to_string(turn.step_count) + ":" +
           std::to_string(turn.condition_advance_count);
    // The blocked count appears only when it is nonzero, as in "turn(3:4:1-2)".
    if (turn.blocked_advance_count != 0) out += "-" + std::to_string(turn.blocked_advance_count);
    return out + ")";
}

std::string cursor_point_text(const cursor_t& cursor) {
    const auto number = number_text;
    auto less_two = [&](float v) { return number(std::isnan(v) ? v : v - 2.0f); };
    // The index comes from the grid position, not from cursor.cell; for a large body the two can
    // differ, since its pick pairs the centre with the first cell.
    const stratum::cell_t c = stratum::float2_to_cell({cursor.grid[0], cursor.grid[1]});
    std::string out = "grid(" + less_two(cursor.grid[0]) + "," + less_two(cursor.grid[1]) + ")";
    out += " internal(" + number(cursor.grid[0]) + "," + number(cursor.grid[1]) + ":" +
           std::to_string(cell_index(c.x, c.z)) + ")";
    out += " offset" + point_text(cursor.offset.data(), 2);
    // The factor turns radians into degrees, so an angle of 1.5708 is shown as about 90.
    return out + " dir(" + number(cursor.angle * 57.29578f) + ")";
}

}  // namespace quenlow::battle
