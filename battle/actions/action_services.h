// What the callbacks of the action catalogue need of the decision making above it.
//
// The battle system installs these functions when a battle starts (the decision
// making's own operations); tests install the real ones or fakes. A function that is
// not installed answers the neutral value given beside it. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "battle/base/act_records.h"
#include "battle/base/cells.h"

namespace quenlow::battle {
class system_t;
namespace unit {
class unit_t;
}
}  // namespace quenlow::battle

namespace quenlow::battle::actions {

struct action_services_t {
    // The one-cell step of a unit towards a direction, appending its move order;
    // true when the step counts as taken (false).
    std::function<bool(act::order_list_t& orders, unit::unit_t& unit, int32_t think_mode, int32_t avoid,
                       int32_t dir, bool no_confusion)>
        move_step;

    // ---- placement (the decision making's tests) ----
    // Whether the unit's square may stand with its top-left at the cell; modes 0
    // normal, 1 the player's own movement, 2 the floor alone, 3 strict (false when
    // not installed).
    std::function<bool(const unit::unit_t& unit, int32_t mode, stratum::cell_t cell)> can_place_unit_at;
    // Whether a square of `size` at the cell can receive a unit of the race (false
    // when not installed).
    std::function<bool(const system_t* system, stratum::cell_t cell, int32_t race, int32_t size)>
        can_place_rect;
    // The placeable cell for the unit near a cell, searched along the spiral from the
    // direction; found false when none (or not installed).
    std::function<bool(const unit::unit_t& unit, stratum::cell_t start, int32_t dir, stratum::cell_t& found)>
        find_placeable_cell_near;

    // The skill ids of the battle's deviltry list, in order (empty when not installed).
    std::function<std::vector<int32_t>()> deviltry_skills;
};

inline action_services_t& action_services() {
    static action_services_t services;
    return services;
}

}  // namespace quenlow::battle::actions
