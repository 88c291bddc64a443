// DPI of a monitor or window.
//
// The window layer knows monitors and windows; the game installs the desktop's
// answer at start-up, and until a provider is installed every query answers the
// standard 96 dots per inch. A window is the window layer's own; a monitor is the
// window layer's screen index plus one (null: none).
#pragma once

#include <cstdint>

// Answers the DPI of a monitor (when not null) or else of a window (null: the
// primary screen); returns false when it cannot tell.
using DpiProvider = bool (*)(void* monitor, void* window, uint32_t* dpi_x, uint32_t* dpi_y);
// Returns the provider it replaces; null restores the default.
DpiProvider SetDpiProvider(DpiProvider provider);

// The horizontal and vertical DPI; 96 and 96 when nothing better is known.
void GetDpiForMonitorOrWindow(void* monitor, void* window, uint32_t* dpi_x, uint32_t* dpi_y);
// The DPI of the window's monitor divided by 96.
void GetWindowDpiScale(void* window, float* scale_x, float* scale_y);
