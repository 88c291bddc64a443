// The game's window on a desktop: under a window manager, which frames its windows,
// the window opens where it stood when the game last closed, start after start.
#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>

#include "tests/app/game_program_fixture.h"
#include "tests/app/x_desktop/person.h"
#include "tests/app/x_desktop/placing_manager.h"
#include "tests/app/x_desktop/virtual_display.h"
#include "tests/app/x_desktop/window_manager.h"

namespace window_kept_place_test {

using namespace std::chrono_literals;
using game_program_test::GameProgramTest;
using game_program_test::kMainKey;

// The stored window rectangle (left, top, right, bottom); all zero when none is stored.
std::array<int32_t, 4> StoredWindowRect() {
    std::array<int32_t, 4> rect{};
    const auto value = platform::os::RegistryQueryValue(kMainKey, "WindowRect");
    if (value && value->data.size() == sizeof rect) std::memcpy(rect.data(), value->data.data(), sizeof rect);
    return rect;
}

// Runs the game `runs` times as a replay (nobody is asked, it closes itself after its
// frames) on a virtual screen of that size with a window manager; the window rectangle
// stored after each run. Empty when a run failed (reported).
class WindowPlaceTest : public GameProgramTest {
protected:
    // A virtual screen of that size under the stand-in placing manager of that kind; the
    // display's name, empty when either did not start (reported).
    std::string StartPlacingDesktop(int width, int height, x_input::PlacingManager::kind_t kind,
                                    std::chrono::milliseconds answer_after = 0ms) {
        const std::string name = display_.Start(width, height);
        EXPECT_FALSE(name.empty()) << "the virtual display did not start";
        if (name.empty() || !placing_.Start(name, kind, answer_after)) {
            ADD_FAILURE() << "the placing manager did not start";
            return {};
        }
        return name;
    }
    std::vector<std::array<int32_t, 4>> StoredAfterRuns(int width, int height, int runs) {
        std::vector<std::array<int32_t, 4>> stored;
        x_input::VirtualDisplay display;
        const std::string name = display.Start(width, height);
        EXPECT_FALSE(name.empty()) << "the virtual display did not start";
        x_input::WindowManager manager;
        x_input::XPerson person;
        if (name.empty() || !manager.Start(name) || !person.Open(name)) {
            ADD_FAILURE() << "the window manager did not start";
            return {};
        }
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!person.WindowManagerRunning() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        if (!person.WindowManagerRunning()) {
            ADD_FAILURE() << "the window manager did not take the display";
            return {};
        }
        sandbox_.WriteFile("replay.txt", "seed 1\n");
        for (int run = 0; run < runs; ++run) {
            const pid_t pid = Start(30, {{"DISPLAY", name},
                                         {"SDL_VIDEODRIVER", "x11"},
                                         {"SDL_AUDIODRIVER", "no-such-device"},
                                         {"QUENLOW_REPLAY", sandbox_.root() + "replay.txt"}});
            if (Wait(pid) != std::optional<int>(0)) {
                ADD_FAILURE() << Stderr();
                return {};
            }
            stored.push_back(StoredWindowRect());
        }
        return stored;
    }

