// Whether a unit or an object may stand on a rectangle of cells, the one-cell step
// test with its corner rule, the player's direction input with sliding, and the
// square spiral along which every placement search walks.
//
// Placement modes of a unit: 0 normal (the party may trade places with an idle,
// linked companion), 1 the player's own movement (companions never block), 2 the
// floor alone, 3 strict. The tests read the current floor, the battle's unit map
// and floor objects; they change nothing. Main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "battle/ai/range_resolution.h"
#include "battle/ai/range_table.h"
#include "battle/base/cells.h"

namespace quenlow::battle {
class system_t;
}

namespace quenlow::battle::logic {

// The step of a direction 0..7; (kUnsetCoord, kUnsetCoord), outside every floor,
// for any other value.
stratum::cell_t placement_offset(int32_t dir);
// The rectangle moved by the step of a direction (placement_offset).
stratum::both_edge_t moved_rect(const stratum::both_edge_t& rect, int32_t dir);

// ---- rectangles ----
// Every cell of the rectangle can be stood on (a cell outside the floor cannot).
bool rect_passable(const system_t* system, const stratum::both_edge_t& rect);
bool can_place_unit_at(const unit::unit_t& unit, int32_t mode, const stratum::both_edge_t& rect);
// can_place_unit_at with the unit's square moved so that its top-left is the cell.
bool can_place_unit_at_cell(const unit::unit_t& unit, int32_t mode, stratum::cell_t cell);
// The unit may step in dir onto the rectangle: the player places in mode 1, others
// in mode 0 (3 stays strict), and a diagonal step never cuts a wall corner.
bool can_step(const unit::unit_t& unit, int32_t dir, const stratum::both_edge_t& rect, int32_t mode);
bool can_step_dir(const unit::unit_t& unit, int32_t dir, int32_t mode);

// Placement kinds of can_place_rect: 1 a unit, 3 to 11 floor objects.
// Whether a square of `size` cells at `cell` can receive a unit of the race (kind 1)
// or an object; a floor item whose object id is `filter` (0: none) does not count;
// keep_clear keeps the square off room exits and corridor mouths.
bool can_place_rect(const system_t* system, stratum::cell_t cell, int32_t race, int32_t size, int32_t kind,
                    bool keep_clear, int32_t filter);

// ---- the spiral ----
// The n-th offset of the square spiral oriented by dir (8 walks as 0): 0 the centre,
// 1..8 the nearest ring in the facing's table order, then ring k >= 2 clockwise from
// the cell k steps away in dir. (kUnsetCoord, kUnsetCoord) for dir outside 0..8 or
// a negative n.
stratum::cell_t spiral_offset(int32_t n, int32_t dir);
stratum::cell_t spiral_cell(stratum::cell_t centre, int32_t n, int32_t dir);

struct placement_params_t {
    int32_t race = 0;
    int32_t size = 1;
    int32_t kind = 1;
    bool keep_clear = false;
    const system_t* system = nullptr;
};
struct placeable_cell_t {
    stratum::cell_t cell{};
    bool found = false;
};
// The placeable cell near `start`: with a target point and a start index below 9,
// the one of spiral indexes start..8 nearest the point; otherwise, or when none is
// there, the first of the following indexes up to 199. {start, false} when none.
placeable_cell_t find_placeable_cell_near(stratum::cell_t start, int32_t dir,
                                          const placement_params_t& params, int32_t start_index,
                                          std::optional<stratum::float2_t> target, int32_t filter);
// The first of spiral indexes 0..199 around the centre that the request accepts.
placeable_cell_t find_placeable_cell(stratum::cell_t centre, int32_t dir, const placement_params_t& request);
// The placement request of a unit of its own race and size.
placement_params_t unit_placement_request(const unit::unit_t& unit);
// The same search from index 0, the first ring's cell nearest the target by the
// larger of the column and row differences (the first in spiral order on a tie).
placeable_cell_t find_placeable_cell_toward(stratum::cell_t start, int32_t dir, const placement_params_t& params,
                                            std::optional<stratum::float2_t> target);
// The placeable cell near a target cell for the unit's own race, kind and size.
placeable_cell_t find_cell_near_for(const unit::unit_t& unit, stratum::cell_t target);

// ---- the player's direction input ----
// Turns towards the stick's angle by `step` directions when it lies more than one
// degree off the facing `dir` and the unit can move that way (mode 1); else -1.
int32_t turn_towards_angle(float angle, int32_t dir, const unit::unit_t& unit, int32_t step);
// The direction the player walks when pressing dir: dir itself, a slide along a
// wall (never past an enemy), or -1.
int32_t resolve_move_direction(const unit::unit_t& unit, int32_t dir, float stick_angle);

// ---- range helpers ----
// Inserts the rectangle's cells into a list kept sorted by (y, x), skipping cells
// already present.
void add_rect_cells(cell_list_t& list, const stratum::both_edge_t& rect);
// resolve_range with the record's own reach range, the line check of its flags bit
// 38 and no restriction to the normal attack (the AI's evaluation of a record).
range_result_t resolve_range_ex(const info::skillinf_t& record, const unit::unit_t& user, int32_t dir,
                                bool keep_empty, bool any_side, const range_effect_t& effect);

}  // namespace quenlow::battle::logic
