// The bodies of the script functions of the battle's lifecycle and of its floors:
// _BTL_Initialize, BTL_Initialized, _BTL_Run, _BTL_Release, BTL_SetVisible,
// BTL_IsVisible, _BTL_SetActive, BTL_IsActive, _BTL_InitFloor, _BTL_NextFloor,
// _BTL_LoadStratum, _BTL_LoadRawStratum, the floor queries, the room sizes and the
// weather.
//
// The script registration checks each function's arguments before its body runs,
// so a body reads its arguments at stack positions 1 to n as declared (numbers
// through the shared float-to-integer conversion, booleans nil as false, texts nil
// as absent) and pushes its results. Main thread only.
#pragma once

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace quenlow::battle {

// The bodies, ending in {nullptr, nullptr}.
const luaL_Reg* battle_lifecycle_script_functions();

}  // namespace quenlow::battle
