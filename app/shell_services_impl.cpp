// The shell's answers to the engine core (shell_services.h).
#include "app/shell_services_impl.h"

#include <algorithm>

#include "app/cursor.h"
#include "app/frame.h"
#include "app/input_link.h"
#include "app/main_window.h"
#include "app/shell_state.h"
#include "engine/script/text_input_request.h"
#include "graphics/shell_services.h"
#include "olib/module_info.h"
#include "platform/window/cursor.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"
#include "sound/sound_cache.h"

namespace quenlow::app {

namespace {

namespace pw = platform::window;

// Holds no state of its own: the methods pass calls on to the window, input and sound functions or
// work on g_shell, so one object is enough.
class shell_services_t final : public shell_services_i {
public:
    bool IsMainWindowActive() const override { return pw::IsActive(g_main_window); }
    // A null handle is refused first; otherwise it would match while there is no main window.
    bool IsMainWindow(void* hwnd) const override { return hwnd && hwnd == g_main_window; }
    void PostMainWindowMessage(uint32_t msg, uintptr_t wparam, intptr_t lparam) override {
        pw::PostMessage(g_main_window, msg, wparam, lparam);
    }
    void SetCursorKind(int32_t kind) override { app::SetCursorKind(kind); }
    void GetClientCursor(float* x, float* y, bool* inside) const override {
        int32_t cx = 0, cy = 0;
        const bool known = pw::GetCursorClientPos(g_main_window, &cx, &cy);
        // Points at the centre of the pixel: column 10 becomes 10.5.
        const float fx = static_cast<float>(cx) + 0.5f, fy = static_cast<float>(cy) + 0.5f;
        if (x) *x = fx;
        if (y) *y = fy;
        // The right and bottom edges of the letterbox are outside, and an unknown position never
        // counts as inside. The integer position is compared, not the one moved by half a pixel.
        if (inside)
            *inside = known && cx >= g_letterbox.left && cx < g_letterbox.right && cy >= g_letterbox.top &&
                      cy < g_letterbox.bottom;
    }
    uint32_t CursorMovesByGame() const override { return pw::CursorMovesByProgram(); }
    const char* TypedKeys() const override { return app::TypedKeys(); }
    void ClearTypedKeys() override { TestTypedWord(nullptr); }
    void PlaySoundEffect(const char* name, float volume) override { sound::play(name, volume, 0.0f); }
    int AskQuestion(const char* text, uint32_t style) override {
        return AskInDialogMode(g_main_window, text ? text : "", GetFileDescription(), style);
    }
    void RegisterToplevelDraw(int32_t priority, void (*callback)(void*), void* user) override {
        // The priority comes first in the interface but last in the shell's function.
        app::RegisterToplevelDraw(callback, user, priority);
    }
    void UnregisterToplevelDraw(void (*callback)(void*), void* user) override {
        app::UnregisterToplevelDraw(callback, user);
    }
    // A request can only raise the count: with 5 frames pending, asking for 2 leaves 5.
    void RaiseForcedFrames(int32_t count) override { g_shell.forcedFrames = std::max(g_shell.forcedFrames, count); }
    void SetFrameSkip(int32_t draw, int32_t again) override {
        // A negative argument leaves its field as it is, so a caller can set one without the
        // other.
        if (draw >= 0) g_shell.skipDraw = draw;
        if (again >= 0) g_shell.frameAgain = again;
    }
    int32_t FrameSkip() const override { return g_shell.skipDraw; }
};

// Created at the first call and the same object ever after, which lets RemoveShellServices
// recognise it by address.
shell_services_t& Services() {
    static shell_services_t services;
    return services;
}

}  // namespace

void InstallShellServices() {
    shell_services = &Services();
    namespace hooks = script::text_input_hooks;
    // The request is posted to the main window's queue, with its id as the first parameter, rather
    // than handled inside the hook.
    hooks::post_request = [](uint32_t id) { pw::PostMessage(g_main_window, kMsgInputText, id, 0); };
    hooks::flush_keyboard_messages = [] { pw::RemoveKeyboardMessages(nullptr); };
    hooks::refresh_input_devices = [] { RefreshInput(); };
}

void RemoveShellServices() {
    // Cleared only while it still points at this object, so that another implementation installed
    // since stays in place. The hooks below are cleared without such a test.
    if (shell_services == &Services()) shell_services = nullptr;
    namespace hooks = script::text_input_hooks;
    hooks::post_request = nullptr;
    hooks::flush_keyboard_messages = nullptr;
    hooks::refresh_input_devices = nullptr;
}

}  // namespace quenlow::app
