// The shell's side of the top-level menus (system menu, message boxes): posting to
// the main window, its input queue, the window mode, the platform's own box while
// the program ends, and the scenario restart of "back to the title".
#pragma once

namespace quenlow::app {

void InstallToplevelShell();

}  // namespace quenlow::app
