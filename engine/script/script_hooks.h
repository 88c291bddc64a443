// What the script host calls in parts of the game built on top of it.
//
// The host creates the Lua state and runs its frames; the libraries it adds to the
// state (the bit and flag tables, the extra globals, the game's script interface)
// and the game variables it resets belong to other parts of the engine and of the
// battle system, which install their functions here at start-up. A hook that is not
// installed is skipped. The engine's own libraries and variables are installed by
// default.
#pragma once

#include <functional>

struct lua_State;

// The engine's own (bit_libraries.h, extra_globals.h, game_variables.h).
namespace quenlow::script {
void OpenBitLibraries(lua_State* state);
void RegisterExtraGlobals(lua_State* state);
}  // namespace quenlow::script
void AddDefaultMemoryVariables();
void ClearNamedVariables();

namespace quenlow::script_hooks {

// The tables bit32 and flag32, made when a state is created.
inline std::function<void(lua_State*)> open_bit_libraries = quenlow::script::OpenBitLibraries;
// The game's script functions, types and constants (OpenScriptApi), run once per state.
inline std::function<void(lua_State*)> open_script_api;
// The extra globals, registered by StartScriptEngine after the start-up chunk.
inline std::function<void(lua_State*)> register_extra_globals = quenlow::script::RegisterExtraGlobals;
// Registers the default memory variable names (AddDefaultMemoryVariables).
inline std::function<void()> add_default_memory_variables = AddDefaultMemoryVariables;
// Erases every named game variable (StopScriptEngine).
inline std::function<void()> clear_named_variables = ClearNamedVariables;

}  // namespace quenlow::script_hooks
