// The one-cell step that every AI move and the player's walk end in, the helpers
// with which the AI turns candidate cells into a step, and the move update's memory
// (the trail, the player's exit cell, the enemies' wake request).
//
// move_step changes the unit's area and facing at once and appends a move order
// for the screen to play later. Two passives disturb the asked direction: effect
// kind 26 a random walk, kind 43 a sidestep of 45 degrees. For the player the step
// decides whether a continuous walk stops here. Main thread only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "battle/base/act_records.h"
#include "battle/base/cells.h"
#include "olib/xorshift.h"

namespace quenlow::battle {
class system_t;
namespace unit {
class unit_t;
}
}  // namespace quenlow::battle

namespace quenlow::battle::logic {

struct unit_position_t;

// A cell next to an origin: direction 0..7, or any other value for the origin
// itself (-1 stands for staying); index -1 outside the floor.
struct neighbour_cell_t {
    int32_t direction = -1;
    int32_t x = 0;
    int32_t y = 0;
    int32_t index = -1;
};
neighbour_cell_t neighbour_cell(stratum::cell_t origin, int32_t dir);
// Directions 0..7 around the unit's top-left cell, shuffled with its engine_a.
std::vector<neighbour_cell_t> shuffled_neighbour_cells(unit::unit_t& unit);

// Think modes: 0 a regular action, 1 a regular action of a unit whose speed state
// is not 0, 2 an extra action (whose steps are tested strictly, mode 3).
inline int32_t step_mode_of(int32_t think_mode) {
    return think_mode == 2 ? 3 : 0;
}

// Moves the unit one cell towards dir (callers test can_step_dir first) and appends
// its move order; answers true, also when a random walk made the unit lose the
// step. avoid 1: the sidestep avoids cells of floor objects of data id 1015.
// no_confusion: no random walk. A direction outside 0..7 moves nothing and keeps the
// facing, so that no later reader meets a facing outside the direction tables.
bool move_step(act::order_list_t& orders, unit::unit_t& unit, int32_t think_mode, int32_t avoid, int32_t dir,
               bool no_confusion);
// Steps to the first cell of the list the unit can step to (1); -1 at a staying
// entry (direction -1) met first; 0 when none.
int32_t try_cells_ex(act::order_list_t& orders, unit::unit_t& unit, int32_t think_mode, int32_t avoid,
                     const std::vector<neighbour_cell_t>& cells, int32_t step_mode);
bool try_cells(act::order_list_t& orders, unit::unit_t& unit, int32_t think_mode,
               const std::vector<neighbour_cell_t>& cells);

// ---- the move update's memory ----
// The unit changed cell: the trail takes the cell left and the cell entered (only
// the entered one, on an emptied trail, when the trail is to restart this turn),
// `moved` is set, and the player stepping from a room onto one of its exits
// remembers that exit. Nothing when the cell is the same.
void note_cell_change(unit::unit_t& unit, stratum::cell_t old_cell, stratum::cell_t new_cell);
// Sets the wake request of every enemy's AI record.
void wake_all_enemies(system_t& system);
// After a skill: wakes every enemy when the player, or another unit of a side, now
// stands on another cell than in the before-list; true when it did.
bool wake_enemies_after_moves(system_t& system, const std::vector<unit_position_t>& before);

}  // namespace quenlow::battle::logic
