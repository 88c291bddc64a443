// The script functions of the party: who belongs to it, the player's and the
// companions' levels and experience, the companions' youkon counters, youriki values
// and ranks, the skill shortcuts, and the resets run between expeditions.
//
// Nearly all of them work on the persistent game data through the data layer's
// companion and party operations; an id without a record answers 0 or false and
// changes nothing, and values are clamped rather than refused. Youkon counter
// indexes are checked: 0 to 3, and 4 (the pooled counters) for the two getters;
// any other index reads 0 and changes nothing. Main thread only.
#pragma once

#include <functional>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace quenlow::battle {

class battle_system_t;

// What BTL_OnChangeMP and BTL_RotItems hand on to the running battle's presentation
// and item rot: the MP panel's refresh and the rot passives by default; tests
// replace them.
struct party_script_hooks_t {
    // After the stored MP changed.
    std::function<void(battle_system_t& system)> on_change_mp;
    // True when an item rotted.
    std::function<bool(battle_system_t& system)> rot_items;
};
party_script_hooks_t& party_script_hooks();

// The bodies, ending in {nullptr, nullptr}.
const luaL_Reg* party_script_functions();

}  // namespace quenlow::battle
