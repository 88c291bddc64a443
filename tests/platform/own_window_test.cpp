// A dialog's or a page's window of its own (the launcher's, a question before the game's
// window exists) stands at its place and size before it is shown: a window manager or
// a compositor may keep a window where it was first shown and ignore later moves.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/window/overlay/internal.h"

namespace own_window_test {

using platform::window::overlay_detail::own_window_t;

bool Hidden(SDL_Window* window) {
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN) != 0;
}

TEST(OwnWindowTest, AWindowOfItsOwnIsShownOnlyOnceItHasItsPlaceAndSize) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        own_window_t own;
        ASSERT_TRUE(own.Open("launcher"));
        EXPECT_TRUE(Hidden(own.window.get())) << "shown before its size and place";
        const SDL_Rect room = own.Room();
        own.Fit(680, 600);
        EXPECT_FALSE(Hidden(own.window.get()));
        int w = 0, h = 0, x = 0, y = 0;
        SDL_GetWindowSize(own.window.get(), &w, &h);
        SDL_GetWindowPosition(own.window.get(), &x, &y);
        EXPECT_EQ(w, std::min(680, room.w));
        EXPECT_EQ(h, std::min(600, room.h));
        EXPECT_EQ(x, room.x + (room.w - w) / 2);
        EXPECT_EQ(y, room.y + (room.h - h) / 2);
        own.Refit(680, 600);
        EXPECT_FALSE(Hidden(own.window.get()));
    }
    {
        // One opened hidden on purpose (a pop-up menu measuring its items) shows itself.
        own_window_t own;
        ASSERT_TRUE(own.Open("", SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS));
        own.Fit(200, 100);
        EXPECT_TRUE(Hidden(own.window.get()));
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace own_window_test
