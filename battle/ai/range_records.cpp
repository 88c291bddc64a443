/*
 * Builds the area records and shape records of the range code and partitions unit lists in place.
 */
#include "battle/ai/range_records.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/ai/cell_math.h"
#include "battle/stratum/area_geometry.h"
#include "battle/stratum/grid.h"
#include "battle/unit/unit.h"

namespace quenlow::battle::logic {

range_area_t::range_area_t(const stratum::both_edge_t& r) : rect(r), cells(cells_of_rect(r)) {}

// The cells are worked out from the rectangle, while the carried list is taken over from the
// caller.
range_area_t::range_area_t(const stratum::both_edge_t& r, cell_list_t&& carried)
    : rect(r), cells(cells_of_rect(r)), extra(std::move(carried)) {}

range_area_t::range_area_t(const stratum::both_edge_t& r, cell_list_t&& area_cells, cell_list_t&& carried)
    : rect(r), cells(std::move(area_cells)), extra(std::move(carried)) {}

// The rectangle covers just the given cell, but area_cells is stored as passed and may reach
// beyond it.
range_area_t::range_area_t(stratum::cell_t cell, cell_list_t&& area_cells, cell_list_t&& carried)
    : rect(stratum::one_cell_area(cell)), cells(std::move(area_cells)), extra(std::move(carried)) {}

cell_list_t cells_of_rect(const stratum::both_edge_t& r) {
    cell_list_t cells = rect_cells(r);
    sort_cells(cells);
    return cells;
}

std::shared_ptr<rangeinf_t::offsets_t> make_range_offsets(bool with_table) {
    auto offsets = std::make_shared<rangeinf_t::offsets_t>();
    // Without the table the pointer stays null, which readers take as a shape that does not depend
    // on the facing.
    if (with_table) offsets->table = std::make_unique<std::array<cell_list_t, 8>>();
    return offsets;
}

unit_ref_list_t::iterator remove_player_units(unit_ref_list_t::iterator first,
                                              unit_ref_list_t::iterator last) {
    // The null test comes first so that party_flags is never called on an empty reference. Entries
    // past the returned end are left over from the moves and must be erased, not read.
    return std::remove_if(first, last, [](const std::shared_ptr<unit::unit_t>& u) {
        return !u || (u->party_flags() & unit::kTypePlayer) != 0;
    });
}

unit_ref_list_t::iterator remove_units_outside_rect(unit_ref_list_t::iterator first,
                                                    unit_ref_list_t::iterator last,
                                                    const stratum::both_edge_t& rect) {
    return std::remove_if(first, last, [&](const std::shared_ptr<unit::unit_t>& u) {
        return !u || !stratum::areas_overlap(u->area(), rect);
    });
}

}  // namespace quenlow::battle::logic
