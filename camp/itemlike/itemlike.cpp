/*
 * Runs a list menu whose contents come from a plugin and whose rows travel inside the window's
 * item data. `add_row` boxes a row; the handlers read it back with `row_of`, or read the number of
 * an organize, back or empty row with `command_of`. Opening may sort the list or add the organize
 * row, then lets the plugin fill the window and picks the starting row. Decide and cancel end in a
 * number for `handle_result`, which the plugin may replace when the menu closes. Sub-menus turn
 * the chosen row's command into the same kind of result.
 */
#include "camp/itemlike/itemlike.h"

#include <utility>

#include "battle/hud/message_box.h"
#include "battle/screen/key_config.h"
#include "battle/system/battle_auto_save.h"
#include "battle/system/battle_options.h"
#include "battle/system/battle_texts.h"
#include "camp/itemlike/sort_items.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/descriptions.h"
#include "data/camp_io.h"
#include "data/game_data.h"
#include "data/items.h"
#include "graphics/di_application.h"
#include "menu/widget/menu.h"
#include "olib/any.h"

namespace quenlow::camp {

namespace itemlike_local {

constexpr uint32_t kKeyLeftShift = 0x2A, kKeyRightShift = 0x36;

bool shift_held() {
    const DIApplication* input = DIApplication::current;
    return input && (input->IsKeyDown(kKeyLeftShift) || input->IsKeyDown(kKeyRightShift));
}

// The shortcut slot pressed in this frame: the ten shortcut keys, else pad buttons 0
// to 5 read with the triggers (left: 0 to 4, right: 5 to 9); -1 when none.
int32_t pressed_shortcut() {
    data::KEYCFG::key_config_t& config = data::KEYCFG::get_key_config();
    const auto mask = data::KEYCFG::device_mask_t::from(true);
    // The ten shortcut keys are read with the pad masked out, because pad buttons are matched
    // separately below and count only together with one trigger.
    data::KEYCFG::device_mask_t keyboard = mask;
    keyboard.pad = false;
    for (int32_t i = 0; i < 10; ++i)
        if (config.shortcuts[i].pressed(keyboard)) return i;
    const DIApplication* input = DIApplication::current;
    if (!input) return -1;
    const uint32_t triggers = input->GetPadTriggers();
    if (triggers != 1 && triggers != 2) return -1;
    const int32_t base = triggers == 1 ? 0 : 5;
    // Buttons 4 and 5 share the last slot of a half: button 5 with the right trigger gives 5 + 4 =
    // 9.
    for (uint32_t b = 0; b < 6; ++b)
        if (input->IsPadButtonTriggered(b)) return base + static_cast<int32_t>(b < 4 ? b : 4);
    return -1;
}

}  // namespace itemlike_local

bool itemlike_plugin_t::balloon_backing(io_t& io) {
    return io.in_dungeon();
}

void add_row(widget::menu::menu_t& window, std::shared_ptr<const itemlike_data_t> row) {
    if (!row) return;
    std::string name, count;
    row->name_text(name);
    row->count_text(count);
    // The state and colour are read before the call below because `row` is moved into one of its
    // arguments. The state is stored with the row, so a later decide uses the value from when the
    // row was added.
    const bool enabled = row->is_enabled();
    const uint32_t colour = row->text_colour(enabled);
    window.add_text_pair_prefixed(name, count, any::CAny::Box(row_value_t{std::move(row), enabled}), colour);
}

// Null means that the row carries no item, as with the command rows; callers then turn to
// `command_of`.
const row_value_t* row_of(widget::menu::menu_t& window, menu2::CMenu2Item* item) {
    any::CAny* value = item ? window.data_of_item(item) : nullptr;
    return value ? value->Unbox<row_value_t>() : nullptr;
}

int32_t command_of(widget::menu::menu_t& window, menu2::CMenu2Item* item) {
    const any::CAny* value = item ? window.data_of_item(item) : nullptr;
    if (!value) return 0;
    if (const int64_t* v = value->GetInt64()) return static_cast<int32_t>(*v);
    if (const uint64_t* v = value->GetUInt64()) return static_cast<int32_t>(*v);
    return 0;
}

// ---- the list ------------------------------------------------------------------------------------------

itemlike_menu_t::itemlike_menu_t(const std::shared_ptr<camp::node_t>& self, system_t* camp,
                                 const node_path_t& parent_path, std::unique_ptr<itemlike_plugin_t> behaviour,
                                 options_t options)
    : menu_node_t(self, camp, parent_path), plugin(std::move(behaviour)) {
    inputter::node_t::priority = kItemlikeInputPriority;
    if (!plugin) return;
    balloon_viewer_t* balloon = camp ? camp->balloon_part.get() : nullptr;
    if (balloon && plugin->uses_balloon()) {
        std::shared_ptr<void> shown = balloon->show();
        // The balloon and its backing are held as a pair behind one pointer, so the menu gives up
        // both together.
        if (io && plugin->balloon_backing(*io))
            balloon_part = std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>>(
                std::move(shown), balloon->backing(0));
        else
            balloon_part = std::move(shown);
    }
    decide = std::move(options.decide);
    if (auto* sortable = dynamic_cast<organizable_t*>(plugin.get())) keys = sortable->sort_keys();
    position = child_position();
    plugin->window_position(position);
    // Comes last because opening reads `keys` and `position` and calls the plugin, all set above.
    open();
}

itemlike_menu_t::~itemlike_menu_t() = default;

void itemlike_menu_t::activate(bool first) {
    menu_node_t::activate(first);
    // The pointer shares ownership of the whole menu but points at its input base. Only the first
    // activation adds it, so coming back to the menu does not register it twice.
    if (first && system)
        system->inputters.add(std::shared_ptr<inputter::node_t>(pre_shared_from_this(), this));
}

// Reorders the saved data only; rows already in a window stay as they are until the caller reopens
// it. False means that the plugin has no list to sort.
bool itemlike_menu_t::sort_now(int32_t key) {
    std::vector<data::item_t>* items = items_for_sort();
    if (!items) return false;
    base_status_t status{};
    if (io) io->base_status(status);
    sort_items(*items, key, io ? io->active_player() : 0, status);
    return true;
}

// The colour is set on the current window's items and not remembered by the menu, so this has to
// run after a reopen, not before it.
void itemlike_menu_t::recolour_organize_rows() {
    if (!window) return;
    window->for_each_row([](any::CAny& data, menu2::CMenu2Item& left, menu2::CMenu2Item* right) {
        const int64_t* command = data.GetInt64();
        if (command && *command == kCommandOrganize) {
            for (uint32_t& colour : left.colours) colour = kOrganizedColour;
            ++left.revision;
            if (right) {
                for (uint32_t& colour : right->colours) colour = kOrganizedColour;
                ++right->revision;
            }
        }
        return true;
    });
}

std::vector<data::item_t>* itemlike_menu_t::items_for_sort() {
    auto* sortable = dynamic_cast<organizable_t*>(plugin.get());
    return sortable ? sortable->items_for_sort() : nullptr;
}

std::size_t itemlike_menu_t::item_count() {
    auto* sortable = dynamic_cast<organizable_t*>(plugin.get());
    return sortable ? sortable->item_count() : 0;
}

void itemlike_menu_t::open() {
    if (!plugin) return;
    show_organize = true;
    // Holding Shift keeps the organize row and skips the sort option altogether, automatic sorting
    // included. Option values other than 0, 1 and 3 also keep the row.
    if (!itemlike_local::shift_held()) {
        switch (battle::BtlSortMode) {
            case 0:
                show_organize = false;
                break;
            case 1:
                show_organize = !(io && io->in_dungeon());
                break;
            case 3: {
                const int32_t policy = plugin->auto_sort_policy();
                // Policy 0 sorts only a list that has sort keys, policy 2 sorts without asking for
                // them, and other policies do not sort. The organize row is dropped only when the
                // sort was done.
                if ((policy == 0 && !keys.empty()) || policy == 2)
                    if (sort_now(kDefaultSortKey)) show_organize = false;
                break;
            }
            default:
                break;
        }
    }
    window_options_t options;
    options.customise = [this](widget::menu::menu_t& window) {
        window.set_style(plugin->wide_cursor() ? widget::menu::kStyleItemListWide
                                               : widget::menu::kStyleItemList);
        std::string title, header;
        plugin->title(title);
        plugin->header(header);
        window.set_header(header.empty() ? title : title + "\n" + header, kTitleColour);
        std::string prefix;
        plugin->row_prefix(prefix);
        // Nothing to sort in an empty list (the storage's, say): no organize row there.
        const bool organize_row = show_organize && !keys.empty() && item_count() > 0;
        if (organize_row)
            window.add_item(prefix + camp_text(kCommandOrganize), any::CAny(kCommandOrganize), -1,
                            menu2::kItemNoConfirmRepeat);
        // Counted after the organize row and before the plugin's rows, so an equal count
        // afterwards means that the plugin added nothing.
        const std::size_t before = window.grid().GetRowCount();
        plugin->fill_rows(window, *this);
        const bool closing_row = plugin->has_back_row();
        // No rows: the empty-list row (data 174 whatever its text), above the closing row
        // and then not selectable; the list is a message that any decide closes.
        if (window.grid().GetRowCount() == before) {
            window.add_item(camp_text(plugin->empty_text_id()), any::CAny(kCommandEmpty),
                            static_cast<int32_t>(kEmptyRowColour),
                            closing_row ? kEmptyRowFlagsWithClosing : kEmptyRowFlags);
            window.set_message_only(true);
        }
        if (closing_row)
            window.add_item(camp_text(kCommandBack), any::CAny(kCommandBack), -1,
                            menu2::kItemNoConfirmRepeat);
        // The plugin's choice comes first; -1 means it has none, and then the organize row at 0 is
        // selected if there is one.
        const int32_t initial = plugin->initial_row();
        if (initial != -1)
            select_row_now(window, initial);
        else if (organize_row)
            select_row_now(window, 0);
    };
    open_window_at(20, position, plugin->visible_rows(), plugin->window_width(), true, options);
}

void itemlike_menu_t::on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny*, bool repeat) {
    if (!decide || !window) return;
    const int32_t command = command_of(*window, item);
    if (command == kCommandBack || command == plugin->empty_text_id() || command == kCommandEmpty) {
        play_sound("se002");
        // -2 means that the plugin does not replace the result, and the menu then closes with 2.
        const int32_t forced = plugin->close_result(state);
        handle_result(forced == -2 ? 2 : forced, state);
        return;
    }
    if (command == kCommandOrganize) {
        if (!items_for_sort()) {
            play_sound("se003");
            handle_result(-1, state);
            return;
        }
        play_sound("se001");
        sort_now(kDefaultSortKey);
        reopen();
        recolour_organize_rows();
        handle_result(0, state);
        return;
    }
    const row_value_t* value = row_of(*window, item);
    if (!value || !value->row) return;
    if (!value->enabled) {
        play_sound("se003");
        return;
    }
    // The row may close this menu: keep both alive through the action.
    auto keep = pre_shared_from_this();
    std::shared_ptr<const itemlike_data_t> row = value->row;
    int32_t result = decide(*this, item, *row, state, repeat);
    // Results below 2 go on unchanged. From 2 up the plugin may put its own in place: a result of
    // 3 becomes 4 if the plugin answers 4, and stays 3 if it answers -2.
    if (result >= 2) {
        const int32_t forced = plugin->close_result(state);
        if (forced != -2) result = forced;
    }
    handle_result(result, state);
}

