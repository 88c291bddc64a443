// The game played as a person plays it: the real program in a window under a virtual
// X display, no replay script, every key a synthesized device event, and no sound
// device. The run goes from the first start's question through the launcher, the
// closing scene and the credits, back to the title and into a new game: the opening
// with its backlog, the glade, the cave mouth and the first floor, with a save there,
// then by the system menu back to the title, into the load screen and out of it, and
// into a new game once more; each step is checked by the log and by pictures of the screen, which are kept
// beside the test program ("played_<step>.bmp").
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <tuple>

#include "tests/app/game_program_fixture.h"
#include "tests/app/x_desktop/person.h"
#include "tests/app/x_desktop/pictures.h"
#include "tests/app/x_desktop/virtual_display.h"
#include "tests/app/x_desktop/window_manager.h"
#include "tests/support/decimal_comma_locale.h"

namespace played_by_hand_test {

using namespace std::chrono_literals;
using game_program_test::GameProgramTest;
namespace d3d = platform::d3d;

constexpr const char* kGameWindow = "ostralim_20 trial";
// The virtual screen holds the launcher (its own window) and the game's window.
constexpr int kScreenWidth = 1280, kScreenHeight = 1000;
// Half the game's size: a sanitized frame on the software renderer costs its pixels.
constexpr uint32_t kWindowWidth = 640, kWindowHeight = 360;

using x_input::PixelsOff;

// The share of pixels that are not near black.
double LitShare(const d3d::ArgbImage& image) {
    if (image.pixels.empty()) return 0;
    size_t lit = 0;
    for (uint32_t p : image.pixels)
        if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) > 60) ++lit;
    return static_cast<double>(lit) / static_cast<double>(image.pixels.size());
}

// The share of pixels whose green stands well above red and blue (the glade's grass).
double GreenShare(const d3d::ArgbImage& image) {
    if (image.pixels.empty()) return 0;
    size_t green = 0;
    for (uint32_t p : image.pixels) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (g > r + 20 && g > b + 20) ++green;
    }
    return static_cast<double>(green) / static_cast<double>(image.pixels.size());
}

