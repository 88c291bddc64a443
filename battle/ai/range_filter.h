// Laying a range's offsets onto the floor and filtering them by the range's flags:
// passability, the spread walk outward from the user, walls next to the user, the
// user's room and the connection to the user.
//
// The floor's cells are read through the battle system's current floor; a cell
// outside it reads as a wall that is neither passable nor linked to a room.
// Main thread only.
#pragma once

#include <cstdint>

#include "battle/ai/range_table.h"

namespace quenlow::battle {
class system_t;
}

namespace quenlow::battle::logic {

// A floor cell as the ranges see it.
struct range_floor_cell_t {
    int32_t kind = 1;  // 1: wall
    int32_t link = 0;  // 1-based room, 0: none
    bool passable = false;

    bool corridor() const { return kind != 1 && link == 0; }
};
range_floor_cell_t range_floor_cell(const system_t* system, stratum::cell_t cell);

// The offsets moved onto the footprint's top-left cell, the carried unit's cell
// added (carrying and add_carried 1), then filtered when the record has
// passable_only or spread. The result is in offset order, distance order or (row,
// column) order, depending on the last filter that ran.
cell_list_t filter_range_cells(cell_list_t offsets, const rangeinf_t* record, const system_t* system,
                               const unit::unit_t* user, const stratum::both_edge_t& footprint,
                               int32_t carrying, int32_t add_carried);

// Inserts the top-left cell of the unit the user carries (while still held) into
// the sorted cells, unless it is there.
void add_carried_cell(cell_list_t& cells, const unit::unit_t& user);

}  // namespace quenlow::battle::logic
