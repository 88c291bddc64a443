// The desktop of SDL's X11 driver (desktop.h): its answers come from the X server,
// through the game's X11 calls (x11.h, tray_x11.h).
#pragma once

#include "platform/window/desktop/desktop.h"

namespace platform::window::desktop {

const desktop_t& X11Desktop();

}  // namespace platform::window::desktop
