// A device reset (the full-screen switch, a settings change) with each kind of
// top-level menu open: the reset succeeds, and the next frame shows the same picture
// as before it: the frozen screen, its blur, the boxes' text, the save slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "graphics/d3d_app.h"
#include "graphics/render_target.h"
#include "scenario/commands/scene_commands.h"
#include "system/messagebox.h"
#include "system/save_load_actions.h"
#include "system/save_load_menu.h"
#include "system/system_menu.h"
#include "system/toplevel_actions.h"
#include "tests/graphics/d3d/device_probe.h"
#include "tests/graphics/golden.h"
#include "tests/system/toplevel_fixture.h"

namespace quenlow::system {
namespace toplevel_reset_test {

namespace d3d = platform::d3d;
using toplevel_testing::ToplevelTest;

class ToplevelResetTest : public ToplevelTest {
protected:
    void SetUp() override {
        ToplevelTest::SetUp();
        InstallToplevelServices();
        for (int flag : {0, 1, 2}) scenario::SetSystemFlag(flag, 1);
        InstallSaveLoadScreens();
    }
    void TearDown() override {
        CloseAllToplevelMenus();
        SlotScreenLink() = {};
        SaveActionHooks() = {};
        ToplevelTest::TearDown();
    }
    // A screen with something to blur: bands of colour over a dark blue.
    void DrawGameScreen() {
        BeginFrame(0xFF203048u);
        const uint32_t colours[4] = {0xFFE0C040u, 0xFF40A060u, 0xFFC04040u, 0xFFF0F0F0u};
        for (int i = 0; i < 4; ++i) {
            const RectF band{static_cast<float>(40 + i * 140), 60.0f, static_cast<float>(120 + i * 140),
                             300.0f};
            D3D_ColorFill(&band, colours[i]);
        }
        EndFrame();
    }
};

TEST_F(ToplevelResetTest, EachTopLevelMenuSurvivesAResetWithItsPicture) {
    const struct {
        const char* name;
        std::function<bool()> open;
    } cases[] = {
        {"system menu", [] { return OpenSystemMenu(); }},
        {"quit question",
         [] {
             AskQuit();
             return IsQuitBoxOpen();
         }},
        {"save screen", [] { return OpenSaveMenu(true, 0); }},
        {"load screen", [] { return OpenLoadMenu(true); }},
        {"save screen from the system menu",
         [] {
             if (!OpenSystemMenu()) return false;
             auto screen = SlotScreenLink().make_nested ? SlotScreenLink().make_nested(true) : nullptr;
             if (!screen) return false;
             PushToplevelMenu(std::move(screen));
             return IsSaveLoadMenuOpen();
         }},
        {"question over the system menu",
         [] {
             if (!OpenSystemMenu()) return false;
             AskReturnToTitle();
             return IsSystemMessageBoxOpen();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DrawGameScreen();
        ASSERT_TRUE(c.open());
        // Twice: the second frame puts down what the first one kept.
        DrawFrame();
        const d3d::ArgbImage before = DrawFrame();
        // The menu over the blurred bands: a picture, not one flat colour.
        ASSERT_NE(std::count(before.pixels.begin(), before.pixels.end(), before.pixels[0]),
                  static_cast<std::ptrdiff_t>(before.pixels.size()));
        graphics_test::LogCapture log;
        EXPECT_EQ(g_d3d_app->Reset(nullptr), S_OK);
        EXPECT_EQ(device()->TestCooperativeLevel(), d3d::kOk);
        EXPECT_EQ(log.count_containing("Reset"), 0u);
        const d3d::ArgbImage after = DrawFrame();
        ASSERT_EQ(after.pixels.size(), before.pixels.size());
        EXPECT_TRUE(after.pixels == before.pixels);
        // And once more, with a new back-buffer size, as a switch to another resolution.
        d3d::PresentParameters wider = g_d3d_app->present;
        wider.back_buffer_width = width_ + 64;
        EXPECT_EQ(g_d3d_app->Reset(&wider), S_OK);
        wider.back_buffer_width = width_;
        EXPECT_EQ(g_d3d_app->Reset(&wider), S_OK);
        EXPECT_TRUE(DrawFrame().pixels == before.pixels);
        CloseAllToplevelMenus();
    }
}

// The one holder every owner keeps its render targets in: empty after a reset unless
// it keeps its picture, which comes back as it was; a failed reset keeps the picture
// for the next one that succeeds.
TEST_F(ToplevelResetTest, ARenderTargetLetsGoBeforeAResetAndKeepsItsPictureWhenAsked) {
    render_target_t cache, snapshot(true);
    ASSERT_TRUE(cache.make(16, 8));
    ASSERT_TRUE(snapshot.make(16, 8));
    ASSERT_EQ(device()->ColorFill(snapshot.get()->GetSurfaceLevel(0).get(), nullptr, 0xFF336699u), d3d::kOk);
    const auto pixel = [](render_target_t& t) {
        d3d::ArgbImage image;
        EXPECT_EQ(d3d::ReadSurfacePixels(t.get()->GetSurfaceLevel(0).get(), &image), d3d::kOk);
        return image.pixels.empty() ? 0u : image.pixels[5 * 16 + 7];
    };
    ASSERT_EQ(pixel(snapshot), 0xFF336699u);

    ASSERT_EQ(g_d3d_app->Reset(nullptr), S_OK);
    EXPECT_FALSE(cache);
    EXPECT_EQ(cache.losses(), 1u);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot.losses(), 0u);
    EXPECT_EQ(pixel(snapshot), 0xFF336699u);

    d3d::FailResets(*device(), 1);
    EXPECT_NE(g_d3d_app->Reset(nullptr), S_OK);
    EXPECT_FALSE(snapshot);
    ASSERT_EQ(g_d3d_app->Reset(nullptr), S_OK);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(pixel(snapshot), 0xFF336699u);
}

}  // namespace toplevel_reset_test
}  // namespace quenlow::system
