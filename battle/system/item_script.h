// The script functions of the player's items: the inventory ("items"), the storage
// ("strage") and the delivery box ("delivery") of the persistent game data, worked
// on through the one process-wide item selection (data/items.h).
//
// A script selects a list entry (by number, or by finding one like the selection)
// or makes a new item that belongs to no list yet, then reads or changes it, moves
// it into a list, equips or erases it. Nothing selected, or a selected index that no
// longer lies in its list: readers answer 0 or "", setters and actions false, the
// checks 2 (or 4 where they test the index). The actions do not test capacity; the
// scripts ask the checks first. Main thread only.
#pragma once

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace quenlow::battle {

// The bodies, ending in {nullptr, nullptr}.
const luaL_Reg* item_script_functions();

}  // namespace quenlow::battle
