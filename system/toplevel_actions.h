// Opening, closing and querying the top-level menus, and the questions the window
// commands ask: back to the title and quitting. Main thread only.
#pragma once

namespace quenlow::system {

// False while a system menu is open; otherwise opens one.
bool OpenSystemMenu();
// Closes the system menu (and the menus opened from it) when one is open, else
// opens it when allowed; true when something opened or closed.
bool ToggleSystemMenu();
// With no system menu open: unless the application is ending. With one open: unless
// another menu opened from it (a save or load screen, a box) is open.
bool CanToggleSystemMenu();
// Closes, front first, every open menu opened from the system menu (the system menu
// too); true when one was closed.
bool CloseNestedMenus(bool interrupted);
// Closes every open top-level menu as interrupted.
void CloseAllToplevelMenus();

// Asks whether to return to the title; Yes restarts the scenario at "restart".
void AskReturnToTitle();
// Asks whether to quit (one question at a time); Yes quits, after the scripts'
// voice when one plays.
void AskQuit();

bool IsSystemMenuOpen();
bool IsQuitBoxOpen();
// Some message box of the game is open.
bool IsSystemMessageBoxOpen();

// Lets the scene cores see the open menus (they stand still under them).
void InstallToplevelServices();

}  // namespace quenlow::system
