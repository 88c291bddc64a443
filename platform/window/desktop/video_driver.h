// The choice of SDL's video driver before its video starts (video_driver.cpp says why).
#pragma once

#include <functional>
#include <string>

namespace platform::window::detail {

// Leaves the driver as asked unless the Wayland driver was asked for: then the run goes
// on X11 where an X display is at hand, or on Wayland without the desktop's window
// frames. `note`: what was decided, for the log (empty when nothing changed). False,
// with `error`, when video cannot run at all.
bool ChooseVideoDriver(std::string* note, std::string* error);

// Whether SDL, given `drivers` (SDL_VIDEODRIVER: one name or a list, comma-separated,
// tried in order), would come to its Wayland driver: an "x11" before it counts only while
// `x_display_reachable` says its display answers. False for no list.
bool WaylandAskedFor(const char* drivers, const std::function<bool()>& x_display_reachable);

}  // namespace platform::window::detail
