// The game's program from start to end on the sample game folder, headless: it runs
// the start-up script, ends cleanly when asked to close or signalled (a dialog open
// or not), keeps "SafetyQuit" honest across a normal end and a kill, refuses to run
// twice, reports every fatal start-up failure on stderr and in the log with a
// non-zero exit, and runs from folders whose names Shift-JIS cannot hold.
#include <cstring>
#include <filesystem>

#include "app/required_files.h"
#include "tests/app/game_program_fixture.h"
#include "tests/support/pak_writer.h"

namespace game_program_test {

using namespace std::chrono_literals;
using game_program_test::GameProgramTest;
using game_program_test::kLog;
using game_program_test::kMainKey;

TEST_F(GameProgramTest, RunsTheStartUpScriptAndEndsCleanlyWhenClosed) {
    // The opening scene waits for its reader: a replay presses Enter through its two
    // pages (each press shows the rest of a page, the next one ends it).
    sandbox_.WriteFile(
        "reader.txt", "seed 1\n10 press return 4\n16 press return 4\n22 press return 4\n28 press return 4\n");
    const pid_t pid = Start(300, {{"QUENLOW_REPLAY", sandbox_.root() + "reader.txt"}});
    EXPECT_EQ(Wait(pid), std::optional<int>(0));
    EXPECT_EQ(Dword("SafetyQuit"), std::optional<uint32_t>(0));
    const std::string log = sandbox_.ReadFile(kLog);
    EXPECT_NE(log.find("Product:         ostralim_20 trial Ver.1.00"), std::string::npos);
    EXPECT_NE(log.find("[Direct3D]"), std::string::npos);
    EXPECT_NE(log.find("trial: top\r\n"), std::string::npos);
    EXPECT_NE(log.find("trial: the opening scene has ended"), std::string::npos) << log;
    EXPECT_EQ(log.find("D3DPlane::LoadTexture"), std::string::npos) << "the opening picture did not load";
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

// On the software renderer the field's costly passes start off where the player has
// not set them; a stored setting wins, and nothing is stored for the others.
TEST_F(GameProgramTest, ASoftwareRendererStartsTheFieldWithoutItsCostlyPassesUnlessSet) {
    for (const char* pass : {"ShadowEnable", "BumpEnable", "ReflectLevel"})
        ASSERT_TRUE(platform::os::RegistryDeleteValue(kMainKey, pass));
    const pid_t pid = Start(30);
    EXPECT_EQ(Wait(pid), std::optional<int>(0));
    const std::string log = sandbox_.ReadFile(kLog);
    EXPECT_NE(log.find("Display Driver Name: llvmpipe"), std::string::npos) << log;
    EXPECT_NE(log.find("The renderer draws in software: the field starts without ShadowEnable, BumpEnable, "
                       "ReflectLevel (the settings sheet switches them on)."),
              std::string::npos)
        << log;
    EXPECT_EQ(Dword("ShadowEnable"), std::nullopt);
    EXPECT_EQ(Dword("GlareEnable"), std::optional<uint32_t>(1));
}

TEST_F(GameProgramTest, AKilledRunLeavesSafetyQuitSetAndTheNextRunClearsIt) {
    const pid_t pid = Start(0);
    // Outside a replay the start-up script shows the title first.
    ASSERT_TRUE(WaitForLog(pid, "trial: the title is shown"));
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
    // The first copy's log is kept, and the second copy's reason is appended to it.
    const std::string log = sandbox_.ReadFile(kLog);
    EXPECT_NE(log.find("trial: top"), std::string::npos);
    EXPECT_NE(log.find("Fatal: another copy of the game is running\r\n"), std::string::npos) << log;
    EXPECT_EQ(Dword("SafetyQuit"), std::optional<uint32_t>(1));
    // Asked to end by the session, the first copy closes like its close box would.
    kill(first, SIGTERM);
    EXPECT_EQ(Wait(first), std::optional<int>(0));
    EXPECT_EQ(Dword("SafetyQuit"), std::optional<uint32_t>(0));
}

// The data files start-up checks first, from the sample game into a folder of the
// sandbox, so that what fails there is the start-up script.
void CopyRequiredData(const std::string& folder) {
    namespace fs = std::filesystem;
    fs::create_directories(fs::path(folder) / "data");
    for (const quenlow::app::required_file_t& file : quenlow::app::kRequiredDataFiles) {
        const std::string name = std::string("data/") + file.name + ".dat";
        fs::copy_file(fs::path(QUENLOW_SAMPLE_GAME) / name, fs::path(folder) / name);
    }
}

// Every start-up failure that ends the program: one line on stderr, the same in the
// log, and a non-zero exit.
TEST_F(GameProgramTest, FatalStartUpFailuresAreReportedOnStderrAndInTheLog) {
    sandbox_.WriteFile("broken/script/trial.lua", "function trial_top(\n");
    CopyRequiredData(sandbox_.root() + "broken");
    sandbox_.WriteFile("empty/readme.txt", "no game here");
    CopyRequiredData(sandbox_.root() + "nounit");
    std::filesystem::remove(sandbox_.root() + "nounit/data/btUnit.dat");
    sandbox_.WriteFile("nounit/script/trial.lua", "function trial_top() end\n");
    struct failure_t {
        std::map<std::string, std::string> env;
        const char* line;
    };
    const failure_t failures[] = {
        {{{"SDL_VIDEODRIVER", "no_such_driver"}}, "quenlow: video cannot start: "},
        {{{"QUENLOW_PROGRAM_DIR", sandbox_.root() + "missing"}}, "quenlow: no game folder: "},
        {{{"QUENLOW_PROGRAM_DIR", sandbox_.root() + "empty"}}, "quenlow: no game folder: "},
        {{{"QUENLOW_PROGRAM_DIR", sandbox_.root() + "broken"}}, "quenlow: the start-up script \"trial\""},
        {{{"QUENLOW_PROGRAM_DIR", sandbox_.root() + "nounit"}}, "quenlow: the data file \""},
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
        // A failure told in order is no crash: the next start shows no notice.
        EXPECT_NE(Dword("SafetyQuit"), std::optional<uint32_t>(1));
    }
}

// While the failure's box waits for its OK, the failed copy no longer counts as the
// running one: a second start runs the game.
TEST_F(GameProgramTest, AFailureWaitingForItsOkHoldsNoPlaceOfTheRunningCopy) {
    const pid_t failed = Start(0, {{"QUENLOW_PROGRAM_DIR", sandbox_.root() + "missing"},
                                   {"QUENLOW_DIALOGS_WAIT", "1"},
                                   {"QUENLOW_DEBUG_OUTPUT", "1"}});
    ASSERT_TRUE(WaitUntil(failed, [&] {
        const std::string err = Stderr();
        const size_t fatal = err.find("quenlow: no game folder: ");
        return fatal != std::string::npos && err.find("(open, Enter gives this)", fatal) != std::string::npos;
    })) << Stderr();
    const pid_t second = Start(30);
    EXPECT_EQ(Wait(second), std::optional<int>(0)) << Stderr();
    EXPECT_EQ(Stderr().find("another copy"), std::string::npos) << Stderr();
    kill(failed, SIGTERM);
    EXPECT_EQ(Wait(failed), std::optional<int>(1));
}

// A start that fails after a damaged archive was mounted names the archive on stderr
// too: what the start-up missed may have been inside it.
TEST_F(GameProgramTest, AFailedStartNamesTheDamagedArchivesOnStderr) {
    sandbox_.WriteFile("packed/data.pak", "");
    CopyRequiredData(sandbox_.root() + "packed");
    const pid_t pid = Start(30, {{"QUENLOW_PROGRAM_DIR", sandbox_.root() + "packed"}});
    EXPECT_EQ(Wait(pid), std::optional<int>(1));
    const std::string err = Stderr();
    EXPECT_EQ(err.rfind("quenlow: the start-up script \"trial\"", 0), 0u) << err;
    EXPECT_NE(err.find("\nquenlow: Archive file is empty: \""), std::string::npos) << err;
    EXPECT_NE(err.find("packed/data.pak\"\n"), std::string::npos) << err;
    EXPECT_NE(sandbox_.ReadFile(kLog).find("Archive file is empty: \""), std::string::npos);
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
    // Outside a replay the start-up script shows the title first: its layout and
    // pictures came from the folder too.
    EXPECT_NE(log.find("trial: the title is shown"), std::string::npos) << log;
    // The log names the folders as the player knows them (the letters its Shift-JIS
    // lacks escaped), never by the handle the game reaches them through.
    // The program is named as the system runs it, and the game folder apart from it.
    EXPECT_NE(log.find("ExecutePath:     " + fs::canonical(QUENLOW_GAME_PROGRAM).string() + "\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("ProgramPath:     " + sandbox_.root() + "gam\\u00E9/\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("WritePath:       " + sandbox_.root() + "donn\\u00E9\\u00E9s/HalvessaWorks/"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("/proc/self/fd/"), std::string::npos) << log;
}

// A stored screen size smaller than the game is laid out for (a window of 1 x 1) is
// not used: the game opens at its design size and the log says why.
TEST_F(GameProgramTest, AScreenSizeBelowTheSmallestFallsBackToTheDesignSize) {
    SetDword("ScreenWidth", 1);
    SetDword("ScreenHeight", 1);
    EXPECT_EQ(Wait(Start(2)), std::optional<int>(0)) << Stderr();
    const std::string log = sandbox_.ReadFile(kLog);
    const std::string fall_back = "Settings: the screen size 1 x 1 is outside 320 x 180";
    const size_t first = log.find(fall_back);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(fall_back, first + 1), std::string::npos) << "said more than once:\n" << log;
    EXPECT_NE(log.find("Back Buffer:  1280x720"), std::string::npos) << log;
}

// SIGTERM or Ctrl+C while a dialog waits for an answer: the dialog ends with its
// cancel answer (No: the game stays offline) and the program ends cleanly. The
// first-run question waits with No as the button Enter presses.
TEST_F(GameProgramTest, ASignalEndsTheProgramCleanlyWhileADialogIsOpen) {
    for (const int signal_number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal_number);
        platform::os::RegistryDeleteValue(kMainKey, "ConnectNetwork");
        const pid_t pid = Start(0, {{"QUENLOW_DIALOGS_WAIT", "1"}, {"QUENLOW_DEBUG_OUTPUT", "1"}});
        ASSERT_TRUE(WaitForText(pid, "stderr.txt", "(open, Enter gives this)")) << Stderr();
        EXPECT_NE(Stderr().find("-> 7 (open, Enter gives this)"), std::string::npos) << Stderr();  // 7: No
        std::this_thread::sleep_for(100ms);  // the dialog is drawn and waits
        kill(pid, signal_number);
        EXPECT_EQ(Wait(pid), std::optional<int>(0)) << Stderr();
        EXPECT_EQ(Dword("ConnectNetwork"), std::optional<uint32_t>(0));
        EXPECT_EQ(sandbox_.ReadFile(kLog).find("trial: top"), std::string::npos);
    }
}

}  // namespace game_program_test
