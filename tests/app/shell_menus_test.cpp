// The window's menu bar and pop-up menus drawn in the game's window (offscreen), driven
// by SDL events as a person's mouse and keys arrive.
#include <algorithm>

#include "app/main_window.h"
#include "app/window_placement.h"
#include "platform/window/menu.h"
#include "tests/app/shell_device_fixture.h"
#include "tests/graphics/golden.h"

namespace shell_device_test {

// The menu bar appears over the picture while the mouse rests on the top edge; a
// click on a title opens the menu loop, which prepares the menu and posts the
// command of the item clicked.
TEST_F(ShellDeviceTest, TheMenuBarShowsAtTheTopEdgeAndItsItemsPostTheirCommands) {
    d3d::Device* device = g_d3d_app->device.get();
    PushMouse(SDL_MOUSEMOTION, 300, 600);
    Drain();
    device->Clear(0, nullptr, d3d::kClearTarget, 0xff000000u, 1.0f, 0);
    pw::DrawOverlay(g_main_window);
    EXPECT_EQ(Pixel(300, 4), 0x000000u);  // the whole picture is the game's

    PushMouse(SDL_MOUSEMOTION, 300, 3);
    Drain();
    device->Clear(0, nullptr, d3d::kClearTarget, 0xff000000u, 1.0f, 0);
    pw::DrawOverlay(g_main_window);
    EXPECT_NE(Pixel(1200, 4), 0x000000u);  // the bar's background
    EXPECT_EQ(Pixel(300, 400), 0x000000u);
    pw::Rect title;
    ASSERT_TRUE(pw::OverlayItemRect("menu:設定(C)", &title));
    EXPECT_LT(title.top, 4);

    Click(title);
    Drain();
    pw::DrawOverlay(g_main_window);
    const uint32_t paused_before = g_shell.paused;
    bool paused_in_loop = false;
    pw::SetOverlayFrameHook([&](int frame) {
        paused_in_loop |= g_shell.paused != 0;
        pw::Rect item;
        if (frame == 4 && pw::OverlayItemRect("cmd:41012", &item)) Click(item);
        if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);
    });
    ASSERT_TRUE(DispatchPosted(pw::kWmSysCommand));
    EXPECT_TRUE(paused_in_loop);
    EXPECT_EQ(g_shell.paused, paused_before);
    EXPECT_EQ(PostedCommands(), std::vector<uint32_t>{kCommandSettingsSheet});
    // The menu was prepared by the window before it showed.
    EXPECT_EQ(MenuBar()->FindItem(kCommandScreenMode)->text, "フルスクリーンにする\tAlt+Enter");
}

// The default item of a menu (the newest save's) is drawn in bold: the same text
// lights more pixels than in a plain item.
TEST_F(ShellDeviceTest, AMenusDefaultItemIsDrawnBold) {
    pw::Menu menu;
    menu.AppendItem(40200, "2026/12/16 10:00 森の空き地");
    menu.AppendItem(40201, "2026/12/16 10:00 森の空き地");
    menu.AppendItem(40202, "データ無し");
    menu.EnableItem(40202, false);
    ASSERT_TRUE(menu.SetDefaultItem(40201, true));
    d3d::ArgbImage image;
    pw::Rect plain{}, bold{}, last{};
    pw::SetOverlayFrameHook([&](int frame) {
        if (frame == 4) {
            image = OverlayPicture();
            EXPECT_TRUE(pw::OverlayItemRect("cmd:40200", &plain));
            EXPECT_TRUE(pw::OverlayItemRect("cmd:40201", &bold));
            EXPECT_TRUE(pw::OverlayItemRect("cmd:40202", &last));
            Click(bold);
        }
        if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
    });
    // Bold or not, the item is chosen as any other.
    EXPECT_EQ(pw::TrackPopupMenu(g_main_window, &menu, 200, 100), 40201u);
    Drain();
    ASSERT_GT(image.width, 0u);
    ASSERT_GT(bold.bottom, bold.top);
    auto red = [&](int x, int y) {
        return (image.pixels[static_cast<size_t>(y) * image.width + static_cast<size_t>(x)] >> 16) & 0xffu;
    };
    auto lit = [&](const pw::Rect& r) {
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) count += red(x, y) > 128;
        return count;
    };
    ASSERT_GT(lit(plain), 50);  // the rectangles hold the texts
    EXPECT_GT(lit(bold), lit(plain) * 5 / 4) << lit(bold) << " against " << lit(plain);
    // The pop-up, from a little above its first item to a little below its last.
    d3d::ArgbImage popup;
    const int left = std::max(plain.left - 8, 0), top = std::max(plain.top - 8, 0);
    popup.width = static_cast<uint32_t>(plain.right + 8 - left);
    popup.height = static_cast<uint32_t>(last.bottom + 8 - top);
    for (uint32_t y = 0; y < popup.height; ++y)
        for (uint32_t x = 0; x < popup.width; ++x)
            popup.pixels.push_back(image.pixels[(y + static_cast<uint32_t>(top)) * image.width + x +
                                                static_cast<uint32_t>(left)]);
    EXPECT_TRUE(graphics_test::MatchesGolden(popup, "menu_default_item.png", 24, 40));
}

