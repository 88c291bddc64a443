// The extra globals the script host registers after the start-up chunk: file and
// folder listing, the text-input request, argument helpers, mark-up removal, and
// the one-time registration of the battle's plain globals.
#pragma once

#include <functional>

struct lua_State;

namespace quenlow::script {

// The battle system's nine plain globals, installed by the battle's script
// interface; skipped while not installed.
inline std::function<void(lua_State*)> register_battle_globals;

// Registers `_find_file`, `_find_dir`, `_input_text`, `_inputed_text`, `_argc`,
// `_argv`, `_reduce`, `_nil_coalescing` and `_remove_no_print_char`, then binds the
// battle globals once under "_quenlow::bind_to_global_for_lua".
void RegisterExtraGlobals(lua_State* state);

// Runs `registrar` once per Lua state: the global `key` is set to a marker of this
// function first, and a state whose global already holds the marker is left alone.
// A null state does nothing; an empty registrar throws std::bad_function_call. The
// stack top is restored in every case.
void bind_to_global_for_lua(lua_State* state, const char* key,
                            const std::function<void(lua_State*)>& registrar);

}  // namespace quenlow::script
