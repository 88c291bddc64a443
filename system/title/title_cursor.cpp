// The title's keyboard cursor, the pointer it moves and the translation of pad,
// wheel and extra mouse buttons into window messages.
#include "system/title/title_cursor.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/di_application.h"
#include "graphics/input_direction.h"
#include "graphics/input_state.h"
#include "graphics/shell_services.h"
#include "menu/menu2.h"
#include "olib/registry_settings.h"
#include "platform/input/key_codes.h"
#include "system/title/title_state.h"

namespace quenlow::system::title {

namespace title_cursor_local {

// Where the title last moved the pointer, and the real pointer as it read then: the
// virtual pointer stands in while the real one stays where the move left it.
struct virtual_pointer_t {
    bool active = false;
    int32_t x = 0, y = 0;
    bool had_real = false;
    int32_t real_x = 0, real_y = 0;
};
virtual_pointer_t g_virtual;
// The pointer as the title last read or set it.
struct last_pointer_t {
    bool known = false;
    int32_t x = 0, y = 0;
};
last_pointer_t g_last;

bool ReadRealPointer(int32_t* x, int32_t* y) {
    if (!app::shell_services) return false;
    float fx = 0.0f, fy = 0.0f;
    bool inside = false;
    app::shell_services->GetClientCursor(&fx, &fy, &inside);
    *x = static_cast<int32_t>(fx);
    *y = static_cast<int32_t>(fy);
    return true;
}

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

// Squared distances in floating point: exact for any screen, and no overflow for
// rectangles from odd data.
double Squared(double dx, double dy) {
    return dx * dx + dy * dy;
}

// Whether (x, y) lies strictly beyond (from_x, from_y) in direction d (left, up,
// right, down).
bool Beyond(int d, int32_t x, int32_t y, int32_t from_x, int32_t from_y) {
    switch (d) {
        case 0:
            return x < from_x;
        case 1:
            return y < from_y;
        case 2:
            return x > from_x;
        default:
            return y > from_y;
    }
}

// Whether two entries overlap across direction d: their horizontal spans for up and
// down, their vertical spans for left and right (edges touching count).
bool Overlaps(int d, const CursorEntry& a, const CursorEntry& b) {
    return d == 1 || d == 3 ? a.rect.left <= b.rect.right && b.rect.left <= a.rect.right
                            : a.rect.top <= b.rect.bottom && b.rect.top <= a.rect.bottom;
}

double CentreDistance(const CursorEntry& a, const CursorEntry& b) {
    return Squared(static_cast<double>(b.centre_x) - a.centre_x,
                   static_cast<double>(b.centre_y) - a.centre_y);
}

// The nearest entry beyond entry i in direction d, among those overlapping it across
// d when `band` is set, by a look at every entry; -1 when none.
int32_t NearestBeyond(const std::vector<CursorEntry>& entries, size_t i, int d, bool band) {
    const CursorEntry& from = entries[i];
    int32_t best = -1;
    double best_distance = 0.0;
    for (size_t j = 0; j < entries.size(); ++j) {
        const CursorEntry& other = entries[j];
        if (j == i || (band && !Overlaps(d, from, other)) ||
            !Beyond(d, other.centre_x, other.centre_y, from.centre_x, from.centre_y))
            continue;
        const double distance = CentreDistance(from, other);
        if (best < 0 || distance < best_distance) best = static_cast<int32_t>(j), best_distance = distance;
    }
    return best;
}

// The nearest candidate so far: the smaller distance, the earlier entry on a tie
// (as a scan in list order that keeps the first of equals finds it).
struct nearest_t {
    int32_t index = -1;
    double distance = 0.0;
    void offer(int32_t j, double d) {
        if (index < 0 || d < distance || (d == distance && j < index)) index = j, distance = d;
    }
};

// Every entry's four links: the nearest beyond it in the band across the direction,
// else in the half plane, else itself. The entries are sorted along each axis, and
// the search from an entry walks outward along the axis of its direction until the
// distance along that axis alone passes the nearest found: a grid of items costs
// each entry a look at its neighbouring rows or columns only.
void LinkAll(std::vector<CursorEntry>& entries) {
    const size_t n = entries.size();
    std::vector<int32_t> by_axis[2];  // 0 by centre x, 1 by centre y
    for (int axis = 0; axis < 2; ++axis) {
        std::vector<int32_t>& order = by_axis[axis];
        order.resize(n);
        for (size_t i = 0; i < n; ++i) order[i] = static_cast<int32_t>(i);
        std::sort(order.begin(), order.end(), [&entries, axis](int32_t a, int32_t b) {
            const int32_t ca = axis == 0 ? entries[a].centre_x : entries[a].centre_y;
            const int32_t cb = axis == 0 ? entries[b].centre_x : entries[b].centre_y;
            return ca != cb ? ca < cb : a < b;
        });
    }
    for (size_t i = 0; i < n; ++i) {
        const CursorEntry& from = entries[i];
        for (int d = 0; d < 4; ++d) {
            const int axis = d == 1 || d == 3 ? 1 : 0;
            const bool forward = d >= 2;
            const std::vector<int32_t>& order = by_axis[axis];
            const auto centre = [&entries, axis](int32_t j) {
                return axis == 0 ? entries[static_cast<size_t>(j)].centre_x
                                 : entries[static_cast<size_t>(j)].centre_y;
            };
            const int32_t own = axis == 0 ? from.centre_x : from.centre_y;
            // The first entry strictly beyond this one along the axis, and the way on.
            const auto split =
                forward ? std::upper_bound(order.begin(), order.end(), own,
                                           [&centre](int32_t c, int32_t j) { return c < centre(j); })
                        : std::lower_bound(order.begin(), order.end(), own,
                                           [&centre](int32_t j, int32_t c) { return centre(j) < c; });
            nearest_t band, half;
            const auto visit = [&](int32_t j) {
                const double along = static_cast<double>(centre(j)) - own;
                const double floor = along * along;
                // Nothing further along can be nearer than what was found.
                if (band.index >= 0 && floor > band.distance) return false;
                const CursorEntry& other = entries[static_cast<size_t>(j)];
                const bool overlaps = Overlaps(d, from, other);
                if (!overlaps && half.index >= 0 && floor > half.distance) return true;
                const double distance = CentreDistance(from, other);
                half.offer(j, distance);
                if (overlaps) band.offer(j, distance);
                return true;
            };
            if (forward) {
                for (auto it = split; it != order.end() && visit(*it); ++it) {
                }
            } else {
                for (auto it = split; it != order.begin() && visit(*(it - 1)); --it) {
                }
            }
            const int32_t link = band.index >= 0 ? band.index : half.index;
            entries[i].links[static_cast<size_t>(d)] = link >= 0 ? link : static_cast<int32_t>(i);
        }
    }
}

// Packs client coordinates as a mouse message's position.
intptr_t PackPosition(int32_t x, int32_t y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(y) & 0xFFFF) << 16 |
                                 (static_cast<uint32_t>(x) & 0xFFFF));
}

