// The process-wide state of the application shell.
//
// `g_shell` holds the flags that the frame, the window procedure, the dialogs and
// the screen-mode switch share; every subsystem may read them, and the shell's own
// parts write them (pause and run rules, dialog mode, single step, mode requests).
// The main window, the letterbox of the 1280 × 720 design area and the text-size
// unit live here too. Main thread only.
#pragma once

#include <cstdint>

namespace platform::window {
class Window;
}

namespace quenlow::app {

struct ShellState {
    int32_t paused = 0;        // non-zero: the loop waits for messages, frames advance by 0
    int32_t running = 1;       // 0 while the window is inactive and the game may not run
    bool windowed = true;      // the presentation is a window
    int32_t dialogMode = 0;    // 1 while a modal dialog is open; forces a step of 0
    int32_t singleStep = 0;    // the next loop frame runs 1/30 s and pauses again
    int32_t forcedFrames = 0;  // coming loop frames that start with a reset clock
    int32_t modeRequest = 0;   // -1: a switch to windowed failed; 1: to full screen; 0: none
    int32_t frameAgain = 0;    // run the frame once more
    int32_t skipDraw = 0;      // end the next frame after the updates, without drawing
    bool closing = false;
    bool loopStarted = false;
    bool deviceReady = false;
    bool swallowClick = false;  // the click that activated the window does not reach the game
    bool debugOverlay = false;
    bool shuttingDown = false;
};

extern ShellState g_shell;

// The game's main window, null before it is created and after it is destroyed.
extern platform::window::Window* g_main_window;

// The 1280 × 720 design area scaled into the back buffer and centred.
struct LetterboxRect {
    int32_t left = 0, top = 0, right = 1280, bottom = 720;
};
extern LetterboxRect g_letterbox;
extern double g_ui_scale;          // min(width / 1280, height / 720)
extern double g_letterbox_aspect;  // the letterbox's width / height
// Computes the letterbox, the scale and the aspect for a back buffer.
void ComputeLetterbox(uint32_t width, uint32_t height);

// The unit of text sizes: 25 × the screen's scale against 1280 × 720.
extern int32_t g_text_size_unit;

// Whether a screen disguise is active (disguise.h); every rule that depends on it
// asks here.
bool DisguiseActive();

}  // namespace quenlow::app
