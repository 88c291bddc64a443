// The settings the menu framework reads ("BalloonEnable", "BalloonTime",
// "WheelEnable", "CursorAutoMove" under the key "main"). The shell's settings reader
// writes them at start-up and whenever the settings dialog changed them; until then
// they hold their built-in defaults.
#pragma once

#include <cstdint>

namespace menu2::settings {

inline int32_t balloon_enable = 1;
// Milliseconds before a menu balloon shows; negative: at once.
inline int32_t balloon_time = 500;
inline int32_t wheel_enable = 1;
inline int32_t cursor_auto_move = 1;

}  // namespace menu2::settings
