// Opening a document, a folder or a web page with the user's own programs.
#pragma once

#include <string>

namespace platform::window {

// Opens a URL ("http://...", "mailto:...") or a local path (UTF-8) with the desktop's
// handler. False when it cannot, and always in a headless run, where nobody would
// see it (logged to the debug output).
bool OpenWithShell(const std::string& target);
// What OpenWithShell hands the desktop: a URL as it is; a local path (UTF-8) as a
// "file://" address of its real path (os::RealPath), its bytes escaped as a URL's.
std::string DesktopAddress(const std::string& target);
// Opens an http or https address in the user's browser: "xdg-open" is started with the
// address as its one argument (no shell reads it) and reaped when it ends. False for
// any other address, when the opener cannot start, and in a headless run.
bool OpenWebAddress(const std::string& address);

}  // namespace platform::window
