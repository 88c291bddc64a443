// The message queue of the main thread: posting and sending, the loop's take and
// peek, timers and keyboard accelerators.
//
// Messages come from three sources: what code posts, what SDL reports (focus,
// minimising, closing, keys, characters, mouse), and due timers. A window that
// needs painting gets kWmPaint once nothing else waits. After PostQuitMessage the
// queue is drained and the take then reports the end of the loop.
//
// Timers fire on the main thread while the loop takes or peeks messages: a timer
// with a procedure calls it when its kWmTimer message is dispatched, one without
// sends kWmTimer to its window. PostMessage may be called from any thread.
#pragma once

#include <cstdint>
#include <span>

#include "platform/window/window.h"

namespace platform::input {
struct raw_mouse_report_t;
}

namespace platform::window {

struct Message {
    Window* window = nullptr;  // null for a thread message (timers without a window)
    uint32_t message = 0;
    uintptr_t wparam = 0;
    intptr_t lparam = 0;
};

// ---- posting and sending -------------------------------------------------------------------------
// Queues a message; false for a dead window.
bool PostMessage(Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Calls the window's procedure at once; 0 for a dead window.
intptr_t SendMessage(Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
void PostQuitMessage(int exit_code);

// ---- the loop --------------------------------------------------------------------------------------------
// Looks for a message without waiting; with `remove` it is taken.
bool PeekMessage(Message* out, bool remove);
// Waits for the next message: 1, or 0 once the quit message is reached (`out`
// holds kWmQuit with the exit code), or -1 when `out` is null.
int GetMessage(Message* out);
// Calls the window procedure (or the timer procedure); returns its result.
intptr_t DispatchMessage(const Message& message);
// kWmInput carries in lParam the handle of a raw mouse report (movement, button
// transitions, wheel); the report is taken once. False for an unknown handle.
bool TakeRawMouseReport(intptr_t handle, input::raw_mouse_report_t* report);
// Drops the keyboard messages waiting for the window (null: for every window), from
// key down to character.
void RemoveKeyboardMessages(Window* window);
// Forgets every queued message, timer and the quit request (tests, restarts).
void ResetMessageQueue();
// True once the session asked the program to end (SIGTERM, Ctrl+C, logging out),
// seen by the loop that was waiting then, the program's or a modal one: the close
// messages it sends are not questions to the user, and every modal loop, also one
// opened later, ends with its cancel answer.
bool SessionEnding();

// ---- timers --------------------------------------------------------------------------------------------
using TimerProc = void (*)(Window* window, uint32_t message, uintptr_t id, uint32_t time_ms);
// Starts or restarts a timer; a null window gets a new id (the id argument is then
// ignored). Returns the id, 0 on failure.
uintptr_t SetTimer(Window* window, uintptr_t id, uint32_t interval_ms, TimerProc procedure);
bool KillTimer(Window* window, uintptr_t id);

// ---- accelerators ----------------------------------------------------------------------------------
inline constexpr uint8_t kAccelVirtKey = 0x01;
inline constexpr uint8_t kAccelShift = 0x04;
inline constexpr uint8_t kAccelControl = 0x08;
inline constexpr uint8_t kAccelAlt = 0x10;
struct Accelerator {
    uint8_t flags;     // kAccel* bits
    uint16_t key;      // virtual key
    uint16_t command;  // sent as kWmCommand with high word 1
};
// A key-down message (plain or system) whose key and Shift, Ctrl and Alt state match
// an entry sends that command to `window` and counts as handled.
bool TranslateAccelerator(Window* window, std::span<const Accelerator> table, const Message& message);

}  // namespace platform::window
