/*
 * Compares bit 7 of two successive polls to find new presses and keeps the last two in one shared
 * record, which take_tracked_press empties.
 */
#include "app/press_tracking.h"

namespace quenlow::app {

mouse_press_tracking_t& mouse_press_tracking() {
    static mouse_press_tracking_t tracking;
    return tracking;
}

void track_mouse_presses(const uint8_t* buttons, const uint8_t* previous_buttons, int32_t count, double now) {
    mouse_press_tracking_t& t = mouse_press_tracking();
    for (int32_t b = 0; b < count; ++b) {
        const bool down = (buttons[b] & 0x80) != 0;
        // Of two buttons going down in one poll, the higher index ends up as `pressed`.
        if (down && (previous_buttons[b] & 0x80) == 0) {
            t.previous = t.pressed;
            t.previous_time = t.press_time;
            t.pressed = b;
            t.press_time = now;
            t.tracking = true;
        }
    }
    // Only the release of the last pressed button ends the tracking.
    if (t.tracking && t.pressed >= 0 && t.pressed < count && (buttons[t.pressed] & 0x80) == 0) t.tracking = false;
}

bool take_tracked_press() {
    mouse_press_tracking_t& t = mouse_press_tracking();
    const bool held = t.tracking && t.pressed >= 0;
    t = {};
    return held;
}

}  // namespace quenlow::app
