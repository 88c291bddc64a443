// The windowed game ended from outside, under a virtual X display: SIGTERM or Ctrl+C
// in every kind of loop the program can wait in (a dialog before the game's window,
// the launcher's page, the frames of the title, the settings sheet over the game, a
// full-screen switch with a menu open, the credits), and the game's window destroyed
// by another program (a window manager's kill), the display's connection lost (`xkill`
// on the window, the server gone). Each ends as a confirmed quit does: exit status 0,
// "SafetyQuit" 0, and the log saying why. The launcher's window destroyed while its
// page is shown ends the launcher without a word from the web toolkit.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <thread>

#include "platform/d3d/image.h"
#include "tests/app/game_program_fixture.h"
#include "tests/app/x_desktop/person.h"
#include "tests/app/x_desktop/pictures.h"
#include "tests/app/x_desktop/test_tray.h"
#include "tests/app/x_desktop/virtual_display.h"

namespace window_end_test {

using namespace std::chrono_literals;
using game_program_test::GameProgramTest;

constexpr const char* kGameWindow = "ostralim_20 trial";
constexpr int kScreenWidth = 1280, kScreenHeight = 900;
constexpr const char* kSignalled = "Shell: the session asked the game to end; it ends";
constexpr const char* kDestroyed = "Shell: the window was destroyed from outside; the game ends";
constexpr const char* kDisplayLost = "Shell: the connection to the display was lost; the game ends";
// What the program says on stderr (QUENLOW_DEBUG_OUTPUT) when a dialog or a page waits.
constexpr const char* kDialogOpen = "(open, Enter gives this)";

class WindowEndTest : public GameProgramTest {
public:
    void SetUp() override {
        GameProgramTest::SetUp();
        if (!std::filesystem::exists(x_input::VirtualDisplay::kServer))
            GTEST_SKIP() << "no virtual X server (xvfb)";
        display_name_ = display_.Start(kScreenWidth, kScreenHeight);
        ASSERT_FALSE(display_name_.empty()) << "the virtual display did not start";
        ASSERT_TRUE(person_.Open(display_name_)) << "no XTest on the virtual display";
        SetDword("ConnectNetwork", 0);
        SetDword("AutoUpdate", 0);
    }
    void StartGame(const std::map<std::string, std::string>& more = {}) {
        std::map<std::string, std::string> env{{"DISPLAY", display_name_},
                                               {"SDL_VIDEODRIVER", "x11"},
                                               {"SDL_AUDIODRIVER", "no-such-device"},
                                               {"QUENLOW_DEBUG_OUTPUT", "1"},
                                               {"QUENLOW_TRACE", "1"}};
        for (const auto& [name, value] : more) env[name] = value;
        game_ = Start(0, env);
        ASSERT_GT(game_, 0);
    }
    using GameProgramTest::Stderr;
    using GameProgramTest::Wait;
    std::string Log() const { return sandbox_.ReadFile(game_program_test::kLog); }
    bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }
    // How often the program said the text, on stderr and in its log.
    size_t Count(const std::string& text) const {
        const std::string said = Stderr() + Log();
        size_t n = 0;
        for (size_t at = said.find(text); at != std::string::npos; at = said.find(text, at + 1)) ++n;
        return n;
    }
    bool Until(const std::function<bool()>& done, std::chrono::milliseconds limit = 120s) {
        return WaitUntil(game_, done, limit, 50ms);
    }
    // The window layer's own line of a lost connection: said once, at the first loss,
    // whichever connection met it.
    size_t LossesSaid() const {
        const std::string err = Stderr();
        const std::string line = "X11: the display's connection was lost";
        size_t n = 0;
        for (size_t at = err.find(line); at != std::string::npos; at = err.find(line, at + 1)) ++n;
        return n;
    }
    bool UntilSaid(const std::string& text) {
        return Until([&] { return Count(text) > 0; });
    }
    // Presses the key at the game's window until `done`, again every `every`.
    bool PressUntil(const std::string& key, const std::function<bool()>& done, int presses,
                    std::chrono::milliseconds every = 1000ms) {
        for (int i = 0; i < presses && !done(); ++i) {
            person_.Focus(kGameWindow);
            person_.Tap(key);
            if (Until(done, every)) return true;
        }
        return done();
    }
    // From the launcher's page (Enter starts the game) to the title.
    void ToTheTitle() {
        ASSERT_TRUE(UntilSaid("Page 128: open")) << "no launcher\n" << Stderr();
        ASSERT_TRUE(PressUntil(
            "Return", [&] { return Logged("trial: the title is shown"); }, 30))
            << Log();
    }
    // The game at the title with the disguise of that kind ("WindowDisguiseType") shown
    // by F1, until it says `shown`; the notification area's icon docks into `tray`.
    // The game's window is `window` (the disguise may rename or hide it).
    void ToADisguise(uint32_t kind, x_input::TestTray* tray, const char* shown,
                     unsigned long* window = nullptr) {
        SetDword("WindowDisguiseType", kind);
        if (tray) {
            ASSERT_TRUE(tray->Start(display_name_)) << "the test cannot be the notification area";
        }
        StartGame();
        ToTheTitle();
        if (HasFatalFailure()) return;
        if (window) *window = person_.WindowId(kGameWindow);
        // Pressed again only when a loaded game did not take the first press in a minute.
        if (tray) {
            person_.Focus(kGameWindow);
            person_.Tap("F1");
            EXPECT_NE(tray->WaitForDock(120000), 0u) << "no dock request\n" << Stderr();
        } else {
            PressUntil(
                "F1", [&] { return Count(shown) > 0; }, 2, 60s);
        }
        ASSERT_TRUE(UntilSaid(shown)) << Log();
    }
    // The settings sheet over the title, opened with F7.
    void ToTheSettingsSheet() {
        ToTheTitle();
        if (HasFatalFailure()) return;
        const size_t pages = Count(": open");
        ASSERT_TRUE(PressUntil(
            "F7", [&] { return Count(": open") > pages; }, 10))
            << Stderr();
    }
    // The last line of the log (its lines end with CR LF).
    // The last line the game logged of its own (the trace of its state aside).
    std::string LastLogLine() const {
        std::string log = Log();
        for (;;) {
            while (!log.empty() && (log.back() == '\n' || log.back() == '\r')) log.pop_back();
            const size_t start = log.find_last_of('\n');
            const std::string line = log.substr(start == std::string::npos ? 0 : start + 1);
            if (line.rfind("trace: ", 0) != 0 || start == std::string::npos) return line;
            log.resize(start);
        }
    }

