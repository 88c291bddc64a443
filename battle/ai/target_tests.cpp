/*
 * Answers whether one unit may act on another in two separate halves: can_target weighs the sides
 * and whether the target is shown, target_in_cells weighs where its rectangle lies, and
 * can_hit_on_cells asks for both. Hidden units are judged by the topmost live entry of a stack of
 * weak pointers, so whoever pushes a scope must hold the returned pointer for as long as it should
 * count. The overloads with a cell_lookup_t sort the cells once for many tests. The rectangle
 * tests at the end use neither sides nor scopes.
 */
#include "battle/ai/target_tests.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "battle/ai/cell_math.h"
#include "battle/ai/range_filter.h"
#include "battle/base/system.h"
#include "battle/stratum/area_geometry.h"
#include "battle/stratum/floor.h"
#include "battle/unit/unit.h"

namespace quenlow::battle::logic {
namespace {

using stratum::both_edge_t;
using stratum::cell_t;

bool party_side(const unit::unit_t& u) {
    return u.party_flags() != 0;
}
bool enemy_side(const unit::unit_t& u) {
    return u.hostile_flags() != 0;
}
// A unit with neither kind of flag is on no side: this test and opposite_sides both fail for it.
bool same_side(const unit::unit_t& a, const unit::unit_t& b) {
    return (party_side(a) && party_side(b)) || (enemy_side(a) && enemy_side(b));
}
bool opposite_sides(const unit::unit_t& a, const unit::unit_t& b) {
    return (party_side(a) && enemy_side(b)) || (enemy_side(a) && party_side(b));
}
bool data_inert(const unit::unit_t& u) {
    return u.data() != nullptr && (u.data()->unit_flags() & unit::kInertFlag) != 0;
}

std::vector<std::weak_ptr<IS_MEDDLING_UNIT>>& scope_stack() {
    static std::vector<std::weak_ptr<IS_MEDDLING_UNIT>> stack;
    return stack;
}
// Trims only the top: a scope released below one that is still held stays until it comes to the
// top. Afterwards the stack is empty or its back can be locked, which the callers rely on.
void pop_expired() {
    auto& stack = scope_stack();
    while (!stack.empty() && stack.back().expired()) stack.pop_back();
}

bool corridor_at(const system_t* system, cell_t c) {
    return range_floor_cell(system, c).corridor();
}

// The corridor rule seen from `from` (standing in a corridor) toward `to`.
bool line_of_fire(const system_t* system, const both_edge_t& from, const both_edge_t& to) {
    // Shared columns or rows pass when `to` spans the full width or depth of `from`; the cells
    // between are not looked at. The test is one-sided, so it matters which rectangle comes first.
    if (to.begin.x <= from.begin.x && from.end.x <= to.end.x) return true;
    if (to.begin.z <= from.begin.z && from.end.z <= to.end.z) return true;
    if (stratum::areas_adjacent(from, to)) return true;
    // What is left must be an exact diagonal between the top-left corners; the 64-bit difference
    // cannot overflow.
    const int64_t k = std::llabs(int64_t{to.begin.x} - from.begin.x);
    if (k != std::llabs(int64_t{to.begin.z} - from.begin.z)) return false;
    const stratum::float2_t a = stratum::grid_area_center(from);
    const stratum::float2_t b = stratum::grid_area_center(to);
    const cell_t step =
        stratum::direction_offset(stratum::angle_to_direction(stratum::vector2_angle(b.x - a.x, b.z - a.z)));
    // Both ends are left out: from (2,2) to (5,5) k is 3, and only (3,3) and (4,4) have to be
    // passable.
    for (int64_t i = 1; i < k; ++i) {
        const cell_t c{static_cast<int32_t>(from.begin.x + i * step.x),
                       static_cast<int32_t>(from.begin.z + i * step.z)};
        if (!range_floor_cell(system, c).passable) return false;
    }
    return true;
}

}  // namespace

// An inert unit of a's own side fails code 1 but passes 2, 3, 4 and 7; a unit on no side that is
// not inert passes only 3 and 6.
bool side_matches(const unit::unit_t& a, const unit::unit_t& b, uint32_t code, bool inert) {
    switch (code) {
        case 1:
            return same_side(a, b) && !inert;
        case 2:
            return opposite_sides(a, b) || inert;
        case 3:
            return true;
        case 4:
            return same_side(a, b) || inert;
        case 5:
            return opposite_sides(a, b) && !inert;
        case 6:
            return !inert;
        case 7:
            return inert;
        // Reads b's own state rather than `inert`, so a scope that treats hidden units as inert
        // does not change this answer.
        case 8:
            return opposite_sides(a, b) && !b.is_inert();
        default:
            return false;
    }
}

bool can_target(const unit::unit_t& a, const unit::unit_t& b, uint32_t code) {
    if (b.is_shown()) return side_matches(a, b, code, data_inert(b));
    const std::shared_ptr<const IS_MEDDLING_UNIT> scope = current_meddling_scope();
    using T = IS_MEDDLING_UNIT::TREATMENT;
    if (scope->treatment == T::NEVER) return false;
    // Settled before the side table is read, so under AS_INERT a hidden foe fails code 5 but still
    // passes code 2.
    const bool inert = data_inert(b) || scope->treatment == T::AS_INERT;
    if (!side_matches(a, b, code, inert)) return false;
    if (scope->treatment != T::ON_CELLS) return true;
    for (const stratum::grid_no n : scope->cells) {
        // The cast turns a negative number into a huge one, so one comparison drops both bad ends;
        // the width test guards the division below. With a width of 10, number 23 would be x 3, z
        // 2.
        if (static_cast<uint32_t>(n) >= stratum::grid_cell_count || stratum::grid_width <= 0) continue;
        const cell_t c{static_cast<int32_t>(n) % stratum::grid_width,
                       static_cast<int32_t>(n) / stratum::grid_width};
        if (b.area().begin.x <= c.x && c.x < b.area().end.x && b.area().begin.z <= c.z &&
            c.z < b.area().end.z)
            return true;
    }
    return false;
}

std::shared_ptr<IS_MEDDLING_UNIT> push_meddling_scope_all() {
    pop_expired();
    auto& stack = scope_stack();
    // Nested requests share one entry. Only the top is compared: a cell scope lying above an
    // ALWAYS scope hides it, and a new entry has to go on top.
    if (!stack.empty()) {
        std::shared_ptr<IS_MEDDLING_UNIT> top = stack.back().lock();
        if (top->treatment == IS_MEDDLING_UNIT::TREATMENT::ALWAYS) return top;
    }
    auto scope = std::make_shared<IS_MEDDLING_UNIT>();
    scope->treatment = IS_MEDDLING_UNIT::TREATMENT::ALWAYS;
    stack.push_back(scope);
    return scope;
}

std::shared_ptr<IS_MEDDLING_UNIT> push_meddling_scope_cells(const std::deque<stratum::grid_no>& cells) {
    pop_expired();
    auto scope = std::make_shared<IS_MEDDLING_UNIT>();
    scope->treatment = IS_MEDDLING_UNIT::TREATMENT::ON_CELLS;
    scope->cells = cells;
    scope_stack().push_back(scope);
    return scope;
}

std::shared_ptr<const IS_MEDDLING_UNIT> current_meddling_scope() {
    // Built once with the default treatment NEVER, so callers get a readable scope even when the
    // stack is empty.
    static const auto built_in = std::make_shared<const IS_MEDDLING_UNIT>();
    pop_expired();
    auto& stack = scope_stack();
    if (stack.empty()) return built_in;
    return stack.back().lock();
}

namespace {

// The first cell of the rectangle, row by row, that `has` holds decides.
template <class Has>
bool rect_meets_cells(const unit::unit_t& a, const both_edge_t& b_rect, bool line_check, const Has& has) {
    for (int32_t z = b_rect.begin.z; z < b_rect.end.z; ++z)
        for (int32_t x = b_rect.begin.x; x < b_rect.end.x; ++x) {
            if (!has(cell_t{x, z})) continue;
            if (!line_check) return true;
            const both_edge_t& own = a.area();
            // Which cell was met does not matter here, as the corridor rule compares the two
            // rectangles; so the first hit settles the answer. The corridor of `a` is asked first,
            // and if only the target stands in one, the rule runs from the target's side.
            if (corridor_at(a.system, own.begin)) return line_of_fire(a.system, own, b_rect);
            if (corridor_at(a.system, b_rect.begin)) return line_of_fire(a.system, b_rect, own);
            return true;
        }
    return false;
}

bool row_major_less(cell_t a, cell_t b) {
    return a.z != b.z ? a.z < b.z : a.x < b.x;
}

}  // namespace

bool target_in_cells(const unit::unit_t& a, const both_edge_t& b_rect, bool line_check,
                     const cell_list_t& cells) {
    // A range without facings hands its cells over as loaded, so no order is relied on.
    return rect_meets_cells(a, b_rect, line_check, [&](cell_t c) {
        return std::find(cells.begin(), cells.end(), c) != cells.end();
    });
}

bool can_hit_on_cells(const unit::unit_t& a, const unit::unit_t& b, uint32_t code, bool line_check,
                      const cell_list_t& cells) {
    return can_target(a, b, code) && target_in_cells(a, b.area(), line_check, cells);
}

// Works on a sorted copy, so a later change to the caller's list is not seen.
cell_lookup_t::cell_lookup_t(const cell_list_t& cells) : sorted_(cells) {
    std::sort(sorted_.begin(), sorted_.end(), row_major_less);
    if (sorted_.empty()) return;
    low_ = high_ = sorted_.front();
    for (const cell_t c : sorted_) {
        low_ = {std::min(low_.x, c.x), std::min(low_.z, c.z)};
        high_ = {std::max(high_.x, c.x), std::max(high_.z, c.z)};
    }
}

bool cell_lookup_t::contains(cell_t c) const {
    // The order must be the one the constructor sorted by, or the search may miss cells.
    return std::binary_search(sorted_.begin(), sorted_.end(), c, row_major_less);
}

// high_ is included, the rectangle's end is not: for columns 3 to 5, a rectangle from 5 to 7 may
// meet them and one from 1 to 3 may not. The empty test is needed because the corners stay at
// (0,0) without cells. True is no proof of a hit, since the box can have gaps.
bool cell_lookup_t::may_meet(const both_edge_t& rect) const {
    return !sorted_.empty() && rect.begin.x <= high_.x && low_.x < rect.end.x && rect.begin.z <= high_.z &&
           low_.z < rect.end.z;
}

bool target_in_cells(const unit::unit_t& a, const both_edge_t& b_rect, bool line_check,
                     const cell_lookup_t& cells) {
    if (!cells.may_meet(b_rect)) return false;
    return rect_meets_cells(a, b_rect, line_check, [&](cell_t c) { return cells.contains(c); });
}

bool can_hit_on_cells(const unit::unit_t& a, const unit::unit_t& b, uint32_t code, bool line_check,
                      const cell_lookup_t& cells) {
    // The rectangle first: it is the cheap test, and neither test changes anything.
    return cells.may_meet(b.area()) && can_target(a, b, code) &&
           target_in_cells(a, b.area(), line_check, cells);
}

bool area_overlaps_with_margin(const unit::unit_t& unit, const unit::unit_t& other, int32_t margin,
                               bool use_holder) {
    const unit::unit_t* tested = &other;
    // Keeps the holder alive while `tested` points to it; a unit that nobody holds is tested by
    // its own rectangle.
    std::shared_ptr<unit::unit_t> holder;
    if (use_holder && (holder = other.held_by())) tested = holder.get();
    return stratum::areas_overlap(grown_rect(unit.area(), margin), tested->area());
}

bool in_reach(const unit::unit_t& unit, const unit::unit_t& other, int32_t room,
              const margin_entry_t& entry) {
    // The place of `unit` does not count in this branch: the caller names the room, and without a
    // floor the answer is no.
    if (entry.explicit_margin == 0 && room != -1) {
        const system_t* system = unit.system;
        if (system == nullptr || system->floor == nullptr) return false;
        return system->floor->room_index_at(other.area().begin) == room;
    }
    return stratum::areas_overlap(grown_rect(unit.area(), entry.margin), other.area());
}

}  // namespace quenlow::battle::logic
