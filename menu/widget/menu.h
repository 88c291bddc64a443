// The menu widget: a grid menu placed in a scene's draw tree and input nodes.
//
// A `menu_t` owns one `menu2::CMenu2` of one or two columns, sizes it from a font
// size in layout pixels under the current draw transform, places it at a position
// with an alignment, keeps a list of data values its rows refer to, and turns the
// grid's choices into queued events that its own input step hands to its handlers.
// The grid never performs input by itself: its after-filter queues every id and the
// widget performs it in its input step, so a handler may change or close the menu
// safely. Scenes make it with make_shared, add it to a draw group and to their
// input container, attach handlers, then fill it. Main thread only.
#pragma once

#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/inputter.h"
#include "menu/draw/node.h"
#include "menu/menu2.h"
#include "menu/widget/base.h"
#include "olib/any.h"

class D3DFont;
class D3DFont_UserIcon;

namespace quenlow::widget::menu {

inline constexpr int32_t kNoRow = static_cast<int32_t>(0x80000000u);
// List looks (`set_style`): the item lists' cursor bar over the whole row, and the
// same bar reaching halfway into the window's side margins (the wide cursor).
inline constexpr int32_t kStyleItemList = 18;
inline constexpr int32_t kStyleItemListWide = 19;

class menu_t : public draw::node_t,
               public inputter::node_t,
               public std::enable_shared_from_this<menu_t>,
               public writable_position_t<menu_t>,
               public writable_align_t<menu_t> {
public:
    struct input_entry_t {
        int32_t id = 0;
        bool repeated = false;
        bool from_pointer = false;
    };
    struct choice_entry_t {
        bool confirmed = false;
        int32_t column = -1, row = -1;
        bool silent = false;
    };
    // flags: bit 0 repeated, bit 1 from the pointer.
    struct scripted_entry_t {
        int32_t id = 0;
        uint16_t flags = 0;
        int32_t row = kNoRow;
    };

    // (input object, the chosen row's item in column 0 or null, its data or null, silent)
    using choice_handler_t =
        std::function<void(inputter::state_t&, menu2::CMenu2Item*, any::CAny*, bool silent)>;
    // May replace the id (auto-repeated, made by the pointer); true when it handled the
    // input itself.
    using input_hook_t = std::function<bool(menu_t&, int32_t& id, bool repeated, bool from_pointer)>;
    using layout_hook_t = std::function<void(menu2::CMenu2&)>;
    using selection_applier_t = std::function<void(menu2::CMenu2&, bool two_columns, int32_t row)>;

    // A NaN position component is the middle of the 1280 × 720 layout; a NaN width
    // is automatic; negative rows: as many as there are items.
    menu_t(int32_t input_priority, int32_t font_size, bool two_columns,
           const platform::d3d::Vector2& position, float width, int32_t rows, int32_t align_horizontal,
           int32_t align_vertical);
    ~menu_t() override;
    menu_t(const menu_t&) = delete;
    menu_t& operator=(const menu_t&) = delete;

    // ---- draw tree and input -----------------------------------------------------------------
    void prepare(const draw::context_t& context) override;
    void draw(const draw::context_t& context) override;
    void on_input(inputter::state_t& state) override;

    // ---- filling -----------------------------------------------------------------------------------
    menu_t& add_item(menu2::CMenu2Item left, menu2::CMenu2Item right, any::CAny data);
    // A row of one text (the prefix in front), its data, colour (-1: white) and item flags.
    menu_t& add_item(const std::string& text, any::CAny data, int32_t colour = -1, uint32_t flags = 0);
    // A centred row without data that the cursor skips.
    menu_t& add_text(const std::string& text, uint32_t colour = 0xFFFFFFFFu);
    menu_t& add_text_pair_prefixed(const std::string& left, const std::string& right, any::CAny data,
                                   uint32_t colour = 0xFFFFFFFFu, uint32_t flags = 0);
    menu_t& add_text_counted(const std::string& text, any::CAny data, uint32_t colour = 0xFFFFFFFFu,
                             uint32_t flags = 0);
    void set_header(const std::string& text, uint32_t colour);
    // The lines of the tallest column header (1 without line breaks).
    int32_t header_lines();
    void set_icon_sheet(const std::string& name);
    // A list that only shows a message: a decide anywhere on it (key or click) is
    // reported without a row, which the owner reads as "close".
    void set_message_only(bool on);
    bool message_only() const { return grid_->confirm_anywhere != 0; }
    // kStyleItemList or kStyleItemListWide; any other value leaves the cursor bar as
    // the columns made it.
    void set_style(int32_t value);
    int32_t style() const { return style_; }

    // ---- reading -----------------------------------------------------------------------------------
    any::CAny* data_of_item(const menu2::CMenu2Item* item);
    // (data, left item, right item or null) → false to stop.
    void for_each_row(const std::function<bool(any::CAny&, menu2::CMenu2Item&, menu2::CMenu2Item*)>& visitor);
    int32_t visible_cursor_row();
    float get_scroll();

    // ---- driving -----------------------------------------------------------------------------------
    void queue_decide();
    void queue_cancel();
    void activate();
    // Applied at the next prepare, after the layout.
    void select_row(int32_t row) { pending_row = row; }
    void scroll_to(float scroll) { pending_scroll = scroll; }

    menu2::CMenu2& grid() { return *grid_; }
    const std::shared_ptr<menu2::CMenu2>& grid_handle() const { return grid_; }
    bool two_columns() const { return right_ != nullptr; }
    // Design units inside the right edge where a sub-window's frame (drawn as this
    // window's) opens over the rows: the right column's texts end before that frame
    // (0: they end at the edge).
    float right_column_clear_of = 0;
    int32_t pixel_font_size() const { return pixel_size_; }
    float current_width() const { return current_width_; }
    size_t input_queue_size() const { return input_queue_.size(); }

    // ---- the grid's callbacks ----------------------------------------------------------------------
    void on_choice(bool confirmed, const menu2::CMenu2::position_t& position, bool silent);
    int32_t filter_held_keys(int32_t id, bool repeated, bool from_pointer, bool last);
    static int32_t remap_two_columns(int32_t id, bool last);
    void keep_cursor_in_last_column(menu2::CMenu2& grid, menu2::grid_t cursor);
    void draw_item(menu2::CMenu2& grid, const menu2::CMenu2Item::SDrawParam& param);
    void draw_item_pair(menu2::CMenu2& grid, const menu2::CMenu2Item::SDrawParam& param);
    bool draw_backdrop(menu2::CMenu2& grid, bool stencil_pass);
    void dispatch_choices(inputter::state_t& state);

    // ---- settings ------------------------------------------------------------------------------------
    // The outline colour new menus give their items (the camp and the HUD change it).
    static inline uint32_t outline_colour = 0;
    static inline const char* const text_prefix = "  ";

    platform::d3d::Vector2 requested_position;
    float requested_width = NAN;
    int32_t rows = -1;
    int32_t font_size;
    int32_t line_spacing = 120;
    int32_t line_height;
    int32_t pending_row = kNoRow;
    float pending_scroll = NAN;
    int32_t scroll_mode = 0;
    bool first_prepare = true;
    bool text_markup = false;
    std::string icon_sheet_name;
    int32_t icon_sheet_division = 0;
    uint32_t item_outline;

    input_hook_t input_hook;
    layout_hook_t layout_hook;
    selection_applier_t selection_applier;
    choice_handler_t on_decide;
    choice_handler_t on_cancel;

    std::deque<input_entry_t> input_queue_;
    std::deque<choice_entry_t> choice_queue_;
    std::deque<scripted_entry_t> scripted_queue_;

private:
    struct right_column_t {
        std::shared_ptr<D3DFont> font;
        float gap = 0;
    };
    void setup_font(D3DFont* font);
    float measure_pair_width();
    // The automatic width of a one-column menu: its widest text measured with the grid
    // font, and room for the text prefix after it.
    float measure_single_width();

    std::unique_ptr<right_column_t> right_;
    int32_t style_ = 0;
    built_t built_layout_{layout_counter};
    int32_t pixel_size_ = 0;
    float current_width_ = 0;
    platform::d3d::Vector3 cached_translation_{NAN, NAN, NAN}, cached_scale_{NAN, NAN, NAN};
    std::shared_ptr<int32_t> activation_;
    std::shared_ptr<D3DFont_UserIcon> icon_sheet_;
    std::vector<any::CAny> data_;
    std::shared_ptr<menu2::CMenu2> grid_;
};

}  // namespace quenlow::widget::menu
