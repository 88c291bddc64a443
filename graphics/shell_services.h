// What the engine core uses of the application shell: settings the shell keeps in
// globals, the skip-key stack of the scenes, and the few window services a scene
// core calls (the main window's activity, posting to it, the cursor kind and the
// system cursor's position).
//
// The shell installs its services in `shell_services` at start-up; while none are
// installed the core acts as if the main window were active and calls nothing.
// Tests install a fake. Main thread only.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace quenlow::app {

// An entry of the skip-key stack: a DirectInput key code (0 = none) and a pad button
// counted from 1 (0 or less = none). The last entry is the top.
struct skip_key_t {
    uint8_t key = 0;
    int8_t pad = 0;
};
inline std::vector<skip_key_t> skip_key_stack;

// "PauseWhileInactive": non-zero pauses the game while the main window is inactive.
inline int32_t pause_while_inactive = 0;
// On while the scenario's skip mode runs.
inline int32_t skip_mode = 0;
// Set when the main window has received its destroy message.
inline bool main_window_destroyed = false;

// WM_ACTIVATE and WM_COMMAND of the window procedure; 0x416 tells that settings may
// have changed; command 41020 opens the system menu.
inline constexpr uint32_t kMessageActivate = 0x0006;
inline constexpr uint32_t kMessageCommand = 0x0111;
inline constexpr uint32_t kMessageSettingsChanged = 0x416;
inline constexpr uint32_t kCommandSystemMenu = 41020;

class shell_services_i {
public:
    virtual ~shell_services_i() = default;
    // The active window is the game's main window.
    virtual bool IsMainWindowActive() const = 0;
    virtual bool IsMainWindow(void* hwnd) const = 0;
    virtual void PostMainWindowMessage(uint32_t msg, uintptr_t wparam, intptr_t lparam) = 0;
    // Selects the mouse cursor image (kind 4: re-apply the current kind at once).
    virtual void SetCursorKind(int32_t kind) = 0;
    // The system cursor in client pixels, and whether it lies within the viewport.
    virtual void GetClientCursor(float* x, float* y, bool* inside) const = 0;
    // A count of the cursor moves the game made itself (menus putting the pointer on
    // their cursor): a change means the last move was not the user's.
    virtual uint32_t CursorMovesByGame() const { return 0; }
    // The last characters typed in the main window (at most 79, oldest first), and
    // emptying them; the debug overlay reads words typed there.
    virtual const char* TypedKeys() const { return ""; }
    virtual void ClearTypedKeys() {}
    // Plays a sound effect by name (the debug overlay's switch sounds).
    virtual void PlaySoundEffect(const char* /*name*/, float /*volume*/) {}
    // Asks a question in a message box over the main window, captioned with the
    // program's title, while the game pauses; the text is Shift-JIS, the style a
    // message box style. The answer (6 Yes, 7 No, 2 Cancel); 0 when nothing can ask.
    virtual int AskQuestion(const char* /*text*/, uint32_t /*style*/) { return 0; }
    // The frame's top-level draw list, run after the balloons: an entry goes after every
    // entry of its priority or less; an unregistered entry is dropped by the next run.
    virtual void RegisterToplevelDraw(int32_t /*priority*/, void (* /*callback*/)(void* user),
                                      void* /*user*/) {}
    virtual void UnregisterToplevelDraw(void (* /*callback*/)(void* user), void* /*user*/) {}
    // The frame loop's coming frames start with a fresh clock, at least `count` of them
    // (a figure's fade then starts from its first frame, not from the time its loading
    // took).
    virtual void RaiseForcedFrames(int32_t /*count*/) {}
    // The frame skip request: `draw` ends the next frame that reaches its drawing
    // without drawing or showing it, `again` runs one further frame at once; each half
    // clears itself. A negative value leaves that half as it is.
    virtual void SetFrameSkip(int32_t /*draw*/, int32_t /*again*/) {}
    // The drawing half of the request, still pending.
    virtual int32_t FrameSkip() const { return 0; }
};

inline shell_services_i* shell_services = nullptr;

// Whether the typed keys end with the word, ASCII case ignored; an empty word or one
// longer than what was typed never does.
inline bool TypedKeysEndWith(std::string_view word) {
    const char* typed = shell_services ? shell_services->TypedKeys() : "";
    const size_t length = std::strlen(typed), n = word.size();
    if (n == 0 || n > length) return false;
    const char* tail = typed + (length - n);
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) !=
            std::tolower(static_cast<unsigned char>(word[i])))
            return false;
    return true;
}

}  // namespace quenlow::app
