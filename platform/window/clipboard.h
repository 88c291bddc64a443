// The clipboard.
//
// The game puts plain text there for support mails: the bytes of the game's own
// text (Shift-JIS, ending in a zero byte) as the system's CF_TEXT keeps them. The
// layer keeps those bytes as given, so the program (and its tests) can read back
// exactly what was put, and hands the desktop the same text as UTF-8 when a display
// is there. Main thread only.
#pragma once

#include <string>

namespace platform::window {

// Replaces the clipboard's content (empty bytes: an emptied clipboard).
void SetClipboardBytes(const std::string& bytes);
// What the game last put on the clipboard.
const std::string& ClipboardBytes();

}  // namespace platform::window
