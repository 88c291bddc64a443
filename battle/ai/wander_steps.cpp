/*
 * Picks where a unit goes next and leaves the step itself to two helpers. Wandering and fleeing
 * rank neighbour cells and hand the whole ranking to try_cells_ex, while the exit steps pick one
 * exit and hand its rectangle to approach_step. They share the AI record's target_cell: the
 * ranking steps clear it, the exit steps store their exit there after the approach. Ties are
 * broken by shuffling before a stable sort or a first-maximum search, so the order of shuffle and
 * selection matters.
 */
#include "battle/ai/wander_steps.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <tuple>

#include "battle/ai/approach_steps.h"
#include "battle/ai/cell_math.h"
#include "battle/ai/unit_step.h"
#include "battle/base/logic_records.h"
#include "battle/base/system.h"
#include "battle/stratum/floor.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_walk.h"

namespace quenlow::battle::logic {

using stratum::float2_t;

namespace {

// The index of the cell in a most-recent-first list; the list's length when absent.
size_t position_in(const cell_memory_t& list, int32_t cell) {
    return static_cast<size_t>(std::find(list.begin(), list.end(), cell) - list.begin());
}

const std::vector<stratum::grid_no>& room_exits(const unit::unit_t& unit, int32_t room) {
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const std::vector<stratum::grid_no> kNone;
    if (unit.system == nullptr || unit.system->floor == nullptr) return kNone;
    return unit.system->floor->stratum_room_at(room);
}

// The cell of a cell number as a point (NaN for no cell).
float2_t index_point(int32_t index) {
    return stratum::cell_to_float2(stratum::grid_no_to_cell(static_cast<stratum::grid_no>(index)));
}

}  // namespace

int32_t wander_step(act::order_list_t& orders, unit::unit_t& unit, int32_t think_mode) {
    const cell_memory_t& trail = unit.get_log()->trail;
    if (trail.empty()) return 0;
    unit.get_ai()->target_cell = kNoTargetCell;
    std::vector<neighbour_cell_t> cells = shuffled_neighbour_cells(unit);
    // Fresh cells first, then the trail's cells from the oldest.
    std::stable_sort(cells.begin(), cells.end(), [&](const neighbour_cell_t& a, const neighbour_cell_t& b) {
        // With a trail of {7, 4, 9} a fresh cell gets 3, cell 9 gets 2 and cell 7 gets 0, so the
        // order is fresh, 9, 4, 7. The stable sort leaves several fresh cells in their shuffled
        // order.
        return position_in(trail, a.index) > position_in(trail, b.index);
    });
    // Failure becomes -1 because 0 already means an empty trail.
    return try_cells_ex(orders, unit, think_mode, 0, cells, step_mode_of(think_mode)) != 0 ? 1 : -1;
}

bool exit_step(act::order_list_t& orders, unit::unit_t& unit, int32_t think_mode, int32_t room) {
    // A copy, because the shuffle below reorders it and the floor's own list must keep its order.
    std::vector<stratum::grid_no> exits = room_exits(unit, room);
    if (exits.empty()) return false;
    const std::shared_ptr<ai_t> ai = unit.get_ai();
    // A target left from an earlier think counts only while it is an exit of this room; otherwise
    // a new one is chosen below.
    if (ai->target_cell != kNoTargetCell &&
        std::find(exits.begin(), exits.end(), static_cast<stratum::grid_no>(ai->target_cell)) == exits.end())
        ai->target_cell = kNoTargetCell;
    if (ai->target_cell == kNoTargetCell) {
        if (ai->avoid_cells.empty()) {
            // The early return on an empty list keeps size() - 1 from wrapping.
            const auto i =
                Xorshift::uniform_int<uint32_t>(ai->engine_a, 0, static_cast<uint32_t>(exits.size() - 1));
            ai->target_cell = static_cast<uint32_t>(exits[i]);
        } else {
            // An exit not used lately wins; among used ones the least recent.
            Xorshift::shuffle_targets(exits.begin(), exits.end(), ai->engine_a);
            // With avoid_cells {12, 30} and exits 12, 30 and 45 the positions are 0, 1 and 2, so
            // 45 wins; without 45 it would be 30. max_element returns the first of equals, so the
            // shuffle decides among several unused exits.
            const auto chosen =
                std::max_element(exits.begin(), exits.end(), [&](stratum::grid_no a, stratum::grid_no b) {
                    return position_in(ai->avoid_cells, a) < position_in(ai->avoid_cells, b);
                });
            ai->target_cell = static_cast<uint32_t>(*chosen);
        }
    }
    // Read before the approach and written back after it, so the chosen exit survives whatever the
    // approach does to target_cell.
    const uint32_t heading = ai->target_cell;
    const int32_t r =
        approach_step(orders, unit, think_mode, 0, 1, index_cell_rect(static_cast<int32_t>(heading)));
    ai->target_cell = heading;
    return r != 0;
}

bool escape_exit_step(act::order_list_t& orders, unit::unit_t& unit, int32_t think_mode, int32_t room,
                      const unit::unit_t& pursuer) {
    const std::vector<stratum::grid_no>& exits = room_exits(unit, room);
    if (exits.empty()) return false;
    const float2_t cu = stratum::grid_area_center(unit.area());
    const float2_t cp = stratum::grid_area_center(pursuer.area());
    int32_t best = -1;
    float best_distance = FLT_MAX;
    for (stratum::grid_no e : exits) {
        const float2_t p = index_point(e);
        const float du = (cu.x - p.x) * (cu.x - p.x) + (cu.z - p.z) * (cu.z - p.z);
        const float dp = (cp.x - p.x) * (cp.x - p.x) + (cp.z - p.z) * (cp.z - p.z);
        // Squared distances are enough for comparing. An exit 3 cells from the unit (9) and 2 from
        // the pursuer (4) is refused however near it is, and so is one equally far from both. A
        // NaN point fails both comparisons and is never chosen.
        if (du < best_distance && dp > du) {
            best = e;
            best_distance = du;
        }
    }
    // No exit favours the unit; target_cell is left as it was.
    if (best == -1) return false;
    const int32_t r = approach_step(orders, unit, think_mode, 0, 0, index_cell_rect(best));
    // Stored even when the approach answered 0, so that exit_step can go on to the same exit while
    // it belongs to the room it is given.
    unit.get_ai()->target_cell = static_cast<uint32_t>(best);
    return r != 0;
}

bool flee_step(act::order_list_t& orders, unit::unit_t& unit, int32_t think_mode,
               const std::vector<float2_t>& points) {
    if (points.empty()) return false;
    // Without a system or floor the unit counts as standing in a corridor.
    const bool in_room = unit.system != nullptr && unit.system->floor != nullptr &&
                         unit.system->floor->room_index_at(unit.area().begin) != -1;
    const float2_t c = stratum::grid_area_center(unit.area());
    struct ranked_t {
        int32_t direction;
        float value;
    };
    std::vector<ranked_t> ranked;
    for (int32_t d = 0; d < 8; ++d) {
        const stratum::cell_t step = stratum::direction_offset(d);
        float value = -FLT_MAX;
        for (const float2_t& p : points) {
            const float ax = std::fabs(c.x + static_cast<float>(step.x) - p.x);
            const float ay = std::fabs(c.z + static_cast<float>(step.z) - p.z);
            // Only the farthest point counts. From (5, 5) with points (2, 5) and (5, 9) in a room,
            // the step (0, -1) gives max(3, 5) = 5 and the step (1, 0) gives max(4, 4) = 4, so the
            // first ranks higher; in a corridor both give 5.
            value = std::max(value, in_room ? std::max(ax, ay) : ax + ay);
        }
        ranked.push_back({d, value});
    }
    const std::shared_ptr<ai_t> ai = unit.get_ai();
    // Shuffled before the stable sort, so that directions of equal value come in random order
    // rather than by number.
    Xorshift::shuffle_targets(ranked.begin(), ranked.end(), ai->engine_a);
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const ranked_t& a, const ranked_t& b) { return a.value > b.value; });
    // Fleeing gives up the exit headed for; a later exit_step chooses anew.
    ai->target_cell = kNoTargetCell;
    std::vector<neighbour_cell_t> cells;
    for (const ranked_t& r : ranked) cells.push_back(neighbour_cell(unit.area().begin, r.direction));
    return try_cells_ex(orders, unit, think_mode, 0, cells, step_mode_of(think_mode)) != 0;
}

bool flee_from_party(act::order_list_t& orders, unit::unit_t& unit, int32_t think_mode,
                     const unit::unit_t& other) {
    // The other unit's centre goes in whether it lives or not, so flee_step never gets an empty
    // list from here. A second entry for the same unit would not change the maximum.
    std::vector<float2_t> points{stratum::grid_area_center(other.area())};
    party_centres(unit.system, points);
    return flee_step(orders, unit, think_mode, points);
}

void party_centres(system_t* system, std::vector<float2_t>& points) {
    if (system == nullptr) return;
    if (const auto player = system->get_active_player(); player && unit::unit_is_alive(*player))
        points.push_back(stratum::grid_area_center(player->area()));
    // Appends to what the caller already put in the list.
    unit::visit_each_valet(*system, [&](unit::valet_unit_t& valet) {
        if (unit::unit_is_alive(valet)) points.push_back(stratum::grid_area_center(valet.area()));
    });
}

}  // namespace quenlow::battle::logic
