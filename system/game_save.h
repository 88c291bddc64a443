// Saving and loading the game.
//
// The game saves the state of its last save point, not of the moment a slot is
// chosen: a save point (BuildGameSave) fills one of the two save images with the
// game variables, the scenario position and the player's data, and may at once
// write it to the auto-save ring (kind 0) or the interrupt slot (kind 1). A slot
// chosen later stores the image as it stood (SaveGameData). Loading tears the
// running game down, restores variables and data and restarts the scenario at the
// saved label (LoadGameData).
//
// The save and load commands are the menu bar's ids: 40400 + slot saves, 40200 +
// slot loads (slots 0 to 110). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quenlow::system {

// Results of SaveGameData, BuildGameSave and LoadGameData.
enum save_result_t : int32_t {
    kSaveDone = 0,
    kLoadUnreadable = 1,  // load: the file could not be read; the game runs on untouched
    kSaveUnwritable = 2,  // save: the file could not be written
    kSaveBroken = 3,      // build: no document; load: the game was torn down and not restored
    kSaveUnknownCommand = 4,
    kSaveDeclined = 5,  // the player did not want to overwrite
};

inline constexpr uint32_t kLoadCommandFirst = 40200;
inline constexpr uint32_t kSaveCommandFirst = 40400;

// A save point. With a title the header and the variables are rebuilt (a title
// starting with "*" or empty keeps the image's title; an empty label takes the
// running script's); without one only the document is replaced.
int32_t BuildGameSave(const char* title, const char* label, bool write, bool notify, bool force,
                      int32_t kind);
// Writes the image of the command's slot. Without force a present manual slot is
// asked about (notify) or refused (5).
int32_t SaveGameData(uint32_t command, bool notify, bool force);
int32_t LoadGameData(uint32_t command, bool notify);
// Brings the latest auto-save slot up to date from the slot table.
void FindLatestAutoSave();

// The menu bar's and the quick commands (save_load_actions.cpp): a save command
// saves, a load command loads, each through the game's question (ask >= 0) and
// notice boxes; true for a load command. Anything else plays "se003".
bool OnSaveLoadCommand(uint32_t command, int32_t ask, int32_t notice);
// The text of the box that reports a failed save (UTF-8).
const char* SaveFailedText();
// Slot 0 holds a save.
bool QuickSaveExists();

// The state of the auto-save ring and the last load (tests and the start).
struct save_state_t {
    int32_t latest_auto_slot = -1;
    int32_t last_loaded_slot = -2;
    double last_load_time = 0.0;
};
save_state_t& SaveState();

// What saving needs of the shell: its message boxes (UTF-8 texts, Win32 styles and
// answers) inside its dialog guard, and its system sounds. Installed at start-up;
// without them every box answers OK and no sound plays.
struct save_shell_t {
    std::function<int(const std::string& text, const std::string& title, uint32_t style)> message_box;
    std::function<void(const char* name)> play_system_sound;
};
save_shell_t& SaveShell();

// The script function `_save`(title, label, write) and the save services the
// battle, the scene and the scripts call; installed at start-up.
void InstallSaveServices();

}  // namespace quenlow::system
