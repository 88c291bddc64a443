// The state the input object keeps for the current and the previous poll: keys by
// scan code, the mouse, the pad in one joystick layout with its merged stick, the
// XInput-layout gamepad, and a repeat time per input.
//
// The input object (app/input_devices.h) writes it on every poll; everyone else
// reads it through `DIApplication::current->DeviceState()`. Main thread only.
//
// Repeat time, one per input, in input-clock seconds: 0 while the input is up;
// negative when the input fires on this poll (pressed now, or a repeat fell due), its
// magnitude being the time of the next repeat; positive while it is held and the
// next repeat is not due yet.
#pragma once

#include <array>
#include <cstdint>

#include "platform/input/device_types.h"

// The mouse of one poll, also the block raw reports add up in between polls.
struct MouseState {
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t wheel = 0;                 // sum of wheel deltas, 120 per notch
    std::array<uint8_t, 8> buttons{};  // 0x80 held: left, right, middle, side 1, side 2
};
using RawMouseBlock = MouseState;

// The pad in the joystick layout, plus the point-of-view hat as a stick and the left
// stick merged with the hat (or the D-pad), all in the pad range.
struct PadState {
    platform::input::joy_state_t joy;
    int32_t hat_x = 0, hat_y = 0;
    int32_t stick_x = 0, stick_y = 0;
};

// Clears a pad state: everything 0, the points of view centred.
inline void ResetPadState(PadState& pad) {
    pad = PadState{};
}

// A pad read in the XInput layout.
struct XInputPad {
    // Button bits beyond the gamepad's own: a trigger pulled past kXInputTriggerHeld.
    static constexpr uint32_t kLeftTriggerBit = 0x10000;
    static constexpr uint32_t kRightTriggerBit = 0x20000;

    uint32_t user_index = 0;
    platform::input::gamepad_t gamepad;
    uint32_t bits = 0;
    int32_t stick_x = 0, stick_y = 0;  // the left stick merged with the D-pad, y up
    platform::input::gamepad_t previous_gamepad;
    uint32_t previous_bits = 0;
    int32_t previous_stick_x = 0, previous_stick_y = 0;
    std::array<double, 32> repeat{};
};

inline constexpr uint8_t kXInputTriggerHeld = 30;

// Device bits of `DIApplicationState::devices`.
inline constexpr uint32_t kInputKeyboard = 1;
inline constexpr uint32_t kInputMouse = 2;
inline constexpr uint32_t kInputPad = 4;

struct DIApplicationState {
    uint32_t devices = 0;
    void* window = nullptr;  // polls while another window is active read nothing

    std::array<uint8_t, 256> keys{}, previous_keys{};
    double repeat_delay = 0.0;     // seconds before the first repeat
    double repeat_interval = 0.0;  // seconds between repeats

    platform::input::device_caps_t mouse_caps;
    uint32_t swap_buttons = 0;
    // With a wheel: 120, 60, 59; without: 0, 0, 0. Menus turn wheel movement into
    // steps with them.
    int32_t wheel_step = 0, wheel_notch = 0, wheel_start = 0;
    MouseState mouse, previous_mouse;

    platform::input::device_caps_t pad_caps;
    uint32_t pad_buttons = 0;
    int32_t pad_min = 0, pad_max = 0;  // -1000 and 1000 once the range is set
    PadState pad, previous_pad;
    int32_t stick_threshold = 500;  // a stick direction is held at or beyond it
    bool has_xinput = false;
    XInputPad xinput;  // meaningful while has_xinput

    std::array<double, 256> key_repeat{};
    std::array<double, 8> mouse_repeat{};
    std::array<double, 128> pad_repeat{};
    // [0] horizontal: left, right; [1] vertical: up, down.
    std::array<std::array<double, 2>, 2> stick_repeat{};

    // ---- queries ----
    bool key_down(uint32_t key) const { return key < 256 && (keys[key] & 0x80) != 0; }
    bool key_was_down(uint32_t key) const { return key < 256 && (previous_keys[key] & 0x80) != 0; }
    bool key_triggered(uint32_t key) const { return key_down(key) && !key_was_down(key); }
    bool key_fires(uint32_t key) const { return key < 256 && key_repeat[key] < 0.0; }

    bool mouse_down(uint32_t button) const { return button < 8 && (mouse.buttons[button] & 0x80) != 0; }
    bool mouse_triggered(uint32_t button) const {
        return mouse_down(button) && (previous_mouse.buttons[button] & 0x80) == 0;
    }
    bool mouse_fires(uint32_t button) const { return button < 8 && mouse_repeat[button] < 0.0; }

    bool pad_down(uint32_t button) const { return button < 128 && (pad.joy.buttons[button] & 0x80) != 0; }
    bool pad_triggered(uint32_t button) const {
        return pad_down(button) && (previous_pad.joy.buttons[button] & 0x80) == 0;
    }
    bool pad_fires(uint32_t button) const { return button < 128 && pad_repeat[button] < 0.0; }

    // Bit 0 the left trigger held, bit 1 the right one; 0 without an XInput pad.
    uint32_t pad_triggers() const {
        if (!has_xinput) return 0;
        return ((xinput.bits & XInputPad::kLeftTriggerBit) ? 1u : 0u) |
               ((xinput.bits & XInputPad::kRightTriggerBit) ? 2u : 0u);
    }
};
