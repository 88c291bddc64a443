// The display's connection lost (the server gone, or `xkill` of a window of the
// game's): wherever the program then stands, it ends as a close there would have.
// Before the game's window exists nothing is left to close in order, and the program
// ends at once: before the log is made anew (the previous run's notice) writing
// nothing, as the notice's "back to the desktop" writes nothing; from the log on (the
// launcher) with one line that says why. Once "SafetyQuit" is 1 it goes back to 0, as a
// confirmed quit leaves it; once the game's window exists, the window's close ends the
// game in order. Main thread, except for the end itself, which runs on whichever
// thread met the loss.
#pragma once

namespace quenlow::app {

enum class loss_phase_t { before_log, launcher, starting, game };

// Where start-up stands, so that the end fits it; installs the end with the window
// layer.
void SetDisplayLossPhase(loss_phase_t phase);
// The log's line of the loss, once whichever way the loss is met.
void TellDisplayLost();

}  // namespace quenlow::app