class PlayedByHandTest : public GameProgramTest {
protected:
    // Whatever step failed, the screen it left is kept for looking at.
    void TearDown() override {
        if (HasFailure()) {
            KeepScreen("at_failure");
            std::ofstream("played_log.txt", std::ios::binary) << Log();
        }
        GameProgramTest::TearDown();
    }
    // The screen as it is now, kept beside the test program ("played_<name>.bmp"), so
    // that a failed run can be looked at.
    void KeepScreen(const std::string& name) {
        x_input::KeepPicture(person_.Screen(), "played_" + name + ".bmp");
    }
    // Waits until `done` holds, checking every 50 ms; false after `limit` or when the game ended.
    bool Until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        return WaitUntil(game_, done, limit, 50ms);
    }
    bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }
    static size_t Count(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++n;
        return n;
    }
    std::string Log() const { return sandbox_.ReadFile(game_program_test::kLog); }
    // Presses the key at the game's window until `done` holds, again every `every`
    // while it does not (a key a loaded game had no frame to read yet is pressed again);
    // only for keys that are harmless once their step is taken.
    bool PressUntil(const std::string& key, const std::function<bool()>& done, int presses,
                    std::chrono::milliseconds every = 5000ms) {
        for (int i = 0; i < presses; ++i) {
            if (done()) return true;
            person_.Focus(kGameWindow);
            person_.Tap(key);
            if (Until(done, every)) return true;
        }
        return done();
    }
    // Moves a menu's cursor with the key until the trace puts it on `row` and it stays
    // there: each press waits for the cursor to move, and a press a starved game read
    // as held (a repeat that moves it on) is made good by the next.
    bool CursorToRow(const std::string& key, int row, int presses = 10) {
        const auto at_row = [&] { return LastTraced("menu cursor at column 0 row ") == row; };
        const auto moves = [&] { return Count(Log(), "trace: menu cursor at"); };
        for (int i = 0; i < presses; ++i) {
            const size_t before = moves();
            if (at_row() && QuietSince("trace: menu cursor at") && moves() == before) return true;
            if (at_row()) continue;
            person_.Focus(kGameWindow);
            person_.Tap(key);
            Until([&] { return moves() > before; }, 15s);
        }
        return false;
    }
    // The game has drawn its frames on, tracing nothing, since the newest line of its log
    // that holds `mark`: a key it was still to act on then has been acted on. False when
    // it has not within the limit (or never logged the mark).
    bool QuietSince(const std::string& mark, std::chrono::milliseconds limit = 60s) {
        return Until(
            [&] {
                const std::string log = Log();
                const size_t at = log.rfind(mark), quiet = log.rfind("frames drawn since the last change");
                return at != std::string::npos && quiet != std::string::npos && quiet > at;
            },
            limit);
    }
    // The game's own word on what it is doing (it runs with QUENLOW_TRACE): the
    // number in the last trace line that begins with `prefix`, -1 while there is none.
    int LastTraced(const std::string& prefix) const {
        const std::string log = Log(), line = "trace: " + prefix;
        const size_t at = log.rfind(line);
        if (at == std::string::npos) return -1;
        return std::atoi(log.c_str() + at + line.size());
    }
    // The process on top as the trace last named it ("Camp", "Battle", ...), "none"
    // while it named none.
    std::string TopProcess() const {
        const std::string log = Log(), line = "trace: process ";
        const size_t at = log.rfind(line);
        if (at == std::string::npos) return "none";
        const size_t from = at + line.size();
        return log.substr(from, log.find(' ', from) - from);
    }
    // The count of top-level menus open (system menu, slot screens, message boxes).
    int MenusOpen() const { return LastTraced("top-level menus open: "); }
    // The words in the parentheses of the last trace line that begins with `prefix`,
    // "none" while there is none.
    std::string LastTracedName(const std::string& prefix) const {
        const std::string log = Log();
        const size_t at = log.rfind("trace: " + prefix);
        const size_t open = log.find('(', at), close = log.find(')', open);
        if (at == std::string::npos || open == std::string::npos || close == std::string::npos) return "none";
        return log.substr(open + 1, close - open - 1);
    }
    // The kind of the newest top-level menu open ("system_menu_t", "messagebox_t", ...),
    // "none" while none is.
    std::string NewestMenu() const {
        const std::string name = LastTracedName("top-level menus open: ");
        return name.rfind("newest: ", 0) == 0 ? name.substr(8) : name;
    }
    bool UntilMenusOpen(int count, std::chrono::milliseconds limit = 60s) {
        return Until([&] { return MenusOpen() == count; }, limit);
    }
    // A save was written to a slot (files 900 and 901 keep what was read, not saves).
    bool SavedInASlot() const {
        for (const std::string& name : sandbox_.List("documents/HalvessaWorks/ostralim_20_trial/save"))
            if (name.rfind("save90", 0) != 0) return true;
        return false;
    }
    // Tries a step each of the four ways (one of them is open) until the player's turns
    // pass `turns`; false when no way took one.
    bool StepsOneOfTheFourWays(size_t turns) {
        for (const char* key : {"Right", "Left", "Up", "Down"}) {
            person_.Focus(kGameWindow);
            person_.Tap(key);
            if (Until([&] { return Count(Log(), "trace: the player's turn") > turns; }, 10s)) return true;
        }
        return false;
    }
    // The turn at which the dungeon last said it waits for a command.
    int WaitingTurn() const { return LastTraced("the dungeon waits for a command (turn "); }
    size_t TimesWaiting() const { return Count(Log(), "trace: the dungeon waits for a command"); }
    // The label of the title's lit item ("new_game", "continue", ...), "none" while
    // none is lit.
    std::string LitTitleItem() const { return LastTracedName("title item "); }
    // Moves the title's light with the arrow keys until it stands on the item of that
    // label: Down first, then Up; each press waits for the light to move, however slow
    // the machine.
    bool LightTitleItem(const std::string& label) {
        const auto moves = [&] { return Count(Log(), "trace: title item "); };
        for (const char* key : {"Down", "Up"})
            for (int i = 0; i < 6; ++i) {
                const size_t before = moves();
                // Lit and staying so: a press a starved game read as held may move it on.
                if (LitTitleItem() == label && QuietSince("trace: title item ") && moves() == before)
                    return true;
                if (LitTitleItem() == label) continue;
                person_.Focus(kGameWindow);
                person_.Tap(key);
                if (!Until([&] { return moves() > before; }, 15s)) break;
            }
        return false;
    }
    // A player who has started before (no first-run question, offline): the game on a
    // virtual display with no sound device, the launcher's Enter, the title's New game,
    // up to the opening's first page.
    void StartToTheOpening(const std::map<std::string, std::string>& env) {
        ASSERT_NO_FATAL_FAILURE(StartInAWindow(env));
        ASSERT_TRUE(Until([&] { return WindowOpen(kGameWindow); }, 120s)) << "no launcher\n" << Log();
        ASSERT_NO_FATAL_FAILURE(PlayToTheOpening());
    }
    // A player who has started before (offline) on a screen of that size, under the
    // manager: the game in a window, no sound device, the launcher's Enter, up to the title.
    void StartToTheTitle(int screen_width, int screen_height, x_input::WindowManager& manager,
                         const std::map<std::string, std::string>& more_env = {}) {
        const std::string display = display_.Start(screen_width, screen_height);
        ASSERT_FALSE(display.empty()) << "the virtual display did not start";
        ASSERT_TRUE(manager.Start(display));
        ASSERT_TRUE(person_.Open(display)) << "no XTest on the virtual display";
        SetDword("ScreenWidth", kWindowWidth);
        SetDword("ScreenHeight", kWindowHeight);
        SetDword("ConnectNetwork", 0);
        SetDword("AutoUpdate", 0);
        std::map<std::string, std::string> env = {{"DISPLAY", display},
                                                  {"SDL_VIDEODRIVER", "x11"},
                                                  {"SDL_AUDIODRIVER", "no-such-device"},
                                                  {"QUENLOW_TRACE", "1"}};
        env.insert(more_env.begin(), more_env.end());
        game_ = Start(0, env);
        ASSERT_GT(game_, 0);
        ASSERT_TRUE(Until([&] { return WindowOpen(kGameWindow); }, 120s)) << "no launcher\n" << Log();
        ASSERT_TRUE(PressUntilLogged("Return", "trial: top", 10, 5000ms)) << Log();
        ASSERT_TRUE(Until([&] { return Logged("trial: the title is shown"); }, 120s)) << Log();
    }
    bool WindowOpen(const std::string& name) {
        const std::vector<std::string> names = person_.WindowNames();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    // Presses the key at the game's window, again every `every` until the log holds
    // the text (a person pressing Enter until the story moves on).
    bool PressUntilLogged(const std::string& key, const std::string& text, int presses,
                          std::chrono::milliseconds every = 700ms) {
        for (int i = 0; i < presses; ++i) {
            if (Logged(text)) return true;
            person_.Focus(kGameWindow);
            person_.Tap(key);
            if (Until([&] { return Logged(text); }, every)) return true;
        }
        return Logged(text);
    }
    // As PressUntilLogged, for a text the log may hold already: until it holds it once more.
    bool PressUntilMore(const std::string& key, const std::string& text, std::chrono::milliseconds limit,
                        std::chrono::milliseconds every = 700ms) {
        const size_t before = Count(Log(), text);
        const auto more = [&] { return Count(Log(), text) > before; };
        return Until(
            [&] {
                person_.Focus(kGameWindow);
                person_.Tap(key);
                return Until(more, every);
            },
            limit);
    }
    // The game's window as the screen shows it; empty while it is not open.
    d3d::ArgbImage Window() {
        d3d::ArgbImage window;
        int left = 0, top = 0, width = 0, height = 0;
        if (!person_.WindowRect(kGameWindow, &left, &top, &width, &height)) return window;
        const d3d::ArgbImage screen = person_.Screen();
        if (left < 0 || top < 0 || static_cast<uint32_t>(left + width) > screen.width ||
            static_cast<uint32_t>(top + height) > screen.height)
            return window;
        window.width = static_cast<uint32_t>(width);
        window.height = static_cast<uint32_t>(height);
        window.pixels.resize(size_t{window.width} * window.height);
        for (uint32_t y = 0; y < window.height; ++y)
            for (uint32_t x = 0; x < window.width; ++x)
                window.pixels[size_t{y} * window.width + x] =
                    screen.pixels[size_t{y + static_cast<uint32_t>(top)} * screen.width + x +
                                  static_cast<uint32_t>(left)];
        return window;
    }

    // The window once it is lit and holds still: four pictures half a second apart, each
    // differing from the one before in under `still_share` of the pixels. A busy machine
    // is slow to fade a scene in, and a loaded one may show one frame of a fade for
    // longer than half a second, so a single still pair is not enough.
    bool Settled(d3d::ArgbImage* picture, std::chrono::milliseconds limit, double still_share = 0.01) {
        d3d::ArgbImage before = Window();
        int still_pairs = 0;
        double lit = 0, off = 0;
        const bool settled = Until(
            [&] {
                std::this_thread::sleep_for(500ms);
                d3d::ArgbImage now = Window();
                lit = LitShare(now);
                off = now.pixels.empty() ? 1.0
                                         : static_cast<double>(PixelsOff(now, before)) /
                                               static_cast<double>(now.pixels.size());
                const bool still = lit > 0.3 && off < still_share;
                before = std::move(now);
                still_pairs = still ? still_pairs + 1 : 0;
                if (still_pairs < 3) return false;
                *picture = before;
                return true;
            },
            limit);
        // What the last look saw, for a failure's message and its picture.
        if (!settled) {
            std::fprintf(stderr, "not settled: lit share %.3f, changed share %.4f, window %ux%u\n", lit, off,
                         before.width, before.height);
            KeepScreen("not_settled");
        }
        return settled;
    }

    // The game in a window of half its size on a virtual display, the network question
    // answered before, with the environment changed by `env` as well, and the desktop's
    // keyboard layout `layout` when one is given.
    void StartInAWindow(const std::map<std::string, std::string>& env, const std::string& layout = "") {
        const std::string display = display_.Start(kScreenWidth, kScreenHeight);
        ASSERT_FALSE(display.empty()) << "the virtual display did not start";
        if (!layout.empty()) {
            ASSERT_EQ(std::system(("/usr/bin/setxkbmap -display " + display + " " + layout).c_str()), 0);
        }
        ASSERT_TRUE(person_.Open(display)) << "no XTest on the virtual display";
        SetDword("ScreenWidth", kWindowWidth);
        SetDword("ScreenHeight", kWindowHeight);
        SetDword("ConnectNetwork", 0);
        SetDword("AutoUpdate", 0);
        std::map<std::string, std::string> all = {{"DISPLAY", display},
                                                  {"SDL_VIDEODRIVER", "x11"},
                                                  {"SDL_AUDIODRIVER", "no-such-device"},
                                                  {"QUENLOW_TRACE", "1"}};
        for (const auto& [name, value] : env) all[name] = value;
        game_ = Start(0, all);
        ASSERT_GT(game_, 0);
    }
    // From the launcher (Enter) by New game up to the opening's first page.
    void PlayToTheOpening() {
        ASSERT_TRUE(PressUntilLogged("Return", "trial: top", 10, 5000ms)) << Log();
        ASSERT_TRUE(Until([&] { return Logged("trial: the title is shown"); }, 120s)) << Log();
        ASSERT_TRUE(LightTitleItem("new_game")) << "New game is not lit\n" << Log();
        ASSERT_TRUE(PressUntilLogged("Return", "title: New game", 5, 5000ms)) << Log();
        ASSERT_TRUE(Until([&] { return Logged("trial: the opening scene shows its first page"); }, 120s))
            << Log();
    }
    // From the launcher (Enter) by New game, the opening, the glade and the cave mouth
    // down to the first floor, until the dungeon waits for the player's command.
    void PlayToTheFirstFloor() {
        ASSERT_NO_FATAL_FAILURE(PlayToTheOpening());
        ASSERT_TRUE(PressUntilLogged("Return", "trial: stage field", 60, 1500ms)) << Log();
        ASSERT_TRUE(PressUntilLogged("Escape", "trial: at the cave mouth", 20, 3000ms)) << Log();
        ASSERT_TRUE(PressUntilLogged("Return", "dungeon: floor Quiet Cave 1F", 30, 2000ms)) << Log();
        ASSERT_TRUE(Until([&] { return WaitingTurn() >= 0; }, 120s))
            << "the dungeon never waits for a command";
    }

    x_input::VirtualDisplay display_;
    x_input::XPerson person_;
    pid_t game_ = 0;
};

