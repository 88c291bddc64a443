/*
 * Turns a range's offsets into floor cells and narrows them through the stages of
 * filter_range_cells. Each stage passes its list to the next, so the order one leaves behind
 * matters: the carried cell is inserted into (row, column) order, while the spread walk needs the
 * nearest cells first. The connection tests share one method, a set of reached cells that starts
 * as the footprint and grows through neighbours. Floor data comes through range_floor_cell, which
 * also answers when there is no floor.
 */
#include "battle/ai/range_filter.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <tuple>

#include "battle/ai/cell_math.h"
#include "battle/base/system.h"
#include "battle/stratum/floor.h"
#include "battle/unit/unit.h"

namespace quenlow::battle::logic {
namespace {

using stratum::cell_t;

// Distance along one axis to the half-open span [lo, end). With lo 2 and end 4, v 1 gives 1, v 3
// gives 0 and v 5 gives 5 - 3 = 2.
int64_t axis_distance(int64_t v, int64_t lo, int64_t end) {
    if (v < lo) return lo - v;
    if (v >= end) return v - (end - 1);
    return 0;
}

// The Chebyshev distance from a cell to a rectangle, 0 inside.
int64_t distance_to(const stratum::both_edge_t& r, cell_t c) {
    return std::max(axis_distance(c.x, r.begin.x, r.end.x), axis_distance(c.z, r.begin.z, r.end.z));
}

// Nearest first; equal distances in (row, column) order.
void sort_by_distance(cell_list_t& cells, stratum::float2_t centre) {
    // The row and column tie-break leaves no two different cells equal, so the unstable std::sort
    // still gives one fixed order.
    std::sort(cells.begin(), cells.end(), [centre](const cell_t& a, const cell_t& b) {
        const float da = squared_distance(a, centre);
        const float db = squared_distance(b, centre);
        return std::tie(da, a.z, a.x) < std::tie(db, b.z, b.x);
    });
}

using cell_set_t = std::set<std::pair<int32_t, int32_t>>;
// Row first, the same order as the pairs footprint_set inserts; the two must agree or lookups
// miss.
std::pair<int32_t, int32_t> key(cell_t c) {
    return {c.z, c.x};
}

cell_set_t footprint_set(const stratum::both_edge_t& r) {
    cell_set_t set;
    for (int32_t z = r.begin.z; z < r.end.z; ++z)
        for (int32_t x = r.begin.x; x < r.end.x; ++x) set.insert({z, x});
    return set;
}

bool touches(const cell_set_t& set, cell_t c) {
    for (int32_t d = 0; d < 8; ++d)
        if (set.count(key(offset_cell(c, stratum::direction_offset(d)))) != 0) return true;
    return false;
}

// Moves the cells that connect to `reached` through 8-neighbours into the result,
// pass after pass, in discovery order.
cell_list_t grow_connected(cell_list_t remaining, cell_set_t& reached, cell_list_t result = {}) {
    // A cell listed before its link waits for the next pass. From a footprint at (0,0), the list
    // (2,0), (1,0) yields (1,0) in the first pass and (2,0) in the second; a pass that moves
    // nothing ends the loop.
    for (bool moved = true; moved;) {
        moved = false;
        for (auto it = remaining.begin(); it != remaining.end();) {
            if (touches(reached, *it)) {
                reached.insert(key(*it));
                result.push_back(*it);
                it = remaining.erase(it);
                moved = true;
            } else {
                ++it;
            }
        }
    }
    return result;
}

// Expects cells sorted nearest first and cuts the list at the first cell the walk cannot reach,
// dropping later ones untested. A cell is reached through a passable neighbour that lies in the
// footprint, or whose next cell in the same direction is passable too. With nearest set, that
// second kind of neighbour must also have been kept earlier in the walk.
void spread_walk(cell_list_t& cells, const system_t* system, const stratum::both_edge_t& footprint,
                 bool nearest, int32_t carrying) {
    auto passable = [system](cell_t c) { return range_floor_cell(system, c).passable; };
    cell_set_t kept;
    for (size_t i = 0; i < cells.size(); ++i) {
        const cell_t c = cells[i];
        bool reached = false;
        for (int32_t d = 0; d < 8 && !reached; ++d) {
            const cell_t step = stratum::direction_offset(d);
            const cell_t n = offset_cell(c, step);
            if (!passable(n)) continue;
            if (rect_contains(footprint, n)) {
                reached = true;
            } else if (passable(offset_cell(n, step))) {
                reached = !nearest || kept.count(key(n)) != 0;
            }
        }
        if (reached) {
            kept.insert(key(c));
            continue;
        }
        // In nearest mode the cell of a one-cell footprint has no kept neighbour yet and stops the
        // walk at index 0. A carrying user keeps that one cell, others end with an empty list.
        const bool keep_first = nearest && i == 0 && carrying == 1 && rect_contains(footprint, c);
        cells.resize(keep_first ? 1 : i);
        return;
    }
}

// The user's room: the link of the first linked cell of the footprint's last row.
int32_t footprint_room(const system_t* system, const stratum::both_edge_t& footprint) {
    int32_t link = 0;
    for (int32_t z = footprint.begin.z; z < footprint.end.z; ++z) {
        // Resetting here discards the room of the row above, so a footprint whose last row has no
        // linked cell gives 0.
        link = 0;
        for (int32_t x = footprint.begin.x; x < footprint.end.x && link == 0; ++x)
            link = range_floor_cell(system, {x, z}).link;
    }
    return link;
}

}  // namespace

range_floor_cell_t range_floor_cell(const system_t* system, cell_t cell) {
    if (system == nullptr || system->floor == nullptr || system->floor->rogue == nullptr) return {};
    const ROGUE::cell_t* c = system->floor->rogue->cell_at(cell.x, cell.z);
    if (c == nullptr) return {};
    // Room numbers below 1 become 0, the one value the callers test for "no room".
    return {c->kind, c->room >= 1 ? c->room : 0, c->floor != 0};
}

void add_carried_cell(cell_list_t& cells, const unit::unit_t& user) {
    const std::shared_ptr<unit::unit_t> held = user.carried_unit();
    if (!held || held->held_in.expired()) return;
    const cell_t c{held->left(), held->top()};
    // The binary search needs cells in (row, column) order, and inserting at the found place keeps
    // that order.
    const auto at = std::lower_bound(cells.begin(), cells.end(), c, [](const cell_t& a, const cell_t& b) {
        return std::tie(a.z, a.x) < std::tie(b.z, b.x);
    });
    if (at == cells.end() || !(*at == c)) cells.insert(at, c);
}

cell_list_t filter_range_cells(cell_list_t offsets, const rangeinf_t* record, const system_t* system,
                               const unit::unit_t* user, const stratum::both_edge_t& footprint,
                               int32_t carrying, int32_t add_carried) {
    cell_list_t cells = std::move(offsets);
    for (cell_t& c : cells) c = offset_cell(c, footprint.begin);
    if (carrying == 1 && user != nullptr && add_carried == 1) add_carried_cell(cells, *user);
    // Without one of these two flags the wall, room and nearest flags have no effect here.
    if (record == nullptr || (record->flags & (kRangePassableOnly | kRangeSpread)) == 0) return cells;

    const uint32_t flags = record->flags;
    const bool nearest = (flags & kRangeNearestTarget) != 0;
    const stratum::float2_t centre = stratum::grid_area_center(footprint);

    // Walls are collected before the filters below, which can drop them, and are put back
    // afterwards. Distance 1 includes the diagonal neighbours.
    cell_list_t walls;
    if ((flags & kRangeAdjacentWalls) != 0)
        for (const cell_t& c : cells)
            if (distance_to(footprint, c) <= 1 && range_floor_cell(system, c).kind == 1) walls.push_back(c);

    if ((flags & kRangeSpread) != 0) {
        sort_by_distance(cells, centre);
        spread_walk(cells, system, footprint, nearest, carrying);
    } else {
        std::erase_if(cells, [system](const cell_t& c) { return !range_floor_cell(system, c).passable; });
    }

    if (!walls.empty()) {
        cells.insert(cells.end(), walls.begin(), walls.end());
        sort_cells(cells);
        sort_by_distance(cells, centre);
    }

    if ((flags & kRangeSameRoom) != 0) {
        // Walls put back above pass through this test as well, so one not linked to the user's
        // room goes again.
        if (const int32_t room = footprint_room(system, footprint); room != 0) {
            std::erase_if(cells, [&](const cell_t& c) { return range_floor_cell(system, c).link != room; });
        } else {
            // With no room to compare, such as in a corridor, the cells that connect to the
            // footprint stay. They come back in discovery order and need sorting.
            cell_set_t reached = footprint_set(footprint);
            cells = grow_connected(std::move(cells), reached);
            sort_cells(cells);
        }
    }

    if (nearest) {
        cell_set_t reached = footprint_set(footprint);
        cell_list_t result;
        // A carrying user's own cell is seeded as reached; otherwise it would be lost when none of
        // its neighbours connects.
        if (carrying == 1 && !cells.empty() && rect_contains(footprint, cells.front())) {
            reached.insert(key(cells.front()));
            result.push_back(cells.front());
            cells.erase(cells.begin());
        }
        cells = grow_connected(std::move(cells), reached, std::move(result));
        sort_cells(cells);
    }
    return cells;
}

}  // namespace quenlow::battle::logic
