// The shell's mouse press tracking: the button pressed last while it is held, with
// the press before it. A screen that becomes ready takes a held press, so the click
// that closed a window does not also act on the screen behind it. Main thread only.
#pragma once

#include <cstdint>

namespace quenlow::app {

struct mouse_press_tracking_t {
    bool tracking = false;     // the pressed button is still held
    int32_t pressed = -1;      // the button pressed last
    int32_t previous = -1;     // the button pressed before it
    double press_time = -1.0;  // seconds of the program clock
    double previous_time = -1.0;
};

mouse_press_tracking_t& mouse_press_tracking();
// Notes the presses and releases of one mouse poll (buttons as the input state holds
// them, bit 7 down).
void track_mouse_presses(const uint8_t* buttons, const uint8_t* previous_buttons, int32_t count, double now);
// True when a held press is tracked; the tracking is reset either way.
bool take_tracked_press();

}  // namespace quenlow::app
