// The shell's calls into the input devices: starting and releasing them, acquiring
// them with the window's activation, the input-changed flag of the message loop,
// the raw mouse messages and the frame's poll.
//
// The input object itself is `DIApplication::current` (di_application.h).
#pragma once

#include <cstdint>

namespace platform::window {
class Window;
}

namespace quenlow::app {

// Creates the input object and starts the raw mouse, the keyboard and the pad
// (chosen by the pad settings) for the window.
void StartInputDevices(platform::window::Window* window);
void ReleaseInputDevices();
// Acquires (true) or releases (false) every input device.
void AcquireInputDevices(bool acquire);
// Re-reads the mouse buttons and polls.
void RefreshInput();
// The frame's poll of every device.
void PollInputDevices();
// Whether a pad button went down since the previous poll (button counted from 0).
bool PadButtonTriggered(uint32_t button);
// Takes the input-changed flag (mouse buttons changed): true once per change.
bool TakeInputChanged();
bool InputStarted();
// The raw mouse message; its result.
intptr_t HandleRawInput(intptr_t lparam);

}  // namespace quenlow::app
