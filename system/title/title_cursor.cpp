// The title's keyboard cursor, the pointer it moves and the translation of pad,
// wheel and extra mouse buttons into window messages.
#include "system/title/title_cursor.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "graphics/di_application.h"
#include "graphics/input_direction.h"
#include "graphics/input_state.h"
#include "graphics/shell_services.h"
#include "menu/menu2.h"
#include "olib/registry_settings.h"
#include "platform/input/key_codes.h"
#include "system/title/title_cursor_links.h"
#include "system/title/title_state.h"

namespace quenlow::system::title {

namespace title_cursor_local {

// Where the title last moved the pointer, and the real pointer as it read then: the
// virtual pointer stands in while the real one stays where the move left it.
struct virtual_pointer_t {
    bool active = false;
    int32_t x = 0, y = 0;
    // False when the real pointer couldn't be read at the move; the first successful reading
    // elsewhere than the virtual spot then takes over.
    bool had_real = false;
    int32_t real_x = 0, real_y = 0;
};
virtual_pointer_t g_virtual;
// The pointer as the title last read or set it.
struct last_pointer_t {
    // While false there is no place to hold the pointer at, so a glide is not masked.
    bool known = false;
    int32_t x = 0, y = 0;
};
last_pointer_t g_last;

// Leaves the outputs alone on failure. Fractions are cut towards zero, and whether the cursor is
// inside the window is not considered.
bool ReadRealPointer(int32_t* x, int32_t* y) {
    if (!app::shell_services) return false;
    float fx = 0.0f, fy = 0.0f;
    bool inside = false;
    app::shell_services->GetClientCursor(&fx, &fy, &inside);
    *x = static_cast<int32_t>(fx);
    *y = static_cast<int32_t>(fy);
    return true;
}

// The functions look the services up at each call, so the window may be made before they exist;
// until then posting and moving do nothing.
title_window_t DefaultWindow() {
    title_window_t w;
    w.post = [](uint32_t message, uintptr_t wparam, intptr_t lparam) {
        if (app::shell_services) app::shell_services->PostMainWindowMessage(message, wparam, lparam);
    };
    w.read_pointer = ReadRealPointer;
    w.set_pointer = [](int32_t x, int32_t y) {
        if (menu2::pointer::set_at_once) menu2::pointer::set_at_once(x, y);
    };
    w.glide_pending = [] { return menu2::pointer::glide_pending && menu2::pointer::glide_pending(); };
    return w;
}

// Packs client coordinates as a mouse message's position.
intptr_t PackPosition(int32_t x, int32_t y) {
    // Masking to 16 bits keeps a negative x out of the high word: (-1, 2) packs to 0x0002FFFF.
    return static_cast<intptr_t>((static_cast<uint32_t>(y) & 0xFFFF) << 16 |
                                 (static_cast<uint32_t>(x) & 0xFFFF));
}

// Passes no position, so a caller that wants an item clicked moves the pointer there first, as
// OnKey does for hot keys.
void PostClick(bool left) {
    PostTitleMessage(left ? kTitleLeftDown : kTitleRightDown);
    PostTitleMessage(left ? kTitleLeftUp : kTitleRightUp);
}

}  // namespace title_cursor_local

title_window_t& TitleWindow() {
    static title_window_t window = title_cursor_local::DefaultWindow();
    return window;
}

// Also forgets the pointer state and the repeat timers, so nothing carries over from earlier
// input.
void ResetTitleWindow() {
    TitleWindow() = title_cursor_local::DefaultWindow();
    title_cursor_local::g_virtual = {};
    title_cursor_local::g_last = {};
    TitleDirectionRepeat() = {};
}

// Tries three sources in order: a glide freezes the last known place, an active virtual pointer
// answers next, and the real one comes last. False leaves the outputs and the last known place
// unchanged.
bool ReadTitlePointer(int32_t* x, int32_t* y) {
    using title_cursor_local::g_last;
    using title_cursor_local::g_virtual;
    int32_t rx = 0, ry = 0;
    const bool real = TitleWindow().read_pointer && TitleWindow().read_pointer(&rx, &ry);
    if (real && g_last.known && TitleWindow().glide_pending && TitleWindow().glide_pending()) {
        // A menu's glide moves the real pointer, not the player: the title's pointer
        // stays where it stood, and after the glide until the real one moves again.
        if (!g_virtual.active) g_virtual = {true, g_last.x, g_last.y, true, rx, ry};
        // Recorded again at each read during the glide. If the title stood at (100, 50) and the
        // last such read saw (400, 300), the answer stays (100, 50) until the real pointer reads
        // something other than (400, 300).
        g_virtual.had_real = true;
        g_virtual.real_x = rx;
        g_virtual.real_y = ry;
    }
    // A real pointer that lands exactly on the virtual spot does not end the virtual one; both
    // name the same point, so the answer is the same.
    if (g_virtual.active) {
        // The real pointer moved since the title's move: it holds again.
        if (real && (!g_virtual.had_real || rx != g_virtual.real_x || ry != g_virtual.real_y) &&
            !(rx == g_virtual.x && ry == g_virtual.y))
            g_virtual.active = false;
        else {
            *x = g_virtual.x;
            *y = g_virtual.y;
            g_last = {true, *x, *y};
            return true;
        }
    }
    if (!real) return false;
    *x = rx;
    *y = ry;
    g_last = {true, rx, ry};
    return true;
}

// Sets first and then reads back to see whether the move took effect.
void SetTitlePointer(int32_t x, int32_t y) {
    using title_cursor_local::g_virtual;
    if (TitleWindow().set_pointer) TitleWindow().set_pointer(x, y);
    int32_t rx = 0, ry = 0;
    const bool real = TitleWindow().read_pointer && TitleWindow().read_pointer(&rx, &ry);
    // Where the move did not reach the real pointer, a virtual one stands in.
    g_virtual = {};
    // If the real pointer still reads (10, 10) after a move to (200, 100), reads give (200, 100)
    // until it leaves (10, 10).
    if (!real || rx != x || ry != y) g_virtual = {true, x, y, real, rx, ry};
    // Holds the requested place in either case, so a glide that starts next freezes the pointer
    // there.
    title_cursor_local::g_last = {true, x, y};
}

// Keeps the last known place, which a later glide still needs.
void ForgetVirtualTitlePointer() {
    title_cursor_local::g_virtual = {};
}

// The pointer moves before the message goes out, so whoever handles it and reads the pointer finds
// the new place.
void MoveTitlePointer(int32_t x, int32_t y) {
    SetTitlePointer(x, y);
    PostTitleMessage(kTitleMouseMove, 0, title_cursor_local::PackPosition(x, y));
}

void PostTitleMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (TitleWindow().post) TitleWindow().post(message, wparam, lparam);
}