void PostClick(bool left) {
    PostTitleMessage(left ? kTitleLeftDown : kTitleRightDown);
    PostTitleMessage(left ? kTitleLeftUp : kTitleRightUp);
}

}  // namespace title_cursor_local

title_window_t& TitleWindow() {
    static title_window_t window = title_cursor_local::DefaultWindow();
    return window;
}

void ResetTitleWindow() {
    TitleWindow() = title_cursor_local::DefaultWindow();
    title_cursor_local::g_virtual = {};
    title_cursor_local::g_last = {};
    TitleDirectionRepeat() = {};
}

bool ReadTitlePointer(int32_t* x, int32_t* y) {
    using title_cursor_local::g_last;
    using title_cursor_local::g_virtual;
    int32_t rx = 0, ry = 0;
    const bool real = TitleWindow().read_pointer && TitleWindow().read_pointer(&rx, &ry);
    if (real && g_last.known && TitleWindow().glide_pending && TitleWindow().glide_pending()) {
        // A menu's glide moves the real pointer, not the player: the title's pointer
        // stays where it stood, and after the glide until the real one moves again.
        if (!g_virtual.active) g_virtual = {true, g_last.x, g_last.y, true, rx, ry};
        g_virtual.had_real = true;
        g_virtual.real_x = rx;
        g_virtual.real_y = ry;
    }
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

void SetTitlePointer(int32_t x, int32_t y) {
    using title_cursor_local::g_virtual;
    if (TitleWindow().set_pointer) TitleWindow().set_pointer(x, y);
    int32_t rx = 0, ry = 0;
    const bool real = TitleWindow().read_pointer && TitleWindow().read_pointer(&rx, &ry);
    // Where the move did not reach the real pointer, a virtual one stands in.
    g_virtual = {};
    if (!real || rx != x || ry != y) g_virtual = {true, x, y, real, rx, ry};
    title_cursor_local::g_last = {true, x, y};
}

void PostTitleMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (TitleWindow().post) TitleWindow().post(message, wparam, lparam);
}

