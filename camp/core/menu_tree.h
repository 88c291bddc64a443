// The camp's menu tree: every camp menu is a node of the tree of open menus, the
// place's command menu at the root.
//
// A node owns at most one window, keeps weak references to its ancestors and itself
// (`path`), belongs to the camp core while it lives (the camp runs as long as some
// node does), turns its window's events into its own operations, shows detail parts
// for the row under the cursor and closes itself or part of the tree by an action's
// result code: 0 stay, 1 reopen, 2 close, 3 close with the parent, 4 close back to
// the menu the command menu opened, 5 close back to the command menu, 6 close all.
// When the last node of the camp is gone, the key press that closed it goes no
// further and input rests for a quarter second. Nodes are made with make_pre_shared.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "camp/core/system.h"
#include "engine/camp_openers.h"
#include "engine/inputter.h"
#include "engine/pre_shared.h"
#include "engine/suicider.h"

namespace menu2 {
class CMenu2Item;
}
namespace any {
class CAny;
}
namespace quenlow::widget::menu {
class menu_t;
}

namespace quenlow::camp {

class io_t;
class node_t;

namespace detail {

// Counts the live nodes of every camp.
class node_t {
public:
    explicit node_t(system_t* camp);
    virtual ~node_t();
    node_t(const node_t&) = delete;
    node_t& operator=(const node_t&) = delete;

    system_t* system;
    std::shared_ptr<core::step_state_t> step_state;
};

inline int32_t camp_node_count = 0;

}  // namespace detail

using node_path_t = std::vector<std::weak_ptr<node_t>>;

// A coordinate that is not given.
inline constexpr int32_t kNoCoordinate = static_cast<int32_t>(0x80000000u);
inline constexpr int32_t kNoRowSaved = static_cast<int32_t>(0x80000000u);
inline constexpr int32_t kWindowDrawPriority = 0x7FFFFF81;
// How far inside a window's right edge the windows opened from it start.
inline constexpr float kCascadeInset = 7.0f;
// How much further in the youkon sub-menu opens over the youkon list's rows.
inline constexpr int32_t kYoukonSubMenuInset = 40;
inline constexpr int32_t kWindowInputPriority = static_cast<int32_t>(0x80000006u);
inline constexpr double kLastMenuInputRest = 0.25;

struct point_t {
    int32_t x = kNoCoordinate;
    int32_t y = kNoCoordinate;
};

class node_t : public detail::node_t,
               public suicider::node_t,
               public pre_shared::enable_pre_shared_from_this<node_t> {
public:
    node_t(const std::shared_ptr<node_t>& self, system_t* camp, const node_path_t& parent_path);

    virtual void activate(bool first);
    // Asked of a node by whoever wants to know; true by default.
    virtual bool node_query() { return true; }
    virtual void reopen() {}
    virtual void refresh() {}

    // Joins the camp core: the core owns the node and keeps running while it lives.
    void register_node();

    node_path_t path;
    // The nodes made below this one, oldest first (weak).
    std::vector<std::weak_ptr<node_t>> children;
    bool registered = false;
    int32_t close_guard = 0;
    io_t* io;
    facilitator_t* place;
};

// A menu node carries the fields the engine's openers use (`menu_opener_t`: the window
// and the position to restore); its `menu_chain` mirrors `path`.
class menu_node_t : public node_t,
                    public menu_opener_t,
                    public on_switch_player_t,
                    public suicider::has_on_suicide {
public:
    using detail::node_t::system;

    struct window_options_t {
        std::function<void(widget::menu::menu_t&)> customise;
    };

    menu_node_t(const std::shared_ptr<node_t>& self, system_t* camp, const node_path_t& parent_path);
    ~menu_node_t() override;

    // ---- operations (in the order menus override them) ----
    void activate(bool first) override;
    void reopen() override;
    void refresh() override;
    virtual float child_x(float x, float width, float offset) { return x + width + offset; }
    virtual void open() = 0;
    // A replacement input id for the window (auto-repeated, made by the pointer), 0 to
    // keep the window's own, -1 to take the input away.
    virtual int32_t translate_input(int32_t, bool /*repeated*/, bool /*from_pointer*/) { return 0; }
    virtual void on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny* value,
                           bool repeat) = 0;
    virtual void on_cancel(inputter::state_t& state, bool repeat);
    virtual void on_cursor(menu2::CMenu2Item*, parts_t&) {}
    virtual void on_window_created(menu_node_t&, widget::menu::menu_t&) {}

    void on_switch_player(int32_t) override { refresh(); }
    void on_suicide(bool owner_ends) override;

    // ---- window ----
    // Builds and binds the window; empty when none could be made.
    std::shared_ptr<widget::menu::menu_t> open_window(int32_t text_size, point_t position,
                                                      int32_t visible_rows, int32_t width, bool two_columns,
                                                      point_t align, const window_options_t& options);
    // Position given: the alignment is -1 on a given axis, 0 on one that is not.
    std::shared_ptr<widget::menu::menu_t> open_window_at(int32_t text_size, point_t position,
                                                         int32_t visible_rows, int32_t width,
                                                         bool two_columns, const window_options_t& options);
    // Size 25, centred, automatic size, one column.
    std::shared_ptr<widget::menu::menu_t> open_window_plain(const window_options_t& options);

    // 7 units inside the right edge of the nearest ancestor window, at y 133.
    point_t child_position();
    // Beside the row under the nearest ancestor window's cursor.
    point_t row_position(int32_t dx, int32_t drow);
    // The window's item in row `row` (negative: counted back from the last; none:
    // the cursor row); null without a window.
    menu2::CMenu2Item* current_item(int32_t row = kNoRowSaved);
    // Acts on a result code 0 to 6 (true) after using up the input; other codes: false.
    bool handle_result(int32_t code, inputter::state_t& state);
    std::shared_ptr<menu_node_t> parent();
    // Closes the node (its window and detail parts go; the node leaves the core).
    void close() { suicide(); }
    // Remembers the window's scroll and cursor row for the next open.
    void save_cursor();
    // The cursor moved: detail parts of the row under it.
    void cursor_moved();
    // The window became active or inactive.
    void activation_changed(bool active);

    bool first_open = true;
    parts_t detail_parts;

private:
    void release_detail_parts();
};

// The place's command menu: the root of every place's tree; codes 4 and 5 stop at it.
class command_menu_t : public menu_node_t {
public:
    using menu_node_t::menu_node_t;
};

// Makes a menu node and opens it (T's constructor calls `open`); the node is
// returned whether or not it got a window.
template <class T, class... Args>
std::shared_ptr<T> make_menu(Args&&... args) {
    return make_pre_shared<T>(std::forward<Args>(args)...);
}

// Puts a window's cursor on a row (the last column) at once, before its first layout;
// the node's cursor handler then describes that row.
void select_row_now(widget::menu::menu_t& window, int32_t row);

// The path below a node (its own path), for a child.
inline const node_path_t& child_path(const node_t* parent) {
    static const node_path_t empty;
    return parent ? parent->path : empty;
}

}  // namespace quenlow::camp
