/*
 * Feeds the main thread's message loop. GetMessage and PeekMessage first pump SDL: Translate turns
 * native events into window messages, and Push appends them to the mutex-guarded deque that
 * PostMessage also fills. Next then hands out, in this order, posted messages, the quit request, a
 * paint request and a due timer; the last three are made on the spot when the loop asks.
 * DispatchMessage passes the result on to the window's or the timer's procedure. The deque and the
 * quit request are locked; timers, raw mouse reports and the session flag are not and belong to
 * the main thread.
 */
#include "platform/window/message_queue.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/input/sdl_events.h"
#include "platform/window/keys.h"
#include "platform/window/messages.h"
#include "platform/window/native_loss.h"
#include "platform/window/picture.h"
#include "platform/window/placement.h"
#include "platform/window/tray.h"
#include "platform/window/window_internal.h"
#include "platform/window/windowing.h"

namespace platform::window {

namespace {

// Main thread only, like the translation of native events.
bool g_session_ending = false;

using Clock = std::chrono::steady_clock;

// Window and id together are the key: SetTimer restarts the entry that has both, KillTimer removes
// it. A due timer stays in the list, and Next only moves its due time on.
struct Timer {
    Window* window;
    uintptr_t id;
    uint32_t interval_ms;
    Clock::time_point due;
    TimerProc procedure;
};

struct Queue {
    // Guards posted, quit and exit_code. It is not recursive, so nothing that ends in Push may run
    // while it is held.
    std::mutex mutex;
    std::condition_variable posted_cond;
    std::deque<Message> posted;
    bool quit = false;
    int exit_code = 0;
    std::vector<Timer> timers;  // main thread only
    uintptr_t next_thread_timer = 0x7F00;
    // Taken when TheQueue is first called, so the first use of the queue has to come from the
    // thread that runs the loop. PostMessage compares against it.
    std::thread::id main_thread = std::this_thread::get_id();
};

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

// Registered once, at the first call. Translate has no case for this type: the event serves only
// to end a wait in GetMessage.
uint32_t WakeEvent() {
    static const uint32_t type = SDL_RegisterEvents(1);
    return type;
}

// Cut to 32 bits, so it wraps after 2^32 ms, about 49.7 days. Compare two times by unsigned
// subtraction, not by which is larger.
uint32_t NowMs() {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

void Push(Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    q.posted.push_back({window, message, wparam, lparam});
}

// The buttons come from the caller's mask, but Shift and Ctrl are read as they are now, not as
// they were when the event arose.
uintptr_t MouseKeys(uint32_t buttons) {
    uintptr_t keys = 0;
    if (buttons & SDL_BUTTON_LMASK) keys |= kMkLButton;
    if (buttons & SDL_BUTTON_RMASK) keys |= kMkRButton;
    if (buttons & SDL_BUTTON_MMASK) keys |= kMkMButton;
    const SDL_Keymod mod = SDL_GetModState();
    if (mod & KMOD_SHIFT) keys |= kMkShift;
    if (mod & KMOD_CTRL) keys |= kMkControl;
    return keys;
}

// Code points of UTF-8 text.
std::vector<uint32_t> CodePoints(const char* text) {
    std::vector<uint32_t> out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        uint32_t c = *p;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        // Strips the length bits of the lead byte: 0x1F, 0x0F or 0x07 is kept for 1, 2 or 3
        // following bytes. For C3 A9, C3 leaves 3, and (3 << 6) | 0x29 gives 0xE9.
        if (extra) c &= 0x3Fu >> extra;
        ++p;
        // Stops at the first byte that is not a continuation. The closing zero is none either, so
        // a sequence cut short does not read past the end of the text.
        for (; extra > 0 && (*p & 0xC0) == 0x80; --extra, ++p) c = (c << 6) | (*p & 0x3F);
        out.push_back(c);
    }
    return out;
}

// Raw mouse reports waiting for their kWmInput message, by handle.
struct RawReports {
    std::map<intptr_t, input::raw_mouse_report_t> pending;
    intptr_t next = 1;
};

RawReports& Reports() {
    static RawReports reports;
    return reports;
}

// Every mouse event is also a raw report of the mouse, for the input object.
void PostRawMouse(const SDL_Event& e, uint32_t window_id) {
    Window* w = detail::WindowFromNativeId(window_id);
    input::raw_mouse_report_t report;
    if (!w || !input::RawMouseReportFromEvent(e, &report)) return;
    RawReports& reports = Reports();
    // Reports of a loop that stopped taking messages are dropped oldest first.
    constexpr size_t kMaxPending = 4096;
    // Handles only grow and the map is ordered by them, so begin() is the oldest report. Its
    // kWmInput message stays queued; TakeRawMouseReport then returns false for that handle.
    if (reports.pending.size() >= kMaxPending) reports.pending.erase(reports.pending.begin());
    const intptr_t handle = reports.next++;
    reports.pending.emplace(handle, report);
    Push(w, kWmInput, 0, handle);
}

// The pointer's and the keyboard's events: a person's input.
bool PersonEvent(const SDL_Event& e) {
    return e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP ||
           e.type == SDL_MOUSEWHEEL || e.type == SDL_KEYDOWN || e.type == SDL_KEYUP ||
           e.type == SDL_TEXTINPUT;
}

// Runs the filters first, and their order matters: window-system events are used up by
// NoteNativeEvent, a person's input is dropped when unattended before the overlay can see it, and
// what the overlay takes reaches no window. Events for a window that is not ours are dropped
// further down.
void Translate(const SDL_Event& e) {
    if (detail::NoteNativeEvent(e)) return;
    if (Unattended() && PersonEvent(e)) return;
    if (detail::Overlay().takes_event && detail::Overlay().takes_event(e)) return;
    // The raw report is queued before the ordinary mouse message of the same event, so a window
    // gets kWmInput first and then, say, kWmMouseMove.
    switch (e.type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            PostRawMouse(e, e.type == SDL_MOUSEMOTION ? e.motion.windowID : e.button.windowID);
            break;
        case SDL_MOUSEWHEEL:
            PostRawMouse(e, e.wheel.windowID);
            break;
        default:
            break;
    }
    switch (e.type) {
        case SDL_WINDOWEVENT: {
            Window* w = detail::WindowFromNativeId(e.window.windowID);
            if (!w) return;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    detail::NoteFocus(w, true);
                    Push(w, kWmActivateApp, 1, 0);
                    Push(w, kWmActivate, kWaActive, 0);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    detail::NoteFocus(w, false);
                    // The reverse of the order on gaining focus: the window is deactivated first,
                    // then the application.
                    Push(w, kWmActivate, kWaInactive, 0);
                    Push(w, kWmActivateApp, 0, 0);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    w->minimized = true;
                    Push(w, kWmSize, kSizeMinimized, 0);
                    break;
                case SDL_WINDOWEVENT_RESTORED: {
                    // Read before the flag is cleared: a restore of a window that was not
                    // minimised asks for a repaint but sends no kWmSize. A client area of 1280 by
                    // 720 is packed as 0x02D00500.
                    const bool was_minimized = w->minimized;
                    w->minimized = false;
                    w->needs_paint = true;
                    if (was_minimized) {
                        const Rect r = GetClientRect(w);
                        Push(w, kWmSize, kSizeRestored, MakePointLParam(r.width(), r.height()));
                    }
                    break;
                }
                case SDL_WINDOWEVENT_EXPOSED:
                    w->needs_paint = true;
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                    w->visible = true;
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    Push(w, kWmClose, 0, 0);
                    break;
                default:
                    break;
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // The repeats and the release of a key a box or a menu took are theirs too.
            if (!input::NoteKeyEvent(e)) break;
            Window* w = detail::WindowFromNativeId(e.key.windowID);
            input::key_message_t key;
            if (w && input::KeyMessageFromEvent(e, &key)) Push(w, key.message, key.wparam, key.lparam);
            break;
        }
        case SDL_TEXTINPUT: {
            Window* w = detail::WindowFromNativeId(e.text.windowID);
            if (!w) return;
            // One message per code point, with no split into surrogates: a character above 0xFFFF
            // arrives as a single kWmChar.
            for (uint32_t c : CodePoints(e.text.text)) Push(w, kWmChar, c, 1);
            break;
        }
        case SDL_MOUSEMOTION: {
            Window* w = detail::WindowFromNativeId(e.motion.windowID);
            if (!w) return;
            int32_t x = e.motion.x, y = e.motion.y;
            detail::WindowToPicture(w, &x, &y);
            Push(w, kWmMouseMove, MouseKeys(e.motion.state), MakePointLParam(x, y));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            Window* w = detail::WindowFromNativeId(e.button.windowID);
            if (!w) return;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            uint32_t message = 0;
            switch (e.button.button) {
                case SDL_BUTTON_LEFT:
                    message = down ? kWmLButtonDown : kWmLButtonUp;
                    break;
                case SDL_BUTTON_RIGHT:
                    message = down ? kWmRButtonDown : kWmRButtonUp;
                    break;
                case SDL_BUTTON_MIDDLE:
                    message = down ? kWmMButtonDown : kWmMButtonUp;
                    break;
                default:
                    // Other buttons have no message of their own here; their raw report has
                    // already been queued above.
                    return;
            }
            int32_t x = e.button.x, y = e.button.y;
            detail::WindowToPicture(w, &x, &y);
            // A button event carries no mask of the buttons held, unlike a motion event, so the
            // mask is asked from SDL at this moment.
            Push(w, message, MouseKeys(SDL_GetMouseState(nullptr, nullptr)), MakePointLParam(x, y));
            break;
        }
        case SDL_MOUSEWHEEL: {
            Window* w = detail::WindowFromNativeId(e.wheel.windowID);
            if (!w) return;
            int x = 0, y = 0;
            // Wheel messages carry desktop coordinates, not the picture coordinates that
            // WindowToPicture gives the other mouse messages.
            SDL_GetGlobalMouseState(&x, &y);
            // One wheel step counts 120. The clamp keeps the value within the signed 16 bits of
            // the high word: y = -2 gives -240, stored as 0xFF10.
            const int delta = std::clamp(e.wheel.y * 120, -32768, 32767);
            Push(w, kWmMouseWheel,
                 MakeWParam(static_cast<uint16_t>(MouseKeys(SDL_GetMouseState(nullptr, nullptr))),
                            static_cast<uint16_t>(static_cast<int16_t>(delta))),
                 MakePointLParam(x, y));
            break;
        }
        case SDL_QUIT:
            detail::EndSession();
            break;
        default:
            break;
    }
}

void PumpNative() {
    if (!WindowingStarted()) return;
    SDL_Event e;
    while (detail::PollNativeEvent(&e)) Translate(e);
    detail::KeepRegainedFramesOnFreeArea();
    // Comes after the polling, because Translate is where a destroyed window is marked lost; its
    // kWmClose is then queued in the same pump.
    detail::PostLossCloses();
    detail::PumpTrayIcons();
}

// The next thing the loop would take, without pumping.
bool Next(Message* out, bool remove) {
    Queue& q = TheQueue();
    {
        std::lock_guard lock(q.mutex);
        while (!q.posted.empty()) {
            Message m = q.posted.front();
            if (m.window && !IsWindow(m.window)) {
                q.posted.pop_front();  // its window went meanwhile
                continue;
            }
            if (remove) q.posted.pop_front();
            if (out) *out = m;
            return true;
        }
        if (q.quit) {
            if (out) *out = {nullptr, kWmQuit, static_cast<uintptr_t>(q.exit_code), 0};
            // The request is used up by whoever takes it. A nested loop that takes kWmQuit must
            // call PostQuitMessage again if the outer loop is to end too.
            if (remove) q.quit = false;
            return true;
        }
    }
    // Taking a paint message changes nothing here: it comes back on each call for as long as
    // NeedsPaint says so, and timers wait behind it.
    for (const auto& w : detail::Windows()) {
        if (w->alive && NeedsPaint(w.get())) {
            if (out) *out = {w.get(), kWmPaint, 0, 0};
            return true;
        }
    }
    const Clock::time_point now = Clock::now();
    for (Timer& t : q.timers) {
        if (t.due > now) continue;
        if (out) *out = {t.window, kWmTimer, t.id, reinterpret_cast<intptr_t>(t.procedure)};
        // Counted from now, not from the old due time, so missed ticks merge into one. A 100 ms
        // timer due at 1000 but taken at 1350 is next due at 1450.
        if (remove) t.due = now + std::chrono::milliseconds(t.interval_ms);
        return true;
    }
    return false;
}

}  // namespace

namespace detail {

// TakeNewlyLost names each lost window once, so its record is sent one kWmClose from here however
// often the loop pumps.
void PostLossCloses() {
    for (SDL_Window* native : TakeNewlyLost())
        for (const auto& w : Windows())
            if (w->alive && w->native == native) Push(w.get(), kWmClose, 0, 0);
}

void EndSession() {
    // The session asks the program to end (SIGTERM, Ctrl+C, logging out): every
    // top-level window is asked to close, as its close box would, and is not asked twice.
    if (g_session_ending) return;
    g_session_ending = true;
    for (Window* w : TopLevelWindows()) Push(w, kWmClose, 0, 0);
}

// Messages name their window by address alone, so one left behind could reach a later window at
// the same address. Timers must go as well: Next hands them out without checking that their window
// is alive.
void ForgetWindowMessages(Window* window) {
    Queue& q = TheQueue();
    {
        std::lock_guard lock(q.mutex);
        std::erase_if(q.posted, [window](const Message& m) { return m.window == window; });
    }
    std::erase_if(q.timers, [window](const Timer& t) { return t.window == window; });
}

}  // namespace detail

// ---- posting and sending -------------------------------------------------------------------------

bool PostMessage(Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    Queue& q = TheQueue();
    if (std::this_thread::get_id() == q.main_thread) {
        if (window && !IsWindow(window)) return false;
        Push(window, message, wparam, lparam);
        return true;
    }
    // From another thread the window list is not looked at; a message to a window
    // that is gone by the time it is taken is dropped then.
    Push(window, message, wparam, lparam);
    // GetMessage waits in one of two ways: on this condition before windowing has started, on
    // SDL's events afterwards. The SDL event stays queued, so a post that falls between the loop's
    // look and its wait still ends the wait.
    q.posted_cond.notify_all();
    if (WindowingStarted()) {
        SDL_Event wake{};
        wake.type = WakeEvent();
        SDL_PushEvent(&wake);
    }
    return true;
}

// Goes past the queue and runs on the calling thread, so it overtakes everything already posted.
intptr_t SendMessage(Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    return CallWindowProcedure(window, message, wparam, lparam);
}

// Kept as a flag, not as a message, so that whatever is posted, even after this call, is still
// delivered first. A second call replaces the exit code.
void PostQuitMessage(int exit_code) {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    q.quit = true;
    q.exit_code = exit_code;
}

// ---- the loop --------------------------------------------------------------------------------------------

bool PeekMessage(Message* out, bool remove) {
    PumpNative();
    return Next(out, remove);
}

int GetMessage(Message* out) {
    if (!out) return -1;
    Queue& q = TheQueue();
    for (;;) {
        if (PeekMessage(out, true)) return out->message == kWmQuit ? 0 : 1;
        // Wait for the next event, at most until the next timer falls due.
        int wait_ms = 100;
        const Clock::time_point now = Clock::now();
        for (const Timer& t : q.timers) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t.due - now).count();
            // Lowers the wait to the nearest timer and never raises it: with 250 and 40 ms left it
            // goes 100, 100, 40. An overdue timer gives 0, which the waits below raise to 1.
            wait_ms = std::clamp(static_cast<int>(left), 0, wait_ms);
        }
        // Tray icons speak over a connection of their own, which wakes no wait here.
        if (detail::TrayIconsShown()) wait_ms = std::min(wait_ms, 30);
        if (WindowingStarted()) {
            detail::WaitNativeEvent(std::max(1, wait_ms));
        } else {
            std::unique_lock lock(q.mutex);
            q.posted_cond.wait_for(lock, std::chrono::milliseconds(std::max(1, wait_ms)),
                                   [&q] { return !q.posted.empty() || q.quit; });
        }
    }
}

