// When a settings page shows the help balloon of a control.
//
// A balloon opens when the mouse comes onto a control that has a help text and the
// balloons are on at that moment; it shows after the delay read then, stays up for
// at most 32767 ms and closes when the mouse leaves the control, whatever the
// settings say meanwhile. A press of the left button hides it, and the next rest of
// the mouse on the control opens it anew (after the delay again).
#pragma once

#include <climits>

namespace platform::window {

// What the balloons follow, asked when one is about to open, so that a change made on
// a page counts from the next control the mouse comes to.
struct page_balloons_t {
    bool enabled = true;
    int delay_ms = 500;
};

inline constexpr int kNoBalloonControl = INT_MIN;
inline constexpr float kBalloonShownMs = 32767.0f;

class balloon_clock_t {
public:
    // One frame: the control with a help text under the mouse (kNoBalloonControl for
    // none), the left button's state, the frame's length and the balloons' settings.
    // True while the control's balloon shows.
    bool step(int control, bool left_held, bool left_pressed, float seconds, const page_balloons_t& settings);

private:
    int control_ = kNoBalloonControl;
    bool open_ = false;
    float rested_ms_ = 0.0f;
    float delay_ms_ = 0.0f;
};

}  // namespace platform::window
