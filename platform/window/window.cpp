#include "platform/window/window.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/os/debug_output.h"
#include "platform/window/desktop/desktop.h"
#include "platform/window/message_queue.h"
#include "platform/window/messages.h"
#include "platform/window/native_loss.h"
#include "platform/window/native_remake.h"
#include "platform/window/placement.h"
#include "platform/window/window_internal.h"
#include "platform/window/windowing.h"

namespace platform::window {

namespace {

Window* g_active = nullptr;
detail::overlay_link_t g_overlay;

std::map<std::string, WindowProc>& Classes() {
    static std::map<std::string, WindowProc> classes;
    return classes;
}

void Say(const std::string& text) {
    os::DebugOutput((text + "\n").c_str());
}

// The native window's full screen goes and its frame comes back, as under a manager that
// takes moves.
void LeaveFullScreen(Window* window) {
    SDL_Window* native = window->native;
    if (SDL_GetWindowFlags(native) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(native, 0);
    if (SDL_GetWindowFlags(native) & SDL_WINDOW_BORDERLESS) {
        SDL_SetWindowBordered(native, SDL_TRUE);
        window->framed_at = std::max<uint32_t>(SDL_GetTicks(), 1);
    }
}

// A new hidden native window, at the window's size and with its frame, made so that it
// stands where the window stands now (the player may have moved it since it was first
// made), that takes over the OpenGL context current on the last (the device's) and
// replaces it. False, the last kept, when the context is not the last's own or the new
// window cannot take it.
bool RemakeNative(Window* window) {
    SDL_Window* last = window->native;
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    if (!context || SDL_GL_GetCurrentWindow() != last) return false;
    const uint32_t flags = (window->ex_style & kWsExTopmost) ? SDL_WINDOW_ALWAYS_ON_TOP : 0;
    const int32_t w = std::max(1, window->placement.width()), h = std::max(1, window->placement.height());
    // The manager puts a window made at (x, y) at (x, y) plus its shift; SDL's own
    // figure of the place can be the one it was made at, or where the player moved it.
    int32_t x = window->made_x, y = window->made_y;
    if (window->stood_frame_known && window->frame_margin_known) {
        x = window->stood_frame_x + window->frame_margin_x;
        y = window->stood_frame_y + window->frame_margin_y;
    } else if (window->stood_known) {
        x = window->stood_x - window->mapped_shift_x;
        y = window->stood_y - window->mapped_shift_y;
    }
    detail::native_window_t fresh =
        detail::MakeNativeTakingContext(window->title.c_str(), x, y, w, h, flags, last, context);
    if (!fresh) return false;
    // The last goes once what is drawn over the window follows the new one.
    detail::native_window_t gone = std::exchange(window->native, std::move(fresh));
    window->native_id = SDL_GetWindowID(window->native);
    window->made_x = x;
    window->made_y = y;
    window->placement = {x, y, x + w, y + h};
    window->shown_once = false;
    window->framed_at = 0;
    SetWindowIcon(window, IconPicture(window->icon));
    if (g_overlay.follow_native) g_overlay.follow_native(window);
    return true;
}

// Shows the native window; the first time, its client area is put where it was asked
// to stand. A window manager takes the position a window is mapped at as that of its
// frame, so the client would land a title bar lower than asked, and a place saved from
// it would creep down on every start. So the frame is asked for before the window is
// shown and the window mapped where the frame is to stand, kept on the screen's free
// area (a window as large as the screen, or placed at its edge, would otherwise open
// with its title bar off the screen; one too large for the room keeps its top left
// corner in it). Where the manager does not tell its frame beforehand, the window is
// moved once mapped, its frame then known. A window back from full screen under a
// manager that places windows where they were made is made anew first (SetStyle).
void ShowNative(Window* window) {
    if (window->remake_on_show && window->native && !detail::NativeLost(window->native)) {
        window->remake_on_show = false;
        if (!RemakeNative(window)) LeaveFullScreen(window);
    }
    SDL_Window* native = window->native;
    if (!native || detail::NativeLost(native)) return;
    detail::PlaceBeforeShowing(window);
    int before_x = 0, before_y = 0;
    SDL_GetWindowPosition(native, &before_x, &before_y);
    SDL_ShowWindow(native);
    if (window->shown_once) return;
    window->shown_once = true;
    detail::PumpNativeEvents();
    int x = 0, y = 0;
    if (detail::NativeScreenOrigin(native, &x, &y)) {
        window->mapped_shift_x = x - before_x;
        window->mapped_shift_y = y - before_y;
    }
    detail::KeepFrameOnFreeArea(window);
    SDL_GetWindowPosition(native, &x, &y);
    if (x != window->placement.left || y != window->placement.top)
        SDL_SetWindowPosition(native, window->placement.left, window->placement.top);
}

}  // namespace

namespace detail {

std::vector<std::unique_ptr<Window>>& Windows() {
    static std::vector<std::unique_ptr<Window>> windows;
    return windows;
}

Window* Record(Window* window) {
    if (!window) return nullptr;
    for (const auto& w : Windows())
        if (w.get() == window) return window;
    return nullptr;
}

void LinkOverlay(const overlay_link_t& link) {
    g_overlay = link;
}

const overlay_link_t& Overlay() {
    return g_overlay;
}

void FreeAllWindows() {
    for (auto& w : Windows()) {
        if (g_overlay.detach) g_overlay.detach(w.get());
        w->native.reset();
        w->alive = false;
    }
    Windows().clear();
    g_active = nullptr;
}

Window* WindowFromNativeId(uint32_t id) {
    for (const auto& w : Windows())
        if (w->alive && w->native && w->native_id == id) return w.get();
    return nullptr;
}

std::vector<Window*> TopLevelWindows() {
    std::vector<Window*> out;
    for (const auto& w : Windows())
        if (w->alive && !w->owner) out.push_back(w.get());
    return out;
}

}  // namespace detail

// ---- classes and windows ------------------------------------------------------------------------

bool RegisterWindowClass(const std::string& name, WindowProc procedure) {
    if (!procedure || name.empty()) return false;
    return Classes().emplace(name, procedure).second;
}

bool UnregisterWindowClass(const std::string& name) {
    return Classes().erase(name) != 0;
}

Window* CreateWindow(const CreateParams& params) {
    auto cls = Classes().find(params.class_name);
    if (cls == Classes().end()) {
        Say("CreateWindow: unknown window class " + params.class_name);
        return nullptr;
    }
    auto record = std::make_unique<Window>();
    record->class_name = params.class_name;
    record->title = params.title;
    record->procedure = cls->second;
    record->style = params.style & ~kWsVisible;
    record->ex_style = params.ex_style;
    record->owner = params.owner;
    record->placement = {params.x, params.y, params.x + params.width, params.y + params.height};
    record->made_x = params.x;
    record->made_y = params.y;
    if (params.opengl && !WindowingStarted()) {
        Say("CreateWindow: no video for a window of " + params.class_name);
        return nullptr;
    }
    if (WindowingStarted()) {
        uint32_t flags = SDL_WINDOW_HIDDEN;
        if (params.opengl) flags |= SDL_WINDOW_OPENGL;
        if (params.style & kWsPopup) flags |= SDL_WINDOW_BORDERLESS;
        if (params.ex_style & kWsExTopmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        record->native = detail::MakeNative(params.title.c_str(), params.x, params.y,
                                            std::max(1, params.width), std::max(1, params.height), flags);
        if (!record->native) {
            Say(std::string("CreateWindow: ") + SDL_GetError());
            return nullptr;
        }
        record->native_id = SDL_GetWindowID(record->native.get());
    }
    Window* window = record.get();
    detail::Windows().push_back(std::move(record));
    // As a window class's icon: the program's, until the window is given another.
    if (!ProgramIcon().argb.empty()) SetWindowIcon(window, ProgramIcon());
    SendMessage(window, kWmCreate, 0, 0);
    if (IsWindow(window) && (params.style & kWsVisible)) ShowWindow(window, kSwShow);
    return IsWindow(window) ? window : nullptr;
}

Window* FindWindow(const std::string& class_name, const std::string& title) {
    for (const auto& w : detail::Windows())
        if (w->alive && w->class_name == class_name && w->title == title) return w.get();
    return nullptr;
}

void DestroyWindow(Window* window) {
    if (!IsWindow(window)) return;
    if (window->native && !detail::NativeLost(window->native)) SDL_HideWindow(window->native);
    window->visible = false;
    SendMessage(window, kWmDestroy, 0, 0);
    window->alive = false;
    if (g_active == window) g_active = nullptr;
    detail::ForgetWindowMessages(window);
}

void FreeDestroyedWindows() {
    auto& windows = detail::Windows();
    for (auto it = windows.begin(); it != windows.end();) {
        if ((*it)->alive) {
            ++it;
            continue;
        }
        if (detail::Overlay().detach) detail::Overlay().detach(it->get());
        (*it)->native.reset();
        it = windows.erase(it);
    }
}

bool NativeWindowLost(Window* window) {
    return window && detail::NativeLost(window->native);
}

bool ConfirmNativeWindow(Window* window) {
    return !window || detail::ConfirmNative(window->native);
}

bool IsWindow(Window* window) {
    const Window* record = detail::Record(window);
    return record && record->alive;
}

void* NativeWindow(Window* window) {
    const Window* record = detail::Record(window);
    return record ? record->native.get() : nullptr;
}

intptr_t CallWindowProcedure(Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (!IsWindow(window) || !window->procedure) return 0;
    return window->procedure(window, message, wparam, lparam);
}

intptr_t DefWindowProc(Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    (void)lparam;
    switch (message) {
        case kWmClose:
            DestroyWindow(window);
            return 0;
        case kWmSysKeyDown:
            if (wparam == kVkF1 + 3) SendMessage(window, kWmSysCommand, kScClose, 0);
            return 0;
        case kWmSysCommand:
            if ((wparam & 0xFFF0) == kScClose) SendMessage(window, kWmClose, 0, 0);
            if ((wparam & 0xFFF0) == kScMouseMenu && detail::Overlay().track_menu_bar)
                detail::Overlay().track_menu_bar(window);
            return 0;
        case kWmPaint:
            ValidateWindow(window);
            return 0;
        default:
            return 0;
    }
}

// ---- state ------------------------------------------------------------------------------------------

bool ShowWindow(Window* window, int command) {
    if (!IsWindow(window)) return false;
    const bool was_visible = window->visible;
    // A window destroyed from outside keeps only its record's state: SDL would wait
    // for the window system to map or unmap it, which never happens.
    SDL_Window* native = detail::NativeLost(window->native) ? nullptr : window->native.get();
    switch (command) {
        case kSwHide:
            if (native) SDL_HideWindow(native);
            window->visible = false;
            break;
        case kSwShowMinimized:
        case kSwMinimize:
            if (native) {
                ShowNative(window);  // may make the native window anew
                SDL_MinimizeWindow(window->native);
            }
            window->visible = true;
            window->minimized = true;
            break;
        case kSwRestore:
        case kSwShowNormal:
            if (native) {
                ShowNative(window);
                if (window->minimized) SDL_RestoreWindow(window->native);
            }
            window->visible = true;
            window->minimized = false;
            window->needs_paint = true;
            break;
        case kSwMaximize:
            if (native) {
                ShowNative(window);
                SDL_MaximizeWindow(window->native);
            }
            window->visible = true;
            window->minimized = false;
            window->needs_paint = true;
            break;
        default:  // kSwShow, kSwShowNa, kSwShowNoActivate
            ShowNative(window);
            window->visible = true;
            window->needs_paint = true;
            break;
    }
    return was_visible;
}

bool IsVisible(Window* window) {
    return IsWindow(window) && window->visible;
}

bool IsMinimized(Window* window) {
    return IsWindow(window) && window->minimized;
}

bool IsActive(Window* window) {
    if (!IsWindow(window)) return false;
    if (g_active == window) return true;
    return window->native && (SDL_GetWindowFlags(window->native) & SDL_WINDOW_INPUT_FOCUS);
}

void BringToForeground(Window* window) {
    if (!IsWindow(window)) return;
    if (window->native) SDL_RaiseWindow(window->native);
    g_active = window;
}

void SetStyle(Window* window, uint32_t style, uint32_t ex_style) {
    if (!IsWindow(window)) return;
    SDL_Window* native = window->native;
    // Going to full screen: where the window stands now, the player's last move
    // included, is where it comes back.
    const bool framed_now = native && window->shown_once && !(window->style & kWsPopup) &&
                            !(SDL_GetWindowFlags(native) & SDL_WINDOW_FULLSCREEN) &&
                            !detail::NativeLost(native);
    if ((style & kWsPopup) && framed_now) {
        int x = 0, y = 0;
        window->stood_known = detail::NativeScreenOrigin(native, &x, &y);
        window->stood_x = x;
        window->stood_y = y;
        int frame_x = 0, frame_y = 0;
        window->stood_frame_known = desktop::Desktop().FrameOrigin(native, &frame_x, &frame_y);
        window->stood_frame_x = frame_x;
        window->stood_frame_y = frame_y;
        if (window->stood_frame_known && !window->frame_margin_known) {
            window->frame_margin_known = true;
            window->frame_margin_x = window->made_x - frame_x;
            window->frame_margin_y = window->made_y - frame_y;
        }
    }
    window->style = style & ~kWsVisible;
    // A window with a frame is not full screen; and SDL keeps the frame and the
    // stacking of a full-screen window as they were, so that it would come back
    // from full screen without its frame and above every other window. A manager
    // that takes a window's place from where it was made puts one back from full
    // screen elsewhere (weston's: 32 px up and left, every time) and takes no move
    // to mend it: there the window is made anew, with its frame, once shown again.
    const bool leaves_full_screen =
        native && !(style & kWsPopup) && (SDL_GetWindowFlags(native) & SDL_WINDOW_FULLSCREEN);
    if (leaves_full_screen)
        window->remake_on_show = detail::MovedByRemaking(native);
    else if (style & kWsPopup)
        window->remake_on_show = false;
    if (native && !window->remake_on_show) {
        if (style & kWsPopup)
            SDL_SetWindowBordered(native, SDL_FALSE);
        else
            LeaveFullScreen(window);
    }
    SetTopmost(window, (ex_style & kWsExTopmost) != 0);
    window->ex_style = ex_style;
}

void SetTitle(Window* window, const std::string& title) {
    if (!IsWindow(window)) return;
    window->title = title;
    if (window->native) SDL_SetWindowTitle(window->native, title.c_str());
}

std::string WindowTitle(Window* window) {
    return IsWindow(window) ? window->title : std::string();
}

void SetWindowIcon(Window* window, const IconPicture& picture) {
    if (!IsWindow(window)) return;
    const bool empty = picture.width == 0 || picture.height == 0 ||
                       picture.argb.size() != size_t{picture.width} * picture.height;
    window->icon = empty ? IconPicture{} : picture;
    if (!window->native) return;
    if (empty) {
        // SDL can only set one: the desktop's own icon of the window goes.
        if (!detail::NativeLost(window->native)) desktop::Desktop().ClearIcon(window->native);
        return;
    }
    detail::PutNativeIcon(window->native, window->icon);
}

IconPicture WindowIcon(Window* window) {
    return IsWindow(window) ? window->icon : IconPicture{};
}

namespace {

IconPicture& ProgramIconHeld() {
    static IconPicture picture;
    return picture;
}

}  // namespace

void SetProgramIcon(const IconPicture& picture) {
    const bool empty = picture.width == 0 || picture.height == 0 ||
                       picture.argb.size() != size_t{picture.width} * picture.height;
    ProgramIconHeld() = empty ? IconPicture{} : picture;
}

const IconPicture& ProgramIcon() {
    return ProgramIconHeld();
}

namespace detail {

void PutNativeIcon(SDL_Window* native, const IconPicture& picture) {
    if (!native || picture.argb.empty() || picture.argb.size() != size_t{picture.width} * picture.height)
        return;
    // SDL copies the pixels: the surface only lends them for the call.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(picture.argb.data()), static_cast<int>(picture.width),
        static_cast<int>(picture.height), 32, static_cast<int>(picture.width * 4), SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    SDL_SetWindowIcon(native, surface);
    SDL_FreeSurface(surface);
}

}  // namespace detail

// ---- painting ---------------------------------------------------------------------------------------------

void InvalidateWindow(Window* window) {
    if (IsWindow(window)) window->needs_paint = true;
}

void ValidateWindow(Window* window) {
    if (IsWindow(window)) window->needs_paint = false;
}

bool NeedsPaint(Window* window) {
    return IsWindow(window) && window->needs_paint && window->visible;
}

// ---- menu
// ----------------------------------------------------------------------------------------------------

void SetMenu(Window* window, Menu* menu) {
    if (IsWindow(window)) window->menu = menu;
}

Menu* GetMenu(Window* window) {
    return IsWindow(window) ? window->menu : nullptr;
}

namespace detail {

// Focus changes reported by SDL.
void NoteFocus(Window* window, bool gained) {
    if (gained)
        g_active = window;
    else if (g_active == window)
        g_active = nullptr;
}

}  // namespace detail

}  // namespace platform::window
