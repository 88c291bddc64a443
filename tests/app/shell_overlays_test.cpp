// What the shell draws over the game (offscreen): the frame rate and the variable viewer.
#include "app/debug_overlay.h"
#include "app/frame.h"
#include "app/system_script_link.h"
#include "scenario/windows/variable_viewer.h"
#include "tests/app/shell_device_fixture.h"
#include "tests/graphics/golden.h"

namespace shell_device_test {

// Shift+I's overlay: the frame rate and the screen in green over a black shadow at
// the top-left of the design area.
TEST_F(ShellDeviceTest, TheFrameRateOverlayIsDrawnTopLeft) {
    d3d::Device* device = g_d3d_app->device.get();
    fps = 240;
    fpsWindowLength = 4.0;
    device->Clear(0, nullptr, d3d::kClearTarget, 0xff000000u, 1.0f, 0);
    DrawDebugOverlay();  // off: nothing
    g_shell.debugOverlay = true;
    device->BeginScene();
    DrawDebugOverlay();
    device->EndScene();
    std::shared_ptr<d3d::Surface> back;
    device->GetRenderTarget(0, &back);
    d3d::ArgbImage image;
    d3d::ReadSurfacePixels(back.get(), &image);
    ASSERT_GE(image.width, 240u);
    d3d::ArgbImage corner;
    // The first line, "FPS=60.00"; the last one follows the mouse.
    corner.width = 120;
    corner.height = 17;
    for (uint32_t y = 0; y < corner.height; ++y)
        for (uint32_t x = 0; x < corner.width; ++x)
            corner.pixels.push_back(image.pixels[(y + static_cast<uint32_t>(g_letterbox.top)) * image.width +
                                                 x + static_cast<uint32_t>(g_letterbox.left)]);
    ReleaseDebugOverlayFont();
    EXPECT_TRUE(graphics_test::MatchesGolden(corner, "debug_overlay.png", 24, 40));
}

// The developer's variable viewer: a list window over the game whose rows are asked
// for every frame it is drawn; closing it takes it away.
TEST_F(ShellDeviceTest, TheVariableViewerListsItsRowsOverTheGame) {
    InstallSystemScriptLink();
    quenlow::scenario::variable_viewer_link_t& link = quenlow::scenario::VariableViewerLink();
    int asked = 0;
    ASSERT_TRUE(link.show(
        "Value List", {{"No.", 15.0f}, {"Name", 120.0f}, {"Dec", 40.0f}, {"Hex", 80.0f}, {"Comment", 200.0f}},
        [&asked] {
            ++asked;
            return std::vector<std::vector<std::string>>{{"0", "Gold", "120", "00000078", "money"},
                                                         {"1", "MazeID", "-1", "ffffffff", "the dungeon"}};
        },
        [] {}));
    const d3d::ArgbImage image = OverlayPicture();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(
        graphics_test::MatchesGolden(image, "variable_viewer.png", 24, image.width * image.height / 200));
    link.close();
    EXPECT_FALSE(pw::ListPanelShown(g_main_window));
    link = {};
}

}  // namespace shell_device_test
