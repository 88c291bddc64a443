// Cells, rectangles and vectors as the builders compare them: the floors' own,
// offered here under the builders' names.
#pragma once

#include "battle/base/cells.h"
#include "battle/stratum/area_geometry.h"

namespace quenlow::battle::act_build {

using stratum::both_edge_t;
using stratum::cell_t;

using stratum::areas_adjacent;

}  // namespace quenlow::battle::act_build
