// The game's program on damaged copies of the sample game folder: one file of the
// folder at a time is made empty, cut in half or replaced by random bytes of the
// same size, and the run reads the opening scene on into the first floor. No run may
// crash, trip a sanitizer or hang; a damaged file the run reads is named in the log,
// and a run that cannot go on ends with status 1 and a line on stderr naming the
// file. The three damages of a file run side by side, each in a sandbox of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/required_files.h"
#include "tests/app/game_program_fixture.h"
#include "tests/support/pak_writer.h"
#include "tests/support/sandbox.h"

namespace damaged_files_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Enough frames to start, read the opening scene on and set the first floor up.
constexpr int kFrames = 130;
// A run that takes longer hangs (sanitized, on a loaded machine a run takes seconds).
constexpr auto kTimeLimit = 300s;
// What a sanitizer finding exits with, apart from the game's own statuses.
constexpr int kSanitizerExit = 86;
constexpr const char* kLog = "documents/HalvessaWorks/ostralim_20_trial/ostralim_20.log";
// The archive the "archive" case builds: it holds the dungeon script in place of the loose file.
constexpr const char* kArchive = "data.pak";
constexpr const char* kArchivedScript = "script/dungeon.lua";

enum class damage_t { empty, half, random, missing };

const char* DamageName(damage_t d) {
    switch (d) {
        case damage_t::empty:
            return "empty";
        case damage_t::half:
            return "half";
        case damage_t::random:
            return "random";
        case damage_t::missing:
            break;
    }
    return "missing";
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Random bytes from a fixed seed per file, so that a finding replays.
std::string Damaged(const std::string& bytes, damage_t damage, const std::string& seed_text) {
    switch (damage) {
        case damage_t::empty:
            return {};
        case damage_t::half:
            return bytes.substr(0, bytes.size() / 2);
        case damage_t::missing:
            return {};
        case damage_t::random: {
            uint32_t x = 2166136261u;
            for (const char c : seed_text) x = (x ^ static_cast<uint8_t>(c)) * 16777619u;
            std::string out(bytes.size(), '\0');
            for (char& c : out) {
                x ^= x << 13, x ^= x >> 17, x ^= x << 5;
                c = static_cast<char>(x >> 24);
            }
            return out;
        }
    }
    return {};
}

// One run of the program and what it left.
struct run_t {
    std::string file;  // the damaged file, below the game folder
    damage_t damage = damage_t::empty;
    std::optional<int> status;  // nullopt: it hung and was killed
    std::string err;            // its stderr
    std::string log;            // its log file
};

// A file of the sample game, the word a line about it must hold, and whether the run
// reads it: some tables and sounds are read only later in play (a skill's tables when a
// unit acts, a condition's when one takes hold, the window frames when a menu opens);
// their runs must still neither crash nor hang, and their readers' own tests and fuzz
// targets cover what they say.
struct case_t {
    const char* file;
    const char* named;
    bool read = true;
};

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Lines of a text that hold a word (ASCII case ignored).
std::vector<std::string> LinesNaming(const std::string& text, const std::string& word) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (Lower(line).find(Lower(word)) != std::string::npos) lines.push_back(line);
    return lines;
}

// The folder a run plays in: the sample game (its files linked, the damaged one a
// file of its own) and the run's documents, settings and temporary folders.
class RunFolder {
public:
    RunFolder(const std::string& root, const case_t& c, damage_t damage) : root_(root), damage_(damage) {
        const fs::path program = root_ / "program";
        fs::create_directories(root_);
        const fs::path sample = QUENLOW_SAMPLE_GAME;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(sample)) {
            const fs::path to = program / fs::relative(entry.path(), sample);
            if (entry.is_directory())
                fs::create_directories(to);
            else
                fs::create_symlink(entry.path(), to);
        }
        for (const char* sub : {"documents", "config", "temp"}) fs::create_directories(root_ / sub);
        // A small screen: the runs that draw compare no pictures, and a frame costs its pixels.
        WriteBytes(root_ / "config/HalvessaWorks/ostralim_20_trial/main.reg",
                   "\"ScreenWidth\"=dword:00000140\n\"ScreenHeight\"=dword:000000b4\n");
        const fs::path target = program / c.file;
        std::string bytes;
        if (std::string(c.file) == kArchive) {
            // The archive stands in for a loose file, so that the game must read it.
            const fs::path loose = program / kArchivedScript;
            const std::string script = ReadBytes(loose);
            fs::remove(loose);
            testing_support::PakWriter().File("script\\dungeon.lua", script).WriteTo(target.string());
            bytes = ReadBytes(target);
        } else {
            bytes = ReadBytes(target);
        }
        fs::remove(target);
        if (damage != damage_t::missing) WriteBytes(target, Damaged(bytes, damage, c.file));
        // Enter reads the opening scene on (four pages), so that the run reaches the
        // dungeon and reads its tables. Only files that are drawn need drawn frames.
        const std::string file = c.file;
        const bool drawn =
            file.rfind("bmp/", 0) == 0 || file.rfind("mesh/", 0) == 0 || file.rfind("sprite/", 0) == 0;
        WriteBytes(root_ / "replay.txt", std::string("seed 1\n") + (drawn ? "" : "nodraw\n") +
                                             "10 press return 4\n16 press return 4\n"
                                             "22 press return 4\n28 press return 4\n");
    }

    // Starts the program; its stderr goes to "stderr.txt".
    pid_t Start() const {
        const std::map<std::string, std::string> env = {
            {"QUENLOW_PROGRAM_DIR", (root_ / "program").string()},
            {"XDG_DATA_HOME", (root_ / "documents").string()},
            {"XDG_CONFIG_HOME", (root_ / "config").string()},
            {"TMPDIR", (root_ / "temp").string()},
            {"SDL_VIDEODRIVER", "offscreen"},
            {"SDL_AUDIODRIVER", "dummy"},
            {"QUENLOW_CLOSE_AFTER_FRAMES", std::to_string(kFrames)},
            {"QUENLOW_UNCAPPED_FRAMES", "1"},
            {"ASAN_OPTIONS", Options("ASAN_OPTIONS")},
            {"UBSAN_OPTIONS", Options("UBSAN_OPTIONS")},
            {"QUENLOW_REPLAY", (root_ / "replay.txt").string()},
            {"QUENLOW_REPLAY_OUT", root_.string()},
            {"QUENLOW_DIALOGS_WAIT", ""},
        };
        return game_program_test::SpawnProgram(env, (root_ / "stderr.txt").string());
    }

    run_t Result(const case_t& c, std::optional<int> status) const {
        return {c.file, damage_, status, ReadBytes(root_ / "stderr.txt"), ReadBytes(root_ / kLog)};
    }

