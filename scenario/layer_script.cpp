/*
 * Unpacks the Lua arguments of the two layer functions and passes them to the layer commands;
 * neither returns a value to the script.
 */
#include "scenario/layer_script.h"

#include <lua.hpp>

#include "battle/system/script_api.h"
#include "scenario/layers/layer_commands.h"
#include "scenario/script_api/title_services.h"

namespace quenlow::scenario {

namespace {

// Each channel taken modulo 256.
uint32_t Argb(int32_t alpha, int32_t red, int32_t green, int32_t blue) {
    // The unsigned cast makes negative values wrap too: -1 becomes 255 and 256 becomes 0.
    auto byte = [](int32_t v) { return static_cast<uint32_t>(v) & 0xFFu; };
    return byte(alpha) << 24 | byte(red) << 16 | byte(green) << 8 | byte(blue);
}

// Lua gives 0 for a missing or non-numeric argument, so omitted sizes arrive as 0.
float Number(lua_State* state, int index) {
    return static_cast<float>(lua_tonumber(state, index));
}

// _layer(picture, layer, alpha, red, green, blue, priority, w, h)
int Layer(lua_State* state) {
    using battle::script_int;
    MarkSeenForTitle(battle::script_text(state, 1));
    ShowPicture(battle::script_text(state, 1), battle::script_text(state, 2),
                Argb(script_int(state, 3), script_int(state, 4), script_int(state, 5), script_int(state, 6)),
                script_int(state, 7), Number(state, 8), Number(state, 9));
    return 0;
}

// _effect(type, x, y, alpha, red, green, blue, name, duration, ease)
int Effect(lua_State* state) {
    using battle::script_int;
    // The script's order differs from the command's: the ease, argument 10, goes ahead of x and y,
    // and the duration comes last.
    AddLayerAction(script_int(state, 1), script_int(state, 4), script_int(state, 5), script_int(state, 6),
                   script_int(state, 7), battle::script_text(state, 8), script_int(state, 10),
                   Number(state, 2), Number(state, 3), lua_tonumber(state, 9));
    return 0;
}

}  // namespace

const luaL_Reg* LayerScriptFunctions() {
    // Static, so the returned pointer stays valid; the null pair ends the list for Lua.
    static const luaL_Reg functions[] = {{"_layer", Layer}, {"_effect", Effect}, {nullptr, nullptr}};
    return functions;
}

}  // namespace quenlow::scenario