TEST_F(PlayedByHandTest, FromTheFirstStartThroughTheCreditsToASaveOnTheFirstFloorAndBackToTheTitle) {
    if (!std::filesystem::exists(x_input::VirtualDisplay::kServer))
        GTEST_SKIP() << "no virtual X server (xvfb)";
    const std::string display = display_.Start(kScreenWidth, kScreenHeight);
    ASSERT_FALSE(display.empty()) << "the virtual display did not start";
    ASSERT_TRUE(person_.Open(display)) << "no XTest on the virtual display";
    SetDword("ScreenWidth", kWindowWidth);
    SetDword("ScreenHeight", kWindowHeight);
    // The first start: nothing is known of the network yet, so the game asks. The
    // credits are a short roll of their own (their timing has tests of its own).
    game_ = Start(0, {{"QUENLOW_PROGRAM_DIR", SampleGameWith(QUENLOW_SHORT_CREDITS)},
                      {"DISPLAY", display},
                      {"SDL_VIDEODRIVER", "x11"},
                      // No sound device opens: the credits and every wait on a sound keep time.
                      {"SDL_AUDIODRIVER", "no-such-device"},
                      {"QUENLOW_SAMPLE_ENDING", "1"},
                      {"QUENLOW_TRACE", "1"}});
    ASSERT_GT(game_, 0);

    // The first start's question: Enter gives its default, No.
    ASSERT_TRUE(Until([&] { return WindowOpen("確認"); }, 60s)) << "no first-run question\n" << Stderr();
    person_.Focus("確認");
    person_.Tap("Return");
    ASSERT_TRUE(Until([&] { return Dword("ConnectNetwork").has_value(); }, 60s))
        << "the question was not answered";
    EXPECT_EQ(Dword("ConnectNetwork"), std::optional<uint32_t>(0));

    // The launcher: Enter presses its default button and the game starts.
    ASSERT_TRUE(Until([&] { return WindowOpen(kGameWindow); }, 60s)) << "no launcher";
    std::this_thread::sleep_for(1500ms);
    KeepScreen("launcher");
    ASSERT_TRUE(Until(
        [&] {
            return person_.Focus(kGameWindow) && person_.Tap("Return") &&
                   Until([&] { return Logged("trial: top"); }, 5s);
        },
        60s))
        << "Enter did not start the game from the launcher\n"
        << Log();

    // The closing scene, read on with Enter, then the credits with no sound device:
    // they roll (black, then lines rise on it) and come to their end by the game's clock.
    ASSERT_TRUE(PressUntilLogged("Return", "trial: stage staffroll", 80, 1500ms)) << Log();
    ASSERT_TRUE(Until([&] { return LitShare(Window()) < 0.002; }, 60s)) << "the credits' black never shows";
    // Lines are seen in a picture taken before the log says the roll is over (the
    // title that follows it is lit too).
    bool lines = false;
    // (A frame's step is clamped, so on a starved machine the game's clock runs slow.)
    ASSERT_TRUE(Until(
        [&] {
            const bool lit = LitShare(Window()) > 0.002;
            const bool over = Logged("ending: the credits have rolled");
            lines = lines || (lit && !over);
            return over;
        },
        180s))
        << "the credits did not come to their end\n"
        << Log();
    EXPECT_TRUE(lines) << "the credits show nothing";

    // Back at the title after the credits: the first Down lights New game, Enter chooses it.
    ASSERT_TRUE(Until([&] { return Logged("trial: the title is shown"); }, 60s)) << Log();
    ASSERT_TRUE(LightTitleItem("new_game")) << "New game is not lit\n" << Log();
    KeepScreen("title");
    ASSERT_TRUE(PressUntilLogged("Return", "title: New game", 5, 5000ms)) << Log();

    // The opening, read with Enter (the choice too); the backlog opens and closes on
    // the way (F5, Escape) and finds everything it reads.
    ASSERT_TRUE(Until([&] { return Logged("trial: the opening scene shows its first page"); }, 120s))
        << Log();
    ASSERT_TRUE(PressUntilLogged("F5", "trace: the backlog opens", 10, 5000ms)) << Log();
    ASSERT_TRUE(PressUntilLogged("Escape", "trace: the backlog closes", 10, 5000ms)) << Log();
    ASSERT_TRUE(PressUntilLogged("Return", "trial: stage field", 60, 1500ms)) << Log();
    // The glade is drawn as on a first start: the green field, nothing of the credits'
    // black or of a floor.
    d3d::ArgbImage glade;
    ASSERT_TRUE(Until([&] { return GreenShare(Window()) > 0.3; }, 60s)) << "no glade";
    ASSERT_TRUE(Settled(&glade, 120s)) << "the glade does not hold still";
    KeepScreen("glade");
    // Esc leaves the glade; at the cave mouth Enter reads Aya's page and closes the
    // omen's box over it, and the story goes down to the first floor.
    ASSERT_TRUE(PressUntilLogged("Escape", "trial: at the cave mouth", 20, 3000ms)) << Log();
    ASSERT_TRUE(PressUntilLogged("Return", "dungeon: floor Quiet Cave 1F", 30, 2000ms)) << Log();
    // The floor is played once the dungeon says it waits for the player's command.
    ASSERT_TRUE(Until([&] { return WaitingTurn() >= 0; }, 120s)) << "the dungeon never waits for a command";
    const int turn = WaitingTurn();
    const d3d::ArgbImage floor = Window();
    KeepScreen("floor");

    // F6, セーブ, the first slot: the notice says it is saved; the Enter that closes it
    // goes no further, so Aya does not attack: the floor waits for a command at the
    // same turn as before, and no turn of the player's is taken.
    const size_t waits_before = TimesWaiting();
    const size_t turns_before = Count(Log(), "trace: the player's turn");
    ASSERT_TRUE(PressUntil(
        "F6", [&] { return MenusOpen() == 1; }, 6))
        << "no system menu\n"
        << Log();
    // セーブ, the first entry, opens the save screen.
    ASSERT_TRUE(PressUntil(
        "Return", [&] { return MenusOpen() == 2; }, 6))
        << "no save screen\n"
        << Log();
    const auto saved = [&] { return SavedInASlot(); };
    // The first slot, empty: saved without a question, and a notice says so. (A press
    // the screen did not take leaves it as it was, with nothing saved.)
    ASSERT_TRUE(PressUntil(
        "Return", [&] { return saved() || MenusOpen() != 2; }, 6))
        << Log();
    ASSERT_TRUE(Until(saved, 60s)) << "nothing was saved\n" << Log();
    // The screens close and the notice stands alone.
    ASSERT_TRUE(Until([&] { return MenusOpen() == 1 && NewestMenu() == "messagebox_t"; }, 60s))
        << "no notice after the save\n"
        << Log();
    KeepScreen("notice");
    ASSERT_TRUE(PressUntil(
        "Return", [&] { return MenusOpen() == 0; }, 6))
        << Log();
    ASSERT_TRUE(UntilMenusOpen(0)) << "the notice did not close the menus\n" << Log();
    ASSERT_TRUE(Until([&] { return TimesWaiting() > waits_before; }, 60s))
        << "the dungeon does not wait for a command again\n"
        << Log();
    EXPECT_EQ(WaitingTurn(), turn) << "a turn went by behind the save";
    // An Enter gone on to the floor is read in the first frames the dungeon waits: once
    // the game has drawn on with nothing to trace, a turn would have been traced.
    EXPECT_TRUE(QuietSince("trace: the dungeon waits for a command")) << "the game never drew on\n" << Log();
    EXPECT_EQ(Count(Log(), "trace: the player's turn"), turns_before) << "Aya acted on the notice's Enter";
    EXPECT_EQ(WaitingTurn(), turn);
    // The menus' frozen picture is gone: the floor is drawn again, as it stood (its
    // figures breathe, the menus' darkened backdrop changes nearly everything).
    EXPECT_TRUE(Until([&] { return PixelsOff(Window(), floor) < floor.pixels.size() / 10; }, 60s))
        << "the floor is not drawn again after the notice";
    KeepScreen("after_notice");

    // F6 again, タイトルに戻る (allowed on the floor from the first start) and はい: the
    // title comes back, and New game begins as on the first start: the opening, then
    // the glade drawn as it was the first time, with nothing of the floor or its HUD.
    const size_t titles = Count(Log(), "trial: the title is shown");
    ASSERT_TRUE(PressUntil(
        "F6", [&] { return MenusOpen() == 1; }, 6))
        << "no system menu\n"
        << Log();
    ASSERT_TRUE(CursorToRow("Down", 4)) << "タイトルに戻る is not lit\n" << Log();
    ASSERT_TRUE(PressUntil(
        "Return", [&] { return MenusOpen() == 2; }, 6))
        << "no question for going back to the title\n"
        << Log();
    // The question offers いいえ first; はい stands above it.
    const int no_row = LastTraced("menu cursor at column 0 row ");
    ASSERT_TRUE(CursorToRow("Up", no_row - 1)) << "はい is not lit\n" << Log();
    ASSERT_TRUE(PressUntil(
        "Return", [&] { return MenusOpen() != 2; }, 6))
        << Log();
    ASSERT_TRUE(Until([&] { return Logged("trial: restart"); }, 60s)) << Log();
    ASSERT_TRUE(Until([&] { return Count(Log(), "trial: the title is shown") > titles; }, 60s)) << Log();
    ASSERT_TRUE(UntilMenusOpen(0)) << Log();
    // Continue opens the load screen; Escape backs out of it, and the title hears keys again.
    ASSERT_TRUE(LightTitleItem("continue")) << "Continue is not lit\n" << Log();
    ASSERT_TRUE(PressUntilMore("Return", "title: Continue", 60s, 5000ms)) << Log();
    ASSERT_TRUE(UntilMenusOpen(1)) << "no load screen\n" << Log();
    KeepScreen("load_screen");
    // (A screen still opening reads no keys: a starved game may need the key again.)
    ASSERT_TRUE(PressUntil(
        "Escape", [&] { return MenusOpen() == 0; }, 6, 10000ms))
        << "the load screen did not close\n"
        << Log();
    ASSERT_TRUE(LightTitleItem("new_game")) << "New game is not lit\n" << Log();
    ASSERT_TRUE(PressUntilMore("Return", "title: New game", 60s, 5000ms)) << Log();
    ASSERT_TRUE(PressUntilMore("Return", "trial: stage field", 120s)) << Log();
    d3d::ArgbImage glade_again;
    ASSERT_TRUE(Until([&] { return GreenShare(Window()) > 0.3; }, 60s)) << "no glade after the title";
    ASSERT_TRUE(Settled(&glade_again, 120s)) << "the glade does not hold still";
    KeepScreen("glade_again");
    EXPECT_LT(PixelsOff(glade_again, glade), glade.pixels.size() / 50)
        << "the glade after going back to the title is not the first start's";

    // The log names its files with one separator and finds every file it looks for.
    const std::string log = Log();
    EXPECT_EQ(log.find('\\'), std::string::npos) << log;
    EXPECT_EQ(log.find("not found"), std::string::npos) << log;
    EXPECT_EQ(log.find("cannot become a sound buffer"), std::string::npos) << log;
    // The sample carries the cursor design the settings' default names.
    EXPECT_EQ(log.find("cursor designs"), std::string::npos) << log;
}

