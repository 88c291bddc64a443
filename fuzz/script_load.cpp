// Script loading: a chunk from a file or a script's loadstring is compiled in the
// scripts' own environment (precompiled chunks refused, as for every chunk outside
// the game's archives).
#include <cstddef>
#include <cstdint>
#include <lua.hpp>

#include "engine/script/script_sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static lua_State* state = [] {
        lua_State* made = luaL_newstate();
        quenlow::script::OpenScriptSandbox(made);
        return made;
    }();
    quenlow::script::LoadChunk(state, reinterpret_cast<const char*>(data), size, "=fuzz", false);
    lua_settop(state, 0);
    lua_gc(state, LUA_GCSTEP, 0);
    return 0;
}
