// The grid menu's layout: automatic sizes, the cell grid, the view and its clip
// rectangles, scrolling, the scroll bars and arrow buttons, and drawing.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "graphics/d3d_font.h"
#include "menu/draw/font_calls.h"
#include "menu/draw_scopes.h"
#include "menu/lock.h"
#include "menu/menu2.h"
#include "menu/pixel_rounding.h"
#include "olib/float_utils.h"

namespace menu2 {

namespace {

namespace rs = d3d::rs;
using Lock = std::lock_guard<quenlow::critical_section_t>;

// Rounded half away from zero.
bool IsAuto(float v) {
    return v == kAuto;
}

void ScreenSize(float* w, float* h) {
    int32_t rects[4][4];
    GetScreenRects(rects);
    *w = static_cast<float>(rects[0][2]);
    *h = static_cast<float>(rects[0][3]);
}

// Limits each edge to the screen. On a screen 1920 wide, edges of -30 and 2000 become 0 and 1920,
// and an area wholly off one side collapses to zero width.
d3d::Rect ClipRect(float l, float t, float r, float b) {
    float sw = 0, sh = 0;
    ScreenSize(&sw, &sh);
    auto clamp = [](float v, float hi) { return std::clamp(float_to_i32(v), 0, float_to_i32(hi)); };
    return {clamp(l, sw), clamp(t, sh), clamp(r, sw), clamp(b, sh)};
}

float MeasureWidth(D3DFont* font, const std::string& text) {
    // Without a font all text measures 0, so automatic widths then come out empty instead of
    // failing.
    if (!font || text.empty()) return 0;
    return static_cast<float>(
        quenlow::graphic::measure_font_text(font, (font->drawFlags & ~7u) | kFontMeasureIcons, text).width);
}

}  // namespace

// The result picks one of an item's three colours: 0 with focus, 1 in the front group without
// focus, 2 outside the front group, where SetColor has stored the dimmed shade.
int32_t CMenu2::DrawState() const {
    if (!IsInFrontGroup()) return 2;
    return focused_flag ? 0 : 1;
}

float CMenu2::RowHeight() const {
    if (!font_ || !font_->shared) return 24.0f;
    // lfHeight is negative when a font is requested by character height, hence the absolute value.
    // A height of -20 gives 20 * 1.2 + 0.5 = 24.5, so a row of 24.
    return Trunc(std::fabs(static_cast<float>(font_->shared->desc.lf.lfHeight)) * 1.2f + 0.5f);
}

// ---- automatic sizes ---------------------------------------------------------------------------

void CMenu2::ResolveAutoSizes() {
    D3DFont* font = font_.get();
    const float row = RowHeight();
    // The order matters: the menu's size adds the fixed width and header height, and centring
    // needs the finished size. Each result replaces kAuto in its setting, so it is measured once
    // and stays until the setting is made automatic again.
    if (IsAuto(fixed_width_setting) || IsAuto(header_height_setting)) {
        float f = fixed_width_setting, hh = header_height_setting;
        if (IsAuto(f)) {
            f = 0;
            for (const CMenu2Item& item : fixed_) f = std::max(f, MeasureWidth(font, item.text));
        }
        if (IsAuto(hh)) hh = HasColumnHeaders() ? row : 0;
        if (f != fixed_width_setting || hh != header_height_setting) {
            fixed_width_setting = f;
            header_height_setting = hh;
            dirty |= 0x1000001;
        }
    }
    if (IsAuto(size_.x) || IsAuto(size_.y)) {
        vec2_t s = size_;
        if (IsAuto(s.x)) {
            float widest = 0;
            for (const CMenu2Column& c : columns_) {
                widest = std::max(widest, MeasureWidth(font, c.header.text));
                for (const CMenu2Item& item : c.items)
                    widest = std::max(widest, MeasureWidth(font, item.text));
            }
            // Adding 0.9 before cutting off the fraction rounds up from about a tenth of a pixel,
            // so text is not clipped: 100.3 becomes 101, while 100.05 stays 100.
            s.x = Trunc(widest + std::max(fixed_width_setting, 0.0f) + 0.9f);
        }
        if (IsAuto(s.y)) {
            // A 24-pixel row with ten rows and a 24-pixel header gives 264.9, cut to 264.
            s.y = Trunc(row * static_cast<float>(GetMaxRowCount()) + std::max(header_height_setting, 0.0f) +
                        0.9f);
        }
        if (!(s == size_)) {
            size_ = s;
            dirty |= 0x1000001;
        }
    }
    if (IsAuto(position_.x) || IsAuto(position_.y)) {
        float sw = 0, sh = 0;
        ScreenSize(&sw, &sh);
        vec2_t p = position_;
        // Centres the menu on the screen: 1920 wide with a menu of 401 gives 759.5 + 0.5 = 760.
        if (IsAuto(p.x)) p.x = Trunc((sw - size_.x) * 0.5f + 0.5f);
        if (IsAuto(p.y)) p.y = Trunc((sh - size_.y) * 0.5f + 0.5f);
        // Goes through SetPosition so that owner_data and the position flag follow the computed
        // value.
        SetPosition(p);
    }
}

// ---- items and view -----------------------------------------------------------------------------------

void CMenu2::LayoutItems() {
    // Cleared at the start, so SetScroll and ScrollIntoView, which test this flag, do not lay the
    // items out again.
    dirty &= ~kDirtyItems;
    bool changed = false;
    // Writes a field when its value differs and remembers that something did. A pass that ends
    // with the same numbers therefore raises no more than the cursor bar flag.
    auto store = [&changed](auto& field, const auto& value) {
        if (!(field == value)) {
            field = value;
            changed = true;
        }
    };
    const auto columns = static_cast<uint32_t>(columns_.size());
    const auto rows = static_cast<uint32_t>(GetMaxRowCount());
    store(grid_columns_, columns);
    store(grid_rows_, rows);
    // A size still on automatic counts as 0. That can happen when a getter calls Refresh before
    // Prepare has resolved it.
    const float W = IsAuto(size_.x) ? 0 : size_.x, H = IsAuto(size_.y) ? 0 : size_.y;
    const bool cw_set = cell_size_setting.x > 0 && !IsAuto(cell_size_setting.x);
    float cw = 0, F = 0, vw = 0;
    // Without a width of its own, the fixed column takes an equal share, but only if one of its
    // items has text. With W 400, three columns and fixed text, n is 4: cells and fixed column are
    // 100 wide and the view 300.
    if (IsAuto(fixed_width_setting) || !(fixed_width_setting > 0)) {
        const bool f =
            std::any_of(fixed_.begin(), fixed_.end(), [](const CMenu2Item& i) { return !i.text.empty(); });
        float n = static_cast<float>(columns + (f ? 1 : 0));
        if (n == 0) n = 1;
        cw = cw_set ? cell_size_setting.x : std::max(W / n, 1.0f);
        F = f ? cw : 0.0f;
        vw = std::max(W - F, 0.0f);
    } else {
        // An explicit fixed width comes off first and the columns share the rest. With W 400,
        // fixed 40 and three columns, the view is 360 and a cell 120.
        F = fixed_width_setting;
        vw = std::max(W - F, 0.0f);
        const float n = columns == 0 ? 1.0f : static_cast<float>(columns);
        cw = cw_set ? cell_size_setting.x : std::max(vw / n, 1.0f);
    }
    const float ch =
        cell_size_setting.y > 0 && !IsAuto(cell_size_setting.y) ? cell_size_setting.y : RowHeight();
    // A positive header height wins. Otherwise the header is one cell high if some column has
    // header text, and absent if none has.
    const float hh = header_height_setting > 0 && !IsAuto(header_height_setting)
                         ? header_height_setting
                         : (HasColumnHeaders() ? 1.0f : 0.0f) * ch;
    const float vh = std::max(H - hh, 0.0f);
    store(view_, vec2_t{vw, vh});
    store(cell_, vec2_t{cw, ch});
    store(header_cell_, vec2_t{cw, hh});
    store(fixed_cell_, vec2_t{F, ch});
    store(fixed_width_, F);
    store(header_height_, hh);
    // Content counts at least one cell each way and is never smaller than the view, so content
    // minus view, the scroll limit, cannot be negative. Thirty rows of 24 make 720; in a view of
    // 480 that leaves 240 to scroll.
    const vec2_t content{std::max(static_cast<float>(std::max(columns, 1u)) * cw, vw),
                         std::max(static_cast<float>(std::max(rows, 1u)) * ch, vh)};
    store(content_, content);
    // The excess is compared as a whole number, so a stray 0.01 from dividing the width among
    // columns does not call up a scroll bar.
    store(h_scroll_needed_, static_cast<uint8_t>(float_to_i32(content.x - vw) > 0));
    store(v_scroll_needed_, static_cast<uint8_t>(float_to_i32(content.y - vh) > 0));
    dirty |= kDirtyCursorBar;
    if (changed) dirty |= 0x6000F30;
}

void CMenu2::PlaceView() {
    // Has to happen before the position flag is cleared below, since bars and arrows are placed
    // relative to the menu.
    if (dirty & kDirtyPosition) dirty |= kDirtyDecorations;
    // Sets the old request again, so that content or a view that has changed size pulls the scroll
    // back within its limits.
    SetScroll(wanted_scroll_);
    // Cleared after SetScroll because scrolling can raise flags and run on_scroll. Position and
    // scroll are read below this point, so whatever the callback changed is already taken in.
    dirty &= ~(kDirtyPlacement | kDirtyPosition);
    const float W = IsAuto(size_.x) ? 0 : size_.x, H = IsAuto(size_.y) ? 0 : size_.y;
    const float px = IsAuto(position_.x) ? 0 : position_.x, py = IsAuto(position_.y) ? 0 : position_.y;
    // Picks the cell edge nearest to the scroll. With cells of 24, a scroll of 40 gives 40 / 24 +
    // 0.5 = 2.17, so row 2.
    grid_t first{cell_.x > 0 ? float_to_i32(scroll_.x / cell_.x + 0.5f) : 0,
                 cell_.y > 0 ? float_to_i32(scroll_.y / cell_.y + 0.5f) : 0};
    first.column = std::min(first.column, static_cast<int32_t>(grid_columns_));
    first.row = std::min(first.row, static_cast<int32_t>(grid_rows_));
    const vec2_t shift = UsedContentOffset();
    // W minus the view's width is the fixed column, H minus its height the header. Scroll 40 with
    // first row 2 and cells of 24 puts that row 48 - 40 = 8 pixels below the top of the view.
    const vec2_t origin{(W - view_.x) + px - scroll_.x + static_cast<float>(first.column) * cell_.x + shift.x,
                        (H - view_.y) + py - scroll_.y + static_cast<float>(first.row) * cell_.y + shift.y};
    const bool moved = !(first == first_visible_) || !(origin == grid_origin_);
    first_visible_ = first;
    grid_origin_ = origin;
    // Headers share the cells' x but keep the menu's top; the fixed column shares their y but
    // keeps the menu's left edge. Each therefore scrolls along one axis only.
    header_origin_ = {origin.x, py};
    fixed_origin_ = {px, origin.y};
    const float F = fixed_width_, hh = header_height_;
    view_rect_ = {px + F, py + hh, px + W, py + H};
    // The last pixel inside the view, not one past it. DrawItems stops its loops here and measures
    // the wide cursor bar from it.
    last_pixel_ = {px + F + view_.x - 1, py + hh + view_.y - 1};
    clip_content_ = ClipRect(px + F, py + hh, px + W, py + H);
    clip_fixed_ = ClipRect(px, py + hh, px + F, py + H);
    clip_header_ = ClipRect(px + F, py, px + W, py + hh);
    // The cursor's pixel position is computed from the first visible cell and the grid origin, so
    // a change in either makes it stale.
    if (moved) dirty |= kDirtyCursor;
}

void CMenu2::Refresh() {
    // Each step reads what the one before it wrote: cell sizes, then the view, then the cursor.
    // The cursor flag is tested last because PlaceView may have just raised it.
    if (dirty & kDirtyItems) LayoutItems();
    if (dirty & (kDirtyPlacement | kDirtyPosition)) PlaceView();
    if (!(dirty & kDirtyCursor)) return;
    SelectItem(cursor_, false);
    // Cleared after SelectItem, so a cursor flag raised inside that call does not trigger the same
    // work again next time.
    dirty &= ~kDirtyCursor;
    // Counted from the first visible cell: column 3 with first column 1 and cells of 100 lies 200
    // pixels right of the grid origin.
    const float x = static_cast<float>(cursor_.column - first_visible_.column) * cell_.x + grid_origin_.x;
    const float y = static_cast<float>(cursor_.row - first_visible_.row) * cell_.y + grid_origin_.y;
    if (cursor_param.x != x || cursor_param.y != y) cursor_param.SetPosition(x, y);
    const CMenu2Item* item = GetItem(cursor_);
    // An item can hide the bar through its flag. A cell without an item does not hide it.
    cursor_shown_ = show_cursor && !(item && (item->flags & kItemNoCursorBar));
    if (auto* c = dynamic_cast<CStandardCursorAppearance*>(cursor_appearance.get())) {
        // The cursor is steady unless the menu is both in the front group and focused.
        const uint8_t steady = !(IsInFrontGroup() && focused_flag);
        if (c->steady != steady) {
            c->steady = steady;
            c->Reset();
        }
        const int32_t state = DrawState();
        if (c->state != state) {
            c->state = state;
            c->Reset();
        }
        c->Reset();
    } else if (cursor_appearance) {
        cursor_appearance->Reset();
    }
}

// ---- scrolling ------------------------------------------------------------------------------------------

bool CMenu2::SetScroll(vec2_t wanted) {
    // The limits below come from content_ and view_, so a pending item layout has to run first.
    if (dirty & kDirtyItems) LayoutItems();
    // Limits the request to 0 up to content minus view, and to 0 when that axis needs no
    // scrolling. Content 720 in a view of 480 turns 300 into 240 and -5 into 0.
    const float y = v_scroll_needed_ ? std::max(std::min(wanted.y, content_.y - view_.y), 0.0f) : 0.0f;
    const float x = h_scroll_needed_ ? std::max(std::min(wanted.x, content_.x - view_.x), 0.0f) : 0.0f;
    // Compared after limiting, so pushing further against an end returns false and does not reach
    // on_scroll.
    if (vec2_t{x, y} == wanted_scroll_) return false;
    wanted_scroll_ = {x, y};
    ApplyScroll();
    return true;
}

bool CMenu2::ApplyScroll() {
    // With snapping the drawn scroll is a whole number of cells: a request of 30 with cells of 24
    // gives 1.25, so one cell, 24. Without it the scroll is rounded to a whole pixel.
    // wanted_scroll_ keeps the unrounded request.
    const float x =
        snap_horizontal && cell_.x != 0 ? R(wanted_scroll_.x / cell_.x) * cell_.x : R(wanted_scroll_.x);
    const float y =
        snap_vertical && cell_.y != 0 ? R(wanted_scroll_.y / cell_.y) * cell_.y : R(wanted_scroll_.y);
    bool changed = false;
    if (!(vec2_t{x, y} == scroll_)) {
        scroll_ = {x, y};
        dirty |= 0x6000F30;
        CWidgets::GetInstance().synthetic_move = 1;
        changed = true;
    }
    // Called even when the drawn scroll stays put, as when a request moves from 24 to 26 but snaps
    // to the same cell. The return value tells the two cases apart.
    if (on_scroll) {
        auto self = Self();
        on_scroll(*this, wanted_scroll_, scroll_);
    }
    return changed;
}

// Works from the last layout without refreshing it and does not limit the cell to the view or the
// grid. Callers need to settle the layout first, as ScrollIntoView does.
rect4_t CMenu2::GetCellRect(grid_t cell) {
    const float W = IsAuto(size_.x) ? 0 : size_.x, H = IsAuto(size_.y) ? 0 : size_.y;
    const float px = IsAuto(position_.x) ? 0 : position_.x, py = IsAuto(position_.y) ? 0 : position_.y;
    const vec2_t shift = UsedContentOffset();
    const float left = (W - view_.x) + px - scroll_.x + static_cast<float>(cell.column) * cell_.x + shift.x;
    const float top = (H - view_.y) + py - scroll_.y + static_cast<float>(cell.row) * cell_.y + shift.y;
    return {left, top, left + cell_.x, top + cell_.y};
}

void CMenu2::SetContentOffset(vec2_t offset) {
    // NaN means no offset and never equals itself. A plain comparison would see a change on each
    // call and force a new layout every time.
    const auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    if (same(content_offset.x, offset.x) && same(content_offset.y, offset.y)) return;
    content_offset = offset;
    dirty |= kDirtyItems | kDirtyFrame | kDirtyPlacement;
}

vec2_t CMenu2::UsedContentOffset() const {
    return {std::isnan(content_offset.x) ? 0.0f : content_offset.x,
            std::isnan(content_offset.y) ? 0.0f : content_offset.y};
}

// Both output pointers may be null, and both are filled even when the result is false. For a cell
// outside the view the clamped rectangle then has no positive width or height, so test the result
// before using it.
bool CMenu2::GetVisibleCellRect(grid_t cell, rect4_t* clamped, rect4_t* whole) {
    const rect4_t r = GetCellRect(cell);
    if (whole) *whole = r;
    const rect4_t c{std::max(r.left, view_rect_.left), std::max(r.top, view_rect_.top),
                    std::min(r.right, view_rect_.right), std::min(r.bottom, view_rect_.bottom)};
    if (clamped) *clamped = c;
    return c.right - c.left > 0 && c.bottom - c.top > 0;
}

void CMenu2::ScrollIntoView(grid_t cell) {
    // These are the first two steps of Refresh. The cursor step is left out, so scrolling here
    // does not select a cell.
    if (dirty & kDirtyItems) LayoutItems();
    if (dirty & (kDirtyPlacement | kDirtyPosition)) PlaceView();
    const rect4_t r = GetCellRect(cell);
    const rect4_t& v = view_rect_;
    vec2_t t = wanted_scroll_;
    // A pixel of tolerance keeps rounding from causing a scroll. For a view from 100 to 400, a
    // cell from 380 to 480 adds 80 to the request. The left edge is tested first and so wins when
    // a cell is wider than the view.
    if (r.left + 1 < v.left)
        t.x -= v.left - r.left;
    else if (v.right < r.right - 1)
        t.x -= v.right - r.right;
    if (r.top + 1 < v.top)
        t.y -= v.top - r.top;
    else if (v.bottom < r.bottom - 1)
        t.y -= v.bottom - r.bottom;
    SetScroll(t);
}

bool CMenu2::ScrollIntoViewWithMargin(grid_t cell, float m) {
    const vec2_t before = wanted_scroll_;
    ScrollIntoView(cell);
    const rect4_t r = GetCellRect(cell);
    // The margin m is a fraction of the view and is compared with the cell's left or top edge.
    // With m 0.1 and a view of 480, offsets below 48 ask for half a view back and those above 432
    // for half a view forward.
    auto step_of = [m](float offset, float size) {
        if (offset < m * size) return -0.5f;
        if (offset > size - m * size) return 0.5f;
        return 0.0f;
    };
    const float sx = step_of(r.left - view_rect_.left, view_.x);
    const float sy = step_of(r.top - view_rect_.top, view_.y);
    if (sx != 0 || sy != 0) {
        vec2_t next = scroll_;
        // The half-view step lands on a whole cell: scroll 240 plus half of 480 is 480, or 20
        // cells of 24.
        if (sx != 0 && cell_.x != 0) next.x = Trunc(R(R((scroll_.x + sx * view_.x) / cell_.x) * cell_.x));
        if (sy != 0 && cell_.y != 0) next.y = Trunc(R(R((scroll_.y + sy * view_.y) / cell_.y) * cell_.y));
        SetScroll(next);
        // Half a view can carry the cell out on the other side, so it is brought back in if
        // needed.
        ScrollIntoView(cell);
    }
    // Compares the request before and after all the steps, so moves that cancel out report false.
    return !(before == wanted_scroll_);
}

GridT<int32_t, int32_t> CMenu2::GetPageSize() {
    if (page_size_setting.column > 0 && page_size_setting.row > 0) return page_size_setting;
    GridT<int32_t, int32_t> out;
    // Each axis is decided by itself: a setting of 1 or more wins, otherwise the number of cells
    // that fit, but at least one so that paging still moves. A view of 480 with cells of 24 gives
    // 20.
    out.column = page_size_setting.column >= 1 ? page_size_setting.column
                 : cell_.x == 0                ? 1
                                               : std::max(float_to_i32(view_.x / cell_.x), 1);
    out.row = page_size_setting.row >= 1 ? page_size_setting.row
              : cell_.y == 0             ? 1
                                         : std::max(float_to_i32(view_.y / cell_.y), 1);
    return out;
}

// ---- decorations ------------------------------------------------------------------------------------------

void CMenu2::LayoutDecorations() {
    // Bars and arrows are derived from scroll_, content_ and view_, which Refresh brings up to
    // date.
    Refresh();
    const float W = IsAuto(size_.x) ? 0 : size_.x, H = IsAuto(size_.y) ? 0 : size_.y;
    const float px = IsAuto(position_.x) ? 0 : position_.x, py = IsAuto(position_.y) ? 0 : position_.y;
    if (dirty & kDirtyFrame) {
        dirty &= ~kDirtyFrame;
        float s = frame ? frame->piece_scale : 1.0f;
        if (show_frame && frame) {
            frame->SetSize({W, H});
            if (frame_param.x != R(px) || frame_param.y != R(py)) frame_param.SetPosition(R(px), R(py));
        }
        // A new frame scale makes bars and arrows stale too. It has to be noticed before the test
        // below, which could otherwise return early.
        if (s != frame_scale) {
            frame_scale = s;
            dirty |= kDirtyDecorations;
        }
    }
    if (!(dirty & kDirtyDecorations)) return;
    const float s = frame_scale;
    const float a = frame_scale;
    bool any_items = false;
    for (const CMenu2Column& c : columns_) any_items = any_items || !c.items.empty();
    const bool v_content = view_.y > 0 && any_items;
    // Two or more columns are enough for horizontal scrolling even when they hold no items.
    const bool h_content = view_.x > 0 && (v_content || columns_.size() >= 2);
    bar_shown_[0] = show_scroll_bars && v_content && v_scroll_needed_;
    bar_shown_[1] = show_scroll_bars && h_content && h_scroll_needed_;
    for (auto& shown : arrow_shown_) shown = 0;
    // Arrows appear in the front group only, each while at least one pixel remains in its
    // direction. Content 720, view 480 and scroll 240 show the up arrow but not the down one.
    if (IsInFrontGroup() && show_arrows) {
        const bool vs = v_content && v_scroll_needed_, hs = h_content && h_scroll_needed_;
        arrow_shown_[0] = vs && scroll_.y >= 1;
        arrow_shown_[2] = vs && content_.y - view_.y - scroll_.y >= 1;
        arrow_shown_[1] = hs && scroll_.x >= 1;
        arrow_shown_[3] = hs && content_.x - view_.x - scroll_.x >= 1;
        // When scrolling wraps round, both ends lead somewhere, so an axis that shows one arrow
        // shows both.
        if (wrap_horizontal && (arrow_shown_[1] || arrow_shown_[3])) arrow_shown_[1] = arrow_shown_[3] = 1;
        if (wrap_vertical && (arrow_shown_[0] || arrow_shown_[2])) arrow_shown_[0] = arrow_shown_[2] = 1;
    }
    const std::array<int32_t, 16>& fd = GetMainFrameData();
    auto fdv = [&fd](int i) { return static_cast<float>(fd[static_cast<size_t>(i)]); };
    DrawParam unit;
    unit.SetScale(a);
    float thickness[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        if (!bars[k]) continue;
        float r[4];
        bars[k]->GetBarRect(unit, r);
        // Thickness is the width of the vertical bar and the height of the horizontal one. A
        // missing bar keeps 0 and takes no space.
        thickness[k] = k == 0 ? r[2] - r[0] : r[3] - r[1];
    }
    auto place = [](DrawParam& p, float x, float y, float scale) {
        if (p.x != x || p.y != y || p.scale != scale) {
            p.SetPosition(x, y);
            p.SetScale(scale);
        }
    };
    // Marks the bar dirty only when a number has changed, which spares a new Layout. Bars of
    // another class are skipped and must manage their own length and value.
    auto set_bar = [](CScrollBarAppearance* bar, float length, float page, float value_f) {
        auto* b = dynamic_cast<CStandardScrollBarAppearance*>(bar);
        if (!b) return;
        const int32_t value = std::clamp(float_to_i32(value_f), b->minimum, b->maximum);
        if (b->length != length || b->page != page || b->value != value) {
            b->length = length;
            b->page = page;
            b->value = value;
            b->dirty = 1;
        }
    };
    // Bars are drawn at the frame's scale, so their length is passed in unscaled units: 464 pixels
    // at scale 2 become 232.
    const float inv_a = a == 0 ? INFINITY : 1.0f / a;
    if (bar_shown_[0] && bars[0] && (dirty & 0x410)) {
        const float t = thickness[0];
        if (dirty & kDirtyVerticalBar) {
            const float range = content_.y - view_.y;
            // The track leaves out the header. The page is the visible share of the content, 480
            // of 720 being two thirds, and a scroll of 120 out of 240 gives the value 500.
            set_bar(bars[0].get(), Trunc((H - header_height_ - t) * inv_a),
                    std::clamp(content_.y > 0 ? view_.y / content_.y : 0.0f, 0.0f, 1.0f),
                    range > 0 ? Trunc(scroll_.y * 1000 / range) : 0);
        }
        float x = fdv(6) * s + W + t;
        const float y = Trunc(fdv(7) * s + header_height_ + Trunc(t / 2));
        // Mirrors the bar about the middle of the menu: with W 400, an x of 410, ten beyond the
        // right edge, becomes -10.
        if (bar_on_left) x = W - x;
        place(bar_params[0], R(x + px + bar_extra[0].x + 0.5f), R(y + py + bar_extra[0].y), a);
        if (bars[0]->dirty) bars[0]->Layout(), bars[0]->dirty = 0;
    }
    if (bar_shown_[1] && bars[1] && (dirty & 0xA20)) {
        const float t = thickness[1];
        if (dirty & kDirtyHorizontalBar) {
            const float range = content_.x - view_.x;
            // The fixed column does not scroll sideways, so the track covers the view only and
            // starts after fixed_width_.
            set_bar(bars[1].get(), Trunc((view_.x - t) * inv_a),
                    std::clamp(content_.x > 0 ? view_.x / content_.x : 0.0f, 0.0f, 1.0f),
                    range > 0 ? Trunc(scroll_.x * 1000 / range) : 0);
        }
        float y = fdv(6) * s + H + t;
        const float x = fdv(7) * s + fixed_width_ + Trunc(t / 2);
        if (bar_on_top) y = H - y;
        place(bar_params[1], R(x + px + bar_extra[1].x), R(y + py + bar_extra[1].y + 0.5f), a);
        if (bars[1]->dirty) bars[1]->Layout(), bars[1]->dirty = 0;
    }
    const float hw = Trunc(W * 0.5f), hh = Trunc(H * 0.5f);
    // A hidden bar contributes nothing, so these offsets depend on bar_shown_ having been decided
    // above.
    const float half_v = bar_shown_[0] ? thickness[0] / 2 : 0.0f;
    const float half_h = bar_shown_[1] ? thickness[1] / 2 : 0.0f;
    for (int k = 0; k < 4; ++k) {
        // Each arrow has its own dirty bit, from 0x100 for index 0 to 0x800 for index 3, so an
        // arrow whose bit is clear keeps its place.
        if (!arrow_shown_[k] || !arrows[k] || !(dirty & (0x100u << k))) continue;
        const d3d::Rect r = arrows[k]->GetRect(unit);
        const float w = static_cast<float>(r.right - r.left), h = static_cast<float>(r.bottom - r.top);
        const vec2_t e = arrow_extra[k];
        float x = 0, y = 0;
        switch (k) {
            case 0:
                x = px + e.x + fdv(8) * s + hw;
                y = py + e.y + fdv(9) * s - h / 2;
                break;
            case 2:
                x = px + e.x + fdv(10) * s + hw;
                y = H + py + e.y + fdv(11) * s + h / 2 + half_h;
                break;
            case 1:
                x = px + e.x + fdv(12) * s - w / 2 + half_v;
                y = py + e.y + fdv(13) * s + hh;
                break;
            default:
                x = W + px + e.x + fdv(14) * s + w / 2 + half_v;
                y = py + e.y + fdv(15) * s + hh;
                break;
        }
        place(arrow_params[k], R(x), R(y), a);
    }
    // The bar and arrow steps above test dirty themselves, so it can be cleared only when they are
    // done.
    dirty &= ~kDirtyDecorations;
}

void CMenu2::Prepare() {
    // Must come first, because the layout treats an unresolved automatic size or position as 0.
    ResolveAutoSizes();
    LayoutDecorations();
}

// ---- drawing ---------------------------------------------------------------------------------------------

void CMenu2::Draw(bool stencil_pass) {
    Lock lock(GetLock());
    auto self = Self();
    if (pre_draw) {
        // Prepared once so that the callback sees a current layout, and again after it because it
        // may have changed the menu. With nothing flagged, the second run has little to do.
        Prepare();
        texture_scope_t texture;
        const bool go_on = pre_draw(*this, stencil_pass);
        texture.restore();
        // A false result skips the whole menu for this pass, post_draw included.
        if (!go_on) return;
    }
    Prepare();
    {
        // Holds for the frame, bars and arrows and ends with this block; DrawItems sets its own
        // reference value.
        rs_scope_t alpha_ref(rs::kAlphaRef, 0x80);
        if (show_frame && frame) {
            // The stencil pass only marks the menu's pixels; the blur copies the screen
            // and waits for the visible pass.
            frame->no_blur = stencil_pass ? 1 : 0;
            if (frame->dirty) {
                frame->Layout();
                frame->dirty = 0;
            }
            frame->Draw(frame_param);
        }
        if (show_scroll_bars || show_arrows) {
            // Point sampling keeps the artwork sharp at its own size. At any other scale linear
            // filtering smooths the stretched pixels.
            filter_scope_t filter(frame_scale == 1.0f ? d3d::filter::kPoint : d3d::filter::kLinear);
            for (int k = 0; k < 2; ++k) {
                if (!bar_shown_[k] || !bars[k]) continue;
                // Catches a bar that is still dirty after LayoutDecorations, which lays out just
                // the bars it has placed.
                if (bars[k]->dirty) {
                    bars[k]->Layout();
                    bars[k]->dirty = 0;
                }
                bars[k]->Draw(bar_params[k]);
            }
            for (const int k : {1, 3, 0, 2}) {
                if (!arrow_shown_[k] || !arrows[k]) continue;
                arrows[k]->Draw(arrow_params[k]);
            }
        }
    }
    if (!stencil_pass && font_) DrawItems(stencil_pass);
    if (post_draw) {
        texture_scope_t texture;
        post_draw(*this, stencil_pass);
    }
}

void CMenu2::SetWideCursorBar(bool wide) {
    const uint8_t value = wide ? 1 : 0;
    if (wide_cursor_bar == value) return;
    wide_cursor_bar = value;
    dirty |= kDirtyCursorBar;
}

vec2_t CMenu2::WideCursorReach() {
    auto* standard_frame = dynamic_cast<CStandardFrameAppearance*>(frame.get());
    if (!wide_cursor_bar || !show_frame || !standard_frame) return {0, 0};
    float margins[4];
    standard_frame->Margins(margins);
    // x is the reach to the left and y the reach to the right, not a point. Each is half of one
    // frame margin: margins of 12 and 8 give 6 and 4.
    return {std::max(margins[0], 0.0f) * 0.5f, std::max(margins[2], 0.0f) * 0.5f};
}

void CMenu2::DrawItems(bool) {
    texture_scope_t texture;
    clip_scope_t clip(clip_content_);
    clip.apply_pending();
    // The cursor may have been scrolled away. It is skipped when it lies before the first visible
    // cell or starts beyond the last pixel of the view.
    if (cursor_shown_ && cursor_.column >= first_visible_.column && cursor_.row >= first_visible_.row &&
        cursor_param.x < last_pixel_.x && cursor_param.y < last_pixel_.y) {
        auto* standard = dynamic_cast<CStandardCursorAppearance*>(cursor_appearance.get());
        const bool row_flag = standard && standard->row;
        const vec2_t reach = row_flag ? WideCursorReach() : vec2_t{0, 0};
        if (dirty & kDirtyCursorBar) {
            dirty &= ~kDirtyCursorBar;
            // A row cursor runs from the grid origin to the view's last pixel plus both reaches:
            // origin 100, last pixel 399 and reaches of 6 and 4 give 309. Otherwise the bar is one
            // cell wide.
            cursor_bar_size_ = {row_flag ? last_pixel_.x - grid_origin_.x + reach.x + reach.y : cell_.x,
                                cell_.y};
            if (cursor_appearance) cursor_appearance->SetSize({cursor_bar_size_.x, cursor_bar_size_.y});
        }
        if (cursor_appearance) {
            if (cursor_appearance->dirty) {
                cursor_appearance->Layout();
                cursor_appearance->dirty = 0;
            }
            if (row_flag) {
                // A copy, so that cursor_param keeps the position of the cursor's own cell, which
                // Refresh compares against.
                DrawParam p = cursor_param;
                p.SetPosition(grid_origin_.x - reach.x, cursor_param.y);
                // The wide bar leaves the cells' clip sideways, never up or down.
                if (reach.x > 0 || reach.y > 0)
                    clip.retarget(ClipRect(view_rect_.left - reach.x, view_rect_.top,
                                           view_rect_.right + reach.y, view_rect_.bottom));
                cursor_appearance->Draw(p);
                // The cells drawn next must not spill into the frame, so the narrower clip has to
                // be back first.
                if (reach.x > 0 || reach.y > 0) clip.retarget(clip_content_);
            } else {
                cursor_appearance->Draw(cursor_param);
            }
        }
    }
    if (item_draw) {
        const int32_t state = DrawState();
        // Cells write no depth, and pixels with alpha 0 fail the greater-than-0 test and are
        // dropped.
        rs_scope_t zwrite(rs::kZWriteEnable, 0);
        rs_scope_t alpha_test(rs::kAlphaTestEnable, 1);
        rs_scope_t alpha_func(rs::kAlphaFunc, d3d::cmp::kGreater);
        rs_scope_t alpha_ref(rs::kAlphaRef, 0);
        // One parameter block serves all the calls, so each loop has to set everything except the
        // font and the state.
        CMenu2Item::SDrawParam p;
        p.font = font_.get();
        p.state = state;
        // Cells.
        float x = grid_origin_.x;
        // Starts at the first visible cell and stops at the end of the data or the view, whichever
        // comes first. Rows are checked against each column's own length because columns may
        // differ.
        for (int32_t c = first_visible_.column;
             c < static_cast<int32_t>(columns_.size()) && x < last_pixel_.x; ++c, x += cell_.x) {
            float y = grid_origin_.y;
            for (int32_t r = first_visible_.row;
                 static_cast<size_t>(r) < columns_[static_cast<size_t>(c)].items.size() && y < last_pixel_.y;
                 ++r, y += cell_.y) {
                p.item = &columns_[static_cast<size_t>(c)].items[static_cast<size_t>(r)];
                p.column = c;
                p.row = r;
                p.x = x;
                p.y = y;
                p.width = cell_.x;
                p.height = cell_.y;
                item_draw(*this, p);
            }
        }
        // Fixed column.
        if (fixed_width_ != 0 && cell_.x > 0 && static_cast<size_t>(first_visible_.row) < fixed_.size()) {
            clip.retarget(clip_fixed_);
            float y = fixed_origin_.y;
            for (int32_t r = first_visible_.row; static_cast<size_t>(r) < fixed_.size() && y < last_pixel_.y;
                 ++r, y += cell_.y) {
                p.item = &fixed_[static_cast<size_t>(r)];
                p.column = -1;
                p.row = r;
                p.x = fixed_origin_.x;
                p.y = y;
                p.width = fixed_width_;
                p.height = cell_.y;
                item_draw(*this, p);
            }
        }
        // Header row.
        if (header_height_ != 0 && cell_.y > 0) {
            clip.retarget(clip_header_);
            float hx = header_origin_.x;
            for (int32_t c = first_visible_.column;
                 c < static_cast<int32_t>(columns_.size()) && hx < last_pixel_.x; ++c, hx += cell_.x) {
                p.item = &columns_[static_cast<size_t>(c)].header;
                p.column = c;
                p.row = -1;
                p.x = hx;
                p.y = header_origin_.y;
                p.width = cell_.x;
                p.height = header_height_;
                item_draw(*this, p);
            }
        }
    }
    // Undone in the reverse of the order in which the two scopes were opened.
    clip.restore();
    texture.restore();
}

}  // namespace menu2
