// What scripts may do, and for how long.
//
// Lua 5.1 does not verify precompiled chunks: a damaged or hostile one can crash
// the process. Precompiled chunks are therefore taken only from the game's own
// archives, and only when their bytes match the check value the archive's index
// records for them; every other chunk (loose files, `load`, `loadstring`) must be
// source text. The scripts' standard libraries lose file writing and removal, process
// exit, `dofile`, `loadfile`, the file loaders of `require` and `debug`.
//
// Every entry into Lua from the host runs under a script time limit: a scope
// opened around the protected call starts the clock (nested entries share the
// outermost one's deadline), and a count hook raises a Lua error once the limit
// has passed, so an endless loop becomes an ordinary, logged script error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "olib/local_block.h"

struct lua_State;

namespace quenlow::script {

// True when the bytes start with Lua's precompiled-chunk signature.
bool IsPrecompiledChunk(const char* data, size_t size);

// Why a chunk read from `path` may not run, or null when it may: source text always
// may; a precompiled chunk only when it comes from an archive (`from_archive`) and
// its bytes match the check value the archive records for the member.
const char* CheckPrecompiledChunk(const wchar_t* path, const char* data, size_t size, bool from_archive);

// A script file's bytes as they may run. `found` is false (logged) when the file is
// missing or empty. A precompiled chunk that may not run gives way to the source
// file beside it when there is one (logged); otherwise `refusal` says why it may not
// run and the bytes are the refused ones.
struct script_chunk_t {
    bool found = false;
    local_block_t bytes;
    uint32_t size = 0;
    const char* refusal = nullptr;
};
script_chunk_t ReadScriptChunk(const char* name);
// The script files found missing or empty by ReadScriptChunk since the last call (the source
// file's path where there is one), oldest first: start-up names them when its
// script cannot run.
std::vector<std::string> TakeMissingScripts();

// luaL_loadbuffer that refuses precompiled chunks unless `allow_precompiled`: the
// refusal is a syntax error (LUA_ERRSYNTAX) with its message on the stack.
int LoadChunk(lua_State* state, const char* data, size_t size, const char* name, bool allow_precompiled);

// Opens the standard libraries less what starts programs, loads native code or
// precompiled chunks, writes or removes files, ends the process, or reaches into
// other functions' internals (`debug`), and installs the time-limit hook.
void OpenScriptSandbox(lua_State* state);

// ---- time limit ----------------------------------------------------------------------------
// The limit of one outermost entry into Lua, in milliseconds; the tests shorten it.
inline uint32_t g_script_time_limit_ms = 5000;

// Open around every protected call into Lua. Only the outermost scope sets the
// deadline; closing it clears the deadline again. Holds no state pointer: a call
// may close and remake the state it entered.
class script_time_scope_t {
public:
    script_time_scope_t() noexcept;
    ~script_time_scope_t();
    script_time_scope_t(const script_time_scope_t&) = delete;
    script_time_scope_t& operator=(const script_time_scope_t&) = delete;
};

}  // namespace quenlow::script
