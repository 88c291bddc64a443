/*
 * Answers whether a unit or object fits on a square of cells, and builds movement and cell
 * searches on that answer. For a unit that moves, control runs from resolve_move_direction through
 * can_step_dir and can_step to can_place_unit_at. For a spot to put something, the find_ functions
 * walk spiral_cell outwards and ask can_place_rect about each candidate. Both paths test the floor
 * with rect_passable before they look at occupants. Nothing is cached between calls, so an answer
 * holds only until the floor or the units change.
 */
#include "battle/ai/placement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/ai/ai_services.h"
#include "battle/ai/cell_math.h"
#include "battle/ai/range_filter.h"
#include "battle/base/logic_records.h"
#include "battle/base/system.h"
#include "battle/logic/floor_filters.h"
#include "battle/stratum/area_geometry.h"
#include "battle/stratum/floor.h"
#include "battle/unit/lower_index.h"
#include "battle/unit/unit.h"
#include "data/record_tables.h"
#include "olib/float_utils.h"

namespace quenlow::battle::logic {

using stratum::both_edge_t;
using stratum::cell_t;

namespace {

constexpr uint8_t kInertByte70 = 0x02;          // data byte 70: an inert object
constexpr uint8_t kStandsOnInertByte73 = 0x80;  // data byte 73: may stand on inert objects

// An object without a data record counts as not inert, so it blocks like an ordinary unit.
bool inert_object(const unit::object_t& object) {
    return object.data() != nullptr && (object.data()->raw[70] & kInertByte70) != 0;
}
bool stands_on_inert(const info::unitinf_t* record) {
    return record != nullptr && (record->raw[73] & kStandsOnInertByte73) != 0;
}
bool free_companion(const unit::unit_t& u) {
    return (u.flags() & unit::kTypeValet) != 0 && u.hug == nullptr && u.held_by() == nullptr;
}

// A companion the moving party unit may trade places with.
bool swappable_companion(const unit::unit_t& mover, unit::unit_t& u) {
    // The cheap state checks come first and the chain lookup last. A unit without a log or an AI
    // record skips the matching check, and if no chain_linked service is installed nobody can be
    // swapped.
    if (!free_companion(u)) return false;
    if (const std::shared_ptr<log_t> record = u.get_log(); record && record->moved) return false;
    if (u.ai() && u.ai()->turn_done() != 0) return false;
    return ai_services().chain_linked && ai_services().chain_linked(mover, u);
}

// Rectangles are half-open: begin is the top-left cell and end lies one past the last row and
// column. Size 2 at (3, 4) covers columns 3 and 4 and rows 4 and 5, with end (5, 6).
both_edge_t square_at(cell_t cell, int32_t size) {
    return {cell, offset_cell(cell, {size, size})};
}

// The corridor test of the direction input: not a wall, and linked to no room.
bool is_cell_free(const system_t* system, cell_t cell) {
    return range_floor_cell(system, cell).corridor();
}

// A room exit within Manhattan distance 1, or for a cell outside rooms a linked
// neighbour.
bool near_exit(const system_t* system, cell_t cell) {
    const stratum::floor_t* floor = system != nullptr ? system->floor : nullptr;
    // Without a floor the room is -1, the same as for a cell outside rooms, so the neighbour test
    // below decides.
    const int32_t room = floor != nullptr ? floor->stratum_room_of_cell(stratum::cell_to_grid_no(cell)) : -1;
    if (room >= 0) {
        for (stratum::grid_no exit : floor->stratum_room_at(room)) {
            const cell_t e = stratum::grid_no_to_cell(exit);
            // The coordinates are widened before subtracting so that extreme values cannot
            // overflow. Distance 1 takes in the exit and its four orthogonal neighbours, but not
            // the diagonal ones.
            if (std::abs(static_cast<int64_t>(e.x) - cell.x) + std::abs(static_cast<int64_t>(e.z) - cell.z) <=
                1)
                return true;
        }
        return false;
    }
    for (int32_t d = 0; d < 8; ++d)
        if (range_floor_cell(system, offset_cell(cell, stratum::direction_offset(d))).link != 0) return true;
    return false;
}

}  // namespace

cell_t placement_offset(int32_t dir) {
    if (dir < 0 || dir > 7) return {stratum::kUnsetCoord, stratum::kUnsetCoord};
    return stratum::direction_offset(dir);
}

both_edge_t moved_rect(const both_edge_t& rect, int32_t dir) {
    // Both corners take the same step, so the size is kept. For a direction outside 0..7 the
    // rectangle lands off the floor, and the placement tests then refuse it without a check of
    // their own.
    const cell_t step = placement_offset(dir);
    return {offset_cell(rect.begin, step), offset_cell(rect.end, step)};
}

bool rect_passable(const system_t* system, const both_edge_t& rect) {
    // Row by row, so that a rectangle far outside the floor ends at its first cell.
    for (int64_t z = rect.begin.z; z < rect.end.z; ++z)
        for (int64_t x = rect.begin.x; x < rect.end.x; ++x)
            if (!range_floor_cell(system, {static_cast<int32_t>(x), static_cast<int32_t>(z)}).passable)
                return false;
    // An empty rectangle also ends here: with no cell to fail, it counts as passable.
    return true;
}

bool can_place_unit_at(const unit::unit_t& unit, int32_t mode, const both_edge_t& rect) {
    if (!rect_passable(unit.system, rect)) return false;
    // Mode 2 ends before the occupants are looked at, and without a system there are none to look
    // at.
    if (mode == 2 || unit.system == nullptr) return true;
    const bool party_mover = unit.party_flags() != 0;
    for (const auto& [id, other] : unit.system->units) {
        // The unit never blocks itself. A unit of size 2 that steps by one cell still overlaps its
        // old square and would otherwise be unable to move.
        if (!other || other.get() == &unit || !stratum::areas_overlap(other->area(), rect)) continue;
        // Each overlapping unit must be excused by the branch of its mode, or the placement fails.
        // The inert-object exception is reached in mode 3 and by non-party movers in mode 0; in
        // mode 1, and for a party mover in mode 0, an inert object blocks.
        if (mode == 1) {
            if (free_companion(*other)) continue;
        } else if (mode == 0 && party_mover) {
            if (swappable_companion(unit, *other)) continue;
        } else if (inert_object(*other) && stands_on_inert(unit.data())) {
            continue;
        }
        return false;
    }
    return true;
}

bool can_place_unit_at_cell(const unit::unit_t& unit, int32_t mode, cell_t cell) {
    return can_place_unit_at(unit, mode, square_at(cell, unit.size));
}

bool can_step(const unit::unit_t& unit, int32_t dir, const both_edge_t& rect, int32_t mode) {
    // Only 3 is taken from the caller's mode. Any other value is replaced by 1 for the player and
    // 0 for everyone else, so passing 2 here does not skip the occupants.
    const int32_t unit_mode = mode == 3 ? 3 : ((unit.flags() & unit::kTypePlayer) != 0 ? 1 : 0);
    if (!can_place_unit_at(unit, unit_mode, rect)) return false;
    if ((dir & 1) != 0) {
        // Both orthogonal neighbours must be open: nobody cuts a corner.
        const int32_t before = wrap_into_range(dir - 1, 0, 8);
        const int32_t after = wrap_into_range(dir + 1, 0, 8);
        // Odd directions are the diagonals: direction 7 needs 6 and 0 open. The squares are taken
        // from where the unit stands now, not from rect, and only the floor counts, so a unit
        // standing beside the diagonal does not stop the step.
        if (!rect_passable(unit.system, moved_rect(unit.area(), before)) ||
            !rect_passable(unit.system, moved_rect(unit.area(), after)))
            return false;
    }
    return true;
}

bool can_step_dir(const unit::unit_t& unit, int32_t dir, int32_t mode) {
    return can_step(unit, dir, moved_rect(unit.area(), dir), mode);
}

bool can_place_rect(const system_t* system, cell_t cell, int32_t race, int32_t size, int32_t kind,
                    bool keep_clear, int32_t filter) {
    const both_edge_t rect = square_at(cell, size);
    if (!rect_passable(system, rect)) return false;
    // Kind 1 is blocked by any overlapping unit, unless that unit is inert and the race may stand
    // on such objects. Unlike can_place_unit_at, no unit is exempt here, so one that searches for
    // its own new cell finds its present square occupied.
    if (system != nullptr && kind == 1) {
        std::optional<bool> may_stand_on_inert;  // looked up at the first inert unit
        for (const auto& [id, u] : system->units) {
            if (!u || !stratum::areas_overlap(u->area(), rect)) continue;
            if (inert_object(*u)) {
                if (!may_stand_on_inert) may_stand_on_inert = stands_on_inert(find_unitinf(race));
                if (*may_stand_on_inert) continue;
            }
            return false;
        }
    } else if (system != nullptr && kind >= 3 && kind <= 11) {
        // Floor objects collide with other floor objects through the lower index, and with inert
        // units through the loop below. Other units do not block them, so an item can be placed
        // under a standing unit. Kinds outside 1 and 3 to 11 are tested against the floor alone.
        if (system->lower_index != nullptr) {
            unit::lower_index_t& index = *system->lower_index;
            const bool blocked = filter != 0 ? index.any_in_rect_if(rect, logic::placement_blocker_t{filter})
                                             : index.any_in_rect(rect);
            if (blocked) return false;
        }
        for (const auto& [id, u] : system->units)
            if (u && inert_object(*u) && stratum::areas_overlap(u->area(), rect)) return false;
    }
    // The exit test is measured from `cell`, the top-left of the square.
    return !keep_clear || !near_exit(system, cell);
}

// ---- the spiral ----

cell_t spiral_offset(int32_t n, int32_t dir) {
    // The cast turns a negative direction into a huge number, so one comparison rejects both ends
    // of the range.
    if (static_cast<uint32_t>(dir) > 8 || n < 0) return {stratum::kUnsetCoord, stratum::kUnsetCoord};
    if (n == 0) return {0, 0};
    const int32_t d = dir % 8;
    if (n <= 8) {
        // Relative to the facing: orthogonal front, right, left, back, then the
        // diagonals; diagonal front, right, back, left, then the orthogonals.
        static constexpr int32_t kOrthogonal[8] = {0, 2, 6, 4, 1, 5, 7, 3};
        static constexpr int32_t kDiagonal[8] = {0, 2, 4, 6, 1, 5, 7, 3};
        // The table gives a turn relative to the facing. For dir 2 and n 3 the orthogonal turn is
        // 6, and (2 + 6) % 8 gives direction 0.
        const int32_t turn = ((d & 1) != 0 ? kDiagonal : kOrthogonal)[n - 1];
        return stratum::direction_offset((d + turn) % 8);
    }
    // f: the largest odd integer not above sqrt(n); ring k = (f + 1) / 2.
    int64_t s = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
    while (s * s > n) --s;
    while ((s + 1) * (s + 1) <= n) ++s;
    // Ring k holds the 8k indexes from (2k - 1)² to (2k + 1)² - 1: 9 to 24 are ring 2, 25 to 48
    // ring 3. For n = 24 the root is 4, so f is 3 and k is 2.
    const int64_t f = (s % 2 != 0) ? s : s - 1;
    const int64_t k = (f + 1) / 2;
    // Clockwise round the ring from its top middle; direction d starts d * k on.
    const int64_t q = (d * k + (n - f * f)) % (8 * k);
    // q counts cells clockwise from the top middle, and each branch walks one side, the top being
    // split between the first and the last. For n = 12 and dir 2, k is 2 and q is 2 * 2 + 3 = 7,
    // which falls on the bottom side and gives (2 - (7 - 6), 2) = (1, 2).
    int64_t x = 0, y = 0;
    if (q <= k) {
        x = q, y = -k;
    } else if (q <= 3 * k) {
        x = k, y = -k + (q - k);
    } else if (q <= 5 * k) {
        x = k - (q - 3 * k), y = k;
    } else if (q <= 7 * k) {
        x = -k, y = k - (q - 5 * k);
    } else {
        x = -k + (q - 7 * k), y = -k;
    }
    return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

cell_t spiral_cell(cell_t centre, int32_t n, int32_t dir) {
    return offset_cell(centre, spiral_offset(n, dir));
}

namespace {

// The search of both nearness rules: the first ring nearest the target by the
// metric, else the first accepted cell of the rest of the spiral.
template <class Metric>
placeable_cell_t search_spiral(cell_t start, int32_t dir, const placement_params_t& params,
                               int32_t start_index, std::optional<stratum::float2_t> target, int32_t filter,
                               Metric&& metric) {
    // Writes the candidate to `out` even when it is refused, so the caller may use it only after a
    // true result.
    auto placeable = [&](int32_t n, cell_t& out) {
        out = spiral_cell(start, n, dir);
        return can_place_rect(params.system, out, params.race, params.size, params.kind, params.keep_clear,
                              filter);
    };
    int32_t next = std::max(start_index, 0);
    // With a target, indexes up to 8 compete by distance instead of the first accepted one
    // winning. The centre takes part when the start index is 0 or less.
    if (target && start_index < 9) {
        placeable_cell_t best;
        float best_distance = std::numeric_limits<float>::infinity();
        for (int32_t n = next; n <= 8; ++n) {
            cell_t cell{};
            if (!placeable(n, cell)) continue;
            const float distance = metric(cell, *target);
            // The strict comparison keeps the earlier spiral index on a tie. Testing `found` first
            // accepts a candidate even if its distance is not below infinity.
            if (!best.found || distance < best_distance) best = {cell, true}, best_distance = distance;
        }
        if (best.found) return best;
        // The indexes up to 8 have just been refused, so the walk goes on behind them.
        next = 9;
    }
    // Index 199 lies in ring 7, which runs from 169 to 224, so that ring is searched only in part,
    // beginning at the side dir points to.
    for (int32_t n = next; n <= 199; ++n) {
        cell_t cell{};
        if (placeable(n, cell)) return {cell, true};
    }
    // The start cell is handed back as a filler; it was not accepted, so callers must check
    // `found`.
    return {start, false};
}

}  // namespace

placeable_cell_t find_placeable_cell_near(cell_t start, int32_t dir, const placement_params_t& params,
                                          int32_t start_index, std::optional<stratum::float2_t> target,
                                          int32_t filter) {
    return search_spiral(start, dir, params, start_index, target, filter,
                         [](cell_t cell, stratum::float2_t point) { return squared_distance(cell, point); });
}

placeable_cell_t find_placeable_cell(cell_t centre, int32_t dir, const placement_params_t& request) {
    return find_placeable_cell_near(centre, dir, request, 0, std::nullopt, 0);
}

placement_params_t unit_placement_request(const unit::unit_t& unit) {
    return placement_params_t{unit.race_id(), unit.size, 1, false, unit.system};
}

placeable_cell_t find_placeable_cell_toward(cell_t start, int32_t dir, const placement_params_t& params,
                                            std::optional<stratum::float2_t> target) {
    // This metric ties more often than the squared distance. From (0, 0) towards (3, 0), the cells
    // (1, -1), (1, 0) and (1, 1) all score 2 and spiral order decides, while squared distances of
    // 5, 4 and 5 would pick (1, 0).
    return search_spiral(start, dir, params, 0, target, 0, [](cell_t cell, stratum::float2_t point) {
        return std::max(std::fabs(static_cast<float>(cell.x) - point.x),
                        std::fabs(static_cast<float>(cell.z) - point.z));
    });
}

placeable_cell_t find_cell_near_for(const unit::unit_t& unit, cell_t target) {
    const info::unitinf_t* record = unit.data();
    placement_params_t params;
    params.race = unit.race_id();
    // Size and kind come from the data record when there is one, and otherwise from the unit's
    // current size and kind 1. unit_placement_request differs: it always uses the current size and
    // kind 1.
    params.size = record != nullptr ? record->read_i32(16) : unit.size;
    params.kind = record != nullptr ? record->kind() : 1;
    params.system = unit.system;
    return find_placeable_cell(target, unit.dir(), params);
}

// ---- the direction input ----

int32_t turn_towards_angle(float angle, int32_t dir, const unit::unit_t& unit, int32_t step) {
    // NaN fails every comparison, so it would slip past the one-degree test below and be taken for
    // a turn to the negative side.
    if (std::isnan(angle)) return -1;
    constexpr double kPi = 3.14159265358979323846;
    // Brings an angle in radians into the range from -pi up to pi. fmod keeps the sign of its
    // first argument, hence the correction for negative results.
    auto reduce = [](double a) {
        a = std::fmod(a + kPi, 2 * kPi);
        if (a < 0) a += 2 * kPi;
        return a - kPi;
    };
    // The difference is reduced again so that the shorter way round wins. For angle 3.0 and dir 5
    // the facing reduces to about -2.356, the raw difference is 5.356, and the result is -0.927: a
    // turn by -step.
    const double d = reduce(reduce(angle) - reduce(dir * 2 * kPi / 8));
    if (std::abs(d) <= 0.017453292) return -1;
    const int32_t turned = stratum::direction_rotate(dir, d >= 0 ? step : -step);
    if (turned < 0) return -1;
    // No corner test is made here. resolve_move_direction passes step 2 for an orthogonal dir and
    // step 1 for a diagonal one, so the turned direction is orthogonal in both cases.
    return can_place_unit_at(unit, 1, moved_rect(unit.area(), turned)) ? turned : -1;
}

int32_t resolve_move_direction(const unit::unit_t& unit, int32_t dir, float stick_angle) {
    if (static_cast<uint32_t>(dir) > 7) return -1;
    if (can_step_dir(unit, dir, 1)) return dir;
    // From here on the straight step has failed. Any unit ahead that is not a companion, inert
    // objects included, ends the attempt, which leaves walls, corners and companions as obstacles
    // to slide along.
    const both_edge_t ahead = moved_rect(unit.area(), dir);
    if (unit.system != nullptr)
        for (const auto& [id, other] : unit.system->units)
            if (other && other.get() != &unit && (other->flags() & unit::kTypeValet) == 0 &&
                stratum::areas_overlap(other->area(), ahead))
                return -1;  // no sliding past enemies
    // An orthogonal press can only slide at right angles, and only if the stick leans to that
    // side: dir 0 with the stick at 0.3 radians tries direction 2.
    if ((dir & 1) == 0) return turn_towards_angle(stick_angle, dir, unit, 2);
    const int32_t a = (dir + 1) % 8;
    // Adding 7 steps back by one without going negative. For dir 1 the two neighbours are a = 2
    // and b = 0.
    const int32_t b = (dir + 7) % 8;
    const bool a_free = can_place_unit_at(unit, 1, moved_rect(unit.area(), a));
    const bool b_free = can_place_unit_at(unit, 1, moved_rect(unit.area(), b));
    if (a_free && b_free) {
        // With both sides open the stick decides first; the layout of the floor is asked only when
        // the stick gives no usable turn.
        const int32_t turned = turn_towards_angle(stick_angle, dir, unit, 1);
        if (turned >= 0) return turned;
        if (unit.size > 1) return -1;
        // Slide towards the cell whose kind (corridor or not) differs from the own.
        const bool own = is_cell_free(unit.system, unit.area().begin);
        const bool at_a = is_cell_free(unit.system, offset_cell(unit.area().begin, placement_offset(a)));
        const bool at_b = is_cell_free(unit.system, offset_cell(unit.area().begin, placement_offset(b)));
        // Two sides of the same kind give no reason to prefer either, so the unit stays. Past this
        // line exactly one side differs from the unit's own cell. Standing in a corridor with a
        // corridor at a and a room cell at b, it slides to b.
        if (at_a == at_b) return -1;
        if (own != at_a && can_step_dir(unit, a, 0)) return a;
        if (own != at_b && can_step_dir(unit, b, 0)) return b;
        return -1;
    }
    // With one side open the slide needs no help from the stick. can_step_dir repeats the test in
    // the unit's own mode, which for anyone but the player is mode 0 and stricter about companions
    // than the mode 1 used above.
    if (a_free) return can_step_dir(unit, a, 0) ? a : -1;
    if (b_free) return can_step_dir(unit, b, 0) ? b : -1;
    return -1;
}

void add_rect_cells(cell_list_t& list, const both_edge_t& rect) {
    // Orders by row, then by column. The list must already be sorted this way, since the binary
    // search below relies on it both to find duplicates and to pick the insertion point.
    auto before = [](const cell_t& l, const cell_t& r) { return l.z != r.z ? l.z < r.z : l.x < r.x; };
    for (int64_t z = rect.begin.z; z < rect.end.z; ++z)
        for (int64_t x = rect.begin.x; x < rect.end.x; ++x) {
            const cell_t c{static_cast<int32_t>(x), static_cast<int32_t>(z)};
            const auto at = std::lower_bound(list.begin(), list.end(), c, before);
            if (at == list.end() || *at != c) list.insert(at, c);
        }
}

range_result_t resolve_range_ex(const info::skillinf_t& record, const unit::unit_t& user, int32_t dir,
                                bool keep_empty, bool any_side, const range_effect_t& effect) {
    // Bit 6 of byte 84 is bit 38 of a flags field counted from byte 80: 4 * 8 + 6.
    const bool line_check = (record.raw[84] & 0x40) != 0;
    return resolve_range(record, range_key_t{}, line_check, user, dir, keep_empty, any_side, false, effect);
}

}  // namespace quenlow::battle::logic
