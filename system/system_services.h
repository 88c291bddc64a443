// What the application shell uses of the system menus and the save slots: the
// save and load commands, the quit and back-to-title questions, the system menu
// toggle, the states that grey the menu bar, and the interrupt save's recovery.
//
// The save slots are real (game_save.h, save_slot_table.h, save_slot_files.h). The
// system menus are not part of the program yet. Until they are, these bodies do the
// least that keeps the shell's commands sound: nothing is open, and the quit
// confirmation is taken as confirmed at once (so closing the window ends the game).
// Main thread only.
#pragma once

#include <cstdint>

#include "graphics/shell_services.h"
#include "system/game_save.h"
#include "system/save_slot_files.h"
#include "system/save_slot_table.h"

namespace quenlow::system {

// The count of open top-level (system) menus; non-zero means an overlay is open.
inline int32_t openTopLevelMenus = 0;

// Opens the game's quit confirmation; a confirmation posts 0x40a (quit at once).
inline void AskQuit() {
    if (app::shell_services) app::shell_services->PostMainWindowMessage(0x40a, 0, 0);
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
    return false;
}

}  // namespace quenlow::system
