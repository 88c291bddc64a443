/*
 * Resolves a monitor handle or a window to a screen index and reports that screen's DPI through an
 * installed callback.
 */
#include "app/desktop_dpi.h"

#include <cstdint>

#include "olib/dpi.h"
#include "platform/window/dpi.h"
#include "platform/window/monitors.h"
#include "platform/window/window.h"

namespace quenlow::app {

namespace {

bool DesktopDpi(void* monitor, void* window, uint32_t* dpi_x, uint32_t* dpi_y) {
    namespace pw = platform::window;
    int screen = 0;  // neither: the primary screen
    // Handles carry the index plus one: 1 is screen 0, and null can mean no monitor.
    if (monitor != nullptr)
        screen = static_cast<int>(reinterpret_cast<intptr_t>(monitor) - 1);
    else if (window != nullptr)
        screen = pw::MonitorOfWindow(static_cast<pw::Window*>(window));
    return pw::ScreenDpi(screen, dpi_x, dpi_y);
}

}  // namespace

void InstallDesktopDpi() {
    SetDpiProvider(&DesktopDpi);
}

}  // namespace quenlow::app
