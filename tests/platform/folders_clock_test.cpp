/*
 * Checks where the program, documents, configuration and temporary folders are found, how their
 * names are made fit for Shift-JIS, and how clocks and the debug hook behave. The folder tests set
 * environment variables through ScopedEnv or Sandbox and then call the functions again, so the
 * folders must be worked out anew on each call. RealPath and DesktopAddress turn the substitute
 * names back into real paths. The clock and hook tests stand on their own.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/os/clock.h"
#include "platform/os/debug_output.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "platform/os/text.h"
#include "platform/window/shell.h"
#include "tests/support/sandbox.h"
#include "tests/support/scoped_env.h"

namespace folders_clock_test {

using namespace platform::os;

using testing_support::ScopedEnv;

// A folder whose path Shift-JIS cannot hold is named through a handle: the name is
// Shift-JIS-safe and leads to the same files; a folder Shift-JIS can hold (Japanese
// included) keeps its own path. Other programs and the player get the real path.
TEST(Folders, NamesShiftJisCannotHoldAreReachedThroughAShiftJisSafeName) {
    testing_support::Sandbox sandbox;
    struct case_t {
        const char* variable;
        const char* folder;
        std::string (*get)();
        // Whether the returned name must differ from the real path.
        bool aliased;
    };
    const case_t cases[] = {
        {"QUENLOW_PROGRAM_DIR", "gamé", ProgramFolder, true},
        {"XDG_DATA_HOME", "données", DocumentsFolder, true},
        {"TMPDIR", "tmp_ü", TempFolder, true},
        {"XDG_DATA_HOME", "Jöse Ünal", DocumentsFolder, true},
        {"QUENLOW_PROGRAM_DIR", "游戏 Ελληνικά", ProgramFolder, true},
        {"QUENLOW_PROGRAM_DIR", "ゲーム", ProgramFolder, false},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string real = sandbox.root() + c.folder + "/";
        sandbox.WriteFile(std::string(c.folder) + "/probe.txt", "here");
        ScopedEnv env(c.variable, real);
        const std::string named = c.get();
        std::string narrow;
        // The conversion succeeds only if every character of the name has a Shift-JIS form, which
        // is the property the substitute name exists for.
        EXPECT_TRUE(WideToMultiByte(kCodePageShiftJis, WideFromUtf8(named), narrow)) << named;
        EXPECT_EQ(named != real, c.aliased) << named;
        EXPECT_EQ(named.back(), '/');
        FindData info;
        EXPECT_TRUE(GetFileInfo(named + "probe.txt", info)) << named;
        EXPECT_EQ(info.size, 4u);
        EXPECT_EQ(c.get(), named);  // the same name on every call
        // Neither ss nor shot.png was created, so the real path has to be found from the folder's
        // part of the name, without the file being there.
        EXPECT_EQ(RealPath(named + "ss/shot.png"), real + "ss/shot.png");
        EXPECT_EQ(RealPath(named.substr(0, named.size() - 1)), real.substr(0, real.size() - 1));
    }
    EXPECT_EQ(RealPath("/proc/self/fd/999/x"), "/proc/self/fd/999/x");  // no handle of ours
}

// The desktop's opener (a folder of screenshots, a manual) is another program: it
// gets the real path as a file address; an address stays as it is.
TEST(Folders, TheDesktopGetsTheRealPathAsAFileAddress) {
    testing_support::Sandbox sandbox;
    sandbox.WriteFile("Jöse Ünal/ss/probe.txt", "here");
    ScopedEnv env("XDG_DATA_HOME", sandbox.root() + "Jöse Ünal");
    const std::string address = platform::window::DesktopAddress(DocumentsFolder() + "ss");
    // Each UTF-8 byte outside ASCII is escaped: ö is the bytes C3 B6, and a space becomes %20. The
    // sandbox root is compared as it is, so it must hold no character that needs escaping.
    EXPECT_EQ(address, "file://" + sandbox.root() + "J%C3%B6se%20%C3%9Cnal/ss");
    // The space in the second address stays unescaped, which shows that addresses are passed
    // through whole.
    for (const char* kept : {"mailto:support@example.com?subject=x", "https://example.com/a b"})
        EXPECT_EQ(platform::window::DesktopAddress(kept), kept);
}

TEST(Folders, FollowTheEnvironmentOnEveryCall) {
    testing_support::Sandbox sandbox;
    EXPECT_EQ(ProgramFolder(), sandbox.program());
    EXPECT_EQ(DocumentsFolder(), sandbox.documents());
    EXPECT_EQ(ConfigFolder(), sandbox.config());
    EXPECT_EQ(TempFolder(), sandbox.temp());
    const std::string module = ModuleFilePath();
    // rfind with position 0 finds a match only at the very start, so this is a prefix test.
    EXPECT_EQ(module.rfind(sandbox.program(), 0), 0u) << module;
    // The name of the test program itself; renaming that build target breaks this check.
    EXPECT_EQ(module.substr(module.find_last_of('/') + 1), "platform_tests");
}

TEST(Folders, DefaultsAndSlashes) {
    ScopedEnv home("HOME", "/home/someone");
    {
        ScopedEnv data("XDG_DATA_HOME", std::nullopt);
        ScopedEnv config("XDG_CONFIG_HOME", "");
        ScopedEnv temp("TMPDIR", std::nullopt);
        EXPECT_EQ(DocumentsFolder(), "/home/someone/.local/share/");
        EXPECT_EQ(ConfigFolder(), "/home/someone/.config/");
        EXPECT_EQ(TempFolder(), "/tmp/");
    }
    ScopedEnv data("XDG_DATA_HOME", "/data/without/slash");
    EXPECT_EQ(DocumentsFolder(), "/data/without/slash/");
    ScopedEnv program("QUENLOW_PROGRAM_DIR", std::nullopt);
    // With the variable removed the folder depends on where the tests run, so only its form is
    // checked: absolute and closed by a slash.
    const std::string folder = ProgramFolder();
    EXPECT_EQ(folder.front(), '/');
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(ModuleFilePath().rfind(folder, 0), 0u);
}

TEST(Clock, FileTimesCountFrom1601) {
    EXPECT_EQ(FileTimeFromUnix(0, 0), 116444736000000000ull);
    // One second adds 10000000 units of 100 ns, and 250 ns adds 2, the remaining 50 ns being
    // dropped.
    EXPECT_EQ(FileTimeFromUnix(1, 250), 116444736010000002ull);
    EXPECT_EQ(FileTimeFromUnix(-11644473600ll, 0), 0u);
    EXPECT_EQ(FileTimeFromUnix(-11644473601ll, 0), 0u);             // before 1601 clamps
    EXPECT_GT(CurrentFileTime(), FileTimeFromUnix(1577836800, 0));  // after 2020
}

TEST(Clock, MonotonicTicksNeverStepBack) {
    uint64_t previous = MonotonicTicks();
    for (int i = 0; i < 1000; ++i) {
        uint64_t now = MonotonicTicks();
        // Equal readings are allowed, since two calls may fall within one step of the clock.
        ASSERT_GE(now, previous);
        previous = now;
    }
    EXPECT_EQ(MonotonicFrequency(), 1000000000u);
}

TEST(DebugOutput, HookSeesTextAndCanBeRestored) {
    std::string seen;
    // The hook refers to seen, a local variable, so it has to be taken out again before the test
    // ends.
    auto old = SetDebugOutputHook([&](const char* text) { seen += text; });
    DebugOutput("line one\n");
    // A null text is accepted and adds nothing to what the hook collected.
    DebugOutput(nullptr);
    // Setting a hook hands back the one it replaces, so this restores the old one and yields the
    // lambda.
    auto mine = SetDebugOutputHook(old);
    EXPECT_EQ(seen, "line one\n");
    EXPECT_TRUE(static_cast<bool>(mine));
    DebugOutput("not seen\n");
    EXPECT_EQ(seen, "line one\n");
}

}  // namespace folders_clock_test
