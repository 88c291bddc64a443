#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "app/frame.h"
#include "app/settings.h"
#include "app/shell_state.h"

namespace frame_clock_test {

using namespace quenlow::app;

// A clock that returns its readings in turn (the last one again when they run out).
struct FakeClock {
    std::vector<double> readings;
    size_t next = 0;
    int sleeps = 0;
    double operator()() {
        const double v = readings[std::min(next, readings.size() - 1)];
        ++next;
        return v;
    }
};

struct StepCase {
    const char* name;
    double last;              // lastFrameTime before the frame
    std::vector<double> now;  // the clock's readings (the second after the 1 ms sleep)
    int32_t paused;
    int32_t running;
    int32_t forced;
    bool from_loop;
    double expected;
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(FrameStepTest, MeasuresAndClampsTheStep) {
    const StepCase& c = GetParam();
    ShellState shell;
    shell.paused = c.paused;
    shell.running = c.running;
    shell.forcedFrames = c.forced;
    lastFrameTime = c.last;
    FakeClock clock{c.now};
    double now = 0;
    const double step = MeasureFrameStep(
        shell, c.from_loop, [&] { return clock(); }, [&] { ++clock.sleeps; }, &now);
    EXPECT_DOUBLE_EQ(step, c.expected) << c.name;
    EXPECT_DOUBLE_EQ(lastFrameTime, now) << c.name;
    // The clock is read a second time only after sleeping once, and only below the minimum.
    EXPECT_EQ(clock.sleeps, static_cast<int>(clock.next) - 1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameStepTest,
    ::testing::Values(
        StepCase{"ordinary frame", 10.0, {10.016}, 0, 1, 0, true, 10.016 - 10.0},
        StepCase{"a frame of 0.2 s advances 1/15 s", 10.0, {10.2}, 0, 1, 0, true, kMaxFrameStep},
        StepCase{"too short: sleeps, measures again, at least 1/990",
                 10.0,
                 {10.0001, 10.0003},
                 0,
                 1,
                 0,
                 true,
                 kMinFrameStep},
        StepCase{"too short even after sleeping", 10.0, {10.0001, 10.0001}, 0, 1, 0, true, kMinFrameStep},
        StepCase{"paused: the clock resets again after the sleep", 10.0, {12.0, 12.001}, 1, 1, 0, true, 0.0},
        StepCase{"not running", 10.0, {12.0, 12.001}, 0, 0, 0, true, 0.0},
        StepCase{"first frame: the reset is not repeated after the sleep",
                 0.0,
                 {5.0, 5.0004},
                 0,
                 1,
                 0,
                 true,
                 kMinFrameStep},
        StepCase{"forced frame restarts the clock", 10.0, {11.0, 11.0005}, 0, 1, 2, true, kMinFrameStep},
        StepCase{"forced frame from a paint", 10.0, {11.0, 11.002}, 0, 1, 2, false, 11.002 - 11.0}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return "Case" + std::to_string(info.index); });

TEST(FrameStepTest, ForcedFramesCountOnlyLoopFrames) {
    ShellState shell;
    shell.forcedFrames = 2;
    lastFrameTime = 1.0;
    const auto now = [] { return 2.0; };
    MeasureFrameStep(
        shell, false, now, [] {}, nullptr);
    EXPECT_EQ(shell.forcedFrames, 2);
    MeasureFrameStep(
        shell, true, now, [] {}, nullptr);
    MeasureFrameStep(
        shell, true, now, [] {}, nullptr);
    EXPECT_EQ(shell.forcedFrames, 0);
    MeasureFrameStep(
        shell, true, now, [] {}, nullptr);
    EXPECT_EQ(shell.forcedFrames, 0);
}

// Replays and uncapped runs do not sleep on a short frame: the step is what was
// measured, raised to the minimum, and a clock that did not move gives 0, which a
// loop frame turns into the smallest positive step.
TEST(FrameStepTest, OnlyRealFramesSleepOnAShortFrame) {
    const bool saved = g_uncapped_frames;
    g_uncapped_frames = false;
    EXPECT_TRUE(ShortFrameSleep());
    g_uncapped_frames = true;
    EXPECT_FALSE(ShortFrameSleep());
    g_uncapped_frames = saved;

    ShellState shell;
    shell.running = 1;
    for (const double reading : {10.0001, 10.0}) {
        lastFrameTime = 10.0;
        FakeClock clock{{reading, reading + 0.001}};
        double now = 0;
        const double step = MeasureFrameStep(
            shell, true, [&] { return clock(); }, {}, &now);
        EXPECT_EQ(clock.next, 1u) << reading;
        EXPECT_DOUBLE_EQ(now, reading);
        EXPECT_DOUBLE_EQ(step, reading > 10.0 ? kMinFrameStep : 0.0);
        if (reading == 10.0) {
            EXPECT_EQ(AdjustFrameStep(shell, step, true), kSmallestPositiveStep);
        }
    }
}

TEST(FrameStepTest, AdjustmentsFollowDialogPauseAndSingleStep) {
    ShellState shell;
    // A loop frame that measured nothing still advances by the smallest positive step.
    EXPECT_EQ(AdjustFrameStep(shell, 0.0, true), kSmallestPositiveStep);
    EXPECT_DOUBLE_EQ(AdjustFrameStep(shell, 0.01, true), 0.01);
    // Paint frames, dialogs and pause advance nothing.
    EXPECT_EQ(AdjustFrameStep(shell, 0.01, false), 0.0);
    shell.dialogMode = 1;
    EXPECT_EQ(AdjustFrameStep(shell, 0.01, true), 0.0);
    shell.dialogMode = 0;
    shell.paused = 1;
    EXPECT_EQ(AdjustFrameStep(shell, 0.01, true), 0.0);
    // A single step runs 1/30 s and pauses the game again.
    shell.paused = 0;
    shell.singleStep = 1;
    EXPECT_DOUBLE_EQ(AdjustFrameStep(shell, 0.0, true), kSingleStep);
    EXPECT_EQ(shell.paused, 1);
}

TEST(FrameStepTest, WhilePausedSpaceRunsOneFrameOfOneThirtiethThenPausesAgain) {
    // The loop frame after Space: the clock was reset by the paused frames before it.
    ShellState shell;
    shell.paused = 0;
    shell.singleStep = 1;
    lastFrameTime = 3.0;
    double step = MeasureFrameStep(
        shell, true, [] { return 3.0005; }, [] {}, nullptr);
    step = AdjustFrameStep(shell, step, true);
    EXPECT_DOUBLE_EQ(step, kSingleStep);
    EXPECT_EQ(shell.paused, 1);
    // The next frame is a paused one: it measures 0 and stays at 0.
    shell.singleStep = 0;
    step = MeasureFrameStep(
        shell, true, [] { return 3.5; }, [] {}, nullptr);
    EXPECT_EQ(AdjustFrameStep(shell, step, true), 0.0);
}

// ---- top-level draw callbacks ----------------------------------------------------------------

struct Drawer {
    int calls = 0;
    bool unregister_self = false;
    static void Draw(void* user) {
        auto* self = static_cast<Drawer*>(user);
        ++self->calls;
        if (self->unregister_self) UnregisterToplevelDraw(&Drawer::Draw, self);
    }
};

TEST(ToplevelDrawTest, AnEntryUnregisteredDuringTheWalkGoesOnTheNextWalk) {
    Drawer a, b;
    a.unregister_self = true;
    RegisterToplevelDraw(&Drawer::Draw, &a);
    RegisterToplevelDraw(&Drawer::Draw, &b);
    DrawToplevelCallbacks();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    DrawToplevelCallbacks();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 2);
    EXPECT_FALSE(UnregisterToplevelDraw(&Drawer::Draw, &a));
    EXPECT_TRUE(UnregisterToplevelDraw(&Drawer::Draw, &b));
    DrawToplevelCallbacks();
    EXPECT_EQ(b.calls, 2);
}

// Entries run in ascending priority; one of a priority already listed goes after it.
TEST(ToplevelDrawTest, EntriesRunByPriorityInTheOrderTheyCame) {
    static std::vector<int> order;
    order.clear();
    int tags[4] = {0, 1, 2, 3};
    auto record = [](void* user) { order.push_back(*static_cast<int*>(user)); };
    RegisterToplevelDraw(record, &tags[0], 5);
    RegisterToplevelDraw(record, &tags[1], 0);
    RegisterToplevelDraw(record, &tags[2], 0);
    RegisterToplevelDraw(record, &tags[3], -1);
    DrawToplevelCallbacks();
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2, 0}));
    for (int& tag : tags) EXPECT_TRUE(UnregisterToplevelDraw(record, &tag));
    order.clear();
    DrawToplevelCallbacks();
    EXPECT_TRUE(order.empty());
}

