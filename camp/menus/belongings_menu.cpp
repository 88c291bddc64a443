/*
 * Builds the command window for one decided row of the belongings and carries out the command
 * picked in it. A row's act() constructs the menu, whose constructor works out which commands
 * apply and whether each is possible now, then opens the window; row_submenu_opened() judges
 * success by whether that window exists. From then on command_parts() supplies the previews for a
 * highlighted command and run_command() executes a decided one through io. All of them read
 * `item`, a pointer into the row data the menu holds, and do nothing useful when it is null. A
 * result of -1 means refused throughout.
 */
#include "camp/menus/belongings_menu.h"

#include <algorithm>
#include <cmath>

#include "battle/actions/small_actions.h"
#include "battle/system/battle_texts.h"
#include "camp/itemlike/menu_fills.h"
#include "camp/menus/tool_menus.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/descriptions.h"
#include "data/camp_io.h"
#include "data/record_tables.h"
#include "menu/menu2.h"
#include "menu/widget/menu.h"

namespace quenlow::camp {

namespace belongings_menu_local {

constexpr uint32_t kChosenColour = 0xFF40FF80u;

}  // namespace belongings_menu_local

// The full shift is 24 per command after the first, reached at row 14. With 5 commands the full
// shift is -96, so row 7 gives -48 and row 3 gives -20.57, cut to -20. Rows above 14 stay at -96
// and negative rows at 0.
int32_t command_window_shift(int32_t count, int32_t row) {
    // Also keeps the clamp valid: a count of 0 would make f +24, above the upper bound of 0, which
    // std::clamp does not allow.
    if (count <= 1) return 0;
    const double f = -static_cast<double>(count - 1) * 24.0;
    const double s = std::clamp(static_cast<double>(row) / 14.0 * f, f, 0.0);
    return static_cast<int32_t>(std::trunc(s));
}

// A null item is accepted and ignored, so callers can pass on whatever row they were given.
void tint_chosen_row(menu2::CMenu2Item* item) {
    if (!item) return;
    for (uint32_t& colour : item->colours) colour = belongings_menu_local::kChosenColour;
    ++item->revision;
}

// Appends the fill level to the title text: 12 entries in a list of capacity 24 add " 12/24".
void belongings_menu_t::plugin_t::title(std::string& out) {
    char text[64];
    std::snprintf(text, sizeof text, " %u/%u", static_cast<unsigned>(list->size()),
                  static_cast<unsigned>(list->capacity()));
    out = camp_text(title_id) + text;
}

int32_t belongings_menu_t::data_t::act(itemlike_menu_t& menu, menu2::CMenu2Item* item, inputter::state_t&,
                                       bool) const {
    const int32_t row = menu.window ? menu.window->visible_cursor_row() : 0;
    // The constructor already opens the window, so the new menu can be judged at once by its
    // window. The row number is the one on screen, not the list index, because it only places the
    // window.
    return row_submenu_opened(
        menu, item, make_pre_shared<belongings_menu_t>(menu.system, menu.path, *this, row), "se001");
}

int32_t use_carried_item(io_t& io, int32_t index, const data::item_t& item, inputter::state_t& input) {
    // The name is registered before use_item() runs so that it is in place for the messages of
    // that use. An item without a matching skill is registered under its own id.
    if (io.in_dungeon()) {
        const info::skillinf_t* skill = find_skillinf_by_value(item.id);
        battle::actions::register_item_fill(static_cast<uint32_t>(io.active_player()),
                                            static_cast<uint32_t>(skill ? skill->skill_id() : item.id), &item);
    }
    return io.use_item(index, input, nullptr, nullptr);
}

int32_t row_submenu_opened(itemlike_menu_t& list, menu2::CMenu2Item* item,
                           const std::shared_ptr<menu_node_t>& sub, const char* sound) {
    // A sub-menu that exists without a window still has to be closed, or it would stay behind with
    // nothing to show.
    if (!sub || !sub->window) {
        if (sub) sub->close();
        play_sound("se003");
        return -1;
    }
    list.save_cursor();
    tint_chosen_row(item);
    play_sound(sound);
    return 0;
}

belongings_menu_t::belongings_menu_t(const std::shared_ptr<camp::node_t>& self, system_t* camp,
                                     const node_path_t& parent_path, const itemlike_data_t& decided,
                                     int32_t visible_row)
    : itemlike_submenu_ex(self, camp, parent_path, decided), row_on_screen(visible_row) {
    // `item` does not own anything: it points into `row` and is valid only as long as that is. A
    // row of another type leaves it null, which open() and run_command() check.
    item = dynamic_cast<const data_t*>(row.get());
    position = row_position(0, 0);
    if (item && camp && camp->balloon_part) item_part = describe_item(*camp->balloon_part, item->item, 0, io);
    if (item && io) {
        const int32_t index = item->held.index;
        const data::item_t& it = item->item;
        // Inside the dungeon an item of kind 6 gets no use or equip command and default_action
        // stays 0; the throwing and putting commands below are still added.
        if (!(io->in_dungeon() && it.kind() == 6)) {
            if (it.is_equipment()) {
                // Owner 0 is tested by itself, so an item without an owner is offered for
                // equipping whatever number the active player has.
                if (it.owner == 0 || it.owner != io->active_player()) {
                    const bool on = io->can_equip(index, false);
                    commands.emplace_back(97, on);
                    // The command is listed either way, but default_action is set only when it can
                    // be carried out; command_parts() relies on that.
                    if (on) default_action = 1;
                } else {
                    const bool on = io->can_unequip(index, false);
                    commands.emplace_back(98, on);
                    if (on) default_action = 2;
                }
            } else {
                const bool on = io->can_use_item(index);
                commands.emplace_back(96, on);
                if (on) default_action = 3;
            }
        }
        if (io->in_dungeon()) {
            // One check serves all three throws. The ids are in display order, 99, 101, 100, while
            // run_command() derives the way of throwing from the id itself, so reordering them
            // here changes only the display.
            const bool throwable = io->can_throw_item(index, false);
            for (const int32_t id : {99, 101, 100}) commands.emplace_back(id, throwable);
            commands.emplace_back(102, io->can_put_item(index));
        }
    }
    // Comes last because open() needs the finished command list, the position and the row on
    // screen.
    open();
}

void belongings_menu_t::open() {
    if (!item) return;
    point_t at = position;
    // The marker for "no coordinate" must pass through unshifted, otherwise it would be taken for
    // a real position.
    if (at.y != kNoCoordinate)
        at.y += command_window_shift(static_cast<int32_t>(commands.size()), row_on_screen);
    window_options_t options;
    options.customise = [this](widget::menu::menu_t& window) {
        fill_item_actions(window, item->item, commands);
    };
    open_window_at(20, at, -1, -1, false, options);
}

void belongings_menu_t::command_parts(int32_t command, parts_t& parts) {
    if (!item) return;
    // An item that can be taken off shows its unequip detail whichever command is highlighted; the
    // equip detail below appears only for command 97 and only when equipping is possible.
    if (default_action == 2) item->show_detail(parts, 2);
    if (command == 96) {
        item->show_detail(parts, 3);
    } else if (command == 97) {
        if (default_action == 1) item->show_detail(parts, 1);
    } else if (command >= 99 && command <= 101 && io && system) {
        if (const info::skillinf_t* skill = find_skillinf_by_value(item->item.id)) {
            const data::item_t& shown = item->item;
            io_t::range_preview_t range;
            // The skill is passed twice, and the second one is withheld while the item is
            // unidentified.
            system->add_detail_parts(
                parts,
                {io->item_preview(range, skill, shown.is_identified() ? skill : nullptr).drawables, false});
        }
    }
    if (command > 0 && system && system->balloon_part) {
        const counted_string_t& help = battle::get_bt_text_variant(0, command, 1);
        // Commands whose help text is null or empty add no balloon.
        if (help.c_str() && *help.c_str())
            parts.push_back(describe_command(*system->balloon_part, command, item->item, io));
    }
}

int32_t belongings_menu_t::run_command(int32_t command, inputter::state_t& input, bool) {
    if (!item || !io) {
        play_sound("se003");
        return -1;
    }
    const int32_t index = item->held.index;
    const data::item_t& it = item->item;
    // Stays 1 except where put_item() is handed it; at 0 the sound after the switch is left out.
    uint8_t play = 1;
    int32_t result = -1;
    switch (command) {
        case 96: {
            // Items with a tool menu of their own open that instead of being used directly, and
            // return without reaching the sound below.
            if (auto plugin = make_tool_plugin(system, it, index, io->in_dungeon())) {
                open_item_menu(*this, std::move(plugin), input);
                return 0;
            }
            result = use_carried_item(*io, index, it, input);
            break;
        }
        case 97:
            result = io->equip(index, input);
            break;
        case 98:
            result = io->unequip(index);
            break;
        case 99:
        case 100:
        case 101:
            // Commands 99, 100 and 101 become ways 0, 1 and 2.
            result = io->throw_item(index, input, command - 99);
            break;
        case 102:
            result = io->put_item(index, play);
            break;
        default:
            play_sound("se003");
            return -1;
    }
    if (play) play_sound(result != -1 ? "se001" : "se003");
    return result;
}

}  // namespace quenlow::camp
