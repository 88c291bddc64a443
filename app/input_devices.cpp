/*
 * Reads the keyboard, the raw mouse and one pad into the shared state `s_` on each Poll. Raw mouse
 * reports arrive between polls through HandleRawInput and gather in `raw_mouse_` until poll_mouse
 * takes them, while the keyboard and the pad are queried during the poll itself. The pollers copy
 * the current reading to the previous one before taking a new one, and update_repeat_times runs
 * after them because it compares the two. SetPadDevice leaves either `has_xinput` or `pad_` set,
 * or neither, and the poll branches on that. Device changes, raw reports and polls run under one
 * recursive mutex, since some of them call others while holding it.
 */
#include "app/input_devices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "app/press_tracking.h"
#include "app/settings.h"
#include "graphics/input_direction.h"
#include "graphics/shell_services.h"
#include "olib/float_utils.h"
#include "olib/log.h"
#include "olib/text_convert.h"
#include "olib/time_utils.h"

namespace quenlow::app {

namespace in = platform::input;

namespace {

// Owns the one instance. `DIApplication::current` is a plain pointer to the same object, so
// Initialize and Release have to change both.
std::unique_ptr<input_devices_t> g_devices;

constexpr int32_t kPadRangeMin = -1000;
constexpr int32_t kPadRangeMax = 1000;
constexpr int32_t kXInputMin = -32768;
constexpr int32_t kXInputMax = 32767;
constexpr uint32_t kMouseCapsSize = 44;
constexpr uint32_t kMouseDevType = 0x112;  // mouse, traditional
constexpr uint32_t kXInputCapsSize = 48;
constexpr uint32_t kXInputDevType = 0x215;  // game pad, standard
constexpr uint32_t kXInputButtons = 10;
// Bounds the fixed arrays in SetPadRange; a device that reports more axes has only the first eight
// set.
constexpr int kMaxAxes = 8;

// Win32 error numbers of the gamepad queries as result codes.
uint32_t result_from_error(uint32_t error) {
    // Builds an HRESULT of the Win32 facility: error 5 becomes 0x80070005. Only the low 16 bits of
    // the error survive.
    return error == 0 ? in::kOk : (0x80070000u | (error & 0xFFFFu));
}

// Failures a poll expects and does not report.
bool expected_failure(uint32_t result) {
    return result == in::kAccessDenied || result == in::kUnplugged;
}

const char* device_type_name(uint32_t type) {
    switch (type) {
        case 0x12:
            return "mouse";
        case 0x13:
            return "keyboard";
        case 0x14:
            return "joystick";
        case 0x15:
            return "game pad";
        case 0x16:
            return "steering type";
        case 0x17:
            return "for Flight Simulator";
        case 0x18:
            return "for 1st person";
        case 0x1a:
            return "screen pointer";
        case 0x1b:
            return "remote control device";
        case 0x1c:
            return "supplemental";
        default:
            return "unknown";
    }
}

void log_failure(const char* operation, uint32_t result) {
    WriteLogLine("%s: %s", operation, HResultText(result));
}

// -32768..32767 onto min..max: each side scaled on its own, so that both ends meet
// the range's ends; `invert` turns a y-up reading into y-down.
int32_t scale_axis(int32_t value, int32_t min, int32_t max, bool invert) {
    // The products are formed in 64 bits because a reading times a wide range would overflow 32.
    // For -1000..1000, -32768 gives -1000 and 32767 gives 1000; inverted, they give 1000 and
    // -1000. Division truncates towards zero, so readings from -32 to 32 become 0.
    const int64_t v = value;
    const int64_t neg = -static_cast<int64_t>(min);
    if (!invert) {
        if (v < 0) return static_cast<int32_t>(v * neg / 32768);
        return static_cast<int32_t>(v * max / 32767);
    }
    if (v < 0) return static_cast<int32_t>(-v * max / 32768);
    return static_cast<int32_t>(-(v * neg / 32767));
}

// Turns the four direction bits into hundredths of a degree, clockwise from up. Opposite
// directions cancel before the table is read. Up with right gives x = 1 and y = -1, hence row 0,
// column 2: 4500.
uint32_t pov_from_dpad(uint16_t buttons) {
    const int x = ((buttons & in::kPadDpadRight) ? 1 : 0) - ((buttons & in::kPadDpadLeft) ? 1 : 0);
    const int y = ((buttons & in::kPadDpadDown) ? 1 : 0) - ((buttons & in::kPadDpadUp) ? 1 : 0);
    static constexpr uint32_t kAngles[3][3] = {
        {31500, 0, 4500},
        {27000, in::kPovCentred, 9000},
        {22500, 18000, 13500},
    };
    return kAngles[y + 1][x + 1];
}

// Advances one repeat time (see input_state.h).
void advance_repeat(double& time, bool down, bool was_down, double now, double first, double next) {
    // The sign carries the event: a time is negative just on the poll where the input goes down or
    // a repeat falls due, positive while it is held and waiting, and 0 while it is up. Pressed at
    // 10.0 with a delay of 0.5 it becomes -10.5; the next poll makes it 10.5, and the first poll
    // at or after 10.5 replaces it with the negative `next`.
    if (down && !was_down)
        time = first;
    else if (down)
        time = std::fabs(time);
    else
        time = 0.0;
    if (time > 0.0 && time <= now) time = next;
}

}  // namespace

// ---- pad arithmetic ---------------------------------------------------------------------------

stick_t CombineStick(stick_t primary, stick_t secondary, int32_t min, int32_t max) {
    // For -1000..1000 the limits are -333 and 333, and both comparisons are strict: 333 still
    // counts as rest, 334 as deflected.
    const int32_t low = min / 3, high = max / 3;
    auto deflected = [&](int32_t v) { return v < low || v > high; };
    auto merge = [&](int32_t a, int32_t b) {
        int64_t v;
        // A stick at 800 with a hat at 1000 gives 900, and with a hat at 0 it stays 800. A stick
        // at 200 with a hat at 0 gives 0, because a weak primary reading yields to the secondary
        // one. Callers therefore skip the merge while the D-pad or hat is at rest.
        if (deflected(a) && deflected(b))
            v = (static_cast<int64_t>(a) + b) / 2;
        else if (deflected(a))
            v = a;
        else
            v = b;
        return static_cast<int32_t>(std::clamp<int64_t>(v, min, max));
    };
    return {merge(primary.x, secondary.x), merge(primary.y, secondary.y)};
}

// Both bits of an axis set, or neither, leave that coordinate at its default 0.
stick_t DpadStick(uint16_t buttons, int32_t min, int32_t max) {
    stick_t s;
    const bool right = buttons & in::kPadDpadRight, left = buttons & in::kPadDpadLeft;
    const bool up = buttons & in::kPadDpadUp, down = buttons & in::kPadDpadDown;
    if (right != left) s.x = right ? max : min;
    if (up != down) s.y = up ? max : min;
    return s;
}

stick_t HatStick(uint32_t pov, int32_t min, int32_t max) {
    // Centred is recognised by the low word alone, so both 0xFFFF and 0xFFFFFFFF count.
    if ((pov & 0xFFFFu) == 0xFFFFu) return {};
    constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
    // Adding 270 degrees turns an angle measured clockwise from up into one measured from the
    // positive x axis with y pointing down. A pov of 0 becomes 270 degrees, so the sine is -1 and
    // y is `min`; 9000 becomes a full turn, so x is `max`.
    const float angle = ((static_cast<float>(pov) / 100.0f + 270.0f) / 360.0f) * kTwoPi;
    auto scaled = [&](float unit) {
        // Each side is scaled by its own bound, so an uneven range is still reached at both ends.
        // On -1000..1000 a pov of 4500 gives (707, -707). Rounding also removes the tiny remainder
        // that a float cosine leaves where the exact value is 0.
        const float range = unit >= 0.0f ? static_cast<float>(max) : -static_cast<float>(min);
        return float_to_i32(round_half_even(static_cast<double>(unit * range)));
    };
    return {scaled(std::cos(angle)), scaled(std::sin(angle))};
}

void GamepadToPadState(const in::gamepad_t& gamepad, stick_t merged, int32_t min, int32_t max,
                       PadState* pad) {
    // The reset comes first because just a part of the fields is assigned below; the rest keep
    // what ResetPadState gives them.
    ResetPadState(*pad);
    in::joy_state_t& j = pad->joy;
    j.x = scale_axis(gamepad.thumb_lx, min, max, false);
    j.y = scale_axis(gamepad.thumb_ly, min, max, true);
    j.rx = scale_axis(gamepad.thumb_rx, min, max, false);
    j.ry = scale_axis(gamepad.thumb_ry, min, max, true);
    // Both triggers share the z axis, left towards `max` and right towards `min`. On -1000..1000 a
    // full left trigger gives 1000, a full right one -1000, and two equal pulls cancel to 0.
    const int64_t triggers = static_cast<int64_t>(gamepad.left_trigger) - gamepad.right_trigger;
    j.z = static_cast<int32_t>(triggers >= 0 ? triggers * max / 255
                                             : triggers * -static_cast<int64_t>(min) / 255);
    j.pov[0] = pov_from_dpad(gamepad.buttons);
    // The position in this table is the joystick button number, so A is button 0 and the right
    // thumb button is 9. Changing the order renumbers the buttons for every reader of PadState.
    static constexpr uint16_t kButtonOrder[kXInputButtons] = {in::kPadA,
                                                              in::kPadB,
                                                              in::kPadX,
                                                              in::kPadY,
                                                              in::kPadLeftShoulder,
                                                              in::kPadRightShoulder,
                                                              in::kPadBack,
                                                              in::kPadStart,
                                                              in::kPadLeftThumb,
                                                              in::kPadRightThumb};
    for (uint32_t b = 0; b < kXInputButtons; ++b)
        j.buttons[b] = (gamepad.buttons & kButtonOrder[b]) ? 0x80 : 0;
    // The hat and the merged stick in the joystick's y-down convention, so that both
    // kinds of pad read alike.
    const stick_t dpad = DpadStick(gamepad.buttons, kXInputMin, kXInputMax);
    pad->hat_x = scale_axis(dpad.x, min, max, false);
    pad->hat_y = scale_axis(dpad.y, min, max, true);
    pad->stick_x = scale_axis(merged.x, min, max, false);
    pad->stick_y = scale_axis(merged.y, min, max, true);
}

// ---- lifetime -----------------------------------------------------------------------------------

input_devices_t::input_devices_t(key_t, in::input_system_i& system) : system_(system) {
    // Starts past 0, the value that Poll also steps over when the counter wraps.
    change_counter = 1;
}

// The devices are given up before the system that made them is stopped. `system_started_` is still
// false when start() failed in Initialize, so such an object is destroyed without calling stop().
input_devices_t::~input_devices_t() {
    std::lock_guard guard(lock_);
    if (keyboard_) {
        keyboard_->unacquire();
        keyboard_.reset();
    }
    if (raw_mouse_) {
        system_.unregister_raw_mouse();
        raw_mouse_.reset();
    }
    release_pad();
    if (system_started_) system_.stop();
}

uint32_t input_devices_t::Initialize() {
    // The previous object goes first, because its destructor stops the same input system that is
    // started below. When that start fails, no object remains and Get returns null.
    Release();
    in::input_system_i& system = in::system();
    auto made = std::make_unique<input_devices_t>(key_t{}, system);
    const uint32_t result = system.start();
    if (in::Failed(result)) {
        log_failure("DIApplication::Initialize", result);
        return result;
    }
    made->system_started_ = true;
    g_devices = std::move(made);
    DIApplication::current = g_devices.get();
    return in::kOk;
}

void input_devices_t::Release() {
    if (!g_devices) return;
    // `current` is cleared before the object is destroyed, and only when it points to this object,
    // so an instance set by other code is left alone.
    if (DIApplication::current == g_devices.get()) DIApplication::current = nullptr;
    g_devices.reset();
}

input_devices_t* input_devices_t::Get() {
    return g_devices.get();
}

// ---- devices ----------------------------------------------------------------------------------

uint32_t input_devices_t::SetMouseDevice(void* window) {
    std::lock_guard guard(lock_);
    const uint32_t error = system_.register_raw_mouse();
    if (error != 0) {
        WriteLogLine("%s: %d", "DIApplication::SetMouseDevice", static_cast<int>(error));
        return result_from_error(error);
    }
    // The existence of this block marks the mouse as present: HandleRawInput drops reports and
    // poll_mouse gives an empty state without it. It is made only once registration has succeeded.
    raw_mouse_ = std::make_unique<RawMouseBlock>();
    s_.devices |= kInputMouse;
    s_.window = window;
    const in::mouse_info_t info = system_.mouse_info();
    s_.mouse_caps = in::device_caps_t{};
    s_.mouse_caps.size = kMouseCapsSize;
    s_.mouse_caps.dev_type = kMouseDevType;
    s_.mouse_caps.buttons = info.buttons;
    s_.mouse_caps.axes = info.wheel ? 3 : 2;
    if (info.buttons > 0) s_.mouse_caps.flags = in::kCapsAttached;
    s_.swap_buttons = info.swap_buttons ? 1 : 0;
    // A step of 120 gives a notch of 60 and a start of 59. Without a wheel all three are 0, and
    // the check on the notch keeps the start from becoming -1.
    s_.wheel_step = s_.mouse_caps.axes > 2 ? in::kWheelDelta : 0;
    s_.wheel_notch = s_.wheel_step / 2;
    s_.wheel_start = s_.wheel_notch != 0 ? s_.wheel_notch - 1 : 0;
    return in::kOk;
}

uint32_t input_devices_t::SetKeyboardDevice(void* window) {
    std::lock_guard guard(lock_);
    std::unique_ptr<in::keyboard_i> keyboard;
    uint32_t result = system_.create_keyboard(&keyboard);
    in::device_caps_t caps;
    if (!in::Failed(result) && keyboard) result = keyboard->get_caps(&caps);
    if (in::Failed(result) || !keyboard) {
        // A call that reports success but hands back no device is turned into a failure, so the
        // caller never sees success without a keyboard.
        if (!in::Failed(result)) result = in::kFail;
        log_failure("DIApplication::SetKeyboardDevice", result);
        return result;
    }
    // The old keyboard is given up only after the new one has been created and queried, so a
    // failed call leaves the old one working.
    if (keyboard_) keyboard_->unacquire();
    keyboard_ = std::move(keyboard);
    s_.devices |= kInputKeyboard;
    s_.window = window;
    const in::keyboard_repeat_t repeat = system_.keyboard_repeat();
    // The settings are clamped to 0..3 and 0..31 before use. A delay of 1 gives 0.5 seconds. Speed
    // 0 gives 1.2 / 2.5 = 0.48 seconds between repeats, and speed 31 gives 1.2 / 30 = 0.04.
    const double delay = std::min<uint32_t>(repeat.delay, 3);
    const double speed = std::min<uint32_t>(repeat.speed, 31);
    s_.repeat_delay = (delay + 1.0) * 0.25;
    s_.repeat_interval = 1.2 / (2.5 + 27.5 * speed / 31.0);
    // Acquiring fails while another window is in front; activation acquires again.
    SetAcquire(kAcquireKeyboard, true);
    // A failed acquire does not change this result: the keyboard is kept, and poll_keyboard tries
    // to acquire it again.
    return in::kOk;
}

// Clears the state of both pad kinds, which is what keeps them from being active together. It
// takes no lock itself; its callers already hold it.
void input_devices_t::release_pad() {
    if (pad_) {
        pad_->unacquire();
        pad_.reset();
    }
    s_.has_xinput = false;
    s_.xinput = XInputPad{};
    s_.devices &= ~kInputPad;
}

uint32_t input_devices_t::SetPadDevice(void* window, const in::guid_t* instance, int32_t xinput_index) {
    std::lock_guard guard(lock_);
    // The old pad is dropped before the search, so every return without a new one leaves no pad.
    release_pad();

    if (!instance) {
        int32_t user = -1;
        // A given port is accepted without asking whether a pad is connected there, so one plugged
        // in later is picked up by poll_xinput. An index outside the ports, such as -1, starts the
        // search for the first connected one.
        if (xinput_index >= 0 && xinput_index < static_cast<int32_t>(in::kGamepadPorts)) {
            user = xinput_index;
        } else {
            for (uint32_t port = 0; port < in::kGamepadPorts && user < 0; ++port) {
                in::gamepad_caps_t caps;
                if (system_.gamepad_caps(port, &caps) == 0) user = static_cast<int32_t>(port);
            }
        }
        if (user >= 0) {
            s_.has_xinput = true;
            s_.xinput = XInputPad{};
            s_.xinput.user_index = static_cast<uint32_t>(user);
            s_.pad_caps = in::device_caps_t{};
            in::gamepad_caps_t caps;
            // Asked here for both ways of choosing, since a given port has not been queried yet. A
            // port that is merely empty still gets the standard description, without the attached
            // flag; another error leaves the caps cleared.
            const uint32_t answer = system_.gamepad_caps(static_cast<uint32_t>(user), &caps);
            const bool connected = answer == 0;
            if (connected || answer == in::kDeviceNotConnected) {
                s_.pad_caps.size = kXInputCapsSize;
                if (connected) s_.pad_caps.flags = in::kCapsAttached;
                s_.pad_caps.dev_type = kXInputDevType;
                // Four stick axes and the one axis that GamepadToPadState makes out of both
                // triggers.
                s_.pad_caps.axes = 5;
                s_.pad_caps.buttons = kXInputButtons;
                s_.pad_caps.povs = 1;
                s_.pad_buttons = kXInputButtons;
            }
            WriteLogLine("XInput user index: %d", user);
            if (connected) {
                WriteLogLine("Device Type: %s (0x%02x, sub:0x%02x)", "game pad", 0x15, 0x02);
                WriteLogLine("Axes: %d", static_cast<int>(s_.pad_caps.axes));
                WriteLogLine("Buttons: %d", static_cast<int>(s_.pad_caps.buttons));
                WriteLogLine("POVs: %d", static_cast<int>(s_.pad_caps.povs));
            } else {
                WriteLogLine("Unconnected.");
            }
            s_.devices |= kInputPad;
            s_.window = window;
            // No joystick object exists on this path, so SetAcquire finds nothing to acquire.
            // SetPadRange, by contrast, is needed: it stores the range that poll_xinput scales to.
            SetAcquire(kAcquirePad, true);
            SetPadRange();
            return in::kOk;
        }
    }

    // The joystick path: the given instance, else the controller attached first.
    in::guid_t chosen;
    if (instance) {
        chosen = *instance;
    } else {
        const std::vector<in::device_instance_t> found = system_.enum_game_controllers();
        const in::device_instance_t* first = nullptr;
        for (const in::device_instance_t& d : found) {
            // The lowest joystick id wins, whatever the order of the list: ids 2, 0, 1 choose the
            // second entry. Equal ids keep the earlier one, and id 0 ends the search.
            if (!first || d.joystick_id < first->joystick_id) first = &d;
            if (d.joystick_id == 0) break;
        }
        if (!first) {
            WriteLogLine("no devices.");
            return in::kOk;
        }
        chosen = first->instance;
    }
    std::unique_ptr<in::joystick_i> device;
    uint32_t result = system_.create_joystick(chosen, &device);
    in::device_instance_t info;
    in::device_caps_t caps;
    if (!in::Failed(result) && device) result = device->get_info(&info);
    if (!in::Failed(result) && device) result = device->get_caps(&caps);
    // Creation, info and caps must all succeed before any state is touched. A failure at this
    // point leaves `pad_` null and the pad bit in `devices` clear.
    if (in::Failed(result) || !device) {
        if (!in::Failed(result)) result = in::kFail;
        log_failure("DIApplication::SetPadDevice", result);
        return result;
    }
    s_.pad_caps = caps;
    s_.pad_buttons = caps.buttons;
    WriteLogLineW(L"Device Name: %ls(%ls)", ToWide(info.instance_name, CP_UTF8).c_str(),
                  ToWide(info.product_name, CP_UTF8).c_str());
    // The low byte of `dev_type` is the kind and the next byte the subtype: 0x215 would print as a
    // game pad with 0x15 and sub 0x02.
    WriteLogLine("Device Type: %s (0x%02x, sub:0x%02x)", device_type_name(caps.dev_type & 0xFF),
                 static_cast<unsigned>(caps.dev_type & 0xFF),
                 static_cast<unsigned>((caps.dev_type >> 8) & 0xFF));
    WriteLogLine("Axes: %d", static_cast<int>(caps.axes));
    WriteLogLine("Buttons: %d", static_cast<int>(caps.buttons));
    WriteLogLine("POVs: %d", static_cast<int>(caps.povs));
    WriteLogLine("Firmware Revision: %d", static_cast<int>(caps.firmware_revision));
    WriteLogLine("Hardware Revision: %d", static_cast<int>(caps.hardware_revision));
    WriteLogLine("Driver Version: %d", static_cast<int>(caps.ff_driver_version));
    pad_ = std::move(device);
    s_.devices |= kInputPad;
    s_.window = window;
    SetAcquire(kAcquirePad, true);
    SetPadRange();
    return in::kOk;
}

uint32_t input_devices_t::SetPadRange() {
    std::lock_guard guard(lock_);
    if (s_.has_xinput) {
        s_.pad_min = kPadRangeMin;
        s_.pad_max = kPadRangeMax;
        return in::kOk;
    }
    if (!pad_) return in::kFail;
    const int axes = static_cast<int>(std::min<uint32_t>(s_.pad_caps.axes, kMaxAxes));
    std::array<std::pair<int32_t, int32_t>, kMaxAxes> before{};
    std::array<bool, kMaxAxes> known{};
    uint32_t failure = in::kOk;
    for (int a = 0; a < axes; ++a) {
        // The old range is remembered for each axis before it is changed. An axis whose range
        // could not be read is marked unknown and is not written back later.
        known[a] = !in::Failed(pad_->get_axis_range(a, &before[a].first, &before[a].second));
        const uint32_t result = pad_->set_axis_range(a, kPadRangeMin, kPadRangeMax);
        if (in::Failed(result)) {
            log_failure("DIApplication::SetPadRange", result);
            failure = result;
        }
    }
    // One refused axis undoes the change on the others, so the pad is not left with mixed ranges.
    // `pad_min` and `pad_max` are set only after all axes accepted, because the hat and stick
    // arithmetic relies on them matching the device.
    if (in::Failed(failure)) {
        for (int a = 0; a < axes; ++a)
            if (known[a]) pad_->set_axis_range(a, before[a].first, before[a].second);
        return failure;
    }
    s_.pad_min = kPadRangeMin;
    s_.pad_max = kPadRangeMax;
    return in::kOk;
}

uint32_t input_devices_t::acquire_bounded(in::device_i& device, bool acquire) {
    // A device may keep reporting lost input (the device went away mid-call): the
    // attempts are bounded so that activation cannot hang on it.
    uint32_t result = in::kInputLost;
    // `result` starts as lost input so that the first attempt runs; any other answer, success or
    // failure, ends the loop at once.
    for (int attempt = 0; attempt < kAcquireAttempts && result == in::kInputLost; ++attempt)
        result = acquire ? device.acquire() : device.unacquire();
    return result;
}

uint32_t input_devices_t::SetAcquire(uint32_t device_mask, bool acquire) {
    std::lock_guard guard(lock_);
    uint32_t last = in::kOk;
    auto run = [&](in::device_i* device) {
        if (!device) return;
        const uint32_t result = acquire_bounded(*device, acquire);
        if (in::Failed(result)) {
            last = result;
            // Access denied is returned to the caller but not logged. When both devices fail, the
            // pad's result replaces the keyboard's.
            if (result != in::kAccessDenied) log_failure("DIApplication::SetAcquire", result);
        }
    };
    // The mouse has no step here: its input comes as raw reports, and the remaining bit of
    // kAcquireAll is not looked at.
    if (device_mask & kAcquireKeyboard) run(keyboard_.get());
    if (device_mask & kAcquirePad) run(pad_.get());
    return last;
}

// ---- polling ------------------------------------------------------------------------------------

int32_t input_devices_t::HandleRawInput(const in::raw_mouse_report_t* report) {
    std::lock_guard guard(lock_);
    if (!report || !raw_mouse_) return 1;
    RawMouseBlock& block = *raw_mouse_;
    // Movement is added up, since several reports can arrive between two polls; poll_mouse takes
    // the sum and zeroes it.
    block.dx += report->dx;
    block.dy += report->dy;
    for (int b = 0; b < 5; ++b) {
        // Only a real change sets `input_changed`, so a repeated down report has no effect. Down
        // is handled before up, so a report with both flags leaves the button up.
        if ((report->button_flags & in::RawButtonDownFlag(b)) && !(block.buttons[b] & 0x80)) {
            block.buttons[b] = 0x80;
            input_changed = 1;
        }
        if ((report->button_flags & in::RawButtonUpFlag(b)) && (block.buttons[b] & 0x80)) {
            block.buttons[b] = 0;
            input_changed = 1;
        }
    }
    if (report->button_flags & in::kRawWheel) block.wheel += report->wheel_delta;
    return 1;
}

// Moves the held input into the previous state and empties the current one. The first inactive
// poll thus shows held keys and buttons as released, and from the second on both states are empty.
// The raw mouse block is emptied too, so that buttons and movement from before do not show up on
// return.
void input_devices_t::clear_for_inactive() {
    s_.previous_keys = s_.keys;
    s_.keys.fill(0);
    s_.previous_mouse = s_.mouse;
    s_.mouse = MouseState{};
    if (raw_mouse_) *raw_mouse_ = RawMouseBlock{};
    if (s_.has_xinput) {
        XInputPad& x = s_.xinput;
        x.previous_gamepad = x.gamepad;
        x.previous_bits = x.bits;
        x.previous_stick_x = x.stick_x;
        x.previous_stick_y = x.stick_y;
        x.gamepad = in::gamepad_t{};
        x.bits = 0;
        x.stick_x = x.stick_y = 0;
    }
    // Both kinds of pad keep their buttons in the pad state, so both are cleared.
    s_.previous_pad = s_.pad;
    ResetPadState(s_.pad);
}

uint32_t input_devices_t::poll_keyboard() {
    s_.previous_keys = s_.keys;
    if (!keyboard_) {
        s_.keys.fill(0);
        return in::kOk;
    }
    // A failed poll is answered by acquiring again, and its outcome is not checked: the get_state
    // that follows decides whether this poll has a reading.
    if (in::Failed(keyboard_->poll())) acquire_bounded(*keyboard_, true);
    const uint32_t result = keyboard_->get_state(&s_.keys);
    if (in::Failed(result)) s_.keys.fill(0);
    // Masks the keys marked by SpendHeldKeys. A marked key reads as up for as long as the device
    // reports it down; the first reading with it up removes the mark, so the next press counts
    // again. This has to follow get_state, which would overwrite the masked values.
    for (size_t k = 0; k < spent_.size(); ++k) {
        if (!spent_[k]) continue;
        if (s_.keys[k] & 0x80)
            s_.keys[k] = 0;
        else
            spent_[k] = false;
    }
    return result;
}

void input_devices_t::poll_mouse() {
    s_.previous_mouse = s_.mouse;
    if (!raw_mouse_) {
        s_.mouse = MouseState{};
        return;
    }
    s_.mouse = *raw_mouse_;
    // Movement and wheel are zeroed once copied so that each report counts in one poll only. The
    // buttons stay, because they are levels that last until an up report.
    raw_mouse_->dx = raw_mouse_->dy = raw_mouse_->wheel = 0;
    // The swap is made on the copy; the raw block keeps the physical order that HandleRawInput
    // writes. Press tracking runs afterwards and so sees the swapped buttons.
    if (s_.swap_buttons) std::swap(s_.mouse.buttons[0], s_.mouse.buttons[1]);
    track_mouse_presses(s_.mouse.buttons.data(), s_.previous_mouse.buttons.data(),
                        static_cast<int32_t>(s_.mouse.buttons.size()), GetTimeSeconds());
}

uint32_t input_devices_t::poll_xinput() {
    XInputPad& x = s_.xinput;
    x.previous_gamepad = x.gamepad;
    x.previous_bits = x.bits;
    x.previous_stick_x = x.stick_x;
    x.previous_stick_y = x.stick_y;
    in::gamepad_t gamepad;
    const uint32_t answer = system_.gamepad_state(x.user_index, &gamepad);
    uint32_t result = in::kOk;
    if (answer == 0) {
        x.gamepad = gamepad;
        x.bits = gamepad.buttons;
        // Each trigger also becomes a bit next to the buttons, which gives it a press and a repeat
        // time of its own. A trigger exactly at the limit is not held yet.
        if (gamepad.left_trigger > kXInputTriggerHeld) x.bits |= XInputPad::kLeftTriggerBit;
        if (gamepad.right_trigger > kXInputTriggerHeld) x.bits |= XInputPad::kRightTriggerBit;
        const stick_t left{gamepad.thumb_lx, gamepad.thumb_ly};
        constexpr uint16_t kDpad = in::kPadDpadUp | in::kPadDpadDown | in::kPadDpadLeft | in::kPadDpadRight;
        // With the D-pad at rest the left stick is taken as it is. Merging it with a zero stick
        // would flatten weak deflections: 5000 lies below the third at 10922 and would become 0.
        const stick_t merged = (gamepad.buttons & kDpad) == 0
                                   ? left
                                   : CombineStick(left, DpadStick(gamepad.buttons, kXInputMin, kXInputMax),
                                                  kXInputMin, kXInputMax);
        x.stick_x = merged.x;
        x.stick_y = merged.y;
    } else {
        x.gamepad = in::gamepad_t{};
        x.bits = 0;
        x.stick_x = x.stick_y = 0;
        result = answer == in::kDeviceNotConnected ? in::kNoEffect : result_from_error(answer);
    }
    s_.previous_pad = s_.pad;
    // The reset runs in both cases, so a failed read leaves a pad at rest and not the last
    // reading.
    ResetPadState(s_.pad);
    if (answer == 0) GamepadToPadState(x.gamepad, {x.stick_x, x.stick_y}, s_.pad_min, s_.pad_max, &s_.pad);
    return result;
}

// Needs `pad_` to be set, which Poll checks before calling.
uint32_t input_devices_t::poll_joystick() {
    s_.previous_pad = s_.pad;
    ResetPadState(s_.pad);
    if (in::Failed(pad_->poll())) acquire_bounded(*pad_, true);
    uint32_t result = pad_->get_state(&s_.pad.joy);
    if (in::Failed(result)) {
        // Discards whatever a failed get_state may have written. A lost or unplugged device then
        // reads as a pad at rest and is not reported as an error.
        ResetPadState(s_.pad);
        return expected_failure(result) ? in::kOk : result;
    }
    const stick_t left{s_.pad.joy.x, s_.pad.joy.y};
    // The hat is merged only while it is pushed, for the same reason as in poll_xinput. With the
    // stick at (800, 0) and the hat up, the hat gives (0, -1000) and the result is (800, -1000).
    if (s_.pad_caps.povs > 0 && (s_.pad.joy.pov[0] & 0xFFFFu) != 0xFFFFu) {
        const stick_t hat = HatStick(s_.pad.joy.pov[0], s_.pad_min, s_.pad_max);
        s_.pad.hat_x = hat.x;
        s_.pad.hat_y = hat.y;
        const stick_t merged = CombineStick(left, hat, s_.pad_min, s_.pad_max);
        s_.pad.stick_x = merged.x;
        s_.pad.stick_y = merged.y;
    } else {
        s_.pad.stick_x = left.x;
        s_.pad.stick_y = left.y;
    }
    return in::kOk;
}

void input_devices_t::update_repeat_times() {
    const double now = input_clock;
    // Both are negative because a negative time marks a press or repeat of this poll;
    // advance_repeat makes it positive on the next one.
    const double first = -(now + s_.repeat_delay);
    const double next = -(now + s_.repeat_interval);
    for (uint32_t k = 0; k < 256; ++k)
        advance_repeat(s_.key_repeat[k], s_.key_down(k), s_.key_was_down(k), now, first, next);
    for (uint32_t b = 0; b < 8; ++b)
        advance_repeat(s_.mouse_repeat[b], (s_.mouse.buttons[b] & 0x80) != 0,
                       (s_.previous_mouse.buttons[b] & 0x80) != 0, now, first, next);
    for (uint32_t b = 0; b < 128; ++b)
        advance_repeat(s_.pad_repeat[b], (s_.pad.joy.buttons[b] & 0x80) != 0,
                       (s_.previous_pad.joy.buttons[b] & 0x80) != 0, now, first, next);
    if (s_.has_xinput) {
        XInputPad& x = s_.xinput;
        for (uint32_t b = 0; b < 32; ++b)
            advance_repeat(x.repeat[b], (x.bits >> b) & 1u, (x.previous_bits >> b) & 1u, now, first, next);
    }
    // A stick direction was up when the previous reading did not reach the threshold
    // in that same direction, so that a stick or D-pad rolled straight from one side to
    // the other fires on the new side.
    const int32_t t = s_.stick_threshold;
    const int32_t cur[2] = {s_.pad.stick_x, s_.pad.stick_y};
    const int32_t prev[2] = {s_.previous_pad.stick_x, s_.previous_pad.stick_y};
    for (int axis = 0; axis < 2; ++axis) {
        // Slot 0 is the direction towards the minimum, slot 1 towards the maximum, each with its
        // own time. A jump from -1000 to 1000 between two polls sets slot 0 to 0 and starts slot 1
        // as a new press.
        advance_repeat(s_.stick_repeat[axis][0], cur[axis] <= -t, prev[axis] <= -t, now, first, next);
        advance_repeat(s_.stick_repeat[axis][1], cur[axis] >= t, prev[axis] >= t, now, first, next);
    }
}

uint32_t input_devices_t::Poll(uint32_t) {
    std::lock_guard guard(lock_);
    // A wrap to 0 is moved on to 1, so the counter does not read 0 after a poll.
    if (++change_counter == 0) change_counter = 1;

    uint32_t result = in::kOk;
    // Without a window or shell services the activity check is skipped and the devices are read.
    if (s_.window && shell_services && !shell_services->IsMainWindowActive()) {
        clear_for_inactive();
    } else {
        // A keyboard that fails does not hold back the mouse and the pad; its failure
        // stays the poll's result.
        const uint32_t keyboard = poll_keyboard();
        if (in::Failed(keyboard) && !expected_failure(keyboard)) result = keyboard;
        poll_mouse();
        uint32_t pad = in::kOk;
        if (s_.has_xinput) {
            pad = poll_xinput();
        } else if (pad_) {
            pad = poll_joystick();
        } else {
            // Even without a pad the state is shifted, so buttons held when the pad was removed
            // show as released once and then stay up.
            s_.previous_pad = s_.pad;
            ResetPadState(s_.pad);
        }
        // A keyboard failure takes precedence; the pad's is kept only when there is none.
        if (!in::Failed(result) && in::Failed(pad)) result = pad;
    }
    // Runs after the inactive branch as well, so that the emptied state sets the repeat times back
    // to 0.
    update_repeat_times();
    if (in::Failed(result) && !expected_failure(result)) log_failure("DIApplication::Poll", result);
    return result;
}

void input_devices_t::Refresh() {
    std::lock_guard guard(lock_);
    if (raw_mouse_) {
        RawMouseBlock& block = *raw_mouse_;
        // Movement gathered so far is dropped, and the buttons are replaced by what the system
        // reports now, which corrects a press or release whose report never arrived. The Poll at
        // the end locks the mutex a second time, which the recursive type allows.
        block.dx = block.dy = block.wheel = 0;
        const std::array<bool, 5> held = system_.mouse_buttons();
        for (int b = 0; b < 5; ++b) {
            const uint8_t value = held[b] ? 0x80 : 0;
            if (block.buttons[b] != value) input_changed = 1;
            block.buttons[b] = value;
        }
        for (int b = 5; b < 8; ++b) {
            if (block.buttons[b] != 0) input_changed = 1;
            block.buttons[b] = 0;
        }
    }
    Poll(kAcquireAll);
}

void input_devices_t::SpendHeldKeys() {
    std::lock_guard guard(lock_);
    for (size_t k = 0; k < spent_.size(); ++k) {
        // Only keys that read as down in the latest state are marked; a key pressed after that
        // poll is not affected.
        if (!(s_.keys[k] & 0x80)) continue;
        spent_[k] = true;
        // Up in both polls: no release follows either.
        s_.keys[k] = 0;
        s_.previous_keys[k] = 0;
    }
}

// ---- start-up --------------------------------------------------------------------------------------

pad_identity_t PadIdentityOf(bool explicit_choice, const std::array<uint8_t, 16>& stored,
                             uint32_t stored_size) {
    pad_identity_t identity;
    if (!explicit_choice) return identity;
    // Stays 1 when the stored size is neither 4 nor 16: a choice was asked for, but nothing usable
    // is there.
    identity.kind = 1;
    if (stored_size == 4) {
        uint32_t number = 0;
        // The bytes are copied as a number in the machine's own byte order: on a little-endian
        // system 01 00 00 00 is port 1.
        std::memcpy(&number, stored.data(), 4);
        identity.kind = 2;
        identity.index = static_cast<int32_t>(number);
        std::memcpy(identity.value.data(), stored.data(), 4);
    } else if (stored_size == 16) {
        identity.kind = 3;
        identity.value = stored;
    }
    return identity;
}

uint32_t input_devices_t::Start(void* window) {
    input_info::InstallInputDirection();
    input_info::wheel_enable = settings::WheelEnable;
    const uint32_t result = Initialize();
    input_devices_t* devices = Get();
    if (!devices) return result;
    // The results of mouse and keyboard are not looked at, so one missing device does not keep the
    // others from being set.
    devices->SetMouseDevice(window);
    devices->SetKeyboardDevice(window);
    if (!settings::PadEnable) return in::kOk;
    const pad_identity_t identity =
        PadIdentityOf(settings::PadState != 0, settings::PadIdentity, settings::PadIdentitySize);
    // Starts as a failure so that kinds 0 and 1, which try nothing below, reach the automatic
    // choice at the end. A stored instance that cannot be opened takes the same way.
    uint32_t chosen = in::kFail;
    if (identity.kind == 2) {
        chosen = devices->SetPadDevice(window, nullptr, identity.index);
    } else if (identity.kind == 3) {
        in::guid_t guid;
        guid.bytes = identity.value;
        chosen = devices->SetPadDevice(window, &guid, -1);
    }
    if (in::Failed(chosen)) devices->SetPadDevice(window, nullptr, -1);
    return in::kOk;
}

}  // namespace quenlow::app
