#include "battle/system/guide_script.h"

#include <string>

#include "battle/system/script_api.h"

namespace quenlow::battle {

namespace {

bool bool_arg(lua_State* L, int index) {
    return lua_toboolean(L, index) != 0;
}

int push_text(lua_State* L, const counted_string_t& text) {
    const std::string s = text.to_std_string();
    lua_pushlstring(L, s.data(), s.size());
    return 1;
}

int set_operation_guide(lua_State* L) {
    const auto& slot = guide_script_services().set_operation_guide;
    if (slot) slot(bool_arg(L, 1), static_cast<float>(lua_tonumber(L, 2)), lua_tonumber(L, 3));
    return 0;
}

int is_operation_guide(lua_State* L) {
    const auto& slot = guide_script_services().operation_guide_showing;
    return push_script_bool(L, slot && slot());
}

// Numbers below 1000 are key-configuration entries; from 1000 they are actions
// (offset by 642) asked with the script's mode and cut, from 2000 actions (offset by
// 1642) with their companions named by keys.
int get_input_key_text(lua_State* L) {
    const guide_script_services_t& services = guide_script_services();
    const int32_t n = script_int(L, 1);
    const int32_t type = script_int(L, 2);
    if (n < 1000) {
        if (!services.key_config_text) return push_text(L, {});
        const int32_t device = type == 2 ? 1 : type == 3 ? 2 : 255;
        // No device names no key: the empty string, which a script can join to others.
        return push_text(L, services.key_config_text(device, n));
    }
    if (!services.input_key_text) return push_text(L, {});
    if (n < 2000)
        return push_text(L, services.input_key_text(n - 642, type, bool_arg(L, 3) ? 0 : 2, bool_arg(L, 4)));
    return push_text(L, services.input_key_text(n - 1642, type, 2, false));
}

}  // namespace

guide_script_services_t& guide_script_services() {
    static guide_script_services_t services;
    return services;
}

const luaL_Reg* guide_script_functions() {
    static const luaL_Reg functions[] = {
        {"_BTL_SetOperationGuide", set_operation_guide},
        {"BTL_IsOperationGuide", is_operation_guide},
        {"_BTL_GetInputKeyText", get_input_key_text},
        {nullptr, nullptr},
    };
    return functions;
}

}  // namespace quenlow::battle
