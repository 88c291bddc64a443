// The "Script" process with a fake script engine: its waits hold the script step, it
// keeps the process beneath it running, turns wheel messages into keys, drops the
// curtain while skipping and ignores input held over from the battle it started.
#include "engine/process.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/script/script_events.h"
#include "graphics/di_application.h"
#include "graphics/input_state.h"
#include "graphics/shell_services.h"
#include "olib/file_ids.h"
#include "olib/time_utils.h"
#include "platform/window/messages.h"
#include "scenario/layers/scene_draw.h"
#include "scenario/layers/scene_settings.h"
#include "scenario/layers/scene_state.h"
#include "scenario/message/read_marks.h"
#include "scenario/process/script_process.h"
#include "scenario/windows/backlog.h"
#include "scenario/windows/message_window.h"
#include "scenario/windows/script_window.h"
#include "tests/scenario/state_input.h"

namespace process_test {

using namespace quenlow::scenario;

using scenario_test::StateInput;

class Shell : public quenlow::app::shell_services_i {
public:
    Shell() { quenlow::app::shell_services = this; }
    ~Shell() override { quenlow::app::shell_services = nullptr; }
    bool IsMainWindowActive() const override { return true; }
    bool IsMainWindow(void*) const override { return true; }
    void PostMainWindowMessage(uint32_t msg, uintptr_t wparam, intptr_t) override {
        posted.push_back({msg, wparam});
    }
    void SetCursorKind(int32_t) override {}
    void GetClientCursor(float* x, float* y, bool* inside) const override { *x = *y = 0, *inside = false; }
    std::vector<std::pair<uint32_t, uintptr_t>> posted;
};

class Counting : public CProcess {
public:
    explicit Counting(const char* name) : CProcess(name) {}
    int32_t Update(double) override {
        ++updates;
        return 1;
    }
    int updates = 0;
};

int g_runs = 0;
std::function<void()> g_on_run;

bool FakeRun() {
    ++g_runs;
    if (g_on_run) g_on_run();
    return true;
}

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = SceneHooks();
        SceneHooks() = {};
        SceneHooks().run_script = &FakeRun;
        SceneState() = {};
        Curtain() = {};
        quenlow::app::skip_mode = 0;
        g_runs = 0;
        g_on_run = nullptr;
    }
    void TearDown() override {
        SceneHooks() = saved_;
        SceneState() = {};
        Curtain() = {};
        quenlow::app::skip_mode = 0;
        g_on_run = nullptr;
    }
    scene_hooks_t saved_;
};

TEST_F(ProcessTest, StepsInWholeMilliseconds) {
    EXPECT_EQ(StepMilliseconds(0.0), 0u);
    EXPECT_EQ(StepMilliseconds(-1.0), 0u);
    EXPECT_EQ(StepMilliseconds(0.00001), 1u);
    EXPECT_EQ(StepMilliseconds(1.0 / 60.0), 16u);
}

TEST_F(ProcessTest, EachWaitHoldsTheScriptStep) {
    struct wait_case_t {
        const char* what;
        std::function<void()> set;
    };
    const std::vector<wait_case_t> cases = {
        {"none", [] {}},
        {"auto wait", [] { SceneState().auto_wait_ms = 100; }},
        {"timed wait", [] { SceneState().timed_wait_until = GetTimeSeconds() + 100.0; }},
        {"curtain", [] { Curtain().wait = 0.5; }},
        {"hold count", [] { SceneState().script_hold_count = 1; }},
        {"page wait", [] { SceneState().page_wait = 1; }},
        {"backlog view",
         [] {
             GetBacklog().RecordEntry("a page", "", nullptr, "");
             GetBacklog().Open(false);
         }},
        {"script window", [] { static_cast<void>(new ScriptWindow()); }},
    };
    for (const auto& c : cases) {
        SceneState() = {};
        Curtain() = {};
        g_runs = 0;
        c.set();
        CScriptProcess process;
        process.Update(1.0 / 60.0);
        EXPECT_EQ(g_runs, std::string(c.what) == "none" ? 1 : 0) << c.what;
        GetBacklog().Reset();
        while (!ScriptWindow::All().empty()) delete ScriptWindow::All().back();
    }
}

TEST_F(ProcessTest, TheAutoWaitCountsDownByTheStep) {
    CScriptProcess process;
    SceneState().auto_wait_ms = 3;
    process.Update(0.0);  // a step of 0 counts 0 ms
    EXPECT_EQ(SceneState().auto_wait_ms, 3u);
    process.Update(0.0001);  // any positive step at least 1 ms
    EXPECT_EQ(SceneState().auto_wait_ms, 2u);
    EXPECT_EQ(g_runs, 0);
    process.Update(0.002);  // runs out: the wait ends and the script steps
    EXPECT_EQ(SceneState().auto_wait_ms, 0u);
    EXPECT_EQ(g_runs, 1);
}

