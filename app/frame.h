// The message loop and the frame.
//
// One loop on the main thread takes messages and runs frames: back to back while
// the game is not paused, and only after input (or a paint) while it is. A frame
// measures its step on the monotonic clock, clamps it, and then advances and draws
// everything in a fixed order: input, sprites, planes, script windows, widgets, the
// process stack; the top process's picture, planes, sprites, windows, widgets,
// balloons, the top-level draw callbacks, the frame rate and the cursor; then it
// presents. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace quenlow::app {

struct ShellState;

// ---- constants of the frame clock --------------------------------------------------------
inline constexpr double kMinFrameStep = 1.0 / 990.0;
inline constexpr double kMaxFrameStep = 1.0 / 15.0;
inline constexpr double kSingleStep = 1.0 / 30.0;
inline constexpr double kSmallestPositiveStep = 2.2250738585072014e-308;

// ---- counters ----------------------------------------------------------------------------------
extern double lastFrameTime;
extern uint32_t frameCounter;  // update passes
extern uint32_t drawCounter;   // drawn frames
extern double fpsWindowStart;
extern int32_t framesThisWindow;
extern int32_t fps;
extern double fpsWindowLength;

// ---- the frame clock (steps 3 to 5 and 7 of the frame) -------------------------------------------
// Measures the step since the previous frame: a reset clock (the first frame,
// forced frames, while paused or not running) starts from now; below the minimum
// it sleeps once and measures again; the result is limited to [1/990, 1/15] s, or
// is 0 for a clock reset again after the sleep. An empty `sleep_1ms` measures once
// and goes on (frames that nobody watches in real time). `now_out` gets the time
// read last.
double MeasureFrameStep(ShellState& shell, bool from_loop, const std::function<double()>& now,
                        const std::function<void()>& sleep_1ms, double* now_out);
// The sleep of a short frame: 1 ms for the real frames of a player, none for replays
// and uncapped runs, whose frames follow each other as fast as they go.
std::function<void()> ShortFrameSleep();
// The step the updates get: the smallest positive step for a loop frame that
// measured nothing, 0 in dialog mode, while paused or for a paint, 1/30 s for a
// single step (which pauses again).
double AdjustFrameStep(ShellState& shell, double step, bool from_loop);

// ---- frames and the loop ----------------------------------------------------------------------------
// One frame, run again when it asked for it, with 53-bit floating-point precision.
void RunFrameGuarded(bool from_loop);
void RunFrame(bool from_loop);
// The message loop with accelerator table 103, until the quit message; its exit
// code, or -1 when taking a message failed.
int RunMessageLoop();

// Step 33: a failed present is logged; an internal driver error resets the device
// with the shell's presentation parameters, any other failure is logged again as
// "D3D_Present".
void HandlePresentResult(uint32_t result);

// ---- frame pacing --------------------------------------------------------------------------------------
// Where presentation does not wait for the display (vsync off, or a headless
// driver that ignores it), loop frames wait for the next refresh instead of
// spinning. The pacer keeps the time the next frame is due.
class frame_pacer_t {
public:
    // Seconds to wait at `now` for a frame every `period` seconds; a frame late by
    // more than a period starts the schedule afresh.
    double Wait(double now, double period);
    // With vsync asked for: a present that waited for the display ends a frame about
    // a period after the last, and nothing is waited; one that came back within half
    // a period (a display without refresh signal, such as a virtual one) leaves the
    // rest of the period to wait.
    double WaitUnlessPresentWaited(double now, double period);

private:
    double next_ = 0.0;
    double last_end_ = 0.0;  // when the previous synchronised frame ended
};
bool PresentationIsSynchronised();
// The support library's timed callbacks and the sound timers, due by the game's
// clock: every 10 ms from the message loop, once a frame during a replay.
void RunTimers();
// Waits for the next refresh of the display (60 Hz headless) unless presentation
// waited for it already or the uncapped loop was asked for.
void PaceFrame();
// Frames back to back, as fast as they go (tests and benchmarks).
extern bool g_uncapped_frames;

// ---- top-level draw callbacks -----------------------------------------------------------------------
using ToplevelDrawCallback = void (*)(void* user);
// Kept in ascending priority: a new entry goes after every entry of its priority or less.
void RegisterToplevelDraw(ToplevelDrawCallback callback, void* user, int32_t priority = 0);
// Marks the first entry of the callback with the user value dead (removed by the
// next walk); false when none.
bool UnregisterToplevelDraw(ToplevelDrawCallback callback, void* user);
// The frame's walk: dead entries are removed, live ones called.
void DrawToplevelCallbacks();

// ---- shader predicates ---------------------------------------------------------------------------------
bool VertexShadersUsable();
bool PixelShadersUsable();

// ---- test hook ------------------------------------------------------------------------------------------
// After this many update passes the main window is asked to close once, as its
// close box would (0: never).
extern uint32_t g_close_after_frames;

}  // namespace quenlow::app
