// Which video driver the windows run on, chosen before SDL's video starts.
//
// SDL's Wayland driver (asked for with SDL_VIDEODRIVER=wayland) breaks the game in
// two ways on the SDL of this system: the desktop's window frames (libdecor) crash
// it in their event dispatch once a window closes while another is open (the first
// question, the launcher), and a compositor without a seat (no keyboard, no pointer)
// crashes it at its start. The launcher's news page and the tray need X11 besides.
// So, with an X display at hand (Xwayland on every Wayland desktop), the whole run
// goes on X11; without one the windows go without the desktop's frames, and a
// compositor without a seat is refused in words.
#include "platform/window/desktop/video_driver.h"

#include <SDL.h>
#include <wayland-client.h>

#include <cstdlib>
#include <cstring>

#include "platform/window/desktop/x11.h"

namespace platform::window::detail {

namespace {

// 1 when the compositor offers a seat, 0 when it offers none, -1 when it cannot be reached.
int CompositorHasSeat() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return -1;
    bool seat = false;
    const wl_registry_listener listener = {
        [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
            if (std::strcmp(interface, "wl_seat") == 0) *static_cast<bool*>(data) = true;
        },
        [](void*, wl_registry*, uint32_t) {},
    };
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &seat);
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return answered ? (seat ? 1 : 0) : -1;
}

}  // namespace

bool WaylandAskedFor(const char* drivers, const std::function<bool()>& x_display_reachable) {
    if (!drivers) return false;
    // SDL tries the names in order, compared whole and without regard to case; an X11
    // entry before Wayland's is taken when its display answers, any other name is taken.
    for (const char* at = drivers; *at;) {
        const char* end = std::strchr(at, ',');
        const std::size_t length = end ? static_cast<std::size_t>(end - at) : std::strlen(at);
        const std::string name(at, length);
        if (SDL_strcasecmp(name.c_str(), "wayland") == 0) return true;
        if (SDL_strcasecmp(name.c_str(), "x11") == 0) {
            if (x_display_reachable()) return false;
        } else if (!name.empty()) {
            return false;
        }
        if (!end) break;
        at = end + 1;
    }
    return false;
}

bool ChooseVideoDriver(std::string* note, std::string* error) {
    note->clear();
    if (!WaylandAskedFor(std::getenv("SDL_VIDEODRIVER"), [] { return x11::DisplayReachable(); })) return true;
    if (x11::DisplayReachable()) {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        const char* display = std::getenv("DISPLAY");
        *note = std::string("the Wayland video driver was asked for; the game runs on X11 (DISPLAY=") +
                display +
                ") instead: its window frames crash SDL's Wayland driver, and its launcher's news page and "
                "its tray need X11";
        return true;
    }
    if (CompositorHasSeat() == 0) {
        *error = "the Wayland compositor offers no seat (no keyboard, no pointer) and no X display is there";
        return false;
    }
    SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
    *note =
        "the game runs on Wayland without an X display: its windows go without the desktop's frames "
        "(they crash SDL's Wayland driver), and its launcher's news page and its tray need X11";
    return true;
}

}  // namespace platform::window::detail
