#include "scenario/windows/script_window.h"

#include <algorithm>
#include <cstring>

#include "graphics/di_application.h"
#include "graphics/input_state.h"

namespace quenlow::scenario {

namespace script_window_local {

// DirectInput keys in the order the windows scan them.
constexpr uint32_t kKeyUp = 0xC8, kKeyPad8 = 0x48, kKeyDown = 0xD0, kKeyPad2 = 0x50, kKeyReturn = 0x1C,
                   kKeyPadEnter = 0x9C, kKeyEscape = 0x01, kKeyBackspace = 0x0E, kKeySpace = 0x39;
enum class key_t { none, up, down, decide, cancel };

struct windows_state_t {
    std::vector<ScriptWindow*> list;
    ScriptWindow* active = nullptr;
    bool key_hold = false;
    key_t last_key = key_t::none;
    double repeat_timer = 0.0;
};

windows_state_t& Windows() {
    static windows_state_t state;
    return state;
}

key_t FrameKey(const DIApplicationState& in) {
    if (in.key_down(kKeyUp) || in.key_down(kKeyPad8)) return key_t::up;
    if (in.key_down(kKeyDown) || in.key_down(kKeyPad2)) return key_t::down;
    if (in.key_triggered(kKeyReturn) || in.key_triggered(kKeyPadEnter)) return key_t::decide;
    if (in.key_triggered(kKeyEscape) || in.key_triggered(kKeyBackspace) || in.key_triggered(kKeySpace))
        return key_t::cancel;
    return key_t::none;
}

bool Disabled(const ScriptWindow& w, int32_t index) {
    return (w.entries[static_cast<size_t>(index)].flags & ScriptWindow::kEntryDisabled) != 0;
}

}  // namespace script_window_local

std::array<int32_t, 16> ParseFrameLayout(const std::string& bytes) {
    std::array<int32_t, 16> values{};
    if (bytes.size() == 64) std::memcpy(values.data(), bytes.data(), 64);
    return values;
}

ScriptWindow::ScriptWindow() {
    script_window_local::Windows().list.push_back(this);
}

ScriptWindow::~ScriptWindow() {
    auto& list = script_window_local::Windows().list;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    CallCallback(20, 0);
    Deactivate();
}

bool ScriptWindow::Open(int32_t height, int32_t visible, callback_t callback, void* user,
                        uint32_t open_flags) {
    flags = open_flags | kKeyMoved;
    item_height = height > 0 ? height : 30;
    visible_height = visible;
    callback_ = callback;
    user_ = user;
    if (!(flags & (kInactive | kHidden | 0x800u | kSuppressed)))
        script_window_local::Windows().key_hold = true;
    return CallCallback(0, 0) == 0;
}

int32_t ScriptWindow::AddEntry(const CMenuEntry& entry) {
    entries.push_back(entry);
    entries.back().height = item_height;
    content_height += item_height;
    return static_cast<int32_t>(entries.size()) - 1;
}

int32_t ScriptWindow::CallCallback(int32_t code, intptr_t parameter) {
    return callback_ ? callback_(this, code, parameter, user_) : 0;
}

int32_t ScriptWindow::VisibleHeight() const {
    return std::min(visible_height, content_height);
}

void ScriptWindow::ScrollToCursor() {
    const int32_t visible = VisibleHeight();
    scroll = std::min(scroll, cursor * item_height);
    scroll = std::max(scroll, (cursor + 1) * item_height - visible);
    if (content_height <= visible_height && scroll >= item_height) scroll = 0;
}

void ScriptWindow::MoveCursor(int32_t delta) {
    using script_window_local::Disabled;
    if (flags & (kInactive | kSuppressed)) return;
    const auto n = static_cast<int32_t>(entries.size());
    if (n == 0) {
        cursor = 0;
        return;
    }
    const int32_t old = cursor;
    int32_t c = cursor + delta;
    c = (flags & kWrap) ? ((c % n) + n) % n : std::clamp(c, 0, n - 1);
    if (Disabled(*this, c)) {
        // Past disabled entries in the direction of the move; at an end a wrapping
        // single step goes on from the other end once, otherwise the search turns.
        int32_t dir = delta < 0 ? -1 : 1;
        const int32_t start = c;
        bool wrapped = false, turned = false;
        for (int32_t i = c;;) {
            i += dir;
            if (i < 0 || i >= n) {
                if ((flags & kWrap) && (delta == 1 || delta == -1) && !wrapped) {
                    wrapped = true;
                    i = i < 0 ? n - 1 : 0;
                } else if (!turned) {
                    turned = true;
                    dir = -dir;
                    i = start;
                    continue;
                } else {
                    c = old;
                    break;
                }
            }
            if (i == old || !Disabled(*this, i)) {
                c = i;
                break;
            }
        }
    }
    cursor = c;
    ScrollToCursor();
    if (cursor != old) CallCallback(14, cursor);
}

void ScriptWindow::Activate() {
    auto& s = script_window_local::Windows();
    if (s.active == this) return;
    if (s.active && s.active->CallCallback(21, reinterpret_cast<intptr_t>(this)) == 0)
        s.active->CallCallback(14, -1);
    s.active = this;
    if (CallCallback(22, cursor) == 0) CallCallback(14, cursor);
    s.repeat_timer = 0.0;
    flags |= kKeyMoved;
}

void ScriptWindow::Deactivate() {
    auto& s = script_window_local::Windows();
    if (s.active != this) return;
    s.active = nullptr;
    for (auto it = s.list.rbegin(); it != s.list.rend(); ++it) {
        ScriptWindow* w = *it;
        if (w != this && !w->entries.empty() && !(w->flags & (kInactive | kHidden | kSuppressed))) {
            w->Activate();
            break;
        }
    }
}

std::vector<ScriptWindow*>& ScriptWindow::All() {
    return script_window_local::Windows().list;
}

ScriptWindow* ScriptWindow::Active() {
    return script_window_local::Windows().active;
}

void ScriptWindow::ResetInput() {
    auto& s = script_window_local::Windows();
    s.key_hold = false;
    s.last_key = script_window_local::key_t::none;
    s.repeat_timer = 0.0;
}

void ScriptWindow::UpdateAll(double step) {
    using namespace script_window_local;
    windows_state_t& s = Windows();
    ScriptWindow* w = s.active;
    const DIApplicationState* in = DIApplication::current ? DIApplication::current->DeviceState() : nullptr;
    if (!w || !in) return;
    const key_t key = FrameKey(*in);
    if (key == key_t::none) {
        s.key_hold = false;
        s.last_key = key_t::none;
        return;
    }
    if (s.key_hold) return;
    // A key held since the last frame acts again after the delay, then every period.
    if (key == s.last_key) {
        if (key == key_t::decide) return;
        s.repeat_timer -= step;
        if (s.repeat_timer > 0.0) return;
        s.repeat_timer += in->repeat_interval;
    } else {
        s.last_key = key;
        s.repeat_timer = in->repeat_delay;
    }
    const bool suppressed = (w->flags & kSuppressed) != 0;
    switch (key) {
        case key_t::cancel:
            if (!suppressed) w->CallCallback(2, w->cursor);
            break;
        case key_t::decide:
            if (!suppressed && w->cursor < static_cast<int32_t>(w->entries.size()) &&
                !(w->entries[static_cast<size_t>(w->cursor)].flags & (kEntryDisabled | kEntryNoReturn)))
                w->CallCallback(1, w->cursor);
            break;
        case key_t::up:
        case key_t::down: {
            const int32_t delta = key == key_t::up ? -1 : 1;
            if (w->CallCallback(key == key_t::up ? 9 : 10, w->cursor) != 0) break;
            const int32_t before = w->cursor;
            w->MoveCursor(delta);
            // At an end the list scrolls instead (a heading above comes back into view).
            if (w->cursor == before) {
                const int32_t limit = std::max(0, w->content_height - w->VisibleHeight());
                w->scroll = std::clamp(w->scroll + delta * w->item_height, 0, limit);
            }
            w->flags |= kKeyMoved;
            break;
        }
        case key_t::none:
            break;
    }
}

bool AreAllScriptWindowsHidden() {
    for (const ScriptWindow* w : ScriptWindow::All())
        if (!(w->flags & ScriptWindow::kHidden)) return false;
    return true;
}

}  // namespace quenlow::scenario
