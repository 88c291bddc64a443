// Clearing the scene and the save thumbnails: the scene clear (layers, windows and
// figures), the scene state a teardown leaves, and the snapshot of the screen that
// becomes a save slot's thumbnail. Main thread only.
#pragma once

#include <cstdint>

namespace quenlow::scenario {

// Keeps the layers through the next clear (one shot).
inline bool keep_layers_once = false;
// Clears the scene: the layers (with `all`, unless kept once), the face, the message
// windows' records, and with `all` the figures, their clock and their reactions.
void ClearScene(bool all);
// The scene state after a teardown: black background, system flags 0 to 2 on and the
// others of the scene off, no waits, no fast-forward, no pages since a save point, the
// wheel at its start value, the window buttons in place (out of sight when they hide
// by themselves) and the scripts' text timing and line length at their defaults.
void ResetSceneAfterTeardown();
// The thumbnail size: 256 × 144, or 32 × 18 while system flag 25 is set.
void SnapshotSize(uint32_t& width, uint32_t& height);
// Copies the visual area of the back buffer into a new snapshot texture (the save
// code's resume record keeps it); false when the target cannot be made.
bool TakeSnapshotImage();

// Each frame: the scene is moving while a layer that holds back the thumbnail runs an
// action of at most 3 s, or while a battle exists that is not running on screen.
// Without `hold`, a still scene outside the system menu and the snapshot lock lets
// the waiting auto-save slots get their thumbnails: a snapshot is asked for (when the
// thumbnail hold allows it) and the next one taken writes them.
void UpdateSnapshotReadiness(bool hold);
bool SceneMoving();
// Takes the snapshot with the save label as its comment and, when the scene stands
// still, writes the waiting slots' thumbnails (the last saved first).
void TakeSaveSnapshot();

}  // namespace quenlow::scenario
