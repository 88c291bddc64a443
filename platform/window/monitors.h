// The screens (monitors) and which of them a window or a rectangle is on. Main thread
// only.
#pragma once

#include "platform/window/window.h"

namespace platform::window {

int MonitorCount();
// The display's bounds; the primary screen for an unknown index.
Rect MonitorRect(int index);
Rect PrimaryScreenRect();
// The monitor that holds most of the rectangle, else the nearest one.
int MonitorNearest(const Rect& rect);
int MonitorOfWindow(Window* window);
// The refresh rate of the window's display in Hz; 60 without a display or when it
// does not say.
int DisplayRefreshRate(Window* window);

}  // namespace platform::window
