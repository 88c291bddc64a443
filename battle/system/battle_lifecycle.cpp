#include "battle/system/battle_lifecycle.h"

#include <algorithm>
#include <cmath>
#include <lua.hpp>

#include "battle/base/logic_serial.h"
#include "battle/logic/moved_units.h"
#include "battle/system/battle_auto_save.h"
#include "battle/system/battle_system.h"
#include "battle/system/floor_setup.h"
#include "battle/unit/unit.h"
#include "data/btConfig.h"
#include "data/game_data.h"
#include "data/levels.h"
#include "effects/runtime/effect.h"
#include "engine/script/LuaScript.h"

namespace quenlow::battle {

// The most 0.5 s steps the set-up drives the presentation before the first frame.
constexpr int32_t kSetUpDriveSteps = 120;

namespace {

// How long a new floor takes to come up out of black.
constexpr double kFloorFadeInSeconds = 0.8;

void dismiss_guides() {
    if (battle_services().dismiss_operation_guides) battle_services().dismiss_operation_guides();
}

// The battle is the dungeon's scene: when it ends, the effects still standing in it
// (cut-ins, fields and auras that never end by themselves) go with it.
void end_battle_scene() {
    if (!battle_process_object().body) return;
    battle_process_object().release();
    CEffect::DestroyAll();
}

// Frees the models an ended battle left to the scripts.
void release_backed_up_models() {
    lua_State* state = GetScriptState();
    if (state == nullptr) return;
    lua_pushnil(state);
    lua_setglobal(state, "btl_backuped_resource");
    lua_gc(state, LUA_GCCOLLECT, 0);
}

// The player's MP clamped to 0 .. max(g14, 0).
int32_t clamped_mp(int32_t g14) {
    return std::clamp(unit::get_player_mp_raw(), 0, std::max(g14, 0));
}

// A fresh start gives the player one MP back (up to the maximum); true when the
// change shows.
bool raise_player_mp() {
    const int32_t g14 = data::get_ivalue(14);
    const int32_t before = clamped_mp(g14);
    if (before < std::max(g14, 1)) unit::set_player_mp(before + 1);
    return clamped_mp(g14) > before;
}

int32_t cell_index(const system_t& system, stratum::cell_t cell) {
    const stratum::floor_t* floor = system.floor;
    if (floor == nullptr || cell.x < 0 || cell.z < 0 || cell.x >= floor->width || cell.z >= floor->height)
        return -1;
    return cell.z * floor->width + cell.x;
}

}  // namespace

bool btl_initialize(bool script_flag, bool fresh) {
    end_battle_scene();
    dismiss_guides();
    data::game_data().battle_backup_bytes.clear();
    bool raised = false;
    if (fresh) {
        raised = raise_player_mp();
        // The floor's wave schedule counts the turns of one battle: a new battle
        // starts unscheduled, so that its first turn start only schedules a wave.
        data::get_dungeon_section().modify().next_spawn_turn = 0;
    }
    const int32_t started =
        battle_process_object().start([script_flag, raised]() -> std::shared_ptr<core::stepping::core_t> {
            return make_battle_system(script_flag, raised);
        });
    return started != 0;
}

bool btl_run() {
    auto& process = battle_process_object();
    if (!process.body) return false;
    try {
        process.run();
        if (battle_system_t* system = battle_system()) system->opening();
        return true;
    } catch (...) {
        return false;
    }
}

void btl_set_visible(bool visible) {
    if (auto& body = battle_process_object().body) body->visible = visible ? 1 : 0;
}

void btl_set_active(bool activate, bool hold) {
    auto& body = battle_process_object().body;
    if (!body) return;
    if (activate) {
        body->run_state = 1;
        body->hold = 0;
        body->active = 1;
    } else if (hold) {
        body->run_state = -1;
        body->hold = 1;
        body->active = 1;
    } else {
        body->run_state = 0;
        body->hold = 0;
        body->active = 0;
    }
}

bool btl_is_active() {
    const auto& body = battle_process_object().body;
    return body && body->run_state == 1;
}

void btl_initialized() {
    battle_system_t* system = battle_system();
    if (system != nullptr) system->on_initialized();
    release_backed_up_models();
    battle_auto_save(true, true, false);
}

void btl_release() {
    end_battle_scene();
    dismiss_guides();
    release_backed_up_models();
    data::floor_context_t& inf = data::game_data().inf;
    inf.floor_parameter = 0;
    inf.maze_rank = 0;
    inf.dungeon_mode = 0;
    inf.floor_flag = false;
}

void release_battle_on_reset() {
    auto& release = data::game_data_hooks::release_game_bodies;
    release = [previous = std::move(release)] {
        // The reset sets the floor globals itself; only the body (and the effects
        // of its scene) go here.
        end_battle_scene();
        if (previous) previous();
    };
}

// ---- the battle's own steps ---------------------------------------------------------------------

void battle_system_t::opening() {
    on_initialized();
    const bool first_opening = run_token != nullptr;
    run_token.reset();
    // Input is held back a moment, so that the key that started the battle does not act in it.
    if (const auto& frame = core::core_t::state; frame && frame->window_active) frame->freeze = 0.25;

    const std::shared_ptr<unit::unit_t> player = find_player_unit();
    if (interface == nullptr) return;
    if (!player) {
        interface->wait_drive({});
        return;
    }
    // A floor does not cut in: it comes up out of black, once per battle, while its
    // name shows.
    if (first_opening) interface->fade_in_floor(kFloorFadeInSeconds);
    auto token = std::make_shared<int32_t>(0);
    interface->show_caption(btl_get_floor_name(data::get_ivalue(7)), token);
    interface->wait_time(3.0);
    interface->discard(std::move(token));
    if (floor_event.alert) interface->show_alert(true);
    interface->open_radar(data::get_ivalue(5));
    std::weak_ptr<unit::unit_t> weak_player = player;
    std::weak_ptr<core::core_t> weak_self = _weak_this;
    interface->wait_drive([this, weak_player, weak_self] {
        if (weak_self.expired()) return;
        const auto alive = weak_player.lock();
        if (!main.expired() || !alive || !battle_services().make_controller) return;
        auto made =
            battle_services().make_controller(*this, std::static_pointer_cast<unit::player_unit_t>(alive));
        if (made) main = made;
    });
    autosave_pending = true;
}

void battle_system_t::on_initialized() {
    if (!init_token) return;
    init_token.reset();
    const std::shared_ptr<unit::player_unit_t> player = get_active_player();
    if (!player) return;
    if (interface) interface->regard_focus();
    layer().advance(inputter::state_t{});
    if (marked_units && interface) interface->set_markers(*marked_units);
    ++logic_serial;
    act::order_list_t orders;
    logic::update_sight_and_hidden_npcs(orders, *player, cell_index(*this, player->area().begin), -1, true,
                                        false);
    if (orders.empty() || !interface) return;
    interface->emit_orders(orders);
    // The start cell's effects play out before the first frame; a command that never
    // ends (a wait on something held for the whole battle) goes on in the frames.
    for (int32_t step = 0; step < kSetUpDriveSteps && !interface->driver_empty(); ++step)
        interface->advance_driver(0.5);
}

void battle_system_t::run_floor_start(unit::player_unit_t& player) {
    presentation_t::panel_values_t v;
    v.unit_record = player.data_id();
    v.level = player.level();
    v.hp_max = player.max_hp();
    v.mp_max = data::get_ivalue(14);
    v.tp_max = config_table_get_int(3, 1);
    v.dp_max = unit::get_player_max_dp();
    const double hp = player.raw_hp();
    v.hp = hp < 1.0 ? 0.0 : std::min(hp, v.hp_max);
    v.mp = std::clamp(unit::get_player_mp_raw(), 0, std::max(v.mp_max, 0));
    v.tp = std::clamp(unit::get_player_tp(), 0, std::max(v.tp_max, 0));
    v.dp = std::clamp(static_cast<double>(unit::get_player_dp()), 0.0, std::max(v.dp_max, 0.0));
    v.floor_number = static_cast<int32_t>(floor_info.kind_word & 0xFFFFu);
    const bool raised = mp_raised;
    mp_raised = false;
    const int32_t real_mp = v.mp;
    if (raised) v.mp = real_mp - 1;
    if (interface == nullptr) return;
    interface->make_player_panels(v);
    interface->set_marker_value(general.masks[0]);
    if (raised) {
        interface->wait_time(0.25);
        interface->set_mp(real_mp, v.mp_max);
        interface->flash_mp_pip(real_mp - 1);
        interface->play_se("sc299", 1.0f);
    }
    show_dp_and_companions();
}

void battle_system_t::show_dp_and_companions() {
    if (data::game_data().inf.floor_flag || interface == nullptr || !get_active_player()) return;
    interface->set_dp(static_cast<int32_t>(unit::get_player_dp()));
    interface->relocate_valets();
}

}  // namespace quenlow::battle
