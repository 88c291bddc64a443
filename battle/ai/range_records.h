// The range code's area records and the small filters it narrows its candidate
// units and cells with. They serve the range resolution beside them only, so they
// live with it.
//
// The filters work in place like std::remove_if: the kept entries move to the
// front in order and the new end is returned for the caller to erase the tail. A
// null unit reference counts as removed. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/ai/range_table.h"

namespace quenlow::battle::logic {

using unit_ref_list_t = std::vector<std::shared_ptr<unit::unit_t>>;

// One rectangle of the floor that a range covers, its cells and what the range code
// carries along with them.
struct range_area_t {
    stratum::both_edge_t rect{};
    cell_list_t cells;
    cell_list_t extra;

    // Every cell of the rectangle, sorted.
    explicit range_area_t(const stratum::both_edge_t& r);
    range_area_t(const stratum::both_edge_t& r, cell_list_t&& carried);
    range_area_t(const stratum::both_edge_t& r, cell_list_t&& area_cells, cell_list_t&& carried);
    // The one-cell rectangle of the cell.
    range_area_t(stratum::cell_t cell, cell_list_t&& area_cells, cell_list_t&& carried);
};

// The rectangle's cells row by row, then sorted.
cell_list_t cells_of_rect(const stratum::both_edge_t& r);

// A shape record for the range loader: empty lists, and the per-facing table of
// eight empty lists when with_table is set.
std::shared_ptr<rangeinf_t::offsets_t> make_range_offsets(bool with_table);

// Keeps the units that are not the player.
unit_ref_list_t::iterator remove_player_units(unit_ref_list_t::iterator first,
                                              unit_ref_list_t::iterator last);
// Keeps the units whose area overlaps the rectangle.
unit_ref_list_t::iterator remove_units_outside_rect(unit_ref_list_t::iterator first,
                                                    unit_ref_list_t::iterator last,
                                                    const stratum::both_edge_t& rect);

}  // namespace quenlow::battle::logic