private:
    // The sanitizers' options of the test run, with a status of their own.
    static std::string Options(const char* name) {
        const char* given = std::getenv(name);
        std::string options = given ? given : "";
        if (!options.empty()) options += ':';
        return options + "exitcode=" + std::to_string(kSanitizerExit);
    }

    fs::path root_;
    damage_t damage_;
};

// Runs the damages of files side by side, the first damage to the first file and so on.
std::vector<run_t> RunSideBySide(const testing_support::Sandbox& sandbox, const std::vector<case_t>& cases,
                                 const std::vector<damage_t>& damages) {
    std::vector<RunFolder> folders;
    std::vector<pid_t> pids;
    for (size_t i = 0; i < damages.size(); ++i) {
        const case_t& c = cases[std::min(i, cases.size() - 1)];
        folders.emplace_back(sandbox.root() + std::to_string(i) + DamageName(damages[i]), c, damages[i]);
        pids.push_back(folders.back().Start());
    }
    std::vector<std::optional<int>> statuses(pids.size());
    std::vector<bool> done(pids.size());
    for (size_t i = 0; i < pids.size(); ++i) done[i] = pids[i] <= 0;
    const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    while (!std::all_of(done.begin(), done.end(), [](bool d) { return d; })) {
        const bool late = std::chrono::steady_clock::now() > deadline;
        for (size_t i = 0; i < pids.size(); ++i) {
            if (done[i]) continue;
            int status = 0;
            if (late) {
                kill(pids[i], SIGKILL);
                waitpid(pids[i], &status, 0);
                done[i] = true;
                continue;
            }
            if (waitpid(pids[i], &status, WNOHANG) != pids[i]) continue;
            statuses[i] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            done[i] = true;
        }
        std::this_thread::sleep_for(20ms);
    }
    std::vector<run_t> runs;
    for (size_t i = 0; i < folders.size(); ++i)
        runs.push_back(folders[i].Result(cases[std::min(i, cases.size() - 1)], statuses[i]));
    return runs;
}

// The three damages of a file.
std::vector<run_t> RunDamaged(const testing_support::Sandbox& sandbox, const case_t& c) {
    return RunSideBySide(sandbox, {c}, {damage_t::empty, damage_t::half, damage_t::random});
}

// Every file of the list. Each data table (record files and documents), a picture,
// a sound, a mesh, a sprite, the start-up script and an archive.
const case_t kCases[] = {
    {"data/btActor.dat", "btActor"},
    {"data/btChCode.dat", "btChCode"},
    {"data/btCondition.dat", "btCondition", false},
    {"data/btDeviltry.dat", "btDeviltry"},
    {"data/btDifficulty.dat", "btDifficulty"},
    {"data/btDropped.dat", "btDropped"},
    {"data/btEffect.dat", "btEffect", false},
    {"data/btField.dat", "btField"},
    {"data/btFloor.dat", "btFloor"},
    {"data/btGrow.dat", "btGrow"},
    {"data/btImage.dat", "btImage"},
    {"data/btLevel.dat", "btLevel"},
    {"data/btMaster.dat", "btMaster"},
    {"data/btPassive.dat", "btPassive"},
    {"data/btRoom.dat", "btRoom"},
    {"data/btSkill.dat", "btSkill", false},
    {"data/btUnit.dat", "btUnit"},
    {"data/btVoice.dat", "btVoice", false},
    {"data/btConfig.dat", "btConfig"},
    {"data/btMotion.dat", "btMotion", false},
    {"data/btPuppet.dat", "btPuppet"},
    {"data/btRange.dat", "btRange", false},
    {"data/btText.dat", "btText"},
    {"data/mainCursor.dat", "mainCursor"},
    {"data/mainFrame.dat", "mainFrame", false},
    {"bmp/battle/hud.png", "hud"},
    {"sound/se001.wav", "se001", false},
    {"mesh/map/cave/cave_05a.x", "cave_05a"},
    {"sprite/UNIT/CH001.spr", "CH001"},
    {"script/trial.lua", "trial"},
    {kArchive, kArchive},
};

