// Further families of scene script functions, handed to the game's script interface
// at the scene player's start: the look of texts and choice menus (with the running
// scene's cancel label) and the particle scene behind the pictures. The online, title
// and effect test families are declared with their services (online_services.h,
// title_services.h, effect_test_services.h).
#pragma once

#include <string>

struct lua_State;
struct luaL_Reg;

namespace quenlow::scenario {

// A checked string argument of a body; nil is the empty text.
std::string ArgumentText(lua_State* state, int index);

const luaL_Reg* LookScriptFunctions();
const luaL_Reg* ParticleScriptFunctions();

}  // namespace quenlow::scenario
