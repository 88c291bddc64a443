// Whether one unit may act on another: the side relation by side code, hidden units
// under the meddling scope stack, standing on range cells with the corridor
// line-of-fire rule, and rectangle tests with a margin.
//
// Side codes: 0 nobody, 1 allies, 2 foes (or inert), 3 everybody, 4 allies or
// inert, 5 foes that are not inert, 6 anything not inert, 7 inert only, 8 foes
// that can be struck. Hidden units are targets only as the current meddling scope
// allows: a scope is pushed for an evaluation and ends when its last holder lets it
// go. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "battle/ai/range_table.h"

namespace quenlow::battle::unit {
class object_t;
}

namespace quenlow::battle::logic {

struct IS_MEDDLING_UNIT {
    enum class TREATMENT : int32_t {
        NEVER = 0,     // hidden units cannot be targeted
        ON_CELLS = 1,  // only while standing on one of the scope's cells
        AS_INERT = 2,  // targeted as inert units
        ALWAYS = 3,    // like any other unit
    };
    TREATMENT treatment = TREATMENT::NEVER;
    std::deque<stratum::grid_no> cells;
};

// ---- sides ----
// The side-code table; `inert` is whether b counts as inert.
bool side_matches(const unit::unit_t& a, const unit::unit_t& b, uint32_t code, bool inert);
// side_matches with b's inert flag, and the meddling scope for a hidden b.
bool can_target(const unit::unit_t& a, const unit::unit_t& b, uint32_t code);

// ---- the meddling scopes ----
// The current top scope when it lets every hidden unit be targeted, else a new one.
std::shared_ptr<IS_MEDDLING_UNIT> push_meddling_scope_all();
// A new scope for hidden units believed to stand on these cells.
std::shared_ptr<IS_MEDDLING_UNIT> push_meddling_scope_cells(const std::deque<stratum::grid_no>& cells);
// The topmost live scope, or the built-in one that targets no hidden unit.
std::shared_ptr<const IS_MEDDLING_UNIT> current_meddling_scope();

// ---- cells ----
// Whether b's rectangle has a cell among `cells`; with the line check the corridor
// line-of-fire rule decides.
bool target_in_cells(const unit::unit_t& a, const stratum::both_edge_t& b_rect, bool line_check,
                     const cell_list_t& cells);
bool can_hit_on_cells(const unit::unit_t& a, const unit::unit_t& b, uint32_t code, bool line_check,
                      const cell_list_t& cells);

// A range's cells made once for the tests of many rectangles against them: a
// rectangle outside their bounds is passed at once, the cells of one inside are
// looked up rather than searched for.
class cell_lookup_t {
public:
    explicit cell_lookup_t(const cell_list_t& cells);
    bool contains(stratum::cell_t c) const;
    // False when no cell of the rectangle can be among them.
    bool may_meet(const stratum::both_edge_t& rect) const;
    // The box of the cells (both corners included); empty without cells.
    bool empty() const { return sorted_.empty(); }
    stratum::cell_t low() const { return low_; }
    stratum::cell_t high() const { return high_; }

private:
    cell_list_t sorted_;  // by row, then column
    stratum::cell_t low_{}, high_{};
};
// The same answers as the tests above over the list the lookup was made from.
bool target_in_cells(const unit::unit_t& a, const stratum::both_edge_t& b_rect, bool line_check,
                     const cell_lookup_t& cells);
bool can_hit_on_cells(const unit::unit_t& a, const unit::unit_t& b, uint32_t code, bool line_check,
                      const cell_lookup_t& cells);

// ---- rectangles ----
// area_contains_with_margin, the test with an object, is the sight scope's
// (battle/logic/sight_scope.h). The same test with rectangles; with use_holder a held `other` is replaced by
// its holder.
bool area_overlaps_with_margin(const unit::unit_t& unit, const unit::unit_t& other, int32_t margin,
                               bool use_holder);

// A reach margin: with explicit 0 and a room given, the room decides.
struct margin_entry_t {
    int32_t margin = 0;
    int32_t explicit_margin = 0;
};
// With explicit 0 and room not -1: other's top-left cell lies in that room (room
// index); else the rectangle overlap with the margin.
bool in_reach(const unit::unit_t& unit, const unit::unit_t& other, int32_t room, const margin_entry_t& entry);

}  // namespace quenlow::battle::logic
