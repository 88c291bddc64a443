// The scene's choice: the script function `_select` shows a list of texts in a menu
// of the widget framework, the script waits while it is open, and the player's
// answer is left in the game variables "Result" and "Code" (the item's index, -1
// for a cancel) for the script's next step; `GetVar` reads a game variable.
//
// This is the least of the scene player's choices that the sample game needs: no
// item marks, hotkeys, history or backlog yet. Main thread only.
#pragma once

struct lua_State;
struct luaL_Reg;

namespace quenlow::scenario {

// The bodies of `_select` and `GetVar`, handed to the script interface's registration.
const luaL_Reg* ChoiceScriptFunctions();
// Lays the open choice out and gives it the frame's input; true while a choice is
// open (the script does not step then).
bool StepChoice();
// Closes the open choice without an answer (the scene's teardown).
void CloseChoice();

}  // namespace quenlow::scenario
