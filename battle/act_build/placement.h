// The search for a free cell to place a unit along the decision making's square
// spiral. The nearness searches (find_placeable_cell_near by squared distance,
// find_placeable_cell_toward by the larger coordinate difference) are the decision
// making's own, since the lower battle folders search too; the first-accepted search
// of the builders lives here. Without a cell they answer the centre with found
// false; the caller decides.
#pragma once

#include <cstdint>

#include "battle/ai/placement.h"
#include "battle/base/cells.h"

namespace quenlow::battle::unit {
class unit_t;
}

namespace quenlow::battle::act_build {

using logic::placeable_cell_t;
using logic::placement_params_t;

// The first of spiral indexes 0..199 around the centre that the request accepts.
placeable_cell_t find_placeable_cell(stratum::cell_t centre, int32_t dir, const placement_params_t& request);

// The placement request of a unit of its own race and size.
placement_params_t unit_placement_request(const unit::unit_t& unit);

}  // namespace quenlow::battle::act_build
