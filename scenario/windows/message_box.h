// The message box of the scripts: a script window listing the lines of a message
// over the scene. The text is split into lines at CR, LF and "/"; a line starting
// with "*" is a highlighted heading, one starting with "+" carries the owner's mark
// (the marker is not shown). The whole text, less its "{...}" parts, goes into the
// backlog as one entry. Deciding, cancelling, Down on the last line or the wheel
// downwards close the box (not while the backlog is open or its lock runs); Up on the
// first line, Page Up or the wheel upwards open the backlog.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace quenlow::scenario {

class ScriptWindow;

// Opens a box with the text; `modal` keeps the pointer from other windows, otherwise
// the box takes no cursor. `y` is the text area's top in client pixels (centred when
// ScriptWindow::kAuto). The window that was first in the window list becomes active
// again when the box closes. Null when the window cannot be made.
ScriptWindow* ShowMessageBox(const std::string& text, bool modal, int32_t y);
// The box's owner callback in the script-window convention.
int32_t MessageBoxCallback(ScriptWindow* window, int32_t code, intptr_t parameter, void* user);
// Closes every open box (the game's teardown).
void CloseMessageBoxes();

}  // namespace quenlow::scenario
