// A unit put for a while at the pose the logic recorded for it.
//
// A new actor is built from its unit's cell, area and facing; when the presentation
// runs, the unit may already stand elsewhere. The scope moves the unit to the
// recorded pose and puts the five values back when it ends, by any exit.
#pragma once

#include <cstdint>

#include "battle/base/cells.h"

namespace quenlow::battle::unit {
class unit_t;
}

namespace quenlow::battle::act {

class pose_scope_t {
public:
    pose_scope_t(unit::unit_t& unit, int32_t cell_x, int32_t cell_y, int32_t direction);
    ~pose_scope_t();
    pose_scope_t(const pose_scope_t&) = delete;
    pose_scope_t& operator=(const pose_scope_t&) = delete;

private:
    unit::unit_t& unit_;
    stratum::both_edge_t area_;
    int32_t direction_;
};

}  // namespace quenlow::battle::act
