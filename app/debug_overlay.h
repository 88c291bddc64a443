// The frame-rate overlay that window command 41016 (Shift+I) switches on: frames per
// second, the screen mode and formats, the mouse position and the device's work in the
// last frame, drawn in green with a black shadow at the top-left of the design area.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace platform::d3d {
struct frame_counters_t;
}

namespace quenlow::app {

struct overlay_facts_t {
    uint32_t fps = 0;            // frames of the last completed window
    double window_length = 0.0;  // that window's length in seconds
    bool recording = false;      // Scroll Lock is on
    int32_t screen_width = 0, screen_height = 0;
    bool full_screen = false;
    uint32_t refresh_rate = 0;
    std::string format, depth_format;
    int32_t mouse_x = 0, mouse_y = 0;
};

// "FPS=60.00\r\n1280x720(Win:60Hz)\r\nX8R8G8B8(D24S8)\r\n(10,20)"; a window of 0 s
// counts as 0.01 s.
std::string FormatOverlayText(const overlay_facts_t& facts);
// The device's work in the last frame shown, the overlay's last line:
// "draws=120 states=300/45 uploads=2(16KiB) targets=4 clears=3" (states changed / set again).
std::string FormatDeviceCountsLine(const platform::d3d::frame_counters_t& counts);
// The overlay's font height for a screen width: 13 up to 1280, 18 at 2560.
int32_t OverlayFontHeight(int32_t screen_width);
// Draws the overlay when `debugOverlay` is on (the frame calls it every frame).
void DrawDebugOverlay();
// Lets the overlay's font go (shut-down, before the fonts and the device).
void ReleaseDebugOverlayFont();

}  // namespace quenlow::app
