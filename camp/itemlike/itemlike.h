// The camp's generic list menu: belongings, shops, storage, skills, companions and
// shortcuts are one list menu (`itemlike_menu_t`) configured by a behaviour object
// (`itemlike_plugin_t`: title, rows, metrics) and filled with row objects
// (`itemlike_data_t`: texts, colour, key, detail view, action).
//
// A list opens as a two-column paged window cascading from the window it was opened
// from. Depending on the option "BtlSortMode" and the plugin's policy it shows an
// organize row (command 65) or sorts the list itself on every open; holding Shift
// while it opens always shows the row. With the shortcut keys a row's key is put on
// (or taken off) one of the ten shortcut slots. Sub-menus opened from a row hold a
// copy of it. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camp/core/menu_tree.h"
#include "camp/core/texts.h"

namespace quenlow::data {
struct item_t;
}

namespace quenlow::camp {

class itemlike_menu_t;

// Command ids of the list's own rows (their texts are texts of group 0).
inline constexpr int32_t kCommandBack = 57;
inline constexpr int32_t kCommandOrganize = 65;
inline constexpr int32_t kCommandEmpty = 174;
inline constexpr int32_t kDefaultSortKey = 110;
inline constexpr int32_t kItemlikeInputPriority = static_cast<int32_t>(0x80000007u);
inline constexpr uint32_t kEmptyRowColour = 0xFFA0A0A0u;
// The empty-list row: no cursor bar, no repeated confirm; not selectable above a
// closing row (the menu framework's item flags).
inline constexpr uint32_t kEmptyRowFlags = 0x202u;
inline constexpr uint32_t kEmptyRowFlagsWithClosing = 0x20Au;
inline constexpr uint32_t kOrganizedColour = 0xFF40FF80u;
inline constexpr uint32_t kTitleColour = 0xFF00FFFFu;

struct item_key_t {
    int32_t id = 0;
    int32_t level = 0;
};

// One row of a list.
class itemlike_data_t {
public:
    virtual ~itemlike_data_t() = default;
    virtual void key(item_key_t& out) const = 0;
    virtual void name_text(std::string& out) const = 0;
    virtual void count_text(std::string& out) const = 0;
    virtual bool is_enabled() const = 0;
    // The row can be put on a shortcut key.
    virtual bool is_marked() const { return false; }
    virtual uint32_t text_colour(bool enabled) const { return enabled ? 0xFFFFFFFFu : 0xFF808080u; }
    virtual void show_detail(parts_t& parts, int32_t mode) const = 0;
    virtual void show_detail_default(parts_t& parts) const = 0;
    virtual void preview_value(int32_t&) const {}
    virtual int32_t act(itemlike_menu_t& menu, menu2::CMenu2Item* item, inputter::state_t& input,
                        bool repeat) const = 0;
    virtual std::unique_ptr<itemlike_data_t> clone() const = 0;
};

// The value of a data row in the window.
struct row_value_t {
    std::shared_ptr<const itemlike_data_t> row;
    bool enabled = false;
};

// A list whose items can be sorted.
class organizable_t {
public:
    virtual ~organizable_t() = default;
    virtual std::vector<int32_t> sort_keys() = 0;
    // The item vector to sort, marked as changed; null when there is none.
    virtual std::vector<data::item_t>* items_for_sort() = 0;
    // How many items the list holds (read only: nothing is marked as changed).
    virtual std::size_t item_count() = 0;
    virtual void sort(int32_t key) = 0;
};

// The list's behaviour.
class itemlike_plugin_t {
public:
    virtual ~itemlike_plugin_t() = default;
    virtual float child_x(float x, float width, float offset) { return x + width + offset; }
    virtual int32_t visible_rows() { return 15; }
    virtual int32_t window_width() { return 337; }
    virtual void window_position(point_t&) {}
    // How far inside the list's right edge the window its rows open starts (design
    // units; 0: its rows open none there): the counts end before that window.
    virtual float sub_window_inset() { return 0.0f; }
    virtual void on_window_created(itemlike_menu_t&, widget::menu::menu_t&) {}
    virtual void title(std::string& out) = 0;
    virtual void header(std::string& out) { out.clear(); }
    virtual void row_prefix(std::string& out) { out.clear(); }
    virtual int32_t empty_text_id() { return kCommandEmpty; }
    virtual void fill_rows(widget::menu::menu_t& window, itemlike_menu_t& menu) = 0;
    // The row the cursor starts on; -1: the organize row when there is one, else
    // wherever the window puts it.
    virtual int32_t initial_row() { return -1; }
    virtual bool has_back_row() { return false; }
    // The list's cursor bar reaches into the window's margins.
    virtual bool wide_cursor() { return false; }
    virtual bool rows_by_number() { return false; }
    virtual bool node_query() { return true; }
    virtual bool reopen_on_switch() { return false; }
    virtual bool assigns_shortcuts() { return false; }
    virtual bool uses_balloon() { return true; }
    // The balloon's translucent backing (by default inside the dungeon).
    virtual bool balloon_backing(io_t& io);
    virtual int32_t auto_sort_policy() { return 0; }
    // -2 keeps the given result.
    virtual int32_t close_result(inputter::state_t&) { return -2; }
};

// A plugin handed over through the engine's openers (`open_itemlike_menu`).
class plugin_t : public itemlike_plugin_t {};

// Appends a data row: its name and count, enabled state, colour and the boxed row.
void add_row(widget::menu::menu_t& window, std::shared_ptr<const itemlike_data_t> row);
// The row of a window item, or null for a command row.
const row_value_t* row_of(widget::menu::menu_t& window, menu2::CMenu2Item* item);
// The command id of a window item (0 for a data row or none).
int32_t command_of(widget::menu::menu_t& window, menu2::CMenu2Item* item);

class itemlike_menu_t : public menu_node_t, public inputter::node_t, public organizable_t {
public:
    using decide_t =
        std::function<int32_t(itemlike_menu_t& menu, menu2::CMenu2Item* item, const itemlike_data_t& row,
                              inputter::state_t& input, bool repeat)>;
    struct options_t {
        decide_t decide;
    };

