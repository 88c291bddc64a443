// Error texts of the script host and the base functions it adds to every state.
//
// ScriptTraceback is the message handler of every protected call: it replaces the
// error message by a text that carries the Lua call stack, with the upvalues and
// locals of each level, so that the logged error shows where and with which values
// a script failed. The value dump guards itself: a table met again inside itself,
// tables nested too deep and dumps grown too long are not expanded further.
#pragma once

#include <string>
#include <string_view>

struct lua_State;

namespace quenlow::script {

// Tables nested deeper than this are printed unexpanded.
inline constexpr int kMaxDumpDepth = 8;
// Once a dump has grown to this many bytes, no further table is expanded.
inline constexpr size_t kMaxDumpBytes = 32768;

// Every "/" and every "/\" becomes "\".
std::string NormalizeScriptPath(std::string_view text);

// Appends the text of the value at `index` (see the host's error reports).
void DumpLuaValue(lua_State* state, int index, bool expand, bool expand_nested, std::string& out);
// Appends one line per call level of `source` (levels of native functions before
// the first script level are left out). Values read from `source` are dumped on
// `state`, so a dead coroutine's stack can be shown.
void DumpLuaCallStack(lua_State* state, lua_State* source, std::string& out);
// The error on top of `state`'s stack with the call stack of `coroutine` (or of
// `state` when null).
std::string BuildScriptErrorText(lua_State* state, lua_State* coroutine);

// ---- Lua functions ---------------------------------------------------------------------
// The message handler of every protected call.
int ScriptTraceback(lua_State* state);
// `print`: writes its arguments through the global tostring to the log, separated
// by tabs and followed by CR LF. Also the state's panic function.
int LuaPrint(lua_State* state);
// `coroutine_resume`: coroutine.resume whose error text carries the coroutine's stack.
int CoroutineResume(lua_State* state);

// Opens the standard libraries less what starts programs or loads native code or
// files: os.execute, io.popen, package.loadlib and the module loaders but the
// preload one.
void OpenRestrictedStandardLibraries(lua_State* state);

}  // namespace quenlow::script
