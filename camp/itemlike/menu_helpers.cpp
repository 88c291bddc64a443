/*
 * Mixes list construction, change counting, weakly listed widgets and cursor reading with two
 * replacement handlers for input and grid layout. These are independent functions that keep no
 * state of their own; what changes is the object or list the caller passes in. The grid handler
 * takes its target offset from the current screen scale and touches the grid when the offset
 * differs.
 */
#include "camp/itemlike/menu_helpers.h"

#include <cmath>

#include "camp/itemlike/itemlike.h"
#include "data/game_data.h"
#include "graphics/settings.h"
#include "menu/menu2.h"
#include "menu/widget/font_text.h"
#include "menu/widget/line.h"
#include "menu/widget/menu.h"
#include "olib/any.h"
#include "olib/float_utils.h"

namespace quenlow::camp {

std::shared_ptr<itemlike_menu_t> make_delegating_itemlike_menu(system_t* camp, const node_path_t& parent_path,
                                                               std::unique_ptr<itemlike_plugin_t> plugin) {
    itemlike_menu_t::options_t options;
    options.decide = [](itemlike_menu_t& menu, menu2::CMenu2Item* item, const itemlike_data_t& row,
                        inputter::state_t& state,
                        bool repeat) { return delegated_result(row.act(menu, item, state, repeat)); };
    return make_pre_shared<itemlike_menu_t>(camp, parent_path, std::move(plugin), std::move(options));
}

// An equal text returns before the counter moves, so a changed count means a different text was
// stored.
void set_text_if_changed(counted_text_t& holder, std::string text) {
    if (holder.text == text) return;
    holder.text = std::move(text);
    if (++holder.changes == 0) holder.changes = 1;
}

int32_t get_ivalue(int32_t index) {
    return data::get_ivalue(index);
}

// The list holds a weak reference, so the caller must keep the returned pointer or the widget is
// destroyed at once.
std::shared_ptr<widget::font_text_t> add_font_text(std::vector<std::weak_ptr<void>>& list, int32_t font_size,
                                                   const platform::d3d::Vector2& position) {
    auto text = std::make_shared<widget::font_text_t>(font_size, position, 0xFFFFFFFFu, 1.0);
    list.push_back(text);
    return text;
}

std::shared_ptr<widget::line_segment_t> add_line_segment(std::vector<std::weak_ptr<void>>& list,
                                                         const platform::d3d::Vector2& from,
                                                         const platform::d3d::Vector2& to, uint32_t colour,
                                                         float width, double alpha) {
    auto line = std::make_shared<widget::line_segment_t>(from, to, colour, width, alpha);
    list.push_back(line);
    return line;
}

window_cursor_t read_cursor(menu_node_t& node) {
    // NaN marks the missing scroll; it equals nothing, itself included, so it has to be tested
    // with isnan.
    if (!node.window) return {std::numeric_limits<float>::quiet_NaN(), kNoRowSaved};
    return {node.window->get_scroll(), node.window->grid().GetCursor().row};
}

bool reception_input_filter(int32_t& input, bool from_mouse) {
    if (from_mouse) return false;
    input = -1;
    return true;
}

float distribute_content_offset(float layout_scale) {
    // 30.000002 is the single-precision neighbour above 30.
    const float step = round_half_even_f(layout_scale * std::nextafter(30.0f, 31.0f));
    return 9.0f * step;
}

void distribute_menu_handler(menu2::CMenu2& grid) {
    const float v = distribute_content_offset(graphic::settings::screen_scale);
    const menu2::vec2_t now = grid.content_offset;
    // An unchanged offset leaves the grid clean, so no rebuild is requested; a NaN vertical offset
    // counts as changed.
    if (now.x == v && !std::isnan(now.y)) return;
    grid.SetContentOffset({v, now.y});
    grid.dirty |= menu2::kDirtyItems | menu2::kDirtyFrame;
}

}  // namespace quenlow::camp
