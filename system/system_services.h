// What the application shell uses of the system menus and the save slots: the
// save and load commands, the quit and back-to-title questions, the system menu
// toggle, the states that grey the menu bar, and the interrupt save's recovery.
//
// The save slots are real (game_save.h, save_slot_table.h, save_slot_files.h). The
// system menus are not part of the program yet. Until they are, these bodies do the
// least that keeps the shell's commands sound: nothing is open, and the quit
// confirmation is a plain message box the shell asks. Main thread only.
#pragma once

#include <cstdint>

#include "graphics/shell_services.h"
#include "system/game_save.h"
#include "system/save_slot_files.h"
#include "system/save_slot_table.h"

namespace quenlow::system {

// The count of open top-level (system) menus; non-zero means an overlay is open.
inline int32_t openTopLevelMenus = 0;

// On while the quit confirmation is open.
inline bool quit_box_open = false;

// Opens the game's quit confirmation (one at a time); Yes posts 0x40a (quit at once).
inline void AskQuit() {
    if (quit_box_open || !app::shell_services) return;
    constexpr const char* kQuitQuestion =  // "本当に終了してもよろしいですか？" in Shift-JIS
        "\x96\x7b\x93\x96\x82\xc9\x8f\x49\x97\xb9\x82\xb5\x82\xc4\x82\xe0\x82\xe6\x82\xeb\x82\xb5"
        "\x82\xa2\x82\xc5\x82\xb7\x82\xa9\x81\x48";
    constexpr uint32_t kYesNo = 0x4;
    constexpr int kYes = 6;
    quit_box_open = true;
    const int answer = app::shell_services->AskQuestion(kQuitQuestion, kYesNo);
    quit_box_open = false;
    if (answer == kYes) app::shell_services->PostMainWindowMessage(0x40a, 0, 0);
}
inline void AskBackToTitle() {}
inline bool IsSaveLoadMenuOpen() {
    return false;
}
inline bool CanToggleSystemMenu() {
    return false;
}
// Opens or closes the system menu; true when it opened.
inline bool ToggleSystemMenu() {
    return false;
}
inline bool IsSystemMessageBoxOpen() {
    return false;
}
inline bool IsQuitConfirmationOpen() {
    return quit_box_open;
}

}  // namespace quenlow::system
