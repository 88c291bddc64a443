// Cells, rectangles and vectors as the logic, the AI and the builders compare them
// (the floors' own, offered here to the builders), and small unit queries.
#pragma once

#include <cstdint>

#include "battle/ai/special_ranges.h"
#include "battle/base/cells.h"
#include "battle/stratum/area_geometry.h"
#include "battle/unit/unit.h"

namespace quenlow::battle::act_build {

using stratum::both_edge_t;
using stratum::cell_t;

using stratum::area_corner_distance;
using stratum::area_distance;
using stratum::area_to_cell_distance;
using stratum::areas_adjacent;
using stratum::areas_overlap;
using stratum::cell_near_area;
using stratum::cells_adjacent;
using stratum::chebyshev_distance;
using stratum::corner_distance;
using stratum::is_single_cell;
using stratum::point_corner_distance;
using stratum::vector_length;
using stratum::vector_polar;
using stratum::vector_to_dir8;

// ---- small unit queries ----
using logic::item_id_alias;
using unit::unit_is_alive;
// 0..3: bit 4 of the party byte, plus 2 for its bit 5.
int32_t unit_side_code(const unit::unit_t& unit);
int32_t unit_sight_range(const unit::unit_t& unit);

}  // namespace quenlow::battle::act_build
