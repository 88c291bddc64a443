// The script functions of 13.132's units and floor contents that the lifecycle and
// population lists leave out: the player's position, the selected item laid on the
// floor or handed to an enemy, the drop table's name, the pending restore and the
// preload of a unit's figure.
//
// Script cells are grid cells minus 2; "no cell" (0x80000000) passes unchanged.
// Without a battle each answers its false, 0 or "no cell" result. Main thread only.
#pragma once

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace quenlow::battle {

// The bodies, ending in {nullptr, nullptr}.
const luaL_Reg* battle_unit_script_functions();

}  // namespace quenlow::battle