    x_input::VirtualDisplay display_;
    x_input::XPerson person_;
    std::string display_name_;
    pid_t game_ = 0;
};

// ---- a signal in each kind of loop ---------------------------------------------------------------

struct signal_case_t {
    const char* name;
    int signal_number;
    bool previous_run_failed;  // "SafetyQuit" 1 at the start: the notice is shown
    bool ending;               // the sample plays its ending and the credits first
    // Brings the started game into its loop.
    void (*reach)(WindowEndTest& t);
    // What "SafetyQuit" holds afterwards (nullopt: never written), and whether the log
    // ends with the line of a signalled end (else the game never started).
    std::optional<uint32_t> safety_quit;
    bool logs_the_end;
};

void PrintTo(const signal_case_t& c, std::ostream* out) {
    *out << c.name;
}

const signal_case_t kSignalCases[] = {
    // The previous run's notice, before the log is made anew: the signal ends it as
    // "back to the desktop" does, writing nothing.
    {"PreviousRunNotice", SIGTERM, true, false,
     [](WindowEndTest& t) { ASSERT_TRUE(t.UntilSaid(kDialogOpen)) << t.Stderr(); }, 1, false},
    // The launcher's page, before the game's window exists.
    {"Launcher", SIGINT, false, false,
     [](WindowEndTest& t) { ASSERT_TRUE(t.UntilSaid("Page 128: open")) << t.Stderr(); }, std::nullopt, false},
    // The frames of the title.
    {"Title", SIGTERM, false, false, [](WindowEndTest& t) { t.ToTheTitle(); }, 0, true},
    // The settings sheet, a modal page in the game's window.
    {"SettingsSheet", SIGINT, false, false, [](WindowEndTest& t) { t.ToTheSettingsSheet(); }, 0, true},
    // "フルスクリーンにする" chosen in the system menu: the signal comes once the switch
    // was tried, whether the game then stands in full screen or in the failure's notice.
    {"FullScreenSwitchFromTheSystemMenu", SIGTERM, false, false,
     [](WindowEndTest& t) {
         t.ToTheTitle();
         if (t.HasFatalFailure()) return;
         // The game says when its system menu is open and which entry is lit.
         const auto last = [&](const std::string& prefix) {
             const std::string log = t.Log();
             const size_t at = log.rfind(prefix);
             return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + prefix.size());
         };
         const auto menu_shown = [&] { return last("trace: top-level menus open: ") == 1; };
         const auto on_switch = [&] { return last("trace: menu cursor at column 0 row ") == 2; };
         const auto tried = [&] {
             int x = 0, y = 0, width = 0, height = 0;
             const bool full_screen =
                 t.person_.WindowRect(kGameWindow, &x, &y, &width, &height) && width >= kScreenWidth;
             return full_screen || t.Logged("Changed fullscreen mode") ||
                    t.Count("D3DApplication::Reset") + t.Count(kDialogOpen) > 0;
         };
         ASSERT_TRUE(t.PressUntil("F6", menu_shown, 10, 5000ms)) << "no system menu\n" << t.Log();
         // Down to フルスクリーンにする, the third entry, and Enter on it once it stays lit.
         for (int press = 0; press < 10 && !on_switch(); ++press) {
             const size_t moves = t.Count("trace: menu cursor at");
             t.PressUntil(
                 "Down", [&] { return t.Count("trace: menu cursor at") > moves; }, 1, 15s);
         }
         ASSERT_TRUE(on_switch()) << t.Log();
         ASSERT_TRUE(t.PressUntil("Return", tried, 3, 10s)) << t.Log();
         ASSERT_TRUE(tried()) << t.Log();
     },
     0, true},
    // The credits, rolling to the end of the sample's story.
    {"Credits", SIGTERM, false, true,
     [](WindowEndTest& t) {
         ASSERT_TRUE(t.UntilSaid("Page 128: open")) << t.Stderr();
         ASSERT_TRUE(t.PressUntil(
             "Return", [&] { return t.Logged("trial: stage staffroll"); }, 60))
             << t.Log();
     },
     0, true},
};

