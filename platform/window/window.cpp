#include "platform/window/window.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/os/debug_output.h"
#include "platform/window/menu.h"
#include "platform/window/message_queue.h"
#include "platform/window/messages.h"
#include "platform/window/overlay.h"
#include "platform/window/video_driver.h"
#include "platform/window/window_internal.h"
#include "platform/window/x11.h"

namespace platform::window {

namespace {

bool g_started = false;
bool g_unattended = false;
std::string g_start_error;
std::string g_video_note;
Window* g_active = nullptr;

// SDL turns SIGINT and SIGTERM into a quit; a closed terminal (SIGHUP) should end the
// game the same way, not kill it with its settings half kept. raise() may be called
// from a handler.
void HangUpAsTerm(int) {
    std::raise(SIGTERM);
}

void HearHangUps() {
    struct sigaction now {};
    if (sigaction(SIGHUP, nullptr, &now) != 0 || now.sa_handler != SIG_DFL)
        return;  // the player's own choice
    struct sigaction ours {};
    ours.sa_handler = HangUpAsTerm;
    sigemptyset(&ours.sa_mask);
    sigaction(SIGHUP, &ours, nullptr);
}

void StopHearingHangUps() {
    struct sigaction now {};
    if (sigaction(SIGHUP, nullptr, &now) == 0 && now.sa_handler == HangUpAsTerm) std::signal(SIGHUP, SIG_DFL);
}

// What the screen is taken to be while no video runs (tests of placement rules).
constexpr Rect kScreenWithoutVideo{0, 0, 1920, 1080};

std::map<std::string, WindowProc>& Classes() {
    static std::map<std::string, WindowProc> classes;
    return classes;
}

void Say(const std::string& text) {
    os::DebugOutput((text + "\n").c_str());
}

bool Live(Window* window) {
    if (!window) return false;
    for (const auto& w : detail::Windows())
        if (w.get() == window) return w->alive;
    return false;
}

// A captioned window shown once (its frame known) is kept where its frame stands on
// the screen's free area; one too large for it keeps its top left corner there.
void KeepFrameOnFreeArea(Window* window) {
    if (!window->native || !window->shown_once || (window->style & kWsPopup)) return;
    const SDL_Rect room = detail::ClientRoom(window->native);
    Rect& p = window->placement;
    const int32_t w = p.width(), h = p.height();
    const int32_t left = std::max(room.x, std::min(p.left, room.x + room.w - w));
    const int32_t top = std::max(room.y, std::min(p.top, room.y + room.h - h));
    p = {left, top, left + w, top + h};
}

// Shows the native window; the first time, its client area is put where it was asked
// to stand. A window manager takes the position a window is created at as that of its
// frame, so the client would land a title bar lower than asked, and a place saved from
// it would creep down on every start. Once mapped, the frame's extents are known (the
// events that tell them are read first) and a move places the client itself, kept
// where its frame is on the screen's free area: a window as large as the screen (or
// placed at its edge) would otherwise open with its title bar off the screen. One too
// large for the room keeps its top left corner in it.
void ShowNative(Window* window) {
    SDL_Window* native = window->native;
    if (!native || detail::NativeLost(native)) return;
    SDL_ShowWindow(native);
    if (window->shown_once) return;
    window->shown_once = true;
    detail::PumpNativeEvents();
    KeepFrameOnFreeArea(window);
    int x = 0, y = 0;
    SDL_GetWindowPosition(native, &x, &y);
    if (x != window->placement.left || y != window->placement.top)
        SDL_SetWindowPosition(native, window->placement.left, window->placement.top);
}

// How long a window that regained its frame waits for the window manager to frame
// it; without one it never is.
constexpr uint32_t kFrameWaitMs = 3000;

// Where the native window's inside stands on the screen, as the window system has it
// now (a round trip for an X window: SDL's own figure misses a window manager's moves
// of the frame, such as its putting a window back after full screen).
bool NativeScreenOrigin(SDL_Window* native, int* x, int* y) {
    if (!native) return false;
    if (const x11::native_t own = x11::NativeOf(native); own && !detail::NativeLost(native))
        return x11::ScreenOrigin(own, x, y);
    SDL_GetWindowPosition(native, x, y);
    return true;
}

void DestroyNative(SDL_Window* native) {
    if (!native) return;
    detail::ForgetNative(native);
    SDL_DestroyWindow(native);
}

}  // namespace

namespace detail {

SDL_Rect ClientRoom(SDL_Window* native) {
    SDL_Rect area{0, 0, 0, 0};
    const int display = SDL_GetWindowDisplayIndex(native);
    if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &area) != 0)
        SDL_GetWindowSize(native, &area.w, &area.h);
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(native, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    return {area.x + left, area.y + top, std::max(1, area.w - left - right),
            std::max(1, area.h - top - bottom)};
}

void KeepRegainedFramesOnFreeArea() {
    for (const auto& w : Windows()) {
        if (!w->alive || w->framed_at == 0 || !w->native) continue;
        // The window manager frames the window, and may put it back where it stood
        // before full screen, in its own time; a move asked before the frame was known
        // placed the frame where the inside was meant to stand, a title bar too high.
        // Until the wait is over, a window whose frame is known is kept where it was
        // asked to stand (its frame on the free area): each round trip through full
        // screen would otherwise move it down by its title bar.
        if (SDL_GetTicks() - w->framed_at > kFrameWaitMs) {
            w->framed_at = 0;
            continue;
        }
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(w->native, &top, &left, &bottom, &right) != 0 || top <= 0) continue;
        int x = 0, y = 0;
        if (!NativeScreenOrigin(w->native, &x, &y)) continue;
        KeepFrameOnFreeArea(w.get());
        if (w->placement.left == x && w->placement.top == y) continue;
        // A move asks for the frame's place; a window manager may take a frame asked
        // to stand where the inside stands now as no move at all: a step aside first.
        if (w->placement.left - left == x && w->placement.top - top == y)
            SDL_SetWindowPosition(w->native, w->placement.left + 1, w->placement.top + 1);
        SDL_SetWindowPosition(w->native, w->placement.left, w->placement.top);
    }
}