// ---- the cursor -----------------------------------------------------------------------------------

bool CCursor::BuildLinks(const CTitleState& state) {
    entries.clear();
    for (const std::unique_ptr<CTitleItem>& item : state.items) {
        // Skipped items make the entry indices differ from those of state.items; the links and
        // OnKey count in entries.
        if (item->left_result == -1) continue;
        CursorEntry e;
        e.rect = item->screen;
        // Summed in 64 bits, since two large edges could overflow 32. Edges 10 and 21 give 15.
        e.centre_x = static_cast<int32_t>((int64_t{e.rect.left} + e.rect.right) / 2);
        e.centre_y = static_cast<int32_t>((int64_t{e.rect.top} + e.rect.bottom) / 2);
        // Lets Page Up and Page Down click these two items directly; 0 means no hot key.
        e.hot_key = item->left_result == 1001 ? kVkPrior : item->left_result == 1002 ? kVkNext : 0;
        entries.push_back(e);
    }
    // Needs the complete list, because OnKey uses the links as indices into it.
    LinkCursorEntries(entries, links_work_);
    return !entries.empty();
}

// Arms the start at the first item for one key press, valid while the pointer is still at this
// place.
void CCursor::StartFromFirst(int32_t x, int32_t y) {
    from_first_ = true;
    start_x_ = x;
    start_y_ = y;
}

