/*
 * Runs a two-line command menu over the dungeon's data. `open_least_place` hands the place to
 * `start`, the place builds the menu, and the menu's constructor opens the window. "Back" and
 * cancelling both pass on result 6, while sorting passes on 0.
 */
#include "camp/places/least_place.h"

#include "battle/screen/io/dungeon_io.h"
#include "camp/itemlike/itemlike.h"
#include "camp/itemlike/sort_items.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/descriptions.h"
#include "data/items.h"
#include "engine/process_body.h"
#include "menu/widget/menu.h"
#include "olib/any.h"

namespace quenlow::camp {

void least_place_t::start(system_t& system) {
    auto menu = make_pre_shared<least_command_menu_t>(&system);
    // The constructor has already tried to open the window, so none here means the menu has
    // nothing to show and must be closed.
    if (!menu->window) menu->close();
}

least_command_menu_t::least_command_menu_t(const std::shared_ptr<node_t>& self, system_t* camp)
    : command_menu_t(self, camp, node_path_t{}) {
    if (camp && camp->balloon_part && place && place->shows_help()) shown = camp->balloon_part->show();
    open();
}

void least_command_menu_t::open() {
    window_options_t options;
    options.customise = [](widget::menu::menu_t& window) {
        window.add_item(camp_text(kCommandOrganizeBelongings), any::CAny(kCommandOrganizeBelongings), -1, 0);
        window.add_item(camp_text(kCommandBackToDungeon), any::CAny(kCommandBackToDungeon), -1, 0);
    };
    open_window_at(25, point_t{64, 133}, -1, -1, false, options);
}

void least_command_menu_t::on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny*, bool) {
    // 0 stands for no command and matches neither branch, so the key press does nothing.
    const int32_t command = window ? command_of(*window, item) : 0;
    if (command == kCommandBackToDungeon) {
        play_sound("se002");
        handle_result(6, state);
        return;
    }
    if (command == kCommandOrganizeBelongings) {
        data::item_list_t& items = data::items_list();
        items.modify();
        base_status_t status{};
        if (io) io->base_status(status);
        // Without `io` the sort still runs, for player 0 and with a zeroed status.
        sort_items(items.modify_entries(), kDefaultSortKey, io ? io->active_player() : 0, status);
        play_sound("se001");
        handle_result(0, state);
    }
}

void least_command_menu_t::on_cancel(inputter::state_t& state, bool) {
    play_sound("se002");
    handle_result(6, state);
}

void least_command_menu_t::on_cursor(menu2::CMenu2Item* item, parts_t& parts) {
    const int32_t command = window ? command_of(*window, item) : 0;
    if (command != 0 && system && system->balloon_part)
        parts.push_back(describe_help(*system->balloon_part, command));
}

std::shared_ptr<void> open_least_place() {
    auto io = battle::make_dungeon_io();
    if (!io) return nullptr;
    // A result other than 1 gives null even if an older camp is running; `open_from_dungeon`, by
    // contrast, returns that camp's core.
    if (start(io, std::make_shared<least_place_t>()) != 1) return nullptr;
    return camp_process().body;
}

}  // namespace quenlow::camp