intptr_t DispatchMessage(const Message& message) {
    // Next puts the timer's procedure into lParam; zero means there is none, and the message goes
    // to the window like any other.
    if (message.message == kWmTimer && message.lparam != 0) {
        auto procedure = reinterpret_cast<TimerProc>(message.lparam);
        procedure(message.window, kWmTimer, message.wparam, NowMs());
        return 0;
    }
    if (!message.window) return 0;
    return CallWindowProcedure(message.window, message.message, message.wparam, message.lparam);
}

bool TakeRawMouseReport(intptr_t handle, input::raw_mouse_report_t* report) {
    auto& pending = Reports().pending;
    auto it = pending.find(handle);
    if (it == pending.end()) return false;
    // A null `report` still uses up the entry, which throws the report away.
    if (report) *report = it->second;
    pending.erase(it);
    return true;
}

void RemoveKeyboardMessages(Window* window) {
    // Pumped first, so that keys SDL still holds are dropped too. It has to happen before the lock
    // is taken, since Translate locks the same mutex through Push.
    PumpNative();
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    std::erase_if(q.posted, [window](const Message& m) {
        return (!window || m.window == window) && m.message >= kWmKeyDown &&
               m.message <= 0x0109;  // up to the Unicode character
    });
}

bool SessionEnding() {
    return g_session_ending;
}

