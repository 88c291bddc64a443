// The companion registry walks the turn order asks, offered to the builders under
// their own names; the walks themselves live with the units and the decision making.
#pragma once

#include "battle/ai/valet_walks.h"
#include "battle/unit/valet_walk.h"

namespace quenlow::battle::act_build {

using logic::any_valet_in_attack_range;
using unit::any_other_valet_on_cell;
using unit::nearest_valet_distances;

}  // namespace quenlow::battle::act_build
