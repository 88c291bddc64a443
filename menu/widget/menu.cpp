/*
 * Runs one grid menu through two separate paths, layout with drawing and input. prepare() rebuilds
 * fonts, sizes and position when layout_counter or the transform's scale or translation has
 * changed, then applies any pending scroll and row. Input goes through queues: the grid's
 * after-filter stores ids in input_queue_, on_input() performs them with DoInput, the grid's
 * choice callback fills choice_queue_, and dispatch_choices() calls the handlers. Rows hold
 * 1-based indexes into data_, so its order must not change while rows refer to it. Code that
 * changes rows has to bump layout_counter, or the next prepare() keeps the old sizes.
 */
#include "menu/widget/menu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "graphics/d3d_font.h"
#include "graphics/di_application.h"
#include "graphics/font_icons.h"
#include "graphics/settings.h"
#include "menu/bokeh.h"
#include "menu/draw/font_calls.h"
#include "menu/draw/helpers.h"
#include "menu/draw_scopes.h"
#include "menu/lock.h"
#include "menu/widget/shapes.h"
#include "olib/file_ids.h"
#include "olib/float_utils.h"

namespace quenlow::widget::menu {

namespace d3d = platform::d3d;
using menu2::CMenu2;
using menu2::CMenu2Item;
using menu2::grid_t;

namespace {

using Lock = std::lock_guard<quenlow::critical_section_t>;

// Marks an item whose text contains a back quote, so that draw_item() splits it without searching
// every text on each draw.
constexpr uint32_t kQuoteFlag = 0x40000000u;

// The one activation token of the process: alive while some activated menu lives.
std::weak_ptr<int32_t>& activation_token() {
    // Being weak, this does not keep the token alive. The activation_ members of the menus do, and
    // it expires with the last of them.
    static std::weak_ptr<int32_t> token;
    return token;
}

bool has_back_quote(const std::string& text) {
    return text.find('`') != std::string::npos;
}

}  // namespace

// item_outline copies outline_colour here, so a later change of the static colour reaches only
// menus made afterwards. line_height is integer arithmetic: size 24 gives 2880 / 100 = 28.
menu_t::menu_t(int32_t input_priority, int32_t size, bool two, const d3d::Vector2& at, float width,
               int32_t row_count, int32_t align_horizontal, int32_t align_vertical)
    : requested_position(at),
      requested_width(width),
      rows(row_count),
      font_size(size),
      line_height(120 * size / 100),
      item_outline(outline_colour) {
    Lock lock(menu2::GetLock());
    inputter::node_t::priority = input_priority;
    position = {std::isnan(at.x) ? 640.0f : at.x, std::isnan(at.y) ? 360.0f : at.y};
    horizontal = align_horizontal;
    vertical = align_vertical;
    // right_ doubles as the two-column flag: the filling, measuring, selecting and drawing code
    // all test it for null.
    if (two) right_ = std::make_unique<right_column_t>();
    // The grid is shared through grid_handle() and may outlive the menu, while its callbacks hold
    // a raw this. The destructor therefore has to clear each of them.
    grid_ = std::make_shared<CMenu2>(menu2::vec2_t{menu2::kAuto, menu2::kAuto},
                                     menu2::vec2_t{menu2::kAuto, menu2::kAuto},
                                     [this](CMenu2&, bool confirmed, const CMenu2::position_t& p,
                                            bool silent) { on_choice(confirmed, p, silent); });
    CMenu2& g = *grid_;
    g.visible = 0;
    g.SetWrap(false, true);
    g.confirm_anywhere = 0;
    g.cancel_anywhere = 1;
    g.pointer_move_request = 0;
    if (game_scene_flag)
        if (auto* frame = dynamic_cast<menu2::CStandardFrameAppearance*>(g.frame.get()))
            frame->blurred_backdrop = 1;
    g.filter_after = [this](CMenu2&, int32_t id, bool repeated, bool from_pointer, bool last) {
        return filter_held_keys(id, repeated, from_pointer, last);
    };
    // With two columns the cursor is kept in the last one and the bar covers the whole row, so a
    // pair of cells behaves as a single choice.
    if (two) {
        g.SetColumnCount(2);
        if (auto* c = dynamic_cast<menu2::CStandardCursorAppearance*>(g.cursor_appearance.get())) c->row = 1;
        g.filter_before = [](CMenu2&, int32_t id, bool, bool, bool last) {
            return remap_two_columns(id, last);
        };
        g.on_selection = [this](CMenu2& m, grid_t c) { keep_cursor_in_last_column(m, c); };
        g.item_draw = [this](CMenu2& m, const CMenu2Item::SDrawParam& p) { draw_item_pair(m, p); };
    } else {
        g.item_draw = [this](CMenu2& m, const CMenu2Item::SDrawParam& p) { draw_item(m, p); };
    }
    g.pre_draw = [this](CMenu2& m, bool stencil) { return draw_backdrop(m, stencil); };
}

// Taking the lock keeps other lock holders away from the grid while its callbacks are removed.
menu_t::~menu_t() {
    Lock lock(menu2::GetLock());
    input_hook = nullptr;
    layout_hook = nullptr;
    selection_applier = nullptr;
    on_decide = nullptr;
    on_cancel = nullptr;
    if (grid_) {
        // Dropping grid_ alone would not be enough: another owner of the grid could still call a
        // lambda that points to this destroyed menu.
        grid_->on_choice = nullptr;
        grid_->filter_after = nullptr;
        grid_->filter_before = nullptr;
        grid_->on_selection = nullptr;
        grid_->item_draw = nullptr;
        grid_->pre_draw = nullptr;
    }
    grid_.reset();
    // If this was the last activated menu, the shared token expires here and draw() of the
    // remaining menus goes back to drawing their own grids.
    activation_.reset();
}

// ---- filling ------------------------------------------------------------------------------------------

menu_t& menu_t::add_item(CMenu2Item left, CMenu2Item right, any::CAny data) {
    // The value is stored first, so the size after the push is the row's 1-based index: the first
    // row gets 1 and refers to data_[0].
    data_.push_back(std::move(data));
    const auto index = static_cast<uint32_t>(data_.size());
    left.outline = item_outline;
    left.SetDataIndex(index);
    // The bit is written both ways, so whatever the caller's flags held there is replaced by what
    // the text really contains.
    if (has_back_quote(left.text))
        left.flags |= kQuoteFlag;
    else
        left.flags &= ~kQuoteFlag;
    grid_->AddItem(std::move(left));
    // In a one-column menu the right item is dropped here. In a two-column menu both cells carry
    // the same index, so either one leads to the same data.
    if (right_) {
        right.outline = item_outline;
        right.SetDataIndex(index);
        CMenu2::column_scope_t scope(*grid_);
        grid_->current_column = 1;
        grid_->AddItem(std::move(right));
    }
    // This makes the next prepare() measure again, which automatic widths and row counts depend
    // on.
    ++layout_counter;
    return *this;
}

menu_t& menu_t::add_item(const std::string& text, any::CAny data, int32_t colour, uint32_t flags) {
    const uint32_t c = colour == -1 ? 0xFFFFFFFFu : static_cast<uint32_t>(colour);
    return add_item(CMenu2Item(flags, text_prefix + text, c), CMenu2Item(flags, std::string(), c),
                    std::move(data));
}

// No data index is set, so for_each_row() passes over the row and a choice on it has no data. The
// text gets neither the prefix nor the back quote flag, so a back quote in it is drawn as it is.
menu_t& menu_t::add_text(const std::string& text, uint32_t colour) {
    CMenu2Item item(0x1001A, text, colour);
    item.outline = item_outline;
    grid_->AddItem(std::move(item));
    // An empty partner keeps the columns equally long. Without it, later right cells would sit one
    // row above their left cells.
    if (right_) {
        CMenu2::column_scope_t scope(*grid_);
        grid_->current_column = 1;
        CMenu2Item empty(0x1001A, std::string(), colour);
        grid_->AddItem(std::move(empty));
    }
    ++layout_counter;
    return *this;
}

// Only the left text gets the prefix; the right one is passed on as given.
menu_t& menu_t::add_text_pair_prefixed(const std::string& left, const std::string& right, any::CAny data,
                                       uint32_t colour, uint32_t flags) {
    return add_item(CMenu2Item(flags, text_prefix + left, colour), CMenu2Item(flags | 0x20000, right, colour),
                    std::move(data));
}

menu_t& menu_t::add_text_counted(const std::string& text, any::CAny data, uint32_t colour, uint32_t flags) {
    char counted[32];
    std::snprintf(counted, sizeof counted, "%d%s", -1, text_prefix);
    return add_item(CMenu2Item(flags, text_prefix + text, colour), CMenu2Item(0x20000, counted, colour),
                    std::move(data));
}

void menu_t::set_header(const std::string& text, uint32_t colour) {
    // Both values must be read before the header is replaced. The counter moves only if the header
    // row appears or vanishes or its line count changes, because these alter the height: "Title"
    // to "Title\nNames" goes from 1 line to 2.
    const bool had = grid_->HasColumnHeaders();
    const int32_t lines_before = header_lines();
    CMenu2Item header(0x1001A, text, colour);
    header.outline = item_outline;
    CMenu2Item empty;
    empty.outline = item_outline;
    grid_->SetColumnHeader(std::move(header), 0);
    // This also clears an earlier right caption, which lets draw_item_pair() spread the title over
    // both columns.
    if (right_) grid_->SetColumnHeader(std::move(empty), 1);
    if (had != grid_->HasColumnHeaders() || lines_before != header_lines()) ++layout_counter;
}

int32_t menu_t::header_lines() {
    // A title over column captions is one header of two lines: the header row grows
    // by whole rows so that neither is cut by the frame or by the first row.
    int32_t lines = 1;
    for (uint32_t c = 0; c < grid_->GetColumnCount(); ++c) {
        const CMenu2Item* header = grid_->ColumnHeader(static_cast<int32_t>(c));
        if (!header) continue;
        const std::string& t = header->text;
        int32_t n = 1;
        // A carriage return counts only when no line feed follows, so "A\r\nB" is 2 lines and not
        // 3. A break at the very end still adds a line.
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t[i] == '\n' || (t[i] == '\r' && (i + 1 == t.size() || t[i + 1] != '\n'))) ++n;
        lines = std::max(lines, n);
    }
    return lines;
}

