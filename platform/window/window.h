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

// ---- the windowing system -----------------------------------------------------------------
// Starts SDL's video; false (logged to the debug output) when it cannot start.
bool StartWindowing();
// Frees every window and stops the video started by StartWindowing.
void StopWindowing();
bool WindowingStarted();
// Why the last StartWindowing failed (empty after a success).
const std::string& WindowingError();
// What start-up decided about the video driver (the Wayland driver asked for: see
// video_driver.h), for the log; empty when the driver is the one asked for.
const std::string& WindowingNote();
// True with SDL's offscreen or dummy video driver: nothing can be shown to a person.
bool IsHeadless();
// A run that no person plays although a display may show it (a recorded replay):
// dialogs and pages take the answers they give without a person, the real keyboard's
// keys and the pointer's moves, buttons and wheel reach no window, and the pointer
// reads as resting at the screen's origin, where the game cannot move it (as without
// a display).
void SetUnattended(bool unattended);
bool Unattended();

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
// The connection to the X display was lost (the server went away, or closed the
// game's connection, as `xkill` has it do): every window on it is lost with it.
bool DisplayConnectionLost();
// Xlib lets no program go on whose connection to the display breaks, except on the
// connections this layer knows (its own, the tray's, the web toolkit's); on one that a
// library opened for itself it ends the program from inside the call that met the loss.
// There `end` runs instead (on whichever thread met it), and must end the program;
// `first` when no loss was met before (else the game is already ending as a close).
void SetDisplayLostEnd(void (*end)(bool first));
// While set, `end` runs on the loss of any connection, this layer's own too: nothing
// is left for the program to close in order (no window of its own that a close could
// end). Off, the program learns of a known connection's loss by its windows' closes.
void EndAtOnceOnDisplayLoss(bool at_once);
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
Window* ActiveWindow();
void BringToForeground(Window* window);
uint32_t GetStyle(Window* window);
uint32_t GetExStyle(Window* window);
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
void SetUserData(Window* window, intptr_t value);
intptr_t GetUserData(Window* window);

// ---- placement --------------------------------------------------------------------------------------
Rect GetWindowRect(Window* window);  // on the screen
Rect GetClientRect(Window* window);  // (0, 0, width, height)
inline constexpr uint32_t kSwpNoSize = 0x0001;
inline constexpr uint32_t kSwpNoMove = 0x0002;
inline constexpr uint32_t kSwpNoZOrder = 0x0004;
inline constexpr uint32_t kSwpNoActivate = 0x0010;
inline constexpr uint32_t kSwpFrameChanged = 0x0020;
bool SetWindowPos(Window* window, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);
void SetTopmost(Window* window, bool topmost);
// The window rectangle for a client rectangle: unchanged here, the window manager
// draws the frame outside it. Always true.
bool AdjustWindowRect(Rect* rect, uint32_t style, bool has_menu, uint32_t ex_style, uint32_t dpi);
// 96 × the display's scale.
uint32_t WindowDpi(Window* window);

// ---- monitors ----------------------------------------------------------------------------------------
int MonitorCount();
// The display's bounds; the primary screen for an unknown index.
Rect MonitorRect(int index);
Rect PrimaryScreenRect();
// The monitor that holds most of the rectangle, else the nearest one.
int MonitorNearest(const Rect& rect);
int MonitorOfWindow(Window* window);
// The refresh rate of the window's display in Hz; 60 without a display or when it
// does not say.
int DisplayRefreshRate(Window* window);

// ---- painting ------------------------------------------------------------------------------------------
// A window that needs painting gets kWmPaint when its queue is empty.
void InvalidateWindow(Window* window);
void ValidateWindow(Window* window);
bool NeedsPaint(Window* window);

// ---- menu ------------------------------------------------------------------------------------------------
// The window's menu bar (not owned), null for none.
void SetMenu(Window* window, Menu* menu);
Menu* GetMenu(Window* window);

// ---- the picture in the window -------------------------------------------------------------------------
// The size of the picture drawn into the window (the device's back buffer; 0 × 0: the
// window's own size). A window of another shape shows it whole, centred between black
// bars, and every pointer position of the window (its mouse messages, the client
// cursor, client points) is in the picture's pixels: a point in a bar lies outside
// the picture.
void SetPictureSize(Window* window, int32_t width, int32_t height);
// Where the picture stands inside the window, in the window's pixels.
Rect PictureRect(Window* window);

// ---- cursor and text input ---------------------------------------------------------------------------
void ShowSystemCursor(bool show);
// The mouse position in the window's picture; false without a position.
bool GetCursorClientPos(Window* window, int32_t* x, int32_t* y);
// Drops an unfinished composition of the input method.
void CloseIme(Window* window);

}  // namespace platform::window
