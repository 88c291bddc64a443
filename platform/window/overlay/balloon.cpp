/*
 * Times the mouse's rest on one control across successive calls, one per frame, and answers
 * whether its balloon shows.
 */
#include "platform/window/overlay/balloon.h"

#include <algorithm>

namespace platform::window {

bool balloon_clock_t::step(int control, bool left_held, bool left_pressed, float seconds,
                           const page_balloons_t& settings) {
    if (control != control_) {
        control_ = control;
        open_ = false;
    }
    if (control == kNoBalloonControl) return false;
    if (left_pressed) {
        open_ = false;
        return false;
    }
    if (!open_) {
        // With the button held the mouse is dragging, not resting.
        if (left_held || !settings.enabled) return false;
        open_ = true;
        rested_ms_ = 0.0f;
        // Only the low 16 bits count: 70000 waits 4464 ms, -1 waits 65535.
        delay_ms_ = static_cast<float>(std::max(0, settings.delay_ms & 0xFFFF));
    } else {
        rested_ms_ += std::max(0.0f, seconds) * 1000.0f;
    }
    // After the upper bound open_ stays true, so the balloon can't restart until a press or a
    // change of control.
    return rested_ms_ >= delay_ms_ && rested_ms_ < delay_ms_ + kBalloonShownMs;
}

}  // namespace platform::window
