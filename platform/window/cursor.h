// The mouse cursor of the windowing system: its shape over the game's windows, and
// its position on the screen, which the game may also move.
//
// The device cursor of the drawing layer (platform/d3d/cursor.h) shares the one
// cursor SDL shows: whichever was set last is what the player sees. Main thread only.
#pragma once

#include <cstdint>

namespace platform::window {

class Window;

enum class SystemCursor { None, Arrow };
// Shows the standard arrow, or no cursor at all.
void SetSystemCursor(SystemCursor cursor);

// The cursor on the screen; false without video.
bool GetCursorScreenPos(int32_t* x, int32_t* y);
// Moves the cursor to a point of the screen.
void SetCursorScreenPos(int32_t x, int32_t y);
// How many times the program has moved the cursor (SetCursorScreenPos), so that a
// move it made is told from one the user made.
uint32_t CursorMovesByProgram();
// Client points of a window (in its picture, window.h) to screen points and back;
// false for a window that is gone.
bool ClientToScreen(Window* window, int32_t* x, int32_t* y);
bool ScreenToClient(Window* window, int32_t* x, int32_t* y);
// The mouse position in the window's picture; false without a position.
bool GetCursorClientPos(Window* window, int32_t* x, int32_t* y);

}  // namespace platform::window