void itemlike_menu_t::on_cancel(inputter::state_t& state, bool) {
    play_sound("se002");
    // Using up the input here keeps handlers that test `input_allowed`, as `on_input` does, from
    // acting on the same press.
    state.input_allowed = 0;
    const int32_t forced = plugin ? plugin->close_result(state) : -2;
    handle_result(forced == -2 ? 2 : forced, state);
}

void itemlike_menu_t::on_cursor(menu2::CMenu2Item* item, parts_t& parts) {
    if (!window || !item) return;
    if (const row_value_t* value = row_of(*window, item)) {
        if (value->row) value->row->show_detail_default(parts);
        return;
    }
    const int32_t command = command_of(*window, item);
    balloon_viewer_t* balloon = system ? system->balloon_part.get() : nullptr;
    if (command != 0 && plugin && plugin->uses_balloon() && balloon)
        parts.push_back(describe_help(*balloon, command));
}

void itemlike_menu_t::on_window_created(menu_node_t&, widget::menu::menu_t& window) {
    if (!plugin) return;
    window.right_column_clear_of = plugin->sub_window_inset();
    plugin->on_window_created(*this, window);
}

void itemlike_menu_t::on_switch_player(int32_t) {
    if (plugin && plugin->reopen_on_switch()) reopen();
    refresh();
}