// True means the key was used. Hot keys are tried first, then the two click keys, then the four
// directions.
bool CCursor::OnKey(int32_t x, int32_t y, uint32_t key) {
    if (entries.empty()) return false;
    // The exchange stands first so that it runs for any key: even one that does nothing here, or a
    // press after the pointer has moved, uses up the mark.
    const bool first = std::exchange(from_first_, false) && x == start_x_ && y == start_y_;
    for (const CursorEntry& e : entries)
        if (e.hot_key != 0 && e.hot_key == key) {
            // Move before click, so that the click falls on this item.
            MovePointerTo(e.rect);
            title_cursor_local::PostClick(true);
            return true;
        }
    // The position in keys is the meaning: 0 to 3 are directions, in the order of an entry's
    // links, 4 is the left click and 5 the right.
    const auto found = std::find(keys.begin(), keys.end(), key);
    if (found == keys.end()) return false;
    const size_t which = static_cast<size_t>(found - keys.begin());
    if (which == 4 || which == 5) {
        title_cursor_local::PostClick(which == 4);
        return true;
    }
    const int d = static_cast<int>(which);
    // From the item the pointer rests on (the lit one) to its neighbour; over none, a
    // title just shown starts at its first item.
    int32_t target = -1;
    // Where items overlap, the first in entry order wins. A link of -1 leaves the target open, and
    // the choice goes on below as if the pointer were over no item.
    for (const CursorEntry& e : entries)
        if (e.rect.contains(x, y)) {
            target = e.links[which];
            break;
        }
    if (target == -1 && first) target = 0;
    if (target == -1) {
        // Over no item: the nearest beyond the pointer that way, else the nearest at all.
        double best_beyond = 0.0, best_any = 0.0;
        int32_t beyond = -1, any = -1;
        for (size_t j = 0; j < entries.size(); ++j) {
            const CursorEntry& e = entries[j];
            // Without this an item under the pointer could be chosen as its own neighbour. If it
            // is the sole entry, no target remains and the key is not used.
            if (e.rect.contains(x, y)) continue;
            const double distance =
                CursorSquared(static_cast<double>(e.centre_x) - x, static_cast<double>(e.centre_y) - y);
            // The strict comparison keeps the earlier entry on a tie.
            if (any < 0 || distance < best_any) any = static_cast<int32_t>(j), best_any = distance;
            if (CursorBeyond(d, e.centre_x, e.centre_y, x, y) && (beyond < 0 || distance < best_beyond))
                beyond = static_cast<int32_t>(j), best_beyond = distance;
        }
        // If entry 1 is nearest but not in the key's direction, and entry 3 is farther but lies
        // that way, entry 3 is taken.
        target = beyond >= 0 ? beyond : any;
    }
    if (target < 0 || static_cast<size_t>(target) >= entries.size()) return false;
    MovePointerTo(entries[static_cast<size_t>(target)].rect);
    return true;
}

// Aims at the middle of the width and one above the bottom edge: left 100, right 300, bottom 80
// give (200, 79). The 64-bit sums and the lower limit keep extreme edges from wrapping.
void CCursor::MovePointerTo(const title_rect_t& rect) {
    const int32_t x = static_cast<int32_t>((int64_t{rect.left} + rect.right) / 2);
    const int32_t y =
        static_cast<int32_t>(int64_t{rect.bottom} - 1 < INT32_MIN ? INT32_MIN : int64_t{rect.bottom} - 1);
    MoveTitlePointer(x, y);
}

// ---- input translation --------------------------------------------------------------------------

direction_repeat_t& TitleDirectionRepeat() {
    // Outlives the single call, since delay and interval are counted across many of them.
    static direction_repeat_t repeat;
    return repeat;
}

namespace title_cursor_local {

// One axis of the direction reader: -1, 0 or +1 from the pad's axis (or a wheel
// movement), with the first-press delay and then the repeat interval.
int32_t ReadAxis(size_t axis, int32_t value, bool pad, int32_t threshold, int32_t wheel, double step,
                 const DIApplicationState& in) {
    // With a delay of 0.5, an interval of 0.25 and steps of 0.25, a held stick fires at once, is
    // silent for two calls, fires on the third and then on every second one. The call that brings
    // the countdown to zero still returns 0.
    direction_repeat_t& r = TitleDirectionRepeat();
    int32_t result = 0;
    if (wheel != 0) {
        // Each wheel notch moves at once.
        result = wheel < 0 ? -1 : 1;
        // Clears the wait as well, so a stick held after the wheel stops fires at once and starts
        // with the long delay.
        r.countdown[axis] = 0.0;
        r.first[axis] = true;
        return result;
    }
    if (r.countdown[axis] <= 0.0) {
        r.countdown[axis] = 0.0;
        if (pad && (value <= -threshold || value >= threshold)) {
            result = value < 0 ? -1 : 1;
            r.countdown[axis] = r.first[axis] ? in.repeat_delay : in.repeat_interval;
            r.first[axis] = false;
        } else {
            // Back in the middle: the next push counts as a first press again.
            r.first[axis] = true;
        }
    } else {
        // Runs on whether or not the stick is still held; a release is noticed only by a call that
        // finds the countdown at zero.
        r.countdown[axis] = std::max(0.0, r.countdown[axis] - step);
    }
    return result;
}

}  // namespace title_cursor_local