void menu_t::set_icon_sheet(const std::string& name) {
    // The division starts at 0, so the first call goes through even with an empty name; repeating
    // the same name later costs nothing.
    if (icon_sheet_division == 20 && name == icon_sheet_name) return;
    icon_sheet_name = name;
    icon_sheet_division = 20;
    ++layout_counter;
    // prepare() never computes a pixel size below 1, so 0 is sure to differ and sends it into the
    // branch that reloads the sheet and sets up the fonts again.
    pixel_size_ = 0;
}

void menu_t::set_message_only(bool on) {
    grid_->confirm_anywhere = on ? 1 : 0;
}

void menu_t::set_style(int32_t value) {
    style_ = value;
    const bool item_list = value == kStyleItemList || value == kStyleItemListWide;
    // Other values are only remembered. They do not undo the bar settings of an earlier item list
    // style.
    if (!item_list) return;
    if (auto* c = dynamic_cast<menu2::CStandardCursorAppearance*>(grid_->cursor_appearance.get());
        c && c->row == 0) {
        c->row = 1;
        grid_->dirty |= menu2::kDirtyCursorBar;
    }
    grid_->SetWideCursorBar(value == kStyleItemListWide);
}

// ---- reading ------------------------------------------------------------------------------------------

any::CAny* menu_t::data_of_item(const CMenu2Item* item) {
    if (!item) return nullptr;
    // The index may be stored signed or unsigned. A negative one turns into a huge unsigned
    // number, for instance -1 into 2^64 - 1, and so fails the range check below.
    uint64_t index = 0;
    if (const int64_t* s = item->data.GetInt64())
        index = static_cast<uint64_t>(*s);
    else if (const uint64_t* u = item->data.GetUInt64())
        index = *u;
    else
        return nullptr;
    // Indexes from data are checked: 1 .. the list's size.
    if (index < 1 || index > data_.size()) return nullptr;
    // The pointer leads into a vector, so an add_item() that makes data_ grow can leave it
    // dangling. Callers should not keep it across filling.
    return &data_[static_cast<size_t>(index - 1)];
}

