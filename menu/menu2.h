// The grid menu: the one list control of the game.
//
// A `CMenu2` is a framed, scrollable grid of `CMenu2Item`s in columns, with a fixed
// column drawn left of them (column -1) and a header row above them (row -1), a
// cursor, scroll bars and arrow buttons. It is a widget of the registry: made through
// a shared pointer, registered by construction, offered input events and drawn by
// the registry (or by the menu widget that owns it).
//
// Every change only sets dirty bits; the menu brings its layout up to date when a
// layout value is asked for, when it is drawn or when it gets input. The owner
// connects behaviour through fifteen handlers, each empty or set; choices, cursor
// moves, scrolling and focus changes are reported through them. Main thread only,
// inside the framework's lock.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "menu/appearance.h"
#include "menu/bar_appearances.h"
#include "menu/box_text.h"
#include "menu/frame_appearance.h"
#include "menu/widgets.h"
#include "olib/any.h"

class D3DFont;

namespace menu2 {

// A grid position: column -1 is the fixed column, row -1 the header row.
template <class C, class R>
struct GridT {
    C column = 0;
    R row = 0;
    bool operator==(const GridT&) const = default;
};
using grid_t = GridT<int32_t, int32_t>;

struct vec2_t {
    float x = 0, y = 0;
    bool operator==(const vec2_t&) const = default;
};
struct rect4_t {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const rect4_t&) const = default;
};

// FLT_MIN in a position, size or header-size setting: computed by the layout.
inline constexpr float kAuto = 1.17549435e-38f;

// Item flags the menu reads.
inline constexpr uint32_t kItemNoCursorBar = 0x2;
inline constexpr uint32_t kItemUnselectable = 0x8;
inline constexpr uint32_t kItemNotOverMenu = 0x100;
inline constexpr uint32_t kItemNoConfirmRepeat = 0x200;

class CMenu2;

class CMenu2Item {
public:
    struct SDrawParam {
        D3DFont* font = nullptr;
        CMenu2Item* item = nullptr;
        int32_t state = 0;
        int32_t column = 0, row = 0;
        float x = 0, y = 0, width = 0, height = 0;
    };
    struct SBalloonParam {
        CMenu2Item* item = nullptr;
        int32_t state = 0;
        float x = 0, y = 0, width = 0, height = 0;
    };
    // The default item drawing: the text in the cell box, in the draw state's colour.
    struct CDefaultDraw {
        void operator()(CMenu2& menu, const SDrawParam& param) const;
    };
    // The default balloon: the help text below the cell's middle.
    struct CDefaultBalloon {
        uint32_t operator()(CMenu2& menu, const SBalloonParam& param) const;
    };

    CMenu2Item() = default;
    CMenu2Item(uint32_t flags, std::string text, any::CAny data = {});
    CMenu2Item(uint32_t flags, std::string text, uint32_t colour, any::CAny data = {});
    CMenu2Item(const CMenu2Item& other);
    CMenu2Item(CMenu2Item&& other) noexcept;
    CMenu2Item& operator=(const CMenu2Item& other);
    CMenu2Item& operator=(CMenu2Item&& other) noexcept;
    ~CMenu2Item() = default;

    // Colours 0 and 1 := colour, colour 2 := its half brightness (same alpha).
    void SetColor(uint32_t colour);
    void SetMarkColor();
    // The index as unsigned data; only the low 32 bits of an integer already held.
    void SetDataIndex(uint32_t index);
    void SetText(std::string value);
    void Touch();

    // Draws the text (or a piece of it) in a cell with a colour, through the item's
    // alignment cache.
    void DrawText(D3DFont* font, float x, float y, float w, float h, uint32_t colour, const char* text,
                  int32_t length);

    std::string text;
    std::string help;
    uint32_t colours[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF7F7F7Fu};
    uint32_t outline = 0;
    uint32_t flags = 0;
    any::CAny data;
    uint32_t revision = 1;
    std::unique_ptr<alignment_cache_t> cache;

private:
    void SetColour(int index, uint32_t colour);
};

struct CMenu2Column {
    CMenu2Item header;
    std::deque<CMenu2Item> items;
};

// Dirty bits of the menu (the widget's dirty word).
inline constexpr uint32_t kDirtyFrame = 0x1;
inline constexpr uint32_t kDirtyVerticalBar = 0x10;
inline constexpr uint32_t kDirtyHorizontalBar = 0x20;
inline constexpr uint32_t kDirtyDecorations = 0xF30;
inline constexpr uint32_t kDirtyPosition = 0x10000;
inline constexpr uint32_t kDirtyItems = 0x1000000;
inline constexpr uint32_t kDirtyPlacement = 0x2000000;
inline constexpr uint32_t kDirtyCursor = 0x4000000;
inline constexpr uint32_t kDirtyCursorBar = 0x8000000;

