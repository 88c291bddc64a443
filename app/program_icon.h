// The program's own icon (icon 100): drawn by the sample's art as "bmp\icon.png" of the
// program folder, and worn by the main window, the launcher and the dialogs and shown
// in the about box. Without the picture the desktop's default icon shows.
#pragma once

namespace quenlow::app {

inline constexpr int kIconProgram = 100;

// Reads the picture and hands it to the window layer as the program's icon, for every
// window made from then on. Start-up calls it before any window of the game's opens.
void InstallProgramIcon();

}  // namespace quenlow::app