// The walk ends at the first row without a left item, while rows without data are skipped. The
// visitor gets a reference into data_, so it must not add rows while it still uses that reference.
void menu_t::for_each_row(const std::function<bool(any::CAny&, CMenu2Item&, CMenu2Item*)>& visitor) {
    CMenu2::column_scope_t scope(*grid_);
    for (int32_t row = 0;; ++row) {
        CMenu2Item* left = grid_->GetItem({0, row});
        if (!left) break;
        any::CAny* data = data_of_item(left);
        if (!data) continue;
        CMenu2Item* right = right_ ? grid_->GetItem({1, row}) : nullptr;
        if (!visitor(*data, *left, right)) break;
    }
}

int32_t menu_t::visible_cursor_row() {
    // A row that waits for the next prepare() counts as the cursor already, so a caller sees its
    // own select_row() at once.
    const int32_t row = pending_row != kNoRow ? pending_row : grid_->GetCursor().row;
    const float ch = grid_->GetCellSize().y;
    // With cells 28 high and a scroll of 56 the top row is 2, so a cursor on row 5 gives 3. The
    // test avoids dividing by a cell height of zero.
    const int32_t top = ch != 0 ? float_to_i32(round_half_even_f(grid_->GetScroll().y / ch)) : 0;
    return row - top;
}

