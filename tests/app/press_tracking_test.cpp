// The shell's mouse press tracking: a held press is taken once; a released one is not.
#include "app/press_tracking.h"

#include <gtest/gtest.h>

#include <array>

namespace quenlow::app {
namespace press_tracking_test {

TEST(PressTrackingTest, AHeldPressIsTakenOnceAndAReleasedOneNot) {
    mouse_press_tracking() = {};
    std::array<uint8_t, 8> up{}, left{}, both{};
    left[0] = 0x80;
    both[0] = both[1] = 0x80;
    track_mouse_presses(left.data(), up.data(), 8, 2.0);
    track_mouse_presses(both.data(), left.data(), 8, 2.5);  // the right button joins
    EXPECT_EQ(mouse_press_tracking().pressed, 1);
    EXPECT_EQ(mouse_press_tracking().previous, 0);
    EXPECT_EQ(mouse_press_tracking().previous_time, 2.0);
    EXPECT_TRUE(take_tracked_press());
    EXPECT_EQ(mouse_press_tracking().pressed, -1);
    EXPECT_EQ(mouse_press_tracking().press_time, -1.0);
    EXPECT_FALSE(take_tracked_press());  // still held, but already taken

    track_mouse_presses(left.data(), up.data(), 8, 3.0);
    track_mouse_presses(up.data(), left.data(), 8, 3.1);  // released before anyone asked
    EXPECT_FALSE(take_tracked_press());
}

}  // namespace press_tracking_test
}  // namespace quenlow::app
