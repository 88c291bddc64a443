// Small services the camp's menus share: a delegating list menu, values read from a row's data, texts that
// count their changes, the viewers' widgets, opening a sub-menu at the parent's cursor, and the handlers some
// windows put in place of the menu tree's own (the key reception's input filter, the
// distribute grid's content offset). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "camp/core/menu_tree.h"
#include "platform/d3d/math.h"

namespace menu2 {
class CMenu2;
}
namespace quenlow::widget {
class font_text_t;
class line_segment_t;
}  // namespace quenlow::widget

namespace quenlow::camp {

class itemlike_menu_t;
class itemlike_plugin_t;

// A list menu whose decided row runs its own action; the menu answers 6 (close all)
// unless the row answered -1 (nothing done), which is passed on.
std::shared_ptr<itemlike_menu_t> make_delegating_itemlike_menu(system_t* camp, const node_path_t& parent_path,
                                                               std::unique_ptr<itemlike_plugin_t> plugin);
// The answer of a delegated row action.
inline int32_t delegated_result(int32_t row_answer) {
    return row_answer == -1 ? -1 : 6;
}

// A text and the count of its changes (0 is never counted: it wraps to 1).
struct counted_text_t {
    std::string text;
    uint32_t changes = 0;
};
void set_text_if_changed(counted_text_t& holder, std::string text);

// The integer game value of the index, 0 beyond the section's end.
int32_t get_ivalue(int32_t index);

// Widgets of a viewer kept weakly in `list`: a white text of the font size at the
// position, and a line.
std::shared_ptr<widget::font_text_t> add_font_text(std::vector<std::weak_ptr<void>>& list, int32_t font_size,
                                                   const platform::d3d::Vector2& position);
std::shared_ptr<widget::line_segment_t> add_line_segment(std::vector<std::weak_ptr<void>>& list,
                                                         const platform::d3d::Vector2& from,
                                                         const platform::d3d::Vector2& to, uint32_t colour,
                                                         float width, double alpha);

// Visits (byte, id) pairs: the byte of the wanted id is copied out.
struct id_match_visitor_t {
    int32_t wanted;
    uint8_t* out;
    bool operator()(uint8_t value, int32_t id) const {
        if (id != wanted) return false;
        *out = value;
        return true;
    }
};

// The scroll and cursor row of the node's window (none without a window).
window_cursor_t read_cursor(menu_node_t& node);

// Opens sub-menu T (made with the parent's core, the parent's path and `argument`)
// where the parent's cursor is; when it opened, the parent returns to that row later
// and the confirm press is used up. False (nothing changed) when it did not open.
template <class T, class Arg>
bool open_at_cursor(menu_node_t& parent, inputter::state_t& state, Arg&& argument) {
    const window_cursor_t before = read_cursor(parent);
    auto menu = make_pre_shared<T>(parent.system, parent.path, std::forward<Arg>(argument));
    if (!menu || menu->owner == nullptr) return false;
    parent.saved_scroll = before.scroll;
    parent.saved_row = before.row;
    state.input_allowed = 0;
    return true;
}

// The key reception's input filter: keyboard input is taken away (the reception
// reads the keys itself, true); mouse input is left alone (false).
bool reception_input_filter(int32_t& input, bool from_mouse);

// The distribute grid's horizontal content offset at a layout scale: 9 pixels per
// 1/30 of the scale (270 at 1280 × 720).
float distribute_content_offset(float layout_scale);
// The distribute grid's layout handler: shifts its cells right by that offset at the
// screen's layout scale (the vertical shift stays).
void distribute_menu_handler(menu2::CMenu2& grid);

}  // namespace quenlow::camp