float menu_t::get_scroll() {
    // NaN stands for no waiting scroll, which leaves 0 usable as a real request.
    return std::isnan(pending_scroll) ? grid_->GetScroll().y : pending_scroll;
}

// ---- driving ------------------------------------------------------------------------------------------

void menu_t::queue_decide() {
    // Row 0 is part of the entry, so on_input() first asks for the first row and only then sends
    // the confirm.
    scripted_queue_.push_back({menu2::kInputConfirm, 0, 0});
}

void menu_t::queue_cancel() {
    // kNoRow leaves the cursor where it is; the cancel needs no selection first.
    scripted_queue_.push_back({menu2::kInputCancel, 0, kNoRow});
}

void menu_t::activate() {
    Lock lock(menu2::GetLock());
    // The local strong reference carries a new token until activation_ holds it. Stored in the
    // weak pointer alone, it would expire at once.
    std::shared_ptr<int32_t> token = activation_token().lock();
    if (!token) {
        token = std::make_shared<int32_t>(0);
        activation_token() = token;
    }
    activation_ = token;
    menu2::CWidgets& widgets = menu2::CWidgets::GetInstance();
    widgets.NewTopGroup(grid_.get());
    widgets.RaiseGroup(grid_.get());
}

// ---- prepare and draw -----------------------------------------------------------------------------------

void menu_t::setup_font(D3DFont* font) {
    if (!font) return;
    // This overwrites all draw flags, so prepare() has to apply the markup flag after this call.
    font->drawFlags = 0x10C00;
    // Without a sheet of the menu's own the font uses the process-wide default sheet.
    font->iconSheet = icon_sheet_;
}

// Finds the widest row as a pair, not the sum of the two widest columns. At pixel size 24, texts
// of 100 and 40 need 100 + 40 + 12 = 152; the gap counts only when both sides have text.
float menu_t::measure_pair_width() {
    D3DFont* left_font = grid_->GetFont();
    D3DFont* right_font = right_ ? right_->font.get() : nullptr;
    const float gap = static_cast<float>(pixel_size_) / 2;
    auto width = [](D3DFont* font, const std::string& text) {
        if (!font || text.empty()) return 0.0f;
        return static_cast<float>(
            graphic::measure_font_text(font, (font->drawFlags & ~7u) | 0x10000u, text).width);
    };
    auto pair = [&](const CMenu2Item* l, const CMenu2Item* r) {
        const float a = l ? width(left_font, l->text) : 0.0f, b = r ? width(right_font, r->text) : 0.0f;
        return a + b + (a > 0 && b > 0 ? gap : 0.0f);
    };
    float w = pair(grid_->ColumnHeader(0), grid_->ColumnHeader(1));
    // The longer column sets the count, and a cell missing from the other one measures 0.
    const auto n = static_cast<int32_t>(grid_->GetMaxRowCount());
    for (int32_t row = 0; row < n; ++row)
        w = std::max(w, pair(grid_->GetItem({0, row}), grid_->GetItem({1, row})));
    return w;
}

// Returns 0 when there is no font or no text, which prepare() turns into an automatic width.
float menu_t::measure_single_width() {
    D3DFont* font = grid_->GetFont();
    if (!font) return 0.0f;
    auto width = [font](const std::string& text) {
        if (text.empty()) return 0.0f;
        return static_cast<float>(
            graphic::measure_font_text(font, (font->drawFlags & ~7u) | 0x10000u, text).width);
    };
    float widest = 0.0f;
    if (const CMenu2Item* header = grid_->ColumnHeader(0)) widest = width(header->text);
    CMenu2::column_scope_t scope(*grid_);
    // GetRowCount() is read with column 0 current, because that is the column whose texts are
    // measured.
    grid_->current_column = 0;
    const auto n = static_cast<int32_t>(grid_->GetRowCount());
    for (int32_t row = 0; row < n; ++row)
        if (const CMenu2Item* item = grid_->GetItem({0, row})) widest = std::max(widest, width(item->text));
    // Every row starts with the text prefix; the same room after the widest keeps its
    // end as far from the frame as the rows' starts are.
    return widest > 0.0f ? widest + width(text_prefix) : 0.0f;
}

