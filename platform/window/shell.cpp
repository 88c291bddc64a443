#include "platform/window/shell.h"

#include <SDL.h>

#include "platform/os/debug_output.h"
#include "platform/window/window.h"

namespace platform::window {

bool OpenWithShell(const std::string& target) {
    if (target.empty()) return false;
    if (IsHeadless()) {
        os::DebugOutput(("OpenWithShell: not opened without a display: " + target + "\n").c_str());
        return false;
    }
    std::string url = target;
    if (url.find(':') == std::string::npos || url[0] == '/') url = "file://" + url;
    if (SDL_OpenURL(url.c_str()) != 0) {
        os::DebugOutput(("OpenWithShell: " + target + ": " + SDL_GetError() + "\n").c_str());
        return false;
    }
    return true;
}

}  // namespace platform::window