// The camp visit before the fourth floor (QUENLOW_SAMPLE_VISIT): each camp passed with
// Escape; at the rest camp the window's close box asks whether to quit, and No leaves
// the camp as it was (still open, still taking keys); Escape then closes it, and the
// fourth floor takes keys: a step, and Space opens the camp's menu over it.
TEST_F(PlayedByHandTest, NoToTheCloseQuestionAtTheRestCampLeavesItAsItWasAndTheFloorTakesKeys) {
    if (!std::filesystem::exists(x_input::VirtualDisplay::kServer))
        GTEST_SKIP() << "no virtual X server (xvfb)";
    StartToTheOpening({{"QUENLOW_SAMPLE_VISIT", "1"}});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(PressUntilLogged("Return", "trial: stage field", 60, 1500ms)) << Log();
    ASSERT_TRUE(PressUntilLogged("Escape", "trial: at the cave mouth", 20, 3000ms)) << Log();
    ASSERT_TRUE(PressUntilLogged("Return", "trial: the shop opens", 30, 2000ms)) << Log();
    // Each camp closes with Escape; the next waits for its own line before its key. The
    // money the barn and the refinery need is given before the storage and the refinery
    // open, and a trader says so first: Enter reads the line on.
    std::string previous = "trial: stage camp";
    int lines = 0;
    for (const auto& [opens, closed, paid] :
         {std::tuple{"trial: the shop opens", "trial: the shop closed", false},
          std::tuple{"trial: the storage opens", "trial: the storage closed", true},
          std::tuple{"trial: the barn opens", "trial: the barn closed", false},
          std::tuple{"trial: the refinery opens", "trial: the refinery closed", true}}) {
        if (paid) {
            // The trader's line follows the camp before.
            const auto told = [&] {
                const std::string log = Log();
                const size_t before = log.rfind(previous);
                return before != std::string::npos &&
                       log.find("trial: the traders give ", before) != std::string::npos;
            };
            ASSERT_TRUE(Until(told, 60s)) << "money given with no word before \"" << opens << "\"\n" << Log();
            EXPECT_FALSE(Logged(opens)) << "the camp opened over the trader's line\n" << Log();
            d3d::ArgbImage line;
            Settled(&line, 30s);
            KeepScreen(std::string("traders_line_") + std::to_string(++lines));
            ASSERT_TRUE(PressUntilLogged("Return", opens, 20, 2000ms)) << Log();
        }
        ASSERT_TRUE(Until([&] { return Logged(opens); }, 60s)) << Log();
        ASSERT_TRUE(Until([&] { return TopProcess() == "Camp"; }, 60s)) << Log();
        ASSERT_TRUE(PressUntilLogged("Escape", closed, 6, 5000ms)) << Log();
        previous = closed;
    }
    ASSERT_TRUE(Until([&] { return Logged("trial: the rest camp opens"); }, 60s)) << Log();
    ASSERT_TRUE(Until([&] { return TopProcess() == "Camp"; }, 60s)) << Log();
    KeepScreen("rest_camp");

    // The close box: the question; No (Escape) closes it and nothing else.
    ASSERT_TRUE(person_.AskToClose(kGameWindow));
    ASSERT_TRUE(Until([&] { return NewestMenu() == "end_messagebox_t"; }, 60s)) << "no close question\n"
                                                                                << Log();
    ASSERT_TRUE(PressUntil(
        "Escape", [&] { return MenusOpen() == 0; }, 6))
        << Log();
    ASSERT_TRUE(Until([&] { return TopProcess() == "Camp"; }, 60s))
        << "the rest camp is not on top after No\n"
        << Log();
    EXPECT_FALSE(Logged("trial: the rest camp closed")) << "No closed the rest camp\n" << Log();
    KeepScreen("rest_camp_after_no");
    // The camp still takes keys: Escape closes it as it always does.
    ASSERT_TRUE(PressUntilLogged("Escape", "trial: the rest camp closed with Result 0", 6, 5000ms)) << Log();
    ASSERT_TRUE(Until([&] { return Logged("dungeon: floor Quiet Cave 4F"); }, 120s)) << Log();
    ASSERT_TRUE(Until([&] { return WaitingTurn() >= 0; }, 120s)) << "the fourth floor never waits\n" << Log();
    EXPECT_EQ(TopProcess(), "Battle") << Log();

    // A step: one of the four ways is open.
    EXPECT_TRUE(StepsOneOfTheFourWays(Count(Log(), "trace: the player's turn")))
        << "the fourth floor takes no step\n"
        << Log();
    // Space opens the camp's menu over the floor, Escape closes it, and the floor waits.
    ASSERT_TRUE(Until([&] { return TimesWaiting() > 0 && TopProcess() == "Battle"; }, 60s)) << Log();
    ASSERT_TRUE(PressUntil(
        "space", [&] { return TopProcess() == "Camp"; }, 6))
        << "Space opens no camp menu on the fourth floor\n"
        << Log();
    KeepScreen("fourth_floor_camp");
    ASSERT_TRUE(PressUntil(
        "Escape", [&] { return TopProcess() == "Battle"; }, 6))
        << Log();
    kill(game_, SIGTERM);
    EXPECT_EQ(Wait(game_), std::optional<int>(0)) << Stderr();
}