TEST_F(ProcessTest, SkippingDropsTheCurtainWaitAtOnce) {
    CScriptProcess process;
    Curtain().wait = 5.0;
    SceneState().skip_requested = 1;
    process.Update(1.0 / 60.0);
    EXPECT_EQ(Curtain().wait, 0.0);
    EXPECT_EQ(g_runs, 1);
}

TEST_F(ProcessTest, WhatMakesTheSceneSkip) {
    StateInput input;
    struct skip_case_t {
        const char* what;
        std::function<void()> set;
        bool skips;
    };
    const std::vector<skip_case_t> cases = {
        {"nothing", [] {}, false},
        {"skip mode", [] { SceneState().skip_requested = 1; }, true},
        {"Control held", [&input] { input.state.keys[0x1D] = 0x80; }, true},
        {"Control while it may not skip",
         [&input] {
             input.state.keys[0x9D] = 0x80;
             SceneState().system_flags[20] = 1;
         },
         false},
        {"Control held over from before",
         [&input] {
             input.state.keys[0x1D] = 0x80;
             SceneState().system_flags[24] = 1;
         },
         false},
        {"skip mode with input locked",
         [] {
             SceneState().skip_requested = 1;
             SceneState().input_locked = 1;
         },
         false},
    };
    for (const skip_case_t& c : cases) {
        SceneState() = {};
        input.state = {};
        c.set();
        CScriptProcess process;
        process.Update(1.0 / 60.0);
        EXPECT_EQ(SkipEffective(), c.skips) << c.what;
    }
    quenlow::app::skip_mode = 0;
}

TEST_F(ProcessTest, UpdatesTheFirstActiveProcessBeneathThatIsNoScene) {
    Counting lower("Battle");
    Counting field("Field");
    Counting menu("SystemMenu");
    Counting older_scene("Script");
    CScriptProcess process;
    process.Update(1.0 / 60.0);
    EXPECT_EQ(field.updates, 1);
    EXPECT_EQ(lower.updates, 0);
    EXPECT_EQ(menu.updates, 0);
    EXPECT_EQ(older_scene.updates, 0);
    // An inactive process ends the walk.
    menu.active = 0;
    process.Update(1.0 / 60.0);
    EXPECT_EQ(field.updates, 1);
}

TEST_F(ProcessTest, WheelMessagesPostOneKeyPerFullNotch) {
    Shell shell;
    CScriptProcess process;
    auto wheel = [&process](int16_t delta) {
        const auto high = static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16;
        return process.OnWindowMessage(nullptr, platform::window::kWmMouseWheel, high, 0);
    };
    EXPECT_EQ(wheel(-119), 0);
    EXPECT_TRUE(shell.posted.empty());
    EXPECT_EQ(SceneState().message_wheel, -119);
    SceneState().message_wheel = 0;
    wheel(-120);
    ASSERT_EQ(shell.posted.size(), 1u);
    EXPECT_EQ(shell.posted[0].first, platform::window::kWmKeyDown);
    EXPECT_EQ(shell.posted[0].second, 0x28u);  // Down
    EXPECT_EQ(SceneState().message_wheel, 0);
    wheel(240);
    ASSERT_EQ(shell.posted.size(), 2u);
    EXPECT_EQ(shell.posted[1].second, 0x26u);  // Up
    EXPECT_EQ(SceneState().message_wheel, 0);
}

TEST_F(ProcessTest, KeysHeldWhenABattleStartedAreIgnoredUntilReleased) {
    StateInput input;
    constexpr uint32_t kReturn = 0x1C;
    std::unique_ptr<Counting> battle;
    g_on_run = [&battle] {
        if (!battle) battle = std::make_unique<Counting>("Battle");
    };
    CScriptProcess process;
    input.state.keys[kReturn] = 0x80;  // the key that started the battle is down
    process.Update(1.0 / 60.0);
    EXPECT_EQ(SceneState().input_release_wait, 1);
    // The battle returns; the key is pressed again while still counted as held over.
    battle.reset();
    g_on_run = nullptr;
    SceneState().page_wait = 1;
    CurrentWindow().state = 2;  // a page on a shown window
    input.Next();
    input.state.previous_keys[kReturn] = 0;
    process.Update(1.0 / 60.0);
    EXPECT_EQ(SceneState().page_wait, 1) << "a held-over press advanced the page";
    EXPECT_EQ(SceneState().input_release_wait, 1);
    // Released: the wait ends and the next press advances.
    input.Next();
    input.state.keys[kReturn] = 0;
    process.Update(1.0 / 60.0);
    EXPECT_EQ(SceneState().input_release_wait, 0);
    input.Next();
    input.state.keys[kReturn] = 0x80;
    process.Update(1.0 / 60.0);
    EXPECT_EQ(SceneState().page_wait, 0);
}

