// The system voice: the scripts' "system_voice" functions answer for the save, load,
// restart and quit moments; the fallback sound plays when none handles it.
#include "system/system_voice.h"

#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "engine/script/LuaScript.h"
#include "olib/file_ids.h"
#include "system/game_save.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox.h"

namespace quenlow::system {
namespace system_voice_test {

class SystemVoiceTest : public ::testing::Test {
protected:
    // Resetting the flag lets each test start the script engine afresh with its own _global.lua.
    // The sound hook writes into this fixture, so TearDown has to unhook it.
    void SetUp() override {
        InstallFileIdTables();
        ResetScriptInitFlagForTests();
        SaveShell().play_system_sound = [this](const char* name) { sounds.push_back(name); };
    }
    void TearDown() override {
        // The engine stops before the hook is cleared, so no script is left running without it.
        StopScriptEngine();
        SaveShell().play_system_sound = nullptr;
    }
    // The file must exist before the engine starts, because that is when its functions are
    // defined.
    void Start(const std::string& global) {
        sandbox.WriteFile("program/script/_global.lua", global);
        ASSERT_TRUE(StartScriptEngine());
    }

    testing_support::Sandbox sandbox;
    testing_support::LogCapture log;
    std::vector<std::string> sounds;
};

TEST_F(SystemVoiceTest, TheLastResultOfTheScriptsFunctionDecides) {
    Start(
        "system_voice = {\n"
        "  none = function() end, nil_ = function() return nil end, no = function() return false end,\n"
        "  yes = function() return true end, one = function() return 1 end,\n"
        "  yes_then_no = function() return true, false end, no_then_yes = function() return false, true "
        "end,\n"
        "  fails = function() error('no voice') end, not_a_function = 3 }\n");
    const struct {
        const char* name;
        bool handled;
    } cases[] = {{"none", false},       {"nil_", false},  {"no", false},
                 {"yes", true},         {"one", true},    {"yes_then_no", false},
                 {"no_then_yes", true}, {"fails", false}, {"not_a_function", false},
                 {"missing", false}};
    lua_State* state = GetScriptState();
    // A value already on the stack shows up a call that pops too much as well as one that leaves
    // results behind, such as the two from yes_then_no.
    lua_pushliteral(state, "below");
    const int top = lua_gettop(state);
    for (const auto& c : cases) {
        sounds.clear();
        // The last result counts by Lua's rules: 1 is true, nil and no result are false, and
        // (true, false) is unhandled. An error or a value that is not a function also falls back
        // to se001.
        EXPECT_EQ(PlaySystemVoice(c.name, "se001"), c.handled) << c.name;
        EXPECT_EQ(sounds, c.handled ? std::vector<std::string>{} : std::vector<std::string>{"se001"})
            << c.name;
        EXPECT_EQ(lua_gettop(state), top) << c.name;
    }
    // Without a fallback an unhandled moment is silent.
    sounds.clear();
    EXPECT_FALSE(PlaySystemVoice("no", nullptr));
    EXPECT_TRUE(sounds.empty());
}

TEST_F(SystemVoiceTest, WithoutTheTableOrAScriptHostTheFallbackPlays) {
    // Called before Start, so there is no script host yet and the fallback plays.
    EXPECT_FALSE(PlaySystemVoice("pre_save", "se002"));
    Start("system_voice = 'not a table'\n");
    EXPECT_FALSE(PlaySystemVoice("pre_save", "se003"));
    // One fallback per call, in call order: se002 without a host, se003 with a string in place of
    // the table.
    EXPECT_EQ(sounds, (std::vector<std::string>{"se002", "se003"}));
}

}  // namespace system_voice_test
}  // namespace quenlow::system
