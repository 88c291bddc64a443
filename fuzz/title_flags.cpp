// The title's flag file: read by LoadTitleFlagData through the title service, which
// descrambles it, marks every name it holds and writes it back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <lua.hpp>

#include "fuzz/fuzz_support.h"
#include "scenario/script_api/title_services.h"
#include "system/title/title_extras.h"
#include "system/title/title_link.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace sc = quenlow::scenario;
    fuzz_support::Folders();
    fuzz_support::WriteFile("documents/HalvessaWorks/ostralim_20_trial/save/save950.dat", data, size);
    quenlow::system::title::InstallTitle();
    sc::title_tables_t& t = sc::TitleTables();
    t = {};
    t.names = {"a+b", "c", "1+2+3+4+5+6+7+8+9", "*x+d"};
    t.scramble_code = 0x01000193u;
    lua_State* lua = luaL_newstate();
    for (const luaL_Reg* r = sc::TitleScriptFunctions(); r->name; ++r) {
        if (std::strcmp(r->name, "LoadTitleFlagData") != 0) continue;
        lua_pushcfunction(lua, r->func);
        lua_pushnumber(lua, 950);
        lua_pcall(lua, 1, 1, 0);
    }
    lua_close(lua);
    quenlow::system::title::FindFlag("d");
    return 0;
}
