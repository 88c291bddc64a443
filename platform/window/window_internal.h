// Inside the window layer: the window record and the registry the queue shares.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/window/window.h"

namespace platform::window {

class Window {
public:
    std::string class_name;
    std::string title;
    WindowProc procedure = nullptr;
    SDL_Window* native = nullptr;
    uint32_t native_id = 0;
    uint32_t style = 0;
    uint32_t ex_style = 0;
    Window* owner = nullptr;
    Menu* menu = nullptr;
    intptr_t user_data = 0;
    IconPicture icon;
    Rect placement;  // where a window without a native window stands
    bool alive = true;
    bool visible = false;
    bool shown_once = false;  // the native window has been mapped
    bool minimized = false;
    bool needs_paint = false;
    // Ticks at which the window regained its frame (0: not waiting): a window manager
    // frames it some time later, and only then is known where the frame stands.
    uint32_t framed_at = 0;
    // The picture drawn into the window (0 × 0: the window's own size), and the last
    // picture point told as a window point, which comes back as itself.
    int32_t picture_width = 0, picture_height = 0;
    bool told_known = false;
    int32_t told_picture_x = 0, told_picture_y = 0, told_window_x = 0, told_window_y = 0;
    // The fit the told point was mapped with: after a resize or another picture size
    // the told window point stands for another picture point.
    int32_t told_fit_x = 0, told_fit_y = 0, told_fit_width = 0, told_fit_height = 0;
};

namespace detail {

// A point of the window's inside (its own pixels) to the picture's pixel under it,
// and back: the picture stands fitted in the window (platform/d3d/picture_fit.h).
void WindowToPicture(Window* window, int32_t* x, int32_t* y);
void PictureToWindow(Window* window, int32_t* x, int32_t* y);

// Every window record, live or destroyed, in creation order.
std::vector<std::unique_ptr<Window>>& Windows();
Window* WindowFromNativeId(uint32_t id);
// Live windows without an owner, for messages meant for the whole program.
std::vector<Window*> TopLevelWindows();
// Drops the queue's timers and messages of a destroyed window.
void ForgetWindowMessages(Window* window);
// The screen's free area (the display's bounds less panels and docks) less the
// window's frame: where the inside of a window may stand with its frame on the
// screen. The frame is known once a window manager has framed the window.
SDL_Rect ClientRoom(SDL_Window* native);
// Keeps on the screen's free area the frame of each window that regained its frame
// (a switch back from full screen), once the window manager has framed it.
void KeepRegainedFramesOnFreeArea();
// ---- native windows destroyed by another program (native_loss.cpp) ----
// Starts watching for them (the X video driver only); after the video started.
void WatchNativeLoss();
// Every SDL window the layer makes is watched from its creation until just before
// the layer destroys it (ForgetNative, which also readies a lost one for SDL's
// SDL_DestroyWindow).
void WatchNative(SDL_Window* native);
void ForgetNative(SDL_Window* native);
bool NativeLost(SDL_Window* native);
// Before the video stops: the errors still due for lost windows are taken now.
void SettleNativeLoss();
// Once the windowing stopped and its displays are closed: nothing of them is watched
// any more (a lost window's entry would name a display that no longer exists).
void ForgetAllNatives();
// Asks the window system whether the native window still exists (a round trip for
// an X window); false, and the window is lost, when it does not. Before a swap: a
// swap into a destroyed X window reads past the renderer's buffers.
bool ConfirmNative(SDL_Window* native);
// True for an event of the native window system (SDL_SYSWMEVENT), which tells the
// destruction of a watched window and is nothing else to the layer.
bool NoteNativeEvent(const SDL_Event& event);
// SDL_PollEvent and SDL_PumpEvents, until a display's connection is lost; from then
// on only the events SDL already holds are taken, and the window system is not read:
// SDL's handling of the events Xlib still queues would ask the gone server about them
// (an atom's name) and take a lost connection's empty answer for a text.
bool PollNativeEvent(SDL_Event* event);
void PumpNativeEvents();
// SDL_WaitEventTimeout with the same care (a plain wait once the display is lost).
void WaitNativeEvent(int timeout_ms);
// The watched windows found lost since the last call, each once.
std::vector<SDL_Window*> TakeNewlyLost();
// Posts kWmClose to every window record whose native window was found lost since
// the last call. Main thread only.
void PostLossCloses();

// The session asked the program to end: SessionEnding() holds from now on and every
// top-level window gets kWmClose once. Main thread only.
void EndSession();
// Focus changes reported by SDL.
void NoteFocus(Window* window, bool gained);
// The overlay sees every mouse event first; true when it was meant for the menu
// bar and not for the game.
bool OverlayTakesEvent(const SDL_Event& event);

}  // namespace detail
}  // namespace platform::window
