#include "engine/camp_openers.h"

namespace quenlow::camp {

namespace {

// Reads the cursor first, makes the node, and keeps the cursor only when the node
// placed itself among the core's nodes. A node that found no owner goes with the
// last reference, dropped here.
template <class Make>
bool open_with(menu_opener_t& opener, inputter::state_t& state, Make&& make) {
    const window_cursor_t cursor = read_window_cursor(opener.window);
    if (!camp_services) return false;
    std::shared_ptr<suicider::node_t> node = make(*camp_services);
    if (!node || !node->owner) return false;
    opener.saved_scroll = cursor.scroll;
    opener.saved_row = cursor.row;
    state.input_allowed = 0;
    return true;
}

}  // namespace

window_cursor_t read_window_cursor(const std::shared_ptr<widget::menu::menu_t>& window) {
    if (!window || !camp_services) return {};
    return camp_services->read_window_cursor(*window);
}

bool open_itemlike_menu(menu_opener_t& opener, inputter::state_t& state, std::unique_ptr<plugin_t>& plugin) {
    return open_with(opener, state, [&](camp_services_i& camp) {
        return camp.make_itemlike_menu(opener.system, opener.menu_chain, plugin);
    });
}

bool open_config_menu(menu_opener_t& opener, inputter::state_t& state) {
    return open_with(opener, state, [&](camp_services_i& camp) {
        return camp.make_config_menu(opener.system, opener.menu_chain);
    });
}

bool open_key_reception(menu_opener_t& opener, inputter::state_t& state, int32_t mode, int32_t target_id) {
    return open_with(opener, state, [&](camp_services_i& camp) {
        return camp.make_kc_reception_node(opener.system, opener.menu_chain, mode, target_id);
    });
}

}  // namespace quenlow::camp
