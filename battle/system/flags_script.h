// The script functions of the battle's flags and facts, the latest battle result, the
// operation guide, and the rescue, tuning and server functions that in this game
// give fixed answers.
//
// Without a battle the setters return false and change nothing and the getters give
// their false or 0 answer; the latest result lives in the saved game and answers
// with or without a battle. Main thread only.
#pragma once

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace quenlow::battle {

// The bodies, ending in {nullptr, nullptr}.
const luaL_Reg* battle_flags_script_functions();

}  // namespace quenlow::battle
