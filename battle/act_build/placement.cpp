/*
 * Builds a placement request from a unit's race, size and system, and searches around a centre
 * cell with fixed values for the remaining arguments.
 */
#include "battle/act_build/placement.h"

#include <optional>

#include "battle/unit/unit.h"

namespace quenlow::battle::act_build {

placeable_cell_t find_placeable_cell(stratum::cell_t centre, int32_t dir, const placement_params_t& request) {
    return logic::find_placeable_cell_near(centre, dir, request, 0, std::nullopt, 0);
}

placement_params_t unit_placement_request(const unit::unit_t& unit) {
    return placement_params_t{unit.race_id(), unit.size, 1, false, unit.system};
}

}  // namespace quenlow::battle::act_build