    x_input::VirtualDisplay display_;
    x_input::PlacingManager placing_;
};

bool NoXDesktop() {
    return !std::filesystem::exists(x_input::VirtualDisplay::kServer) ||
           !std::filesystem::exists(x_input::WindowManager::kProgram);
}

TEST_F(WindowPlaceTest, TheWindowOpensWhereItClosedUnderAWindowManager) {
    if (NoXDesktop()) GTEST_SKIP() << "no virtual X server or window manager (xvfb, openbox)";
    const std::vector<std::array<int32_t, 4>> stored = StoredAfterRuns(1280, 1000, 3);
    ASSERT_EQ(stored.size(), 3u);
    // The first run opens centred and keeps its place; the others open there.
    EXPECT_NE(stored[0], (std::array<int32_t, 4>{}));
    EXPECT_EQ(stored[1], stored[0]);
    EXPECT_EQ(stored[2], stored[0]);
}

// A screen no taller than the window's inside: the window opens with its frame's top
// on the screen (the title bar above the inside, which goes past the bottom), and
// opens there again.
TEST_F(WindowPlaceTest, OnAScreenAsLargeAsTheWindowItsTitleBarIsOnTheScreen) {
    if (NoXDesktop()) GTEST_SKIP() << "no virtual X server or window manager (xvfb, openbox)";
    SetDword("ScreenWidth", 1280);
    SetDword("ScreenHeight", 720);
    const std::vector<std::array<int32_t, 4>> stored = StoredAfterRuns(1280, 720, 2);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_GT(stored[0][1], 0) << "no room for a title bar above the window";
    EXPECT_GE(stored[0][0], 0);
    EXPECT_EQ(stored[0][3] - stored[0][1], 720);
    EXPECT_EQ(stored[1], stored[0]);
}

// Under a compositor that places windows where they are mapped and takes no move
// afterwards, the window opens where it closed: it is put in its place, its frame
// allowed for, before it is shown, and asks for no move once it is. So too when the
// compositor is slow to tell the frame (answering seconds late, as a busy desktop may).
class WindowPlaceAnsweredTest : public WindowPlaceTest,
                                public ::testing::WithParamInterface<std::chrono::milliseconds> {};

INSTANTIATE_TEST_SUITE_P(AtOnceAndLate, WindowPlaceAnsweredTest, ::testing::Values(0ms, 4000ms),
                         [](const ::testing::TestParamInfo<std::chrono::milliseconds>& info) {
                             return info.param.count() == 0 ? std::string("AtOnce") : std::string("Late");
                         });

TEST_P(WindowPlaceAnsweredTest, UnderAManagerTakingNoMovesAfterMappingTheWindowOpensWhereItClosed) {
    if (!std::filesystem::exists(x_input::VirtualDisplay::kServer))
        GTEST_SKIP() << "no virtual X server (xvfb)";
    const std::string name =
        StartPlacingDesktop(1600, 1000, x_input::PlacingManager::kind_t::kTellsFrames, GetParam());
    ASSERT_FALSE(name.empty());
    SetDword("ScreenWidth", 1280);
    SetDword("ScreenHeight", 720);
    const std::array<int32_t, 4> place{200, 150, 1480, 870};
    StoreWindowRect(place);
    sandbox_.WriteFile("replay.txt", "seed 1\n");
    const pid_t pid = Start(30, {{"DISPLAY", name},
                                 {"SDL_VIDEODRIVER", "x11"},
                                 {"SDL_AUDIODRIVER", "no-such-device"},
                                 {"QUENLOW_REPLAY", sandbox_.root() + "replay.txt"}});
    ASSERT_EQ(Wait(pid), std::optional<int>(0)) << Stderr();
    const std::vector<x_input::PlacingManager::mapped_t> mapped = placing_.Mapped();
    ASSERT_FALSE(mapped.empty()) << "no window was mapped";
    EXPECT_EQ(mapped.back().width, 1280);
    EXPECT_EQ(mapped.back().height, 720);
    EXPECT_EQ(mapped.back().x, place[0]);
    EXPECT_EQ(mapped.back().y, place[1]);
    EXPECT_EQ(StoredWindowRect(), place);
    for (const x_input::PlacingManager::move_t& m : placing_.RefusedMoves())
        ADD_FAILURE() << "once mapped at " << m.from_x << "," << m.from_y << " the window asked to move to "
                      << m.to_x << "," << m.to_y;
}

// Under a manager that takes a window's place from where it was made and puts one moved
// or resized before mapping at a corner of its own (weston's for its X server), the
// windows before the game's open centred on the screen at their size: the first run's
// question (sized by what it says) and the launcher are each made there.
TEST_F(WindowPlaceTest, UnderAManagerPlacingWindowsWhereMadeTheQuestionAndTheLauncherOpenCentred) {
    if (!std::filesystem::exists(x_input::VirtualDisplay::kServer))
        GTEST_SKIP() << "no virtual X server (xvfb)";
    constexpr int kWidth = 1600, kHeight = 1000;
    x_input::VirtualDisplay display;
    const std::string name = display.Start(kWidth, kHeight);
    ASSERT_FALSE(name.empty()) << "the virtual display did not start";
    x_input::PlacingManager manager;
    ASSERT_TRUE(manager.Start(name, x_input::PlacingManager::kind_t::kPlacesWhereMade));
    SetDword("AutoUpdate", 0);
    const std::map<std::string, std::string> env = {{"DISPLAY", name},
                                                    {"SDL_VIDEODRIVER", "x11"},
                                                    {"SDL_AUDIODRIVER", "no-such-device"},
                                                    {"QUENLOW_TRACE", "1"}};
    // The frame's corner of the window mapped after the first `before`, once mapped.
    const auto next_mapped = [&](pid_t pid, size_t before, x_input::PlacingManager::mapped_t* out) {
        return WaitUntil(pid, [&] {
            const std::vector<x_input::PlacingManager::mapped_t> mapped = manager.Mapped();
            for (size_t i = before; i < mapped.size(); ++i)
                if (mapped[i].width > 64) {  // not the toolkit's own small windows
                    *out = mapped[i];
                    out->x -= x_input::PlacingManager::kFrameLeft;
                    out->y -= x_input::PlacingManager::kFrameTop;
                    return true;
                }
            return false;
        });
    };
    const auto end = [&](pid_t pid) {
        kill(pid, SIGTERM);
        EXPECT_TRUE(Wait(pid).has_value());
    };
    // "ConnectNetwork" not stored yet: the question comes first.
    SetDword("SafetyQuit", 0);
    const pid_t asking = Start(0, env);
    x_input::PlacingManager::mapped_t question{};
    ASSERT_TRUE(next_mapped(asking, 0, &question)) << "the question's window was not mapped\n" << Stderr();
    end(asking);
    EXPECT_NE(std::make_pair(question.width, question.height), std::make_pair(520, 220))
        << "shown before it took the size of what it says";
    EXPECT_EQ(question.x, (kWidth - question.width) / 2);
    EXPECT_EQ(question.y, (kHeight - question.height) / 2);

    SetDword("ConnectNetwork", 0);
    SetDword("SafetyQuit", 0);
    const size_t before = manager.Mapped().size();
    const pid_t launching = Start(0, env);
    ASSERT_TRUE(WaitForLog(launching, "trace: launcher tab 0 shown")) << Stderr();
    x_input::PlacingManager::mapped_t launcher{};
    ASSERT_TRUE(next_mapped(launching, before, &launcher)) << "the launcher's window was not mapped";
    end(launching);
    EXPECT_EQ(launcher.width, 680);
    EXPECT_EQ(launcher.height, 600);
    EXPECT_EQ(launcher.x, (kWidth - launcher.width) / 2);
    EXPECT_EQ(launcher.y, (kHeight - launcher.height) / 2);
}

// Under such a manager, which also puts a window back from full screen 32 px up and left
// of where it stood (weston's, every time), the game's window back from full screen
// stands where it stood before, round trip after round trip.
TEST_F(WindowPlaceTest, UnderAManagerPlacingWindowsWhereMadeTheWindowBackFromFullScreenStandsWhereItStood) {
    if (!std::filesystem::exists(x_input::VirtualDisplay::kServer))
        GTEST_SKIP() << "no virtual X server (xvfb)";
    const std::string name =
        StartPlacingDesktop(1600, 1000, x_input::PlacingManager::kind_t::kPlacesWhereMade);
    ASSERT_FALSE(name.empty());
    x_input::XPerson person;
    ASSERT_TRUE(person.Open(name));
    const pid_t pid = StartFullScreenRoundTrips({{"DISPLAY", name}});
    ASSERT_GT(pid, 0);
    int x = 0, y = 0, width = 0, height = 0;
    const bool shown = person.WindowRect("ostralim_20 trial", &x, &y, &width, &height);
    kill(pid, SIGTERM);
    EXPECT_TRUE(Wait(pid).has_value());
    ASSERT_TRUE(shown) << "the game's window is not shown";
    const std::vector<x_input::PlacingManager::mapped_t> mapped = placing_.Mapped();
    const auto first =
        std::find_if(mapped.begin(), mapped.end(),
                     [](const x_input::PlacingManager::mapped_t& m) { return m.width == 640; });
    ASSERT_NE(first, mapped.end()) << "the game's window was not mapped";
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(first->x, first->y));
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(640, 360));
}

}  // namespace window_kept_place_test

