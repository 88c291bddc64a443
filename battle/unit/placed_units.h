// The units of a map with their cells, in one plain list.
//
// A walk over part of the floor (a range's cells) asks every unit where it stands;
// read through each unit, that is a visit to every unit's object. This list keeps
// each unit's cells beside it, and the units by their cells, and is read again only
// after the map changed or some unit's cells did. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/base/cells.h"
#include "battle/base/unit_map.h"

namespace quenlow::battle::unit {

class unit_t;

struct placed_unit_t {
    int32_t id = 0;
    unit_t* unit = nullptr;
    const std::shared_ptr<unit_t>* held = nullptr;  // the map's own pointer, for a walk that keeps the unit
    stratum::both_edge_t area;
};

// Of the map's units (none empty), in its order, each with its cells, every unit whose cells may meet the
// cells from `low` to `high` (both included): at least each one whose rectangle reaches into that box, read
// as begin <= high and low < end on both axes.
void placed_units_near(const unit_map_t& units, stratum::cell_t low, stratum::cell_t high,
                       std::vector<const placed_unit_t*>& out);

}  // namespace quenlow::battle::unit
