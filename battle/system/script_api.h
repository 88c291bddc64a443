// The game's script interface: OpenScriptApi registers every script function, the
// user types, the class USERICONINF, the constants and QuietNaN into a Lua state.
//
// Every name is registered whether or not its body exists yet. The binding checks
// the arguments against the name's declared list (script_names.h) and raises the
// binding error on a wrong, missing or extra one; then it runs the body, or, while
// no body has been handed over, answers the empty result of the name's kind
// (false, 0, "" or nil), as any failing battle operation does.
//
// Bodies are plain Lua C functions, handed over in lists by the parts that own them:
// the battle folders through the family lists of script_api.cpp, higher layers (the
// scenario commands) with add_script_functions at start-up, before the state is
// made. A body finds its arguments checked at stack positions 1 to n and pushes its
// own results. Main thread only.
#pragma once

#include <cstdint>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

// The user-icon information record scripts see as USERICONINF.
struct USERICONINF {
    int32_t div_x = 0;
    int32_t div_y = 0;
    int32_t size = 0;
};

// Registers everything into the state; returns 1 and leaves the stack as it was.
int OpenScriptApi(lua_State* state);

namespace quenlow::battle {

// ---- hand-over of bodies -------------------------------------------------------------------
// Takes the bodies of a list ending in {nullptr, nullptr}; a later body replaces an
// earlier one of the same name. A name that is not part of the interface is logged
// and skipped. Returns how many were taken.
int add_script_functions(const luaL_Reg* list);
// Forgets every body handed over (tests).
void clear_script_functions();
// Makes the script host run OpenScriptApi on every state it creates.
void install_script_api();

// ---- what bodies use ---------------------------------------------------------------------------
// A checked number argument as the declared integer type (NaN and out-of-range
// values through the shared conversion).
int32_t script_int(lua_State* state, int index);
uint32_t script_uint(lua_State* state, int index);
// Push one result; 1 (the count of results).
int push_script_bool(lua_State* state, bool value);
int push_script_int(lua_State* state, int32_t value);
// A checked string argument; null for nil.
const char* script_text(lua_State* state, int index);
// Pushes a new USERICONINF owned by the script state.
void push_user_icon_info(lua_State* state, const USERICONINF& info);
// Pushes a new BOOL box owned by the script state.
void push_bool_box(lua_State* state, int32_t value);

}  // namespace quenlow::battle