// Back to the title from the opening (F6, タイトルに戻る, Y): the opening's falling light
// ends with it, and the title's first key moves as at a fresh start: from the item lit
// under the pointer to the next, or onto New game when none is lit.
TEST_F(PlayedByHandTest, BackToTheTitleFromTheOpeningLeavesNoFlakesAndTheFirstKeyAsAtAFreshStart) {
    if (!std::filesystem::exists(x_input::VirtualDisplay::kServer))
        GTEST_SKIP() << "no virtual X server (xvfb)";
    StartToTheOpening({});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return Logged("trace: the particle scene starts"); }, 60s)) << Log();

    const size_t titles = Count(Log(), "trial: the title is shown");
    const size_t pointer_reads = Count(Log(), "trace: title has read the pointer");
    // (A second F6 would close the menu again, and the Downs would read the opening on:
    // each press waits long for the menu.)
    ASSERT_TRUE(PressUntil(
        "F6", [&] { return MenusOpen() == 1; }, 4, 30000ms))
        << "no system menu\n"
        << Log();
    ASSERT_TRUE(CursorToRow("Down", 4)) << "タイトルに戻る is not lit\n" << Log();
    ASSERT_TRUE(PressUntil(
        "Return", [&] { return MenusOpen() == 2; }, 4, 30000ms))
        << "no question for going back to the title\n"
        << Log();
    ASSERT_TRUE(PressUntilLogged("y", "trial: restart", 6, 5000ms)) << Log();
    ASSERT_TRUE(Until([&] { return Count(Log(), "trial: the title is shown") > titles; }, 60s)) << Log();
    ASSERT_TRUE(UntilMenusOpen(0)) << Log();
    EXPECT_EQ(Count(Log(), "trace: the particle scene ends"),
              Count(Log(), "trace: the particle scene starts"))
        << "the opening's flakes go on over the title\n"
        << Log();
    // An item under the pointer is lit once the title has read where the pointer stands.
    ASSERT_TRUE(Until([&] { return Count(Log(), "trace: title has read the pointer") > pointer_reads; }, 60s))
        << Log();
    KeepScreen("title_from_opening");

    // The first Down moves the light, and Enter chooses what it then lights.
    const std::string lit_before = LitTitleItem();
    const size_t moves = Count(Log(), "trace: title item ");
    person_.Focus(kGameWindow);
    person_.Tap("Down");
    ASSERT_TRUE(Until([&] { return Count(Log(), "trace: title item ") > moves; }, 60s))
        << "the first Down moved nothing from " << lit_before << "\n"
        << Log();
    const std::string lit_after = LitTitleItem();
    EXPECT_EQ(lit_after, lit_before == "none" ? "new_game" : lit_after);
    EXPECT_NE(lit_after, lit_before);
    if (lit_after == "new_game" || lit_after == "continue") {
        const char* chosen = lit_after == "new_game" ? "title: New game" : "title: Continue";
        const size_t before = Count(Log(), chosen);
        person_.Tap("Return");
        EXPECT_TRUE(Until([&] { return Count(Log(), chosen) > before; }, 60s))
            << "Enter did not choose " << lit_after << "\n"
            << Log();
    }
    kill(game_, SIGTERM);
    EXPECT_EQ(Wait(game_), std::optional<int>(0)) << Stderr();
}

