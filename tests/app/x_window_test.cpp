// The windowed game under a virtual X display: what the screen shows in the game's
// window is the picture the game drew. Skipped where no virtual X server is installed.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/d3d/pixels.h"
#include "tests/app/game_program_fixture.h"
#include "tests/app/x_desktop/person.h"
#include "tests/app/x_desktop/virtual_display.h"

namespace x_window_test {

using namespace std::chrono_literals;
using game_program_test::GameProgramTest;
namespace d3d = platform::d3d;

constexpr const char* kXvfb = x_input::VirtualDisplay::kServer;
constexpr const char* kXwd = "/usr/bin/xwd";
constexpr const char* kXdotool = "/usr/bin/xdotool";

pid_t Spawn(std::vector<std::string> args, const std::string& out_file = {}) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.empty() ? "/dev/null" : out_file.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

uint32_t Big32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
    return v;
}

// A screen dump of xwd (true colour, 32 bits a pixel) as an ARGB picture; empty when
// the dump has another form.
d3d::ArgbImage ReadXwd(const std::string& bytes) {
    d3d::ArgbImage image;
    if (bytes.size() < 100) return image;
    const uint32_t header = Big32(bytes, 0), width = Big32(bytes, 16), height = Big32(bytes, 20);
    const uint32_t byte_order = Big32(bytes, 28), bits = Big32(bytes, 44), line = Big32(bytes, 48);
    const uint32_t colours = Big32(bytes, 76);
    const size_t start = size_t{header} + size_t{colours} * 12;
    if (bits != 32 || width == 0 || bytes.size() < start + size_t{line} * height) return image;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t{width} * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + start + size_t{y} * line + x * 4);
            const uint32_t v =
                byte_order == 0 ? (p[0] | p[1] << 8 | p[2] << 16) : (uint32_t{p[1]} << 16 | p[2] << 8 | p[3]);
            image.pixels[size_t{y} * width + x] = 0xFF000000u | (v & 0xFFFFFFu);
        }
    return image;
}

class XWindowTest : public GameProgramTest {
protected:
    std::string StartDisplay(int width = 640, int height = 360) { return display_.Start(width, height); }
    // The game in a 640 x 360 window on the display, playing a replay that keeps its
    // picture of frame `shot` as x/window.png and ends at frame `end`; the game once
    // the picture is there (a failure is recorded otherwise).
    pid_t StartShotReplay(const std::string& display, int shot, int end) {
        SetDword("ScreenWidth", 640);
        SetDword("ScreenHeight", 360);
        sandbox_.WriteFile("x/script.txt", "seed 1\n" + std::to_string(shot) + " shot window.png\n" +
                                               std::to_string(end) + " end\n");
        const std::string out = sandbox_.root() + "x";
        const pid_t game = Start(0, {{"DISPLAY", display},
                                     {"SDL_VIDEODRIVER", "x11"},
                                     {"QUENLOW_REPLAY", out + "/script.txt"},
                                     {"QUENLOW_REPLAY_OUT", out}});
        EXPECT_TRUE(WaitForText(game, "x/window.png", "PNG")) << Stderr();
        return game;
    }
    x_input::VirtualDisplay display_;
};

TEST_F(XWindowTest, TheWindowShowsWhatTheGameDrew) {
    if (!std::filesystem::exists(kXvfb) || !std::filesystem::exists(kXwd))
        GTEST_SKIP() << "no virtual X server (xvfb, x11-apps)";
    const std::string display = StartDisplay();
    ASSERT_FALSE(display.empty()) << "the virtual display did not start";
    // The window fills the virtual screen: half the game's own size is picture enough.
    // The game waits for input after the picture is taken, long enough for the dump.
    const pid_t game = StartShotReplay(display, 300, 600);
    if (HasFailure()) return;
    const std::string out = sandbox_.root() + "x";
    const pid_t dump = Spawn({kXwd, "-root", "-silent", "-display", display}, out + "/screen.xwd");
    ASSERT_GT(dump, 0);
    int status = 0;
    waitpid(dump, &status, 0);
    EXPECT_EQ(Wait(game), std::optional<int>(0)) << Stderr();

    const d3d::ArgbImage screen = ReadXwd(sandbox_.ReadFile("x/screen.xwd"));
    const d3d::ArgbImage drawn = game_program_test::LoadPng(out + "/window.png");
    ASSERT_EQ(screen.width, 640u);
    ASSERT_EQ(drawn.width, 640u);
    // Compared at half the size: the window sits at the screen's corner and
    // shows the drawn picture; nothing is one flat colour.
    const d3d::ArgbImage a = d3d::ResampleArgb(screen, 320, 180, d3d::imgfilter::kBox);
    const d3d::ArgbImage b = d3d::ResampleArgb(drawn, 320, 180, d3d::imgfilter::kBox);
    size_t off = 0;
    bool varied = false;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        varied = varied || a.pixels[i] != a.pixels[0];
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((a.pixels[i] >> shift) & 0xFF) -
                         static_cast<int>((b.pixels[i] >> shift) & 0xFF)) > 32) {
                ++off;
                break;
            }
    }
    EXPECT_TRUE(varied) << "the screen is one flat colour";
    EXPECT_LT(off, a.pixels.size() / 20) << "the window does not show the drawn picture";
}

