// The fast-forward after loading and the skip to the next decision: pages replayed
// silently with the first ones kept out of the backlog, the layers run through each
// step's time, the last music request, recorded answers and the skip's conditions.
#include "scenario/fast_forward.h"

#include <gtest/gtest.h>

#include <functional>
#include <lua.hpp>
#include <string>

#include "battle/system/script_api.h"
#include "engine/process.h"
#include "engine/script/game_variables.h"
#include "scenario/choice_menu.h"
#include "scenario/commands/scene_commands.h"
#include "scenario/layers/layer_actions.h"
#include "scenario/layers/layer_commands.h"
#include "scenario/layers/scene_state.h"
#include "scenario/process/script_process.h"
#include "scenario/save_resume.h"
#include "scenario/windows/backlog.h"
#include "scenario/windows/message_window.h"
#include "scenario/windows/window_buttons.h"
#include "sound/direct_sound.h"
#include "tests/scenario/message_fixture.h"
#include "tests/support/log_capture.h"

namespace fast_forward_test {

namespace sc = quenlow::scenario;

int g_steps = 0;
std::function<void()> g_step;

bool FakeScript() {
    ++g_steps;
    if (g_step) g_step();
    return true;
}

// One page of the fake script: a line in the window and the backlog, the page counted.
void Page() {
    sc::MessageWindow& w = sc::CurrentWindow();
    w.text_lines = {"line"};
    w.line_index = 1;
    w.state = 2;
    sc::GetBacklog().AddLine("page " + std::to_string(g_steps));
    ++sc::SceneState().pages_since_save_point;
    sc::SceneState().page_wait = 1;
}

// The sixteen texts `_select` takes, left empty.
std::string Nils() {
    std::string out;
    for (int i = 0; i < 16; ++i) out += ", nil";
    return out;
}

class ScriptProcessStub : public CProcess {
public:
    ScriptProcessStub() : CProcess("Script") {}
    int32_t Update(double) override { return 1; }
};

class FastForwardTest : public scenario_test::MessageTest {
protected:
    void SetUp() override {
        MessageTest::SetUp();
        quenlow::battle::add_script_functions(sc::ChoiceScriptFunctions());
        OpenScriptApi(state_);
        saved_ = sc::SceneHooks();
        sc::SceneHooks().run_script = &FakeScript;
        g_steps = 0;
        g_step = nullptr;
        sc::GetBacklog().Reset();
        sc::ChoiceHistory().clear();
        sc::FastForward() = {};
        DirectSound::SetMasterVolume(-300);
    }
    void TearDown() override {
        ProcessStack().clear();
        sc::CloseChoice();
        sc::SceneHooks() = saved_;
        g_step = nullptr;
        sc::GetBacklog().Reset();
        sc::ChoiceHistory().clear();
        sc::SceneState() = {};
        ClearNamedVariables();
        DirectSound::SetMasterVolume(0);
        MessageTest::TearDown();
    }
    sc::scene_hooks_t saved_;
};

TEST_F(FastForwardTest, NoPagesReplayNothing) {
    sc::SceneState().pages_since_save_point = 0;
    EXPECT_TRUE(sc::RestoreSceneAfterLoad());
    EXPECT_EQ(g_steps, 0);
    sc::SceneHooks().run_script = nullptr;
    sc::SceneState().pages_since_save_point = 2;
    EXPECT_FALSE(sc::RestoreSceneAfterLoad());
}

TEST_F(FastForwardTest, ThreePagesKeepTheFirstTwoOutOfTheBacklogAndOpenTheThird) {
    g_step = [] {
        EXPECT_TRUE(sc::FastForwardActive());
        EXPECT_EQ(DirectSound::GetMasterVolume(), -10000);
        Page();
    };
    sc::SceneState().pages_since_save_point = 3;
    EXPECT_TRUE(sc::RestoreSceneAfterLoad());
    EXPECT_EQ(g_steps, 3);
    EXPECT_EQ(sc::SceneState().pages_since_save_point, 3);
    ASSERT_EQ(sc::GetBacklog().entries().size(), 1u);
    EXPECT_EQ(sc::CurrentWindow().state, 2);
    EXPECT_FALSE(sc::FastForwardActive());
    EXPECT_EQ(DirectSound::GetMasterVolume(), -300);
}

TEST_F(FastForwardTest, AStepRunsTheLayersThroughItsTimeInTenthsOfASecond) {
    struct row_t {
        double time;
        int32_t alpha;  // a fade from 0 to 250 over 10 s after (n + 1) tenths
    };
    for (const row_t& row : {row_t{0.35, 10}, row_t{0.0, 2}}) {
        ASSERT_EQ(sc::CreateColorLayer("L", 0x00FFFFFFu, 0, 8, 8), S_OK);
        sc::action_program_t fade;
        fade.emplace_back(sc::kActionFade, 0.0f, 0.0f, 10.0, 0);
        fade.back().first = 250;
        sc::AttachPlaneActions(sc::FindLayerPlane("L"), fade, 0);
        g_step = [&] { sc::FastForwardTime() += row.time; };
        sc::FastStep();
        EXPECT_NEAR(static_cast<int32_t>(sc::FindLayerPlane("L")->colour >> 24), row.alpha, 2) << row.time;
    }
}

// The layer actions a step makes count their time, so that a replayed fade has ended
// when the step does; system flag 20 keeps actions out of the count.
TEST_F(FastForwardTest, AStepsLayerActionsRunThroughTheirTimeUnlessFlagTwentyIsSet) {
    struct row_t {
        int32_t flag20;
        bool faded;
    };
    for (const row_t& row : {row_t{0, true}, row_t{1, false}}) {
        SCOPED_TRACE(row.flag20);
        sc::SetSystemFlag(20, row.flag20);
        ASSERT_EQ(sc::CreateColorLayer("L", 0x00FFFFFFu, 0, 8, 8), S_OK);
        g_step = [] {
            sc::AddLayerAction(4, 0, 0, 0, 0, "", 0, 1.0f, 0.0f, 0.35);
            sc::AddLayerAction(0, 0, 0, 0, 0, "L", 0, 0.0f, 0.0f, 0.0);
        };
        sc::FastStep();
        const uint32_t alpha = sc::FindLayerPlane("L")->colour >> 24;
        if (row.faded) {
            EXPECT_EQ(alpha, 255u);
        } else {
            EXPECT_LT(alpha, 255u);
        }
    }
    sc::SetSystemFlag(20, 0);
}

TEST_F(FastForwardTest, MusicStartedAndStoppedDuringAReplayLeavesNone) {
    g_step = [] {
        if (g_steps == 1) sc::PlayMusicNumber(5, 0, 100);
        if (g_steps == 2) sc::StopScenarioMusic();
        Page();
    };
    sc::SceneState().pages_since_save_point = 2;
    EXPECT_TRUE(sc::RestoreSceneAfterLoad());
    EXPECT_EQ(sc::FastForward().music_number, 0);
    EXPECT_EQ(GetNamedVarInt("MusicNo"), 0);
}

TEST_F(FastForwardTest, AReplayAnswersChoicesFromTheHistory) {
    sc::ChoiceHistory() = {{1, 9}};
    g_step = [this] {
        if (g_steps == 1) {
            EXPECT_EQ(Run("_param('Yes', 7, '') _param('No', 9, '') _select(4, true, 0" + Nils() + ")"), "");
        }
        Page();
    };
    sc::SceneState().pages_since_save_point = 1;
    EXPECT_TRUE(sc::RestoreSceneAfterLoad());
    EXPECT_FALSE(sc::ChoiceActive());
    EXPECT_EQ(GetNamedVarInt("Result"), 1);
    EXPECT_EQ(GetNamedVarInt("Code"), 9);
    EXPECT_EQ(sc::ChoiceHistory().size(), 1u);

    // A replay whose history is used up: logged, the variables stay.
    testing_support::LogCapture log;
    sc::ChoiceHistory().clear();
    g_steps = 0;
    sc::SceneState().pages_since_save_point = 1;
    EXPECT_TRUE(sc::RestoreSceneAfterLoad());
    EXPECT_TRUE(log.contains("Script Loading Error. select(4)"));
    EXPECT_EQ(GetNamedVarInt("Code"), 9);
}

TEST_F(FastForwardTest, SkipAheadStopsAtAChoiceAndIsRefusedWhileOneIsShown) {
    EXPECT_FALSE(sc::SkipAhead());  // no scene on top
    ScriptProcessStub script;
    ProcessStack().push_back(&script);
    g_step = [this] {
        Page();
        if (g_steps == 2) {
            EXPECT_EQ(Run("_param('Yes', 7, '') _select(4, true, 0" + Nils() + ")"), "");
        }
    };
    EXPECT_TRUE(sc::SkipAhead());
    EXPECT_EQ(g_steps, 2);
    EXPECT_TRUE(sc::ChoiceActive());
    EXPECT_EQ(sc::GetBacklog().entries().size(), 2u);
    g_steps = 0;
    EXPECT_FALSE(sc::SkipAhead());
    EXPECT_EQ(g_steps, 0);
    EXPECT_FALSE(sc::FastForwardActive());
}

bool g_save_screen_open = false;

// The window buttons' command 9 skips ahead, but not over an open save or load screen.
TEST_F(FastForwardTest, ButtonNineSkipsAheadUnlessASaveOrLoadScreenIsOpen) {
    ScriptProcessStub script;
    ProcessStack().push_back(&script);
    sc::InstallFastForward();
    const sc::system_menu_link_t kept = sc::SystemMenuLink();
    sc::SystemMenuLink().save_load_menu_open = [] { return g_save_screen_open; };
    g_step = [] {
        Page();
        if (g_steps == 3) sc::FastForward().stop = true;
    };
    g_save_screen_open = true;
    EXPECT_FALSE(sc::SkipAhead());
    EXPECT_EQ(g_steps, 0);
    g_save_screen_open = false;
    EXPECT_TRUE(sc::RunButtonCommand(9, true));
    EXPECT_EQ(g_steps, 3);
    EXPECT_FALSE(sc::FastForwardActive());
    sc::SystemMenuLink() = kept;
    sc::skip_ahead_command = nullptr;
    sc::start_fast_forward = nullptr;
}

class CampProcessStub : public CProcess {
public:
    CampProcessStub() : CProcess("Camp") {}
};

// Shift+Print Screen: the save header, the process tree from the top and an open
// choice's items.
TEST_F(FastForwardTest, TheSaveInformationDump) {
    sc::current_save_info = [] { return sc::save_info_t{1024, 2, 7, "Quest", "Cave", "trial", "mid"}; };
    ScriptProcessStub script;
    CampProcessStub camp;
    ProcessStack() = {&script, &camp};
    ASSERT_EQ(Run("_param('Yes', 7, '') _param('No', 9, '') _select(4, true, 0" + Nils() + ")"), "");
    testing_support::LogCapture log;
    sc::DumpSaveInfo();
    // The log ends its lines with CR LF.
    for (const char* line :
         {"AutoSave   : Cave\r\n", "size       : 1024\r\n", "version    : 2\r\n", "ProductVer : 0.0.7\r\n",
          "ProductName: Quest\r\n", "filename   : trial\r\n", "label      : mid\r\n", "ProcessStack: 2\r\n",
          "\n|- Camp\r\n", "\n  |- Script \"", "<select>\r\n Yes \r\n No \r\n"})
        EXPECT_TRUE(log.contains(line)) << line << "\n" << log.text();
    sc::current_save_info = nullptr;
}

}  // namespace fast_forward_test
