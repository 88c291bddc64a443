// Script frames: start-up, push, replace, jump and return between frames, one
// "Script" process per frame, and the halt after a script error.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/script/LuaScript.h"
#include "engine/script/script_events.h"
#include "tests/script/script_fixture.h"

namespace quenlow::script_testing {
namespace frames_test {

// A script whose loop answers from a list, one answer per call, then nil.
std::string ScriptAnswering(const std::string& id, const std::string& answers) {
    // Each answer is a table of result code, script and label. The step counter belongs to the
    // chunk, not to a frame, so it goes on counting when a frame is re-entered or the script calls
    // itself. An empty table such as {nil} answers nil for one step and still keeps its place in
    // the list, so the next answer is reached on the following step.
    return "local answers = {" + answers + "}\n" +
           "local step = 0\n"
           "_G['_" +
           id + "_jump_'] = function(label) note('" + id + " jump ' .. label) end\n" + "_G['_" + id +
           "_loop_'] = function(label)\n"
           "  step = step + 1\n"
           "  note('" +
           id +
           " loop ' .. label)\n"
           "  local a = answers[step]\n"
           "  if a == nil then return nil end\n"
           "  return a[1], a[2], a[3]\n"
           "end\n";
}

// The answers steer the frame stack: 'c' calls another script in a new frame, 'r' returns to the
// caller, 'j' jumps within the same script, 'e' replaces the current frame, and nil waits for the
// next step. On entry a frame runs its jump function once, then its loop function on each step.
class FramesTest : public ScriptTest {};

TEST_F(FramesTest, StartUpRunsTheGlobalChunkReloadAndInitOncePerProcess) {
    WriteScript("_global",
                "note('global')\n"
                "function reload() note('reload') end\n"
                "function init() note('init') end\n");
    // Loading "_global" runs its chunk first; then the host calls reload() and init() in that
    // order.
    Start();
    EXPECT_EQ(Notes(), "global,reload,init");
    StopScriptEngine();
    EXPECT_EQ(GetScriptEngine(), nullptr);
    script_notes().clear();
    Start();
    // The engine and its Lua state are new, yet init() is not called again; reload() is.
    EXPECT_EQ(Notes(), "global,reload");
}

TEST_F(FramesTest, CallRunsTheCalleeAndItsReturnReentersTheCallerInTheSameStep) {
    WriteScript("main", ScriptAnswering("main", "{'c', 'sub', 'go'}"));
    WriteScript("sub", ScriptAnswering("sub", "{'r'}"));
    Start();
    ASSERT_TRUE(ExecScript(PathOf("main").c_str(), "top"));
    EXPECT_EQ(player.processes.size(), 1u);

    // A single step: main answers 'c', sub is entered and answers 'r', main jumps to its own label
    // again and its loop, out of answers, returns nil. That nil is what ends the step.
    EXPECT_TRUE(RunScript());
    EXPECT_EQ(Notes(), "main jump top,main loop top,sub jump go,sub loop go,main jump top,main loop top");
    ASSERT_EQ(GetScriptEngine()->frames.size(), 1u);
    EXPECT_STREQ(GetScriptFrameName(0), "main");
    EXPECT_STREQ(GetTopScriptLabel(), "top");
    // The callee's process is gone again, which leaves the one of the remaining frame.
    EXPECT_EQ(player.processes.size(), 1u);
    EXPECT_EQ(ProcessStack().size(), 1u);
}

TEST_F(FramesTest, ReturnParksTheCallerWhileAnotherProcessCoversIt) {
    WriteScript("main", ScriptAnswering("main", "{'c', 'sub', 'go'}"));
    // Sub waits for one step before it returns, so that another process can be placed between the
    // two frames.
    WriteScript("sub", ScriptAnswering("sub", "{nil}, {'r'}"));
    Start();
    ASSERT_TRUE(ExecScript(PathOf("main").c_str(), "top"));
    ASSERT_TRUE(RunScript());  // main calls sub; sub waits
    ASSERT_EQ(player.processes.size(), 2u);

    // A battle started by the callee lies between the two frames' processes.
    auto battle = std::make_unique<CProcess>("Battle");
    // The new process went on top of both scripts; lifting sub's process over it gives the order
    // main, battle, sub.
    BringProcessToTop(player.processes.back().get());
    script_notes().clear();

    // Sub returns and its process goes, which uncovers the battle and not main. The frame is
    // popped, but main has to wait.
    EXPECT_TRUE(RunScript());
    EXPECT_EQ(Notes(), "sub loop go");  // the caller is not re-entered
    EXPECT_EQ(GetScriptEngine()->frames.size(), 1u);
    EXPECT_EQ(player.processes.size(), 1u);

    // When the battle ends, the caller's process is on top and runs its loop.
    battle.reset();
    EXPECT_TRUE(IsTopProcess("Script"));
    script_notes().clear();
    EXPECT_TRUE(RunScript());
    // The loop alone runs: the jump that a direct return would have made is not caught up on.
    EXPECT_EQ(Notes(), "main loop top");
}

TEST_F(FramesTest, ReplacingAndJumpingKeepOneProcessPerFrame) {
    struct jump_case {
        const char* answer;
        const char* notes;
        const char* frame;
        const char* label;
    };
    // An empty script name after 'e' means the current script, and an empty label after 'j' the
    // current label. In each case the new entry runs within the same step, so one RunScript()
    // notes both jumps and both loops.
    const jump_case cases[] = {
        // "j" with an empty label re-enters the same frame at its own label.
        {"{'j', nil, ''}", "main jump top,main loop top,main jump top,main loop top", "main", "top"},
        {"{'j', nil, 'next'}", "main jump top,main loop top,main jump next,main loop next", "main", "next"},
        {"{'e', 'other', 'start'}", "main jump top,main loop top,other jump start,other loop start", "other",
         "start"},
        {"{'e', '', 'again'}", "main jump top,main loop top,main jump again,main loop again", "main",
         "again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Every case writes over the same two files. This works because the loop starts a new
        // engine each time; within one state a loaded path would not be run again.
        WriteScript("main", ScriptAnswering("main", c.answer));
        WriteScript("other", ScriptAnswering("other", ""));
        Start();
        script_notes().clear();
        ASSERT_TRUE(ExecScript(PathOf("main").c_str(), "top"));
        EXPECT_TRUE(RunScript());
        EXPECT_EQ(Notes(), c.notes);
        ASSERT_EQ(GetScriptEngine()->frames.size(), 1u);
        EXPECT_STREQ(GetScriptFrameName(0), c.frame);
        EXPECT_STREQ(GetTopScriptLabel(), c.label);
        EXPECT_EQ(player.processes.size(), 1u);
        StopScriptEngine();
        // The process of the remaining frame is still held by the player after the engine stops
        // and would be counted in the next case.
        player.processes.clear();
    }
}

TEST_F(FramesTest, ReturningFromTheLastFrameLeavesTheEngineIdle) {
    WriteScript("main", ScriptAnswering("main", "{'r'}"));
    Start();
    ASSERT_TRUE(ExecScript(PathOf("main").c_str(), "top"));
    EXPECT_TRUE(RunScript());
    EXPECT_TRUE(GetScriptEngine()->frames.empty());
    EXPECT_TRUE(player.processes.empty());
    // With no frame left the queries give null, not an empty string.
    EXPECT_EQ(GetScriptFrameName(0), nullptr);
    EXPECT_EQ(GetTopScriptLabel(), nullptr);
    // A step with nothing to run counts as success.
    EXPECT_TRUE(RunScript());
}

TEST_F(FramesTest, AScriptErrorHaltsTheStepUntilTheNextCallIntoLua) {
    // Fails in the first step alone, so a second "loop" note can come from nothing but a resumed
    // step. The local is there to be found in the logged stack.
    WriteScript("main",
                "local step = 0\n"
                "function _main_jump_(label) end\n"
                "function _main_loop_(label)\n"
                "  step = step + 1\n"
                "  note('loop ' .. step)\n"
                "  local where = 'inside'\n"
                "  if step == 1 then error('boom') end\n"
                "end\n"
                "function ping() end\n");
    Start();
    ASSERT_TRUE(ExecScript(PathOf("main").c_str(), "top"));

    // The error report holds the message, the Lua call stack and the values of the locals.
    EXPECT_FALSE(RunScript());
    EXPECT_TRUE(log.contains("script\\LuaScript : calling function<_main_loop_> : SCRIPT RUNTIME ERROR : "));
    EXPECT_TRUE(log.contains("boom"));
    EXPECT_TRUE(log.contains("-- Lua call stack"));
    EXPECT_TRUE(log.contains(" where=\"inside\""));
    // Halted: the step returns false without entering Lua, which is why the notes stay at "loop
    // 1".
    EXPECT_FALSE(RunScript());
    EXPECT_FALSE(RunScript());
    EXPECT_EQ(Notes(), "loop 1");
    // The frame and its process stay.
    EXPECT_EQ(GetScriptEngine()->frames.size(), 1u);
    EXPECT_EQ(player.processes.size(), 1u);

    // A successful call to an unrelated function lifts the halt, and the next step runs the loop
    // again in the frame that was kept.
    ASSERT_TRUE(CallLuaFunction({"ping", nullptr, 0, nullptr}));
    EXPECT_TRUE(RunScript());
    EXPECT_EQ(Notes(), "loop 1,loop 2");
}

TEST_F(FramesTest, AnUnknownResultCodeIsLoggedWithTheFrameStack) {
    WriteScript("main", ScriptAnswering("main", "{'x'}"));
    Start();
    ASSERT_TRUE(ExecScript(PathOf("main").c_str(), "top"));
    // 'x' is none of the known codes. The log gives the returned value and then the frames as path
    // and label.
    EXPECT_FALSE(RunScript());
    EXPECT_TRUE(log.contains("error: RunScript: result code error. x\r\nx\r\n-- Script call stack\r\n" +
                             PathOf("main") + "[top]:\r\n--\r\n"));
    EXPECT_EQ(g_script_error_count, 1);
    // An unknown code halts the script just as a Lua error does.
    EXPECT_FALSE(RunScript());
}

TEST_F(FramesTest, FrameFunctionsAreLookedUpUnderTheIdentifier) {
    // "-" becomes one underscore, a double-byte character two; on disk the name is
    // UTF-8, in the game Shift-JIS ("\x82\xa0" is the hiragana a).
    sandbox.WriteFile("program/script/a-\xe3\x81\x82.lua",
                      "_G['_a____jump_'] = function(label) note('jump ' .. label) end\n"
                      "_G['_a____loop_'] = function(label) note('loop ' .. label) end\n");
    Start();
    // Passes the Shift-JIS form of the name; the file above is found under its UTF-8 form.
    ASSERT_TRUE(ExecScript(PathOf("a-\x82\xa0").c_str(), "x"));
    EXPECT_TRUE(RunScript());
    EXPECT_EQ(Notes(), "jump x,loop x");
    // One underscore for the hyphen and two for the double-byte character make "a___". With "_" in
    // front and "_jump_" behind, that is the name "_a____jump_" defined above.
    EXPECT_EQ(GetScriptEngine()->frames.back().identifier, "a___");
}

TEST_F(FramesTest, MissingScriptsAndFramesAreReported) {
    WriteScript("main", ScriptAnswering("main", ""));
    Start();
    ASSERT_TRUE(ExecScript(PathOf("main").c_str(), "top"));
    log.clear();
    const std::string missing = PathOf("missing");
    // The third argument names the operation in the log, which is where "CallScript" in the second
    // expected message comes from.
    EXPECT_FALSE(PushScriptFrame(missing.c_str(), "lbl", ": CallScript:"));
    // Both forms were looked for, the source first.
    EXPECT_TRUE(log.contains("error: LoadScript: script is not found. " +
                             missing.substr(0, missing.size() - 4) + ".lua or " + missing));
    EXPECT_TRUE(log.contains("error: CallScript: script is not found. " + missing +
                             "[lbl]\r\n-- Script call stack\r\n" + PathOf("main") + "[top]:\r\n--\r\n"));
    // The failed push leaves the stack with the caller's frame alone.
    EXPECT_EQ(GetScriptEngine()->frames.size(), 1u);

    StopScriptEngine();
    player.processes.clear();
    Start();
    log.clear();
    // With no frame there is no script to jump in, so the message has the label in brackets and no
    // path before it.
    EXPECT_FALSE(JumpScript("somewhere"));
    EXPECT_TRUE(log.contains("error: JumpScript: script is not found. [somewhere]"));
}

// ---- engine events ---------------------------------------------------------------------------

std::vector<std::pair<int32_t, int32_t>> g_events;

// Notes the event and then hands it on to the regular handler, whose result it returns. The
// process counts checked below depend on that handler still being called.
int32_t RecordEvent(ScriptEngine* engine, int32_t code, int32_t result, uint32_t user) {
    g_events.emplace_back(code, result);
    return OnScriptEngineEvent(engine, code, result, user);
}

TEST_F(FramesTest, OnlyTheOutermostOperationReportsItsEnd) {
    // Main answers with a call to itself, then a wait, then a return. Both of its frames draw on
    // the same list.
    WriteScript("main", ScriptAnswering("main", "{'c', 'main', 'inner'}, {nil}, {'r'}"));
    WriteScript("nojump", "function _nojump_loop_() end\n");
    Start();
    // Set after Start(), since the callback is a field of the engine created there. The events of
    // the start-up are therefore not recorded.
    GetScriptEngine()->event_callback = RecordEvent;
    using events = std::vector<std::pair<int32_t, int32_t>>;

    g_events.clear();
    ASSERT_TRUE(ExecScript(PathOf("main").c_str(), "top"));
    // The pairs are event code and result. Entering the frame reports 4, and ExecScript() as the
    // outermost operation closes with 0.
    EXPECT_EQ(g_events, (events{{4, 1}, {0, 1}}));

    g_events.clear();
    ASSERT_TRUE(JumpScript("second"));
    // A jump leaves the old frame (5), enters it anew (4) and reports its own end with 2.
    EXPECT_EQ(g_events, (events{{5, 1}, {4, 1}, {2, 1}}));

    g_events.clear();
    ASSERT_TRUE(RunScript());  // main calls itself at "inner", which waits
    // The new frame reports 4 and the call ends with 1. The waiting loop adds no event of its own.
    EXPECT_EQ(g_events, (events{{4, 1}, {1, 1}}));
    ASSERT_EQ(player.processes.size(), 2u);

    // A return: pop (5), ask (3), then the caller's jump without an end report.
    g_events.clear();
    ASSERT_TRUE(RunScript());
    // The second 5 and the 4 are the pair seen for JumpScript() above; the closing 2 is absent
    // because this jump is part of the return.
    EXPECT_EQ(g_events, (events{{5, 1}, {3, 1}, {5, 1}, {4, 1}}));
    EXPECT_EQ(player.processes.size(), 1u);

    // A frame whose jump function is missing is still pushed; its result is false.
    g_events.clear();
    EXPECT_FALSE(PushScriptFrame(PathOf("nojump").c_str(), "top", ": CallScript:"));
    // The result 0 of the missing jump function is carried into the end report 1 of the push.
    EXPECT_EQ(g_events, (events{{4, 0}, {1, 0}}));
    EXPECT_EQ(GetScriptEngine()->frames.size(), 2u);
    EXPECT_EQ(player.processes.size(), 2u);
}

}  // namespace frames_test
}  // namespace quenlow::script_testing
