// The face picture beside a message window: "face\<name>" at the window's base line,
// on the left or (mirrored) on the right, sliding in from the screen's edge while the
// window fades in. Main thread only.
#pragma once

namespace quenlow::scenario {

// Shows the face beside the current window; null or "*…" removes it. The name is kept
// for the backlog's entry.
// The window's `face_shown` tells whether a picture was found.
void SetFacePicture(const char* name, bool right_side);
// Draws a window's face with the window fade x (0 shown, 1 gone).
void DrawFacePicture(int window, double fade);
void ReleaseFacePictures();

}  // namespace quenlow::scenario
