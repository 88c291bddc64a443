// Native windows destroyed by another program, and displays whose connection is lost
// (native_loss.cpp says how each is met). Inside the window layer; main thread only,
// except where a function says otherwise.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/window/desktop/desktop.h"

namespace platform::window::detail {

// Starts watching for lost windows (the desktop's that names them: X11's); after the
// video started.
void WatchNativeLoss();
// The desktop the video last started on (the current driver's before any): a library's
// connection to its server (the web toolkit's) outlives the video, and its loss is that
// desktop's to meet.
const desktop::desktop_t& VideoDesktop();
// Every SDL window the layer makes is watched from its creation until just before
// the layer destroys it (ForgetNative, which also readies a lost one for SDL's
// SDL_DestroyWindow): its owning handle (native_window.h) does both.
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

}  // namespace platform::window::detail
