// SDL_VIDEODRIVER as players set it: one name or a list that SDL tries in order.
#include "platform/window/desktop/video_driver.h"

#include <gtest/gtest.h>

namespace {

TEST(VideoDriverTest, WaylandIsAskedForWhereSdlWouldComeToIt) {
    struct Case {
        const char* drivers;
        bool x_display;
        bool asked;
    };
    const Case cases[] = {
        {nullptr, true, false},
        {"", true, false},
        {"wayland", true, true},
        {"Wayland", false, true},
        {"wayland,x11", true, true},
        {"x11,wayland", true, false},  // the X display answers first
        {"x11,wayland", false, true},  // no X display: SDL goes on to Wayland
        {"offscreen,wayland", true, false},
        {"x11", false, false},
        {",wayland", true, true},       // an empty entry names no driver
        {"waylandx,x11", true, false},  // names are compared whole
        {"way", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::window::detail::WaylandAskedFor(c.drivers, [&] { return c.x_display; }), c.asked)
            << (c.drivers ? c.drivers : "(none)") << " with an X display " << c.x_display;
    }
}

}  // namespace
