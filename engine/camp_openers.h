// The camp's sub-menu openers: a camp menu node opens a further node below itself
// when the player decides a row, remembers where its own cursor stood, and uses up
// the step's input.
//
// The camp lives above the engine. Its menu nodes carry the opener fields below
// (`camp::menu_opener_t` is the part of a camp menu node the openers use), and the
// camp installs `camp_services`, which reads a window's cursor and makes the three
// kinds of node. While none is installed no node opens. Tests install a fake.
// Main thread only.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/inputter.h"
#include "engine/suicider.h"

namespace quenlow::widget::menu {
class menu_t;
}

namespace quenlow::camp {

class system_t;
class plugin_t;
class menu_opener_t;

// Weak references to the open camp menus, from the first one down to a node.
using menu_chain_t = std::vector<std::weak_ptr<menu_opener_t>>;

inline constexpr int32_t kNoSavedRow = static_cast<int32_t>(0x80000000u);

// The fields of a camp menu node that the openers read and write.
class menu_opener_t {
public:
    virtual ~menu_opener_t() = default;

    system_t* system = nullptr;  // the camp the node belongs to
    menu_chain_t menu_chain;
    std::shared_ptr<widget::menu::menu_t> window;  // empty while the node has none
    // The cursor the node's next window build restores (and resets to none).
    float saved_scroll = std::numeric_limits<float>::quiet_NaN();
    int32_t saved_row = kNoSavedRow;
};

struct window_cursor_t {
    float scroll = std::numeric_limits<float>::quiet_NaN();
    int32_t row = -1;
};

// What the openers ask of the camp.
class camp_services_i {
public:
    virtual ~camp_services_i() = default;
    // The cursor of a window (never called with an empty reference).
    virtual window_cursor_t read_window_cursor(const widget::menu::menu_t& window) = 0;
    // The makers of the nodes; a node that opened has placed itself among the camp
    // core's nodes (its `owner` is set). The item-like menu takes the plugin over.
    virtual std::shared_ptr<suicider::node_t> make_itemlike_menu(system_t* system, const menu_chain_t& chain,
                                                                 std::unique_ptr<plugin_t>& plugin) = 0;
    virtual std::shared_ptr<suicider::node_t> make_config_menu(system_t* system,
                                                               const menu_chain_t& chain) = 0;
    // mode: 1 keys, 2 pad buttons.
    virtual std::shared_ptr<suicider::node_t> make_kc_reception_node(system_t* system,
                                                                     const menu_chain_t& chain, int32_t mode,
                                                                     int32_t target_id) = 0;
};

inline camp_services_i* camp_services = nullptr;

// (NaN, −1) for an empty reference, else the camp's reading.
window_cursor_t read_window_cursor(const std::shared_ptr<widget::menu::menu_t>& window);

// Each returns true when the new node opened: the opener then keeps its cursor and
// the step's input is used up. An exception from a maker passes through unchanged.
bool open_itemlike_menu(menu_opener_t& opener, inputter::state_t& state, std::unique_ptr<plugin_t>& plugin);
bool open_config_menu(menu_opener_t& opener, inputter::state_t& state);
bool open_key_reception(menu_opener_t& opener, inputter::state_t& state, int32_t mode, int32_t target_id);

}  // namespace quenlow::camp
