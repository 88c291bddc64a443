// The game asked for SDL's Wayland video driver under a headless Wayland compositor
// (weston): with an X display beside it (Xwayland) the run goes on X11, says so in
// the log and plays to the first floor; with none, and no seat to take input from,
// it ends with a reason instead of crashing.
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <regex>

#include "tests/app/game_program_fixture.h"
#include "tests/app/x_desktop/person.h"

namespace wayland_test {

using game_program_test::GameProgramTest;
using game_program_test::kLog;
using namespace std::chrono_literals;

// Where X servers put their sockets: weston's X server listens there only when the folder
// is there, and makes none itself (an X server of the X tests would have).
constexpr const char* kXSocketFolder = "/tmp/.X11-unix";

// Makes the folder, open to everyone as X servers keep it, when it is missing; false when
// no folder is there afterwards.
bool MakeXSocketFolder(const std::string& path) {
    if (mkdir(path.c_str(), 01777) == 0) return chmod(path.c_str(), 01777) == 0;  // the umask took bits
    struct stat st {};
    return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A headless weston of the test's own, on a socket and runtime folder below the sandbox.
class Compositor {
public:
    Compositor(const std::string& folder, bool with_x) : folder_(folder) {
        mkdir(folder_.c_str(), 0700);
        if (with_x) MakeXSocketFolder(kXSocketFolder);
        std::vector<std::string> args = {"weston",
                                         "--backend=headless-backend.so",
                                         "--socket=wayland-test",
                                         "--idle-time=0",
                                         "--use-pixman",
                                         "--no-config",
                                         "--log=" + log()};
        if (with_x) args.push_back("--xwayland");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> vars = {"XDG_RUNTIME_DIR=" + folder_, "HOME=" + folder_,
                                         "PATH=/usr/bin:/bin"};
        std::vector<char*> envp;
        for (std::string& v : vars) envp.push_back(v.data());
        envp.push_back(nullptr);
        if (posix_spawnp(&pid_, "weston", nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    }
    ~Compositor() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    bool started() const { return pid_ > 0; }
    std::string log() const { return folder_ + "weston.log"; }
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
    pid_t pid_ = -1;
};

struct WaylandTest : GameProgramTest {
    // Waits for the compositor's own word (its log) that `what` is there; the match.
    std::string WaitForCompositor(const Compositor& compositor, const std::regex& what) {
        std::smatch found;
        const auto deadline = std::chrono::steady_clock::now() + game_program_test::kGiveUp;
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(compositor.log());
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (std::regex_search(text, found, what)) return found[1];
            std::this_thread::sleep_for(10ms);
        }
        return {};
    }
};

TEST_F(WaylandTest, WithAnXDisplayBesideTheRunGoesOnX11AndPlaysToTheFirstFloor) {
    Compositor compositor(sandbox_.root() + "wayland/", true);
    ASSERT_TRUE(compositor.started()) << "weston is missing: scripts/install-deps.sh installs it";
    const std::string display =
        WaitForCompositor(compositor, std::regex("xserver listening on display (:[0-9]+)"));
    ASSERT_FALSE(display.empty());
    sandbox_.WriteFile(
        "reader.txt", "seed 1\n10 press return 4\n16 press return 4\n22 press return 4\n28 press return 4\n");
    // As players set it: a list, Wayland first.
    const pid_t pid = Start(300, {{"QUENLOW_REPLAY", sandbox_.root() + "reader.txt"},
                                  {"SDL_VIDEODRIVER", "wayland,x11"},
                                  {"XDG_RUNTIME_DIR", compositor.folder()},
                                  {"WAYLAND_DISPLAY", "wayland-test"},
                                  {"DISPLAY", display}});
    EXPECT_EQ(Wait(pid), std::optional<int>(0)) << Stderr();
    const std::string log = sandbox_.ReadFile(kLog);
    EXPECT_NE(log.find("Window: the Wayland video driver was asked for; the game runs on X11 (DISPLAY=" +
                       display + ") instead"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("dungeon: floor Quiet Cave 1F, enemies "), std::string::npos) << log;
}

// Weston's X server takes a window's place from where it was made, takes no move, and
// puts a window back from full screen 32 px up and left of where it stood, every time:
// after two round trips the game's window still stands in its frame at the place it was
// made (its stored place), not 64 px up and left of it.
TEST_F(WaylandTest, UnderWestonTheWindowBackFromFullScreenStandsWhereItStood) {
    Compositor compositor(sandbox_.root() + "wayland/", true);
    ASSERT_TRUE(compositor.started()) << "weston is missing: scripts/install-deps.sh installs it";
    const std::string display =
        WaitForCompositor(compositor, std::regex("xserver listening on display (:[0-9]+)"));
    ASSERT_FALSE(display.empty());
    x_input::XPerson person;
    ASSERT_TRUE(person.Open(display));
    SetDword("ScreenWidth", 640);
    SetDword("ScreenHeight", 360);
    const std::array<int32_t, 4> place{200, 150, 840, 510};
    StoreWindowRect(place);
    sandbox_.WriteFile("replay.txt", game_program_test::FullScreenRoundTrips(2));
    const pid_t pid = Start(0, {{"QUENLOW_REPLAY", sandbox_.root() + "replay.txt"},
                                {"SDL_VIDEODRIVER", "x11"},
                                {"SDL_AUDIODRIVER", "no-such-device"},
                                {"XDG_RUNTIME_DIR", compositor.folder()},
                                {"DISPLAY", display}});
    ASSERT_TRUE(WaitForLog(pid, "Replay: stage windowed_2 ")) << Stderr();
    // The server tells where it put a window some time after it showed it: wait for the
    // inside to stand in a frame at the stored place (a frame's border and title bar
    // right of and below it).
    int x = 0, y = 0, width = 0, height = 0;
    const bool in_frame = WaitUntil(
        pid,
        [&] {
            return person.WindowRect("ostralim_20 trial", &x, &y, &width, &height) && x >= place[0] &&
                   x <= place[0] + 16 && y >= place[1] && y <= place[1] + 64;
        },
        60s);
    kill(pid, SIGTERM);
    EXPECT_TRUE(Wait(pid).has_value());
    EXPECT_TRUE(in_frame) << "the window's inside stands at " << x << "," << y;
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(640, 360));
}

// On a machine where no X server ran yet the folder is missing; one an X server made is kept.
TEST_F(WaylandTest, TheXSocketFolderIsMadeWhenMissingAndKeptWhenThere) {
    const std::string folder = sandbox_.root() + "x-sockets";
    ASSERT_TRUE(MakeXSocketFolder(folder));
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 01777u);
    sandbox_.WriteFile("x-sockets/X5", "");
    EXPECT_TRUE(MakeXSocketFolder(folder));
    EXPECT_TRUE(sandbox_.Exists("x-sockets/X5"));
    sandbox_.WriteFile("not-a-folder", "");
    EXPECT_FALSE(MakeXSocketFolder(sandbox_.root() + "not-a-folder"));
}

TEST_F(WaylandTest, WithoutAnXDisplayOrASeatTheStartEndsInWords) {
    Compositor compositor(sandbox_.root() + "wayland/", false);
    ASSERT_TRUE(compositor.started()) << "weston is missing: scripts/install-deps.sh installs it";
    // Up once it says it listens.
    ASSERT_FALSE(
        WaitForCompositor(compositor, std::regex("(launching) '[^']*weston-desktop-shell'")).empty());
    const pid_t pid = Start(30, {{"SDL_VIDEODRIVER", "wayland"},
                                 {"XDG_RUNTIME_DIR", compositor.folder()},
                                 {"WAYLAND_DISPLAY", "wayland-test"},
                                 {"DISPLAY", ""}});
    EXPECT_EQ(Wait(pid), std::optional<int>(1)) << Stderr();
    EXPECT_EQ(Stderr(),
              "quenlow: video cannot start: the Wayland compositor offers no seat (no keyboard, no "
              "pointer) and no X display is there\n");
}

}  // namespace wayland_test
