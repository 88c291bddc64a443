// The about box, the memo's box and the launcher's own window, drawn with a real
// window and device (offscreen).
#include <algorithm>
#include <cstdlib>

#include "app/about_dialog.h"
#include "app/desktop_dpi.h"
#include "app/launcher.h"
#include "app/login_params.h"
#include "app/program_icon.h"
#include "olib/dpi.h"
#include "platform/window/overlay/dialogs.h"
#include "tests/app/screen_page_alone.h"
#include "tests/app/shell_device_fixture.h"
#include "tests/graphics/golden.h"

namespace shell_device_test {

// The about box shows the program's icon (the sample's picture) and beside it centres
// each line of its text: the product and version, the copyright, and the name logged
// in under.
TEST_F(ShellDeviceTest, TheAboutBoxShowsTheIconAndCentresItsLines) {
    InstallProgramIcon();  // no picture in the program folder: no icon
    EXPECT_TRUE(pw::ProgramIcon().argb.empty());
    CopySampleIcon();
    InstallProgramIcon();
    ASSERT_EQ(pw::ProgramIcon().width, 32u) << "the sample's icon is missing";
    pw::SetDialogAnswerHook({});
    DialogsWait();
    SetLoginParams({{"nickname", "abc"}});
    d3d::ArgbImage image;
    PictureAtTheFourthFrameThenEscape(&image);
    ShowAbout(g_main_window);
    pw::SetOverlayFrameHook({});
    SetLoginParams({});
    Drain();
    pw::Rect icon;
    ASSERT_TRUE(pw::OverlayItemRect("picture", &icon));
    EXPECT_EQ(icon.width(), 32);  // its own size at 100 %
    EXPECT_EQ(icon.height(), 32);
    ASSERT_GT(image.width, 0u);
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "about_box.png", 24, 40));
}

// The memo's box shows every letter its text holds, those the game's own texts never
// use too (Greek with the tonos, as another editor saved it), each from a face that
// has it: none is drawn as the stand-in.
TEST_F(ShellDeviceTest, TheMemosBoxShowsEveryLetterItsTextHolds) {
    DialogsWait();
    d3d::ArgbImage image;
    PictureAtTheFourthFrameThenEscape(&image);
    pw::DialogPage page(123, {});
    page.Add(1300, pw::TextBoxControl()).text =
        "\xCE\xAC\xCE\xAD\xCE\xAE\xCE\xAF \xCF\x8C\xCF\x8D\xCF\x8E \xC5\x81\xC3\xB3"
        "d\xC5\xBA";
    page.SetFillsWindow(true);
    page.SetCloseButton(false);
    pw::RunDialogPage(page, {}, g_main_window);
    pw::SetOverlayFrameHook({});
    ASSERT_GT(image.width, 0u);
    EXPECT_TRUE(
        graphics_test::MatchesGolden(graphics_test::Crop(image, 0, 0, 240, 40), "memo_letters.png", 24, 20));
}

// On a screen scaled past 100 % (here the desktop's 150 %) the icon grows to a square
// as high as the text and the button beside it.
TEST_F(ShellDeviceTest, TheAboutBoxIconFillsTheBoxsHeightWhenTheScreenIsScaled) {
    CopySampleIcon();
    InstallProgramIcon();
    const DpiProvider before = SetDpiProvider(nullptr);
    InstallDesktopDpi();
    const testing_support::ScopedEnv scale("GDK_DPI_SCALE", "1.5");
    pw::SetDialogAnswerHook({});
    DialogsWait();
    d3d::ArgbImage image;
    PictureAtTheFourthFrameThenEscape(&image);
    ShowAbout(g_main_window);
    pw::SetOverlayFrameHook({});
    SetDpiProvider(before);
    Drain();
    pw::Rect icon, text, button;
    ASSERT_TRUE(pw::OverlayItemRect("picture", &icon));
    ASSERT_TRUE(pw::OverlayItemRect("text", &text));
    ASSERT_TRUE(pw::OverlayItemRect("button:" + std::to_string(pw::kIdOk), &button));
    EXPECT_EQ(icon.width(), icon.height());
    EXPECT_GT(icon.height(), 32);
    EXPECT_EQ(icon.top, text.top);
    EXPECT_NEAR(icon.bottom, button.bottom, 1);
    EXPECT_LT(icon.right, text.left);
    ASSERT_GT(image.width, 0u);
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "about_box_scaled.png", 24, 40));
}

// Before the game's window exists the launcher has a window of its own: it fits the
// screen's free area, centred.
TEST_F(ShellDeviceTest, TheLauncherOnItsOwnFitsTheScreenCentred) {
    DialogsWait();
    SDL_Rect area{}, placed{};
    pw::SetOverlayFrameHook([&](int frame) {
        SDL_Window* own = SDL_GL_GetCurrentWindow();
        if (frame == 4 && own) {
            SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(own)), &area);
            SDL_GetWindowPosition(own, &placed.x, &placed.y);
            SDL_GetWindowSize(own, &placed.w, &placed.h);
            PushKey(SDL_SCANCODE_ESCAPE, true, SDL_GetWindowID(own));
            PushKey(SDL_SCANCODE_ESCAPE, false, SDL_GetWindowID(own));
        }
        if (frame == 300 && own) PushKey(SDL_SCANCODE_ESCAPE, true, SDL_GetWindowID(own));
    });
    EXPECT_EQ(RunLauncher(nullptr), kLauncherQuit);
    ASSERT_GT(area.w, 0);
    EXPECT_GE(placed.x, area.x);
    EXPECT_GE(placed.y, area.y);
    EXPECT_LE(placed.x + placed.w, area.x + area.w);
    EXPECT_LE(placed.y + placed.h, area.y + area.h);
    EXPECT_LE(std::abs((placed.x - area.x) - (area.x + area.w - placed.x - placed.w)), 1);
    EXPECT_LE(std::abs((placed.y - area.y) - (area.y + area.h - placed.y - placed.h)), 1);
}

}  // namespace shell_device_test