void PrintTo(const case_t& c, std::ostream* out) {
    *out << c.file;
}

// Where a check of every run goes: the finding's file, damage and what it left.
void CheckRun(const case_t& c, const run_t& run) {
    SCOPED_TRACE(std::string(c.file) + ", " + DamageName(run.damage));
    ASSERT_TRUE(run.status.has_value()) << "the run hung\n" << run.err;
    EXPECT_NE(*run.status, kSanitizerExit) << run.err;
    EXPECT_TRUE(*run.status == 0 || *run.status == 1) << "status " << *run.status << "\n" << run.err;
    EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("runtime error:"), std::string::npos) << run.err;
    // Every damaged file the run reads is named in the log, whether the run goes on
    // with a fallback or cannot; a run that cannot go on also says so on stderr.
    if (c.read || *run.status == 1) {
        EXPECT_FALSE(LinesNaming(run.log, c.named).empty()) << "status " << *run.status << "\n" << run.log;
    }
    if (*run.status == 1) {
        EXPECT_FALSE(LinesNaming(run.err, c.named).empty()) << run.err;
    }
}

class DamagedFilesTest : public ::testing::TestWithParam<case_t> {
protected:
    testing_support::Sandbox sandbox_;
};

TEST_P(DamagedFilesTest, NeitherCrashesNorHangsAndAnEndNamesTheFile) {
    const case_t& c = GetParam();
    ASSERT_TRUE(fs::exists(fs::path(QUENLOW_SAMPLE_GAME) /
                           (c.file == std::string(kArchive) ? kArchivedScript : c.file)))
        << c.file << " is not in the sample game";
    for (const run_t& run : RunDamaged(sandbox_, c)) CheckRun(c, run);
}

std::string CaseName(const ::testing::TestParamInfo<case_t>& info) {
    std::string name = info.param.file;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(SampleGame, DamagedFilesTest, ::testing::ValuesIn(kCases), CaseName);

// A file play cannot do without, gone, ends start-up at once with one line naming it;
// so does a script the start-up script needs, named as itself. A file play can go
// without (the voices' table) is no reason to stop.
TEST(MissingFilesTest, ARequiredFileOrScriptGoneEndsStartUpNamingItAndAnOptionalOneDoesNot) {
    std::vector<case_t> cases = {{"data/btSkill.dat", "btSkill.dat"}};
    std::vector<std::string> files;
    for (const quenlow::app::required_file_t& file : quenlow::app::kRequiredDataFiles)
        files.push_back(std::string("data/") + file.name + ".dat");
    ASSERT_NE(std::find(files.begin(), files.end(), cases[0].file), files.end());
    for (const std::string& file : files)
        if (file != cases[0].file) cases.push_back({file.c_str(), file.c_str() + 5});
    cases.push_back({"script/opening.lua", "script/opening.lua"});
    const case_t optional = {"data/btVoice.dat", "btVoice"};
    cases.push_back(optional);
    // Three at a time, as the damaged files run.
    std::vector<run_t> runs;
    for (size_t first = 0; first < cases.size(); first += 3) {
        const std::vector<case_t> batch(cases.begin() + first,
                                        cases.begin() + std::min(first + 3, cases.size()));
        testing_support::Sandbox sandbox;
        for (run_t& run :
             RunSideBySide(sandbox, batch, std::vector<damage_t>(batch.size(), damage_t::missing)))
            runs.push_back(std::move(run));
    }
    ASSERT_EQ(runs.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const case_t& c = cases[i];
        const run_t& run = runs[i];
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(run.status.has_value()) << "the run hung\n" << run.err;
        std::vector<std::string> said;
        for (const std::string& line : LinesNaming(run.err, "quenlow:"))
            if (line.rfind("quenlow:", 0) == 0) said.push_back(line);
        if (c.file == optional.file) {
            EXPECT_EQ(*run.status, 0) << run.err;
            EXPECT_TRUE(said.empty()) << run.err;
            continue;
        }
        EXPECT_EQ(*run.status, 1) << run.err;
        ASSERT_EQ(said.size(), 1u) << run.err;
        EXPECT_NE(said[0].find(c.named), std::string::npos) << said[0];
        EXPECT_EQ(said[0].find("broken"), std::string::npos) << said[0];
        EXPECT_FALSE(LinesNaming(run.log, c.named).empty()) << run.log;
    }
}

}  // namespace damaged_files_test
