#include "app/shell_script_functions.h"

#include <cstring>
#include <lua.hpp>

#include "app/login_params.h"
#include "app/settings_sheet.h"
#include "app/update_check.h"
#include "battle/system/script_api.h"
#include "olib/http_client.h"
#include "olib/url_codec.h"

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

// Base64 of the text up to its first NUL, with "+" and "/" escaped when the flag is
// true.
int EncodeBase64(lua_State* state) {
    const char* text = luaL_checkstring(state, 1);
    const std::string encoded = Base64Encode(text, std::strlen(text), lua_toboolean(state, 2) != 0);
    lua_pushlstring(state, encoded.data(), encoded.size());
    return 1;
}

// The percent-encoded text, at most 4094 characters; an escape the limit would split
// is left out whole.
int UrlEncodeText(lua_State* state) {
    constexpr size_t kLongest = 4094;
    const char* text = luaL_checkstring(state, 1);
    std::string encoded = UrlEncode(std::string_view(text, std::strlen(text)));
    if (encoded.size() > kLongest) {
        size_t cut = kLongest;
        if (encoded[cut - 1] == '%')
            cut -= 1;
        else if (encoded[cut - 2] == '%')
            cut -= 2;
        encoded.resize(cut);
    }
    lua_pushlstring(state, encoded.data(), encoded.size());
    return 1;
}

// Whether the update server offers a newer version (nothing is sent without the
// player's permission and a server).
int CheckUpdate(lua_State* state) {
    std::string reply;
    lua_pushboolean(state, QueryUpdateServer(&reply) ? 1 : 0);
    return 1;
}

}  // namespace shell_script_functions_local

void InstallShellScriptFunctions() {
    namespace l = shell_script_functions_local;
    static const luaL_Reg functions[] = {{"_OpenConfig", l::OpenConfig},
                                         {"_GetLoginParam", l::GetLoginParam},
                                         {"IsLogin", l::IsLogin},
                                         {"_EncodeBase64", l::EncodeBase64},
                                         {"_UrlEncode", l::UrlEncodeText},
                                         {"CheckUpdate", l::CheckUpdate},
                                         {nullptr, nullptr}};
    battle::add_script_functions(functions);
}

}  // namespace quenlow::app