// A player with a German keyboard (the desktop's layout "de", where Y and Z trade
// places): the quit question's Z does nothing, its N says no, and its Y quits.
TEST_F(PlayedByHandTest, OnAGermanKeyboardTheQuitQuestionTakesTheKeyThatPrintsY) {
    if (!std::filesystem::exists(x_input::VirtualDisplay::kServer))
        GTEST_SKIP() << "no virtual X server (xvfb)";
    if (!std::filesystem::exists("/usr/bin/setxkbmap")) GTEST_SKIP() << "no setxkbmap (x11-xkb-utils)";
    ASSERT_NO_FATAL_FAILURE(StartInAWindow({}, "de"));
    ASSERT_TRUE(Until([&] { return WindowOpen(kGameWindow); }, 120s)) << "no launcher\n" << Log();
    ASSERT_TRUE(PressUntilLogged("Return", "trial: top", 10, 5000ms)) << Log();
    ASSERT_TRUE(Until([&] { return Logged("trial: the title is shown"); }, 120s)) << Log();

    const auto ask = [&] {
        ASSERT_TRUE(person_.AskToClose(kGameWindow));
        ASSERT_TRUE(Until([&] { return NewestMenu() == "end_messagebox_t"; }, 60s)) << "no quit question\n"
                                                                                    << Log();
    };
    ask();
    if (HasFatalFailure()) return;
    // Keys go in order: had Z said yes, the game would have ended before the N.
    person_.Focus(kGameWindow);
    person_.Tap("z");
    person_.Tap("n");
    ASSERT_TRUE(UntilMenusOpen(0)) << "N did not close the question\n" << Log();
    int status = 0;
    ASSERT_EQ(waitpid(game_, &status, WNOHANG), 0) << "Z quit the game\n" << Stderr();
    ask();
    if (HasFatalFailure()) return;
    person_.Focus(kGameWindow);
    person_.Tap("y");
    EXPECT_EQ(Wait(game_), std::optional<int>(0)) << "Y did not quit\n" << Stderr();
}

