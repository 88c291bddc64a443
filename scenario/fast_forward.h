// Fast-forward: a loaded game replays the pages shown since its save point silently,
// at full speed and with the recorded answers; skip-ahead runs the script on to the
// next decision. Both run inside one frame. The record is the scene commands'
// (`FastForward`, scenario/commands). Main thread only.
#pragma once

#include <cstdint>

namespace quenlow::scenario {

// One script step without waiting; the layers then run through what the step started.
void FastStep();
// Replays `pages_since_save_point` pages; false without a script engine.
bool RestoreSceneAfterLoad();
// Runs to the next decision; false (and nothing changes) when it may not run now.
bool SkipAhead();
// Writes the save header, the process and script stacks, the backlog's page and an
// open choice's items to the log.
void DumpSaveInfo();
// Steps without a page after which a replay or skip gives up.
inline constexpr int32_t kFastForwardStepCap = 100000;
// Makes loading a save start the replay (the save code's `start_fast_forward`) and
// the window buttons' command 9 skip ahead.
void InstallFastForward();

}  // namespace quenlow::scenario