// A hit of HitTest: a cell (column >= 0), or a code: -1 nothing, -2 thumb of bar k,
// -3 bar before the thumb, -4 after it, -5 arrow button k, -6 nothing (anywhere).
using hit_t = grid_t;

class CMenu2 : public CWidget, public CAdvancable, public CHasChangeMouseCursor {
public:
    using position_t = std::optional<grid_t>;
    using choice_handler_t = std::function<void(CMenu2&, bool confirmed, const position_t&, bool silent)>;
    // (menu, id, repeated, from pointer, last) → replacement id, or 0 to keep it.
    using filter_t = std::function<int32_t(CMenu2&, int32_t id, bool repeated, bool from_pointer, bool last)>;

    // The press of a mouse button on the menu, kept to its release.
    struct PressRecord {
        uint8_t over_cell = 0;
        grid_t cell{-1, -1};
        int32_t x = 0, y = 0;
        CMenu2* menu = nullptr;
        hit_t hit{-1, 0};
        uint32_t button = 0;
        grid_t cursor;
        vec2_t scroll;
        double repeat_time = 0;
        uint8_t dragged = 0;
    };

    CMenu2(vec2_t position, vec2_t size, choice_handler_t choice);
    ~CMenu2() override;

    // ---- widget ---------------------------------------------------------------------------------
    bool MoveMouseCursor(bool immediate, bool force) override;
    void Draw(bool stencil_pass) override;
    uint32_t Input(const input_event_t& event, uint32_t flags) override;
    void OnFrontGroupChanged(bool in_front) override;
    void OnFocusChanged(bool focused) override;
    void Advance(double seconds) override;

    // ---- items and columns --------------------------------------------------------------------
    void AddItem(CMenu2Item item);
    // The current column's items, for writing (null outside the column).
    std::deque<CMenu2Item>* Items();
    size_t GetRowCount() const;
    void Clear();
    bool SetColumnCount(uint32_t n);
    uint32_t GetColumnCount() const { return static_cast<uint32_t>(columns_.size()); }
    // Copied or moved in as the caller passes it; false past the last column.
    bool SetColumnHeader(CMenu2Item item, uint32_t column);
    CMenu2Item* GetItem(grid_t p);
    CMenu2Item* GetCursorItem();
    size_t GetMaxRowCount() const;
    bool HasColumnHeaders() const;
    CMenu2Item* ColumnHeader(int32_t column);

    // Remembers the current column and restores it when it is still in range.
    class column_scope_t {
    public:
        explicit column_scope_t(CMenu2& menu) : menu_(menu), saved_(menu.current_column) {}
        ~column_scope_t() {
            if (saved_ >= -1 && saved_ < static_cast<int32_t>(menu_.GetColumnCount()))
                menu_.current_column = saved_;
        }
        column_scope_t(const column_scope_t&) = delete;
        column_scope_t& operator=(const column_scope_t&) = delete;

    private:
        CMenu2& menu_;
        int32_t saved_;
    };

    // ---- configuration ---------------------------------------------------------------------------
    void SetSize(vec2_t size);
    void SetCellSize(vec2_t size);
    void SetWrap(bool horizontal, bool vertical);
    void SetCursorAppearance(std::shared_ptr<CCursorAppearance> appearance);
    void SetStandardFrame();
    void SetStandardCursor(vec2_t size);
    void CreateScrollBars();
    void CreateArrowButtons();
    void SetItemDrawDefault() { item_draw = CMenu2Item::CDefaultDraw(); }
    void SetItemBalloonDefault() { item_balloon = CMenu2Item::CDefaultBalloon(); }
    // A font of the size with face preset 2 and 256 glyph cells.
    void SetFont(int32_t size, float parameter);
    void SetFont(std::shared_ptr<D3DFont> font);
    D3DFont* GetFont();
    const std::shared_ptr<D3DFont>& FontHandle() const { return font_; }
    vec2_t GetCellSize();
    vec2_t GetScroll();
    // The scroll as drawn (snapped to whole cells), and the first cell in view.
    vec2_t GetAppliedScroll() {
        Refresh();
        return scroll_;
    }
    vec2_t GetSize() const { return size_; }
    vec2_t GetPosition() const { return position_; }
    void SetPosition(vec2_t p);
    grid_t GetCursor();
    grid_t GetPreviousCursor() const { return previous_cursor_; }
    grid_t GetFirstVisible() {
        Refresh();
        return first_visible_;
    }
    void CloseItemBalloon();
    void ResetItemBalloon();

