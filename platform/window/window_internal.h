// Inside the window layer: the window record and the registry the queue shares.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/window/native_window.h"
#include "platform/window/window.h"

namespace platform::window {

class Window {
public:
    std::string class_name;
    std::string title;
    WindowProc procedure = nullptr;
    detail::native_window_t native;  // null for a window without video
    uint32_t native_id = 0;
    uint32_t style = 0;
    uint32_t ex_style = 0;
    Window* owner = nullptr;
    Menu* menu = nullptr;
    IconPicture icon;
    Rect placement;  // where a window without a native window stands
    bool alive = true;
    bool visible = false;
    bool shown_once = false;  // the native window has been mapped
    // Where the native window was made: under a manager that places windows where they
    // were made and takes no move (weston's for its X server) it stands there, shifted
    // by what that manager adds (its frame): the shift seen when the window was mapped.
    int32_t made_x = 0, made_y = 0;
    int32_t mapped_shift_x = 0, mapped_shift_y = 0;
    // Where the inside stood on the screen when the window last went to full screen
    // (the player may have moved it there), as the window system had it.
    bool stood_known = false;
    int32_t stood_x = 0, stood_y = 0;
    // And where the frame that held it stood, when a manager put it in one. Such a
    // manager puts a window made at (x, y) in a frame at (x, y) less its own margin
    // (weston's, a shadow's), and frames it only some time after mapping: the margin is
    // taken the first time the window goes to full screen (made_x less the frame's x).
    bool stood_frame_known = false;
    int32_t stood_frame_x = 0, stood_frame_y = 0;
    bool frame_margin_known = false;
    int32_t frame_margin_x = 0, frame_margin_y = 0;
    // Back from full screen under such a manager: the native window is made anew where
    // the window stood before full screen when it is next shown (that manager's own way
    // back puts it elsewhere).
    bool remake_on_show = false;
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

// Every window record, live or destroyed, in creation order.
std::vector<std::unique_ptr<Window>>& Windows();
// The record of that handle, live or destroyed; null for a handle that names none
// (never made, or freed).
Window* Record(Window* window);
// Frees every window record and its native window (the windowing stops).
void FreeAllWindows();
Window* WindowFromNativeId(uint32_t id);
// Live windows without an owner, for messages meant for the whole program.
std::vector<Window*> TopLevelWindows();
// Drops the queue's timers and messages of a destroyed window.
void ForgetWindowMessages(Window* window);
// The session asked the program to end: SessionEnding() holds from now on and every
// top-level window gets kWmClose once. Main thread only.
void EndSession();
// Focus changes reported by SDL.
void NoteFocus(Window* window, bool gained);
// Gives the native window the picture as its icon; nothing for an empty picture.
void PutNativeIcon(SDL_Window* native, const IconPicture& picture);
// ---- what draws over the windows (the overlay, overlay/overlay.h) ----
// The layer tells it of the windows' events, of the native windows it frees and of the
// menu bar's loop a window asks for. The overlay links itself in when it makes its first
// drawing; before, no window has anything drawn over it.
struct overlay_link_t {
    // Sees every mouse and window event first; true when it was meant for the menu bar
    // and not for the game.
    bool (*takes_event)(const SDL_Event& event) = nullptr;
    // Before the window's native window is destroyed.
    void (*detach)(Window* window) = nullptr;
    // The window's native window was made anew: what is drawn over it follows.
    void (*follow_native)(Window* window) = nullptr;
    // The menu loop of the window's menu bar; answers the command chosen, 0 for none.
    uint32_t (*track_menu_bar)(Window* window) = nullptr;
};
void LinkOverlay(const overlay_link_t& link);
const overlay_link_t& Overlay();

}  // namespace detail
}  // namespace platform::window