    itemlike_menu_t(const std::shared_ptr<camp::node_t>& self, system_t* camp, const node_path_t& parent_path,
                    std::unique_ptr<itemlike_plugin_t> behaviour, options_t options);
    ~itemlike_menu_t() override;

    void activate(bool first) override;
    bool node_query() override { return plugin->node_query(); }
    float child_x(float x, float width, float offset) override { return plugin->child_x(x, width, offset); }
    void open() override;
    void on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny* value, bool repeat) override;
    void on_cancel(inputter::state_t& state, bool repeat) override;
    void on_cursor(menu2::CMenu2Item* item, parts_t& parts) override;
    void on_window_created(menu_node_t& node, widget::menu::menu_t& window) override;
    void on_switch_player(int32_t player_id) override;

    // The shortcut keys (the menu's input node).
    void on_input(inputter::state_t& state) override;
    // Puts the row's key on shortcut slot `index`, or takes it off when it sits there.
    void assign_shortcut(int32_t index, inputter::state_t& state);

    std::vector<int32_t> sort_keys() override { return keys; }
    std::vector<data::item_t>* items_for_sort() override;
    std::size_t item_count() override;
    void sort(int32_t key) override;
    // Sorts the plugin's items with the key (the active player and its base status).
    bool sort_now(int32_t key);
    // After organizing: the organize row turns green.
    void recolour_organize_rows();

    std::unique_ptr<itemlike_plugin_t> plugin;
    std::shared_ptr<void> balloon_part;
    decide_t decide;
    point_t position;
    std::vector<int32_t> keys;
    bool show_organize = true;
};

// A sub-menu opened for a row; it holds a copy of the row.
class itemlike_submenu_t : public menu_node_t {
public:
    itemlike_submenu_t(const std::shared_ptr<camp::node_t>& self, system_t* camp,
                       const node_path_t& parent_path, const itemlike_data_t& for_row)
        : menu_node_t(self, camp, parent_path), row(for_row.clone()) {}

    std::unique_ptr<itemlike_data_t> row;
};

// A sub-menu of commands: a decided command runs; a refused one shows its reason.
class itemlike_submenu_ex : public itemlike_submenu_t {
public:
    using itemlike_submenu_t::itemlike_submenu_t;

    virtual int32_t run_command(int32_t command, inputter::state_t& input, bool repeat) = 0;
    virtual void command_parts(int32_t, parts_t&) {}

    void on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny* value, bool repeat) override;
    void on_cursor(menu2::CMenu2Item* item, parts_t& parts) override;
};

// Opens a list below `parent` whose rows act when decided. True when it got a window
// (the parent then reopens in place; "se001"), else "se003".
bool open_item_menu(menu_node_t& parent, std::unique_ptr<itemlike_plugin_t> plugin, inputter::state_t& input);
// The same for a list made already: kept under `parent` when it got a window.
bool adopt_item_menu(menu_node_t& parent, const std::shared_ptr<itemlike_menu_t>& child,
                     inputter::state_t& input);

// The engine's openers reach the camp's makers through this (installed at start-up).
void install_camp_openers();

// The options menu and the key reception the openers make, under a parent's path;
// the menus above fill them (empty: those openers make nothing).
struct option_menu_makers_t {
    std::function<std::shared_ptr<menu_node_t>(system_t* camp, const node_path_t& path)> config_menu;
    std::function<std::shared_ptr<menu_node_t>(system_t* camp, const node_path_t& path, int32_t kind,
                                               int32_t target)>
        kc_reception;
};
option_menu_makers_t& option_menu_makers();

}  // namespace quenlow::camp
