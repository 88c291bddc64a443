// The scene core: step records, sub-steps, boosters, fast-forward, keep-alive, draw.
#include "engine/core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "graphics/input_info.h"
#include "tests/engine/fakes.h"

namespace quenlow {
namespace core_test {

using testing::FakeDevice;
using testing::FakeInput;
using testing::FakeShell;

// A real core is driven through step and draw against a fake input, shell and device. The queue,
// the cursor record, an input node and an advance node write to one shared log, which shows their
// order and the state each advance received. SetUp runs a first step, whose step is 0, and clears
// the log, so a test starts with a core already under way. Much of the state is global, so SetUp
// and TearDown reset the part they know, and a test that changes other globals puts them back
// itself.
struct log_t {
    std::vector<std::string> events;
    std::vector<inputter::state_t> advances;
};

struct recording_advancer : advancer::node_t {
    explicit recording_advancer(log_t& l) : log(l) {}
    void advance(const inputter::state_t& state) override {
        log.events.push_back("advance");
        // The state is copied, since the test reads it after the step has ended.
        log.advances.push_back(state);
        // Called after logging and from inside the step, so a test can change the core in the
        // middle of it.
        if (on_advance) on_advance(state);
    }
    log_t& log;
    std::function<void(const inputter::state_t&)> on_advance;
};

struct recording_inputter : inputter::node_t {
    explicit recording_inputter(log_t& l) : log(l) {}
    void on_input(inputter::state_t&) override { log.events.push_back("input"); }
    log_t& log;
};

struct fake_queue : core::script_queue_i {
    explicit fake_queue(log_t& l) : log(l) {}
    bool gate(core::core_t&, CProcess*) override {
        log.events.push_back("queue");
        // Counts down to a single takeover. With 1 the first call lowers it to 0 and passes, and
        // the second lowers it to -1 and reports the takeover. From then on the first condition
        // fails, so the value stays at -1 and later calls pass.
        return take_over_after >= 0 && --take_over_after < 0;
    }
    void on_draw(core::core_t&, CProcess*) override { log.events.push_back("queue draw"); }
    log_t& log;
    int take_over_after = -1;  // the gate reports a takeover at this call (counted from 0)
};

struct fake_input_record : input_info::input_inf_t {
    explicit fake_input_record(log_t& l) : log(l) {}
    void update() override { log.events.push_back("cursor"); }
    log_t& log;
};

// Replaces the two fast-forward hooks: a fixed rate of 5 makes the expected products simple, and
// each notice of a change is kept in order.
class test_core : public core::core_t {
public:
    test_core(const std::shared_ptr<core::core_t>& self, core::script_queue_i* queue)
        : core::core_t(self, nullptr, queue) {}
    double fast_forward_rate() override { return rate; }
    void on_fast_forward(bool on) override { fast_changes.push_back(on); }
    double rate = 5.0;
    std::vector<bool> fast_changes;
};

class CoreTest : public ::testing::Test {
public:
    void SetUp() override {
        // The factory must be in place before the core is built, so that the core's cursor record
        // is the logging one.
        input_info::input_inf_t::make = [this] { return std::make_unique<fake_input_record>(log); };
        core::min_sub_steps = 0;
        core::reset_registry();
        core::reset_design_space();
        // make_pre_shared supplies the self pointer that the constructor takes first, so only the
        // queue is given here.
        core = make_pre_shared<test_core>(&queue);
        advancer = core->advancers.add(std::make_shared<recording_advancer>(log));
        inputter = core->inputters.add(std::make_shared<recording_inputter>(log));
        // The first step of a new step state runs with step 0.
        core->step(&process, false, 0.01);
        EXPECT_EQ(log.advances.back().step, 0.0);
        clear();
    }
    void TearDown() override {
        // The core goes first, while the fakes, the log and the queue it works with still exist.
        core.reset();
        // The factory captured this fixture and must not outlive it.
        input_info::input_inf_t::make = nullptr;
        core::system_window_open = nullptr;
        core::reset_design_space();
    }
    void clear() {
        log.events.clear();
        log.advances.clear();
    }
    std::vector<double> steps() const {
        std::vector<double> out;
        for (const auto& a : log.advances) out.push_back(a.step);
        return out;
    }

