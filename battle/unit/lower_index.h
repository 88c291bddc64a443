// The index of the objects lying on the floor (items and traps), by cell.
//
// Entries are kept sorted by cell number; a change of revision makes the next query
// recompute every entry's cell from its object and sort again (stably, so objects of
// one cell keep the order they were added in). Whoever moves a floor object bumps
// the revision. Queries over rectangles look at the cells inside the floor only; an
// object outside the floor is found by no cell. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/stratum/grid.h"

namespace quenlow::battle {
class system_t;
}

namespace quenlow::battle::unit {

class lower_t;

// A test of a floor object; never empty.
using lower_predicate_t = std::function<bool(const lower_t&)>;
using lower_list_t = std::vector<std::shared_ptr<lower_t>>;

class lower_index_t {
public:
    struct entry_t {
        stratum::grid_no cell;
        std::shared_ptr<lower_t> object;
    };

    // ---- changes ----
    // Appends the object at its cell and bumps the revision.
    void add(std::shared_ptr<lower_t> object);
    // Removes every entry of the object id, keeping the order; the number removed.
    int32_t remove_object(int32_t id);
    // Adds 1, skipping 0.
    void bump_revision();
    // Recomputes the cells and sorts, when the revision changed.
    void reindex();

    // ---- queries ----
    bool any_at_cell(stratum::grid_no cell);
    bool any_at_cell_if(stratum::grid_no cell, const lower_predicate_t& predicate);
    bool any_in_rect(const stratum::both_edge_t& rect);
    bool any_in_rect_if(const stratum::both_edge_t& rect, const lower_predicate_t& predicate);
    bool any_in_area_if(const stratum::both_edge_t& rect, const lower_predicate_t& predicate);
    bool any_in_cells_if(const std::vector<stratum::grid_no>& cells, const lower_predicate_t& predicate);
    // In index order.
    lower_list_t objects_at_cell(stratum::grid_no cell);
    // Sorted by pointer, without repeats.
    lower_list_t objects_at_cells(const std::vector<stratum::grid_no>& cells);
    lower_list_t objects_in_rect(const stratum::both_edge_t& rect);
    lower_list_t objects_in_area(const stratum::both_edge_t& rect);
    lower_list_t objects_in_area_if(const stratum::both_edge_t& rect, const lower_predicate_t& predicate);

    std::vector<entry_t> entries;
    int32_t sorted_revision = 0;
    int32_t revision = 0;

private:
    using range_t = std::pair<std::vector<entry_t>::const_iterator, std::vector<entry_t>::const_iterator>;
    range_t at(stratum::grid_no cell) const;
    // Calls `visit` with the entries of each floor cell of the rectangle, rows top to
    // bottom, until it answers true.
    bool visit_rect(const stratum::both_edge_t& rect, const std::function<bool(const range_t&)>& visit) const;
};

// Takes the removed objects (record kind 4) out of the battle's floor-object index,
// keeping the others in order; their ids. The revision moves on when any left.
std::vector<int32_t> take_removed_object_ids(system_t& system);

}  // namespace quenlow::battle::unit
