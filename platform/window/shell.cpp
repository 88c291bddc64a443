/*
 * Two ways out to the user's own programs. OpenWithShell turns its target into an address with
 * DesktopAddress and gives that to SDL, while OpenWebAddress starts the opener process itself and
 * takes only web addresses. Both refuse in a headless run before anything is started, and log the
 * target.
 */
#include "platform/window/shell.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "platform/os/debug_output.h"
#include "platform/os/folders.h"
#include "platform/window/window.h"
#include "platform/window/windowing.h"

extern char** environ;

namespace platform::window {

std::string DesktopAddress(const std::string& target) {
    // A colon marks a URL, so "mailto:a" passes unchanged, but a leading slash wins: "/tmp/a:b" is
    // still a path. The first character is read only once a colon was found, so an empty target is
    // never indexed.
    if (target.find(':') != std::string::npos && target[0] != '/') return target;
    // The desktop's opener is another program: it gets the folder's own path, in a
    // file address whose bytes outside the plain letters are escaped.
    const std::string path = os::RealPath(target);
    std::string url = "file://";
    for (const char c : path) {
        // Plain char may be negative, and would then print as more than two hex digits. As a byte,
        // a UTF-8 "é" gives "%C3%A9".
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            url += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            url += escaped;
        }
    }
    return url;
}

bool OpenWithShell(const std::string& target) {
    if (target.empty()) return false;
    if (IsHeadless()) {
        os::DebugOutput(("OpenWithShell: not opened without a display: " + target + "\n").c_str());
        return false;
    }
    const std::string url = DesktopAddress(target);
    if (SDL_OpenURL(url.c_str()) != 0) {
        os::DebugOutput(("OpenWithShell: " + target + ": " + SDL_GetError() + "\n").c_str());
        return false;
    }
    return true;
}

bool OpenWebAddress(const std::string& address) {
    const bool web = address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
    if (!web) return false;
    if (IsHeadless()) {
        os::DebugOutput(("OpenWebAddress: not opened without a display: " + address + "\n").c_str());
        return false;
    }
    std::string program = "xdg-open", argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // Zero means only that the opener started; its own exit status is not looked at.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        os::DebugOutput(("OpenWebAddress: xdg-open cannot start for " + address + "\n").c_str());
        return false;
    }
    // The opener ends soon; a waiting thread keeps it from lingering as a zombie.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

}  // namespace platform::window