void menu_t::prepare(const draw::context_t& context) {
    Lock lock(menu2::GetLock());
    CMenu2& g = *grid_;
    const draw::matrix_ptr& m = context.matrix ? context.matrix : draw::identity_matrix();
    d3d::Vector3 scale{1, 1, 1}, translation{0, 0, 0};
    d3d::Quaternion rotation;
    if (d3d::MatrixDecompose(&scale, &rotation, &translation, *m)) {
        // Written as a negated equality on purpose: the cached values start as NaN, which equals
        // nothing, so the first pass always counts as a change. Rotation is left out, so turning
        // alone does not rebuild the layout.
        if (!(scale.x == cached_scale_.x && scale.y == cached_scale_.y && scale.z == cached_scale_.z &&
              translation.x == cached_translation_.x && translation.y == cached_translation_.y &&
              translation.z == cached_translation_.z)) {
            cached_scale_ = scale;
            cached_translation_ = translation;
            built_layout_.reset();
        }
    } else {
        // A matrix that cannot be decomposed reuses the last good scale, or 1 if there has been
        // none yet.
        scale = cached_scale_;
        if (std::isnan(scale.x)) scale = {1, 1, 1};
    }
    const int32_t columns = right_ ? 2 : 1;
    if (built_layout_.moved(layout_counter)) {
        // Halves round to the even number: scale 1.5 with size 25 gives 37.5 and so 38, while size
        // 27 gives 40.5 and so 40. The lower limit of 1 keeps a tiny scale from asking for a font
        // of size 0.
        const int32_t p =
            std::max(1, float_to_i32(round_half_even_f(scale.y * static_cast<float>(font_size))));
        if (p != pixel_size_) {
            pixel_size_ = p;
            // The sheet must be loaded before setup_font() runs, since that copies the current
            // icon_sheet_ into each font.
            icon_sheet_.reset();
            if (!icon_sheet_name.empty())
                if (const char* path = GetDataPathA(g_data_file_table, 18, icon_sheet_name.c_str()))
                    icon_sheet_ = std::make_shared<D3DFont_UserIcon>(path, icon_sheet_division);
            g.SetFont(p, 0.0f);
            setup_font(g.GetFont());
            if (right_) {
                right_->font = D3DFont::MakeShared(p, 2, false, 256, 0.0f);
                setup_font(right_->font.get());
                // Integer arithmetic again: 24 pixels give 288 / 100 = 2.
                right_->gap = static_cast<float>(p * 12 / 100);
            }
        }
        // This stands outside the size test so that a changed text_markup takes effect on any
        // rebuild, even when the font is kept.
        if (D3DFont* font = g.GetFont()) {
            if (text_markup)
                font->drawFlags |= kFontTransforms;
            else
                font->drawFlags &= ~kFontTransforms;
        }
        // line_height stays in layout units while d is in pixels: size 24 at scale 1.5 gives 28
        // for the one and 120 * 36 / 100 = 43 for the other.
        line_height = line_spacing * font_size / 100;
        const auto d = static_cast<float>(line_spacing * p / 100);
        int32_t r = rows;
        if (r < 0) {
            CMenu2::column_scope_t scope(g);
            g.current_column = 0;
            r = static_cast<int32_t>(g.GetRowCount());
        }
        if (r == 1 && g.show_scroll_bars) {
            g.show_scroll_bars = 0;
            g.dirty |= menu2::kDirtyDecorations;
        }
        const bool headers = g.HasColumnHeaders();
        const float header_height = headers ? d * static_cast<float>(header_lines()) : 0.0f;
        // The settings are written only when they differ, so an unchanged header does not mark the
        // grid dirty on every rebuild.
        if (headers && (g.header_height_setting != header_height || g.fixed_width_setting != menu2::kAuto)) {
            g.header_height_setting = header_height;
            g.fixed_width_setting = menu2::kAuto;
            g.dirty |= 0x1000001;
        }
        // Five rows of 43 under a two-line header make 215 + 86 = 301.
        const float h = static_cast<float>(r) * d + header_height;
        if (std::isnan(requested_width) && columns == 1) {
            // Adding 0.9 before truncating rounds up nearly every fraction, so the widest text is
            // not cut: 210.3 becomes 211, and a whole 210 stays 210.
            const float w = measure_single_width();
            g.SetCellSize({menu2::kAuto, d});
            g.SetSize({w > 0.0f ? std::trunc(w + 0.9f) : menu2::kAuto, h});
        } else if (std::isnan(requested_width)) {
            const float w = measure_pair_width();
            g.SetCellSize({std::floor(w / 2), d});
            g.SetSize({w, h});
        } else {
            // The width follows the horizontal scale while the font follows the vertical one.
            // Cells are floored so that together they never exceed the window: 401 over two
            // columns gives 200 each.
            const float w = round_half_even_f(scale.x * requested_width);
            // A grid of more columns (the distribute grid) shares the width among them.
            const auto cells = std::max<uint32_t>(static_cast<uint32_t>(columns), g.GetColumnCount());
            g.SetCellSize({std::floor(w / static_cast<float>(cells)), d});
            g.SetSize({w, h});
        }
        // Automatic sizes must be settled before the width is read below for alignment. The hook
        // runs in between, so a width it changes is still taken into account, whereas vertical
        // alignment uses the h computed above.
        g.ResolveAutoSizes();
        g.Refresh();
        if (layout_hook) layout_hook(g);
        const d3d::Vector2 at = graphic::transform_point(context, position);
        float x = at.x, y = at.y;
        const float width = g.GetSize().x;
        // The point is transformed first and alignment is then applied in pixels. A centred menu
        // 300 wide at x 640 starts at 490; values other than 0 and 1 leave x as the left edge.
        if (horizontal == 0)
            x -= width / 2;
        else if (horizontal == 1)
            x -= width;
        if (vertical == 0)
            y -= h / 2;
        else if (vertical == 1 || vertical == 2)
            y -= h;
        g.SetPosition({round_half_even_f(x), round_half_even_f(y)});
        const float screen_scale =
            graphic::settings::screen_scale > 0 ? graphic::settings::screen_scale : 1.0f;
        // Callers get the width in design units, rounded up: 301 pixels at screen scale 1.5 give
        // 201.
        current_width_ = std::ceil(width / screen_scale);
    }
    // Waiting requests are applied only now because they depend on the cell sizes set above. Mode
    // 1 then brings the cursor into view, so the final scroll can differ from the requested one; a
    // mode chosen beforehand is kept.
    if (!std::isnan(pending_scroll)) {
        g.SetScroll({0, round_half_even_f(pending_scroll)});
        if (scroll_mode == 0) scroll_mode = 1;
        pending_scroll = NAN;
    }
    if (pending_row != kNoRow) {
        int32_t row = pending_row;
        if (row < 0) row = static_cast<int32_t>(g.GetMaxRowCount()) - row;
        if (selection_applier)
            selection_applier(g, right_ != nullptr, row);
        else
            g.SelectItem({right_ ? 1 : 0, row}, false);
        if (scroll_mode == 0) scroll_mode = 1;
        // Clearing this also releases scripted input, which on_input() holds back while a row is
        // waiting.
        pending_row = kNoRow;
    }
    if (scroll_mode == 1)
        g.ScrollIntoView(g.GetCursor());
    else if (scroll_mode == 2)
        g.ScrollIntoViewWithMargin(g.GetCursor(), 0.25f);
    // The mode works once, so later passes leave the scroll alone until something asks again.
    scroll_mode = 0;
    if (first_prepare) {
        first_prepare = false;
        // A new two-column grid may have its cursor in another column. It is moved to the last one
        // with its row kept, after any requested row has been applied.
        const grid_t c = g.GetCursor();
        const auto last = static_cast<int32_t>(g.GetColumnCount()) - 1;
        if (right_ && last >= 1 && c.column != last) {
            if (selection_applier)
                selection_applier(g, true, c.row);
            else
                g.SelectItem({last, c.row}, false);
        }
        g.pointer_move_request = 1;
        g.pointer_move_argument = 0;
        menu2::CWidgets::GetInstance().pointer_move_passes = 2;
    }
}

