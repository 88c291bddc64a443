/*
 * Ranks a unit's own cell and its neighbours against a target rectangle and hands the directions
 * to the step code in that order. approach_step ranks by avoidance and distance; chase_step adds
 * danger and falls back on approach_step with nearer goals: a cell outside the room, the next
 * passage cell, then the target itself. A stage that answers anything but 0 ends the chase, so
 * staying also stops it. Both functions need a unit with an AI record, since they draw from its
 * engine_a and write its target_cell.
 */
#include "battle/ai/approach_steps.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "battle/ai/ai_services.h"
#include "battle/ai/cell_math.h"
#include "battle/ai/placement.h"
#include "battle/ai/range_filter.h"
#include "battle/ai/reach.h"
#include "battle/ai/target_tests.h"
#include "battle/ai/unit_step.h"
#include "battle/base/logic_records.h"
#include "battle/base/system.h"
#include "battle/stratum/area_geometry.h"
#include "battle/stratum/floor.h"
#include "battle/unit/unit.h"

namespace quenlow::battle::logic {

using stratum::both_edge_t;
using stratum::cell_t;

namespace {

// One scored cell of approach_step; direction -1 stands for staying. In a corridor chebyshev
// carries the Manhattan distance, so that one sort order serves rooms and corridors alike.
struct step_candidate_t {
    float distance = 0;
    int32_t manhattan = 0;
    int32_t chebyshev = 0;
    int32_t avoid = 0;
    int32_t direction = -1;
};

// Like step_candidate_t, with the cell kept so that count_danger can place the unit there; danger
// stays 0 when nothing was counted.
struct chase_candidate_t {
    int32_t danger = 0;
    int32_t manhattan = 0;
    int32_t chebyshev = 0;
    cell_t cell{};
    int32_t direction = -1;
};

constexpr int32_t kOrthogonal[4] = {0, 2, 4, 6};

int32_t room_at(const unit::unit_t& unit, cell_t cell) {
    const system_t* system = unit.system;
    return system != nullptr && system->floor != nullptr ? system->floor->room_index_at(cell) : -1;
}

float centre_distance(stratum::float2_t a, stratum::float2_t b) {
    return stratum::vector_length(a.x - b.x, a.z - b.z);
}

// Shuffles the candidates after the first `fixed` with the unit's engine_a.
template <class T>
void shuffle_after(std::vector<T>& items, size_t fixed, unit::unit_t& unit) {
    // fixed is 1 when the staying entry leads the list; left out of the shuffle, it keeps its
    // place ahead of equal entries in the stable sort that follows.
    if (items.size() <= fixed) return;
    std::vector<T> tail(items.begin() + static_cast<ptrdiff_t>(fixed), items.end());
    Xorshift::shuffle_targets(tail.begin(), tail.end(), unit.get_ai()->engine_a);
    std::copy(tail.begin(), tail.end(), items.begin() + static_cast<ptrdiff_t>(fixed));
}

// Walks the ranked directions: staying ends the walk with -1, the first direction
// the unit can step to is taken (1); 0 when none.
template <class T>
int32_t walk_ranked(act::order_list_t& orders, unit::unit_t& unit, int32_t think_mode, int32_t avoid,
                    const std::vector<T>& ranked) {
    unit.get_ai()->target_cell = kNoTargetCell;
    std::vector<neighbour_cell_t> cells;
    for (const T& c : ranked) cells.push_back(neighbour_cell_t{c.direction});
    return try_cells_ex(orders, unit, think_mode, avoid, cells, step_mode_of(think_mode));
}

// The number of other units whose normal attack reaches each candidate cell.
void count_danger(unit::unit_t& unit, std::vector<chase_candidate_t>& candidates) {
    if (unit.system == nullptr) return;
    // The hit test needs the unit's area at the candidate cell, so the unit is really moved there.
    // It is put back before the next attacker is looked at, because can_target and
    // attack_range_cells must see it where it stands.
    const both_edge_t saved = unit.area();
    for (const auto& [id, other] : unit.system->units) {
        if (!other || other.get() == &unit || other->is_inert()) continue;
        const info::skillinf_t* attack = other->normal_attack().skill;
        if (attack == nullptr || !can_target(*other, unit, record_side_code(*attack))) continue;
        const cell_list_t reach = attack_range_cells(*other);
        const bool line = record_line_check(*attack);
        for (chase_candidate_t& c : candidates) {
            unit.place_at(c.cell);
            if (target_in_cells(*other, unit.area(), line, reach)) ++c.danger;
        }
        unit.set_area(saved);
    }
}

// The first cell of the route out of the unit's room toward the target cell: the
// first corridor cell on the way.
int32_t route_exit_cell(const unit::unit_t& unit, int32_t own, int32_t target) {
    std::vector<stratum::grid_no> avoid;
    if (ai_services().fixed_unit_cells)
        for (int32_t c : ai_services().fixed_unit_cells()) avoid.push_back(static_cast<stratum::grid_no>(c));
    const std::vector<stratum::grid_no> route = unit.system->floor->floor_route(
        static_cast<stratum::grid_no>(own), static_cast<stratum::grid_no>(target), avoid);
    for (stratum::grid_no c : route) {
        if (c == own) continue;
        const range_floor_cell_t cell = range_floor_cell(unit.system, stratum::grid_no_to_cell(c));
        // link is a room index plus one, as chase_step's comparison shows, so 0 or less means the
        // cell belongs to no room.
        if (cell.kind != 1 && cell.link <= 0) return c;
    }
    return -1;
}

// The next cell along a corridor between the unit's cell and the target cell.
int32_t passage_cell(const unit::unit_t& unit, int32_t own, int32_t target) {
    const stratum::passage_segment_t segment = unit.system->floor->passage_segment(
        static_cast<stratum::grid_no>(own), static_cast<stratum::grid_no>(target));
    if (!segment.valid || segment.cells.empty()) return -1;
    // A reversed segment is read from its back: the step is the last cell, or the one before it
    // when the last is the unit's or the target's own cell. Reversed cells 7, 8, 9 with the unit
    // on 9 give 8; a lone 9 gives -1.
    if (!segment.reversed) return segment.cells.front();
    const int32_t last = segment.cells.back();
    if (last != own && last != target) return last;
    return segment.cells.size() >= 2 ? segment.cells[segment.cells.size() - 2] : -1;
}

}  // namespace

int32_t approach_step(act::order_list_t& orders, unit::unit_t& unit, int32_t think_mode, int32_t no_stay,
                      int32_t avoid, const both_edge_t& target) {
    const stratum::float2_t ct = stratum::grid_area_center(target);
    const stratum::float2_t cu = stratum::grid_area_center(unit.area());
    const int32_t room = room_at(unit, unit.area().begin);

    std::vector<step_candidate_t> candidates;
    size_t fixed = 0;
    if (no_stay == 0) {
        const int32_t m = manhattan_distance(target, unit.area());
        // In a room the leading distance is Chebyshev, in a corridor Manhattan. For single cells 3
        // columns and 2 rows apart that is 3 against 5.
        candidates.push_back(
            {centre_distance(ct, cu), m, room != -1 ? logic::area_distance(target, unit.area()) : m, 0, -1});
        fixed = 1;
    }
    auto candidate = [&](int32_t d, bool corridor, int32_t avoid_flag) {
        const cell_t step = stratum::direction_offset(d);
        const both_edge_t moved = moved_rect(unit.area(), d);
        const stratum::float2_t c{cu.x + static_cast<float>(step.x), cu.z + static_cast<float>(step.z)};
        const int32_t m = manhattan_distance(target, moved);
        return step_candidate_t{centre_distance(ct, c), m, corridor ? m : logic::area_distance(target, moved),
                                avoid_flag, d};
    };
    if (room == -1) {
        for (int32_t d : kOrthogonal) candidates.push_back(candidate(d, true, 0));
    } else {
        const bool weigh_1015 = avoid == 1 && ai_services().any_kind_1015 && ai_services().any_kind_1015();
        for (int32_t d = 0; d < 8; ++d) {
            const bool on_1015 = weigh_1015 && ai_services().kind_1015_in_rect &&
                                 ai_services().kind_1015_in_rect(moved_rect(unit.area(), d));
            // The flag is the first sort key and staying carries 0, so when staying is allowed a
            // marked cell ranks behind it and the walk ends before reaching it, however near the
            // target it lies.
            candidates.push_back(candidate(d, false, on_1015 ? 1 : 0));
        }
    }
    shuffle_after(candidates, fixed, unit);
    // In a room, with single cells 4 columns apart in one row, the straight step and both
    // diagonals toward the target leave a Chebyshev distance of 3; Manhattan 3 against 4 then puts
    // the straight one first. The centre distance separates what is still equal.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const step_candidate_t& a, const step_candidate_t& b) {
                         return std::tie(a.avoid, a.chebyshev, a.manhattan, a.distance) <
                                std::tie(b.avoid, b.chebyshev, b.manhattan, b.distance);
                     });
    return walk_ranked(orders, unit, think_mode, avoid, candidates);
}