// ---- the cursor -----------------------------------------------------------------------------------

bool CCursor::BuildLinks(const CTitleState& state) {
    entries.clear();
    for (const std::unique_ptr<CTitleItem>& item : state.items) {
        if (item->left_result == -1) continue;
        CursorEntry e;
        e.rect = item->screen;
        e.centre_x = static_cast<int32_t>((int64_t{e.rect.left} + e.rect.right) / 2);
        e.centre_y = static_cast<int32_t>((int64_t{e.rect.top} + e.rect.bottom) / 2);
        e.hot_key = item->left_result == 1001 ? kVkPrior : item->left_result == 1002 ? kVkNext : 0;
        entries.push_back(e);
    }
    title_cursor_local::LinkAll(entries);
    return !entries.empty();
}

int32_t CCursor::NeighbourInBand(size_t i, int d) const {
    return title_cursor_local::NearestBeyond(entries, i, d, true);
}

int32_t CCursor::NeighbourInHalfPlane(size_t i, int d) const {
    return title_cursor_local::NearestBeyond(entries, i, d, false);
}

bool CCursor::OnKey(int32_t x, int32_t y, uint32_t key) {
    if (entries.empty()) return false;
    for (const CursorEntry& e : entries)
        if (e.hot_key != 0 && e.hot_key == key) {
            MovePointerTo(e.rect);
            title_cursor_local::PostClick(true);
            return true;
        }
    const auto found = std::find(keys.begin(), keys.end(), key);
    if (found == keys.end()) return false;
    const size_t which = static_cast<size_t>(found - keys.begin());
    if (which == 4 || which == 5) {
        title_cursor_local::PostClick(which == 4);
        return true;
    }
    const int d = static_cast<int>(which);
    int32_t target = -1;
    for (const CursorEntry& e : entries)
        if (e.rect.contains(x, y)) {
            target = e.links[which];
            break;
        }
    if (target == -1) {
        // Over no item: the nearest beyond the pointer that way, else the nearest at all.
        double best_beyond = 0.0, best_any = 0.0;
        int32_t beyond = -1, any = -1;
        for (size_t j = 0; j < entries.size(); ++j) {
            const CursorEntry& e = entries[j];
            if (e.rect.contains(x, y)) continue;
            const double distance = title_cursor_local::Squared(static_cast<double>(e.centre_x) - x,
                                                                static_cast<double>(e.centre_y) - y);
            if (any < 0 || distance < best_any) any = static_cast<int32_t>(j), best_any = distance;
            if (title_cursor_local::Beyond(d, e.centre_x, e.centre_y, x, y) &&
                (beyond < 0 || distance < best_beyond))
                beyond = static_cast<int32_t>(j), best_beyond = distance;
        }
        target = beyond >= 0 ? beyond : any;
    }
    if (target < 0 || static_cast<size_t>(target) >= entries.size()) return false;
    MovePointerTo(entries[static_cast<size_t>(target)].rect);
    return true;
}

