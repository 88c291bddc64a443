// The game's program from start to end on the sample game folder, headless: it runs
// the start-up script, ends cleanly when asked to close or signalled (a dialog open
// or not), keeps "SafetyQuit" honest across a normal end and a kill, refuses to run
// twice, reports every fatal start-up failure on stderr and in the log with a
// non-zero exit, and runs from folders whose names Shift-JIS cannot hold.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/registry.h"
#include "tests/support/pak_writer.h"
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

    // Starts the program with the environment changed by `env`; its stderr goes to
    // the sandbox file "stderr.txt".
    pid_t Start(int close_after_frames, const std::map<std::string, std::string>& env = {}) {
        if (close_after_frames > 0)
            setenv("QUENLOW_CLOSE_AFTER_FRAMES", std::to_string(close_after_frames).c_str(), 1);
        else
            unsetenv("QUENLOW_CLOSE_AFTER_FRAMES");
        std::vector<std::string> vars;
        for (char** e = environ; *e; ++e) {
            const std::string var = *e;
            if (!env.count(var.substr(0, var.find('=')))) vars.push_back(var);
        }
        for (const auto& [name, value] : env) vars.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (std::string& v : vars) envp.push_back(v.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string err = sandbox_.root() + "stderr.txt";
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        char* argv[] = {const_cast<char*>(QUENLOW_GAME_PROGRAM), nullptr};
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, QUENLOW_GAME_PROGRAM, &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        running_.push_back(pid);
        return pid;
    }
    std::string Stderr() const { return sandbox_.ReadFile("stderr.txt"); }
    // Waits until the file below the sandbox holds the text; false when the program ended first.
    bool WaitForText(pid_t pid, const std::string& file, const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + kGiveUp;
        while (std::chrono::steady_clock::now() < deadline) {
            if (sandbox_.ReadFile(file).find(text) != std::string::npos) return true;
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                std::erase(running_, pid);
                return false;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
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
    // The start-up goes into the dungeon, and the window closes while its battle runs.
    EXPECT_NE(log.find("dungeon: floor Quiet Cave 1F, enemies "), std::string::npos) << log;
    EXPECT_EQ(log.find("dungeon: the floor could not be set up"), std::string::npos) << log;
    // The first run asked whether to go online; nobody could answer, so the safe
    // answer (No) stood, and it was stored together with the update setting.
    EXPECT_EQ(Dword("ConnectNetwork"), std::optional<uint32_t>(0));
    EXPECT_EQ(Dword("AutoUpdate"), std::optional<uint32_t>(0));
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
    EXPECT_EQ(Wait(second), std::optional<int>(1));
    EXPECT_EQ(Stderr(), "quenlow: another copy of the game is running\n");
    EXPECT_NE(sandbox_.ReadFile(kLog).find("trial: top"), std::string::npos);
    EXPECT_EQ(Dword("SafetyQuit"), std::optional<uint32_t>(1));
    // Asked to end by the session, the first copy closes like its close box would.
    kill(first, SIGTERM);
    EXPECT_EQ(Wait(first), std::optional<int>(0));
    EXPECT_EQ(Dword("SafetyQuit"), std::optional<uint32_t>(0));
}

// Every start-up failure that ends the program: one line on stderr, the same in the
// log, and a non-zero exit.
TEST_F(GameProgramTest, FatalStartUpFailuresAreReportedOnStderrAndInTheLog) {
    sandbox_.WriteFile("broken/script/trial.lua", "function trial_top(\n");
    sandbox_.WriteFile("empty/readme.txt", "no game here");
    struct failure_t {
        std::map<std::string, std::string> env;
        const char* line;
    };
    const failure_t failures[] = {
        {{{"SDL_VIDEODRIVER", "no_such_driver"}}, "quenlow: video cannot start: "},
        {{{"QUENLOW_PROGRAM_DIR", sandbox_.root() + "missing"}}, "quenlow: no game folder: "},
        {{{"QUENLOW_PROGRAM_DIR", sandbox_.root() + "empty"}}, "quenlow: the start-up script \"trial\""},
        {{{"QUENLOW_PROGRAM_DIR", sandbox_.root() + "broken"}}, "quenlow: the start-up script \"trial\""},
    };
    for (const failure_t& f : failures) {
        SCOPED_TRACE(f.line);
        const pid_t pid = Start(30, f.env);
        EXPECT_EQ(Wait(pid), std::optional<int>(1));
        const std::string err = Stderr();
        EXPECT_EQ(err.rfind(f.line, 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        const std::string said =
            err.substr(std::strlen("quenlow: "), err.size() - std::strlen("quenlow: ") - 1);
        EXPECT_NE(sandbox_.ReadFile(kLog).find("Fatal: " + said), std::string::npos);
    }
}

// The program, documents and temporary folders hold characters Shift-JIS lacks: the
// game still finds its archives below them and writes its log there.
TEST_F(GameProgramTest, RunsFromFoldersWhoseNamesShiftJisCannotHold) {
    namespace fs = std::filesystem;
    const fs::path game = fs::path(sandbox_.root()) / "gamé";
    fs::copy(QUENLOW_SAMPLE_GAME, game, fs::copy_options::recursive);
    // The start-up script only in an archive: the archives must be found.
    const std::string trial = sandbox_.ReadFile("gamé/script/trial.lua");
    ASSERT_FALSE(trial.empty());
    ASSERT_TRUE(
        testing_support::PakWriter().File("script\\trial.lua", trial).WriteTo((game / "data.pak").string()));
    fs::remove(game / "script" / "trial.lua");
    fs::create_directories(fs::path(sandbox_.root()) / "tmpé");
    const pid_t pid = Start(90, {{"QUENLOW_PROGRAM_DIR", game.string()},
                                 {"XDG_DATA_HOME", sandbox_.root() + "donnéés"},
                                 {"TMPDIR", sandbox_.root() + "tmpé"}});
    EXPECT_EQ(Wait(pid), std::optional<int>(0)) << Stderr();
    const std::string log = sandbox_.ReadFile("donnéés/HalvessaWorks/ostralim_20_trial/ostralim_20.log");
    EXPECT_NE(log.find("trial: top has run"), std::string::npos) << log;
}

// SIGTERM or Ctrl+C while a dialog waits for an answer: the dialog ends with its
// cancel answer (No: the game stays offline) and the program ends cleanly.
TEST_F(GameProgramTest, ASignalEndsTheProgramCleanlyWhileADialogIsOpen) {
    for (const int signal_number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal_number);
        platform::os::RegistryDeleteValue(kMainKey, "ConnectNetwork");
        const pid_t pid = Start(0, {{"QUENLOW_DIALOGS_WAIT", "1"}, {"QUENLOW_DEBUG_OUTPUT", "1"}});
        ASSERT_TRUE(WaitForText(pid, "stderr.txt", "(open)")) << Stderr();
        std::this_thread::sleep_for(100ms);  // the dialog is drawn and waits
        kill(pid, signal_number);
        EXPECT_EQ(Wait(pid), std::optional<int>(0)) << Stderr();
        EXPECT_EQ(Dword("ConnectNetwork"), std::optional<uint32_t>(0));
        EXPECT_EQ(sandbox_.ReadFile(kLog).find("trial: top"), std::string::npos);
    }
}

}  // namespace
