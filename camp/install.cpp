/*
 * Connects the camp to the rest of the game by filling in hooks that the battle, the scripts and
 * the new-game reset call later. The hooks that concern an open camp look it up at the time of the
 * call, so they keep no pointer to a camp that has since closed.
 */
#include "camp/install.h"

#include "battle/screen/io/dungeon_io.h"
#include "battle/screen/screen_services.h"
#include "battle/system/battle_services.h"
#include "battle/system/plain_globals.h"
#include "camp/core/system.h"
#include "camp/itemlike/itemlike.h"
#include "camp/menus/menu_makers.h"
#include "camp/places/camp_start.h"
#include "data/game_data.h"
#include "engine/process_body.h"

namespace quenlow::camp {

void release_camp_on_reset() {
    auto& release = data::game_data_hooks::release_game_bodies;
    // The earlier hook is moved into the capture before the new one is assigned, so the two are
    // chained and the first is not lost; it may be empty, hence the test.
    release = [previous = std::move(release)] {
        camp_process().release();
        if (previous) previous();
    };
}

void install_camp() {
    install_camp_openers();
    install_menu_makers();
    release_camp_on_reset();
    battle::screen_services().open_camp = [](int32_t command, int32_t parameter) -> std::shared_ptr<void> {
        auto io = battle::make_dungeon_io();
        if (!io) return nullptr;
        return open_from_dungeon(std::move(io), command, parameter);
    };
    battle::camp_script_services().open_from_script = open_from_script;
    battle::battle_services().camp_open = [] { return running_camp() != nullptr; };
    battle::battle_services().notify_active_player = [](int32_t id) {
        if (system_t* camp = running_camp()) camp->notify_switch_player(id);
    };
}

}  // namespace quenlow::camp
