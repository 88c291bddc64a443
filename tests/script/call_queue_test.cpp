// The script call queue of a scene core.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/pre_shared.h"
#include "engine/script/has_adv.h"
#include "tests/script/script_fixture.h"

namespace quenlow::script_testing {
namespace call_queue_test {

using core::has_adv_t;
using core::ScriptCallEntry;

// Drives a scene core's queue of script calls against real script frames and processes. Calls are
// pushed as a script and a label; gate() starts one of them when the owner process is on top, and
// on_draw() later gives up the token that holds the core. The scripts built here note their label
// on the jump and return nothing from the loop, so a started call stays on the frame stack and its
// "Script" process goes on covering the owner. The tests therefore uncover the owner themselves
// with BringProcessToTop() before the next call can run.
std::string Waiting(const std::string& id) {
    return "function _" + id + "_jump_(label) note('" + id + " ' .. label) end\n" + "function _" + id +
           "_loop_() end\n";
}

class CallQueueTest : public ScriptTest {
protected:
    // The owner is created before any script is executed, so the "Script" process of a later
    // ExecScript() lies above it and covers it.
    void SetUp() override {
        ScriptTest::SetUp();
        WriteScript("stage", Waiting("stage"));
        WriteScript("event", Waiting("event"));
        WriteScript("Test", Waiting("Test"));  // compared without regard to case
        WriteScript("battle_test", Waiting("battle_test"));
        Start();
        owner = std::make_unique<CProcess>("Battle");
        core = make_pre_shared<core::core_t>(nullptr, nullptr);
        // The step state comes from the core module instead of being built here, so its fields are
        // set to known values; the later checks for 0.25 and true then show a real change.
        state = core::get_step_state();
        state->freeze = 0.0;
        state->deactivated = false;
    }
    // Releases the core before the owner and both before the base class takes down the script
    // side, the reverse of the order in SetUp().
    void TearDown() override {
        core.reset();
        owner.reset();
        ScriptTest::TearDown();
    }

    // A null argument leaves the field at its default. An entry without a script runs the queue's
    // own one.
    static ScriptCallEntry Entry(const char* script, const char* label) {
        ScriptCallEntry entry;
        if (script != nullptr) entry.script = counted_string_t::from_cstr(script);
        if (label != nullptr) entry.label = counted_string_t::from_cstr(label);
        return entry;
    }