// A close asked for while the save screen writes a save is not lost: once the save is
// written, the game asks whether to quit.
TEST_F(PlayedByHandTest, ACloseDuringASaveIsAskedOnceTheSaveIsWritten) {
    if (!std::filesystem::exists(x_input::VirtualDisplay::kServer))
        GTEST_SKIP() << "no virtual X server (xvfb)";
    ASSERT_NO_FATAL_FAILURE(StartInAWindow({}));
    ASSERT_TRUE(Until([&] { return WindowOpen(kGameWindow); }, 120s)) << "no launcher\n" << Log();
    ASSERT_NO_FATAL_FAILURE(PlayToTheFirstFloor());

    ASSERT_TRUE(PressUntil(
        "F6", [&] { return MenusOpen() == 1; }, 6))
        << "no system menu\n"
        << Log();
    ASSERT_TRUE(PressUntil(
        "Return", [&] { return MenusOpen() == 2; }, 6))
        << "no save screen\n"
        << Log();
    const auto saved = [&] { return SavedInASlot(); };
    // The first slot, empty: saved without a question. The close comes while it is written.
    ASSERT_TRUE(PressUntil(
        "Return", [&] { return saved() || MenusOpen() != 2; }, 6, 2000ms))
        << Log();
    ASSERT_TRUE(person_.AskToClose(kGameWindow));
    ASSERT_TRUE(Until(saved, 60s)) << "nothing was saved\n" << Log();
    ASSERT_TRUE(Until([&] { return NewestMenu() == "end_messagebox_t"; }, 60s))
        << "no question after the close\n"
        << Log();
    KeepScreen("close_question");
    kill(game_, SIGTERM);
    EXPECT_EQ(Wait(game_), std::optional<int>(0)) << Stderr();
}

// A desktop in a language that writes a decimal comma: the launcher's page starts the
// web toolkit, which must leave the process's locale alone. The game's readers and
// writers of numbers keep to the C rules under any locale (their own tests run under
// this one), so what a toolkit that took the locale would leave is the log's line that
// it was put back: the run ends at the title, once the launcher is done with.
TEST_F(PlayedByHandTest, UnderADecimalCommaLanguageTheLauncherLeavesTheLocaleAlone) {
    if (!std::filesystem::exists(x_input::VirtualDisplay::kServer))
        GTEST_SKIP() << "no virtual X server (xvfb)";
    {
        testing_support::DecimalCommaLocale comma;
        if (!comma.active()) GTEST_SKIP() << comma.why();
    }
    ASSERT_NO_FATAL_FAILURE(StartInAWindow({{"LANG", "de_DE.UTF-8"}, {"LC_ALL", ""}, {"LC_NUMERIC", ""}}));
    ASSERT_TRUE(Until([&] { return Logged("Launcher: the news page is shown"); }, 120s))
        << "the launcher's page (and with it the web toolkit) did not start\n"
        << Log();
    KeepScreen("comma_launcher");
    ASSERT_TRUE(PressUntilLogged("Return", "trial: top", 10, 5000ms)) << Log();
    ASSERT_TRUE(Until([&] { return Logged("trial: the title is shown"); }, 120s)) << Log();
    KeepScreen("comma_title");

    const std::string log = Log();
    EXPECT_EQ(log.find("bad number"), std::string::npos) << log;
    EXPECT_EQ(log.find("set the process's locale"), std::string::npos) << "a library changed the locale\n"
                                                                       << log;
    kill(game_, SIGTERM);
    EXPECT_EQ(Wait(game_), std::optional<int>(0)) << Stderr();
}

// Alt+Enter switches the screen and does nothing else: its Enter is the window's, so
// the question to quit on the title stays open through the switch to full screen and
// back (the virtual screen is the game's size, so the switch is allowed); back in
// the window, the window has its frame again and stacks as any other.
TEST_F(PlayedByHandTest, AltEnterSwitchesTheScreenAndLeavesTheQuestionOpen) {
    if (!std::filesystem::exists(x_input::VirtualDisplay::kServer) ||
        !std::filesystem::exists(x_input::WindowManager::kProgram))
        GTEST_SKIP() << "no virtual X server or window manager (xvfb, openbox)";
    x_input::WindowManager manager;
    ASSERT_NO_FATAL_FAILURE(
        StartToTheTitle(static_cast<int>(kWindowWidth), static_cast<int>(kWindowHeight), manager));
    ASSERT_TRUE(person_.AskToClose(kGameWindow));
    ASSERT_TRUE(Until([&] { return NewestMenu() == "end_messagebox_t"; }, 60s)) << "no question\n" << Log();
    ASSERT_TRUE(Until([&] { return person_.Framed(kGameWindow); }, 60s)) << "no frame at the start";
    {
        int left = 0, top = 0, width = 0, height = 0;
        ASSERT_TRUE(person_.WindowRect(kGameWindow, &left, &top, &width, &height));
        EXPECT_GT(top, 0) << "the title bar is off the screen at the start";
    }
    for (const char* mode : {"Changed fullscreen mode", "Changed windowed mode"}) {
        SCOPED_TRACE(mode);
        const size_t before = Count(Log(), mode);
        person_.Focus(kGameWindow);
        person_.Down("Alt_L");
        person_.Tap("Return");
        person_.Up("Alt_L");
        ASSERT_TRUE(Until([&] { return Count(Log(), mode) > before; }, 60s)) << Log();
        // The box's cursor moves after that: the game has read the keys since the Enter.
        const auto moves = [&] { return Count(Log(), "trace: menu cursor at"); };
        const size_t moved = moves();
        for (const char* key : {"Up", "Down"}) {
            person_.Focus(kGameWindow);
            person_.Tap(key);
            if (Until([&] { return moves() > moved || MenusOpen() != 1; }, 15s)) break;
        }
        EXPECT_GT(moves(), moved) << Log();
        EXPECT_EQ(NewestMenu(), "end_messagebox_t") << Log();
        EXPECT_EQ(MenusOpen(), 1) << Log();
    }
    EXPECT_TRUE(Until([&] { return person_.Framed(kGameWindow); }, 60s)) << "no frame back in the window";
    // Its title bar on the screen, as at the start: the window is as large as the
    // screen, so the window stands below the title bar.
    int left = 0, top = 0, width = 0, height = 0;
    EXPECT_TRUE(
        Until([&] { return person_.WindowRect(kGameWindow, &left, &top, &width, &height) && top > 0; }, 60s))
        << "the title bar is off the screen: the window stands at " << top;
    KeepScreen("alt_enter_question");
    kill(game_, SIGTERM);
    EXPECT_EQ(Wait(game_), std::optional<int>(0)) << Stderr();
}