class SignalInALoopTest : public WindowEndTest, public ::testing::WithParamInterface<signal_case_t> {};

TEST_P(SignalInALoopTest, EndsCleanly) {
    const signal_case_t& c = GetParam();
    if (c.previous_run_failed) SetDword("SafetyQuit", 1);
    std::map<std::string, std::string> env;
    if (c.ending) env["QUENLOW_SAMPLE_ENDING"] = "1";
    // After the display mode changed, the leak check's own walk of the GL driver's threads
    // at exit now and then crashes (LeakSanitizer's tracer, not the game): this run's end
    // is checked without it; every other run of the game keeps it.
    if (std::string(c.name) == "FullScreenSwitchFromTheSystemMenu")
        if (const char* asan = std::getenv("ASAN_OPTIONS"))
            env["ASAN_OPTIONS"] = std::string(asan) + ":detect_leaks=0";
    StartGame(env);
    c.reach(*this);
    if (HasFatalFailure()) return;
    kill(game_, c.signal_number);
    EXPECT_EQ(Wait(game_), std::optional<int>(0)) << Stderr();
    EXPECT_EQ(Dword("SafetyQuit"), c.safety_quit);
    if (c.logs_the_end)
        EXPECT_EQ(LastLogLine(), kSignalled) << Log();
    else
        EXPECT_FALSE(Logged("trial: top")) << Log();
}

INSTANTIATE_TEST_SUITE_P(EveryLoop, SignalInALoopTest, ::testing::ValuesIn(kSignalCases),
                         [](const ::testing::TestParamInfo<signal_case_t>& info) { return info.param.name; });

// ---- the window destroyed from outside --------------------------------------------------------------