std::vector<std::unique_ptr<Window>>& Windows() {
    static std::vector<std::unique_ptr<Window>> windows;
    return windows;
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

// ---- the windowing system ---------------------------------------------------------------------

bool StartWindowing() {
    if (g_started) return true;
    if (!detail::ChooseVideoDriver(&g_video_note, &g_start_error)) {
        Say("StartWindowing: video cannot start: " + g_start_error);
        return false;
    }
    if (!g_video_note.empty()) Say("StartWindowing: " + g_video_note);
    // The game decides itself when to end; closing its last window only asks it to.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        g_start_error = SDL_GetError();
        Say("StartWindowing: video cannot start: " + g_start_error);
        return false;
    }
    g_start_error.clear();
    g_started = true;
    HearHangUps();
    detail::WatchNativeLoss();
    return true;
}

void StopWindowing() {
    for (auto& w : detail::Windows()) {
        DetachOverlay(w.get());
        DestroyNative(w->native);
        w->native = nullptr;
        w->alive = false;
    }
    detail::Windows().clear();
    g_active = nullptr;
    ResetMessageQueue();
    detail::SettleNativeLoss();
    if (g_started) {
        StopHearingHangUps();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    detail::ForgetAllNatives();
    g_started = false;
}

const std::string& WindowingError() {
    return g_start_error;
}

const std::string& WindowingNote() {
    return g_video_note;
}

bool WindowingStarted() {
    return g_started;
}

bool IsHeadless() {
    const char* driver = g_started ? SDL_GetCurrentVideoDriver() : nullptr;
    if (!driver) driver = std::getenv("SDL_VIDEODRIVER");
    if (driver) return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    return !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
}

void SetUnattended(bool unattended) {
    g_unattended = unattended;
}

bool Unattended() {
    return g_unattended;
}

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
    if (params.opengl && !g_started) {
        Say("CreateWindow: no video for a window of " + params.class_name);
        return nullptr;
    }
    if (g_started) {
        uint32_t flags = SDL_WINDOW_HIDDEN;
        if (params.opengl) flags |= SDL_WINDOW_OPENGL;
        if (params.style & kWsPopup) flags |= SDL_WINDOW_BORDERLESS;
        if (params.ex_style & kWsExTopmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        record->native = SDL_CreateWindow(params.title.c_str(), params.x, params.y, std::max(1, params.width),
                                          std::max(1, params.height), flags);
        if (!record->native) {
            Say(std::string("CreateWindow: ") + SDL_GetError());
            return nullptr;
        }
        record->native_id = SDL_GetWindowID(record->native);
        detail::WatchNative(record->native);
    }
    Window* window = record.get();
    detail::Windows().push_back(std::move(record));
    SendMessage(window, kWmCreate, 0, 0);
    if (Live(window) && (params.style & kWsVisible)) ShowWindow(window, kSwShow);
    return Live(window) ? window : nullptr;
}

Window* FindWindow(const std::string& class_name, const std::string& title) {
    for (const auto& w : detail::Windows())
        if (w->alive && w->class_name == class_name && w->title == title) return w.get();
    return nullptr;
}

void DestroyWindow(Window* window) {
    if (!Live(window)) return;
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
        DetachOverlay(it->get());
        DestroyNative((*it)->native);
        it = windows.erase(it);
    }
}

