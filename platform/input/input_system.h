// The input facility the game's input object is written against: a keyboard and
// joysticks that are acquired and polled, up to four gamepads in the XInput layout,
// raw mouse reports and the system's mouse and keyboard settings.
//
// One system serves the process. By default it is the SDL back end, made on first
// use; tests install a fake (fake_input.h) that delivers the states they set, so that
// no device or window is needed. Devices made by a system may outlive it only as
// far as their calls answer failures. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/input/device_types.h"

namespace platform::input {

// A device that delivers states only while acquired.
class device_i {
public:
    virtual ~device_i() = default;
    virtual uint32_t acquire() = 0;
    virtual uint32_t unacquire() = 0;
    // Asks for fresh data; kInputLost or kNotAcquired means: acquire again.
    virtual uint32_t poll() = 0;
    virtual uint32_t get_caps(device_caps_t* caps) = 0;
};

class keyboard_i : public device_i {
public:
    // 256 bytes indexed by key code (scan code, extended keys at 0x80 and above),
    // 0x80 while held.
    virtual uint32_t get_state(std::array<uint8_t, 256>* keys) = 0;
};

// Axes 0..7 are x, y, z, rx, ry, rz and the two sliders.
class joystick_i : public device_i {
public:
    virtual uint32_t get_info(device_instance_t* info) = 0;
    virtual uint32_t get_state(joy_state_t* state) = 0;
    virtual uint32_t get_axis_range(int axis, int32_t* min, int32_t* max) = 0;
    virtual uint32_t set_axis_range(int axis, int32_t min, int32_t max) = 0;
};

inline constexpr uint32_t kGamepadPorts = 4;

class input_system_i {
public:
    virtual ~input_system_i() = default;

    // ---- lifetime ------------------------------------------------------------------
    // Starts the facility; a failure leaves every device absent.
    virtual uint32_t start() = 0;
    virtual void stop() = 0;

    // ---- keyboard and joysticks ------------------------------------------------------
    virtual uint32_t create_keyboard(std::unique_ptr<keyboard_i>* out) = 0;
    // The attached game controllers in enumeration order.
    virtual std::vector<device_instance_t> enum_game_controllers() = 0;
    virtual uint32_t create_joystick(const guid_t& instance, std::unique_ptr<joystick_i>* out) = 0;

    // ---- gamepads, ports 0..3 ---------------------------------------------------------
    // 0, or kDeviceNotConnected for an empty port (the capabilities then say what a
    // gamepad there would have), or another error number.
    virtual uint32_t gamepad_caps(uint32_t port, gamepad_caps_t* caps) = 0;
    virtual uint32_t gamepad_state(uint32_t port, gamepad_t* state) = 0;

    // ---- mouse --------------------------------------------------------------------------
    // 0 when raw mouse reports will be delivered, else a system error number.
    virtual uint32_t register_raw_mouse() = 0;
    virtual void unregister_raw_mouse() = 0;
    virtual mouse_info_t mouse_info() = 0;
    // The five buttons as the hardware holds them now (left, right, middle and the
    // side buttons), not swapped.
    virtual std::array<bool, 5> mouse_buttons() = 0;

    // ---- system -------------------------------------------------------------------------
    virtual keyboard_repeat_t keyboard_repeat() = 0;
    // The character the desktop's keyboard layout prints on a key (by scan code) when
    // no modifier is held, lower case; 0 for a key that prints none or an unknown
    // layout. By default a US keyboard's.
    virtual char32_t layout_character(uint8_t scan_code);
};

// The process-wide system: the installed one, else the SDL back end.
input_system_i& system();
// Installs a system (null goes back to the SDL back end); returns the one installed
// before, null when none was.
input_system_i* install_system(input_system_i* installed);

}  // namespace platform::input
