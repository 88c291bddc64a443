/*
 * Gives Lua scripts the battle's flags and counts and the latest battle result through one table
 * of C functions. Functions about the battle look it up afresh on each call, and most changes pass
 * through with_battle, which also settles the answer when there is none. The latest result is kept
 * in the result section instead of the battle, so it can be read and set at any time. The
 * remaining entries give fixed answers.
 */
#include "battle/system/flags_script.h"

#include "battle/system/battle_services.h"
#include "battle/system/battle_system.h"
#include "battle/system/script_api.h"
#include "battle/unit/unit.h"
#include "data/game_data.h"
#include "data/items.h"
#include "data/run_state.h"

namespace quenlow::battle {

namespace {

constexpr uint32_t kSacrificeFlag = 0x200u;

// Any bit of the type word's second byte marks a unit the enemy counts include.
bool counts_as_enemy(const unit::unit_t& unit) {
    // A plain boss counts here, although living_enemies in the spawning code leaves it out.
    return unit.hostile_flags() != 0;
}

// Runs the change on the battle's state; false without a battle.
template <typename Change>
int with_battle(lua_State* L, Change change) {
    // The change runs only with a battle, so the callbacks need no null check. True means that a
    // battle was there, not that a value differed.
    battle_system_t* system = battle_system();
    if (system == nullptr) return push_script_bool(L, false);
    change(*system);
    return push_script_bool(L, true);
}

// ---- flags and facts ----
int is_sacrifice(lua_State* L) {
    // Read from the result section, so it also answers after the battle is gone.
    return push_script_bool(L, (data::get_result_section().flags & kSacrificeFlag) != 0);
}
int is_stay_enemy(lua_State* L) {
    const battle_system_t* system = battle_system();
    if (system == nullptr) return push_script_bool(L, false);
    // During the first enemy turn the floor still counts as occupied.
    if (system->turn_number <= 1) return push_script_bool(L, true);
    // Only living units count here. enemy_count has no such test, so it can be above 0 while this
    // answers false.
    for (const auto& [id, unit] : system->units)
        if (unit && counts_as_enemy(*unit) && unit::unit_is_alive(*unit)) return push_script_bool(L, true);
    return push_script_bool(L, false);
}
// Includes dead units for as long as they stay in the unit map.
int enemy_count(lua_State* L) {
    const battle_system_t* system = battle_system();
    int32_t count = 0;
    if (system != nullptr)
        for (const auto& [id, unit] : system->units)
            if (unit && counts_as_enemy(*unit)) ++count;
    return push_script_int(L, count);
}
int zako_kotodama_canceller(lua_State* L) {
    // The zako flags are the even entries 0, 2 and 4, cleared one at a time by this and the next
    // two functions; boss_grab_canceller clears the odd ones together.
    return with_battle(L, [](battle_system_t& s) { s.state.cancel_flags[0] = false; });
}
int zako_youkon_canceller(lua_State* L) {
    return with_battle(L, [](battle_system_t& s) { s.state.cancel_flags[2] = false; });
}
int zako_youriki_canceller(lua_State* L) {
    return with_battle(L, [](battle_system_t& s) { s.state.cancel_flags[4] = false; });
}
int boss_grab_canceller(lua_State* L) {
    return with_battle(L, [](battle_system_t& s) {
        s.state.cancel_flags[1] = false;
        s.state.cancel_flags[5] = false;
        s.state.cancel_flags[3] = false;
    });
}
int reserve_zako(lua_State* L) {
    return with_battle(L, [](battle_system_t& s) { s.state.reserve_zako = true; });
}
int reserve_mutant(lua_State* L) {
    return with_battle(L, [](battle_system_t& s) {
        // Raises only 0 to 1, so any other value already stored survives a repeated call.
        // btl_add_initial_enemy reads a nonzero value as leave for one mutant try, except in mode
        // 1.
        if (s.state.reserve_mutant == 0) s.state.reserve_mutant = 1;
    });
}
int is_finish_asap(lua_State* L) {
    const battle_system_t* system = battle_system();
    return push_script_bool(L, system != nullptr && system->state.finish_asap);
}
int finish_asap(lua_State* L) {
    return with_battle(L, [](battle_system_t& s) { s.state.finish_asap = true; });
}
int disable_save(lua_State* L) {
    return with_battle(L, [](battle_system_t& s) { s.state.save_disabled = true; });
}
int reserve_win_event(lua_State* L) {
    return with_battle(L, [](battle_system_t& s) { s.state.win_event = 2; });
}
int is_stop_the_world(lua_State* L) {
    const battle_system_t* system = battle_system();
    return push_script_bool(L, system != nullptr && system->floor_event.stw != nullptr);
}
int store_music_no(lua_State* L) {
    // The argument is read even without a battle, but the number is then dropped. The function
    // pushes nothing, so a script cannot tell the two cases apart.
    const int32_t number = script_int(L, 1);
    if (battle_system() != nullptr) data::get_dungeon_section().modify().music_number = number;
    return 0;
}

// ---- the latest result ----
// Inside a battle a result not yet recorded reads as 0.
bool unset_in_battle() {
    // -1 marks a result not yet recorded. While it stands inside a battle, value and flags read as
    // 0 too, whatever they hold; outside a battle all three are given as stored.
    return data::get_result_section().result == -1 && battle_system() != nullptr;
}
int latest_result(lua_State* L) {
    return push_script_int(L, unset_in_battle() ? 0 : data::get_result_section().result);
}
int latest_value(lua_State* L) {
    return push_script_int(L, unset_in_battle() ? 0 : data::get_result_section().value);
}
int latest_flags(lua_State* L) {
    const uint32_t flags = unset_in_battle() ? 0u : data::get_result_section().flags;
    // Pushed from the unsigned value so that the top bit does not turn negative: 0x80000000
    // arrives as 2147483648.
    lua_pushnumber(L, static_cast<lua_Number>(flags));
    return 1;
}
int set_latest_result(lua_State* L) {
    const int32_t result = script_int(L, 1);
    // 0 is stored as the unrecorded mark, so it reads back as 0 inside a battle and as -1 outside
    // one.
    data::modify_result_section().result = result == 0 ? -1 : result;
    return push_script_bool(L, true);
}
int set_latest_value(lua_State* L) {
    data::modify_result_section().value = script_int(L, 1);
    return push_script_bool(L, true);
}
int set_latest_flags(lua_State* L) {
    data::modify_result_section().flags = script_uint(L, 1);
    return push_script_bool(L, true);
}

// ---- fixed answers ----
int no_result(lua_State*) {
    // Zero results: a script that assigns the call gets nil, unlike the functions that push 0 or
    // false.
    return 0;
}
int zero(lua_State* L) {
    return push_script_int(L, 0);
}
int no(lua_State* L) {
    return push_script_bool(L, false);
}
int collect_rescue(lua_State* L) {
    // Rescued items are not delivered in this game: the box is only emptied.
    std::vector<data::item_t>& delivery = data::delivery_list().modify_entries();
    // Emptied before the test below, so the answer is false whatever the box held.
    delivery.clear();
    return push_script_bool(L, !delivery.empty());
}
int request_game_server(lua_State* L) {
    // Nothing is sent to the game server.
    lua_pushstring(L, "");
    return 1;
}

}  // namespace

const luaL_Reg* battle_flags_script_functions() {
    // Static, so the returned pointer stays valid after the call. New entries belong before the
    // null pair, where a reader of the table stops.
    static const luaL_Reg functions[] = {
        {"BTL_IsSacrifice", is_sacrifice},
        {"BTL_IsStayEnemy", is_stay_enemy},
        {"BTL_GetEnemyCount", enemy_count},
        {"_BTL_ZakoKotodamaCanceller", zako_kotodama_canceller},
        {"_BTL_ZakoYoukonCanceller", zako_youkon_canceller},
        {"_BTL_ZakoYourikiCanceller", zako_youriki_canceller},
        {"_BTL_BossGrabCanceller", boss_grab_canceller},
        {"BTL_ReserveZako", reserve_zako},
        {"BTL_ReserveMutant", reserve_mutant},
        {"BTL_IsFinishAsSoonAsPossible", is_finish_asap},
        {"BTL_FinishAsSoonAsPossible", finish_asap},
        {"BTL_DisableSave", disable_save},
        {"_BTL_ReserveWinEvent", reserve_win_event},
        {"BTL_IsStopTheWorld", is_stop_the_world},
        {"_BTL_StoreMusicNo", store_music_no},
        {"BTL_GetLatestResult", latest_result},
        {"BTL_GetLatestValue", latest_value},
        {"BTL_GetLatestFlags", latest_flags},
        {"BTL_SetLatestResult", set_latest_result},
        {"BTL_SetLatestValue", set_latest_value},
        {"BTL_SetLatestFlags", set_latest_flags},
        {"BTL_GetCurseRate", zero},
        {"BTL_SetCurseRate", no_result},
        {"BTL_GetMutantRate", zero},
        {"BTL_SetMutantRate", no_result},
        {"BTL_GetMutantLevel", zero},
        {"BTL_SetMutantLevel", no_result},
        {"BTL_GetDebugCameraAtX", zero},
        {"BTL_GetDebugCameraAtY", zero},
        {"BTL_GetDebugCameraAtZ", zero},
        {"BTL_SetDebugCameraAt", no_result},
        {"BTL_RequestRescue", no},
        {"BTL_GetRescueID", zero},
        {"BTL_RescueIDtoEnemyRace", zero},
        {"BTL_CanRescue", zero},
        {"BTL_SucceedRescue", no},
        {"BTL_IsSucceedRescue", no},
        {"BTL_CollectRescue", collect_rescue},
        {"RequestGameServer", request_game_server},
        {nullptr, nullptr},
    };
    return functions;
}

}  // namespace quenlow::battle