// In full screen the mouse on the top row opens the pop-up menu (command 41041),
// which reaches every command of the menu bar.
TEST_F(ShellDeviceTest, TheFullScreenPopUpReachesTheMenuBarsCommands) {
    g_shell.windowed = false;
    pw::SendMessage(g_main_window, pw::kWmMouseMove, 0, pw::MakePointLParam(500, 0));
    pw::SetOverlayFrameHook([&](int frame) {
        pw::Rect r;
        if (frame == 3 && pw::OverlayItemRect("menu:設定(C)", &r))
            PushMouse(SDL_MOUSEMOTION, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        if (frame == 12 && pw::OverlayItemRect("cmd:41012", &r)) Click(r);
        if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);
    });
    ASSERT_TRUE(DispatchPosted(pw::kWmCommand));
    g_shell.windowed = true;
    EXPECT_EQ(PostedCommands(), std::vector<uint32_t>{kCommandSettingsSheet});
}

// The full-screen pop-up closes with Escape, as a desktop's menus do, and with
// Alt+Enter, which then reaches the window as that key (its accelerator switches the
// screen mode) as it does with no menu open.
TEST_F(ShellDeviceTest, EscapeClosesTheFullScreenPopUpAndAltEnterGoesThrough) {
    const struct {
        const char* what;
        SDL_Scancode key;
        uint16_t mod;
        bool passed_on;
    } cases[] = {{"Escape", SDL_SCANCODE_ESCAPE, KMOD_NONE, false},
                 {"Alt+Enter", SDL_SCANCODE_RETURN, KMOD_LALT, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Drain();
        g_shell.windowed = false;
        int last_frame = 0;
        pw::SetOverlayFrameHook([&](int frame) {
            last_frame = frame;
            if (frame == 3) {
                SDL_SetModState(static_cast<SDL_Keymod>(c.mod));
                PushKey(c.key, true, 0, c.mod);
            }
            if (frame == 300) Click({0, 690, 20, 710});  // beside the menu: never waits for ever
        });
        pw::SendMessage(g_main_window, pw::kWmMouseMove, 0, pw::MakePointLParam(500, 0));
        ASSERT_TRUE(DispatchPosted(pw::kWmCommand));
        pw::SetOverlayFrameHook({});
        PushKey(c.key, false, 0, c.mod);
        SDL_SetModState(KMOD_NONE);
        g_shell.windowed = true;
        EXPECT_LT(last_frame, 100) << "the menu stayed open";
        bool alt_enter = false;
        for (const pw::Message& m : Drain())
            if (m.message == pw::kWmSysKeyDown && m.wparam == 0x0D && (m.lparam & (1 << 29)) != 0)
                alt_enter = true;
        EXPECT_EQ(alt_enter, c.passed_on);
    }
}

// A pop-up opened at a pointer off the picture (in the bar above a letterboxed full
// screen, or past its corner) stands whole on the picture.
TEST_F(ShellDeviceTest, APopUpAtAPointerOffThePictureStandsWholeOnIt) {
    pw::Menu menu;
    menu.AppendItem(40200, "ファイル(&F)");
    menu.AppendItem(40201, "表示(&V)");
    menu.AppendItem(40202, "戻る(&R)");
    const struct { int32_t x, y; } points[] = {{-30, 100}, {200, -40}, {5000, 5000}};
    for (const auto& at : points) {
        SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
        pw::Rect first{}, last{};
        uint32_t width = 0, height = 0;
        pw::SetOverlayFrameHook([&](int frame) {
            if (frame == 4) {
                const d3d::ArgbImage image = OverlayPicture();
                width = image.width;
                height = image.height;
                EXPECT_TRUE(pw::OverlayItemRect("cmd:40200", &first));
                EXPECT_TRUE(pw::OverlayItemRect("cmd:40202", &last));
                Click(last);
            }
            if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
        });
        EXPECT_EQ(pw::TrackPopupMenu(g_main_window, &menu, at.x, at.y), 40202u);
        Drain();
        ASSERT_GT(width, 0u);
        EXPECT_GE(first.top, 0);
        EXPECT_GE(first.left, 0);
        EXPECT_LE(last.bottom, static_cast<int32_t>(height));
        EXPECT_LE(last.right, static_cast<int32_t>(width));
    }
}

}  // namespace shell_device_test
