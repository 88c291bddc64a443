// The search for a free cell to place a unit along the decision making's square
// spiral, offered to the builders; the searches are the decision making's own, since
// the lower battle folders search too. Without a cell they answer the centre with
// found false; the caller decides.
#pragma once

#include "battle/ai/placement.h"

namespace quenlow::battle::act_build {

using logic::find_placeable_cell;
using logic::placeable_cell_t;
using logic::placement_params_t;
using logic::unit_placement_request;

}  // namespace quenlow::battle::act_build