namespace window_kept_place_test {

// Under such a manager, a window the player moved comes back from full screen where the
// player put it, not where it stood at start-up; and the window made anew there is drawn
// into and takes the keys.
TEST_F(WindowPlaceTest, UnderAManagerPlacingWindowsWhereMadeTheMovedWindowComesBackWhereItWasMoved) {
    if (!std::filesystem::exists(x_input::VirtualDisplay::kServer))
        GTEST_SKIP() << "no virtual X server (xvfb)";
    constexpr const char* kGameWindow = "ostralim_20 trial";
    constexpr int kWidth = 640, kHeight = 360;
    const std::string name =
        StartPlacingDesktop(1600, 1000, x_input::PlacingManager::kind_t::kPlacesWhereMade);
    ASSERT_FALSE(name.empty());
    x_input::XPerson person;
    ASSERT_TRUE(person.Open(name));
    SetDword("ScreenWidth", kWidth);
    SetDword("ScreenHeight", kHeight);
    SetDword("ConnectNetwork", 0);
    SetDword("AutoUpdate", 0);
    StoreWindowRect({200, 150, 200 + kWidth, 150 + kHeight});
    const pid_t pid = Start(0, {{"DISPLAY", name},
                                {"SDL_VIDEODRIVER", "x11"},
                                {"SDL_AUDIODRIVER", "no-such-device"},
                                {"QUENLOW_TRACE", "1"}});
    const auto log = [&] { return sandbox_.ReadFile(game_program_test::kLog); };
    const auto count = [&](const std::string& text) {
        const std::string all = log();
        size_t n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
        return n;
    };
    // Presses the key (with Alt held) at the game's window until the log holds the text
    // once more than before.
    const auto press_until = [&](const std::string& key, bool alt, const std::string& text) {
        const size_t before = count(text);
        for (int i = 0; i < 10; ++i) {
            person.Focus(kGameWindow);
            if (alt) person.Down("Alt_L");
            person.Tap(key);
            if (alt) person.Up("Alt_L");
            if (WaitUntil(
                    pid, [&] { return count(text) > before; }, 5s))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(WaitForLog(pid, "trace: launcher tab 0 shown")) << Stderr();
    ASSERT_TRUE(press_until("Return", false, "trial: top")) << "the launcher did not start the game";
    ASSERT_TRUE(WaitForLog(pid, "trial: the title is shown")) << Stderr();

    // The player drags the window elsewhere; the game hears of it.
    constexpr int kMovedX = 500, kMovedY = 420;
    ASSERT_TRUE(placing_.MoveMapped(kWidth, kHeight, kMovedX, kMovedY)) << "the game's window is not mapped";
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(WaitUntil(pid, [&] {
        return person.WindowRect(kGameWindow, &x, &y, &width, &height) && x == kMovedX && y == kMovedY;
    })) << "the window was not moved";

    ASSERT_TRUE(press_until("Return", true, "Changed fullscreen mode")) << "no full screen";
    ASSERT_TRUE(press_until("Return", true, "Changed windowed mode")) << "not back in a window";
    ASSERT_TRUE(WaitUntil(pid, [&] {
        return person.WindowRect(kGameWindow, &x, &y, &width, &height) && width == kWidth;
    })) << "the game's window is not shown";
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(kMovedX, kMovedY));
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(kWidth, kHeight));

    // Drawn into: the title's picture fills the window (the design area is the window's
    // shape), far from the black of a window nobody draws.
    const auto lit_share = [&] {
        const platform::d3d::ArgbImage screen = person.Screen();
        size_t lit = 0;
        for (int row = std::max(0, y); row < std::min<int>(y + height, static_cast<int>(screen.height));
             ++row)
            for (int col = std::max(0, x); col < std::min<int>(x + width, static_cast<int>(screen.width));
                 ++col)
                if ((screen.pixels[size_t(row) * screen.width + size_t(col)] & 0xFFFFFF) > 0x101010) ++lit;
        return static_cast<double>(lit) / (kWidth * kHeight);
    };
    EXPECT_TRUE(WaitUntil(
        pid, [&] { return lit_share() > 0.5; }, 60s, 200ms))
        << "the window shows no picture (" << lit_share() << " of it lit)";
    // Takes the keys: Down moves the title's cursor.
    EXPECT_TRUE(press_until("Down", false, "trace: title item ")) << "the window takes no keys";
    kill(pid, SIGTERM);
    EXPECT_TRUE(Wait(pid).has_value());
}

}  // namespace window_kept_place_test
