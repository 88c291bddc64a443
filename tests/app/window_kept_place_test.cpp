// The game's window on a desktop: under a window manager, which frames its windows,
// the window opens where it stood when the game last closed, start after start.
#include <array>
#include <cstring>
#include <filesystem>

#include "tests/app/game_program_fixture.h"
#include "tests/app/x_input.h"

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

TEST_F(GameProgramTest, TheWindowOpensWhereItClosedUnderAWindowManager) {
    if (!std::filesystem::exists(x_input::VirtualDisplay::kServer))
        GTEST_SKIP() << "no virtual X server (xvfb)";
    if (!std::filesystem::exists(x_input::WindowManager::kProgram))
        GTEST_SKIP() << "no window manager (openbox)";
    x_input::VirtualDisplay display;
    const std::string name = display.Start(1280, 1000);
    ASSERT_FALSE(name.empty()) << "the virtual display did not start";
    x_input::WindowManager manager;
    ASSERT_TRUE(manager.Start(name));
    x_input::XPerson person;
    ASSERT_TRUE(person.Open(name));
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!person.WindowManagerRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(person.WindowManagerRunning()) << "the window manager did not take the display";

    // Each run is a replay: nobody is asked, and the game closes itself after its frames.
    sandbox_.WriteFile("replay.txt", "seed 1\n");
    std::vector<std::array<int32_t, 4>> stored;
    for (int run = 0; run < 3; ++run) {
        const pid_t pid = Start(30, {{"DISPLAY", name},
                                     {"SDL_VIDEODRIVER", "x11"},
                                     {"SDL_AUDIODRIVER", "no-such-device"},
                                     {"QUENLOW_REPLAY", sandbox_.root() + "replay.txt"}});
        ASSERT_EQ(Wait(pid), std::optional<int>(0)) << Stderr();
        stored.push_back(StoredWindowRect());
    }
    // The first run opens centred and keeps its place; the others open there.
    EXPECT_NE(stored[0], (std::array<int32_t, 4>{}));
    EXPECT_EQ(stored[1], stored[0]);
    EXPECT_EQ(stored[2], stored[0]);
}

}  // namespace window_kept_place_test