title_direction_t ReadDirectionRepeat(double step) {
    title_direction_t out;
    const DIApplicationState* in = DIApplication::current ? DIApplication::current->DeviceState() : nullptr;
    // Without a device state the result is no movement, and the repeat timers stay as they are.
    if (!in) return out;
    const bool pad = (in->devices & kInputPad) != 0;
    // Nine tenths of full travel: 900 for a maximum of 1000. The minimum of 1 keeps a centred
    // stick from counting as pushed when the maximum is 0.
    const int32_t threshold = std::max(1, in->pad_max * 9 / 10);
    // The wheel turns up (positive) to move up.
    int32_t wheel = 0;
    // Just the sign counts, so several notches within one call move one item.
    if (input_info::wheel_enable != 0 && in->mouse.wheel != 0) wheel = in->mouse.wheel > 0 ? -1 : 1;
    out.dx = title_cursor_local::ReadAxis(0, in->pad.joy.x, pad, threshold, 0, step, *in);
    out.dy = title_cursor_local::ReadAxis(1, in->pad.joy.y, pad, threshold, wheel, step, *in);
    // One direction per call: the vertical one stays if the stick leans further that way and the
    // wheel is still; a tie or a wheel movement leaves the horizontal one.
    if (out.dx != 0 && out.dy != 0) {
        // Widened first, because the lowest 32-bit value has no positive counterpart.
        const int64_t mx = std::abs(static_cast<int64_t>(in->pad.joy.x));
        const int64_t my = std::abs(static_cast<int64_t>(in->pad.joy.y));
        if (wheel == 0 && my > mx)
            out.dx = 0;
        else
            out.dy = 0;
    }
    return out;
}

void TranslateTitleInput(CTitleState& state, double step) {
    namespace dik = platform::input::dik;
    const DIApplicationState* in = DIApplication::current ? DIApplication::current->DeviceState() : nullptr;
    // Lowered once none of the listed buttons and keys is down, or when there is no device state.
    // The flag does not hold back the messages posted below.
    if (state.wait_for_release) {
        bool held = false;
        if (in) {
            for (uint32_t b = 0; b < 8; ++b) held = held || in->pad_down(b);
            for (uint32_t b : {0u, 1u, 3u, 4u}) held = held || in->mouse_down(b);
            for (uint32_t k : {dik::kNumpadEnter, dik::kBackspace, dik::kSpace})
                held = held || in->key_down(k);
        }
        if (!held) state.wait_for_release = false;
    }
    state.left_button_down = 0;
    state.right_button_down = 0;
    if (!in) return;
    // Pad buttons are numbered from 1; the state counts them from 0.
    const auto pad_pressed = [in](uint32_t button) { return in->pad_triggered(button - 1); };
    // Up now but down in the previous state, whose high bit marks a pressed button.
    const auto mouse_released = [in](uint32_t button) {
        return !in->mouse_down(button) && (in->previous_mouse.buttons[button] & 0x80) != 0;
    };
    // Key 0 counts as unset, and the upper limit keeps the index within the 256 keys.
    const uint32_t skip_key = GetKeyCustom(6);
    // The Control keys and the pad button count while held, the custom key just in the call where
    // it goes down. The pad index here counts from 0, unlike in pad_pressed.
    const bool fast = in->key_down(dik::kLeftControl) || in->key_down(dik::kRightControl) ||
                      (skip_key != 0 && skip_key < 256 && in->key_triggered(skip_key)) || in->pad_down(2);
    // A tenfold step shortens just the repeat wait: a delay of 0.5 passes in 0.05.
    const title_direction_t direction = ReadDirectionRepeat(fast ? step * 10.0 : step);
    // Directions leave as key presses, the form in which OnKey takes its keys; no key release is
    // posted for them.
    if (direction.dx != 0) PostTitleMessage(kTitleKeyDown, direction.dx < 0 ? kVkLeft : kVkRight);
    if (direction.dy != 0) PostTitleMessage(kTitleKeyDown, direction.dy < 0 ? kVkUp : kVkDown);
    if (in->mouse_triggered(0)) PostTitleMessage(kTitleLeftDown);
    if (mouse_released(0)) PostTitleMessage(kTitleLeftUp);
    if (in->mouse_triggered(1)) PostTitleMessage(kTitleRightDown);
    if (mouse_released(1)) PostTitleMessage(kTitleRightUp);
    // Joined by "or", so several of these pressed together still post a single message.
    if (pad_pressed(1) || pad_pressed(4) || in->key_triggered(dik::kNumpadEnter))
        PostTitleMessage(kTitleKeyDown, kVkReturn);
    if (pad_pressed(2) || pad_pressed(3) || in->key_triggered(dik::kBackspace) ||
        in->key_triggered(dik::kSpace))
        PostTitleMessage(kTitleKeyDown, kVkEscape);
    // Page Up and Page Down are the hot keys BuildLinks gives out, so these buttons can click such
    // items from wherever the pointer is.
    if (in->mouse_triggered(3) || pad_pressed(5) || pad_pressed(7)) PostTitleMessage(kTitleKeyDown, kVkPrior);
    if (in->mouse_triggered(4) || pad_pressed(6) || pad_pressed(8)) PostTitleMessage(kTitleKeyDown, kVkNext);
}

}  // namespace quenlow::system::title
