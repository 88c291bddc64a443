// The sample game's start-up script asks with `_select`: the scene shows the choice
// in a script window, the script waits, and the player's answer (keys through the
// script windows' frame pass) reaches the script in "Result".
#include "scenario/choice_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "app/startup.h"
#include "app/version_info.h"
#include "engine/script/LuaScript.h"
#include "engine/script/game_variables.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "scenario/scene_services.h"
#include "scenario/windows/script_window.h"
#include "tests/app/sample_script.h"
#include "tests/menu/fake_input.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox.h"

namespace choice_menu_test {

using namespace quenlow::app;

using app_test::SampleScript;

class ChoiceMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallVersionInfo();
        InstallFileIdTables();
        ResetLogPathForTests();
        sandbox.WriteFile("program/script/_global.lua", SampleScript("_global.lua"));
        sandbox.WriteFile("program/script/trial.lua", SampleScript("trial.lua"));
        sandbox.WriteFile("program/script/opening.lua", SampleScript("opening.lua"));
        sandbox.WriteFile("program/script/cave_mouth.lua", SampleScript("cave_mouth.lua"));
        quenlow::scenario::ScriptWindow::ResetInput();
        StartScenePlayer();
    }
    void TearDown() override {
        TeardownGame();
        ResetLogPathForTests();
    }
    // One frame as the shell runs it: the script windows' input, then the "Script"
    // process (the script while no choice is open).
    void Frame() {
        CMenu::UpdateAll(0.02);
        if (!quenlow::scenario::StepChoice()) RunScript();
    }
    void Key(uint8_t key) {
        input.state.keys[key] = 0x80;
        Frame();
        input.state.keys[key] = 0;
        Frame();
    }

    testing_support::Sandbox sandbox;
    menu_test::FakeInput input;
};

TEST_F(ChoiceMenuTest, TheSampleScriptReadsThePlayersChoice) {
    testing_support::LogCapture log;
    ASSERT_TRUE(RunStartUpScript());
    // The start goes down into the dungeon; the menu is the script's own label.
    ASSERT_TRUE(AdvExecScript("trial", "menu"));
    for (int i = 0; i < 62; ++i) Frame();
    ASSERT_TRUE(quenlow::scenario::ChoiceActive());
    // The script waits while the menu is open.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FALSE(log.contains("trial: chose")) << log.text();
    Key(0xD0);  // Down
    Key(0x1C);  // Return
    Frame();
    EXPECT_EQ(GetNamedVarInt("Result"), 1);
    EXPECT_TRUE(log.contains("trial: chose Rest at the camp")) << log.text();
    // The script asks again, starting on the last answer; a cancel answers -1.
    Frame();
    Key(0x01);  // Escape
    Frame();
    EXPECT_EQ(GetNamedVarInt("Result"), -1);
    EXPECT_TRUE(log.contains("trial: cancelled")) << log.text();
}

}  // namespace choice_menu_test