bool NativeWindowLost(Window* window) {
    return window && detail::NativeLost(window->native);
}

bool DisplayConnectionLost() {
    return x11::DisplayLost();
}

void SetDisplayLostEnd(void (*end)(bool first)) {
    x11::SetUnknownLossEnd(end);
}

void EndAtOnceOnDisplayLoss(bool at_once) {
    x11::EndAtOnceOnLoss(at_once);
}

bool ConfirmNativeWindow(Window* window) {
    return !window || detail::ConfirmNative(window->native);
}

bool IsWindow(Window* window) {
    return Live(window);
}

void* NativeWindow(Window* window) {
    for (const auto& w : detail::Windows())
        if (w.get() == window) return w->native;
    return nullptr;
}

intptr_t CallWindowProcedure(Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (!Live(window) || !window->procedure) return 0;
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
            if ((wparam & 0xFFF0) == kScMouseMenu) TrackMenuBar(window);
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
    if (!Live(window)) return false;
    const bool was_visible = window->visible;
    // A window destroyed from outside keeps only its record's state: SDL would wait
    // for the window system to map or unmap it, which never happens.
    SDL_Window* native = detail::NativeLost(window->native) ? nullptr : window->native;
    switch (command) {
        case kSwHide:
            if (native) SDL_HideWindow(native);
            window->visible = false;
            break;
        case kSwShowMinimized:
        case kSwMinimize:
            if (native) {
                ShowNative(window);
                SDL_MinimizeWindow(native);
            }
            window->visible = true;
            window->minimized = true;
            break;
        case kSwRestore:
        case kSwShowNormal:
            if (native) {
                ShowNative(window);
                if (window->minimized) SDL_RestoreWindow(native);
            }
            window->visible = true;
            window->minimized = false;
            window->needs_paint = true;
            break;
        case kSwMaximize:
            if (native) {
                ShowNative(window);
                SDL_MaximizeWindow(native);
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
    return Live(window) && window->visible;
}

bool IsMinimized(Window* window) {
    return Live(window) && window->minimized;
}

bool IsActive(Window* window) {
    if (!Live(window)) return false;
    if (g_active == window) return true;
    return window->native && (SDL_GetWindowFlags(window->native) & SDL_WINDOW_INPUT_FOCUS);
}

Window* ActiveWindow() {
    if (Live(g_active)) return g_active;
    for (const auto& w : detail::Windows())
        if (w->alive && w->native && (SDL_GetWindowFlags(w->native) & SDL_WINDOW_INPUT_FOCUS)) return w.get();
    return nullptr;
}

void BringToForeground(Window* window) {
    if (!Live(window)) return;
    if (window->native) SDL_RaiseWindow(window->native);
    g_active = window;
}

uint32_t GetStyle(Window* window) {
    return Live(window) ? window->style | (window->visible ? kWsVisible : 0) : 0;
}

uint32_t GetExStyle(Window* window) {
    return Live(window) ? window->ex_style : 0;
}

void SetStyle(Window* window, uint32_t style, uint32_t ex_style) {
    if (!Live(window)) return;
    window->style = style & ~kWsVisible;
    // A window with a frame is not full screen; and SDL keeps the frame and the
    // stacking of a full-screen window as they were, so that it would come back
    // from full screen without its frame and above every other window.
    if (window->native && !(style & kWsPopup) && (SDL_GetWindowFlags(window->native) & SDL_WINDOW_FULLSCREEN))
        SDL_SetWindowFullscreen(window->native, 0);
    if (window->native) {
        const bool framed = (SDL_GetWindowFlags(window->native) & SDL_WINDOW_BORDERLESS) == 0;
        SDL_SetWindowBordered(window->native, (style & kWsPopup) ? SDL_FALSE : SDL_TRUE);
        if (!framed && !(style & kWsPopup)) window->framed_at = std::max<uint32_t>(SDL_GetTicks(), 1);
    }
    SetTopmost(window, (ex_style & kWsExTopmost) != 0);
    window->ex_style = ex_style;
}

void SetTitle(Window* window, const std::string& title) {
    if (!Live(window)) return;
    window->title = title;
    if (window->native) SDL_SetWindowTitle(window->native, title.c_str());
}

std::string WindowTitle(Window* window) {
    return Live(window) ? window->title : std::string();
}

void SetWindowIcon(Window* window, const IconPicture& picture) {
    if (!Live(window)) return;
    const bool empty = picture.width == 0 || picture.height == 0 ||
                       picture.argb.size() != size_t{picture.width} * picture.height;
    window->icon = empty ? IconPicture{} : picture;
    if (!window->native) return;
    if (empty) {
        // SDL can only set one: on X11 the window's property goes.
        if (!detail::NativeLost(window->native)) x11::ClearIcon(x11::NativeOf(window->native));
        return;
    }
    // SDL copies the pixels: the surface only lends them for the call.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        window->icon.argb.data(), static_cast<int>(picture.width), static_cast<int>(picture.height), 32,
        static_cast<int>(picture.width * 4), SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    SDL_SetWindowIcon(window->native, surface);
    SDL_FreeSurface(surface);
}

IconPicture WindowIcon(Window* window) {
    return Live(window) ? window->icon : IconPicture{};
}

void SetUserData(Window* window, intptr_t value) {
    if (Live(window)) window->user_data = value;
}

intptr_t GetUserData(Window* window) {
    return Live(window) ? window->user_data : 0;
}

// ---- placement ----------------------------------------------------------------------------------------

Rect GetWindowRect(Window* window) {
    if (!Live(window)) return {};
    if (!window->native) return window->placement;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window->native, &x, &y);
    SDL_GetWindowSize(window->native, &w, &h);
    return {x, y, x + w, y + h};
}

Rect GetClientRect(Window* window) {
    const Rect r = GetWindowRect(window);
    return {0, 0, r.width(), r.height()};
}

bool SetWindowPos(Window* window, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags) {
    if (!Live(window)) return false;
    Rect& p = window->placement;
    if (!(flags & kSwpNoSize)) {
        p.right = p.left + width;
        p.bottom = p.top + height;
        if (window->native) SDL_SetWindowSize(window->native, std::max(1, width), std::max(1, height));
    }
    if (!(flags & kSwpNoMove)) {
        const int32_t w = p.width(), h = p.height();
        p = {x, y, x + w, y + h};
        KeepFrameOnFreeArea(window);
        if (window->native) SDL_SetWindowPosition(window->native, p.left, p.top);
    }
    if (flags & kSwpFrameChanged) window->needs_paint = true;
    return true;
}

void SetTopmost(Window* window, bool topmost) {
    if (!Live(window)) return;
    window->ex_style = topmost ? (window->ex_style | kWsExTopmost) : (window->ex_style & ~kWsExTopmost);
    if (window->native) SDL_SetWindowAlwaysOnTop(window->native, topmost ? SDL_TRUE : SDL_FALSE);
}

bool AdjustWindowRect(Rect* rect, uint32_t, bool, uint32_t, uint32_t) {
    (void)rect;
    return true;
}

uint32_t WindowDpi(Window*) {
    // The window manager scales whole windows; the game lays out in pixels.
    return 96;
}

// ---- monitors -------------------------------------------------------------------------------------------

int MonitorCount() {
    if (!g_started) return 1;
    return std::max(1, SDL_GetNumVideoDisplays());
}

Rect MonitorRect(int index) {
    if (!g_started) return kScreenWithoutVideo;
    SDL_Rect r;
    if (SDL_GetDisplayBounds(index, &r) != 0 && SDL_GetDisplayBounds(0, &r) != 0) return kScreenWithoutVideo;
    return {r.x, r.y, r.x + r.w, r.y + r.h};
}

Rect PrimaryScreenRect() {
    return MonitorRect(0);
}

int MonitorNearest(const Rect& rect) {
    const int count = MonitorCount();
    int best = 0;
    int64_t best_area = -1;
    int64_t best_distance = INT64_MAX;
    const int64_t cx = (int64_t{rect.left} + rect.right) / 2, cy = (int64_t{rect.top} + rect.bottom) / 2;
    for (int i = 0; i < count; ++i) {
        const Rect m = MonitorRect(i);
        const int64_t w = std::max<int64_t>(0, std::min(rect.right, m.right) - std::max(rect.left, m.left));
        const int64_t h = std::max<int64_t>(0, std::min(rect.bottom, m.bottom) - std::max(rect.top, m.top));
        const int64_t area = w * h;
        const int64_t dx = std::max<int64_t>({m.left - cx, 0, cx - m.right});
        const int64_t dy = std::max<int64_t>({m.top - cy, 0, cy - m.bottom});
        const int64_t distance = dx * dx + dy * dy;
        if (area > best_area || (area == 0 && best_area == 0 && distance < best_distance)) {
            best = i;
            best_area = area;
            best_distance = distance;
        }
    }
    return best;
}

int DisplayRefreshRate(Window* window) {
    constexpr int kWithoutDisplay = 60;
    if (!g_started || IsHeadless()) return kWithoutDisplay;
    SDL_Window* native = Live(window) ? window->native : nullptr;
    const int index = native ? SDL_GetWindowDisplayIndex(native) : 0;
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &mode) != 0 || mode.refresh_rate <= 0)
        return kWithoutDisplay;
    return mode.refresh_rate;
}

