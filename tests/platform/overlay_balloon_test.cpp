// When a page's help balloon shows: after the delay of each new rest on a control,
// closed by leaving it or by a press, at most 32767 ms, and following the settings
// as they stand when it opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/overlay/balloon.h"

namespace overlay_balloon_test {

namespace pw = platform::window;

// One call to the clock: the inputs of that frame and the answer expected from it. Fields with
// defaults come last, so a row names only what departs from an enabled balloon, a 500 ms delay and
// no button.
struct frame_t {
    int control;
    // Time since the previous frame, not since the case began: 0.25, 0.24 and 0.01 add up to the
    // 500 ms delay.
    float seconds;
    bool shown;
    bool enabled = true;
    int delay_ms = 500;
    // In the press case, pressed is true only on the frame the button goes down, while held stays
    // true until the release.
    bool held = false, pressed = false;
};

struct case_t {
    const char* name;
    std::vector<frame_t> frames;
};

constexpr int kNone = pw::kNoBalloonControl;

TEST(OverlayBalloonTest, ABalloonShowsAfterTheDelayOfEachRestOnItsControl) {
    // Sums fall just either side of a limit: 32.7 s is still within 32767 ms, and 0.1 s more is
    // past it. A delay of 0x10000 + 200 must act as 200, so 0.2 s is enough.
    const case_t cases[] = {
        {"the delay, then shown",
         {{7, 0.0f, false}, {7, 0.25f, false}, {7, 0.24f, false}, {7, 0.01f, true}, {7, 1.0f, true}}},
        {"no delay", {{7, 0.0f, true, true, 0}}},
        {"leaving closes, coming back waits again",
         {{7, 0.0f, false},
          {7, 0.6f, true},
          {kNone, 0.1f, false},
          {7, 0.1f, false},
          {7, 0.3f, false},
          {7, 0.2f, true}}},
        {"the next control waits on its own",
         {{7, 0.0f, false}, {7, 0.6f, true}, {8, 0.1f, false}, {8, 0.5f, true}}},
        {"off when the mouse comes: none; on while it rests: it opens then",
         {{7, 0.0f, false, false}, {7, 0.6f, false, false}, {7, 0.1f, false}, {7, 0.5f, true}}},
        {"turned off while shown: it stays until the mouse leaves",
         {{7, 0.0f, false},
          {7, 0.6f, true},
          {7, 0.1f, true, false},
          {kNone, 0.1f, false, false},
          {7, 0.6f, false, false}}},
        {"the delay read when it opened holds",
         {{7, 0.0f, false, true, 1500}, {7, 0.6f, false, true, 100}, {7, 0.9f, true, true, 100}}},
        {"only the low 16 bits of the delay count",
         {{7, 0.0f, false, true, 0x10000 + 200}, {7, 0.2f, true, true, 0x10000 + 200}}},
        {"up for 32767 ms at most",
         {{7, 0.0f, true, true, 0}, {7, 32.7f, true, true, 0}, {7, 0.1f, false, true, 0}}},
        {"a press hides it; the wait starts again after the release",
         {{7, 0.0f, false},
          {7, 0.6f, true},
          {7, 0.1f, false, true, 500, true, true},
          {7, 0.6f, false, true, 500, true, false},
          {7, 0.1f, false},
          {7, 0.5f, true}}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        // A new clock for each case, since rest time and an open balloon carry over between
        // frames.
        pw::balloon_clock_t clock;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const frame_t& f = c.frames[i];
            // Settings go in on every frame, which lets a case change them in the middle of a
            // rest.
            EXPECT_EQ(clock.step(f.control, f.held, f.pressed, f.seconds, {f.enabled, f.delay_ms}), f.shown)
                << "frame " << i;
        }
    }
}

}  // namespace overlay_balloon_test
