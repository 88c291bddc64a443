// The game's program: runs the game on the program folder (the executable's own,
// or $QUENLOW_PROGRAM_DIR).
//
// $QUENLOW_CLOSE_AFTER_FRAMES, when set to a positive number, asks the main window
// to close after that many frames, as its close box would; tests use it to run the
// program from start to a normal end without a person. $QUENLOW_UNCAPPED_FRAMES=1
// runs frames back to back where they would otherwise wait for the display.
// $QUENLOW_REPLAY plays a recorded input script (app/replay.h); a replay that
// desynchronises ends the program with a failure.
#include <cstdlib>
#include <cstring>

#include "app/frame.h"
#include "app/replay.h"
#include "app/startup.h"

int main() {
    if (const char* frames = std::getenv("QUENLOW_CLOSE_AFTER_FRAMES")) {
        const long n = std::strtol(frames, nullptr, 10);
        if (n > 0) quenlow::app::g_close_after_frames = static_cast<uint32_t>(n);
    }
    if (const char* uncapped = std::getenv("QUENLOW_UNCAPPED_FRAMES"))
        quenlow::app::g_uncapped_frames = std::strcmp(uncapped, "1") == 0;
    const int result = quenlow::app::RunGame();
    // A desynchronised replay is a failed run, whatever the game said at its close.
    const bool replay_failed = quenlow::app::ReplayFailed();
    quenlow::app::StopReplay();
    return replay_failed && result == 0 ? 1 : result;
}