// The game's window shows the desktop the program's own icon, the sample's picture.
TEST_F(XWindowTest, TheWindowWearsTheProgramsIcon) {
    if (!std::filesystem::exists(kXvfb)) GTEST_SKIP() << "no virtual X server (xvfb)";
    const std::string display = StartDisplay();
    ASSERT_FALSE(display.empty()) << "the virtual display did not start";
    x_input::XPerson person;
    ASSERT_TRUE(person.Open(display));
    const pid_t game = StartShotReplay(display, 100, 400);
    if (HasFailure()) return;
    const d3d::ArgbImage icon = person.WindowIcon("ostralim_20 trial");
    const d3d::ArgbImage drawn =
        game_program_test::LoadPng(std::string(QUENLOW_SAMPLE_GAME) + "/bmp/icon.png");
    person.Close();
    EXPECT_EQ(Wait(game), std::optional<int>(0)) << Stderr();
    ASSERT_EQ(drawn.width, 32u);
    EXPECT_EQ(icon.width, drawn.width);
    EXPECT_EQ(icon.height, drawn.height);
    EXPECT_EQ(icon.pixels, drawn.pixels);
}

// A replay in a window is played by its script alone, as it is without a display: the
// desktop's pointer moving over the title's buttons chooses nothing, the first run's
// question (fresh settings) holds no frame, and the settings sheet the script opens
// closes at once, so that the replay goes on to its end.
TEST_F(XWindowTest, AWindowedReplayHearsNoPointerAndNoDialogHoldsIt) {
    if (!std::filesystem::exists(kXvfb) || !std::filesystem::exists(kXdotool))
        GTEST_SKIP() << "no virtual X server or pointer tool (xvfb, xdotool)";
    const std::string display = StartDisplay();
    ASSERT_FALSE(display.empty()) << "the virtual display did not start";
    SetDword("ScreenWidth", 640);
    SetDword("ScreenHeight", 360);
    // The keys choose "Settings" (the third button below "New game").
    sandbox_.WriteFile("x/script.txt",
                       "seed 1\nstage title\nwait 3600 log trial: the title is shown\n"
                       "20 vkey down\n30 vkey down\n40 vkey down\n90 vkey return\n"
                       "stage settings\nwait 600 log title: the settings are closed\n30 end\n");
    const std::string out = sandbox_.root() + "x";
    // The pointer keeps moving over "Continue" while the game runs.
    const pid_t pointer = Spawn({"/bin/sh", "-c",
                                 std::string("while :; do DISPLAY=") + display + " " + kXdotool +
                                     " mousemove 316 236 mousemove 318 238; sleep 0.02; done"});
    ASSERT_GT(pointer, 0);
    const pid_t game = Start(0, {{"DISPLAY", display},
                                 {"SDL_VIDEODRIVER", "x11"},
                                 {"QUENLOW_SAMPLE_TITLE", "1"},
                                 {"QUENLOW_REPLAY", out + "/script.txt"},
                                 {"QUENLOW_REPLAY_OUT", out}});
    const std::optional<int> status = Wait(game);
    kill(pointer, SIGKILL);
    waitpid(pointer, nullptr, 0);
    ASSERT_EQ(status, std::optional<int>(0)) << Stderr();
    const std::string log = sandbox_.ReadFile(game_program_test::kLog);
    EXPECT_NE(log.find("title: Settings"), std::string::npos) << log;
    EXPECT_EQ(log.find("title: Continue"), std::string::npos) << log;
    EXPECT_EQ(Dword("ConnectNetwork"), std::optional<uint32_t>(0)) << "the question takes its safe answer";
}

}  // namespace x_window_test
