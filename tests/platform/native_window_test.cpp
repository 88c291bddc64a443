// A native window has one owner: its handle destroys it when it lets go, and a handle
// moved on hands the window over without a second one ever being made or destroyed.
#include "platform/window/native_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <utility>

namespace native_window_test {

using platform::window::detail::MakeNative;
using platform::window::detail::native_window_t;

bool Exists(uint32_t id) {
    return SDL_GetWindowFromID(id) != nullptr;
}

TEST(NativeWindowTest, TheHandleThatHoldsAWindowLastDestroysIt) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    uint32_t first = 0, second = 0;
    {
        native_window_t held = MakeNative("first", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
        ASSERT_TRUE(held);
        first = SDL_GetWindowID(held);
        native_window_t taken = std::move(held);
        EXPECT_FALSE(held);
        EXPECT_TRUE(Exists(first)) << "a moved handle destroyed what it handed over";
        // A window made anew in place of another: the last goes as its handle is replaced.
        native_window_t fresh = MakeNative("second", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
        ASSERT_TRUE(fresh);
        second = SDL_GetWindowID(fresh);
        taken = std::move(fresh);
        EXPECT_FALSE(Exists(first)) << "the replaced window outlived its handle";
        EXPECT_EQ(SDL_GetWindowID(taken), second);
    }
    EXPECT_FALSE(Exists(second)) << "the window outlived its last handle";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace native_window_test
