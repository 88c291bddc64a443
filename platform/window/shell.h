// Opening a document, a folder or a web page with the user's own programs.
#pragma once

#include <string>

namespace platform::window {

// Opens a URL ("http://...", "mailto:...") or a local path (UTF-8) with the desktop's
// handler. False when it cannot, and always in a headless run, where nobody would
// see it (logged to the debug output).
bool OpenWithShell(const std::string& target);

}  // namespace platform::window
