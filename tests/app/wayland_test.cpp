// The game asked for SDL's Wayland video driver under a headless Wayland compositor
// (weston): with an X display beside it (Xwayland) the run goes on X11, says so in
// the log and plays to the first floor; with none, and no seat to take input from,
// it ends with a reason instead of crashing.
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "tests/app/game_program_fixture.h"
#include "tests/app/x_desktop/person.h"

namespace wayland_test {

using game_program_test::GameProgramTest;
using game_program_test::kLog;
using namespace std::chrono_literals;

// The compositor's own mount namespace, where its folder stands at /tmp: weston puts its
// X server's socket and lock file below /tmp, a path it takes from no setting, and there
// they are the sandbox's. X clients outside reach that server by its abstract socket,
// which no folder holds. Unprivileged, the namespace is a user namespace's.
std::vector<std::string> InOwnTmp(const std::string& folder, std::vector<std::string> command) {
    std::vector<std::string> args = {"unshare", "--mount", "--propagation", "private"};
    if (geteuid() != 0) args.insert(args.begin() + 1, {"--user", "--map-root-user"});
    args.insert(args.end(), {"sh", "-c", "mount --bind \"$0\" /tmp && exec \"$@\"", folder});
    args.insert(args.end(), command.begin(), command.end());
    return args;
}

// Starts the command with that environment; its process id, -1 when it cannot start.
pid_t Spawn(std::vector<std::string> args, std::vector<std::string> vars) {
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : -1;
}

constexpr const char* kPath = "PATH=/usr/bin:/bin";

// Whether this machine lets the test make the compositor's namespace (the kernel may
// forbid user namespaces), tried once on `folder`.
bool OwnTmpPossible(const std::string& folder) {
    static const bool possible = [&] {
        const pid_t pid = Spawn(InOwnTmp(folder, {"true"}), {kPath});
        int status = 0;
        return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }();
    return possible;
}

// A headless weston of the test's own, its Wayland socket, runtime folder and log in
// `folder`, and with `with_x` its X server's socket folder and lock file there too.
class Compositor {
public:
    Compositor(const std::string& folder, bool with_x) : folder_(folder) {
        mkdir(folder_.c_str(), 0700);
        // Weston's X server listens only where its socket folder is, and makes none.
        if (with_x) mkdir(XSocketFolder().c_str(), 0700);
        std::vector<std::string> weston = {"weston",
                                           "--backend=headless-backend.so",
                                           "--socket=wayland-test",
                                           "--idle-time=0",
                                           "--use-pixman",
                                           "--no-config",
                                           "--log=/tmp/weston.log"};
        if (with_x) weston.push_back("--xwayland");
        pid_ = Spawn(InOwnTmp(folder_, weston), {"XDG_RUNTIME_DIR=/tmp", "HOME=/tmp", kPath});
    }
    ~Compositor() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    bool started() const { return pid_ > 0; }
    // False once it has ended (it could not start, or it failed).
    bool running() {
        if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
        return pid_ > 0;
    }
    std::string log() const {
        std::ifstream in(folder_ + "weston.log");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string XSocketFolder() const { return folder_ + ".X11-unix/"; }
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
    pid_t pid_ = -1;
};

struct WaylandTest : GameProgramTest {
    void SetUp() override {
        GameProgramTest::SetUp();
        if (!OwnTmpPossible(sandbox_.root()))
            GTEST_SKIP() << "no mount namespace for the compositor here (unshare): its X server's "
                            "socket would go to the machine's own /tmp";
    }
    // Waits for the compositor's own word (its log) that `what` is there; the match,
    // empty when it ended first.
    std::string WaitForCompositor(Compositor& compositor, const std::regex& what) {
        std::smatch found;
        const auto deadline = std::chrono::steady_clock::now() + game_program_test::kGiveUp;
        while (std::chrono::steady_clock::now() < deadline && compositor.running()) {
            const std::string text = compositor.log();
            if (std::regex_search(text, found, what)) return found[1];
            std::this_thread::sleep_for(10ms);
        }
        ADD_FAILURE() << "weston ended or never said it (scripts/install-deps.sh installs it); its log:\n"
                      << compositor.log();
        return {};
    }
    // The compositor's X display (":3"), its socket in the compositor's folder; empty
    // when it did not start (reported).
    std::string WaitForXDisplay(Compositor& compositor) {
        const std::string display =
            WaitForCompositor(compositor, std::regex("xserver listening on display (:[0-9]+)"));
        if (!display.empty()) {
            EXPECT_TRUE(std::filesystem::exists(compositor.XSocketFolder() + "X" + display.substr(1)))
                << "the X server's socket is not in the compositor's folder";
        }
        return display;
    }
};

TEST_F(WaylandTest, WithAnXDisplayBesideTheRunGoesOnX11AndPlaysToTheFirstFloor) {
    Compositor compositor(sandbox_.root() + "wayland/", true);
    ASSERT_TRUE(compositor.started()) << "the compositor could not start";
    const std::string display = WaitForXDisplay(compositor);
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
    ASSERT_TRUE(compositor.started()) << "the compositor could not start";
    const std::string display = WaitForXDisplay(compositor);
    ASSERT_FALSE(display.empty());
    x_input::XPerson person;
    ASSERT_TRUE(person.Open(display));
    const pid_t pid =
        StartFullScreenRoundTrips({{"DISPLAY", display}, {"XDG_RUNTIME_DIR", compositor.folder()}});
    ASSERT_GT(pid, 0);
    const std::array<int32_t, 4>& place = kRoundTripPlace;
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

TEST_F(WaylandTest, WithoutAnXDisplayOrASeatTheStartEndsInWords) {
    Compositor compositor(sandbox_.root() + "wayland/", false);
    ASSERT_TRUE(compositor.started()) << "the compositor could not start";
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
