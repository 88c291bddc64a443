// The game's program from start to end on the sample game folder, headless: it runs
// the start-up script, ends cleanly when asked to close, keeps "SafetyQuit" honest
// across a normal end and a kill, and refuses to run twice.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/registry.h"
#include "tests/support/sandbox.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

constexpr const char* kMainKey = "Software\\HalvessaWorks\\ostralim_20_trial\\main";
constexpr const char* kLog = "documents/HalvessaWorks/ostralim_20_trial/ostralim_20.log";
// A guard against a program that never ends, far beyond what a run takes.
constexpr auto kGiveUp = 120s;

class GameProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QUENLOW_PROGRAM_DIR", QUENLOW_SAMPLE_GAME, 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        for (pid_t pid : running_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        unsetenv("QUENLOW_CLOSE_AFTER_FRAMES");
    }

    pid_t Start(int close_after_frames) {
        if (close_after_frames > 0)
            setenv("QUENLOW_CLOSE_AFTER_FRAMES", std::to_string(close_after_frames).c_str(), 1);
        else
            unsetenv("QUENLOW_CLOSE_AFTER_FRAMES");
        char* argv[] = {const_cast<char*>(QUENLOW_GAME_PROGRAM), nullptr};
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, QUENLOW_GAME_PROGRAM, nullptr, nullptr, argv, environ), 0);
        running_.push_back(pid);
        return pid;
    }
    // The exit status, or nullopt when it does not end (it is killed then).
    std::optional<int> Wait(pid_t pid) {
        const auto deadline = std::chrono::steady_clock::now() + kGiveUp;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                std::erase(running_, pid);
                return std::nullopt;
            }
            std::this_thread::sleep_for(10ms);
        }
        std::erase(running_, pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Waits until the log holds the text; false when the program ended first or never wrote it.
    bool WaitForLog(pid_t pid, const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + kGiveUp;
        while (std::chrono::steady_clock::now() < deadline) {
            if (sandbox_.ReadFile(kLog).find(text) != std::string::npos) return true;
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                std::erase(running_, pid);
                return false;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    static std::optional<uint32_t> Dword(const char* name) {
        auto value = platform::os::RegistryQueryValue(kMainKey, name);
        if (!value || value->data.size() != 4) return std::nullopt;
        return value->data[0] | (value->data[1] << 8) | (value->data[2] << 16) |
               (uint32_t{value->data[3]} << 24);
    }
    static void SetDword(const char* name, uint32_t v) {
        ASSERT_TRUE(platform::os::RegistrySetValue(kMainKey, name, platform::os::kRegDword, &v, 4));
    }

    testing_support::Sandbox sandbox_;
    std::vector<pid_t> running_;
};

TEST_F(GameProgramTest, RunsTheStartUpScriptAndEndsCleanlyWhenClosed) {
    const pid_t pid = Start(90);
    EXPECT_EQ(Wait(pid), std::optional<int>(0));
    EXPECT_EQ(Dword("SafetyQuit"), std::optional<uint32_t>(0));
    const std::string log = sandbox_.ReadFile(kLog);
    EXPECT_NE(log.find("Product:         ostralim_20 trial Ver.1.00"), std::string::npos);
    EXPECT_NE(log.find("[Direct3D]"), std::string::npos);
    EXPECT_NE(log.find("trial: top\r\n"), std::string::npos);
    EXPECT_NE(log.find("trial: top has run 60 frames"), std::string::npos);
    // The first run asked whether to go online; nobody could answer, so the default
    // button stood, and the answer was stored together with the update setting.
    EXPECT_EQ(Dword("ConnectNetwork"), std::optional<uint32_t>(1));
    EXPECT_EQ(Dword("AutoUpdate"), std::optional<uint32_t>(1));
    // The window's place is kept for the next run.
    auto rect = platform::os::RegistryQueryValue(kMainKey, "WindowRect");
    ASSERT_TRUE(rect.has_value());
    EXPECT_EQ(rect->data.size(), 16u);
}

TEST_F(GameProgramTest, AKilledRunLeavesSafetyQuitSetAndTheNextRunClearsIt) {
    const pid_t pid = Start(0);
    ASSERT_TRUE(WaitForLog(pid, "has run 60 frames"));
    EXPECT_EQ(Dword("SafetyQuit"), std::optional<uint32_t>(1));
    kill(pid, SIGKILL);
    EXPECT_EQ(Wait(pid), std::optional<int>(128 + SIGKILL));
    EXPECT_EQ(Dword("SafetyQuit"), std::optional<uint32_t>(1));

    // The killed run kept running while inactive: the next start pauses inactive windows.
    SetDword("SafetyPause", 1);
    const pid_t next = Start(30);
    EXPECT_EQ(Wait(next), std::optional<int>(0));
    EXPECT_EQ(Dword("SafetyQuit"), std::optional<uint32_t>(0));
    EXPECT_EQ(Dword("PauseInactive"), std::optional<uint32_t>(1));
}

TEST_F(GameProgramTest, ASecondCopyEndsAtOnceAndLeavesTheFirstOnesLog) {
    const pid_t first = Start(0);
    ASSERT_TRUE(WaitForLog(first, "trial: top"));
    const pid_t second = Start(30);
    EXPECT_EQ(Wait(second), std::optional<int>(0));
    EXPECT_NE(sandbox_.ReadFile(kLog).find("trial: top"), std::string::npos);
    EXPECT_EQ(Dword("SafetyQuit"), std::optional<uint32_t>(1));
    // Asked to end by the session, the first copy closes like its close box would.
    kill(first, SIGTERM);
    EXPECT_EQ(Wait(first), std::optional<int>(0));
    EXPECT_EQ(Dword("SafetyQuit"), std::optional<uint32_t>(0));
}

}  // namespace