void menu_t::draw(const draw::context_t&) {
    Lock lock(menu2::GetLock());
    CMenu2& g = *grid_;
    // Set before the early return, so the registry finds the grid visible when it does the
    // drawing. When the menu draws its grid itself, the flag goes back to 0 afterwards, which
    // prevents a second drawing there.
    g.visible = 1;
    // Once some menu widget is active the registry draws every grid with the others.
    if (!activation_token().expired()) return;
    {
        menu2::menu_draw_state_scope_t scope(false);
        if (g.IsVisible()) {
            g.last_drawn_frame = menu2::CWidgets::GetInstance().frame_number;
            g.Draw(false);
        }
    }
    g.visible = 0;
}

// ---- input ----------------------------------------------------------------------------------------------

void menu_t::on_input(inputter::state_t& state) {
    if (!state.input_allowed) return;
    // A handler may release the last outside reference to the menu; this one keeps the object
    // alive until the function ends.
    auto self = shared_from_this();
    if (!input_queue_.empty()) {
        // Choices left from earlier are delivered before new input can move the cursor or change
        // rows.
        dispatch_choices(state);
        bool handled = false;
        while (!input_queue_.empty()) {
            // The entry is copied and removed first, because the hook or a handler may alter the
            // queue. The hook can change e.id through its reference, and DoInput then gets the new
            // id.
            input_entry_t e = input_queue_.front();
            input_queue_.pop_front();
            handled = true;
            if (input_hook && input_hook(*this, e.id, e.repeated, e.from_pointer)) continue;
            {
                // The lock covers only the grid's own step, so the handlers called just below do
                // not run inside this scope.
                Lock lock(menu2::GetLock());
                grid_->DoInput(e.id, e.repeated, e.from_pointer);
            }
            // Delivering after each entry lets a handler see the rows as they were for that
            // choice, before the next id is performed.
            dispatch_choices(state);
        }
        if (handled) state.input_allowed = 0;
        return;
    }
    if (scripted_queue_.empty()) return;
    // A scripted decide needs several calls. The first requests its row and keeps the entry, a
    // prepare() applies the row, the next call moves the id into input_queue_, and the one after
    // performs it.
    scripted_entry_t& e = scripted_queue_.front();
    if (e.row != kNoRow) {
        pending_row = e.row;
        e.row = kNoRow;
    } else if (pending_row == kNoRow) {
        input_queue_.push_back({e.id, (e.flags & 1) != 0, (e.flags & 2) != 0});
        scripted_queue_.pop_front();
    }
}