void CCursor::MovePointerTo(const title_rect_t& rect) {
    const int32_t x = static_cast<int32_t>((int64_t{rect.left} + rect.right) / 2);
    const int32_t y =
        static_cast<int32_t>(int64_t{rect.bottom} - 1 < INT32_MIN ? INT32_MIN : int64_t{rect.bottom} - 1);
    SetTitlePointer(x, y);
    PostTitleMessage(kTitleMouseMove, 0, title_cursor_local::PackPosition(x, y));
}

// ---- input translation --------------------------------------------------------------------------

direction_repeat_t& TitleDirectionRepeat() {
    static direction_repeat_t repeat;
    return repeat;
}

namespace title_cursor_local {

// One axis of the direction reader: -1, 0 or +1 from the pad's axis (or a wheel
// movement), with the first-press delay and then the repeat interval.
int32_t ReadAxis(size_t axis, int32_t value, bool pad, int32_t threshold, int32_t wheel, double step,
                 const DIApplicationState& in) {
    direction_repeat_t& r = TitleDirectionRepeat();
    int32_t result = 0;
    if (wheel != 0) {
        // Each wheel notch moves at once.
        result = wheel < 0 ? -1 : 1;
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
            r.first[axis] = true;
        }
    } else {
        r.countdown[axis] = std::max(0.0, r.countdown[axis] - step);
    }
    return result;
}

}  // namespace title_cursor_local

title_direction_t ReadDirectionRepeat(double step) {
    title_direction_t out;
    const DIApplicationState* in = DIApplication::current ? DIApplication::current->DeviceState() : nullptr;
    if (!in) return out;
    const bool pad = (in->devices & kInputPad) != 0;
    const int32_t threshold = std::max(1, in->pad_max * 9 / 10);
    // The wheel turns up (positive) to move up.
    int32_t wheel = 0;
    if (input_info::wheel_enable != 0 && in->mouse.wheel != 0) wheel = in->mouse.wheel > 0 ? -1 : 1;
    out.dx = title_cursor_local::ReadAxis(0, in->pad.joy.x, pad, threshold, 0, step, *in);
    out.dy = title_cursor_local::ReadAxis(1, in->pad.joy.y, pad, threshold, wheel, step, *in);
    if (out.dx != 0 && out.dy != 0) {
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
    const auto mouse_released = [in](uint32_t button) {
        return !in->mouse_down(button) && (in->previous_mouse.buttons[button] & 0x80) != 0;
    };
    const uint32_t skip_key = GetKeyCustom(6);
    const bool fast = in->key_down(dik::kLeftControl) || in->key_down(dik::kRightControl) ||
                      (skip_key != 0 && skip_key < 256 && in->key_triggered(skip_key)) || in->pad_down(2);
    const title_direction_t direction = ReadDirectionRepeat(fast ? step * 10.0 : step);
    if (direction.dx != 0) PostTitleMessage(kTitleKeyDown, direction.dx < 0 ? kVkLeft : kVkRight);
    if (direction.dy != 0) PostTitleMessage(kTitleKeyDown, direction.dy < 0 ? kVkUp : kVkDown);
    if (in->mouse_triggered(0)) PostTitleMessage(kTitleLeftDown);
    if (mouse_released(0)) PostTitleMessage(kTitleLeftUp);
    if (in->mouse_triggered(1)) PostTitleMessage(kTitleRightDown);
    if (mouse_released(1)) PostTitleMessage(kTitleRightUp);
    if (pad_pressed(1) || pad_pressed(4) || in->key_triggered(dik::kNumpadEnter))
        PostTitleMessage(kTitleKeyDown, kVkReturn);
    if (pad_pressed(2) || pad_pressed(3) || in->key_triggered(dik::kBackspace) ||
        in->key_triggered(dik::kSpace))
        PostTitleMessage(kTitleKeyDown, kVkEscape);
    if (in->mouse_triggered(3) || pad_pressed(5) || pad_pressed(7)) PostTitleMessage(kTitleKeyDown, kVkPrior);
    if (in->mouse_triggered(4) || pad_pressed(6) || pad_pressed(8)) PostTitleMessage(kTitleKeyDown, kVkNext);
}

}  // namespace quenlow::system::title
