// The script functions that populate a battle (the player and its party, enemies,
// stops, traps, items and any unit), the cycling of the active player, and the
// installation of the placement and spawning services the lower battle folders
// call. Main thread only.
#pragma once

#include <cstdint>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace quenlow::battle {

// {nullptr, nullptr}-terminated list of the bodies.
const luaL_Reg* population_script_functions();
// BTL_AddInitialStopSp (a plain global): t[1] a percentage, then ids or {id,
// weight} tables; malformed entries are logged and skipped.
int btl_add_initial_stop_sp(lua_State* L);

// Fills the service slots of the actions, the logic and the AI with this folder's
// placement, spawning and floor-object operations.
void install_population_services();

// The body of _BTL_AddAnyUnit: a unit (made an enemy) or a floor object of the id
// at the script cell (x + 2, z + 2) or a random one; its id, or 0.
int32_t btl_add_any_unit(int32_t id, int32_t x, int32_t z, int32_t dir, int32_t level, int32_t flags);
// The body of _BTL_SetPlayer: the active member of the party (the smallest of the
// "exist" set when it is not in it) set up at the script cell.
bool btl_set_player_script(int32_t x, int32_t z, int32_t dir);

}  // namespace quenlow::battle