void itemlike_menu_t::on_input(inputter::state_t& state) {
    if (!state.input_allowed || !window || !plugin) return;
    if (!plugin->assigns_shortcuts() && !plugin->rows_by_number()) return;
    // A list without focus returns before `input_allowed` is cleared, so the press is still there
    // for a menu that has the focus.
    if (!window->grid().focused_flag) return;
    const int32_t index = itemlike_local::pressed_shortcut();
    if (index < 0) return;
    assign_shortcut(index, state);
}

void itemlike_menu_t::assign_shortcut(int32_t index, inputter::state_t& state) {
    state.input_allowed = 0;
    if (!window || index < 0 || index > 9) return;
    menu2::CMenu2Item* item = current_item();
    const row_value_t* value = row_of(*window, item);
    if (!value || !value->row) {
        play_sound("se003");
        return;
    }
    // In a list that picks rows by number the slot index is a row index: 2 decides the third row
    // from the top, and a row that is not there does nothing.
    if (!plugin->assigns_shortcuts() && plugin->rows_by_number()) {
        menu2::CMenu2Item* chosen = window->grid().GetItem({0, index});
        if (chosen) on_decide(state, chosen, window->data_of_item(chosen), false);
        return;
    }
    item_key_t key;
    value->row->key(key);
    if (key.id == 0 || !value->row->is_marked()) {
        play_sound("se003");
        return;
    }
    data::shortcut_slots_t& slots = data::modify_shortcut_section();
    bool placed = false;
    // A slot that holds the key is cleared, and the pressed slot is set unless it held the key
    // itself, so the item ends in one slot at most. With the item in slot 2, pressing 5 empties 2
    // and fills 5; pressing 5 again empties 5, and `placed` stays false.
    for (int32_t i = 0; i < static_cast<int32_t>(slots.size()); ++i) {
        data::shortcut_slot_t& slot = slots[static_cast<std::size_t>(i)];
        if (slot.a == key.id && slot.b == key.level) {
            slot = {};
        } else if (i == index) {
            slot = {key.id, key.level};
            placed = true;
        }
    }
    refresh();
    play_sound(placed ? "se001" : "se002");
}

