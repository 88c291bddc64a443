// What the application shell uses of the system menus and the save slots: the
// save and load commands, the quit and back-to-title questions, the system menu
// toggle, the states that grey the menu bar, and the interrupt save's recovery.
//
// The save slots are real (game_save.h, save_slot_table.h, save_slot_files.h); the
// system menu, the message boxes and the questions are the top-level menus
// (toplevel.h, toplevel_actions.h). Main thread only.
#pragma once

#include <cstdint>

#include "graphics/shell_services.h"
#include "system/game_save.h"
#include "system/save_load_menu.h"
#include "system/save_slot_files.h"
#include "system/save_slot_table.h"
#include "system/toplevel.h"
#include "system/toplevel_actions.h"

namespace quenlow::system {

// The quit and back-to-title questions of the window commands.
inline void AskBackToTitle() {
    AskReturnToTitle();
}
inline bool IsQuitConfirmationOpen() {
    return IsQuitBoxOpen();
}

}  // namespace quenlow::system
