// The notice after a run that did not end cleanly, as a person sees it: shown before
// the game's window exists, in a window of its own, on a virtual X display with a
// window manager. Skipped where no virtual X server or window manager is installed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/dialog_mode.h"
#include "app/ui_text.h"
#include "app/version_info.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "olib/registry_settings.h"
#include "platform/d3d/pixels.h"
#include "platform/window/overlay/dialogs.h"
#include "platform/window/overlay/overlay.h"
#include "platform/window/window.h"
#include "platform/window/windowing.h"
#include "tests/app/x_desktop/person.h"
#include "tests/app/x_desktop/virtual_display.h"
#include "tests/app/x_desktop/window_manager.h"
#include "tests/graphics/golden.h"
#include "tests/support/sandbox.h"
#include "tests/support/scoped_env.h"

namespace x_notice_test {

namespace pw = platform::window;
namespace d3d = platform::d3d;

d3d::ArgbImage Crop(const d3d::ArgbImage& image, int x, int y, int width, int height) {
    d3d::ArgbImage out;
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || static_cast<uint32_t>(x + width) > image.width ||
        static_cast<uint32_t>(y + height) > image.height)
        return out;
    out.width = static_cast<uint32_t>(width);
    out.height = static_cast<uint32_t>(height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            out.pixels.push_back(
                image.pixels[static_cast<size_t>(y + row) * image.width + static_cast<size_t>(x + column)]);
    return out;
}

// The notice's document as the game ships it (Shift-JIS, CR LF), or a long one.
std::string Document(bool long_one) {
    std::string text =
        "前回の起動では、ゲームが正常に終了しませんでした。\r\n"
        "（強制終了、フリーズ、電源が切れたなどが考えられます）\r\n\r\n"
        "「ゲームを起動する」を押すと、そのままゲームを始めます。\r\n"
        "「デスクトップに戻る」を押すと、ゲームを起動せずに終了します。\r\n\r\n"
        "問題が続くときは、ログファイル ostralim_20.log をご確認ください。\r\n";
    if (long_one)
        for (int i = 1; i <= 20; ++i) text += "ログの " + std::to_string(i) + " 行目をご確認ください。\r\n";
    return quenlow::app::AnsiFromUtf8(text);
}

// Where the notice stood once the window manager had framed it and it held still.
struct seen_t {
    bool settled = false;
    int x = 0, y = 0, width = 0, height = 0;       // the window's inside, on the screen
    int top = 0, left = 0, bottom = 0, right = 0;  // its frame
    pw::Rect buttons[3];
    bool buttons_drawn = false;
    pw::Rect text;
    d3d::ArgbImage screen;
};

class XNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        quenlow::app::InstallVersionInfo();
        InstallFileIdTables();
        ResetLogPathForTests();
    }
    void TearDown() override {
        pw::SetOverlayFrameHook({});
        ResetLogPathForTests();
    }
    testing_support::Sandbox sandbox_;
};