void itemlike_menu_t::sort(int32_t key) {
    save_cursor();
    // The scroll is kept aside and written back after the sort, so nothing the plugin does in
    // between can change it. The saved row goes to 0 because the old row number may mean another
    // item once the list is sorted.
    const float scroll = saved_scroll;
    if (auto* sortable = dynamic_cast<organizable_t*>(plugin.get())) sortable->sort(key);
    saved_scroll = scroll;
    saved_row = 0;
    reopen();
    if (!window) return;
    // Counts the rows as the walk passes them, so it is the organize row's place when that row is
    // found. Without an organize row the cursor stays where the reopen left it.
    int32_t row = 0;
    window->for_each_row([&](any::CAny& value, menu2::CMenu2Item&, menu2::CMenu2Item*) {
        const int64_t* v = value.GetInt64();
        if (v && *v == kCommandOrganize) {
            window->select_row(row);
            return false;
        }
        ++row;
        return true;
    });
}

// ---- sub-menus
// ---------------------------------------------------------------------------------------------

void itemlike_submenu_ex::on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny*,
                                    bool repeat) {
    const int32_t command = window ? command_of(*window, item) : 0;
    // `run_command` may close this menu; the extra reference keeps `io` and `system` readable
    // afterwards.
    auto keep = pre_shared_from_this();
    const int32_t result = run_command(command, state, repeat);
    // A command that did something leaves the dungeon's save point due.
    if (result >= 0 && io && io->in_dungeon()) battle::battle_auto_save(false, false, false);
    // A result that `handle_result` does not take ends in a notice, whose text is variant 3 of the
    // command's own text.
    if (handle_result(result, state)) return;
    // The refusal's box is the camp's own, so that the camp's input closes it (the
    // battle's boxes wait for input the camp on top of them takes).
    if (system)
        Interface::make_notice_msgbox(*system, battle::get_bt_text_variant(0, command, 3).to_std_string(), nullptr);
}

void itemlike_submenu_ex::on_cursor(menu2::CMenu2Item* item, parts_t& parts) {
    command_parts(window ? command_of(*window, item) : 0, parts);
}

bool open_item_menu(menu_node_t& parent, std::unique_ptr<itemlike_plugin_t> plugin,
                    inputter::state_t& input) {
    itemlike_menu_t::options_t options;
    options.decide = [](itemlike_menu_t& menu, menu2::CMenu2Item* item, const itemlike_data_t& row,
                        inputter::state_t& state, bool repeat) { return row.act(menu, item, state, repeat); };
    return adopt_item_menu(
        parent, make_pre_shared<itemlike_menu_t>(parent.system, parent.path, std::move(plugin), std::move(options)),
        input);
}

bool adopt_item_menu(menu_node_t& parent, const std::shared_ptr<itemlike_menu_t>& child,
                     inputter::state_t& input) {
    // A child without a window could not open, and the parent's cursor and the input are then left
    // as they are. On success the input is used up, so that the press that opened the child does
    // not also act in it.
    if (child && child->window) {
        parent.save_cursor();
        input.input_allowed = 0;
        play_sound("se001");
        return true;
    }
    play_sound("se003");
    return false;
}

}  // namespace quenlow::camp