void menu_t::dispatch_choices(inputter::state_t& state) {
    // Choices made while no handler is attached are dropped, so that one attached later does not
    // receive old events.
    if (!on_decide && !on_cancel) {
        choice_queue_.clear();
        return;
    }
    auto self = shared_from_this();
    while (!choice_queue_.empty()) {
        const choice_entry_t e = choice_queue_.front();
        choice_queue_.pop_front();
        // The item comes from column 0 whichever column was chosen, matching the handlers'
        // contract.
        CMenu2Item* item = grid_->GetItem({0, e.row});
        any::CAny* data = data_of_item(item);
        const choice_handler_t& handler = e.confirmed ? on_decide : on_cancel;
        if (handler) handler(state, item, data, e.silent);
    }
}

void menu_t::on_choice(bool confirmed, const CMenu2::position_t& p, bool silent) {
    // A choice without a position is stored as -1, -1.
    choice_queue_.push_back({confirmed, p ? p->column : -1, p ? p->row : -1, silent});
}

// Returns -1 to keep the id from the grid and 0 to let it pass. While a pad trigger is active,
// certain ids are dropped if a matching button is held: id 9 with button 4 down is never queued.
// Pointer input is exempt.
int32_t menu_t::filter_held_keys(int32_t id, bool repeated, bool from_pointer, bool last) {
    DIApplication* input = DIApplication::current;
    if (!from_pointer && input && input->GetPadTriggers() != 0) {
        auto held = [input](uint32_t b) { return input->IsPadButtonDown(b); };
        if ((id == 9 && held(4)) || (id == 10 && held(5)) || (id == 19 && (held(0) || held(3))) ||
            (id == 20 && (held(1) || held(2))))
            return -1;
    }
    // With last set the id passes through and is not queued, which keeps an id being performed
    // from circling back into the queue.
    if (last) return 0;
    input_queue_.push_back({id, repeated, from_pointer});
    return -1;
}

// Returning 0 means no replacement. Ids 3 and 11 both become 9, and none of the results is itself
// a case, so mapping an id twice gives the same answer.
int32_t menu_t::remap_two_columns(int32_t id, bool last) {
    if (last) return 0;
    switch (id) {
        case 3:
        case 11:
            return 9;
        case 4:
        case 12:
            return 10;
        case 15:
            return 13;
        case 16:
            return 14;
        default:
            return 0;
    }
}

