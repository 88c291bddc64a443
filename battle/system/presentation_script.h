// Small pieces of presentation the scripts and the battle logic ask of the battle,
// and the decisions behind them: the word (kotodama) and soul (youkon) pop-ups with
// their log lines, the announcement of newly summonable deviltries, carried items
// rotting, the camera turning to the player or framing the bosses, the MP panel
// refresh, and whether a kotodama or youkon is granted now.
//
// Everything is queued as commands of the battle's facade (`presentation_t::commands`):
// camera, light and panel commands into its main container, log lines, waits and
// pop-ups into its sub container. Without a facade nothing is shown, but the
// decisions and the changes of the game data still happen. All failures are silent.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "battle/base/cells.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace quenlow {
struct deviltry_lists_t;
}

namespace quenlow::battle {

class battle_system_t;
namespace unit {
class unit_t;
}

// ---- btFloor: the youkon drops of a floor ----
inline constexpr size_t kYoukonChanceOffset = 156;  // two floats (percent): first and second chance
inline constexpr size_t kYoukonCountOffset = 164;   // two signed bytes: common enemies, bosses

// 0 when value or kind is 0; else category 0x08 with the kind in bits 20 to 23 and the
// value's low 24 bits rounded down to a multiple of 10 (0 when both are 0).
int32_t make_kotodama_id(int32_t value, int32_t kind);

// ---- the log lines of gains (group-2 texts 262 to 264) ----
std::string kotodama_gain_text(int32_t id);
// One youkon, or "<num>" of them (written as "%d").
std::string youkon_gain_text(int32_t count);

// ---- pop-ups ----
// Into the sub container: the word pop-up at the cell, then (show_log and a non-zero
// id) a wait of 0.25 s and the gain's log line.
void btl_popup_kotodama(battle_system_t& system, int32_t id, bool show_log, stratum::cell_t cell);
void btl_popup_youkon(battle_system_t& system, int32_t count, bool show_log, stratum::cell_t cell);

// ---- grants ----
// The kotodama of the level (rounded down to tens) when the script's
// "BTL_GetOpenedKotodama" answers 0, it has a name, its allowance is set and btConfig
// 42's chance holds; 0 otherwise (a failing or missing script function grants nothing).
int32_t btl_get_opened_kotodama(battle_system_t& system, int32_t level, bool boss);
// 0, 1 (common) or 2 (boss): youkon are dropped now.
int32_t youkon_drop_kind(battle_system_t& system, bool boss, bool second_chance);
// The youkon a drop of the kind gives (0 for kind 0, 1 without a floor record).
int32_t youkon_count(const battle_system_t& system, int32_t kind);
// The unit was a boss whose whole family is now defeated; the family is then noted in
// the set (once).
bool note_defeated_boss_family(const battle_system_t& system, std::set<int32_t>& families,
                               const unit::unit_t& unit);

// ---- the deviltries ----
// The lists for the number of roster valets taking part, rebuilt when the companion
// serial moved.
const deviltry_lists_t& current_deviltry_lists();
// Moves the companion serial and logs every deviltry newly in the first list.
void btl_added_summons(battle_system_t& system);

// ---- items ----
// The active player's rot passives turn items into others and age them; false on a
// floor of accelerated hunger, without a player, or when nothing rotted.
bool btl_rot_items(battle_system_t& system);

// ---- camera and panels ----
// The camera back on the active player (spotlight released); false without one.
bool btl_look_player(battle_system_t& system, float duration);
// Frames the living bosses (mode non-zero) or the player; angles in radians. False
// when there was nothing to frame.
bool btl_look_boss(battle_system_t& system, int32_t mode, float ax, float ay, float az, float yaw,
                   float pitch, float distance, float zoom, float light, float duration);
// The MP panel after everything now queued in the main container.
void btl_on_change_mp(battle_system_t& system);

// ---- scripts and services ----
// _BTL_PopupKotodama, _BTL_PopupYoukon, _BTL_LookPlayer, _BTL_LookBoss, BTL_AddedSummons;
// ends in {nullptr, nullptr}.
const luaL_Reg* presentation_script_functions();
// The skill logic's kotodama and youkon slots of a defeat.
void install_presentation_services();

}  // namespace quenlow::battle
