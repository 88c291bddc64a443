// The script functions of the typed game variables: the numbered integer, real and
// text variables of the saved game, the sub-level of the current dungeon, the names
// of game ids and of equipped items, and the two hooks for imported data (which do
// nothing in this game).
//
// The variables follow the game data's storage rule: writing the stored value
// changes nothing, the vectors never end in a zero or empty entry, and an index
// past the end reads as 0 or "". Main thread only.
#pragma once

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace quenlow::battle {

// The bodies, ending in {nullptr, nullptr}.
const luaL_Reg* data_script_functions();

}  // namespace quenlow::battle
