// The "Script" process: one per script frame. Each frame it reads the scene's input,
// counts down the scene's waits, steps the script once (when nothing holds it), steps
// the layers and draws the scene; while it is on top, the first active process beneath
// it that is neither a scene nor the system menu runs too.
//
// The scene player answers the script host's frame events (engine/script/
// script_events.h) with these processes and owns them. What the process needs of the
// rest of the program it reaches through `scene_hooks`, which the scene player's start
// fills in; tests replace them. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/process.h"

namespace quenlow::scenario {

struct scene_hooks_t {
    // The script host's per-frame step of the top frame.
    bool (*run_script)() = nullptr;
    // True while something of the scene holds the script (an open choice).
    bool (*hold_script)() = nullptr;
    // True while another window of the program (a dialog) is active.
    bool (*dialog_active)() = nullptr;
    // True while the game is paused (the window messages then pass untouched).
    bool (*paused)() = nullptr;
    // Runs the label "restart" of the start-up script after tearing the scene down.
    void (*restart)() = nullptr;
    // The main window's mouse and key messages while links are on screen; 0 consumed.
    int (*link_message)(uint32_t msg, uintptr_t wparam, intptr_t lparam) = nullptr;
    // The figures' reactions of the frame: the cursor (client pixels), whether input is
    // in use (the cursor moved, a button or an axis) and whether the left button went down.
    void (*figure_reactions)(double step, float x, float y, bool active, bool left_pressed) = nullptr;
    // Each frame after the layers stepped: may a save snapshot be taken now.
    void (*snapshot_readiness)() = nullptr;
    // Closes every top-level menu (the system menu, its boxes and screens) as
    // interrupted; the game's teardown calls it.
    void (*close_toplevel_menus)() = nullptr;
    // True while the application is ending (the main window is being destroyed):
    // system flag 7 reads it.
    bool (*quitting)() = nullptr;
};
scene_hooks_t& SceneHooks();

class CScriptProcess : public CProcess {
public:
    CScriptProcess();

    int32_t Update(double step) override;
    int32_t Draw() override;
    int32_t OnWindowMessage(window_handle_t hwnd, uint32_t msg, uintptr_t wparam, intptr_t lparam) override;

    std::string cancel_label;  // offered on cancel while not empty
    uint8_t cancel_input = 0;  // the player cancelled while a label was set
};

// The step in whole milliseconds: 0 for a step of 0 or less, else at least 1.
uint32_t StepMilliseconds(double step);

// Installs the scene player as the script host's (creating and releasing the
// processes); idempotent.
void InstallScenePlayer();
// Releases every "Script" process the player owns.
void ReleaseScriptProcesses();

// Replaces the top frame by `label` of `script` (null: the top frame's script);
// false when there is no frame to replace or the host refused.
bool AdvExecScript(const char* script, const char* label);
// Pushes a new frame for `label` of `script` on top; the caller resumes after it.
bool AdvCallScript(const char* script, const char* label);

}  // namespace quenlow::scenario
