// The full-screen switch of the windowed game under a window manager on a virtual X
// display, with the save screen open: to full screen and back, the device is reset
// each time, the screen keeps its picture and the game plays on to its end. Skipped
// where no virtual X server or window manager is installed.
#include <filesystem>
#include <string>

#include "platform/d3d/pixels.h"
#include "tests/app/game_program_fixture.h"
#include "tests/app/x_desktop/pictures.h"
#include "tests/app/x_desktop/virtual_display.h"
#include "tests/app/x_desktop/window_manager.h"

namespace x_fullscreen_switch_test {

using game_program_test::GameProgramTest;
namespace d3d = platform::d3d;

// The share of pixels (at a quarter of the size) whose channels differ by more than 32.
double DifferentShare(const d3d::ArgbImage& a, const d3d::ArgbImage& b) {
    if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 1.0;
    const d3d::ArgbImage x = d3d::ResampleArgb(a, a.width / 4, a.height / 4, d3d::imgfilter::kBox);
    const d3d::ArgbImage y = d3d::ResampleArgb(b, b.width / 4, b.height / 4, d3d::imgfilter::kBox);
    return static_cast<double>(x_input::PixelsOff(x, y, 32)) / static_cast<double>(x.pixels.size());
}

class XFullScreenSwitchTest : public GameProgramTest {};

TEST_F(XFullScreenSwitchTest, TheSaveScreenGoesToFullScreenAndBackWithItsPicture) {
    if (!std::filesystem::exists(x_input::VirtualDisplay::kServer) ||
        !std::filesystem::exists(x_input::WindowManager::kProgram))
        GTEST_SKIP() << "no virtual X server or window manager (xvfb, openbox)";
    x_input::VirtualDisplay display;
    const std::string name = display.Start(640, 360);
    ASSERT_FALSE(name.empty()) << "the virtual display did not start";
    x_input::WindowManager manager;
    ASSERT_TRUE(manager.Start(name));
    SetDword("ScreenWidth", 640);
    SetDword("ScreenHeight", 360);
    // The opening read on, a few steps on the first floor, the system menu and its
    // "セーブ"; then Alt+Enter's command twice. Each step waits on what the game
    // says it did, never on time.
    sandbox_.WriteFile("x/script.txt",
                       "seed 1\n"
                       "1 flag 1 1\n1 flag 0 1\n"
                       "10 press return 4\n16 press return 4\n22 press return 4\n28 press return 4\n"
                       "250 press right 75\n"
                       "400 command 41020\n"
                       "stage system_menu\nwait process SystemMenu\n"
                       "10 press return 4\n"
                       "40 shot save.png\n"
                       "41 command 41004\n"
                       "stage full_screen\nwait log Changed fullscreen mode\n"
                       "20 shot full.png\n"
                       "21 command 41004\n"
                       "stage windowed_again\nwait log Changed windowed mode\n"
                       "20 shot back.png\n"
                       "30 end\n");
    const std::string out = sandbox_.root() + "x";
    const pid_t game = Start(0, {{"DISPLAY", name},
                                 {"SDL_VIDEODRIVER", "x11"},
                                 {"QUENLOW_REPLAY", out + "/script.txt"},
                                 {"QUENLOW_REPLAY_OUT", out}});
    EXPECT_EQ(Wait(game), std::optional<int>(0)) << Stderr();
    const std::string log = sandbox_.ReadFile(game_program_test::kLog);
    EXPECT_EQ(log.find("D3DERR_DEVICELOST"), std::string::npos) << log;
    EXPECT_EQ(log.find("D3DApplication::Reset: "), std::string::npos) << log;
    EXPECT_EQ(log.find("CheckDevice"), std::string::npos) << log;

    const d3d::ArgbImage save = game_program_test::LoadPng(out + "/save.png");
    const d3d::ArgbImage full = game_program_test::LoadPng(out + "/full.png");
    const d3d::ArgbImage back = game_program_test::LoadPng(out + "/back.png");
    ASSERT_EQ(save.width, 640u);
    // The save screen over its frozen picture, the same in full screen and back in the
    // window but for the chosen cell's pulsing light (about 5 % of the screen); a
    // backdrop that lost its blur and darkening differs in most of the rest.
    EXPECT_LT(DifferentShare(save, full), 0.08);
    EXPECT_LT(DifferentShare(save, back), 0.08);
}

}  // namespace x_fullscreen_switch_test
