// The whole life of the program on its main thread: start-up in a fixed order,
// the message loop, and shut-down in a fixed order.
//
// Start-up prepares the data paths, makes sure no other copy runs, checks whether
// the previous run ended cleanly, recreates the log, mounts the archives, reads the
// settings, creates the main window and starts sound, graphics and input, runs the
// start-up script "trial" from its label "top" and runs the message loop. Every
// failure on the way leads to the same shut-down path. The command line is not read.
#pragma once

namespace quenlow::app {

// Runs the program. Returns 0, or 1 after a start-up failure that ended it (the
// failure is then one line in the log and on stderr).
int RunGame();

// The end of start-up: waits for the archives' indexes, resets the game variables
// (which starts the script engine) and runs the start-up script "trial" from its
// label "top". False when the script is missing or failed.
bool RunStartUpScript();

}  // namespace quenlow::app
