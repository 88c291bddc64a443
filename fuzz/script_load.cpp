// Script loading, through the project's own code on the way to Lua's compiler: the
// script name checks, the script file read with its precompiled-chunk check and
// the fallback to the source file beside a refused chunk, and the sandbox's
// `loadstring` and `load` (whose reader stops a precompiled first piece). Chunks are
// compiled, never run.
//
// Input: a script name up to the first newline (at most 255 bytes); the rest is the
// file "script\fuzz.scb" up to its first NUL byte and the source file
// "script\fuzz.lua" after it (none without a NUL).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <lua.hpp>
#include <string>
#include <string_view>

#include "engine/script/script_name.h"
#include "engine/script/script_sandbox.h"
#include "fuzz/fuzz_support.h"
#include "platform/os/files.h"

namespace {

namespace qs = quenlow::script;

struct pieces_t {
    std::string_view text;
    size_t step;
};

// A `load` reader over the chunk, in pieces of the step's size.
int NextPiece(lua_State* state) {
    auto* pieces = static_cast<pieces_t*>(lua_touserdata(state, lua_upvalueindex(1)));
    if (pieces->text.empty()) return 0;
    const size_t n = std::min(pieces->step, pieces->text.size());
    lua_pushlstring(state, pieces->text.data(), n);
    pieces->text.remove_prefix(n);
    return 1;
}

// Calls a global of the sandbox with the chunk as its first argument; the result
// (a compiled function or an error) is dropped uncalled.
void CallLoader(lua_State* state, const char* loader, std::string_view chunk, size_t step) {
    pieces_t pieces{chunk, step};
    lua_getglobal(state, loader);
    if (std::strcmp(loader, "load") == 0) {
        lua_pushlightuserdata(state, &pieces);
        lua_pushcclosure(state, NextPiece, 1);
    } else {
        lua_pushlstring(state, chunk.data(), chunk.size());
    }
    lua_pushliteral(state, "=fuzz");
    lua_pcall(state, 2, LUA_MULTRET, 0);
    lua_settop(state, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static lua_State* state = [] {
        fuzz_support::Folders();
        lua_State* made = luaL_newstate();
        qs::OpenScriptSandbox(made);
        return made;
    }();
    const std::string_view input(reinterpret_cast<const char*>(data), data ? size : 0);
    const size_t line = std::min(input.find('\n'), std::min<size_t>(input.size(), 255));
    const std::string name(input.substr(0, line));
    const std::string_view body = input.substr(std::min(input.size(), line + 1));

    const std::string base = qs::base_name_of(name);
    qs::identifier_of(base);
    qs::equal_ignoring_case(name, base);
    qs::source_path_of(name);
    qs::script_path_of(name);

    const size_t nul = body.find('\0');
    const std::string_view compiled = body.substr(0, nul);
    fuzz_support::WriteFile("program/script/fuzz.scb", reinterpret_cast<const uint8_t*>(compiled.data()),
                            compiled.size());
    const std::string source_path = fuzz_support::Folders() + "program/script/fuzz.lua";
    if (nul != std::string_view::npos) {
        const std::string_view source = body.substr(nul + 1);
        fuzz_support::WriteFile("program/script/fuzz.lua", reinterpret_cast<const uint8_t*>(source.data()),
                                source.size());
    } else {
        platform::os::DeleteFileAt(source_path);
    }
    const qs::script_chunk_t chunk = qs::ReadScriptChunk("script\\fuzz.scb");
    // A refused chunk is never handed to Lua's compiler (it would trust it).
    if (chunk.found && chunk.refusal == nullptr) {
        qs::LoadChunk(state, reinterpret_cast<const char*>(chunk.bytes.get()), chunk.size, "=fuzz", false);
        lua_settop(state, 0);
    }

    const size_t step = 1 + name.size() % 16;
    CallLoader(state, "loadstring", body, step);
    CallLoader(state, "load", body, step);
    lua_gc(state, LUA_GCSTEP, 0);
    return 0;
}