// The counters for raw report handles and thread timer ids run on, so a handle or id kept from
// before the reset does not match a newer one.
void ResetMessageQueue() {
    g_session_ending = false;
    Reports().pending.clear();
    Queue& q = TheQueue();
    {
        std::lock_guard lock(q.mutex);
        q.posted.clear();
        q.quit = false;
        q.exit_code = 0;
    }
    q.timers.clear();
}

// ---- timers --------------------------------------------------------------------------------------------

uintptr_t SetTimer(Window* window, uintptr_t id, uint32_t interval_ms, TimerProc procedure) {
    if (window && !IsWindow(window)) return 0;
    Queue& q = TheQueue();
    // The counter is raised before use, so the first id is 0x7F01, and the search below finds no
    // match for a timer without a window.
    if (!window) id = ++q.next_thread_timer;
    const Clock::time_point due = Clock::now() + std::chrono::milliseconds(interval_ms);
    for (Timer& t : q.timers) {
        if (t.window == window && t.id == id) {
            t = {window, id, interval_ms, due, procedure};
            return id;
        }
    }
    q.timers.push_back({window, id, interval_ms, due, procedure});
    return id;
}

// Timer messages are made only when Next finds one due, so no tick of this timer is left waiting
// in the deque. False when nothing matched.
bool KillTimer(Window* window, uintptr_t id) {
    Queue& q = TheQueue();
    const size_t before = q.timers.size();
    std::erase_if(q.timers, [&](const Timer& t) { return t.window == window && t.id == id; });
    return q.timers.size() != before;
}

