/*
 * Gives the answers of a desktop known only through SDL, and picks which desktop answers. Most
 * questions return false, zero or an empty value, and requests do nothing, so a derived desktop
 * overrides just what its server can tell.
 */
#include "platform/window/desktop/desktop.h"

#include <SDL.h>

#include "platform/window/desktop/x11.h"
#include "platform/window/desktop/x11_desktop.h"

namespace platform::window::desktop {

bool desktop_t::ManagerPlacesWhereMade(SDL_Window*) const {
    return false;
}

bool desktop_t::ScreenOrigin(SDL_Window* native, int* x, int* y) const {
    SDL_GetWindowPosition(native, x, y);
    return true;
}

bool desktop_t::FrameOrigin(SDL_Window*, int*, int*) const {
    return false;
}

bool desktop_t::FrameBeforeMapping(SDL_Window*, frame_extents_t*, int) const {
    return false;
}

bool desktop_t::TellsPointer() const {
    return false;
}

void desktop_t::ClearIcon(SDL_Window*) const {}

double desktop_t::FontDpi() const {
    return 0.0;
}

char32_t desktop_t::DigitRowCharacter(int) const {
    return 0;
}

void desktop_t::ForgetKeyboard() const {}

void desktop_t::WatchLoss(lost_resource_t) const {}

void desktop_t::EndOnConnectionLoss(void (*)(bool), bool) const {}

native_t desktop_t::NativeOf(SDL_Window*) const {
    return {};
}

void desktop_t::WatchConnection(void*) const {}

unsigned long desktop_t::DestroyedWindow(const SDL_SysWMmsg*) const {
    return 0;
}

bool desktop_t::WindowExists(const native_t&) const {
    // True although nothing is asked: with no server to ask, a window must not be taken for
    // destroyed.
    return true;
}

void desktop_t::PutBackUnmapped(const native_t&) const {}

void desktop_t::Sync(void*) const {}

bool desktop_t::ConnectionLost() const {
    return false;
}

bool desktop_t::ConnectionLost(void*) const {
    return false;
}

std::unique_ptr<tray_icon_t> desktop_t::OpenTrayIcon(std::string, tray_icon_t::square_t) const {
    // Both arguments are dropped, and the caller has to expect null.
    return nullptr;
}

bool desktop_t::HostsPages() const {
    return false;
}

void desktop_t::KeepToolkitConnection(void*) const {}

const desktop_t& Desktop() {
    static const desktop_t sdl_only;
    // The driver is asked on each call, so the answer follows a change of video driver; a
    // reference kept across one may name the wrong desktop.
    return x11::VideoIsX11() ? X11Desktop() : sdl_only;
}

}  // namespace platform::window::desktop
