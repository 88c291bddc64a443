// The bracket around modal dialogs and the shell's small dialogs.
//
// EnableDialogBox(true) before a modal dialog or message box and (false) after it
// pause the game while the outermost dialog is open and mark dialog mode, in which
// the frame advances by 0; the calls nest. The previous-run notice and the
// screen-mode failure dialog are shown with the window layer's dialogs.
#pragma once

#include <cstdint>

namespace quenlow::app {

// S_OK (0) for the outermost call, S_FALSE (1) for a nested one (logged as a warning).
uint32_t EnableDialogBox(bool enable);

// The notice that the previous run did not end cleanly: 1 start the game (writes
// "SafetyQuit" = 0 first), 2 back to the desktop.
int ShowPreviousRunNotice();
// The failure of a screen-mode switch; `to_windowed` when the switch to windowed
// failed. 1 resume without switching, 7 quit the game.
int ShowModeSwitchFailure(bool to_windowed);

}  // namespace quenlow::app
