// The scene's choice: `_param` adds items with their marks, codes and help, and
// `_select` shows them (with up to sixteen plain texts of its own) in a script window
// over the scene, above the message text; the script waits while it is open. The answer is left in the
// game variables "Result" (the item's index, -1 for a cancel) and "Code" (the item's
// code), appended to the choice history, marked as taken (save 901) and recorded in
// the backlog. Items may carry a hotkey: its letter chooses the item when pressed
// (a key held while the choice opens must be released first).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct lua_State;
struct luaL_Reg;

namespace quenlow::scenario {

// An item text with its leading marks read: "!" the cursor starts here, "&" a hotkey
// ("+" shown, the default, or "-" hidden, then the character), "*" disabled, "+" the
// owner's flag 4, "@" drawn in the marked colour (flag 0x10).
struct choice_item_t {
    std::string text;     // " %s " or " %s(%c) "
    uint32_t flags = 0;   // 8 disabled, 4, 0x10
    int32_t colour = -1;  // -1: the menu's own
    int32_t hotkey = 0;   // the virtual key (upper-case letter or digit); 0 none
    bool hotkey_shown = false;
    bool start_here = false;
};
choice_item_t ParseChoiceItem(const std::string& text, bool choice_menu);

// The answers {result, code} given since the last save point, in order.
std::vector<std::pair<int32_t, int32_t>>& ChoiceHistory();
// An answer of a choice or a link set: into the history and the save's resume record.
void RecordChoiceAnswer(int32_t result, int32_t code);
// The next recorded answer while a load replays (none when used up); the replay
// position moves on either way.
std::optional<std::pair<int32_t, int32_t>> NextReplayedAnswer();

// The bodies of `_select`, `_param` and `GetVar`, handed to the script interface.
const luaL_Reg* ChoiceScriptFunctions();
// Places the menu being filled or shown: above the message window's text, at the
// anchor the scene gave it.
void LayoutChoiceMenu();
// True while a choice is open (the script does not step then); the script windows'
// frame pass gives it the input.
bool StepChoice();
// True while a choice is shown.
bool ChoiceActive();
// Closes the open choice without an answer (the scene's teardown).
void CloseChoice();

}  // namespace quenlow::scenario
