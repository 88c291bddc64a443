// Records of the input devices as the game's input object reads them: result codes,
// device identities and capabilities, the joystick state in its classic layout, the
// gamepad state in the XInput layout and raw mouse reports.
//
// Every number that the game stores or compares (key codes, button bits, device
// types, result codes) keeps the value the game was written against, so that key
// configuration files and settings read the same on every platform.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform::input {

// ---- result codes -------------------------------------------------------------------------
inline constexpr uint32_t kOk = 0;
inline constexpr uint32_t kNoEffect = 1;  // success, nothing changed
inline constexpr uint32_t kFail = 0x80004005u;
inline constexpr uint32_t kOutOfMemory = 0x8007000Eu;
inline constexpr uint32_t kInvalidArg = 0x80070057u;
// Another application holds the device (expected, never logged by a poll).
inline constexpr uint32_t kAccessDenied = 0x80070005u;
// The device lost its acquisition and must be acquired again.
inline constexpr uint32_t kInputLost = 0x8007001Eu;
inline constexpr uint32_t kNotAcquired = 0x8007000Cu;
inline constexpr uint32_t kNotInitialized = 0x80070015u;
inline constexpr uint32_t kUnplugged = 0x80040209u;
inline constexpr uint32_t kDeviceNotRegistered = 0x80040154u;
// Gamepad queries answer Win32 error numbers: 0 or this one for an empty port.
inline constexpr uint32_t kDeviceNotConnected = 1167;

inline constexpr bool Failed(uint32_t result) {
    return (result & 0x80000000u) != 0;
}

// ---- identities and capabilities ---------------------------------------------------------
struct guid_t {
    std::array<uint8_t, 16> bytes{};
    bool operator==(const guid_t&) const = default;
};

// Device types: the low byte is the class, the next byte the subtype.
inline constexpr uint32_t kDevTypeMouse = 0x12;
inline constexpr uint32_t kDevTypeKeyboard = 0x13;
inline constexpr uint32_t kDevTypeJoystick = 0x14;
inline constexpr uint32_t kDevTypeGamepad = 0x15;
inline constexpr uint32_t kCapsAttached = 0x1;

struct device_caps_t {
    uint32_t size = 0;
    uint32_t flags = 0;
    uint32_t dev_type = 0;
    uint32_t axes = 0;
    uint32_t buttons = 0;
    uint32_t povs = 0;
    uint32_t ff_sample_period = 0;
    uint32_t ff_min_time_resolution = 0;
    uint32_t firmware_revision = 0;
    uint32_t hardware_revision = 0;
    uint32_t ff_driver_version = 0;
};

// One attached game controller as the enumeration reports it.
struct device_instance_t {
    guid_t instance;
    guid_t product;
    uint32_t dev_type = 0;
    std::string instance_name;  // UTF-8
    std::string product_name;   // UTF-8
    uint32_t joystick_id = 0;   // smaller ids were attached first
};

// ---- joystick state ------------------------------------------------------------------------
inline constexpr uint32_t kPovCentred = 0xFFFFFFFFu;

// Axes in the range the device was given, points of view in hundredths of a degree
// clockwise from up (kPovCentred when released), buttons 0x80 while held.
struct joy_state_t {
    int32_t x = 0, y = 0, z = 0;
    int32_t rx = 0, ry = 0, rz = 0;
    std::array<int32_t, 2> sliders{};
    std::array<uint32_t, 4> pov{kPovCentred, kPovCentred, kPovCentred, kPovCentred};
    std::array<uint8_t, 128> buttons{};
    // Velocity, acceleration and force of the six axes and two sliders; kept for the
    // layout, no device here reports them.
    std::array<int32_t, 8> velocity{};
    std::array<int32_t, 8> acceleration{};
    std::array<int32_t, 8> force{};
};

// ---- gamepad in the XInput layout -------------------------------------------------------------
inline constexpr uint16_t kPadDpadUp = 0x0001;
inline constexpr uint16_t kPadDpadDown = 0x0002;
inline constexpr uint16_t kPadDpadLeft = 0x0004;
inline constexpr uint16_t kPadDpadRight = 0x0008;
inline constexpr uint16_t kPadStart = 0x0010;
inline constexpr uint16_t kPadBack = 0x0020;
inline constexpr uint16_t kPadLeftThumb = 0x0040;
inline constexpr uint16_t kPadRightThumb = 0x0080;
inline constexpr uint16_t kPadLeftShoulder = 0x0100;
inline constexpr uint16_t kPadRightShoulder = 0x0200;
inline constexpr uint16_t kPadA = 0x1000;
inline constexpr uint16_t kPadB = 0x2000;
inline constexpr uint16_t kPadX = 0x4000;
inline constexpr uint16_t kPadY = 0x8000;

// Sticks -32768..32767 with y pointing up; triggers 0..255.
struct gamepad_t {
    uint16_t buttons = 0;
    uint8_t left_trigger = 0;
    uint8_t right_trigger = 0;
    int16_t thumb_lx = 0, thumb_ly = 0;
    int16_t thumb_rx = 0, thumb_ry = 0;
    bool operator==(const gamepad_t&) const = default;
};

inline constexpr uint8_t kGamepadType = 1;
inline constexpr uint8_t kGamepadSubtype = 1;

struct gamepad_caps_t {
    uint8_t type = 0;
    uint8_t sub_type = 0;
    uint16_t flags = 0;
    gamepad_t gamepad;  // which controls exist (non-zero = present)
};

// ---- raw mouse -------------------------------------------------------------------------------
// Button transition bits of a raw mouse report: down is bit 2n, up bit 2n + 1 for
// button n (0 left, 1 right, 2 middle, 3 and 4 the side buttons).
inline constexpr uint16_t RawButtonDownFlag(int button) {
    return static_cast<uint16_t>(1u << (2 * button));
}
inline constexpr uint16_t RawButtonUpFlag(int button) {
    return static_cast<uint16_t>(2u << (2 * button));
}
inline constexpr uint16_t kRawWheel = 0x0400;
// One notch of a wheel.
inline constexpr int32_t kWheelDelta = 120;

// One report of the mouse: relative movement, button transitions and wheel movement
// (positive away from the user).
struct raw_mouse_report_t {
    int32_t dx = 0;
    int32_t dy = 0;
    uint16_t button_flags = 0;
    int16_t wheel_delta = 0;
};

// ---- system settings -----------------------------------------------------------------------
struct mouse_info_t {
    uint32_t buttons = 0;  // 0 when no mouse is present
    bool wheel = false;
    bool swap_buttons = false;
};

// The keyboard's repeat settings in the system's units: delay 0..3 (quarter seconds
// minus one), speed 0..31 (slow to fast).
struct keyboard_repeat_t {
    uint32_t delay = 1;
    uint32_t speed = 31;
};

}  // namespace platform::input