// The pad's skip button switches skipping as the SKIP button does: not over an unread
// page unless unread pages may be skipped.
TEST_F(ProcessTest, ThePadsSkipButtonLeavesAnUnreadPageUnskipped) {
    // The marks stay in memory: no save folder to read or write them.
    const FileIdEntryW* const saved_paths = g_save_path_table;
    g_save_path_table = nullptr;
    settings::msg_skip_unseen = 0;
    StateInput input;
    CScriptProcess process;
    for (const bool unread : {true, false}) {
        SCOPED_TRACE(unread);
        ClearReadMarks();
        if (unread) {
            EXPECT_TRUE(MarkTextRead("ep01", 1));
        }
        SceneState().skip_requested = 0;
        input.state.previous_pad = input.state.pad;
        input.state.pad.joy.buttons[3] = 0x80;
        process.Update(1.0 / 60.0);
        EXPECT_EQ(SceneState().skip_requested, unread ? 0 : 1);
        input.state.previous_pad = input.state.pad;
        input.state.pad.joy.buttons[3] = 0;
        process.Update(1.0 / 60.0);
    }
    ClearReadMarks();
    g_save_path_table = saved_paths;
}

// An advance switches skipping off; "MsgSkipLowCancel" keeps it on only while a choice
// is shown.
TEST_F(ProcessTest, AnAdvanceEndsSkippingUnlessTheSettingKeepsItOverAChoice) {
    constexpr uint32_t kReturn = 0x1C;
    StateInput input;
    CScriptProcess process;
    settings::msg_skip_low_cancel = 1;
    for (const int32_t choice : {0, 1}) {
        SCOPED_TRACE(choice);
        SceneState().skip_requested = 1;
        SceneState().choice_active = choice;
        process.Update(1.0 / 60.0);  // skipping starts: that frame's input is used
        input.Next();
        input.state.keys[kReturn] = 0x80;
        process.Update(1.0 / 60.0);
        EXPECT_EQ(SceneState().skip_requested, choice);
        input.Next();
        input.state.keys[kReturn] = 0;
    }
    settings::msg_skip_low_cancel = 0;
}

// With a cancel label a right click inside the window cancels the waiting page.
TEST_F(ProcessTest, ARightClickInsideCancelsAPageWithACancelLabel) {
    class InsideShell : public Shell {
    public:
        void GetClientCursor(float* x, float* y, bool* inside) const override {
            *x = *y = 10, *inside = true;
        }
    } shell;
    StateInput input;
    CScriptProcess process;
    process.cancel_label = "back";
    SceneState().page_wait = 1;
    input.state.previous_mouse = input.state.mouse;
    input.state.mouse.buttons[1] = 0x80;
    process.Update(1.0 / 60.0);
    EXPECT_EQ(process.cancel_input, 1);
    EXPECT_EQ(SceneState().page_wait, 0);
}

TEST_F(ProcessTest, WithLinksTheHeldStickRepeatsItsKey) {
    Shell shell;
    StateInput input;
    input.state.pad_max = 1000;
    input.state.repeat_delay = 0.5;
    input.state.repeat_interval = 0.1;
    input.state.pad.joy.y = -1000;  // held up
    CScriptProcess process;
    SceneState().links_active = 1;
    std::vector<int> sent_at;
    for (int frame = 0; frame < 45; ++frame) {
        const size_t before = shell.posted.size();
        process.Update(0.02);
        if (shell.posted.size() > before && shell.posted.back() == std::make_pair(0x0100u, uintptr_t{0x26}))
            sent_at.push_back(frame);
    }
    // At once, after the delay (25 frames), then every interval (5 frames).
    EXPECT_EQ(sent_at, (std::vector<int>{0, 25, 30, 35, 40}));
}

// The title's Continue: its label opens the load screen and returns while the screen
// is on top. The label's process goes; the screen and the process beneath stay.
TEST_F(ProcessTest, AFrameThatReturnsUnderAMenuItOpenedTakesOnlyItsOwnProcess) {
    auto* const saved_player = quenlow::script::scene_player;
    InstallScenePlayer();
    const auto names = [] {
        std::string all;
        for (CProcess* p : ProcessStack()) all += p->name + " ";
        return all;
    };
    const std::string before = names();
    OnScriptEngineEvent(nullptr, kScriptEventFramePushed, 1, 0);  // the start-up script
    OnScriptEngineEvent(nullptr, kScriptEventFramePushed, 1, 0);  // the label
    {
        CProcess menu("SystemMenu");
        OnScriptEngineEvent(nullptr, kScriptEventFramePopped, 1, 0);
        EXPECT_EQ(names(), before + "Script SystemMenu ");
    }
    EXPECT_EQ(names(), before + "Script ");
    OnScriptEngineEvent(nullptr, kScriptEventFramePopped, 1, 0);
    EXPECT_EQ(names(), before);
    ReleaseScriptProcesses();
    quenlow::script::scene_player = saved_player;
}

}  // namespace process_test
