// Windows of the game over SDL2: window classes with a procedure, creation and
// destruction, visibility, styles, placement on monitors, painting and the menu.
//
// A window is a record owned by this layer and named by a `Window*` handle. Its
// procedure receives every message (messages.h numbers); `SendMessage` calls it at
// once, `PostMessage` (message_queue.h) queues. A window created for OpenGL carries
// an SDL window on which the device layer makes its context, so the native window
// outlives `DestroyWindow`: destroying sends kWmDestroy, hides the window and makes
// the handle dead (messages to it are dropped); the native window is freed by
// `FreeDestroyedWindows`, which the program calls once the device is gone.
//
// Frames and decorations belong to the window manager here, so a window rectangle
// is its client area placed on the screen. Menus are kept as models (menu.h) and
// are drawn by the overlay (overlay.h). Main thread only, except PostMessage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::window {

class Window;
class Menu;

using WindowProc = intptr_t (*)(Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam);

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

// ---- classes and windows --------------------------------------------------------------------
// False when the name is taken or the procedure is null.
bool RegisterWindowClass(const std::string& name, WindowProc procedure);
bool UnregisterWindowClass(const std::string& name);

struct CreateParams {
    std::string class_name;
    std::string title;  // UTF-8
    uint32_t style = 0;
    uint32_t ex_style = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    Window* owner = nullptr;
    bool opengl = false;  // a native window the device layer can render to
};
// Creates the window (hidden unless the style has kWsVisible) and sends kWmCreate.
// Null when the class is unknown or the native window cannot be made (logged).
Window* CreateWindow(const CreateParams& params);
// The first live window of this process with the class and title.
Window* FindWindow(const std::string& class_name, const std::string& title);
// Sends kWmDestroy, hides the window and makes the handle dead.
void DestroyWindow(Window* window);
// Frees the records and native windows of destroyed windows.
void FreeDestroyedWindows();
bool IsWindow(Window* window);
// Another program destroyed the window's native window (a window manager's kill,
// `xdotool windowclose`): it shows nothing any more, and its record has been sent
// kWmClose, which should end it without a question nobody could see.
bool NativeWindowLost(Window* window);
// Asks the window system (a round trip) whether the native window still exists:
// false only when it was destroyed from outside (and NativeWindowLost holds from
// then on). Before each picture is shown: a picture shown into a destroyed window
// reads past the renderer's buffers.
bool ConfirmNativeWindow(Window* window);
// The SDL window (the device layer's window handle), null for none.
void* NativeWindow(Window* window);
intptr_t CallWindowProcedure(Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// What a window does with a message it does not handle itself: kWmClose destroys the
// window, Alt+F4 as a system key closes it, everything else answers 0.
intptr_t DefWindowProc(Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam);

// ---- state ------------------------------------------------------------------------------------------
// kSw* command; returns whether the window was visible before.
bool ShowWindow(Window* window, int command);
bool IsVisible(Window* window);
bool IsMinimized(Window* window);
// The window has the keyboard focus.
bool IsActive(Window* window);
void BringToForeground(Window* window);
// Applies a caption (bordered) or pop-up (borderless) style and the topmost flag.
void SetStyle(Window* window, uint32_t style, uint32_t ex_style);
void SetTitle(Window* window, const std::string& title);
// The window's title (UTF-8); empty for a window that is gone.
std::string WindowTitle(Window* window);
// A picture for the window's icon (title bar, task list), ARGB rows top first.
struct IconPicture {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> argb;
};
// Sets the window's icon; an empty picture removes it (the desktop's default shows).
void SetWindowIcon(Window* window, const IconPicture& picture);
// The picture set last; empty when none was.
IconPicture WindowIcon(Window* window);
// The program's own icon: every window made after it is set wears it (the main window,
// and the windows of the dialogs and pages shown before that exists) until the window
// is given another. An empty or malformed picture: none (the desktop's default shows).
void SetProgramIcon(const IconPicture& picture);
const IconPicture& ProgramIcon();

// ---- painting ------------------------------------------------------------------------------------------
// A window that needs painting gets kWmPaint when its queue is empty.
void InvalidateWindow(Window* window);
void ValidateWindow(Window* window);
bool NeedsPaint(Window* window);

// ---- menu ------------------------------------------------------------------------------------------------
// The window's menu bar (not owned), null for none.
void SetMenu(Window* window, Menu* menu);
Menu* GetMenu(Window* window);

}  // namespace platform::window
