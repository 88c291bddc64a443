// The frame-rate overlay that window command 41016 (Shift+I) switches on: frames per
// second, the screen mode and formats, and the mouse position, drawn in green with a
// black shadow at the top-left of the design area. Main thread only.
#pragma once

#include <cstdint>
#include <string>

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
// The overlay's font height for a screen width: 13 up to 1280, 18 at 2560.
int32_t OverlayFontHeight(int32_t screen_width);
// Draws the overlay when `debugOverlay` is on (the frame calls it every frame).
void DrawDebugOverlay();
// Lets the overlay's font go (shut-down, before the fonts and the device).
void ReleaseDebugOverlayFont();

}  // namespace quenlow::app
