// A dialog's or a page's window of its own (the launcher's, a question before the game's
// window exists) stands at its place and size before it is shown: a window manager or
// a compositor may keep a window where it was first shown and ignore later moves.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/window/native_remake.h"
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
        EXPECT_TRUE(Hidden(own.window)) << "shown before its size and place";
        const SDL_Rect room = own.Room();
        own.Fit(680, 600);
        EXPECT_FALSE(Hidden(own.window));
        int w = 0, h = 0, x = 0, y = 0;
        SDL_GetWindowSize(own.window, &w, &h);
        SDL_GetWindowPosition(own.window, &x, &y);
        EXPECT_EQ(w, std::min(680, room.w));
        EXPECT_EQ(h, std::min(600, room.h));
        EXPECT_EQ(x, room.x + (room.w - w) / 2);
        EXPECT_EQ(y, room.y + (room.h - h) / 2);
        own.Refit(680, 600);
        EXPECT_FALSE(Hidden(own.window));
    }
    {
        // One opened hidden on purpose (a pop-up menu measuring its items) shows itself.
        own_window_t own;
        ASSERT_TRUE(own.Open("", SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS));
        own.Fit(200, 100);
        EXPECT_TRUE(Hidden(own.window));
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Where the window manager takes moves (here there is none), the window made at the
// start is the one shown at the size its question or page measured: made once, moved
// and resized, never made again.
TEST(OwnWindowTest, AWindowOfItsOwnIsMadeOnceWhereTheDesktopTakesMoves) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    struct case_t {
        const char* what;
        int open_width, open_height, fit_width, fit_height;
    };
    const case_t cases[] = {
        {"a question smaller than it opened", 520, 220, 360, 140},
        {"a question larger than it opened", 520, 220, 640, 300},
        {"a page larger than the screen", 320, 200, 4000, 3000},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        own_window_t own;
        ASSERT_TRUE(own.Open("question", 0, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, c.open_width,
                             c.open_height));
        ASSERT_FALSE(platform::window::detail::MovedByRemaking(own.window));
        const uint32_t made = SDL_GetWindowID(own.window);
        own.Fit(c.fit_width, c.fit_height);
        EXPECT_EQ(SDL_GetWindowID(own.window), made) << "made again where a move would do";
        EXPECT_FALSE(Hidden(own.window));
        const SDL_Rect room = own.Room();
        int w = 0, h = 0;
        SDL_GetWindowSize(own.window, &w, &h);
        EXPECT_EQ(w, std::min(c.fit_width, room.w));
        EXPECT_EQ(h, std::min(c.fit_height, room.h));
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace own_window_test
