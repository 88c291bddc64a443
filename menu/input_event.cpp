/*
 * Turns one snapshot of keyboard, mouse and pad into menu input ids and a modifier mask. Nothing
 * is kept between calls, so telling a new press from a held one is up to the caller.
 */
#include "menu/input_event.h"

#include <cmath>

#include "graphics/input_state.h"
#include "platform/input/key_codes.h"

namespace menu2 {

namespace {

namespace dik = platform::input::dik;

constexpr double kPi = 3.14159265358979323846;

// The stick's direction (an id 1 to 4), or 0 when it rests.
uint32_t StickDirection(const DIApplicationState& s) {
    // The range must lie on both sides of zero, or the divisions below could divide by zero or
    // flip a sign.
    if (s.pad_min >= 0 || s.pad_max <= 0) return 0;
    const auto axis = [&](int32_t v) {
        // Each side is scaled by its own limit: with a range of -1000 to 500, -500 becomes -0.5
        // and 250 becomes 0.5.
        return v < 0 ? v / -static_cast<double>(s.pad_min) : v / static_cast<double>(s.pad_max);
    };
    const double x = axis(s.pad.joy.x), y = axis(s.pad.joy.y);
    if (std::sqrt(x * x + y * y) < 0.5) return 0;
    double a = std::atan2(y, x);
    // atan2 returns negative angles for the upper half, as y grows downwards. A stick pushed fully
    // up gives -π/2, which becomes 3π/2 and falls in the up quarter.
    if (a < 0) a += 2 * kPi;
    if (a >= kPi / 4 && a < 3 * kPi / 4) return kInputDown;
    if (a >= 3 * kPi / 4 && a < 5 * kPi / 4) return kInputLeft;
    if (a >= 5 * kPi / 4 && a < 7 * kPi / 4) return kInputUp;
    // The right quarter straddles angle 0, so it takes whatever the other three leave.
    return kInputRight;
}

}  // namespace

uint32_t ModifierMask(const DIApplicationState& s) {
    uint32_t mask = 0;
    if (s.key_down(dik::kLeftShift) || s.key_down(dik::kRightShift)) mask |= kModShift;
    if (s.key_down(dik::kLeftControl) || s.key_down(dik::kRightControl)) mask |= kModCtrl;
    if (s.key_down(dik::kLeftAlt) || s.key_down(dik::kRightAlt)) mask |= kModAlt;
    if (s.mouse_down(0)) mask |= kModLeftButton;
    if (s.mouse_down(1)) mask |= kModRightButton;
    if (s.mouse_down(2)) mask |= kModMiddleButton;
    return mask;
}

std::array<bool, kInputIdCount + 1> DownInputs(const DIApplicationState& s) {
    constexpr uint8_t kPageUp = 0xC9, kPageDown = 0xD1, kHome = 0xC7, kEnd = 0xCF, kTab = 0x0F;
    std::array<bool, kInputIdCount + 1> d{};
    const bool shift = s.key_down(dik::kLeftShift) || s.key_down(dik::kRightShift);
    const uint32_t stick = StickDirection(s);
    d[kInputUp] = s.key_down(dik::kUp) || s.key_down(dik::kNumpad8) || stick == kInputUp;
    d[kInputDown] = s.key_down(dik::kDown) || s.key_down(dik::kNumpad2) || stick == kInputDown;
    d[kInputLeft] = s.key_down(dik::kLeft) || s.key_down(dik::kNumpad4) || stick == kInputLeft;
    d[kInputRight] = s.key_down(dik::kRight) || s.key_down(dik::kNumpad6) || stick == kInputRight;
    // Shift only redirects the key; the pad and mouse buttons page with or without it.
    d[kInputPageUp] = (s.key_down(kPageUp) && !shift) || s.pad_down(4) || s.mouse_down(4);
    d[kInputPageDown] = (s.key_down(kPageDown) && !shift) || s.pad_down(5) || s.mouse_down(3);
    d[kInputShiftPageUp] = s.key_down(kPageUp) && shift;
    d[kInputShiftPageDown] = s.key_down(kPageDown) && shift;
    d[kInputHome] = s.key_down(kHome) && !shift;
    d[kInputEnd] = s.key_down(kEnd) && !shift;
    d[kInputShiftHome] = s.key_down(kHome) && shift;
    d[kInputShiftEnd] = s.key_down(kEnd) && shift;
    d[kInputPrevious] = (s.key_down(kTab) && shift) || s.pad_down(6);
    d[kInputNext] = (s.key_down(kTab) && !shift) || s.pad_down(7);
    d[kInputConfirm] =
        s.key_down(dik::kReturn) || s.key_down(dik::kNumpadEnter) || s.pad_down(0) || s.pad_down(3);
    d[kInputCancel] = s.key_down(dik::kEscape) || s.key_down(dik::kBackspace) || s.key_down(dik::kSpace) ||
                      s.pad_down(1) || s.pad_down(2);
    d[kInputLeftClick] = s.mouse_down(0);
    d[kInputRightClick] = s.mouse_down(1);
    // Opposite pairs held together count as neither.
    for (uint32_t first : {1u, 3u, 9u, 11u, 13u, 15u, 17u, 19u, 21u}) {
        // Runs after all sources are merged, so an up key also cancels a stick held down: ids 1
        // and 2 both become false.
        if (d[first] && d[first + 1]) d[first] = d[first + 1] = false;
    }
    return d;
}

}  // namespace menu2
