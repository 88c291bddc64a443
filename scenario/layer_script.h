// The script functions of the scene's layers: `_layer` (a picture or colour layer)
// and `_effect` (layer actions), handed to the script interface's registration.
#pragma once

struct luaL_Reg;

namespace quenlow::scenario {

const luaL_Reg* LayerScriptFunctions();

}  // namespace quenlow::scenario
