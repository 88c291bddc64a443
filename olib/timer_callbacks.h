// Callbacks run about every 10 ms on the main thread.
//
// A caller registers a callback with a context and gets a non-zero id; the main
// loop calls RunDueTimerCallbacks on each pass, which runs every callback whose
// 10 ms have passed, with its id and context, outside the registry's lock (so a
// callback may register or unregister, itself included). The registering code
// unregisters its callback when done.
#pragma once

#include <cstdint>

using TimerCallback = void (*)(uint32_t id, void* context);

// Returns the new id, or 0 for a null callback.
uint32_t RegisterTimerCallback(TimerCallback callback, void* context);
// Unknown ids are ignored.
void UnregisterTimerCallback(uint32_t id);
// Runs each callback whose interval has passed at `now_seconds` (GetTimeSeconds).
// Returns the number of callbacks run.
int RunDueTimerCallbacks(double now_seconds);

inline constexpr double kTimerCallbackInterval = 0.010;