// A key that answers a box is the box's to its release: Enter held down on はい of the
// disguise's "戻しますか？" takes the floor back, and Aya does not attack on it however
// long it is held; let go, the floor takes keys as ever.
TEST_F(PlayedByHandTest, TheEnterThatAnswersTheDisguisesBoxIsNotTheFloors) {
    if (!std::filesystem::exists(x_input::VirtualDisplay::kServer))
        GTEST_SKIP() << "no virtual X server (xvfb)";
    SetDword("WindowDisguiseType", 1);  // the black screen, which asks before it goes
    ASSERT_NO_FATAL_FAILURE(StartInAWindow({{"QUENLOW_DEBUG_OUTPUT", "1"}}));
    ASSERT_TRUE(Until([&] { return WindowOpen(kGameWindow); }, 120s)) << "no launcher\n" << Log();
    ASSERT_NO_FATAL_FAILURE(PlayToTheFirstFloor());
    ASSERT_TRUE(PressUntilLogged("F1", "trace: disguise shown: the black screen", 10, 5000ms)) << Log();
    const auto said = [&](const std::string& text) { return Stderr().find(text) != std::string::npos; };
    ASSERT_TRUE(Until(
        [&] {
            person_.Focus(kGameWindow);
            person_.Tap("F1");
            return Until([&] { return said("戻しますか？: the keyboard is here"); }, 5s);
        },
        60s))
        << "no question\n"
        << Stderr();
    ASSERT_TRUE(Until(
        [&] {
            person_.Tap("Left");
            return Until([&] { return said("戻しますか？: the focus on はい"); }, 2s);
        },
        60s))
        << Stderr();
    const size_t turns = Count(Log(), "trace: the player's turn");
    person_.Down("Return");
    ASSERT_TRUE(Until([&] { return Logged("trace: disguise ended"); }, 60s)) << Log();
    // Held on, the Enter would be read in the first frames the floor runs again: once the
    // game has drawn on with nothing to trace, a turn would have been traced.
    EXPECT_TRUE(QuietSince("trace: disguise ended")) << "the floor never ran again\n" << Log();
    EXPECT_EQ(Count(Log(), "trace: the player's turn"), turns) << "Aya acted on the box's Enter";
    KeepScreen("after_the_disguises_box");
    person_.Up("Return");
    // Let go, the floor takes keys: a step one of the four ways.
    EXPECT_TRUE(StepsOneOfTheFourWays(turns)) << "the floor takes no step after the box\n" << Log();
    kill(game_, SIGTERM);
    EXPECT_EQ(Wait(game_), std::optional<int>(0)) << Stderr();
}

}  // namespace played_by_hand_test

namespace played_by_hand_test {

// Full screen by Alt+Enter on a screen of another size and shape than the picture's
// (scaled, between black bars): the title is worked with Down and Enter alone. Each key glides the pointer
// to the lit item; worked out without the picture's fit it would stand over another item,
// whose hover would take the light back.
class FullScreenByKeysTest : public PlayedByHandTest,
                             public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(FullScreenByKeysTest, TheTitleIsWorkedWithDownAndEnterAlone) {
    if (!std::filesystem::exists(x_input::VirtualDisplay::kServer) ||
        !std::filesystem::exists(x_input::WindowManager::kProgram))
        GTEST_SKIP() << "no virtual X server or window manager (xvfb, openbox)";
    const auto [width, height] = GetParam();
    x_input::WindowManager manager;
    ASSERT_NO_FATAL_FAILURE(StartToTheTitle(width, height, manager));
    // Full screen by the keys, as a player goes there.
    person_.Focus(kGameWindow);
    person_.Down("Alt_L");
    person_.Tap("Return");
    person_.Up("Alt_L");
    ASSERT_TRUE(Until([&] { return Logged("Changed fullscreen mode"); }, 60s)) << Log();
    // The last item, three below the first: every one on the way is lit in turn.
    ASSERT_TRUE(LightTitleItem("quit")) << "Quit is not lit\n" << Log();
    KeepScreen("full_screen_title");
    // The pointer stands on Quit as the screen shows it (the picture's 480, 580 to 800,
    // 644, scaled and set between the bars).
    const double scale = std::min(width / 1280.0, height / 720.0);
    const double left = (width - 1280.0 * scale) / 2, top = (height - 720.0 * scale) / 2;
    int x = 0, y = 0;
    ASSERT_TRUE(person_.PointerAt(&x, &y));
    EXPECT_GE(x, left + 480 * scale);
    EXPECT_LT(x, left + 800 * scale);
    EXPECT_GE(y, top + 580 * scale);
    EXPECT_LT(y, top + 644 * scale);
    ASSERT_TRUE(PressUntilMore("Return", "title: Quit", 60s, 5000ms)) << Log();
    kill(game_, SIGTERM);
    EXPECT_EQ(Wait(game_), std::optional<int>(0)) << Stderr();
}

INSTANTIATE_TEST_SUITE_P(FourByThreeAndSixteenByTen, FullScreenByKeysTest,
                         ::testing::Values(std::make_pair(1024, 768), std::make_pair(1280, 800)));

}  // namespace played_by_hand_test
