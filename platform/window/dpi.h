// The dots per inch the desktop gives a screen, for the text and pages that the game
// scales by the screen's DPI as the desktop asks (96 is 100 %). Main thread only.
#pragma once

#include <cstdint>

namespace platform::window {

// The screen's DPI, from the first source that tells one:
// 1. the desktop's chosen DPI (on X, the resource "Xft.dpi"), as it stands;
// 2. the toolkit's scale ($GDK_SCALE times $GDK_DPI_SCALE, each 1 when unset) times 96,
//    when either is set;
// 3. the screen's size: its pixels over its inches, to the nearest quarter step of 96
//    (a desktop offers its scales in quarters) and never below 96, so that a screen
//    a little denser or sparser than the standard keeps 100 %.
// False when none tells (no video, or a screen that does not give its size).
bool ScreenDpi(int monitor, uint32_t* dpi_x, uint32_t* dpi_y);

namespace detail {
// Source 3's rounding of a measured DPI.
uint32_t DpiOfScreenSize(float measured);
}  // namespace detail

}  // namespace platform::window
