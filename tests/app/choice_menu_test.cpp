// The sample game's start-up script asks with `_select`: the scene shows the choice
// as a menu of the widget framework, the script waits, and the player's answer
// (keys through the widget registry) reaches the script in "Result".
#include "scenario/choice_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "app/startup.h"
#include "app/version_info.h"
#include "engine/script/LuaScript.h"
#include "engine/script/game_variables.h"
#include "menu/widgets.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "scenario/scene_services.h"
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
        menu2::CWidgets::GetInstance().ResetInput();
        menu2::CWidgets::GetInstance().clock = [this] { return now; };
        StartScenePlayer();
    }
    void TearDown() override {
        TeardownGame();
        menu2::CWidgets::GetInstance().clock = [] { return 0.0; };
        ResetLogPathForTests();
    }
    // One frame as the shell runs it: the registry's update, then the "Script"
    // process (the choice while it is open, else the script), the registry's draw
    // (here: every widget marked drawn).
    void Frame() {
        now += 0.02;
        menu2::CWidgets& widgets = menu2::CWidgets::GetInstance();
        widgets.Update(0.02);
        if (!quenlow::scenario::StepChoice()) RunScript();
        for (auto& entry : widgets.entries) entry.item->last_drawn_frame = widgets.last_drawn_frame;
    }
    void Key(uint8_t key) {
        input.state.keys[key] = 0x80;
        Frame();
        input.state.keys[key] = 0;
        Frame();
    }

    testing_support::Sandbox sandbox;
    menu_test::FakeInput input;
    double now = 1;
};

TEST_F(ChoiceMenuTest, TheSampleScriptReadsThePlayersChoice) {
    testing_support::LogCapture log;
    ASSERT_TRUE(RunStartUpScript());
    // The start goes down into the dungeon; the menu is the script's own label.
    ASSERT_TRUE(AdvExecScript("trial", "menu"));
    for (int i = 0; i < 62; ++i) Frame();
    ASSERT_FALSE(menu2::CWidgets::GetInstance().entries.empty());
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