    // ---- layout, scrolling, drawing ---------------------------------------------------------------
    void LayoutItems();
    void PlaceView();
    void Refresh();
    void ResolveAutoSizes();
    void LayoutDecorations();
    void Prepare();
    bool SetScroll(vec2_t wanted);
    bool ApplyScroll();
    void ScrollIntoView(grid_t cell);
    bool ScrollIntoViewWithMargin(grid_t cell, float fraction);
    GridT<int32_t, int32_t> GetPageSize();
    rect4_t GetCellRect(grid_t cell);
    bool GetVisibleCellRect(grid_t cell, rect4_t* clamped, rect4_t* whole = nullptr);
    // 2 behind the front group, else 0 focused, 1 not.
    int32_t DrawState() const;
    // Row height of the font: |nominal height| × 1.2 rounded, 24 without a font.
    float RowHeight() const;
    bool VerticalScrollNeeded() const { return v_scroll_needed_ != 0; }
    bool HorizontalScrollNeeded() const { return h_scroll_needed_ != 0; }
    vec2_t ContentSize() const { return content_; }
    vec2_t ViewSize() const { return view_; }
    float FixedWidth() const { return fixed_width_; }
    bool ArrowShown(int k) const { return arrow_shown_[k] != 0; }
    bool BarShown(int k) const { return bar_shown_[k] != 0; }

    // ---- cursor and input ------------------------------------------------------------------------
    bool SelectItem(grid_t p, bool scroll_into_view);
    std::pair<bool, bool> TrySelect(grid_t p, bool move_pointer, bool keep, int32_t scroll_mode);
    bool MoveUp(int32_t count, bool move_pointer, bool keep, bool reveal);
    bool MoveDown(int32_t count, bool move_pointer, bool keep, bool reveal);
    bool MoveLeft(int32_t count, bool move_pointer, bool keep, bool reveal);
    bool MoveRight(int32_t count, bool move_pointer, bool keep, bool reveal);
    bool MoveUpWrapping(int32_t count, bool move_pointer, bool keep, bool reveal);
    bool MoveDownWrapping(int32_t count, bool move_pointer, bool keep, bool reveal);
    bool MoveLeftWrapping(int32_t count, bool move_pointer, bool keep, bool reveal);
    bool MoveRightWrapping(int32_t count, bool move_pointer, bool keep, bool reveal);
    bool MoveVertical(int32_t count, bool keep, bool wrap_allowed, bool move_pointer, bool reveal);
    bool MoveHorizontal(int32_t count, bool keep, bool wrap_allowed, bool move_pointer, bool reveal);
    bool MoveVerticalFar(int32_t count, bool move_pointer);
    bool MoveHorizontalFar(int32_t count, bool move_pointer);
    bool DoInput(int32_t id, bool repeated, bool silent);
    void Choose(bool confirmed, const position_t& position, bool silent);
    void MovePointerToCursor(bool immediate, bool force);
    hit_t HitTest(vec2_t point, bool anywhere);
    void UpdateItemBalloon(hit_t hit);
    const PressRecord* GetPressRecord() const { return press_.get(); }

    // ---- handlers ---------------------------------------------------------------------------------
    choice_handler_t on_choice;
    std::function<void(CMenu2&)> on_destroy;
    std::function<bool(CMenu2&, vec2_t point, hit_t hit, int32_t kind)> pointer_hook;
    filter_t filter_before;
    filter_t filter_after;
    std::function<bool(CMenu2&, grid_t cell, const rect4_t& rect, vec2_t point)> cell_filter;
    std::function<void(CMenu2&, grid_t cursor)> on_selection;
    std::function<void(CMenu2&, vec2_t wanted, vec2_t scroll)> on_scroll;
    std::function<void(CMenu2&, bool focused)> on_focus;
    std::function<void(CMenu2&, bool in_front)> on_front_group;
    std::function<void(CMenu2&, double seconds)> on_advance;
    std::function<void(CMenu2&, const CMenu2Item::SDrawParam&)> item_draw;
    std::function<uint32_t(CMenu2&, const CMenu2Item::SBalloonParam&)> item_balloon;
    std::function<bool(CMenu2&, bool stencil_pass)> pre_draw;
    std::function<void(CMenu2&, bool stencil_pass)> post_draw;

