// The in-game settings sheet "環境設定" (F7 to F11, the menu bar, `_OpenConfig`): five
// tabs, one page at a time; the last tab shown is kept for the next opening.
#pragma once

#include <cstdint>

namespace quenlow::app {

// Opens the sheet modally at the page of the command (41011 to 41015); another
// command keeps the last tab.
void OpenSettingsSheet(uint32_t command);

}  // namespace quenlow::app
