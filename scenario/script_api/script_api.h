// The scene family of script functions: the game, global and memory variables, and
// the functions that build a scene (text, names, pages, fonts, frames, layers,
// waits, music, sounds and the system flags). Each follows the interface's shape:
// the registration has checked the arguments; a body converts them (a nil string
// reaches the operations as the empty text), calls one operation and pushes its
// result. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct luaL_Reg;

namespace quenlow::scenario {

const luaL_Reg* VariableScriptFunctions();
const luaL_Reg* SceneScriptFunctions();

// Puts the current value of a memory variable (null: every one) into the system data
// kept across saves; installed by the save slots (nothing is written until then).
inline std::function<bool(const char* name)> store_memory_variables;

// A Live2D reaction of the scene: 1 eyes follow the cursor, 2 a touch area, 3 an idle
// line. Texts are bounded like the fields that keep them.
struct L2DReaction {
    std::string layer;
    int32_t kind = 0;
    bool enabled = true;  // a touch area answers clicks only while it is on
    double value = 0.0;   // kind 1
    std::string area, motion, voices;
    double countdown = 0.0, period = 0.0;  // kind 3
};
std::vector<L2DReaction>& L2DReactions();

// `text` cut on a character boundary to fit a field of `field` bytes (the terminator
// included); a cut text is logged with the function's name.
std::string BoundedText(const char* function, const char* text, size_t field);

}  // namespace quenlow::scenario