// At the title and with the settings sheet open over it: the game ends as a confirmed
// quit does, its window's place kept, instead of dying inside Xlib with its exit
// handlers tearing down what is still in use.
TEST_F(WindowEndTest, AWindowDestroyedFromOutsideEndsTheGameCleanly) {
    for (const bool sheet_open : {false, true}) {
        SCOPED_TRACE(sheet_open ? "settings sheet open" : "title");
        platform::os::RegistryDeleteValue(game_program_test::kMainKey, "WindowRect");
        StartGame();
        if (sheet_open)
            ToTheSettingsSheet();
        else
            ToTheTitle();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(person_.DestroyWindow(kGameWindow));
        EXPECT_EQ(Wait(game_), std::optional<int>(0)) << Stderr();
        EXPECT_EQ(Dword("SafetyQuit"), std::optional<uint32_t>(0));
        EXPECT_EQ(LastLogLine(), kDestroyed) << Log();
        EXPECT_TRUE(platform::os::RegistryQueryValue(game_program_test::kMainKey, "WindowRect").has_value());
    }
}

// The window destroyed from outside while the black screen or the notification area's
// icon stands in for the game (its window hidden): the game ends as a close does, with
// no X error.
TEST_F(WindowEndTest, AWindowDestroyedFromOutsideUnderADisguiseEndsTheGameCleanly) {
    const struct {
        const char* name;
        uint32_t kind;  // "WindowDisguiseType"
        const char* shown;
    } cases[] = {{"black screen", 1, "trace: disguise shown: the black screen"},
                 {"notification area's icon", 3, "trace: disguise shown: the notification area's icon"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        x_input::TestTray tray;
        unsigned long window = 0;
        ASSERT_NO_FATAL_FAILURE(ToADisguise(c.kind, c.kind == 3 ? &tray : nullptr, c.shown, &window));
        ASSERT_NE(window, 0u);
        person_.DestroyWindowById(window);
        EXPECT_EQ(Wait(game_), std::optional<int>(0)) << Stderr();
        EXPECT_EQ(Stderr().find("X Error"), std::string::npos) << Stderr();
        EXPECT_EQ(Dword("SafetyQuit"), std::optional<uint32_t>(0));
        EXPECT_EQ(LastLogLine(), kDestroyed) << Log();
    }
}

// ---- a signal while a disguise is shown -------------------------------------------------------------

struct disguise_case_t {
    const char* name;
    uint32_t kind;  // "WindowDisguiseType"
    bool tray;      // a notification area takes the icon in
    int signal_number;
    const char* shown;  // the trace line of the disguise shown
};

void PrintTo(const disguise_case_t& c, std::ostream* out) {
    *out << c.name;
}

const disguise_case_t kDisguiseCases[] = {
    {"BlackScreen", 1, false, SIGINT, "trace: disguise shown: the black screen"},
    {"TextEditor", 2, false, SIGTERM, "trace: disguise shown: the text editor"},
    {"TextEditorCtrlC", 2, false, SIGINT, "trace: disguise shown: the text editor"},
    // The terminal the game was started from closed.
    {"TextEditorHangUp", 2, false, SIGHUP, "trace: disguise shown: the text editor"},
    {"NotificationAreaIcon", 3, true, SIGTERM, "trace: disguise shown: the notification area's icon"},
};

class SignalInADisguiseTest : public WindowEndTest, public ::testing::WithParamInterface<disguise_case_t> {};

// Each kind of disguise, F1 over the title, then the signal: the game ends at once as
// a close does, asking nothing (the editor's quit question was answered No for ever),
// and the editor's memo stays whole.
TEST_P(SignalInADisguiseTest, EndsAsACloseDoes) {
    const disguise_case_t& c = GetParam();
    constexpr const char* kMemo = "documents/HalvessaWorks/ostralim_20_trial/memo.txt";
    const std::string memo = "a line of the memo\r\nand another\r\n";
    sandbox_.WriteFile(kMemo, memo);
    x_input::TestTray tray;
    ASSERT_NO_FATAL_FAILURE(ToADisguise(c.kind, c.tray ? &tray : nullptr, c.shown));
    // The editor's page waits for the player.
    if (c.kind == 2) {
        ASSERT_TRUE(UntilSaid("Page 123: open")) << Stderr();
    }
    kill(game_, c.signal_number);
    EXPECT_EQ(Wait(game_), std::optional<int>(0)) << Stderr().substr(0, 4000);
    EXPECT_EQ(Dword("SafetyQuit"), std::optional<uint32_t>(0));
    EXPECT_EQ(LastLogLine(), kSignalled) << Log();
    const std::string log = Log();
    EXPECT_EQ(log.find(kSignalled), log.rfind(kSignalled)) << "logged more than once";
    EXPECT_EQ(Count("終了しますか？"), 0u) << "a question nobody could answer";
    EXPECT_LE(Count("Page 123: open"), 1u);
    // The editor saves it again, in UTF-8 with its mark.
    EXPECT_EQ(sandbox_.ReadFile(kMemo), c.kind == 2 ? "\xEF\xBB\xBF" + memo : memo);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, SignalInADisguiseTest, ::testing::ValuesIn(kDisguiseCases),
                         [](const ::testing::TestParamInfo<disguise_case_t>& info) {
                             return info.param.name;
                         });

// ---- a failed start seen on the screen ---------------------------------------------------------------

// What the failure's box says on stderr (QUENLOW_DEBUG_OUTPUT) when it waits.
constexpr const char* kFailureBox = "Dialog \"エラー\": ゲームを起動できませんでした。";

// The screen as it is now, kept beside the test program for a look ("<name>.bmp").
void KeepScreen(x_input::XPerson& person, const std::string& name) {
    const platform::d3d::ArgbImage screen = person.Screen();
    if (screen.pixels.empty()) return;
    const std::vector<uint8_t> bytes = platform::d3d::EncodeBmp(screen, false);
    std::ofstream(name + ".bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The box of a failed start is open on the screen: it shows the reason, and Enter
// closes it; the game then ends with status 1, the reason on stderr and in the log.
void AnswerTheFailureBox(WindowEndTest& t, const std::string& reason, const std::string& picture) {
    const std::string open = std::string(kFailureBox) + "\n\n" + reason;
    ASSERT_TRUE(t.Until([&] { return t.Count(open) > 0 && t.Count("(open, Enter gives this)") > 0; }))
        << t.Stderr();
    // Enter reaches it once it says it holds the keyboard (at its first frame with it).
    ASSERT_TRUE(t.Until([&] { return !t.person_.WindowNames().empty() && t.person_.Focus("エラー"); }, 60s));
    ASSERT_TRUE(t.Until([&] { return t.Count(open + ": the keyboard is here") > 0; }, 60s)) << t.Stderr();
    // Its picture is kept for a look once the box has taken its size and holds still
    // (two pictures half a second apart alike, something drawn).
    platform::d3d::ArgbImage before = t.person_.Screen();
    ASSERT_TRUE(t.Until(
        [&] {
            std::this_thread::sleep_for(500ms);
            platform::d3d::ArgbImage now = t.person_.Screen();
            const bool drawn = std::any_of(now.pixels.begin(), now.pixels.end(),
                                           [](uint32_t p) { return (p & 0xFFFFFFu) != 0; });
            const bool still = drawn && x_input::PixelsOff(now, before) == 0;
            before = std::move(now);
            return still;
        },
        60s));
    KeepScreen(t.person_, picture);
    ASSERT_TRUE(t.person_.Focus("エラー"));
    t.person_.Tap("Return");
    EXPECT_EQ(t.Wait(t.game_), std::optional<int>(1)) << t.Stderr();
    EXPECT_GT(t.Count(std::string(kFailureBox) + "\n\n" + reason), 0u);
    EXPECT_GT(t.Count(open + " -> 1 (answered)"), 0u) << t.Stderr();
    EXPECT_NE(t.Stderr().find("quenlow: " + reason + "\n"), std::string::npos) << t.Stderr();
    EXPECT_TRUE(t.Logged("Fatal: " + reason)) << t.Log();
}

// A data file the game cannot be played without is missing: the launcher, Enter, and
// the reason in a box the player closes (not a window that just vanishes).
TEST_F(WindowEndTest, AMissingDataFileIsShownInABoxThePlayerCloses) {
    sandbox_.WriteFile("nodata/script/trial.lua", "function trial_top() end\n");
    StartGame({{"QUENLOW_PROGRAM_DIR", sandbox_.root() + "nodata"}});
    ASSERT_TRUE(UntilSaid("Page 128: open")) << "no launcher\n" << Stderr();
    // Enter until the launcher has ended: a press more could answer the box.
    ASSERT_TRUE(PressUntil(
        "Return", [&] { return Logged("trace: the launcher ends: start"); }, 10, 5000ms))
        << Log();
    ASSERT_TRUE(Until([&] { return Count(kFailureBox) > 0; })) << Stderr();
    const std::string err = Stderr();
    const size_t at = err.find("quenlow: the data file ");
    ASSERT_NE(at, std::string::npos) << err;
    const std::string reason = err.substr(at + 9, err.find('\n', at) - at - 9);
    AnswerTheFailureBox(*this, reason, "failed_start_missing_data");
}

// A copy started again while a failed one's box still waits (the player read it and
// started over): it runs, and the failed run's log, which tells why, is kept above its own.
TEST_F(WindowEndTest, ACopyStartedWhileAFailureWaitsKeepsTheFailedRunsLog) {
    sandbox_.WriteFile("nodata/script/trial.lua", "function trial_top() end\n");
    StartGame({{"QUENLOW_PROGRAM_DIR", sandbox_.root() + "nodata"}});
    const pid_t failed = game_;
    ASSERT_TRUE(UntilSaid("Page 128: open")) << "no launcher\n" << Stderr();
    ASSERT_TRUE(PressUntil(
        "Return", [&] { return Logged("trace: the launcher ends: start"); }, 10, 5000ms))
        << Log();
    ASSERT_TRUE(Until([&] { return Count(kFailureBox) > 0; })) << Stderr();
    ASSERT_TRUE(Logged("Fatal: the data file ")) << Log();
    StartGame();
    ASSERT_TRUE(Until([&] { return Logged("[a new start after a failed one]"); }, 30s)) << Log() << Stderr();
    ASSERT_TRUE(UntilSaid("Page 128: open")) << Stderr();
    const std::string log = Log();
    const size_t fatal = log.find("Fatal: the data file ");
    EXPECT_NE(fatal, std::string::npos) << log;
    EXPECT_LT(fatal, log.find("[a new start after a failed one]")) << log;
    kill(game_, SIGTERM);
    EXPECT_EQ(Wait(game_), std::optional<int>(0)) << Stderr();
    kill(failed, SIGTERM);
    Wait(failed);
}

// A second copy started while the first runs: the reason in a box, the first copy
// untouched.
TEST_F(WindowEndTest, ASecondCopyShowsWhyItEndsInABox) {
    StartGame();
    const pid_t first = game_;
    ToTheTitle();
    if (HasFatalFailure()) return;
    StartGame();
    AnswerTheFailureBox(*this, "another copy of the game is running", "failed_start_second_copy");
    kill(first, SIGTERM);
    EXPECT_EQ(Wait(first), std::optional<int>(0));
}

// The launcher's window destroyed while its news page stands in it: the page's window
// goes with it, and the view touches neither again (the toolkit's criticals on stderr
// told of freed widgets used by the view); the launcher ends as its close does.
TEST_F(WindowEndTest, TheLaunchersWindowDestroyedUnderItsPageEndsItQuietly) {
    StartGame();
    ASSERT_TRUE(UntilSaid("Launcher: the news page is shown")) << Stderr();
    ASSERT_TRUE(Until([&] { return person_.ChildWindows(kGameWindow) > 0; })) << "the page never stood in it";
    ASSERT_TRUE(person_.DestroyWindow(kGameWindow));
    EXPECT_EQ(Wait(game_), std::optional<int>(0)) << Stderr();
    EXPECT_EQ(Stderr().find("CRITICAL"), std::string::npos) << Stderr();
    EXPECT_FALSE(Logged("trial: top")) << Log();
}

// ---- the display's connection lost ---------------------------------------------------------------

// At the title: the server closes the game's connection (`xkill -id` on its window),
// and the server itself goes away (after the web toolkit too has a connection to it,
// from the launcher's page). Xlib would end the program at once, exit status 1 and
// nothing said: the game ends as a close does, as far as it still can.
TEST_F(WindowEndTest, TheDisplaysConnectionLostEndsTheGameAsACloseDoes) {
    for (const bool server_gone : {false, true}) {
        SCOPED_TRACE(server_gone ? "the server gone" : "xkill on the window");
        StartGame();
        ToTheTitle();
        if (HasFatalFailure()) return;
        if (server_gone) {
            person_.Close();  // the test's own connection would end the test program
            display_.Stop();
        } else {
            ASSERT_TRUE(person_.KillClient(kGameWindow));
        }
        EXPECT_EQ(Wait(game_), std::optional<int>(0)) << Stderr();
        EXPECT_EQ(Dword("SafetyQuit"), std::optional<uint32_t>(0));
        EXPECT_EQ(LastLogLine(), kDisplayLost) << Log();
        const std::string log = Log();
        EXPECT_EQ(log.find(kDisplayLost), log.rfind(kDisplayLost)) << "said more than once";
        EXPECT_EQ(LossesSaid(), 1u) << Stderr();
    }
}

// Before the game's window exists: the connection lost while the previous run's notice
// or the launcher waits ends each as its close does. The notice's close is "back to
// the desktop" (nothing written, the previous run's log kept for the support mail);
// the launcher's is its quit (the game does not start). Neither ends through Xlib's
// default handler with status 1.
struct early_loss_case_t {
    const char* name;
    bool notice;       // "SafetyQuit" 1 at the start: the notice is shown
    bool server_gone;  // else `xkill -id` on the window
};

void PrintTo(const early_loss_case_t& c, std::ostream* out) {
    *out << c.name;
}

const early_loss_case_t kEarlyLossCases[] = {
    {"NoticeKilled", true, false},
    {"NoticeServerGone", true, true},
    {"LauncherKilled", false, false},
    {"LauncherServerGone", false, true},
};

class EarlyLossTest : public WindowEndTest, public ::testing::WithParamInterface<early_loss_case_t> {};

TEST_P(EarlyLossTest, EndsAsItsCloseDoes) {
    const early_loss_case_t& c = GetParam();
    constexpr const char* kPreviousLog = "the previous run's log\r\n";
    if (c.notice) {
        SetDword("SafetyQuit", 1);
        sandbox_.WriteFile(game_program_test::kLog, kPreviousLog);
    }
    StartGame();
    if (c.notice) {
        ASSERT_TRUE(UntilSaid(kDialogOpen)) << Stderr();
    } else {
        ASSERT_TRUE(UntilSaid("Launcher: the news page is shown")) << Stderr();
    }
    // The window stands on the display before its connection goes.
    ASSERT_TRUE(Until([&] { return !person_.WindowNames().empty(); })) << Stderr();
    if (c.server_gone) {
        person_.Close();
        display_.Stop();
    } else {
        ASSERT_TRUE(person_.KillClient(kGameWindow));
    }
    EXPECT_EQ(Wait(game_), std::optional<int>(0)) << Stderr();
    if (c.notice) {
        EXPECT_EQ(Dword("SafetyQuit"), std::optional<uint32_t>(1));
        EXPECT_EQ(Log(), kPreviousLog);
    } else {
        EXPECT_EQ(Dword("SafetyQuit"), std::nullopt);
        EXPECT_EQ(LastLogLine(), kDisplayLost) << Log();
        const std::string log = Log();
        EXPECT_EQ(log.find(kDisplayLost), log.rfind(kDisplayLost)) << "said more than once";
        EXPECT_FALSE(Logged("trial: top")) << Log();
    }
    EXPECT_EQ(LossesSaid(), 1u) << Stderr();
}

INSTANTIATE_TEST_SUITE_P(BeforeTheGamesWindow, EarlyLossTest, ::testing::ValuesIn(kEarlyLossCases),
                         [](const ::testing::TestParamInfo<early_loss_case_t>& info) {
                             return info.param.name;
                         });

}  // namespace window_end_test
