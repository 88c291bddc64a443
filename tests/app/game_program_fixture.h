// Runs the game's program on the sample game folder, headless, inside a sandbox: the
// end-to-end tests' fixture.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/d3d/pixels.h"
#include "platform/os/registry.h"
#include "tests/support/sandbox.h"

extern char** environ;

namespace game_program_test {

// A picture the game wrote, as ARGB; empty when it cannot be read.
platform::d3d::ArgbImage LoadPng(const std::string& path);

// Starts the game's program with this process's environment changed by `env` (an
// empty value removes the variable), its stderr written to the file `err`; -1 when
// it cannot start.
pid_t SpawnProgram(const std::map<std::string, std::string>& env, const std::string& err);

// Makes `to` the sample game folder with each file linked, from `stand_in` where that
// folder holds a file of the same path; false when a link cannot be made.
bool LinkSampleGame(const std::string& to, const std::string& stand_in);

using namespace std::chrono_literals;

// A replay that goes to full screen and back (Alt+Enter's command) `trips` times, each
// step waiting on the game's word (the log's stages "full_screen_<n>", "windowed_<n>"),
// and then waits to be ended.
inline std::string FullScreenRoundTrips(int trips) {
    std::string script = "seed 1\n";
    for (int trip = 1; trip <= trips; ++trip)
        script += "10 command 41004\nstage full_screen_" + std::to_string(trip) +
                  "\nwait log Changed fullscreen mode\n10 command 41004\nstage windowed_" +
                  std::to_string(trip) + "\nwait log Changed windowed mode\n";
    return script + "1000000 end\n";
}

constexpr const char* kMainKey = "Software\\HalvessaWorks\\ostralim_20_trial\\main";
constexpr const char* kLog = "documents/HalvessaWorks/ostralim_20_trial/ostralim_20.log";
// A guard against a program that never ends, far beyond what a run takes: a sanitized
// replay on a busy two-core machine takes minutes.
constexpr auto kGiveUp = 600s;
// The field's passes a software renderer starts without.
constexpr const char* kFieldPasses[] = {"ShadowEnable", "GlareEnable", "BumpEnable", "ReflectLevel"};
// The screen of the runs that compare no pictures.
constexpr uint32_t kSmallScreenWidth = 320, kSmallScreenHeight = 180;

class GameProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QUENLOW_PROGRAM_DIR", QUENLOW_SAMPLE_GAME, 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // A replay run inside this test program names its seed for the scripts; the
        // programs started here play no replay unless they ask for one.
        for (const char* name : {"QUENLOW_REPLAY", "QUENLOW_REPLAY_SEED", "QUENLOW_REPLAY_OUT"})
            unsetenv(name);
        // Runs that compare no pictures play on a small screen: a sanitized frame on the
        // software renderer costs about its pixels, and these runs play hundreds of frames.
        // A test that compares what is drawn stores the size it needs.
        SetDword("ScreenWidth", kSmallScreenWidth);
        SetDword("ScreenHeight", kSmallScreenHeight);
        // The tests draw on a software renderer, where the field's costly passes start
        // off unless set: set, every pass stays in the pictures the tests compare.
        for (const char* pass : kFieldPasses) SetDword(pass, 1);
    }
    void TearDown() override {
        for (pid_t pid : running_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        unsetenv("QUENLOW_CLOSE_AFTER_FRAMES");
    }

    // Starts the program with the environment changed by `env`; its stderr goes to
    // the sandbox file "stderr.txt".
    pid_t Start(int close_after_frames, const std::map<std::string, std::string>& env = {}) {
        if (close_after_frames > 0)
            setenv("QUENLOW_CLOSE_AFTER_FRAMES", std::to_string(close_after_frames).c_str(), 1);
        else
            unsetenv("QUENLOW_CLOSE_AFTER_FRAMES");
        const pid_t pid = SpawnProgram(env, sandbox_.root() + "stderr.txt");
        EXPECT_GT(pid, 0);
        running_.push_back(pid);
        return pid;
    }
    std::string Stderr() const { return sandbox_.ReadFile("stderr.txt"); }
    // The sample game with the files below `stand_in` in place of its own, in the
    // sandbox's folder "program": the folder to start.
    std::string SampleGameWith(const std::string& stand_in) {
        const std::string program = sandbox_.root() + "program";
        EXPECT_TRUE(LinkSampleGame(program, stand_in));
        return program;
    }
    // Waits until `done` holds, asking every `every`; false after `limit` or when the
    // program ended first.
    template <typename Done>
    bool WaitUntil(pid_t pid, Done done, std::chrono::milliseconds limit = kGiveUp,
                   std::chrono::milliseconds every = 10ms) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                std::erase(running_, pid);
                return false;
            }
            std::this_thread::sleep_for(every);
        }
        return false;
    }
    // Waits until the file below the sandbox holds the text; false when the program ended first.
    bool WaitForText(pid_t pid, const std::string& file, const std::string& text) {
        return WaitUntil(pid, [&] { return sandbox_.ReadFile(file).find(text) != std::string::npos; });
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
    bool WaitForLog(pid_t pid, const std::string& text) { return WaitForText(pid, kLog, text); }
    static std::optional<uint32_t> Dword(const char* name) {
        auto value = platform::os::RegistryQueryValue(kMainKey, name);
        if (!value || value->data.size() != 4) return std::nullopt;
        return value->data[0] | (value->data[1] << 8) | (value->data[2] << 16) |
               (uint32_t{value->data[3]} << 24);
    }
    static void SetDword(const char* name, uint32_t v) {
        ASSERT_TRUE(platform::os::RegistrySetValue(kMainKey, name, platform::os::kRegDword, &v, 4));
    }
    // The window's place as the game keeps it: left, top, right, bottom.
    static void StoreWindowRect(const std::array<int32_t, 4>& rect) {
        ASSERT_TRUE(platform::os::RegistrySetValue(kMainKey, "WindowRect", platform::os::kRegBinary,
                                                   rect.data(), sizeof rect));
    }
    // Where the window stands before its full-screen round trips, its inside 640 × 360.
    static constexpr std::array<int32_t, 4> kRoundTripPlace{200, 150, 840, 510};
    // Starts the game on X with `env` (the display) and its window stored at
    // kRoundTripPlace, to go to full screen and back twice; the program once the log says
    // it is back from the second trip (it then waits to be ended), -1 when it ended first
    // (reported).
    pid_t StartFullScreenRoundTrips(std::map<std::string, std::string> env) {
        SetDword("ScreenWidth", 640);
        SetDword("ScreenHeight", 360);
        StoreWindowRect(kRoundTripPlace);
        sandbox_.WriteFile("replay.txt", FullScreenRoundTrips(2));
        env.insert({{"SDL_VIDEODRIVER", "x11"},
                    {"SDL_AUDIODRIVER", "no-such-device"},
                    {"QUENLOW_REPLAY", sandbox_.root() + "replay.txt"}});
        const pid_t pid = Start(0, env);
        if (WaitForLog(pid, "Replay: stage windowed_2 ")) return pid;
        ADD_FAILURE() << "not back from full screen twice\n" << Stderr();
        return -1;
    }

    testing_support::Sandbox sandbox_;
    std::vector<pid_t> running_;
};

}  // namespace game_program_test
