/*
 * Reads and loads script chunks, and limits what scripts can reach and how long they run.
 * ReadScriptChunk tests a file with CheckPrecompiledChunk and may fall back to the source beside
 * it; LoadChunk and the replaced loadstring and load pass text to the Lua parser.
 * OpenScriptSandbox has to run on a state before its scripts do, as it trims the libraries and
 * installs TimeHook. The hook and script_time_scope_t share the depth, the deadline and the
 * expired flag, which are process-wide and have no lock.
 */
#include "engine/script/script_sandbox.h"

#include <chrono>
#include <initializer_list>
#include <lua.hpp>
#include <string>
#include <utility>

#include "engine/script/script_name.h"
#include "engine/script/script_trace.h"
#include "olib/file.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "olib/pak.h"
#include "olib/text_convert.h"

namespace quenlow::script {

namespace {

using clock_t_ = std::chrono::steady_clock;

// Instructions between two looks at the clock: cheap next to running them.
constexpr int kHookInstructions = 10000;

// Number of scopes now open. At 0 no limit applies and the hook only restores its usual pace.
int g_depth = 0;
clock_t_::time_point g_deadline;
// Set by the first overrun and cleared when the outermost scope opens or closes; while it is set
// the hook raises without asking the clock.
bool g_expired = false;

void TimeHook(lua_State* state, lua_Debug*) {
    if (g_depth == 0 || (!g_expired && clock_t_::now() < g_deadline)) {
        // A thread left raising at every instruction by an earlier overrun goes back
        // to the usual pace.
        if (lua_gethookcount(state) != kHookInstructions)
            lua_sethook(state, TimeHook, LUA_MASKCOUNT, kHookInstructions);
        return;
    }
    if (!g_expired) {
        g_expired = true;
        // From now on every instruction raises, so that a script that catches the
        // error with pcall cannot go on looping.
        lua_sethook(state, TimeHook, LUA_MASKCOUNT, 1);
    }
    luaL_error(state, "the script ran past its time limit of %d ms.",
               static_cast<int>(g_script_time_limit_ms));
}

// A `load` reader that hands on the pieces of the reader function and stops at a
// precompiled first piece. Plain data only: a Lua error may unwind over it.
struct piece_reader_t {
    bool first;
    // Lets LoadText tell a refusal from the ordinary end of the input, since the parser sees a
    // null piece in both cases.
    bool refused;
};

const char* ReadPiece(lua_State* state, void* data, size_t* size) {
    auto* reader = static_cast<piece_reader_t*>(data);
    luaL_checkstack(state, 2, "too many nested functions");
    // Slots 1 to 3 belong to LoadText: the reader function, the chunk name, and the slot its
    // lua_settop keeps free for the current piece.
    lua_pushvalue(state, 1);
    lua_call(state, 0, 1);
    if (lua_isnil(state, -1)) {
        *size = 0;
        return nullptr;
    }
    if (!lua_isstring(state, -1)) luaL_error(state, "reader function must return a string");
    lua_replace(state, 3);  // keeps the piece alive while the parser reads it
    const char* piece = lua_tolstring(state, 3, size);
    if (reader->first && *size > 0) {
        reader->first = false;
        if (IsPrecompiledChunk(piece, *size)) {
            reader->refused = true;
            *size = 0;
            return nullptr;
        }
    }
    return piece;
}

int PushLoadResult(lua_State* state, int status) {
    // Success leaves the compiled function as the one result; a failure puts nil beneath the
    // message already on top and returns both.
    if (status == 0) return 1;
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

void PushRefusal(lua_State* state, const char* name) {
    lua_pushfstring(state, "%s: precompiled chunks are accepted only from the game's archives.", name);
}

// `loadstring` (text, [name]) for source text only.
int LoadStringText(lua_State* state) {
    size_t size = 0;
    const char* text = luaL_checklstring(state, 1, &size);
    const char* name = luaL_optstring(state, 2, text);
    return PushLoadResult(state, LoadChunk(state, text, size, name, false));
}

// `load` (reader, [name]) for source text only.
int LoadText(lua_State* state) {
    luaL_checktype(state, 1, LUA_TFUNCTION);
    const char* name = luaL_optstring(state, 2, "=(load)");
    lua_settop(state, 3);
    piece_reader_t reader{true, false};
    int status = lua_load(state, ReadPiece, &reader, name);
    // A refusal ends the input at once, so the parser succeeds with an empty chunk. That function
    // is popped and the refusal message takes its place.
    if (status == 0 && reader.refused) {
        lua_pop(state, 1);
        PushRefusal(state, name);
        status = LUA_ERRSYNTAX;
    }
    return PushLoadResult(state, status);
}

void ClearFields(lua_State* state, const char* table, std::initializer_list<const char*> fields) {
    lua_getglobal(state, table);
    if (lua_istable(state, -1)) {
        for (const char* field : fields) {
            lua_pushnil(state);
            lua_setfield(state, -2, field);
        }
    }
    lua_pop(state, 1);
}

}  // namespace

bool IsPrecompiledChunk(const char* data, size_t size) {
    // The first byte is enough, because Lua's own loader also chooses between binary and text by
    // that byte alone.
    return data != nullptr && size > 0 && data[0] == LUA_SIGNATURE[0];
}

// The reasons are string literals, so the pointer kept in script_chunk_t needs no release and
// outlives the bytes.
const char* CheckPrecompiledChunk(const wchar_t* path, const char* data, size_t size, bool from_archive) {
    if (!IsPrecompiledChunk(data, size)) return nullptr;
    if (!from_archive) return "precompiled chunks are accepted only from the game's archives";
    uint32_t check = 0;
    // A failed lookup of the check value refuses the chunk just as a mismatch does.
    if (!PakMemberCheck(path, &check) || check != PakCheckValue(data, size))
        return "the precompiled chunk does not match the check value its archive holds for it (damaged)";
    return nullptr;
}

namespace {

std::vector<std::string>& missing_scripts() {
    static std::vector<std::string> missing;
    return missing;
}

}  // namespace

std::vector<std::string> TakeMissingScripts() {
    return std::exchange(missing_scripts(), {});
}

script_chunk_t ReadScriptChunk(const char* name) {
    script_chunk_t chunk;
    const std::wstring path = ToWide(name, -1, CP_THREAD_ACP);
    // Receives where the bytes came from; anything but 0 is treated as an archive below.
    int where = 0;
    chunk.bytes = LoadFileToMemory(path.c_str(), &chunk.size, 0, &where);
    if (!chunk.bytes || chunk.size == 0) {
        // A precompiled name stands for its source file too: both were looked for.
        const std::string source = source_path_of(name);
        if (source.empty())
            WriteLogLine("error: LoadScript: script is not found. %s", name);
        else
            WriteLogLine("error: LoadScript: script is not found. %s or %s", source.c_str(), name);
        // A bound keeps a script that asks for missing files every frame from growing it.
        if (missing_scripts().size() < 16) missing_scripts().push_back(source.empty() ? name : source);
        return {};
    }
    chunk.found = true;
    chunk.refusal = CheckPrecompiledChunk(path.c_str(), reinterpret_cast<const char*>(chunk.bytes.get()),
                                          chunk.size, where != 0);
    if (chunk.refusal == nullptr) return chunk;
    const std::string source = source_path_of(name);
    // Until the source has passed its tests, each early return hands back the refused bytes with
    // the reason still set.
    if (source.empty()) return chunk;
    const std::wstring source_wide = ToWide(source.c_str(), -1, CP_THREAD_ACP);
    DataFindRecord found;
    if (!FindDataFileW(source_wide.c_str(), &found, nullptr)) return chunk;
    uint32_t source_size = 0;
    local_block_t source_bytes = LoadFileToMemory(source_wide.c_str(), &source_size, 0);
    if (!source_bytes || source_size == 0 ||
        IsPrecompiledChunk(reinterpret_cast<const char*>(source_bytes.get()), source_size))
        return chunk;
    WriteLogLine("warning: LoadScript: %s: %s; its source file is run in its place. %s", name, chunk.refusal,
                 source.c_str());
    chunk.bytes = std::move(source_bytes);
    chunk.size = source_size;
    chunk.refusal = nullptr;
    return chunk;
}

int LoadChunk(lua_State* state, const char* data, size_t size, const char* name, bool allow_precompiled) {
    // One value is left on the stack either way: the compiled function when the status is 0,
    // otherwise a message.
    if (!allow_precompiled && IsPrecompiledChunk(data, size)) {
        PushRefusal(state, name);
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbuffer(state, data, size, name);
}

void OpenScriptSandbox(lua_State* state) {
    // Has to come first: it opens the full libraries, which would otherwise overwrite the
    // replacements below and bring back the removed names.
    OpenRestrictedStandardLibraries(state);
    lua_pushcfunction(state, LoadStringText);
    lua_setglobal(state, "loadstring");
    lua_pushcfunction(state, LoadText);
    lua_setglobal(state, "load");
    for (const char* name : {"dofile", "loadfile", "debug"}) {
        lua_pushnil(state);
        lua_setglobal(state, name);
    }
    // The tables are shared with package.loaded, so `require` finds them cut too.
    ClearFields(state, "os", {"exit", "remove", "rename", "tmpname"});
    ClearFields(state, "io", {"open", "lines", "input", "output", "close", "tmpfile"});
    lua_getglobal(state, "package");
    if (lua_istable(state, -1)) {
        lua_getfield(state, -1, "loaded");
        if (lua_istable(state, -1)) {
            lua_pushnil(state);
            lua_setfield(state, -2, "debug");
        }
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
    // In Lua 5.1 a new coroutine copies the hook of the thread that creates it, so coroutines made
    // after this line are timed too.
    lua_sethook(state, TimeHook, LUA_MASKCOUNT, kHookInstructions);
}

script_time_scope_t::script_time_scope_t() noexcept {
    // A nested scope only raises the depth, say from 1 to 2, so it neither restarts nor extends
    // the deadline.
    if (g_depth++ == 0) {
        g_deadline = clock_t_::now() + std::chrono::milliseconds(g_script_time_limit_ms);
        g_expired = false;
    }
}

script_time_scope_t::~script_time_scope_t() {
    // The old deadline stays in place but has no effect, because the hook tests the depth first.
    if (--g_depth == 0) g_expired = false;
}

}  // namespace quenlow::script