    // ---- switches the owner sets directly (with the dirty bits they affect) ---------------------
    uint8_t wrap_horizontal = 0, wrap_vertical = 0;
    uint8_t confirm_anywhere = 0, cancel_anywhere = 1;
    uint8_t confirm_needs_key = 0, cancel_needs_key = 0;
    int32_t repeat_limit = 18;
    int32_t current_column = 0;
    uint8_t show_cursor = 1, show_frame = 1, show_scroll_bars = 1;
    uint8_t bar_on_left = 0, bar_on_top = 0, show_arrows = 1;
    uint8_t snap_horizontal = 0, snap_vertical = 1;
    vec2_t cell_size_setting{0, 0};
    float fixed_width_setting = kAuto, header_height_setting = kAuto;
    GridT<int32_t, int32_t> page_size_setting{0, 0};
    uint8_t focused_flag = 0;
    // A cursor bar that spans the row reaches halfway into the frame's side margins
    // (the wide cursor of some lists); set through SetWideCursorBar.
    uint8_t wide_cursor_bar = 0;
    void SetWideCursorBar(bool wide);
    // How far the wide bar reaches past the cells (left, right), in pixels.
    vec2_t WideCursorReach();
    // Pixels added to every cell's screen position (a component that is not a number
    // counts as 0); set through SetContentOffset, which marks the cells and the frame.
    vec2_t content_offset{0, 0};
    void SetContentOffset(vec2_t offset);

    struct appearance_slot_t {
        std::shared_ptr<CAppearance> appearance;
        DrawParam param;
    };
    std::shared_ptr<CCursorAppearance> cursor_appearance;
    DrawParam cursor_param;
    std::shared_ptr<CFrameAppearance> frame;
    DrawParam frame_param;
    std::shared_ptr<CScrollBarAppearance> bars[2];
    DrawParam bar_params[2];
    std::shared_ptr<CButtonAppearance> arrows[4];
    DrawParam arrow_params[4];
    float frame_scale = 1.0f;
    // Extra offsets of the scroll bars and arrow buttons.
    vec2_t bar_extra[2], arrow_extra[4];

    // The time source of the wheel's pause rule (the registry's clock).
    static double Now();

private:
    vec2_t UsedContentOffset() const;
    CMenu2Column* Column(int32_t c);
    const CMenu2Column* Column(int32_t c) const;
    std::deque<CMenu2Item>* ColumnItems(int32_t c);
    size_t ColumnItemCount(int32_t c) const;
    bool Unselectable(grid_t p);
    std::optional<bool> TryAlong(bool columns, int32_t v, bool mp, bool keep, int32_t scroll_mode);
    std::optional<bool> MoveBack(bool columns, int32_t count, bool mp, bool keep);
    std::optional<bool> MoveForward(bool columns, int32_t count, bool mp, bool keep);
    std::optional<bool> WrapBack(bool columns, int32_t count, bool mp, bool keep);
    std::optional<bool> WrapForward(bool columns, int32_t count, bool mp, bool keep);
    void DrawItems(bool stencil_pass);
    std::shared_ptr<CMenu2> Self();
    void DropPress();
    bool IsThumbHit(const hit_t& h) const { return h.column == -2; }
    uint32_t Perform(int32_t id, bool repeated, bool from_pointer, bool silent, uint32_t flags);
    uint32_t DragThumb(const input_event_t& event, uint32_t flags);
    void CursorStateChanged();

    vec2_t position_;
    vec2_t size_;
    grid_t balloon_cell_{-1, 0};
    uint32_t balloon_id_ = 0;
    double last_wheel_time_ = 0;
    std::deque<CMenu2Column> columns_;
    std::deque<CMenu2Item> fixed_;
    grid_t cursor_{0, 0};
    grid_t previous_cursor_{0, -1};
    std::unique_ptr<PressRecord> press_;
    uint8_t cursor_shown_ = 0, v_scroll_needed_ = 0, h_scroll_needed_ = 0;
    uint8_t bar_shown_[2] = {0, 0};
    uint8_t arrow_shown_[4] = {0, 0, 0, 0};
    vec2_t wanted_scroll_;
    vec2_t scroll_;
    // layout results
    uint32_t grid_columns_ = 0, grid_rows_ = 0;
    vec2_t cell_{0, 0};
    vec2_t header_origin_, fixed_origin_;
    vec2_t header_cell_, fixed_cell_;
    vec2_t content_, view_;
    float fixed_width_ = 0, header_height_ = 0;
    rect4_t view_rect_;
    grid_t first_visible_{0, 0};
    vec2_t grid_origin_;
    vec2_t last_pixel_;
    d3d::Rect clip_content_, clip_fixed_, clip_header_;
    vec2_t cursor_bar_size_;
    std::shared_ptr<D3DFont> font_;
};

// What the menus need of the pointer: a glide to a client point ("CursorAutoMove"),
// whether one is pending, and setting the pointer at once. The shell installs them;
// empty ones do nothing.
namespace pointer {
inline std::function<void(int32_t x, int32_t y)> glide_to;
inline std::function<bool()> glide_pending;
inline std::function<void(int32_t x, int32_t y)> set_at_once;
// The system drag rectangle (half-sizes in pixels).
inline int32_t drag_width = 4, drag_height = 4;
}  // namespace pointer

}  // namespace menu2