    std::unique_ptr<CProcess> owner;
    std::shared_ptr<core::core_t> core;
    std::shared_ptr<core::step_state_t> state;
};

TEST_F(CallQueueTest, TheDefaultScriptIsTheTopmostFrameThatIsNoTest) {
    EXPECT_TRUE(core::CurrentScriptPath().empty());  // no frame
    ASSERT_TRUE(ExecScript(PathOf("stage").c_str(), "a"));
    // Two test scripts on top of "stage" are both passed over, the first in spite of its capital
    // letter.
    ASSERT_TRUE(PushScriptFrame(PathOf("Test").c_str(), "b", ": CallScript:"));
    ASSERT_TRUE(PushScriptFrame(PathOf("battle_test").c_str(), "c", ": CallScript:"));
    EXPECT_EQ(core::CurrentScriptPath().to_std_string(), PathOf("stage"));

    // Builds a second stack made of test scripts alone. The processes belong to the fixture's
    // player, so they are cleared along with the engine.
    StopScriptEngine();
    player.processes.clear();
    Start();
    ASSERT_TRUE(ExecScript(PathOf("Test").c_str(), "a"));
    ASSERT_TRUE(PushScriptFrame(PathOf("battle_test").c_str(), "b", ": CallScript:"));
    // With no other frame to choose, the topmost test script is taken.
    EXPECT_EQ(core::CurrentScriptPath().to_std_string(), PathOf("battle_test"));
}

TEST_F(CallQueueTest, QueuedCallsWaitUntilTheOwnerIsOnTopAndRunOneAtATime) {
    ASSERT_TRUE(ExecScript(PathOf("stage").c_str(), "top"));
    // Built after ExecScript(), because the queue takes its default script from the current frames
    // at construction.
    has_adv_t queue;
    EXPECT_EQ(queue.script_path.to_std_string(), PathOf("stage"));
    int before = 0, completed = 0;
    ScriptCallEntry first = Entry("event", "first");
    first.before_call = [&] { ++before; };
    first.on_complete = [&] { ++completed; };
    queue.push(std::move(first));
    queue.push(Entry(nullptr, "second"));  // the queue's script
    script_notes().clear();
    // Set so that the start of the call can be seen to clear it.
    app::skip_mode = 1;

    // A "Script" process covers the owner: nothing runs, but the core is held.
    const size_t held = core->keep_alive_count();
    // A refused gate still takes a token on the core, hence one more holder and no notes.
    EXPECT_FALSE(queue.gate(*core, owner.get()));
    EXPECT_EQ(core->keep_alive_count(), held + 1);
    EXPECT_EQ(Notes(), "");

    BringProcessToTop(owner.get());
    EXPECT_TRUE(queue.gate(*core, owner.get()));
    EXPECT_EQ(Notes(), "event first");
    EXPECT_EQ(before, 1);
    EXPECT_EQ(completed, 0);  // at the next gate
    // The first call has been started but not yet completed; its completion function runs at the
    // following gate.
    EXPECT_EQ(queue.busy, 1);
    EXPECT_EQ(app::skip_mode, 0);
    EXPECT_EQ(player.auto_mode_cleared, 1);
    EXPECT_EQ(queue.entries.size(), 1u);
    EXPECT_TRUE(IsTopProcess("Script"));

    // The completion of the first call runs even though this gate refuses to start the second: its
    // own "Script" process now covers the owner.
    EXPECT_FALSE(queue.gate(*core, owner.get()));  // covered again
    EXPECT_EQ(completed, 1);
    BringProcessToTop(owner.get());
    EXPECT_TRUE(queue.gate(*core, owner.get()));
    EXPECT_EQ(Notes(), "event first,stage second");
    EXPECT_EQ(player.calls.back(), PathOf("stage") + "[second]");
    EXPECT_TRUE(queue.entries.empty());
}

TEST_F(CallQueueTest, TheTokenIsGivenUpAtTheFirstDrawWithTheOwnerOnTop) {
    ASSERT_TRUE(ExecScript(PathOf("stage").c_str(), "top"));
    has_adv_t queue;
    queue.push(Entry("event", "x"));
    const size_t held = core->keep_alive_count();
    // Drawing with calls waiting takes the hold on the core too, without a gate before it.
    queue.on_draw(*core, owner.get());
    EXPECT_EQ(core->keep_alive_count(), held + 1);
    ASSERT_TRUE(queue.token);
    // A weak reference watches the token without keeping it alive itself.
    std::weak_ptr<void> token = queue.token;

    BringProcessToTop(owner.get());
    ASSERT_TRUE(queue.gate(*core, owner.get()));
    queue.on_draw(*core, owner.get());  // the called script covers the owner
    EXPECT_FALSE(token.expired());

    BringProcessToTop(owner.get());
    inputter::state_t record;
    // Input starts out allowed so that the draw can be seen to withdraw it.
    record.input_allowed = 1;
    state->current = &record;
    queue.on_draw(*core, owner.get());
    // The step state outlives this test's local record, so the pointer is cleared before the
    // record goes out of scope.
    state->current = nullptr;
    EXPECT_TRUE(token.expired());
    EXPECT_EQ(state->freeze, 0.25);
    EXPECT_TRUE(state->deactivated);
    EXPECT_EQ(record.input_allowed, 0);
}

TEST_F(CallQueueTest, DestroyingTheQueueDropsWaitingCallsAndRunsThePendingFunctionOnce) {
    // The counters stand outside the block because the pending function writes to one of them
    // while the queue is being destroyed.
    int completed = 0, ran = 0;
    {
        has_adv_t queue;
        ScriptCallEntry entry = Entry("event", "x");
        entry.before_call = [&] { ++ran; };
        queue.push(std::move(entry));
        queue.pending = [&] { ++completed; };
    }
    // The destructor runs the pending function, but the waiting entry goes without its before_call
    // and without a script call.
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(Notes(), "");
}

}  // namespace
}  // namespace quenlow::script_testing