    FakeInput input;
    FakeShell shell;
    FakeDevice device;
    log_t log;
    // Binds a reference to log, so log has to be declared before it.
    fake_queue queue{log};
    CProcess process{"Battle"};
    std::shared_ptr<test_core> core;
    std::shared_ptr<recording_advancer> advancer;
    std::shared_ptr<inputter::node_t> inputter;
};

TEST_F(CoreTest, PlainStepIsOneSubStepInOrder) {
    core->step(&process, false, 0.02);
    // The queue appears twice: its gate is asked once before the sub-steps and once after the
    // advance.
    EXPECT_EQ(log.events, (std::vector<std::string>{"queue", "cursor", "input", "advance", "queue"}));
    ASSERT_EQ(log.advances.size(), 1u);
    const auto& r = log.advances[0];
    EXPECT_EQ(r.step, 0.02);
    EXPECT_EQ(r.raw_step, 0.02);
    EXPECT_TRUE(r.running);
    EXPECT_TRUE(r.accepts_input);
    EXPECT_TRUE(r.is_top);
    EXPECT_EQ(r.inputters, &core->inputters);
    EXPECT_EQ(r.cursor, core->cursor.get());
}

TEST_F(CoreTest, SettlePassesFollowOnlyWhileANodeAsksForThem) {
    int asks = 2;
    advancer->on_advance = [&](const inputter::state_t&) {
        // The request is made in the main pass and the first settle pass. The second settle pass
        // finds asks at 0 and requests nothing, which ends the step after three advances.
        if (asks-- > 0) core->restep = true;
    };
    const int polls = input.polls;
    core->step(&process, false, 0.02);
    EXPECT_EQ(steps(), (std::vector<double>{0.02, core::kMinimalStep, core::kMinimalStep}));
    EXPECT_EQ(input.polls - polls, 2);  // each settle pass polls
}

struct boost_case {
    uint32_t interval;
    double frame_step;
    int sub_steps;
};

TEST_F(CoreTest, BoostedStepSplitsIntoEqualSubStepsThenSettlesAndTakesInput) {
    const boost_case cases[] = {
        {platform::d3d::kPresentIntervalImmediate, 0.05, 3},  // 1/60 s each
        {platform::d3d::kPresentIntervalDefault, 0.01, 2},    // vertical sync: at least two
        {platform::d3d::kPresentIntervalImmediate, 0.01, 1},
    };
    for (const auto& c : cases) {
        // The minimum is a global shared by the cases, so each one starts it from 0.
        core::min_sub_steps = 0;
        device.interval = c.interval;
        // Ten seconds outlast the three short steps, so the booster cannot run out between cases.
        core->boost_advance(10.0);
        clear();
        // Three sub-steps give two later polls and one for the input pass, 3 in all. A single
        // sub-step gives one settle pass and the input pass, 2 in all.
        const int polls = input.polls;
        core->step(&process, false, c.frame_step);
        // In the first case this is three entries of 0.05 / 3, in the second two of 0.005.
        std::vector<double> expected(c.sub_steps, c.frame_step / c.sub_steps);
        // A single sub-step is followed by a settle pass; later sub-steps clear the request.
        if (c.sub_steps == 1) expected.push_back(core::kMinimalStep);
        EXPECT_EQ(steps(), expected) << c.frame_step;
        // Extra polls: one per later sub-step or settle pass, and one for the input pass.
        EXPECT_EQ(input.polls - polls, static_cast<int>(expected.size()) - 1 + 1);
        // The step ends with an input pass and the queue.
        ASSERT_GE(log.events.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(log.events.end() - 3, log.events.end()),
                  (std::vector<std::string>{"cursor", "input", "queue"}));
    }
}

TEST_F(CoreTest, BoosterEndsAfterItsTimeAndASecondBoostOnlyLengthensIt) {
    core->boost_advance(0.03);
    // This strong reference is for comparing identity; the core's own booster member is weak.
    auto first = core->booster.lock();
    core->boost_advance(0.02);  // shorter: unchanged
    // Extends the same booster to 0.05 s, which is why 0.01 s remains after the next step.
    core->boost_advance(0.05);
    EXPECT_EQ(core->booster.lock(), first);
    core->step(&process, false, 0.04);  // 0.01 left
    EXPECT_TRUE(core->boosting());
    core->step(&process, false, 0.04);  // ends, parked until the end of the draw
    EXPECT_FALSE(core->boosting());
    std::weak_ptr<core::core_t::advance_booster_t> gone = first;
    // The test's own reference has to go, or the weak one below could not expire whatever the draw
    // does.
    first.reset();
    core->draw(&process);
    EXPECT_TRUE(gone.expired());
    clear();
    core->step(&process, false, 0.05);
    EXPECT_EQ(steps(), (std::vector<double>{0.05}));  // no booster: one plain sub-step
}

TEST_F(CoreTest, PadButtonNinePostsTheSystemMenuCommandOnExtraPolls) {
    core->boost_advance(1.0);
    // The button appears only when the input is polled. The boost is needed because a plain step
    // without settle passes does not poll by itself.
    input.on_poll = [&] { input.pad.insert(9); };
    core->step(&process, false, 0.02);
    ASSERT_FALSE(shell.posted.empty());
    EXPECT_EQ(shell.posted[0].first, app::kMessageCommand);
    EXPECT_EQ(shell.posted[0].second, app::kCommandSystemMenu);
}

TEST_F(CoreTest, AQueuedCallThatTakesOverEndsTheStep) {
    core->boost_advance(1.0);
    // The call before the sub-steps passes, and the one after the first advance takes over. The
    // boosted 0.05 s would otherwise be split into more sub-steps.
    queue.take_over_after = 1;  // the gate of the first sub-step
    core->step(&process, false, 0.05);
    EXPECT_EQ(log.advances.size(), 1u);
    queue.take_over_after = 0;  // the gate before the sub-steps
    clear();
    core->step(&process, false, 0.02);
    // A takeover before the sub-steps does not skip the advance; it only withholds the input,
    // without marking the step as held.
    ASSERT_FALSE(log.advances.empty());
    EXPECT_FALSE(log.advances[0].accepts_input);
    EXPECT_FALSE(log.advances[0].hold);
}

struct gate_case {
    const char* what;
    // Gets the fixture, so a row can change the process or shell as well as globals.
    std::function<void(CoreTest&)> set_up;
    bool hold;
    bool running;
};

TEST_F(CoreTest, StepRunsWithStepZeroAndNoInputWhenNotRunningOrHeld) {
    const gate_case cases[] = {
        {"inactive process", [](CoreTest& t) { t.process.active = 0; }, false, false},
        {"inactive window with the pause option",
         [](CoreTest& t) {
             t.shell.active = false;
             app::pause_while_inactive = 1;
         },
         false, false},
        {"open system window", [](CoreTest&) { core::system_window_open = [] { return true; }; }, false,
         false},
        {"held", [](CoreTest&) {}, true, true},
    };
    for (const auto& c : cases) {
        // Undoes what the previous row changed, so each row tests one cause alone.
        process.active = 1;
        shell.active = true;
        app::pause_while_inactive = 0;
        core::system_window_open = nullptr;
        c.set_up(*this);
        clear();
        core->step(&process, c.hold, 0.02);
        ASSERT_EQ(log.advances.size(), 1u) << c.what;
        EXPECT_EQ(log.advances[0].step, 0.0) << c.what;
        // The real frame time is still passed on beside the zero step.
        EXPECT_EQ(log.advances[0].raw_step, 0.02) << c.what;
        EXPECT_FALSE(log.advances[0].accepts_input) << c.what;
        // Holding stops time and input but still counts as running, unlike the other three rows.
        EXPECT_EQ(bool(log.advances[0].running), c.running) << c.what;
    }
    // TearDown does not restore this global.
    app::pause_while_inactive = 0;
}

TEST_F(CoreTest, InputLockStopsInputAndRunning) {
    auto lock = std::make_shared<int>(0);
    core->state->input_lock = lock;
    core->step(&process, false, 0.02);
    EXPECT_FALSE(log.advances[0].running);
    EXPECT_FALSE(log.advances[0].accepts_input);
    // Unlike the cases above, a lock lets time go on: the step keeps its full length.
    EXPECT_EQ(log.advances[0].step, 0.02);
}

TEST_F(CoreTest, FastForwardMultipliesTheTopCoresStepUnlessBlocked) {
    input.keys.insert(157);  // right Ctrl
    core->step(&process, false, 0.02);
    // 0.02 times the rate of 5.0.
    EXPECT_DOUBLE_EQ(log.advances.back().raw_step, 0.1);
    EXPECT_TRUE(log.advances.back().fast_forward);
    core->step(&process, false, 0.02);
    EXPECT_EQ(core->fast_changes, (std::vector<bool>{true}));  // told on changes only

    // The block lasts as long as this object lives; dropping it lets fast-forward resume without
    // any further call.
    auto blocker = std::make_shared<int>(0);
    core::weak_queue_push(*core->state, blocker);
    core->step(&process, false, 0.02);
    EXPECT_EQ(log.advances.back().raw_step, 0.02);
    blocker.reset();
    core->step(&process, false, 0.02);
    EXPECT_DOUBLE_EQ(log.advances.back().raw_step, 0.1);
    EXPECT_EQ(core->fast_changes, (std::vector<bool>{true, false, true}));

    // A core whose process is not on top is not fast-forwarded.
    CProcess cover("Script");
    core->step(&process, false, 0.02);
    EXPECT_EQ(log.advances.back().raw_step, 0.02);
}

TEST_F(CoreTest, SkipKeyStackDecidesTheSkipInput) {
    struct skip_case {
        // An entry holds a key code and a pad button, with 0 for unset. Pad buttons count from 1
        // there but from 0 in the input, so entry 3 matches button 2.
        std::vector<app::skip_key_t> stack;
        std::set<uint32_t> keys, pad;
        uint32_t triggers;
        bool held;
    };
    const skip_case cases[] = {
        {{}, {29}, {}, 0, true},
        {{}, {}, {1}, 0, true},
        {{}, {}, {1}, 1, false},            // a held trigger cancels the pad button
        {{{0x39, 0}}, {29}, {}, 0, false},  // the top entry replaces Ctrl
        {{{0x39, 0}}, {0x39}, {}, 0, true},
        {{{42, 0}}, {54}, {}, 0, true},            // the same modifier on the other side
        {{{0, 3}}, {}, {2}, 0, true},              // pad buttons count from 1 in the stack
        {{{0x39, 0}, {0, 0}}, {29}, {}, 0, true},  // an unset top entry falls back
    };
    for (const auto& c : cases) {
        app::skip_key_stack = c.stack;
        input.keys = c.keys;
        input.pad = c.pad;
        input.triggers = c.triggers;
        // The function is static and reads only globals and the fake input, so no step is needed.
        EXPECT_EQ(core::core_t::skip_input_held(), c.held);
    }
    // The stack is global and would change the skip key for later tests.
    app::skip_key_stack.clear();
    input.keys.clear();
    input.pad.clear();
    input.triggers = 0;
}

TEST_F(CoreTest, InputIsAllowedOnlyForNewInputAndNotDuringTheFreeze) {
    auto allowed = [&] {
        // A changed counter is what makes input count as new, so each call offers new input and a
        // refusal must come from something else.
        ++input.change_counter;
        core->step(&process, false, 0.1);
        return bool(log.advances.back().input_allowed);
    };
    EXPECT_TRUE(allowed());
    core->step(&process, false, 0.1);  // no change since the last step
    EXPECT_FALSE(log.advances.back().input_allowed);

    // Activation freezes input for 0.25 s. Steps of 0.1 s leave 0.15, then 0.05, and the third
    // still starts inside the freeze, so only the fourth is allowed.
    core->on_window_message(shell.main_window, app::kMessageActivate, 1);
    EXPECT_FALSE(allowed());  // 0.25 s frozen
    EXPECT_FALSE(allowed());
    EXPECT_FALSE(allowed());  // 0.05 left before this step
    EXPECT_TRUE(allowed());

    core->on_window_message(shell.main_window, app::kMessageActivate, 0);
    // Deactivation costs a single step and starts no freeze, so the next call is allowed again.
    EXPECT_FALSE(allowed());  // deactivated since the previous step
    EXPECT_FALSE(log.advances.back().window_active);
    EXPECT_TRUE(allowed());
}

TEST_F(CoreTest, DeviceLossFreezesInputAfterTheRestore) {
    device.lose_and_restore();
    ++input.change_counter;
    core->step(&process, false, 0.1);
    EXPECT_FALSE(log.advances.back().window_active);  // marked deactivated
    // The freeze of 0.25 s has already lost this step's 0.1 s.
    EXPECT_DOUBLE_EQ(core->state->freeze, 0.15);
}

TEST_F(CoreTest, RunningStepsAfterOnRunStartWithStepZero) {
    auto battle = make_pre_shared<core::stepping::core_t>();
    battle->held_until_run = std::make_shared<int>(1);
    // Starting one core affects the others: the next step of the fixture's core gets step 0, and
    // only the one after it moves time again.
    battle->on_run();
    EXPECT_FALSE(battle->held_until_run);
    EXPECT_EQ(input.refreshes, 1);
    core->step(&process, false, 0.02);
    EXPECT_EQ(log.advances.back().step, 0.0);
    core->step(&process, false, 0.02);
    EXPECT_EQ(log.advances.back().step, 0.02);
}

TEST_F(CoreTest, TimedReferencesAreHeldForTheirTime) {
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    // Moving the pointer in leaves the core as the only holder, so the weak watch shows when the
    // core lets go.
    core->add_timed(0.05, std::move(held));
    core->step(&process, false, 0.03);
    EXPECT_FALSE(watch.expired());
    // After 0.03 s there was 0.02 left, so the time runs out here, but the entry stays for one
    // more step.
    core->step(&process, false, 0.03);  // reaches 0: removed by the next step
    EXPECT_FALSE(watch.expired());
    core->step(&process, false, 0.03);
    EXPECT_TRUE(watch.expired());
}

TEST_F(CoreTest, DrawReportsAliveWhileAKeepAliveEntryLives) {
    EXPECT_FALSE(core->draw(&process));
    auto token = std::make_shared<int>(0);
    core->keep_alive(token);
    EXPECT_TRUE(core->draw(&process));
    // The core does not own the token, so dropping it here is enough to end the entry.
    token.reset();
    EXPECT_FALSE(core->draw(&process));
    EXPECT_FALSE(core->draw(&process));
    EXPECT_EQ(core->keep_alive_count(), 0u);

    // Many entries: expired ones in the middle are compacted once past the threshold.
    std::vector<std::shared_ptr<int>> tokens;
    for (int i = 0; i < 10; ++i) {
        tokens.push_back(std::make_shared<int>(i));
        core->keep_alive(tokens.back());
    }
    // The expired entries stand at the front behind living ones, so removing from the end alone
    // could not reach them.
    tokens.erase(tokens.begin(), tokens.begin() + 5);
    EXPECT_TRUE(core->draw(&process));
    EXPECT_EQ(core->keep_alive_count(), 5u);
    tokens.pop_back();
    EXPECT_TRUE(core->draw(&process));
    EXPECT_EQ(core->keep_alive_count(), 4u);  // below the new threshold: popped from the end
}

TEST_F(CoreTest, DeferredReferencesGoAtTheNextStepOrDraw) {
    auto parked = std::make_shared<int>(0);
    std::weak_ptr<int> watch = parked;
    // The core holds the last reference now, and the draw below must release it.
    core->defer(std::move(parked));
    core->draw(&process);
    EXPECT_TRUE(watch.expired());
}

// Being both a draw node and a suicider node lets one object stand in the draw list and be owned
// by the core.
struct draw_node : draw::node_t, suicider::node_t {
    draw_node(std::vector<std::string>& log, std::string name, draw::priority_id p, float depth)
        : draw::node_t(p, depth), log_(log), name_(std::move(name)) {}
    void prepare(const draw::context_t&) override { log_.push_back("prepare " + name_); }
    void draw(const draw::context_t&) override { log_.push_back("draw " + name_); }
    std::vector<std::string>& log_;
    std::string name_;
};

TEST_F(CoreTest, DrawClearsPreparesThenDrawsByPriorityWithLetterboxLast) {
    std::vector<std::string> nodes;
    // The high priority is added first, so the draw order must come from the priorities; the
    // prepare calls follow the order of adding.
    auto high = core->adopt(core->draw_nodes.add(std::make_shared<draw_node>(nodes, "high", 10, 0.0f)));
    auto low = core->adopt(core->draw_nodes.add(std::make_shared<draw_node>(nodes, "low", -5, 0.0f)));
    device.design_area = {160, 0, 1120, 720};  // a narrower design area: pillars left and right
    core->draw(&process);
    EXPECT_EQ(nodes, (std::vector<std::string>{"prepare high", "prepare low", "draw low", "draw high"}));
    ASSERT_GE(device.log.size(), 3u);
    // The colour is 0xFF000000, opaque black.
    EXPECT_EQ(device.log.front(), "clear flags=7 color=4278190080 z=1.000000");
    EXPECT_EQ(device.log[1], "begin flat");
    // The world transform is restored at priority 1; the letterbox clears last.
    const auto world = std::find(device.log.begin(), device.log.end(), "transform 256");
    const auto letterbox =
        std::find(device.log.begin(), device.log.end(),
                  "clear flags=3 color=4278190080 z=0.000000 [0,0,160,720] [1120,0,1280,720]");
    ASSERT_NE(world, device.log.end());
    ASSERT_NE(letterbox, device.log.end());
    // Both iterators point into the same log, so comparing them compares when the calls were made.
    EXPECT_LT(world, letterbox);
    EXPECT_EQ(device.log.back(), "end flat");
}

TEST_F(CoreTest, OverlayDrawsTheVisibleProcessBeneathThenClearsDepthOnly) {
    struct beneath_t : CProcess {
        beneath_t(CProcess& o) : CProcess("Battle"), over(o) {}
        int32_t Draw() override {
            // Keeps what the upper process looked like during the draw, since its visibility is
            // put back afterwards.
            over_visible_during_draw = over.visible;
            ++draws;
            return 1;
        }
        CProcess& over;
        // Starts at 2, a value neither visible nor hidden, so a Draw that never ran cannot pass
        // for either.
        uint8_t over_visible_during_draw = 2;
        int draws = 0;
    };
    // The fixture's process is already on the stack. It is taken off and pushed again after the
    // other one is built, which puts it on top.
    ProcessStack().erase(std::find(ProcessStack().begin(), ProcessStack().end(), &process));
    beneath_t beneath(process);
    ProcessStack().push_back(&process);
    core->overlay = true;
    core->draw(&process);
    EXPECT_EQ(beneath.draws, 1);
    // The overlay hides its own process while the one beneath draws, then shows it again.
    EXPECT_EQ(beneath.over_visible_during_draw, 0);
    EXPECT_EQ(process.visible, 1);
    // Compared with the 7 of a normal draw, the lowest flag is missing, so the colours drawn
    // beneath remain.
    EXPECT_EQ(device.log.front(), "clear flags=6 color=0 z=1.000000");
}

TEST_F(CoreTest, SettingsMessageRunsLiveCallbacksAndTheSoundHook) {
    int calls = 0, sound = 0;
    auto subscriber = std::make_shared<int>(0);
    core->add_settings_callback(subscriber, [&] { ++calls; });
    // The subscriber is a temporary that dies with this statement, so its callback must be
    // skipped; otherwise calls would end at 101.
    core->add_settings_callback(std::make_shared<int>(0), [&] { calls += 100; });  // already gone
    core::settings_changed = [&] { ++sound; };
    EXPECT_TRUE(core->on_window_message(shell.main_window, app::kMessageSettingsChanged, 0));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sound, 1);
    // The hook refers to a local variable and must be cleared before the test returns.
    core::settings_changed = nullptr;
}

TEST_F(CoreTest, MouseTrackerHidesARestingCursorAndShowsAMovingOne) {
    // Update in the fake record only logs, so a position written through this reference stays
    // until the test changes it.
    auto& cursor = core->cursor->cursor;
    cursor = {300.0f, 200.0f, true};
    core->step(&process, false, 0.02);  // no rest position yet: kind 1
    EXPECT_EQ(shell.kinds, (std::vector<int32_t>{1}));
    // Not accepting input (held): the rest position is taken.
    core->step(&process, true, 0.02);
    // Only 2 and 1 pixels from the rest position at 300, 200.
    cursor = {302.0f, 201.0f, true};  // within 4 pixels: resting
    core->step(&process, false, 0.02);
    EXPECT_EQ(shell.kinds, (std::vector<int32_t>{1, 4, 0}));
    // Now 20 pixels from the old rest position, so the cursor shows again.
    cursor = {320.0f, 200.0f, true};
    core->step(&process, false, 0.02);
    EXPECT_EQ(shell.kinds, (std::vector<int32_t>{1, 4, 0, 1}));

    // The returned handle keeps the request alive; while it lives, kind 3 replaces the tracked
    // kind.
    auto request = core::request_cursor(3);
    core->step(&process, false, 0.02);
    EXPECT_EQ(shell.kinds.back(), 3);
    request.reset();
    core->step(&process, false, 0.02);  // the list empties
    core->step(&process, false, 0.02);  // back to tracking: the mouse rests
    EXPECT_EQ(shell.kinds.back(), 0);
}

TEST_F(CoreTest, MouseModeComesWithAMovedMouseAndGoesWhenKeysTakeOver) {
    auto& cursor = core->cursor->cursor;
    const auto at = [&](float x, float y, bool inside) {
        cursor = {x, y, inside};
        core->step(&process, false, 0.02);
    };
    at(640.0f, 360.0f, true);
    at(641.0f, 361.0f, true);
    EXPECT_FALSE(core::in_mouse_mode()) << "a resting pointer is not mouse use";
    // A slow drag counts from where the mouse was, not from frame to frame.
    for (float x = 642.0f; x <= 645.0f; x += 1.0f) at(x, 360.0f, true);
    EXPECT_TRUE(core::in_mouse_mode());

    core::leave_mouse_mode();
    at(645.0f, 360.0f, true);
    // Two pixels from 645, where the keys took over, yet 7 from the old start at 640, so keeping
    // that start would turn the mode on.
    at(647.0f, 361.0f, true);
    EXPECT_FALSE(core::in_mouse_mode()) << "measured again from where the keys took over";
    // The distance is large enough here; being outside the picture is what keeps the mode off.
    at(700.0f, 300.0f, false);
    EXPECT_FALSE(core::in_mouse_mode()) << "outside the picture";
    at(660.0f, 360.0f, true);
    EXPECT_TRUE(core::in_mouse_mode());

    core::leave_mouse_mode();
    core::enter_mouse_mode();  // a step taken by the mouse
    EXPECT_TRUE(core::in_mouse_mode());
    // Resetting the registry also turns mouse mode off.
    core::reset_registry();
    EXPECT_FALSE(core::in_mouse_mode());
}

// After a step by key, a menu puts the pointer on its cursor (once at once, then as a
// glide over frames, then out of the picture and back) and closes: none of these is
// the player's, so the pointer resting where the menu left it frames and turns
// nothing; the player's own move afterwards is.
TEST_F(CoreTest, TheGamesOwnPointerMovesLeaveMouseModeOff) {
    auto& cursor = core->cursor->cursor;
    const auto at = [&](float x, float y, bool inside, bool by_game) {
        // Raising the count before the step marks the new position as one set by the game.
        if (by_game) ++shell.game_moves;
        cursor = {x, y, inside};
        core->step(&process, false, 0.02);
    };
    at(640.0f, 360.0f, true, false);
    core::leave_mouse_mode();  // the step by key
    at(640.0f, 360.0f, true, false);
    const struct {
        float x, y;
        bool inside;
    } menu_moves[] = {{900.0f, 500.0f, true},
                      {950.0f, 520.0f, true},
                      {980.0f, 530.0f, true},
                      {100.0f, 750.0f, false},
                      {300.0f, 200.0f, true}};
    for (const auto& m : menu_moves) {
        at(m.x, m.y, m.inside, true);
        EXPECT_FALSE(core::in_mouse_mode()) << m.x << ", " << m.y;
    }
    at(300.0f, 200.0f, true, false);  // the menu closed; the pointer rests
    // A one-pixel drift is measured from where the last game move put the pointer, not from where
    // the keys took over.
    at(301.0f, 201.0f, true, false);
    EXPECT_FALSE(core::in_mouse_mode());
    at(320.0f, 200.0f, true, false);  // the player moves it
    EXPECT_TRUE(core::in_mouse_mode());
}

TEST_F(CoreTest, TheNewestLiveCoreGivesTheGameMousePosition) {
    core->cursor->cursor = {10.0f, 20.0f, true};
    auto newer = make_pre_shared<core::core_t>();
    newer->cursor->cursor = {30.0f, 40.0f, false};
    EXPECT_EQ(core::game_mouse_position().x, 30.0f);
    // Registering a core that is already listed moves it to the end instead of adding it twice,
    // and the end counts as the newest.
    core::register_core(core);  // moved to the end
    EXPECT_EQ(core::game_mouse_position().x, 10.0f);
    // A destroyed core drops out, and the position comes from the next live one.
    core.reset();
    EXPECT_EQ(core::game_mouse_position().y, 40.0f);
    newer.reset();
    EXPECT_EQ(core::game_mouse_position().x, shell.mouse_x);  // no core: the system cursor
}

TEST_F(CoreTest, DestructionTellsOwnedNodesInReverseOrder) {
    struct told : advancer::node_t, suicider::node_t, suicider::has_on_suicide {
        told(std::vector<std::string>& l, std::string n) : log(l), name(std::move(n)) {}
        void advance(const inputter::state_t&) override {}
        void on_suicide(bool owner_ends) override { log.push_back(name + (owner_ends ? " owner" : " self")); }
        std::vector<std::string>& log;
        std::string name;
    };
    std::vector<std::string> told_log;
    // Kept weakly, so the core is the node's only owner and the last check can see it go.
    std::weak_ptr<advancer::node_t> a =
        core->adopt(core->advancers.add(std::make_shared<told>(told_log, "a")));
    // Owned but not listed as an advancer: the notice comes from ownership alone.
    core->adopt(std::make_shared<told>(told_log, "b"));
    // Dropped here and not left to TearDown, because the nodes write to told_log, a local of this
    // test. The node adopted last is told first, and "owner" means the owner's end was the cause.
    core.reset();
    EXPECT_EQ(told_log, (std::vector<std::string>{"b owner", "a owner"}));
    EXPECT_TRUE(a.expired());
}

}  // namespace core_test
}  // namespace quenlow