int MonitorOfWindow(Window* window) {
    if (Live(window) && window->native) {
        const int index = SDL_GetWindowDisplayIndex(window->native);
        if (index >= 0) return index;
    }
    return MonitorNearest(GetWindowRect(window));
}

// ---- painting ---------------------------------------------------------------------------------------------

void InvalidateWindow(Window* window) {
    if (Live(window)) window->needs_paint = true;
}

void ValidateWindow(Window* window) {
    if (Live(window)) window->needs_paint = false;
}

bool NeedsPaint(Window* window) {
    return Live(window) && window->needs_paint && window->visible;
}

// ---- menu
// ----------------------------------------------------------------------------------------------------

void SetMenu(Window* window, Menu* menu) {
    if (Live(window)) window->menu = menu;
}

Menu* GetMenu(Window* window) {
    return Live(window) ? window->menu : nullptr;
}

// ---- cursor and text input
// ---------------------------------------------------------------------------------

void ShowSystemCursor(bool show) {
    if (g_started) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool GetCursorClientPos(Window* window, int32_t* x, int32_t* y) {
    if (!Live(window) || !window->native || !g_started) return false;
    int mx = 0, my = 0;
    if (g_unattended) {
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(window->native, &wx, &wy);
        mx = -wx;
        my = -wy;
    } else if (SDL_GetMouseFocus() == window->native) {
        SDL_GetMouseState(&mx, &my);
    } else {
        int wx = 0, wy = 0;
        SDL_GetGlobalMouseState(&mx, &my);
        SDL_GetWindowPosition(window->native, &wx, &wy);
        mx -= wx;
        my -= wy;
    }
    int32_t px = mx, py = my;
    detail::WindowToPicture(window, &px, &py);
    if (x) *x = px;
    if (y) *y = py;
    return true;
}

void CloseIme(Window*) {
    if (g_started) SDL_ClearComposition();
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