// On a large screen and a small one the notice takes the size its text and buttons
// need, within the screen: the frame, the text and every button stand inside the
// screen, and a click on the first button starts the game. On a screen too small for
// its text the text scrolls and the buttons take more rows, all still inside.
TEST_F(XNoticeTest, TheNoticeFitsTheScreenItIsShownOnAndItsButtonsCanBeClicked) {
    if (!std::filesystem::exists(x_input::VirtualDisplay::kServer) ||
        !std::filesystem::exists(x_input::WindowManager::kProgram))
        GTEST_SKIP() << "no virtual X server or window manager (xvfb, openbox)";
    const struct {
        int width, height;
        bool long_document;
        const char* golden;
    } cases[] = {
        {1280, 720, false, "previous_run_notice.png"},
        {1024, 600, false, "previous_run_notice.png"},
        {480, 320, true, "previous_run_notice_small.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        x_input::VirtualDisplay display;
        const std::string name = display.Start(c.width, c.height);
        ASSERT_FALSE(name.empty()) << "the virtual display did not start";
        x_input::WindowManager manager;
        ASSERT_TRUE(manager.Start(name));
        x_input::XPerson person;
        ASSERT_TRUE(person.Open(name));
        // The notice is framed as on a desktop: the manager must have taken the display.
        for (int i = 0; i < 2000 && !person.WindowManagerRunning(); ++i) SDL_Delay(10);
        ASSERT_TRUE(person.WindowManagerRunning());
        sandbox_.WriteFile("program/doc/emergency.txt", Document(c.long_document));
        ASSERT_EQ(WriteRegistryDword(1, "main", "SafetyQuit"), 1);

        testing_support::ScopedEnv driver("SDL_VIDEODRIVER", "x11");
        testing_support::ScopedEnv x_display("DISPLAY", name);
        ASSERT_TRUE(pw::StartWindowing());
        ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
        seen_t seen;
        int still = 0, clicked_at = -1;
        SDL_Rect last{};
        pw::SetOverlayFrameHook([&](int frame) {
            SDL_Window* own = SDL_GL_GetCurrentWindow();
            if (!own) return;
            if (clicked_at >= 0) {
                // Never waits for ever: a notice that ignores the click is closed by
                // Escape, sent to it whichever window has the keyboard.
                if (frame == clicked_at + 600)
                    for (const uint32_t type : {SDL_KEYDOWN, SDL_KEYUP}) {
                        SDL_Event e{};
                        e.type = type;
                        e.key.windowID = SDL_GetWindowID(own);
                        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
                        e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
                        SDL_PushEvent(&e);
                    }
                return;
            }
            SDL_Rect now{};
            SDL_GetWindowPosition(own, &now.x, &now.y);
            SDL_GetWindowSize(own, &now.w, &now.h);
            int top = 0, left = 0, bottom = 0, right = 0;
            const bool framed = SDL_GetWindowBordersSize(own, &top, &left, &bottom, &right) == 0 && top > 0;
            still = framed && SDL_RectEquals(&now, &last) ? still + 1 : 0;
            last = now;
            if (still < 20 && frame < 4000) return;
            seen.settled = still >= 20;
            seen.x = now.x, seen.y = now.y, seen.width = now.w, seen.height = now.h;
            seen.top = top, seen.left = left, seen.bottom = bottom, seen.right = right;
            seen.buttons_drawn = pw::OverlayItemRect("button:1", &seen.buttons[0]) &&
                                 pw::OverlayItemRect("button:2", &seen.buttons[1]) &&
                                 pw::OverlayItemRect("button:1266", &seen.buttons[2]);
            pw::OverlayItemRect("text", &seen.text);
            seen.screen = person.Screen();
            const pw::Rect& start = seen.buttons[0];
            person.MoveTo(now.x + (start.left + start.right) / 2, now.y + (start.top + start.bottom) / 2);
            person.Click();
            clicked_at = frame;
        });
        const int answer = quenlow::app::ShowPreviousRunNotice();
        pw::SetOverlayFrameHook({});
        pw::StopWindowing();

        ASSERT_TRUE(seen.settled) << "the notice never held still in its frame";
        EXPECT_EQ(answer, 1);
        EXPECT_EQ(ReadMainDword("SafetyQuit", 7), 0u);
        // The frame inside the screen, and everything drawn inside the window.
        EXPECT_GE(seen.x - seen.left, 0);
        EXPECT_GE(seen.y - seen.top, 0);
        EXPECT_LE(seen.x + seen.width + seen.right, c.width);
        EXPECT_LE(seen.y + seen.height + seen.bottom, c.height);
        ASSERT_TRUE(seen.buttons_drawn);
        for (const pw::Rect& r : seen.buttons) {
            EXPECT_GE(r.left, 0);
            EXPECT_GE(r.top, 0);
            EXPECT_LE(r.right, seen.width);
            EXPECT_LE(r.bottom, seen.height);
        }
        EXPECT_LE(seen.text.right, seen.width);
        EXPECT_LE(seen.text.bottom, seen.buttons[0].top);
        const d3d::ArgbImage inside = Crop(seen.screen, seen.x, seen.y, seen.width, seen.height);
        ASSERT_GT(inside.width, 0u);
        EXPECT_TRUE(graphics_test::MatchesGolden(inside, c.golden, 24, inside.width * inside.height / 200));
    }
}

}  // namespace x_notice_test
