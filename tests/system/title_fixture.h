// What the title tests share: calling a title script function by name.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <lua.hpp>
#include <vector>

#include "scenario/script_api/title_services.h"

namespace title_fixture {

// A title script function by name, called with numbers; its boolean answer (false
// for none).
inline bool CallTitleFunction(const char* name, std::vector<double> numbers = {}) {
    lua_State* lua = luaL_newstate();
    lua_CFunction function = nullptr;
    for (const luaL_Reg* r = quenlow::scenario::TitleScriptFunctions(); r->name; ++r)
        if (std::strcmp(r->name, name) == 0) function = r->func;
    EXPECT_NE(function, nullptr) << name;
    lua_pushcfunction(lua, function);
    for (const double n : numbers) lua_pushnumber(lua, n);
    const bool ok = lua_pcall(lua, static_cast<int>(numbers.size()), 1, 0) == 0;
    const bool answer = ok && lua_toboolean(lua, -1) != 0;
    lua_close(lua);
    return answer;
}

}  // namespace title_fixture
