// The variable functions: game variables in their three views, the global variables
// and the memory variable names.
#include <cstring>
#include <lua.hpp>

#include "battle/system/script_api.h"
#include "engine/script/game_variables.h"
#include "scenario/script_api/script_api.h"

namespace quenlow::scenario {

namespace variable_functions_local {

// A missing text argument becomes an empty string, because building a std::string from a null
// pointer is undefined. The functions below therefore pass a valid string on, and cannot tell a
// missing name from "".
std::string Name(lua_State* state, int index) {
    const char* name = battle::script_text(state, index);
    return name ? name : "";
}

int32_t Truncated(lua_State* state, int index) {
    return battle::script_int(state, index);
}

int GetVar(lua_State* state) {
    return battle::push_script_int(state, GetNamedVarInt(Name(state, 1)));
}

int GetVarF(lua_State* state) {
    const NamedVarCell cell = GetNamedVarBits(Name(state, 1));
    // The cell's bytes are copied as they are, with no conversion from integer to double. The copy
    // reads sizeof(double) bytes, so a cell must never become smaller than a double.
    double value = 0.0;
    std::memcpy(&value, &cell, sizeof value);
    lua_pushnumber(state, value);
    return 1;
}

int GetVarB1st(lua_State* state) {
    return battle::push_script_int(state, CellFirst(GetNamedVarBits(Name(state, 1))));
}

int GetVarB2nd(lua_State* state) {
    return battle::push_script_int(state, CellSecond(GetNamedVarBits(Name(state, 1))));
}

int SetVar(lua_State* state) {
    SetNamedVar(Name(state, 1), Truncated(state, 2));
    return 0;
}

int SetVarF(lua_State* state) {
    SetNamedVar64(Name(state, 1), lua_tonumber(state, 2));
    return 0;
}

int SetVarB(lua_State* state) {
    // Script argument 2 goes into the cell first and argument 3 second. _GetVarB1st and
    // _GetVarB2nd read the two parts back separately.
    SetNamedVarBits(Name(state, 1), MakeCell(Truncated(state, 2), Truncated(state, 3)));
    return 0;
}

int HasVar(lua_State* state) {
    return battle::push_script_bool(state, HasNamedVar(Name(state, 1)));
}

int EraseVar(lua_State* state) {
    EraseNamedVar(Name(state, 1));
    return 0;
}

int InitGlobalVar(lua_State*) {
    // Empties the whole map. Afterwards GetGlobalVar gives 0 and HasGlobalVar false for every name
    // until SetGlobalVar adds it again.
    GlobalVariables().clear();
    return 0;
}

int GetGlobalVar(lua_State* state) {
    const auto& globals = GlobalVariables();
    // Looks up with find, since operator[] would insert the name and HasGlobalVar would then
    // report a variable that was never set. An absent name reads as 0.
    const auto it = globals.find(Name(state, 1));
    return battle::push_script_int(state, it == globals.end() ? 0 : CellFirst(it->second));
}

int SetGlobalVar(lua_State* state) {
    // Creates the entry or overwrites the old cell as a whole, so its second part returns to 0
    // too.
    GlobalVariables()[Name(state, 1)] = MakeCell(Truncated(state, 2), 0);
    return 0;
}

int HasGlobalVar(lua_State* state) {
    // Tests for presence, not value: a global set to 0 counts as present, though GetGlobalVar
    // returns 0 both for it and for an absent one.
    return battle::push_script_bool(state, GlobalVariables().count(Name(state, 1)) != 0);
}

int AddMemoryVerName(lua_State* state) {
    AddMemoryVariableName(Name(state, 1));
    return 0;
}

// "*" stands for every memory variable; an empty name does nothing.
int RedefinitionMemoryVar(lua_State* state) {
    const std::string name = Name(state, 1);
    if (name.empty() || !store_memory_variables) return 0;
    // Just the first character is compared, so "*abc" also selects every variable by passing null.
    store_memory_variables(name[0] == '*' ? nullptr : name.c_str());
    return 0;
}

}  // namespace variable_functions_local

const luaL_Reg* VariableScriptFunctions() {
    using namespace variable_functions_local;
    // The table is static so that the returned pointer stays valid after the call. Lua's
    // registration stops at the null pair, which must remain last.
    static const luaL_Reg functions[] = {{"GetVar", GetVar},
                                         {"GetVarF", GetVarF},
                                         {"_GetVarB1st", GetVarB1st},
                                         {"_GetVarB2nd", GetVarB2nd},
                                         {"SetVar", SetVar},
                                         {"SetVarF", SetVarF},
                                         {"_SetVarB", SetVarB},
                                         {"HasVar", HasVar},
                                         {"EraseVar", EraseVar},
                                         {"InitGlobalVar", InitGlobalVar},
                                         {"GetGlobalVar", GetGlobalVar},
                                         {"SetGlobalVar", SetGlobalVar},
                                         {"HasGlobalVar", HasGlobalVar},
                                         {"_AddMemoryVerName", AddMemoryVerName},
                                         {"_RedefinitionMemoryVar", RedefinitionMemoryVar},
                                         {nullptr, nullptr}};
    return functions;
}

}  // namespace quenlow::scenario
