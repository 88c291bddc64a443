// The main window: its creation (one per program), its placement across runs, the
// switch between windowed and full screen together with a reset of the device, the
// menu bar and the web pages it opens.
//
// The window is an ordinary captioned window with the menu bar, a borderless
// topmost window over the display in full screen, or a borderless window over the
// saved monitor rectangle. Main thread only.
#pragma once

#include <cstdint>

#include "platform/window/window.h"

namespace platform::window {
class Menu;
}

namespace quenlow::app {

inline constexpr const char* kMainWindowClass = "ostralim_20";
inline constexpr uint32_t kWindowedStyle = 0x00CA0000u;    // caption, system menu, minimise box
inline constexpr uint32_t kFullScreenStyle = 0x91000000u;  // pop-up, visible, maximised

// The saved monitor rectangle that the full-screen-window mode covers.
extern platform::window::Rect g_saved_monitor_rect;

// ---- window ---------------------------------------------------------------------------------
// Creates the main window (null when one exists already or creation fails, logged)
// and makes it the device window of the presentation parameters.
platform::window::Window* CreateMainWindow();
// Unregisters the window class and forgets the menu bar (shut-down and tests).
void ReleaseMainWindowClass();
// 0 windowed, 1 full screen, 2 full-screen window over the saved monitor rectangle.
void ApplyWindowMode(int type);
// Switches the presentation and resets the device; false on failure (the failure
// is left in `modeRequest` for the next frame).
bool ToggleScreenMode(int type);
// Full screen from a window, a window from full screen.
void SwitchScreenMode();
void SaveWindowRect();
void PlaceWindowOnSavedMonitor();
void SyncWindowWithAdapter();

// ---- geometry -------------------------------------------------------------------------------
bool AdjustWindowRectForDpi(platform::window::Rect* rect, uint32_t style, bool has_menu, uint32_t ex_style,
                            uint32_t dpi);
bool AdjustWindowRectForWindow(platform::window::Rect* rect, uint32_t style, bool has_menu,
                               uint32_t ex_style);
// Where a window of size w × h goes: the saved "WindowRect" left and top when stored,
// else centred on the primary screen, then kept inside the monitor rectangle.
void ClampIntoMonitor(int32_t* x, int32_t* y, int32_t w, int32_t h, const platform::window::Rect& monitor);
// "WindowRect" when 16 bytes of it are stored.
bool ReadSavedWindowRect(platform::window::Rect* rect);

// ---- menu bar and web pages -----------------------------------------------------------------
// The menu bar (menu 134), made on first use.
platform::window::Menu* MenuBar();
void PrepareWebLinksMenu(platform::window::Menu* menu);
// Commands 41021 to 41040: opens the page (asking first in full screen); false for
// other commands. `result` receives the message result.
bool OpenWebPageCommand(platform::window::Window* window, uint32_t message, uint32_t command, intptr_t lparam,
                        intptr_t* result);

// ---- small queries --------------------------------------------------------------------------
void CloseIme(platform::window::Window* window);

}  // namespace quenlow::app