bool approach_cell(act::order_list_t& orders, unit::unit_t& unit, int32_t think_mode, int32_t no_stay,
                   int32_t avoid, cell_t cell) {
    return approach_step(orders, unit, think_mode, no_stay, avoid, stratum::one_cell_area(cell)) != 0;
}

int32_t chase_step(act::order_list_t& orders, unit::unit_t& unit, int32_t think_mode, int32_t no_stay,
                   int32_t direct_off, bool use_candidates, int32_t room, const both_edge_t& target,
                   bool* out_attack) {
    // Cleared before any return; once set below it stays true even if a later stage steps.
    if (out_attack != nullptr) *out_attack = false;
    const int32_t target_index = stratum::cell_to_grid_no(target.begin);
    const int32_t step_mode = step_mode_of(think_mode);

    if (use_candidates) {
        std::vector<chase_candidate_t> candidates;
        size_t fixed = 0;
        const int32_t here = manhattan_distance(target, unit.area());
        if (no_stay == 0) {
            candidates.push_back({0, here, room != -1 ? logic::area_distance(target, unit.area()) : here,
                                  unit.area().begin, -1});
            fixed = 1;
        }
        // Adds the candidate when the unit can be placed there. The answer tells the corridor
        // branch which directions are closed.
        auto placeable = [&](int32_t d, bool corridor) {
            const both_edge_t moved = moved_rect(unit.area(), d);
            if (!can_place_unit_at_cell(unit, step_mode, moved.begin)) return false;
            const int32_t m = manhattan_distance(target, moved);
            candidates.push_back({0, m, corridor ? m : logic::area_distance(target, moved), moved.begin, d});
            return true;
        };
        const info::skillinf_t* attack = unit.normal_attack().skill;
        if (room != -1) {
            for (int32_t d = 0; d < 8; ++d) placeable(d, false);
        } else if (no_stay == 1 && direct_off == 1 && attack != nullptr) {
            // A unit the normal attack can hit blocks the corridor: only cells that
            // get strictly closer are worth a step.
            bool blocked = false;
            for (int32_t d : kOrthogonal) {
                if (placeable(d, true)) continue;
                const both_edge_t moved = moved_rect(unit.area(), d);
                // A direction closed by impassable ground is no unit in the way, so it can't count
                // as blocked.
                if (unit.system == nullptr || !rect_passable(unit.system, moved)) continue;
                for (const auto& [id, other] : unit.system->units)
                    if (other && rect_contains(other->area(), moved.begin)) {
                        if (can_hit_by_skill_in_direction(unit, *other, *attack, d)) blocked = true;
                        break;
                    }
            }
            if (blocked) {
                // here is a Manhattan distance, and so is chebyshev for these corridor entries:
                // from 4, a cell at 3 stays and one at 5 goes. An emptied list makes the walk
                // answer 0, which leads on to the passage stage.
                std::erase_if(candidates, [here](const chase_candidate_t& c) { return c.chebyshev >= here; });
                if (out_attack != nullptr) *out_attack = true;
            }
        } else {
            for (int32_t d : kOrthogonal) placeable(d, true);
        }

        // A single candidate needs no ranking, so the pass over all units is skipped.
        if (candidates.size() >= 2) count_danger(unit, candidates);
        shuffle_after(candidates, fixed, unit);
        const bool party = unit.party_flags() != 0;
        // Party units put danger before the Manhattan distance, others after it. Of two cells at
        // Chebyshev 3, one with Manhattan 3 and danger 2, one with Manhattan 4 and danger 0, a
        // party unit prefers the second and another unit the first.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [party](const chase_candidate_t& a, const chase_candidate_t& b) {
                             return party ? std::tie(a.chebyshev, a.danger, a.manhattan) <
                                                std::tie(b.chebyshev, b.danger, b.manhattan)
                                          : std::tie(a.chebyshev, a.manhattan, a.danger) <
                                                std::tie(b.chebyshev, b.manhattan, b.danger);
                         });
        if (const int32_t r = walk_ranked(orders, unit, think_mode, 0, candidates); r != 0) return r;
    }

    if (unit.system != nullptr && unit.system->floor != nullptr) {
        const int32_t own = stratum::cell_to_grid_no(unit.area().begin);
        const int32_t target_link = range_floor_cell(unit.system, target.begin).link;
        // A link of 0 gives -1 and so differs from the unit's room: a target outside all rooms
        // counts as elsewhere, and the unit heads for an exit. A target in the same room needs
        // none.
        if (room != -1 && target_link - 1 != room) {
            const int32_t exit = route_exit_cell(unit, own, target_index);
            if (exit != -1 && exit != own) {
                const int32_t r = approach_step(orders, unit, think_mode, no_stay, 0, index_cell_rect(exit));
                if (r != 0) return r;
            }
        }
        const int32_t next = passage_cell(unit, own, target_index);
        if (next != -1) {
            const int32_t r = approach_step(orders, unit, think_mode, no_stay, 0, index_cell_rect(next));
            if (r != 0) return r;
        }
    }
    if (direct_off != 0) return 0;
    return approach_step(orders, unit, think_mode, no_stay, 0, target);
}

}  // namespace quenlow::battle::logic