constexpr double kPacerPeriod = 1.0 / 60.0;
struct pacer_step_t {
    double now;
    double wait;
};

// Plays the steps through one pacer's `wait` operation.
template <size_t N>
void ExpectPacerWaits(double (frame_pacer_t::*wait)(double, double), const pacer_step_t (&steps)[N]) {
    frame_pacer_t pacer;
    for (const pacer_step_t& s : steps) {
        SCOPED_TRACE(s.now);
        EXPECT_NEAR((pacer.*wait)(s.now, kPacerPeriod), s.wait, 1e-9);
    }
}

// Where presentation does not wait for the display, a loop frame waits for the next
// refresh; a frame that is late by more than a refresh starts the schedule afresh
// instead of running a burst to catch up.
TEST(FramePacerTest, WaitsForTheNextRefreshAndStartsAfreshWhenLate) {
    constexpr double p = kPacerPeriod;
    ExpectPacerWaits(&frame_pacer_t::Wait, {
                                               {10.0, p},                      // due a refresh from now
                                               {10.0 + p + 0.004, p - 0.004},  // 4 ms into the next refresh
                                               {10.0 + 2 * p + 0.010, p - 0.010},
                                               {10.0 + 3 * p + 0.5, p},  // after a long pause: afresh
                                           });
}

// With vsync asked for, a present that waited for the display costs no further wait;
// one that came straight back (a virtual display) waits out the rest of the refresh.
TEST(FramePacerTest, ASynchronisedFrameWaitsOnlyWhenThePresentDidNot) {
    constexpr double p = kPacerPeriod;
    ExpectPacerWaits(&frame_pacer_t::WaitUnlessPresentWaited,
                     {
                         {10.0, 0.0},                    // the first frame has nothing to go by
                         {10.0 + p, 0.0},                // the present waited for the refresh
                         {10.0 + p + 0.003, p - 0.003},  // back after 3 ms: it did not
                         {10.0 + 2 * p + 0.002, p - 0.002},
                         {10.0 + 4 * p, 0.0},  // a slow frame waits no more
                     });
}

TEST(FramePacerTest, HeadlessPresentationIsNeverSynchronised) {
    const int32_t vsync = settings::Vsync;
    settings::Vsync = 1;
    // Tests run with the offscreen driver, which presents at once whatever vsync asks.
    EXPECT_FALSE(PresentationIsSynchronised());
    settings::Vsync = vsync;
}

}  // namespace frame_clock_test