void menu_t::keep_cursor_in_last_column(CMenu2& g, grid_t cursor) {
    const auto last = static_cast<int32_t>(g.GetColumnCount()) - 1;
    // SelectItem may report the selection again. The column test ends that, since the second
    // report already names the last column.
    if (last >= 0 && cursor.column != last) g.SelectItem({last, cursor.row}, false);
}

// ---- item drawing ----------------------------------------------------------------------------------------

void menu_t::draw_item(CMenu2&, const CMenu2Item::SDrawParam& p) {
    CMenu2Item* item = p.item;
    if (!item || !p.font || item->text.empty()) return;
    // A state outside 0 to 2 falls back to the first colour, so it cannot index past the ones used
    // here.
    const uint32_t colour = item->colours[p.state >= 0 && p.state < 3 ? p.state : 0];
    // The font is shared with the other cells, so flags changed for a header must be put back
    // before returning.
    const uint32_t saved = p.font->drawFlags;
    if (p.column < 0 || p.row < 0) p.font->drawFlags &= ~(7u | 0x800u);
    auto piece = [&](const std::string& text) {
        item->DrawText(p.font, p.x, p.y, p.width, p.height, colour, text.c_str(), -1);
    };
    // "One`Two`" is drawn as "One" and then "  Two"; the empty rest after the final quote is
    // skipped, while an empty part between two quotes still draws the prefix.
    if (p.column == 0 && (item->flags & kQuoteFlag)) {
        const std::string& t = item->text;
        size_t start = t.find('`');
        piece(t.substr(0, start));
        while (start != std::string::npos) {
            const size_t next = t.find('`', start + 1);
            const std::string part =
                t.substr(start + 1, next == std::string::npos ? std::string::npos : next - start - 1);
            if (next != std::string::npos || !part.empty()) piece(text_prefix + part);
            start = next;
        }
    } else {
        piece(item->text);
    }
    p.font->drawFlags = saved;
}

void menu_t::draw_item_pair(CMenu2& g, const CMenu2Item::SDrawParam& p) {
    if (p.row < 0 && p.column == 0 && right_) {
        // The title spans both columns while the right column has no caption of its
        // own: centred in the left cell alone it would start left of the window.
        const CMenu2Item* right_header = g.ColumnHeader(1);
        if (!right_header || right_header->text.empty()) {
            CMenu2Item::SDrawParam q = p;
            // Doubling works because both columns share one cell width. The change goes into a
            // copy since the grid's parameters are const.
            q.width = p.width * 2;
            draw_item(g, q);
            return;
        }
    }
    if (p.column == 1 && right_) {
        CMenu2Item::SDrawParam q = p;
        // Until prepare() has made the right column's font, the cell is drawn with the grid's own.
        q.font = right_->font ? right_->font.get() : p.font;
        if (right_column_clear_of > 0) {
            // The sub-window's cells start that far inside the cells' right edge and its
            // frame reaches further left by its margin; a little room stays before it.
            float margins[4] = {0, 0, 0, 0};
            if (auto* standard = dynamic_cast<menu2::CStandardFrameAppearance*>(g.frame.get());
                standard && g.show_frame)
                standard->Margins(margins);
            const float scale = graphic::settings::screen_scale > 0 ? graphic::settings::screen_scale : 1.0f;
            // With 100 units to clear, scale 1.5, a left margin of 12 and a gap of 4, this is 150
            // + 12 + 12 = 174, leaving 126 of a 300 pixel cell. A cell narrower than that ends at
            // width 0, not below.
            const float covered =
                right_column_clear_of * scale + std::max(margins[0], 0.0f) + 3 * right_->gap;
            q.width = std::max(0.0f, q.width - covered);
        }
        if (q.item && q.font && !q.item->text.empty()) {
            const uint32_t colour = q.item->colours[q.state >= 0 && q.state < 3 ? q.state : 0];
            q.item->DrawText(q.font, q.x, q.y, q.width, q.height, colour, q.item->text.c_str(), -1);
        }
        return;
    }
    draw_item(g, p);
}

bool menu_t::draw_backdrop(CMenu2&, bool) {
    // The menus of this game draw their frosted backdrop through the frame's own blur;
    // no shared backdrop texture is kept for the cells, so there is nothing to add.
    return true;
}

}  // namespace quenlow::widget::menu
