/*
 * Shows the object at the player's feet and carries out the command chosen for it. The constructor
 * takes the first item, or failing that the first trap, and open() fills rows that each carry a
 * command number. on_cursor reads that number back to pick the detail parts, and on_decide hands
 * it to run(), which turns it into a call on io or opens a list. run() answers through its result,
 * play and opened, from which on_decide settles the save, the sound and the refusal notice.
 */
#include "camp/menus/lower_menu.h"

#include <cstdlib>
#include <utility>

#include "battle/hud/message_box.h"
#include "battle/system/battle_auto_save.h"
#include "battle/system/battle_texts.h"
#include "camp/itemlike/item_rows.h"
#include "camp/itemlike/menu_fills.h"
#include "camp/menus/storage_menus.h"
#include "camp/menus/tool_menus.h"
#include "camp/places/places.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/descriptions.h"
#include "camp/viewers/status_viewer.h"
#include "data/record_tables.h"
#include "menu/widget/menu.h"
#include "olib/any.h"

namespace quenlow::camp {

namespace lower_menu_local {

constexpr uint32_t kNameColour = 0xFF00FFFFu, kCommandColour = 0xFFFFFFFFu;
constexpr int32_t kUse = 96, kEquip = 97, kThrow = 99, kThrowFar = 100, kToss = 101, kPickUp = 103,
                  kSwap = 104, kTrap = 135;

// A text whose c_str() is null becomes an empty string, so to_std_string() is only called on a
// text that has a buffer.
std::string text_or_empty(const counted_string_t& text) {
    return text.c_str() ? text.to_std_string() : std::string();
}

}  // namespace lower_menu_local

lower_menu_t::lower_menu_t(const std::shared_ptr<camp::node_t>& self, system_t* camp,
                           const node_path_t& parent_path, const io_t::foot_info_t& lists)
    : menu_node_t(self, camp, parent_path) {
    // The item is copied, so the menu does not depend on the caller's lists living on. The trap
    // stays a bare pointer to a record that this menu does not own.
    if (!lists.items.empty())
        floor_item = std::make_shared<const data::item_t>(lists.items.front());
    else if (!lists.objects.empty())
        trap = lists.objects.front();
    if (camp && camp->balloon_part) {
        balloon_viewer_t& balloon = *camp->balloon_part;
        balloon_part = std::make_shared<std::pair<std::shared_ptr<void>, balloon_viewer_t::backing_t>>(
            balloon.show(), balloon.backing(0));
        if (floor_item) {
            data::item_t shown = *floor_item;
            item_text_part = describe_item(balloon, shown, 0, io);
        }
    }
    // Must be set before open(), which places the window with it. Later calls of open() use the
    // same point instead of asking child_position() again.
    position = child_position();
    open();
}

void lower_menu_t::open() {
    using namespace lower_menu_local;
    // Set before the rows are built, because the row callback clears it when it adds an equip row.
    refresh_on_switch = true;
    window_options_t options;
    options.customise = [this](widget::menu::menu_t& window) {
        if (floor_item && io) {
            const data::item_t& it = *floor_item;
            window.add_text(data::item_display_name(it, 0, 5, 10, 3, 8, true, true, false).to_std_string(),
                            kNameColour);
            // Kind 6 gets neither a use nor an equip row, but still gets the throws, pick up and
            // swap.
            if (it.kind() != 6) {
                if (it.is_equipment()) {
                    add_command(window, kEquip, io->can_equip_floor_item(it), kCommandColour);
                    refresh_on_switch = false;
                } else {
                    add_command(window, kUse, io->can_use_floor_item(it), kCommandColour);
                }
            }
            // One answer from io serves all three throw rows, so they are enabled or greyed
            // together.
            const bool throwable = io->can_throw_floor_item(it);
            for (const int32_t id : {kThrow, kToss, kThrowFar})
                add_command(window, id, throwable, kCommandColour);
            add_command(window, kPickUp, io->can_pick_up(it), kCommandColour);
            add_command(window, kSwap, io->can_swap_with_floor_item(it), kCommandColour);
        } else if (trap && io) {
            window.add_text(text_or_empty(battle::get_bt_text(1, trap->game_id())), kNameColour);
            add_command(window, kTrap, io->can_act_on_trap(trap), kCommandColour);
        }
    };
    open_window_at(25, position, -1, -1, false, options);
}

void lower_menu_t::on_cursor(menu2::CMenu2Item* item, parts_t& parts) {
    using namespace lower_menu_local;
    // The sign is dropped, so a row numbered -96 gets the same details as 96. A 0 means there is
    // nothing to describe.
    const int32_t command = window ? std::abs(command_of(*window, item)) : 0;
    if (command == 0 || !system) return;
    balloon_viewer_t* balloon = system->balloon_part.get();
    // This help depends on the place, while the one at the end depends on the command having a
    // text variant 1. One row can receive both.
    if (balloon && place && place->shows_help()) parts.push_back(describe_help(*balloon, command));
    if (floor_item && io) {
        data::item_t shown = *floor_item;
        const bool identified = shown.is_identified();
        // The item's id is the search value for the skill record. Without a record the use and
        // throw previews are left out.
        const info::skillinf_t* skill = find_skillinf_by_value(shown.id);
        io_t::range_preview_t range;
        auto* status = dynamic_cast<status_viewer_t*>(system->status_part.get());
        if (command == kUse && identified && skill) {
            system->add_detail_parts(parts, {io->skill_preview(range, skill, nullptr).drawables, false});
            if (status) add_refine_preview(parts, shown, *status, *io);
        } else if (command == kEquip && status && identified) {
            parts.push_back(status->preview(&shown, true, 1));
        } else if ((command == kThrow || command == kThrowFar || command == kToss) && skill) {
            // A throw is previewed even for an unidentified item, but the last argument is then
            // null instead of the skill.
            system->add_detail_parts(
                parts, {io->item_preview(range, skill, identified ? skill : nullptr).drawables, false});
        }
    }
    const counted_string_t& help = battle::get_bt_text_variant(0, command, 1);
    if (balloon && help.c_str() && *help.c_str()) {
        if (floor_item) {
            data::item_t shown = *floor_item;
            parts.push_back(describe_command(*balloon, command, shown, io));
        } else {
            parts.push_back(describe_help(*balloon, command));
        }
    }
}

void lower_menu_t::on_switch_player(int32_t) {
    if (!window) return;
    if (refresh_on_switch)
        refresh();
    else
        reopen();
}

int32_t lower_menu_t::run(int32_t command, inputter::state_t& state, bool& play, bool& opened) {
    using namespace lower_menu_local;
    if (!io) return -1;
    // Only kTrap works on the trap; any other number needs the floor item. The check below is what
    // allows the cases to dereference floor_item.
    const bool needs_item = command != kTrap;
    if (needs_item ? !floor_item : trap == nullptr) return -1;
    switch (command) {
        case kUse: {
            // With a plugin the use goes on in a list, and opened makes on_decide return without a
            // sound or a save. With null the item is used at once through io.
            if (auto plugin = make_tool_plugin(system, *floor_item, 0, true)) {
                plugin->tool = {0, 0, floor_item};
                plugin->beside = true;
                opened = true;
                open_item_menu(*this, std::move(plugin), state);
                return 0;
            }
            return io->use_skill_on_item(*floor_item, state, nullptr, nullptr);
        }
        case kEquip:
            return io->equip_floor_item(*floor_item, 0, state);
        case kThrow:
        case kThrowFar:
        case kToss:
            return io->throw_floor_item(*floor_item, state,
                                        command == kThrow      ? 0
                                        : command == kThrowFar ? 1
                                                               : 2);
        case kPickUp: {
            // Starts at 1, so on_decide plays its sound unless pick_up writes 0.
            uint8_t done = 1;
            const int32_t result = io->pick_up(*floor_item, done);
            play = done != 0;
            return result;
        }
        case kSwap: {
            std::string name =
                data::item_display_name(*floor_item, 0, 3, 8, 3, 8, true, true, false).to_std_string();
            opened = true;
            open_item_menu(
                *this, std::make_unique<swap_menu_t::plugin_t>(system, floor_item, std::move(name)), state);
            return 0;
        }
        case kTrap:
            // Cleared before the call, so on_decide stays silent whatever act_on_trap returns.
            play = false;
            return io->act_on_trap(trap);
        default:
            return -1;
    }
}

void lower_menu_t::on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny*, bool) {
    const any::CAny* value = window && item ? window->data_of_item(item) : nullptr;
    const int64_t* datum = value ? value->GetInt64() : nullptr;
    const int32_t command = datum ? static_cast<int32_t>(*datum) : 0;
    // Keeps this node alive to the end of the method, even if the action or handle_result() drops
    // the other references to it.
    auto keep = pre_shared_from_this();
    bool play = true, opened = false;
    // A row without a number counts as refused, just like a command that run() turns down.
    const int32_t result = datum ? run(command, state, play, opened) : -1;
    if (opened) return;
    // The dungeon keeps what the action did at once.
    if (result >= 0) battle::battle_auto_save(true, false, false);
    if (play) play_sound(result != -1 ? "se001" : "se003");
    if (handle_result(result, state)) return;
    // Reached when handle_result() did not settle the result. A negative number matches no case in
    // run() and is refused there; abs() then finds the same notice for -103 as for 103.
    if (system)
        Interface::make_notice_msgbox(
            *system, lower_menu_local::text_or_empty(battle::get_bt_text_variant(0, std::abs(command), 3)),
            nullptr);
}

bool open_lower_menu(menu_node_t& parent, inputter::state_t& state) {
    // A place that is not a command_facilitator_t gives a null cast, hence no lists and the
    // refusal below.
    auto* commands = dynamic_cast<command_facilitator_t*>(parent.place);
    io_t::foot_info_t* lists = commands ? commands->pending_results() : nullptr;
    std::shared_ptr<lower_menu_t> child;
    if (lists && parent.system) child = make_pre_shared<lower_menu_t>(parent.system, parent.path, *lists);
    // The constructor opens the window itself, so a child without one has failed and is closed
    // again.
    if (!child || !child->window) {
        if (child) child->close();
        play_sound("se003");
        return false;
    }
    // The parent's cursor and the input state are touched only after success, so a failed opening
    // leaves both as they were.
    parent.save_cursor();
    state.input_allowed = 0;
    play_sound("se001");
    return true;
}

}  // namespace quenlow::camp
