#include "app/shell_script_functions.h"

#include <lua.hpp>

#include "app/login_params.h"
#include "app/settings_sheet.h"
#include "battle/system/script_api.h"

namespace quenlow::app {

namespace shell_script_functions_local {

int OpenConfig(lua_State*) {
    OpenSettingsSheet(41012);
    return 0;
}

// With a key the first value under it; with nil the next one under the previous key.
int GetLoginParam(lua_State* state) {
    const char* key = lua_isnil(state, 1) ? nullptr : lua_tostring(state, 1);
    if (const char* value = FindLoginParam(key))
        lua_pushstring(state, value);
    else
        lua_pushnil(state);
    return 1;
}

int IsLogin(lua_State* state) {
    lua_pushboolean(state, loggedIn ? 1 : 0);
    return 1;
}

}  // namespace shell_script_functions_local

void InstallShellScriptFunctions() {
    namespace l = shell_script_functions_local;
    static const luaL_Reg functions[] = {{"_OpenConfig", l::OpenConfig},
                                         {"_GetLoginParam", l::GetLoginParam},
                                         {"IsLogin", l::IsLogin},
                                         {nullptr, nullptr}};
    battle::add_script_functions(functions);
}

}  // namespace quenlow::app
