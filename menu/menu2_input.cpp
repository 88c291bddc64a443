// The grid menu's cursor movement and input: selecting past unselectable items,
// wrapping only on a fresh press, paging, the wheel that stops at the ends, clicks
// that confirm only on the cell they pressed, the scroll-bar thumb, and moving the
// pointer onto the cursor.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "graphics/di_application.h"
#include "graphics/settings.h"
#include "menu/lock.h"
#include "menu/menu2.h"
#include "menu/pixel_rounding.h"
#include "menu/settings.h"
#include "olib/float_utils.h"
#include "olib/trace.h"

namespace menu2 {

namespace {

using Lock = std::lock_guard<quenlow::critical_section_t>;

bool KeyDown(uint32_t key) {
    return DIApplication::current && DIApplication::current->IsKeyDown(key);
}
bool PadDown(uint32_t button) {
    return DIApplication::current && DIApplication::current->IsPadButtonDown(button);
}

// HitTest returns -2 for a scroll-bar thumb, -3 and -4 for the track before and after it, and -5
// for an arrow. Columns -1 (nothing hit) and -6 (nothing hit, but anywhere counts) fall outside
// this range.
bool IsDecoration(const hit_t& h) {
    return h.column <= -2 && h.column >= -5;
}

}  // namespace

// With no clock set the time is a constant 0, which carries no sign, so a wheel step stored then
// cannot satisfy either hold test in Perform.
double CMenu2::Now() {
    CWidgets& w = CWidgets::GetInstance();
    return w.clock ? w.clock() : 0.0;
}

// An empty cell has no item and so counts as selectable; the cursor may rest on it.
bool CMenu2::Unselectable(grid_t p) {
    const CMenu2Item* item = GetItem(p);
    return item && (item->flags & kItemUnselectable);
}

void CMenu2::CursorStateChanged() {
    if (cursor_appearance) cursor_appearance->Reset();
}

// ---- selection ----------------------------------------------------------------------------------

bool CMenu2::SelectItem(grid_t requested, bool scroll_into_view) {
    // Layout has to come first, because it can change the grid size that the clamping below relies
    // on.
    if (dirty & kDirtyItems) LayoutItems();
    if (dirty & (kDirtyPlacement | kDirtyPosition)) PlaceView();
    // At least one column and one row are assumed, so std::clamp gets a valid range on an empty
    // grid and the cursor ends at 0, 0.
    const int32_t columns = std::max(static_cast<int32_t>(grid_columns_), 1);
    const int32_t rows = std::max(static_cast<int32_t>(grid_rows_), 1);
    grid_t p{std::clamp(requested.column, 0, columns - 1), std::clamp(requested.row, 0, rows - 1)};
    if (Unselectable(p)) {
        // The search runs along columns only if the request stays on the cursor's row and changes
        // the column. Any other request, diagonal ones included, searches along rows.
        const bool column_axis = requested.row == cursor_.row && requested.column != cursor_.column;
        // A reference into p, so each step of v also moves the cell that Unselectable(p) tests.
        int32_t& v = column_axis ? p.column : p.row;
        const int32_t from = column_axis ? cursor_.column : cursor_.row;
        const int32_t want = column_axis ? requested.column : requested.row;
        const int32_t limit = column_axis ? columns : rows;
        int32_t direction = want < from ? -1 : 1;
        bool reversed = false;
        for (;;) {
            v += direction;
            // Running off one end turns the search round once; running off the other end means the
            // whole line is unselectable. With the cursor on row 2 and an unselectable row 0
            // requested, v goes to -1, turns, skips row 0 and settles on row 1.
            if (v < 0 || v >= limit) {
                if (reversed) return false;
                reversed = true;
                direction = -direction;
                continue;
            }
            if (!Unselectable(p)) break;
        }
    }
    // False means the cursor did not move, which also covers a search that came back to the cell
    // it started from.
    if (p == cursor_) return false;
    dirty |= kDirtyCursor;
    previous_cursor_ = cursor_;
    cursor_ = p;
    WriteTraceLine("menu cursor at column %d row %d", static_cast<int>(p.column), static_cast<int>(p.row));
    if (auto* c = dynamic_cast<CStandardCursorAppearance*>(cursor_appearance.get())) {
        if (c->stored_column != p.column || c->stored_row != p.row) {
            c->stored_column = p.column;
            c->stored_row = p.row;
            c->Reset();
        }
    }
    // The handler runs after cursor_ is updated and may move the cursor again, so the scroll that
    // follows asks GetCursor() instead of using p.
    if (on_selection) {
        auto self = Self();
        on_selection(*this, cursor_);
    }
    if (scroll_into_view) ScrollIntoView(GetCursor());
    return true;
}

// Unlike SelectItem, this refuses an unusable cell instead of searching for a neighbour, which
// lets the callers set the order of tries. The first result says whether the cell was accepted,
// the second whether the cursor changed; the cursor's own cell gives true, false.
std::pair<bool, bool> CMenu2::TrySelect(grid_t p, bool move_pointer, bool keep, int32_t scroll_mode) {
    const size_t max_rows = GetMaxRowCount();
    // The unsigned cast turns a negative column into a huge one, so one comparison rejects both
    // ends. The callers rely on this when their loops start below zero.
    if (static_cast<uint32_t>(p.column) >= columns_.size()) return {false, false};
    // With no rows at all, row 0 is still accepted.
    if (max_rows == 0 ? p.row != 0 : static_cast<uint32_t>(p.row) >= max_rows) return {false, false};
    if (Unselectable(p)) return {false, false};
    dirty |= kDirtyCursor | kDirtyCursorBar;
    bool changed = false;
    if (keep) {
        // Scroll and cursor are copied first because SelectItem changes the cursor. Shifting the
        // scroll by the same number of cells asks for the cursor to keep its place on screen: from
        // row 3 to row 5 with cells 20 high, a scroll of 40 becomes 80.
        const vec2_t t = wanted_scroll_;
        const grid_t c = cursor_;
        changed = SelectItem(p, false);
        SetScroll({t.x + static_cast<float>(p.column - c.column) * cell_.x,
                   t.y + static_cast<float>(p.row - c.row) * cell_.y});
    } else {
        changed = SelectItem(p, false);
    }
    // Mode 1 asks for the bottom of the list and mode 2 for the top, so that a wrapped move also
    // shows labels beyond the selected row. Other values leave the scroll alone. ScrollIntoView
    // comes last so that the cursor has the final say.
    if (scroll_mode == 1)
        SetScroll({wanted_scroll_.x, (static_cast<float>(GetRowCount()) - 1) * cell_.y});
    else if (scroll_mode == 2)
        SetScroll({wanted_scroll_.x, 0});
    ScrollIntoView(GetCursor());
    if (move_pointer) MovePointerToCursor(true, true);
    return {true, changed};
}

// ---- moves --------------------------------------------------------------------------------------

// The moves along one axis (rows, or columns): the cell `v` steps away from the
// cursor on that axis, tried in the order the moves give; the first accepted try
// ends the move with its changed value.
std::optional<bool> CMenu2::TryAlong(bool columns, int32_t v, bool mp, bool keep, int32_t scroll_mode) {
    const grid_t p = columns ? grid_t{v, cursor_.row} : grid_t{cursor_.column, v};
    const std::pair<bool, bool> r = TrySelect(p, mp, keep, scroll_mode);
    // An empty optional means the cell was refused and the caller should try another. An optional
    // holding false means it was accepted without a change, and that also ends the move: the
    // callers' if tests for presence, not for the value.
    return r.first ? std::optional<bool>(r.second) : std::nullopt;
}

// Tries the target first, then the cells beyond it, then those between it and the cursor. From row
// 5 with count 3 the order is 2, 1, 0, 3, 4.
std::optional<bool> CMenu2::MoveBack(bool columns, int32_t count, bool mp, bool keep) {
    Refresh();
    const int32_t y = columns ? cursor_.column : cursor_.row;
    if (auto r = TryAlong(columns, std::max(y - count, 0), mp, keep, -1)) return r;
    if (y - count > 0)
        for (int32_t v = y - count - 1; v >= 0; --v)
            if (auto r = TryAlong(columns, v, mp, keep, -1)) return r;
    // With a count larger than the cursor's index this starts below zero; TrySelect refuses those
    // values, so the loop needs no clamp.
    for (int32_t v = y - count + 1; v <= y - 1; ++v)
        if (auto r = TryAlong(columns, v, mp, keep, -1)) return r;
    return std::nullopt;
}

// The mirror of MoveBack. From row 1 with count 3 and last row 6 the order is 4, 5, 6, 3, 2.
std::optional<bool> CMenu2::MoveForward(bool columns, int32_t count, bool mp, bool keep) {
    Refresh();
    const int32_t y = columns ? cursor_.column : cursor_.row;
    // The size is cast to signed before the subtraction, so an empty axis gives -1, which
    // TrySelect refuses, and not a huge index.
    const auto last = static_cast<int32_t>(columns ? columns_.size() : GetMaxRowCount()) - 1;
    const int32_t t = y + count;
    if (auto r = TryAlong(columns, std::min(t, last), mp, keep, -1)) return r;
    for (int32_t v = t + 1; v <= last; ++v)
        if (auto r = TryAlong(columns, v, mp, keep, -1)) return r;
    for (int32_t v = t - 1; v >= y + 1; --v)
        if (auto r = TryAlong(columns, v, mp, keep, -1)) return r;
    return std::nullopt;
}

// The target is not clamped here: a step past the start goes straight to the far end. With 6 rows,
// the cursor on row 1 and count 3, the first loop does nothing and the second tries 5, 4, 3, 2.
// Cells between the target and the cursor are not tried.
std::optional<bool> CMenu2::WrapBack(bool columns, int32_t count, bool mp, bool keep) {
    Refresh();
    const int32_t y = columns ? cursor_.column : cursor_.row;
    const auto size = static_cast<int32_t>(columns ? columns_.size() : GetMaxRowCount());
    for (int32_t v = y - count; v >= 0; --v)
        if (auto r = TryAlong(columns, v, mp, keep, -1)) return r;
    // Scroll mode 1 applies to rows only; a wrap along columns leaves the vertical scroll to
    // ScrollIntoView.
    for (int32_t v = size - 1; v >= y + 1; --v)
        if (auto r = TryAlong(columns, v, mp, keep, columns ? -1 : 1)) return r;
    return std::nullopt;
}

// The mirror of WrapBack: on to the end, then from index 0 up to the cell before the cursor, with
// mode 2 showing the top after a row wrap.
std::optional<bool> CMenu2::WrapForward(bool columns, int32_t count, bool mp, bool keep) {
    Refresh();
    const int32_t y = columns ? cursor_.column : cursor_.row;
    const auto size = static_cast<int32_t>(columns ? columns_.size() : GetMaxRowCount());
    for (int32_t v = y + count; v < size; ++v)
        if (auto r = TryAlong(columns, v, mp, keep, -1)) return r;
    for (int32_t v = 0; v <= y - 1; ++v)
        if (auto r = TryAlong(columns, v, mp, keep, columns ? -1 : 2)) return r;
    return std::nullopt;
}

bool CMenu2::MoveUp(int32_t count, bool mp, bool keep, bool reveal) {
    if (count < 0) return MoveDown(-count, mp, keep, reveal);
    if (count == 0) return false;
    // An accepted try returns here even if the cursor stayed put, so the code below runs only when
    // every row tried was refused.
    if (auto r = MoveBack(false, count, mp, keep)) return *r;
    const int32_t x = cursor_.column, y = cursor_.row;
    if (reveal && wanted_scroll_.y > 0) {
        // Labels above the first selectable row come into view.
        bool all_labels = true;
        for (int32_t row = 0; row < y && all_labels; ++row) all_labels = Unselectable({x, row});
        if (all_labels) {
            // Scroll to the top first, then bring the cursor back into view, so the cursor wins if
            // the labels and its row do not fit together. The result is still false, since only
            // the view moved.
            SetScroll({wanted_scroll_.x, 0});
            ScrollIntoView(cursor_);
            if (mp) MovePointerToCursor(true, true);
        }
    }
    return false;
}

bool CMenu2::MoveDown(int32_t count, bool mp, bool keep, bool reveal) {
    if (count < 0) return MoveUp(-count, mp, keep, reveal);
    if (count == 0) return false;
    if (auto r = MoveForward(false, count, mp, keep)) return *r;
    const int32_t x = cursor_.column, y = cursor_.row;
    if (reveal) {
        // Labels below the last selectable row come into view.
        const auto n = static_cast<int32_t>(ColumnItemCount(x));
        // The rows are counted in the cursor's own column, so a longer neighbouring column does
        // not affect whether the rest are all labels.
        bool all_labels = true;
        for (int32_t row = y + 1; row < n && all_labels; ++row) all_labels = Unselectable({x, row});
        if (all_labels) {
            SetScroll({wanted_scroll_.x, (static_cast<float>(n) - 1) * cell_.y});
            ScrollIntoView(cursor_);
            if (mp) MovePointerToCursor(true, true);
        }
    }
    return false;
}

bool CMenu2::MoveLeft(int32_t count, bool mp, bool keep, bool reveal) {
    if (count < 0) return MoveRight(-count, mp, keep, reveal);
    // Both a refused move and an accepted one without change come out as false. The reveal flag
    // has no effect on column moves; it is only handed on when the sign flips.
    return count != 0 && MoveBack(true, count, mp, keep).value_or(false);
}

bool CMenu2::MoveRight(int32_t count, bool mp, bool keep, bool reveal) {
    if (count < 0) return MoveLeft(-count, mp, keep, reveal);
    return count != 0 && MoveForward(true, count, mp, keep).value_or(false);
}

// With wrapping switched off this is a plain MoveUp, including its reveal step. With wrapping on,
// reveal is unused because the scroll modes already show the end of the list.
bool CMenu2::MoveUpWrapping(int32_t count, bool mp, bool keep, bool reveal) {
    if (count < 0) return MoveDownWrapping(-count, mp, keep, reveal);
    if (!wrap_vertical) return MoveUp(count, mp, keep, reveal);
    return count != 0 && WrapBack(false, count, mp, keep).value_or(false);
}

bool CMenu2::MoveDownWrapping(int32_t count, bool mp, bool keep, bool reveal) {
    if (count < 0) return MoveUpWrapping(-count, mp, keep, reveal);
    if (!wrap_vertical) return MoveDown(count, mp, keep, reveal);
    return count != 0 && WrapForward(false, count, mp, keep).value_or(false);
}

bool CMenu2::MoveLeftWrapping(int32_t count, bool mp, bool keep, bool reveal) {
    if (count < 0) return MoveRightWrapping(-count, mp, keep, reveal);
    if (!wrap_horizontal) return MoveLeft(count, mp, keep, reveal);
    return count != 0 && WrapBack(true, count, mp, keep).value_or(false);
}

bool CMenu2::MoveRightWrapping(int32_t count, bool mp, bool keep, bool reveal) {
    if (count < 0) return MoveLeftWrapping(-count, mp, keep, reveal);
    if (!wrap_horizontal) return MoveRight(count, mp, keep, reveal);
    return count != 0 && WrapForward(true, count, mp, keep).value_or(false);
}

// Takes a signed count, negative for up. Mind the argument order: keep, wrap_allowed, mp here, but
// mp, keep in the moves it calls. All are bools, so a swapped pair compiles without complaint.
bool CMenu2::MoveVertical(int32_t count, bool keep, bool wrap_allowed, bool mp, bool reveal) {
    const bool wrap = wrap_allowed && wrap_vertical;
    if (count < 0) return wrap ? MoveUpWrapping(-count, mp, keep, reveal) : MoveUp(-count, mp, keep, reveal);
    return wrap ? MoveDownWrapping(count, mp, keep, reveal) : MoveDown(count, mp, keep, reveal);
}

bool CMenu2::MoveHorizontal(int32_t count, bool keep, bool wrap_allowed, bool mp, bool reveal) {
    const bool wrap = wrap_allowed && wrap_horizontal;
    if (count < 0)
        return wrap ? MoveLeftWrapping(-count, mp, keep, reveal) : MoveLeft(-count, mp, keep, reveal);
    return wrap ? MoveRightWrapping(count, mp, keep, reveal) : MoveRight(count, mp, keep, reveal);
}

// Jumps with the scroll carried along, no wrapping and no reveal. Callers pass the full row count,
// which the clamping in MoveBack and MoveForward turns into the first or last row.
bool CMenu2::MoveVerticalFar(int32_t count, bool mp) {
    return MoveVertical(count, true, false, mp, false);
}

bool CMenu2::MoveHorizontalFar(int32_t count, bool mp) {
    return MoveHorizontal(count, true, false, mp, false);
}

// ---- performing ids ----------------------------------------------------------------------------------

bool CMenu2::DoInput(int32_t id, bool repeated, bool silent) {
    const bool mp = !silent;
    const bool wrap = !repeated;
    switch (id) {
        case 1:
        case 2:
            return MoveVertical(id == 1 ? -1 : 1, false, wrap, mp, true);
        case 3:
        case 4:
            return MoveHorizontal(id == 3 ? -1 : 1, false, wrap, mp, true);
        // Same single step as ids 1 and 2, but with keep set, so the view scrolls along with the
        // cursor, and it does not wrap.
        case 5:
        case 6:
            return MoveVertical(id == 5 ? -1 : 1, true, false, mp, true);
        case 7:
        case 8:
            return MoveHorizontal(id == 7 ? -1 : 1, true, false, mp, true);
        case 9:
        case 10: {
            const int32_t rows = GetPageSize().row;
            return MoveVertical(id == 9 ? -rows : rows, true, false, mp, true);
        }
        case 11:
        case 12: {
            const int32_t columns = GetPageSize().column;
            return MoveHorizontal(id == 11 ? -columns : columns, true, false, mp, true);
        }
        case 13:
        case 14: {
            // The full row count reaches either end from any row: with 10 rows and the cursor on
            // row 4, 4 - 10 is clamped to 0. If row 0 is unselectable, the next tries are rows 1,
            // 2 and 3.
            const auto rows = static_cast<int32_t>(GetMaxRowCount());
            return MoveVerticalFar(id == 13 ? -rows : rows, mp);
        }
        case 15:
        case 16: {
            const auto columns = static_cast<int32_t>(columns_.size());
            return MoveHorizontalFar(id == 15 ? -columns : columns, mp);
        }
        case 17:
        case 18: {
            CWidgets& w = CWidgets::GetInstance();
            CWidget* next = id == 17 ? w.FocusPrevious(this) : w.FocusNext(this);
            // The neighbouring widget may be missing or may not be a menu. Both make the cast null
            // and the result false.
            auto* menu = dynamic_cast<CMenu2*>(next);
            if (!menu) return false;
            if (!silent) menu->MovePointerToCursor(false, true);
            return true;
        }
        case 19:
            // An empty position tells the handler that the choice is not tied to a cell, which is
            // the case when confirming anywhere is allowed.
            Choose(true, confirm_anywhere ? position_t() : position_t(GetCursor()), silent);
            return false;
        case 20:
            Choose(false, cancel_anywhere ? position_t() : position_t(GetCursor()), silent);
            return false;
        default:
            return false;
    }
}

void CMenu2::Choose(bool confirmed, const position_t& position, bool silent) {
    // Without a handler nothing happens at all, not even a redraw of the cursor.
    if (!on_choice) return;
    if (position) dirty |= kDirtyCursor | kDirtyCursorBar;
    auto self = Self();
    on_choice(*this, confirmed, position, silent);
}

// ---- pointer ------------------------------------------------------------------------------------------

bool CMenu2::MoveMouseCursor(bool immediate, bool force) {
    MovePointerToCursor(immediate, force);
    return true;
}

void CMenu2::MovePointerToCursor(bool immediate, bool force) {
    // Unforced calls do nothing when the automatic pointer setting is off.
    if (!force && !settings::cursor_auto_move) return;
    // Sizes and layout are brought up to date before the cell is measured, otherwise the pointer
    // would aim at an outdated rectangle.
    ResolveAutoSizes();
    Refresh();
    rect4_t clamped, whole;
    rect4_t r = GetVisibleCellRect(cursor_, &clamped, &whole) ? clamped : whole;
    const rect4_t& v = view_rect_;
    // The inner std::max keeps each upper bound from falling below the lower one, which std::clamp
    // requires, even when the view has a negative size.
    r = {std::clamp(r.left, v.left, std::max(v.left, v.right)),
         std::clamp(r.top, v.top, std::max(v.top, v.bottom)),
         std::clamp(r.right, v.left, std::max(v.left, v.right)),
         std::clamp(r.bottom, v.top, std::max(v.top, v.bottom))};
    // A cell entirely outside the view collapses to zero width when clamped. A cell-sized area at
    // the view's left edge then stands in for it; the next block does the same for the height.
    if (!(r.right - r.left > 0)) {
        r.left = v.left;
        r.right = std::min(v.left + cell_.x, v.right);
    }
    if (!(r.bottom - r.top > 0)) {
        r.top = v.top;
        r.bottom = std::min(v.top + cell_.y, v.bottom);
    }
    // Aims near the lower right corner but not left of or above the centre. A cell from 100 to 180
    // gives x = 174, while one from 100 to 108 gives its centre, 104. The last bound on y keeps
    // the point at least one pixel above the bottom edge.
    const int32_t x = float_to_i32(std::max(r.left + (r.right - r.left) * 0.5f, r.right - 6));
    const int32_t y =
        std::min(std::max(float_to_i32(r.bottom - 3), float_to_i32(r.top + (r.bottom - r.top) * 0.5f)),
                 float_to_i32(r.bottom - 1));
    // A forced move that is not immediate still glides only if the automatic pointer is on;
    // otherwise it jumps.
    if (!immediate && (!force || settings::cursor_auto_move)) {
        if (pointer::glide_to) pointer::glide_to(x, y);
    } else if (pointer::set_at_once) {
        pointer::set_at_once(x, y);
    }
    pointer_move_request = 0;
}

// Returns a cell when the column is 0 or more, and otherwise a negative code in the column with
// the index of the arrow or bar in the row. Cells are tested before arrows, and arrows before
// bars.
hit_t CMenu2::HitTest(vec2_t point, bool anywhere) {
    // While the pointer is gliding its position is temporary, so nothing is reported as hit, and
    // the shared synthetic_move mark is set.
    if (settings::cursor_auto_move && pointer::glide_pending && pointer::glide_pending()) {
        CWidgets::GetInstance().synthetic_move = 1;
        return {-1, 0};
    }
    if (dirty & kDirtyItems) LayoutItems();
    if (dirty & (kDirtyPlacement | kDirtyPosition)) PlaceView();
    const rect4_t& v = view_rect_;
    // The right and bottom edges are exclusive, and the size checks prevent a division by zero
    // below.
    if (point.x >= v.left && point.y >= v.top && point.x < v.right && point.y < v.bottom && cell_.x > 0 &&
        cell_.y > 0) {
        // With first visible row 4, grid origin y 100 and cells 20 high, a point at y 145 is 2.25
        // cells down and lands on row 6.
        const grid_t cell{first_visible_.column + float_to_i32((point.x - grid_origin_.x) / cell_.x),
                          first_visible_.row + float_to_i32((point.y - grid_origin_.y) / cell_.y)};
        if (cell.column >= 0 && cell.row >= 0 && static_cast<uint32_t>(cell.column) < grid_columns_ &&
            static_cast<uint32_t>(cell.row) < grid_rows_) {
            // A cell rejected by the filter is not the end of the test; the point may still hit an
            // arrow or a bar lying over it.
            if (!cell_filter || cell_filter(*this, cell, GetCellRect(cell), point)) return cell;
        }
    }
    LayoutDecorations();
    const d3d::Vector2 p{point.x, point.y};
    for (int k = 0; k < 4; ++k)
        if (arrow_shown_[k] && arrows[k] && arrows[k]->HitTest(p, arrow_params[k])) return {-5, k};
    for (int k = 0; k < 2; ++k) {
        if (!bar_shown_[k] || !bars[k]) continue;
        if (bars[k]->HitThumb(p, bar_params[k])) return {-2, k};
        if (bars[k]->HitAfterThumb(p, bar_params[k])) return {-4, k};
        if (bars[k]->HitBeforeThumb(p, bar_params[k])) return {-3, k};
    }
    return anywhere ? hit_t{-6, 0} : hit_t{-1, 0};
}

void CMenu2::UpdateItemBalloon(hit_t hit) {
    if (!item_balloon) return;
    if (hit == balloon_cell_) return;
    // Negative hits are stored too, so leaving a cell closes its balloon and coming back opens it
    // again.
    balloon_cell_ = hit;
    CloseItemBalloon();
    if (hit.column < 0) return;
    CMenu2Item* item = GetItem(hit);
    if (!item) return;
    const rect4_t r = GetCellRect(hit);
    balloon_id_ = item_balloon(*this, {item, DrawState(), r.left, r.top, r.right - r.left, r.bottom - r.top});
}

// Does more than press_.reset(): it also clears the last pointer position shared by all widgets.
void CMenu2::DropPress() {
    press_.reset();
    CWidgets& w = CWidgets::GetInstance();
    w.last_x = w.last_y = kNoPosition;
}

// ---- input events ----------------------------------------------------------------------------------------

uint32_t CMenu2::Input(const input_event_t& event, uint32_t flags) {
    // The lock is held for the whole event, so handlers and filters called from here run with it
    // taken.
    Lock lock(GetLock());
    auto self = Self();
    const uint32_t id = event.id;
    const bool synthetic = (event.flags & kEventSynthetic) != 0;
    const vec2_t point{static_cast<float>(event.x), static_cast<float>(event.y)};
    // The usual answer for events other than pointer moves. Bit 2 in it is the same bit that, when
    // set on entry, makes this method drop its press and do nothing more.
    const uint32_t ignore = flags | 3;

    if (id == kInputPointerMove) {
        if ((!(flags & kResultOffered) || synthetic) && item_balloon)
            UpdateItemBalloon(HitTest(point, false));
        if (pointer_hook) {
            const hit_t hit = HitTest(point, false);
            const int32_t kind = hit.column >= 0 ? 1 : (hit.column == -1 || hit.column == -6) ? 0 : 2;
            // A false from the hook takes the move away from the menu. A running thumb drag is
            // ended too, with the cursor scrolled back into view, so no press is left half
            // finished.
            if (!pointer_hook(*this, point, hit, kind)) {
                if (press_ && !IsFocused()) press_.reset();
                if (press_) {
                    if (IsThumbHit(press_->hit)) ScrollIntoView(cursor_);
                    DropPress();
                }
                return flags;
            }
        }
    }
    if (flags & 2) {
        press_.reset();
        return id == kInputPointerMove ? flags : ignore;
    }
    if (id == kInputPointerMove) {
        if (press_ && !IsFocused()) press_.reset();
        // A thumb drag is handled before any hit test, so it goes on when the pointer slides off
        // the bar.
        if (press_ && IsThumbHit(press_->hit)) return DragThumb(event, flags);
        hit_t hit = HitTest(point, false);
        if (!press_ || synthetic) {
            if (hit.column == -1) return flags;
            if ((flags & kResultOffered) && !synthetic) {
                CWidgets::GetInstance().RaiseGroup(this);
                CWidgets::GetInstance().synthetic_move = 1;
                // Raising the group can change what lies under the pointer, so the earlier hit is
                // no longer reliable.
                hit = HitTest(point, false);
                if (hit.column == -1) return flags;
            }
            if (hit.column < 0) return flags | kResultPointerOver;
            CMenu2Item* item = GetItem(hit);
            if (!item || !(item->flags & kItemUnselectable)) {
                // A synthetic move does not select, so the cursor stays where it is when no real
                // pointer motion took place.
                if (!synthetic) SelectItem(hit, true);
                // Fetched again because SelectItem runs on_selection, which may have changed the
                // items.
                item = GetItem(hit);
                return item && !(item->flags & kItemNotOverMenu) ? flags | kResultPointerOver : flags;
            }
            return flags;
        }
        if (hit == press_->hit) {
            CursorStateChanged();
            if (press_->hit.column == -1) return flags;
            if (press_->over_cell) {
                const CMenu2Item* item = GetItem(press_->cell);
                if (item && (item->flags & kItemNotOverMenu)) return flags;
            }
            return flags | kResultPointerOver;
        }
        return flags | 2;
    }
    // Once set, dragged stays set for this press, even if the pointer returns. With a drag width
    // of 4 and a press at x 100, an event at 104 is still a click and one at 105 is a drag.
    if (press_ && !press_->dragged &&
        (std::abs(event.x - press_->x) > pointer::drag_width ||
         std::abs(event.y - press_->y) > pointer::drag_height))
        press_->dragged = 1;
    const bool pressed = (event.flags & kEventPressed) != 0;
    const bool repeated = pressed && (event.flags & kEventRepeated) != 0;
    if (id == kInputLeftClick || id == kInputRightClick) {
        const bool anywhere = id == kInputLeftClick ? confirm_anywhere : cancel_anywhere;
        const hit_t hit = HitTest(point, anywhere);
        if (pressed) {
            if (!repeated && press_ && (!(press_->hit == hit) || press_->button != id || !IsFocused()))
                press_.reset();
            // Holding the button repeats only on arrows and bar tracks, not on cells or empty
            // space.
            if (repeated && hit.column >= -1) return ignore;
            if (!press_) {
                if (repeated) return ignore;
                // The record keeps the cursor and scroll as they were at the press. DragThumb
                // measures from them and restores them when the drag does not apply.
                press_ = std::make_unique<PressRecord>();
                press_->over_cell = hit.column >= 0;
                press_->cell = hit.column >= 0 ? hit : grid_t{-1, -1};
                press_->x = event.x;
                press_->y = event.y;
                press_->menu = this;
                press_->hit = hit;
                press_->button = id;
                press_->cursor = cursor_;
                press_->scroll = wanted_scroll_;
                press_->repeat_time = Now();
            } else if (!(press_->hit == hit) || press_->button != id) {
                return ignore;
            }
            if (id == kInputRightClick) return ignore;
            int32_t mapped = 0;
            if (hit.column == -5) {
                // Arrows are indexed up, left, down, right, while the move ids run up, down, left,
                // right, hence the swapped middle entries.
                static const int32_t kArrowIds[4] = {1, 3, 2, 4};
                mapped = kArrowIds[std::clamp(hit.row, 0, 3)];
            } else if (hit.column == -4) {
                // Bar 0 is the vertical one. A press past its thumb becomes id 10, a page down; on
                // bar 1 it becomes id 12, a page right.
                mapped = hit.row == 0 ? 10 : 12;
            } else if (hit.column == -3) {
                mapped = hit.row == 0 ? 9 : 11;
            } else {
                return ignore;
            }
            return Perform(mapped, repeated, true, true, flags);
        }
        if (press_ && !IsFocused()) press_.reset();
        bool act = false;
        if (press_) {
            act = anywhere && !press_->dragged && !(id == kInputLeftClick && IsDecoration(hit));
            if (press_->button == id) {
                // Letting go of the thumb ends the drag and must not confirm, even where clicks
                // anywhere do.
                if (IsThumbHit(press_->hit)) {
                    ScrollIntoView(cursor_);
                    act = false;
                } else if (press_->hit == hit && hit.column >= 0 && !anywhere) {
                    const CMenu2Item* item = GetItem(cursor_);
                    auto* standard = dynamic_cast<CStandardCursorAppearance*>(cursor_appearance.get());
                    const bool row_flag = standard && standard->row;
                    // The cursor must also be on the clicked row, and on the clicked column unless
                    // the cursor covers a whole row. An empty cell under the cursor is not
                    // confirmed.
                    if (cursor_.row == hit.row && (row_flag || cursor_.column == hit.column) && item)
                        act = true;
                }
            }
            // The press is cleared before Perform, so handlers called from there find no press
            // pending.
            DropPress();
        }
        if (!act) return ignore;
        return Perform(id == kInputLeftClick ? 19 : 20, false, true, true, flags);
    }
    if ((id == kInputWheelUp || id == kInputWheelDown) && pressed)
        return Perform(static_cast<int32_t>(id), repeated, true, true, flags);
    if (!pressed) return ignore;
    return Perform(static_cast<int32_t>(id), repeated, false, false, flags);
}

uint32_t CMenu2::Perform(int32_t id, bool repeated, bool from_pointer, bool silent, uint32_t flags) {
    if (repeated) {
        // Only ids from 1 to repeat_limit repeat while held; the others need a fresh press.
        if (id < 1 || id > repeat_limit) return flags | 3;
        if (id == 19) {
            const CMenu2Item* item = GetItem(GetCursor());
            if (item && (item->flags & kItemNoConfirmRepeat)) return flags | 3;
        }
    }
    bool skip = false;
    // When the setting asks for it, a confirm that did not come from the pointer counts only while
    // one of these inputs is held. Otherwise the id becomes -1, which DoInput ignores, and the
    // first filter is skipped; filter_after still sees the -1 and may replace it.
    if (id == 19 && !from_pointer && confirm_needs_key && !(KeyDown(0x1C) || KeyDown(0x9C) || PadDown(0))) {
        id = -1;
        skip = true;
    } else if (id == 20 && !from_pointer && cancel_needs_key &&
               !(KeyDown(0x01) || KeyDown(0x0E) || KeyDown(0x39) || PadDown(1))) {
        id = -1;
        skip = true;
    }
    if (!skip) {
        int32_t replaced = 0;
        if (filter_before) replaced = filter_before(*this, id, repeated, from_pointer, false);
        // A nonzero reply replaces the id and also bypasses the single-column mapping, even if the
        // filter returns the same id.
        if (replaced != 0) {
            id = replaced;
        } else if (columns_.size() <= 1) {
            // With at most one column, sideways moves would do nothing, so they become vertical:
            // left and right turn into page up and page down, and the jumps to the first or last
            // column into jumps to the first or last row.
            switch (id) {
                case 3:
                case 11:
                    id = 9;
                    break;
                case 4:
                case 12:
                    id = 10;
                    break;
                case 7:
                    id = 5;
                    break;
                case 8:
                    id = 6;
                    break;
                case 15:
                    id = 13;
                    break;
                case 16:
                    id = 14;
                    break;
                default:
                    break;
            }
        }
        const double now = Now();
        if (id == kInputWheelUp) {
            // The sign of last_wheel_time_ records the direction, negative for up. An up step at
            // 10.0 stores -10.0; another at 10.2 on row 0 is within 0.3 and is held, so spinning
            // the wheel does not wrap by accident.
            const bool hold =
                wrap_vertical && cursor_.row == 0 && last_wheel_time_ < 0 && now - (-last_wheel_time_) <= 0.3;
            if (!hold) {
                id = 1;
                from_pointer = false;
                silent = false;
            }
            // Stored on held steps too, so continuous spinning stays held until there is a pause
            // of more than 0.3.
            last_wheel_time_ = -now;
        } else if (id == kInputWheelDown) {
            const bool hold = wrap_vertical && cursor_.row == static_cast<int32_t>(GetMaxRowCount()) - 1 &&
                              last_wheel_time_ > 0 && now - last_wheel_time_ <= 0.3;
            if (!hold) {
                id = 2;
                from_pointer = false;
                silent = false;
            }
            last_wheel_time_ = now;
        }
    }
    if (filter_after) {
        const int32_t replaced = filter_after(*this, id, repeated, from_pointer, false);
        if (replaced != 0) id = replaced;
    }
    DoInput(id, repeated, silent);
    return flags | 3;
}

// Turns the pointer's distance from the press into a scroll offset and a number of cells, then
// applies both to the state saved at the press. Starting from that state each time keeps rounding
// from adding up and lets the user drag back to the start.
uint32_t CMenu2::DragThumb(const input_event_t& event, uint32_t flags) {
    const int32_t k = std::clamp(press_->hit.row, 0, 1);
    auto* bar = dynamic_cast<CStandardScrollBarAppearance*>(bars[k].get());
    if (bar_shown_[k] && bar) {
        float thumb[4];
        bar->GetThumbRect(bar_params[k], thumb);
        const float L = bar->GetScale() * quenlow::graphic::settings::screen_scale * bar->length;
        // The thumb can travel the bar's length minus its own share. A bar 200 long with page 0.25
        // has 150 of travel; with 800 of content in a view of 200, moving 30 scrolls 30 * 600 /
        // 150 = 120.
        const float travel = L - L * bar->page;
        const bool vertical = k == 0;
        // Moving more than 96 sideways from the thumb's centre line cancels the drag's effect for
        // as long as the pointer stays that far away.
        bool valid = vertical ? std::fabs(static_cast<float>(event.x) - (thumb[0] + thumb[2]) * 0.5f) <= 96
                              : std::fabs(static_cast<float>(event.y) - (thumb[1] + thumb[3]) * 0.5f) <= 96;
        const float span = vertical ? content_.y - view_.y : content_.x - view_.x;
        const float moved =
            vertical ? static_cast<float>(event.y - press_->y) : static_cast<float>(event.x - press_->x);
        float d = travel > 0 ? moved * span / travel : 0.0f;
        const float cell = vertical ? cell_.y : cell_.x;
        const filter_t& filter = filter_after ? filter_after : filter_before;
        // The filter is asked once per whole cell dragged, with its last argument true, and steps
        // it does not approve are not counted. This repeats for the whole distance on each move
        // event, so a filter gets asked about the same steps many times.
        if (filter && cell != 0) {
            float counted = 0;
            const int32_t forward = vertical ? 2 : 4, backward = vertical ? 1 : 3;
            while (d >= cell) {
                const int32_t r = filter(*this, forward, false, true, true);
                if (r == 0 || r == forward) counted += cell;
                d -= cell;
            }
            while (d <= -cell) {
                const int32_t r = filter(*this, backward, false, true, true);
                if (r == 0 || r == backward) counted -= cell;
                d += cell;
            }
            // The part of a cell left over is added only if some step was approved. With d = 50
            // and cells of 20, two approvals give 40 + 10 = 50, and none give 0.
            d = counted + (counted != 0 && d != 0 ? d : 0.0f);
            valid = false;
        }
        const int32_t n = cell != 0 ? float_to_i32(R(d / cell)) : 0;
        if (valid || n != 0) {
            const grid_t c = press_->cursor;
            const vec2_t s = press_->scroll;
            // The selection is made without scrolling, so that SetScroll alone decides the
            // position and the view follows the thumb smoothly instead of jumping by cells.
            if (vertical) {
                SelectItem({c.column, c.row + n}, false);
                SetScroll({s.x, s.y + d});
            } else {
                SelectItem({c.column + n, c.row}, false);
                SetScroll({s.x + d, s.y});
            }
            CursorStateChanged();
            return flags | 0xB;
        }
    }
    // Reached when the bar is hidden or of another type, the pointer is too far off, or no
    // filtered step remains: cursor and scroll go back to where the press found them.
    SelectItem(press_->cursor, false);
    SetScroll(press_->scroll);
    return flags | 2;
}

void CMenu2::OnFrontGroupChanged(bool in_front) {
    dirty |= 0x4000F30;
    if (on_front_group) {
        auto self = Self();
        on_front_group(*this, in_front);
    }
}

void CMenu2::OnFocusChanged(bool focused) {
    // Only a real change marks the cursor for redraw, but on_focus runs on every call, changed or
    // not.
    if (focused_flag != static_cast<uint8_t>(focused)) {
        focused_flag = focused;
        dirty |= kDirtyCursor;
    }
    if (on_focus) {
        auto self = Self();
        on_focus(*this, focused);
    }
}

}  // namespace menu2
