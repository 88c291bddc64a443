// The windowing system: SDL's video started and stopped, whether a person can see the
// windows, and the X display's connection lost. Main thread only, except where a
// function says otherwise.
#pragma once

#include <string>

namespace platform::window {

// Starts SDL's video; false (logged to the debug output) when it cannot start.
bool StartWindowing();
// Frees every window and stops the video started by StartWindowing.
void StopWindowing();
bool WindowingStarted();
// Why the last StartWindowing failed (empty after a success).
const std::string& WindowingError();
// What start-up decided about the video driver (the Wayland driver asked for: see
// desktop/video_driver.h), for the log; empty when the driver is the one asked for.
const std::string& WindowingNote();
// True with SDL's offscreen or dummy video driver: nothing can be shown to a person.
bool IsHeadless();
// A run that no person plays although a display may show it (a recorded replay):
// dialogs and pages take the answers they give without a person, the real keyboard's
// keys and the pointer's moves, buttons and wheel reach no window, and the pointer
// reads as resting at the screen's origin, where the game cannot move it (as without
// a display).
void SetUnattended(bool unattended);
bool Unattended();

// The connection to the X display was lost (the server went away, or closed the
// game's connection, as `xkill` has it do): every window on it is lost with it.
bool DisplayConnectionLost();
// Xlib lets no program go on whose connection to the display breaks, except on the
// connections this layer knows (its own, the tray's, the web toolkit's); on one that a
// library opened for itself it ends the program from inside the call that met the loss.
// There `end` runs instead (on whichever thread met it), and must end the program;
// `first` when no loss was met before (else the game is already ending as a close).
void SetDisplayLostEnd(void (*end)(bool first));
// While set, `end` runs on the loss of any connection, this layer's own too: nothing
// is left for the program to close in order (no window of its own that a close could
// end). Off, the program learns of a known connection's loss by its windows' closes.
void EndAtOnceOnDisplayLoss(bool at_once);

}  // namespace platform::window
