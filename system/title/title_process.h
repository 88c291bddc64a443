// The "Title" process: the title screen on the process stack, driven by the title
// script through its script functions (scenario/script_api/title_services.h). The
// script makes the state (`InitTitleState`), fills it with items, starts the process
// (`ExecTitle`) and waits for the game variable "Result" or for a decided item's own
// label to run. At most one title process and one title state exist; both are reached
// through the functions here. Main thread only.
#pragma once

#include <cstdint>

#include "engine/process.h"

namespace quenlow::system::title {

class CTitleState;

class CTitleProcess : public CProcess {
public:
    CTitleProcess();
    // Releases the help balloon, closes the scene menu and deletes the state.
    ~CTitleProcess() override;

    // Always true; ends the process itself after an exit request.
    int32_t Update(double step) override;
    int32_t Draw() override;
    // False (0) when the title consumed the message.
    int32_t OnWindowMessage(window_handle_t hwnd, uint32_t msg, uintptr_t wparam, intptr_t lparam) override;
    void Reserved() override {}

private:
    // Another process (a screen the title opened) stood above the title at its last update.
    bool covered_ = false;
};

// The title's code word: typed on the title it opens every extra until the program ends.
inline constexpr const char* kTitleCodeWord = "LANTERNS";

// The one process, null while none.
CTitleProcess* TitleProcess();
// InitTitle: releases a running title process and makes a fresh state.
void InitTitleState();
// _ExecTitle: makes the process when none exists (true then) and puts the pointer
// where it is, so that a mouse move follows.
bool ExecTitle();
// ExitTitle: the next update draws the title once more into "BG" and ends it.
void ExitTitle();
// The process and the state go at once, their pictures with them (shut-down, while
// the device still exists).
void ReleaseTitle();
// The pointer where it is, input held until every button is up, the process woken.
void ActivateTitleMouse();
// Hovered, pressed, decided, chosen and last chosen back to -1.
void ResetTitleMouse();
// EndAddTitleItem's close of a batch: the previous batch's items go (the first
// `count`), the cursor is rebuilt.
void RemoveFirstTitleItems(size_t count);

// Draws the title once: the state and its help balloon (CaptureTitle draws so, also
// before the process has started).
void DrawTitle();
// Draws the state: its items by layer, the hovered and the decided one on top.
void DrawTitleState(CTitleState& state);
// The last item whose rectangle holds the point, else -1.
int32_t TitleHitTest(const CTitleState& state, int32_t x, int32_t y);
// Hovered follows the pointer (or the pressed item while it is held).
void UpdateTitleHover(CTitleState& state, int32_t x, int32_t y);

// Releases the title's help balloon, when one is shown.
void ReleaseTitleBalloon();
// Sets the title's left (or right) button byte, so that a button still held from a
// menu does not also press a title item. Nothing without a title state.
void SwallowTitleButton(bool left);
// Plays a system sound once, centred, at the sound-effect volume.
void PlayTitleSound(const char* name);

// What the title needs of the shell for the context menu (WM_USER): the menu bar's
// save entries refreshed and its first popup tracked at the pointer. Installed at
// start-up; without it the request does nothing.
struct title_shell_t {
    void (*context_menu)() = nullptr;
};
title_shell_t& TitleShell();

}  // namespace quenlow::system::title
