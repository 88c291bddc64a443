/*
 * Builds the camp's menu windows, routes their events to the node that owns them and closes or
 * rebuilds menus by result code. A node's constructor copies the live part of its parent's path
 * and appends itself, and later searches for a parent, an anchor window or a stopping point walk
 * that path from the back. open_window replaces the node's window, binds handlers that hold the
 * node weakly and registers the node with the camp the first time. Cursor and focus events then
 * lead to cursor_moved and activation_changed, which swap the detail parts or reopen the menu at
 * its saved row.
 */
#include "camp/core/menu_tree.h"

#include <algorithm>
#include <cmath>

#include "data/camp_io.h"
#include "graphics/draw_device.h"
#include "graphics/settings.h"
#include "menu/frame_appearance.h"
#include "menu/widget/menu.h"
#include "olib/float_utils.h"

namespace quenlow::camp {

namespace menu_tree_local {

constexpr const char* kIconSheet = "battle\\bt_icons16";

// A missing coordinate travels on as NaN, so 0 and negative values stay usable as real positions.
float coordinate(int32_t value) {
    return value == kNoCoordinate ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(value);
}

// Ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
int32_t rounded(float value) {
    return static_cast<int32_t>(round_half_even_f(value));
}

}  // namespace menu_tree_local

// ---- counting
// ----------------------------------------------------------------------------------------------

detail::node_t::node_t(system_t* camp) : system(camp), step_state(core::get_step_state()) {
    // Counted in the base, so nodes that are not menus also keep the count above zero.
    ++camp_node_count;
}

// This base is destroyed after the derived parts, so a menu's window and detail parts are already
// gone when the count reaches zero. The max keeps a longer rest that is already running from being
// shortened.
detail::node_t::~node_t() {
    if (--camp_node_count != 0 || !step_state) return;
    // The press that closed the last menu does not reach the process beneath.
    step_state->freeze = std::max(step_state->freeze, kLastMenuInputRest);
    if (step_state->current) step_state->current->input_allowed = 0;
}

// ---- nodes
// ----------------------------------------------------------------------------------------------------

node_t::node_t(const std::shared_ptr<node_t>& self, system_t* camp, const node_path_t& parent_path)
    : detail::node_t(camp), io(camp ? camp->io_raw : nullptr), place(camp ? camp->place_raw : nullptr) {
    // A derived constructor may open its window at once, and the window's handlers are made from
    // weak_from_this, so the self pointer has to be in place here.
    if (self) _weak_this = self;
    // Expired ancestors are dropped, so the last entry copied is the nearest one still alive. From
    // a parent path of a live root and an expired list, the new path is root, self, and the root
    // gets the child.
    for (const auto& entry : parent_path)
        if (!entry.expired()) path.push_back(entry);
    if (!path.empty())
        if (auto parent = path.back().lock()) parent->children.push_back(self);
    // Self goes in after the parent lookup; earlier, path.back() would be this node and it would
    // become its own child.
    path.push_back(self);
}

void node_t::activate(bool first) {
    if (first) register_node();
}

void node_t::register_node() {
    // Does nothing without a camp or when the node already has an owner.
    if (!system || owner != nullptr) return;
    std::shared_ptr<node_t> self = pre_shared_from_this();
    system->keep_alive(self);
    system->adopt(std::shared_ptr<suicider::node_t>(self));
}

// ---- menu nodes
// ----------------------------------------------------------------------------------------------

menu_node_t::menu_node_t(const std::shared_ptr<node_t>& self, system_t* camp, const node_path_t& parent_path)
    : node_t(self, camp, parent_path) {
    // menu_opener_t has a system field of its own, while the plain name here means the one in
    // detail::node_t, so both are set to the same camp.
    menu_opener_t::system = camp;
    // Done in this constructor's body because the cast works on the own entry only once the object
    // counts as a menu_node_t. The pointers stored address the menu_opener_t part but share the
    // node's reference count.
    for (const auto& entry : path) {
        std::shared_ptr<node_t> n = entry.lock();
        if (auto* menu = dynamic_cast<menu_node_t*>(n.get()))
            menu_chain.push_back(std::shared_ptr<menu_opener_t>(n, static_cast<menu_opener_t*>(menu)));
    }
}

menu_node_t::~menu_node_t() {
    // The camp may be going: the parts go with the node.
    detail_parts.clear();
    window.reset();
}

// With a camp, the parts are handed to it; without one, the clear below drops them here.
void menu_node_t::release_detail_parts() {
    for (auto& part : detail_parts)
        if (system) system->release_part(std::move(part));
    detail_parts.clear();
}

// Runs for each window that open_window builds, since a new window has to enter the draw and input
// lists again. The flag affects only the node's registration.
void menu_node_t::activate(bool first) {
    if (window && system) {
        system->draw_nodes.add(window);
        system->inputters.add(std::shared_ptr<inputter::node_t>(window));
        window->activate();
    }
    node_t::activate(first);
}

void menu_node_t::save_cursor() {
    if (!window) return;
    saved_scroll = window->get_scroll();
    saved_row = window->grid().GetCursor().row;
}

// A window with no row under its cursor leaves nothing to restore, so its position is forgotten
// and the menu opens afresh. If there is no window, a position saved earlier stays and is used by
// open.
void menu_node_t::reopen() {
    if (window) {
        save_cursor();
        if (saved_row == kNoRowSaved || saved_row < 0) {
            saved_row = kNoRowSaved;
            saved_scroll = std::numeric_limits<float>::quiet_NaN();
            window.reset();
        }
    }
    open();
}

// Leaves the window and its rows as they are; only the detail parts are made again.
void menu_node_t::refresh() {
    if (window) cursor_moved();
}

void menu_node_t::on_cancel(inputter::state_t& state, bool) {
    play_sound("se002");
    state.input_allowed = 0;
    close();
}

// When the owner itself is ending, the parts are dropped directly instead of being handed back to
// it.
void menu_node_t::on_suicide(bool owner_ends) {
    if (owner_ends)
        detail_parts.clear();
    else
        release_detail_parts();
    window.reset();
}

std::shared_ptr<widget::menu::menu_t> menu_node_t::open_window(int32_t text_size, point_t position,
                                                               int32_t visible_rows, int32_t width,
                                                               bool two_columns, point_t align,
                                                               const window_options_t& options) {
    using menu_tree_local::coordinate;
    // The window may be rebuilt many times, but the node joins the observers once; a second entry
    // would refresh it twice per switch. The camp drops expired entries while notifying, so there
    // is no matching removal here.
    if (first_open) {
        first_open = false;
        if (system)
            system->switch_observers.push_back(std::shared_ptr<on_switch_player_t>(
                pre_shared_from_this(), static_cast<on_switch_player_t*>(this)));
    }
    // The saved position is taken and cleared before the old window goes. activation_changed opens
    // the menu again while a saved row is set, so a focus event during the build would otherwise
    // start a second open.
    const float scroll = saved_scroll;
    const int32_t row = saved_row;
    saved_scroll = std::numeric_limits<float>::quiet_NaN();
    saved_row = kNoRowSaved;

    const float w = width < 0 ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(width);
    window.reset();
    window = std::make_shared<widget::menu::menu_t>(
        kWindowInputPriority, text_size, two_columns,
        platform::d3d::Vector2{coordinate(position.x), coordinate(position.y)}, w, visible_rows, align.x,
        align.y);
    if (!window) return nullptr;
    widget::menu::menu_t& m = *window;
    m.set_priority(kWindowDrawPriority, 1.0f);
    m.set_icon_sheet(menu_tree_local::kIconSheet);

    // The node owns the window and the window owns these handlers; a strong capture would form a
    // cycle that keeps both alive. The pointer locked inside a handler keeps the node alive until
    // the handler returns, even if it closes the menu.
    std::weak_ptr<node_t> weak = weak_from_this();
    auto self_of = [weak]() -> std::shared_ptr<menu_node_t> {
        return std::dynamic_pointer_cast<menu_node_t>(weak.lock());
    };
    // A decision without row data means "close" only where the window reports
    // decisions without a row (a message-only list); elsewhere it is ignored.
    m.on_decide = [self_of](inputter::state_t& state, menu2::CMenu2Item* item, any::CAny* value, bool) {
        auto self = self_of();
        if (!self) return;
        if (value != nullptr)
            self->on_decide(state, item, value, false);
        else if (self->window && self->window->message_only())
            self->on_cancel(state, false);
    };
    m.on_cancel = [self_of](inputter::state_t& state, menu2::CMenu2Item*, any::CAny*, bool) {
        if (auto self = self_of()) self->on_cancel(state, false);
    };
    m.input_hook = [self_of](widget::menu::menu_t&, int32_t& id, bool repeated, bool from_pointer) {
        auto self = self_of();
        if (!self) return false;
        // The id is passed by reference, so a replacement takes effect by writing it back and
        // returning false; returning true swallows the input.
        const int32_t replaced = self->translate_input(id, repeated, from_pointer);
        if (replaced == -1) return true;
        if (replaced != 0) id = replaced;
        return false;
    };
    m.grid().on_selection = [self_of](menu2::CMenu2& grid, menu2::grid_t cursor) {
        // With two columns, a cursor at column 0, row 3 is sent on to column 1, row 3, and
        // cursor_moved is left to that second event. With one column, last is 0 and the event goes
        // straight through.
        const auto last = static_cast<int32_t>(grid.GetColumnCount()) - 1;
        if (last > 0 && cursor.column != last) {
            // The move raises this handler again for the last column.
            grid.SelectItem({last, cursor.row}, false);
            return;
        }
        if (auto self = self_of()) self->cursor_moved();
    };
    m.grid().on_focus = [self_of](menu2::CMenu2&, bool focused) {
        if (auto self = self_of()) self->activation_changed(focused);
    };
    // Runs before the position is restored, so rows and columns added here are there to be
    // selected.
    if (options.customise) options.customise(m);
    // On a fresh open scroll is NaN, which fails this comparison, so the row, still kNoRowSaved,
    // is not selected either.
    if (scroll >= 0.0f) {
        m.scroll_to(scroll);
        select_row_now(m, row);
    }
    // The flag outlives the window: a reopened menu gets a new window but is not registered a
    // second time.
    const bool first = !registered;
    registered = true;
    activate(first);
    on_window_created(*this, m);
    // The hook above may have closed the node or replaced its window, so the member is tested
    // again and m is not used from here on.
    if (window) cursor_moved();
    return window;
}

std::shared_ptr<widget::menu::menu_t> menu_node_t::open_window_at(int32_t text_size, point_t position,
                                                                  int32_t visible_rows, int32_t width,
                                                                  bool two_columns,
                                                                  const window_options_t& options) {
    const point_t align{position.x == kNoCoordinate ? 0 : -1, position.y == kNoCoordinate ? 0 : -1};
    return open_window(text_size, position, visible_rows, width, two_columns, align, options);
}

std::shared_ptr<widget::menu::menu_t> menu_node_t::open_window_plain(const window_options_t& options) {
    // A default point_t has neither coordinate, and the negative width becomes NaN in open_window.
    return open_window(25, point_t{}, -1, -1, false, point_t{0, 0}, options);
}

void select_row_now(widget::menu::menu_t& window, int32_t row) {
    window.select_row(row);
    // Going straight to the last column meets the rule of the on_selection handler, which then has
    // no move to make. The max gives column 0 for a grid without columns.
    window.grid().SelectItem({std::max(0, static_cast<int32_t>(window.grid().GetColumnCount()) - 1), row},
                             false);
}

void menu_node_t::cursor_moved() {
    // The old parts go first because on_cursor fills the same list; otherwise the parts of two
    // rows would be shown together.
    release_detail_parts();
    menu2::CMenu2Item* item = nullptr;
    // The row's item is read from column 0, although the cursor itself rests in the last column.
    // Without a window, on_cursor receives null.
    if (window) item = window->grid().GetItem({0, window->grid().GetCursor().row});
    on_cursor(item, detail_parts);
}

void menu_node_t::activation_changed(bool active) {
    if (!active) {
        release_detail_parts();
        return;
    }
    // A saved row marks a menu whose position was stored for later, so regaining focus rebuilds it
    // there. The closing test matters while the camp is being destroyed: windows going away then
    // must not open their parents again.
    if (system && system->alive() && !system->closing && saved_row != kNoRowSaved) open();
}

// Skips this node, nodes that are not menus and menus without a window. With the default child_x,
// an ancestor at x 100 and 300 wide gives 100 + 300 - 7 = 393. With no such ancestor, both
// coordinates stay missing.
point_t menu_node_t::child_position() {
    for (std::size_t i = path.size(); i-- > 0;) {
        auto entry = std::dynamic_pointer_cast<menu_node_t>(path[i].lock());
        if (!entry || entry.get() == this || !entry->window) continue;
        const widget::menu::menu_t& w = *entry->window;
        const float x = entry->child_x(w.position.x, w.current_width(), -kCascadeInset);
        return {menu_tree_local::rounded(x), 133};
    }
    return {};
}

point_t menu_node_t::row_position(int32_t dx, int32_t drow) {
    for (std::size_t i = path.size(); i-- > 0;) {
        auto entry = std::dynamic_pointer_cast<menu_node_t>(path[i].lock());
        if (!entry || entry.get() == this || !entry->window) continue;
        widget::menu::menu_t& w = *entry->window;
        const float x = w.position.x + w.current_width() - kCascadeInset + static_cast<float>(dx);
        // The grid sits in back-buffer pixels, below the design area's top; the anchor,
        // like the window's x and width, is in design units.
        const float screen_scale =
            graphic::settings::screen_scale > 0 ? graphic::settings::screen_scale : 1.0f;
        const float area_top =
            graphic::draw_device ? static_cast<float>(graphic::draw_device->design_area_rect().top) : 0.0f;
        // With the grid at y 150, the area's top at 30 and a scale of 1.5, top is (150 - 30) / 1.5
        // = 80.
        const float top = (w.grid().GetPosition().y - area_top) / screen_scale;
        // A header of more than one line pushes the rows down by its further lines.
        const int32_t header_extra = w.grid().HasColumnHeaders() ? w.header_lines() - 1 : 0;
        // From a top of 80, visible row 2, drow 0, a one-line header and a line height of 24 give
        // 80 + 2 * 24 = 128.
        const float y =
            top + static_cast<float>((w.visible_cursor_row() + drow + header_extra) * w.line_height);
        return {menu_tree_local::rounded(x), menu_tree_local::rounded(y)};
    }
    return {};
}

menu2::CMenu2Item* menu_node_t::current_item(int32_t row) {
    if (!window) return nullptr;
    menu2::CMenu2& grid = window->grid();
    const auto count = static_cast<int32_t>(grid.GetRowCount());
    int32_t r = row;
    // kNoRowSaved is negative as well, so it must be tested before the count from the end. In a
    // grid of 5 rows, -1 becomes row 4, while -6 becomes -1 and is passed to GetItem unchecked.
    if (row == kNoRowSaved)
        r = grid.GetCursor().row;
    else if (row < 0)
        r = count + row;
    return grid.GetItem({0, r});
}

// Gives the nearest live menu above, which may be a grandparent if the direct parent is gone or is
// not a menu.
std::shared_ptr<menu_node_t> menu_node_t::parent() {
    for (std::size_t i = path.size(); i-- > 0;) {
        auto entry = path[i].lock();
        if (!entry || entry.get() == this) continue;
        if (auto menu = std::dynamic_pointer_cast<menu_node_t>(entry)) return menu;
    }
    return nullptr;
}

bool menu_node_t::handle_result(int32_t code, inputter::state_t& state) {
    auto is_command_menu = [](const std::shared_ptr<node_t>& n) {
        return dynamic_cast<command_menu_t*>(n.get()) != nullptr;
    };
    auto close_entry = [](const std::shared_ptr<node_t>& n) {
        if (auto menu = std::dynamic_pointer_cast<menu_node_t>(n))
            menu->close();
        else
            n->suicide();
    };
    switch (code) {
        case 0:
            state.input_allowed = 0;
            return true;
        case 1:
            state.input_allowed = 0;
            reopen();
            return true;
        case 2:
            state.input_allowed = 0;
            close();
            return true;
        case 3: {
            // Looked up before this node closes; the strong pointer then keeps the parent valid
            // whatever the close releases.
            auto up = parent();
            state.input_allowed = 0;
            close();
            if (up) up->close();
            return true;
        }
        case 4:
        case 5: {
            state.input_allowed = 0;
            // Closing may release the camp's hold on this node, and path is still read afterwards.
            auto keep = pre_shared_from_this();
            close();
            // 4 leaves the menu the command menu opened; 5 only the command menu.
            node_path_t walk = path;
            // For a path of command menu, list, sub-menu, this node: code 4 closes the sub-menu
            // and stops at the list, because the entry before it is the command menu; code 5
            // closes the list too. Without a live command menu in the path, the walk runs to the
            // root.
            while (!walk.empty()) {
                auto entry = walk.back().lock();
                if (entry) {
                    if (is_command_menu(entry)) break;
                    if (code == 4 && walk.size() >= 2) {
                        auto before = walk[walk.size() - 2].lock();
                        if (before && is_command_menu(before)) break;
                    }
                    close_entry(entry);
                }
                walk.pop_back();
            }
            return true;
        }
        case 6: {
            state.input_allowed = 0;
            // Ends the recursion if closing this node or its ancestors leads back to code 6 on it.
            if (close_guard != 0) return true;
            auto keep = pre_shared_from_this();
            ++close_guard;
            close();
            // Passes the code up to the menus in the path, each of which closes itself; unlike
            // codes 4 and 5, this leaves nodes that are not menus alone.
            for (std::size_t i = path.size(); i-- > 0;) {
                auto entry = std::dynamic_pointer_cast<menu_node_t>(path[i].lock());
                if (entry && entry.get() != this) entry->handle_result(6, state);
            }
            --close_guard;
            return true;
        }
        default:
            // The input is left untouched, so the caller can still handle the code itself.
            return false;
    }
}

}  // namespace quenlow::camp