// ---- accelerators ----------------------------------------------------------------------------------

bool TranslateAccelerator(Window* window, std::span<const Accelerator> table, const Message& message) {
    if (message.message != kWmKeyDown && message.message != kWmSysKeyDown) return false;
    if (!IsWindow(window)) return false;
    // Alt as the key message has it (its context bit): the keys' state now may be
    // later than the message, when a slow frame reads a whole burst of keys at once.
    const bool shift = IsKeyHeld(kVkShift), control = IsKeyHeld(kVkControl);
    const bool alt = (static_cast<uint32_t>(message.lparam) & (1u << 29)) != 0;
    for (const Accelerator& a : table) {
        if (!(a.flags & kAccelVirtKey) || a.key != message.wparam) continue;
        // Modifiers must match exactly: Ctrl+Shift+S does not set off an entry for Ctrl+S. The
        // first matching entry wins.
        if (((a.flags & kAccelShift) != 0) != shift || ((a.flags & kAccelControl) != 0) != control ||
            ((a.flags & kAccelAlt) != 0) != alt)
            continue;
        // Runs the command before returning, so the window may already be gone when the caller
        // sees true.
        SendMessage(window, kWmCommand, MakeWParam(a.command, 1), 0);
        return true;
    }
    return false;
}

}  // namespace platform::window
