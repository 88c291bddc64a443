/*
 * Answers the desktop interface by handing its questions to the x11 functions, and keeps no fields
 * of its own. A call that starts from an SDL window first looks up the X11 display and window
 * behind it; a call that starts from a neutral handle or a bare connection has it cast back to the
 * X11 types. Callers reach the one const object through X11Desktop, so whatever must be remembered
 * between calls, such as a loss callback, is kept behind the x11 functions.
 */
#include "platform/window/desktop/x11_desktop.h"

#include <SDL.h>

#include "platform/window/desktop/key_layout_x11.h"
#include "platform/window/desktop/tray_x11.h"
#include "platform/window/desktop/x11.h"

namespace platform::window::desktop {

namespace {

// The interface carries a connection as void*, so the cast holds only for a pointer that began as
// an X11 display, like the one NativeOf hands out.
x11::display_t* Display(void* connection) {
    return static_cast<x11::display_t*>(connection);
}

x11::native_t X(const native_t& native) {
    return {Display(native.connection), native.id};
}

class x11_desktop_t final : public desktop_t {
public:
    bool ManagerPlacesWhereMade(SDL_Window* native) const override {
        return x11::ManagerPlacesWhereMade(x11::NativeOf(native));
    }
    // A round trip: SDL's own figure misses a window manager's moves of the frame.
    bool ScreenOrigin(SDL_Window* native, int* x, int* y) const override {
        // A window for which no X11 handle is found tests false and gets the base class's answer.
        if (const x11::native_t own = x11::NativeOf(native)) return x11::ScreenOrigin(own, x, y);
        return desktop_t::ScreenOrigin(native, x, y);
    }
    bool FrameOrigin(SDL_Window* native, int* x, int* y) const override {
        return x11::FrameOrigin(x11::NativeOf(native), x, y);
    }
    bool FrameBeforeMapping(SDL_Window* native, frame_extents_t* extents, int wait_ms) const override {
        return x11::FrameExtentsBeforeMapping(x11::NativeOf(native), extents, wait_ms);
    }
    bool TellsPointer() const override { return true; }
    void ClearIcon(SDL_Window* native) const override { x11::ClearIcon(x11::NativeOf(native)); }
    double FontDpi() const override { return x11::ResourceDpi(); }
    char32_t DigitRowCharacter(int sdl_scancode) const override {
        return x11::DigitRowCharacter(sdl_scancode);
    }
    void ForgetKeyboard() const override { x11::ForgetKeyboardMap(); }

    // SDL leaves system window events disabled by default, so they must be enabled here before
    // DestroyedWindow can be given any message to read.
    void WatchLoss(lost_resource_t lost) const override {
        // The events of the X windows themselves, for their DestroyNotify.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        x11::KeepHandlers(lost);
    }
    void EndOnConnectionLoss(void (*end)(bool first), bool at_once) const override {
        x11::SetUnknownLossEnd(end);
        x11::EndAtOnceOnLoss(at_once);
    }
    // The reverse of X(): the pair returned here can be passed later to WindowExists or
    // PutBackUnmapped, which need no SDL window.
    native_t NativeOf(SDL_Window* native) const override {
        const x11::native_t own = x11::NativeOf(native);
        return {own.display, own.window};
    }
    void WatchConnection(void* connection) const override { x11::AddGameDisplay(Display(connection)); }
    unsigned long DestroyedWindow(const SDL_SysWMmsg* message) const override {
        return x11::DestroyedWindow(message);
    }
    bool WindowExists(const native_t& native) const override { return x11::WindowExists(X(native)); }
    void PutBackUnmapped(const native_t& native) const override { x11::PutBackUnmapped(X(native)); }
    void Sync(void* connection) const override { x11::Sync(Display(connection)); }
    bool ConnectionLost() const override { return x11::DisplayLost(); }
    bool ConnectionLost(void* connection) const override { return x11::DisplayLost(Display(connection)); }

    std::unique_ptr<tray_icon_t> OpenTrayIcon(std::string tip, tray_icon_t::square_t square) const override {
        return x11::tray_icon_t::Open(std::move(tip), std::move(square));
    }
    bool HostsPages() const override { return true; }
    void KeepToolkitConnection(void* connection) const override {
        x11::EndOnLoss(Display(connection));
        x11::KeepHandlers(nullptr);
    }
};

}  // namespace

const desktop_t& X11Desktop() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const x11_desktop_t desktop;
    return desktop;
}

}  // namespace platform::window::desktop
