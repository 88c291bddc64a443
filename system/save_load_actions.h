// The actions around saving: saving to and loading from a slot with the question,
// the voices or sounds and the closing notice; the quick save and quick load and
// the menu bar's slot commands; opening the save and load screens.
//
// The questions are the game's own message boxes over the frozen screen; they are
// not modal, so an action returns at once and ends in the box's answer. The result
// of a save or load reaches the caller's callback: -1 when the player answered
// anything but Yes, else the result of SaveGameData or LoadGameData. Main thread
// only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quenlow::system {

using saveload_callback_t = std::function<void(int32_t result)>;

// Yes and No, no cancel sound of the box's own (the actions play theirs).
inline constexpr uint32_t kSilentYesNo = 0x10000004u;
inline constexpr uint32_t kBoxOk = 0x0u;
inline constexpr uint32_t kBoxYesNo = 0x4u;
inline constexpr int32_t kSaveAnswerYes = 6;

// What the actions use of the overlay and the shell; the system menus install them
// at start-up, tests install fakes. An empty box opener answers No at once.
struct save_action_hooks_t {
    // Opens a message box (Shift-JIS texts) whose answer goes to the handler.
    std::function<void(bool nested, const std::string& text, const std::string& caption, uint32_t type,
                       std::function<void(int32_t)> answer)>
        open_box;
    // The scripts' voice for a moment, else the fallback sound; true when a script played.
    std::function<bool(const char* name, const char* fallback)> system_voice;
    std::function<void(const char* name)> play_sound;
    // Marks the open top-level menus as ended by an interruption.
    std::function<void()> mark_interrupted;
    // Restarts the scenario at the start-up script's "restart" label (posted).
    std::function<void()> restart_scenario;
};
save_action_hooks_t& SaveActionHooks();

// Saves the slot, asking first when ask >= 0 and a manual slot would be overwritten.
void SaveAndNotify(int32_t slot, uint32_t command, bool nested, int32_t ask, int32_t notice,
                   saveload_callback_t callback);
// Loads the slot, asking first when ask >= 0 and the slot is a manual one (even empty).
void LoadAndNotify(int32_t slot, uint32_t command, bool nested, int32_t ask, int32_t notice,
                   saveload_callback_t callback);

// The program's title for the questions' captions (Shift-JIS).
std::string ProgramCaption();
// A UTF-8 literal as the game's Shift-JIS.
std::string ShiftJis(const char* utf8);

}  // namespace quenlow::system
