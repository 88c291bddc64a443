// The game's single input object: the keyboard, the raw mouse and one pad, read on
// every poll into the current and previous state of DIApplicationState, with a
// repeat time per input so that any part of the game can ask whether an input is
// held, went down on this poll or fires an automatic repeat.
//
// Pads of both kinds look alike: an XInput-layout gamepad and a joystick both give
// a PadState in the range -1000..1000 with the D-pad or hat merged into the left
// stick.
//
// Lifecycle: Initialize makes the object and sets DIApplication::current; start-up
// then sets the mouse, the keyboard and the pad (StartInputDevices does all of it);
// devices are acquired on activation and released on deactivation; Release ends it.
// Every operation takes the input lock. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "graphics/di_application.h"
#include "graphics/input_state.h"
#include "platform/input/input_system.h"

namespace quenlow::app {

// Masks of SetAcquire.
inline constexpr uint32_t kAcquireKeyboard = 1;
inline constexpr uint32_t kAcquirePad = 4;
inline constexpr uint32_t kAcquireAll = 7;
// How often an acquire or release that reports lost input is tried in a row.
inline constexpr int kAcquireAttempts = 8;

class input_devices_t final : public DIApplication {
public:
    // ---- lifetime ---------------------------------------------------------------------
    // Releases an existing object, makes a new one over the process-wide input system
    // and sets `current`. A failure of the system is logged and leaves no object.
    static uint32_t Initialize();
    // Releases every device and the object; `current` becomes null.
    static void Release();
    // The object Initialize made, null when none exists.
    static input_devices_t* Get();
    // Start-up: installs the direction record of the scene cores (handing it
    // "WheelEnable"), then Initialize, the mouse, the keyboard and the pad chosen by
    // the pad settings ("PadEnable", "PadState", "PadIdentity", read before by
    // settings::ReadPadSettings), in that order. Failures are logged; the game goes on
    // without the device.
    static uint32_t Start(void* window);

    ~input_devices_t() override;

    // ---- devices ------------------------------------------------------------------------
    // Registers for raw mouse reports and describes the mouse. Failures are logged and
    // leave the mouse absent.
    uint32_t SetMouseDevice(void* window);
    // Creates and acquires the keyboard; a failure is logged and leaves it absent.
    uint32_t SetKeyboardDevice(void* window);
    // Chooses the pad: a joystick by its instance, else the XInput user `xinput_index`
    // (0..3), else the first connected XInput user, else the first game controller.
    // No pad at all is a success.
    uint32_t SetPadDevice(void* window, const platform::input::guid_t* instance, int32_t xinput_index);
    // Gives every axis of the pad the range -1000..1000. E_FAIL without a pad.
    uint32_t SetPadRange();
    // Acquires (true) or releases the devices of the mask (kAcquireKeyboard,
    // kAcquirePad).
    uint32_t SetAcquire(uint32_t device_mask, bool acquire);

    // ---- polling ------------------------------------------------------------------------
    uint32_t Poll(uint32_t device_mask) override;
    // Re-reads the mouse buttons (setting `input_changed` on a difference) and polls.
    void Refresh() override;
    void SpendHeldKeys() override;
    // One raw mouse report from the window; null is ignored. Always returns 1.
    int32_t HandleRawInput(const platform::input::raw_mouse_report_t* report);

    // ---- queries ------------------------------------------------------------------------
    bool IsKeyDown(uint32_t key) const override { return s_.key_down(key); }
    bool IsKeyTriggered(uint32_t key) const { return s_.key_triggered(key); }
    bool IsPadButtonDown(uint32_t button) const override { return s_.pad_down(button); }
    bool IsPadButtonTriggered(uint32_t button) const override { return s_.pad_triggered(button); }
    uint32_t GetPadTriggers() const override { return s_.pad_triggers(); }
    const DIApplicationState* DeviceState() const override { return &s_; }
    const DIApplicationState& state() const { return s_; }
    bool HasKeyboard() const { return keyboard_ != nullptr; }
    bool HasJoystick() const { return pad_ != nullptr; }

    // Set when mouse buttons change; the message loop clears it and runs a frame.
    uint8_t input_changed = 0;

private:
    struct key_t {};

public:
    // Made by Initialize only.
    input_devices_t(key_t, platform::input::input_system_i& system);

private:
    void release_pad();
    uint32_t acquire_bounded(platform::input::device_i& device, bool acquire);
    uint32_t poll_keyboard();
    void poll_mouse();
    uint32_t poll_xinput();
    uint32_t poll_joystick();
    void update_repeat_times();
    void clear_for_inactive();

    mutable std::recursive_mutex lock_;
    platform::input::input_system_i& system_;
    std::unique_ptr<platform::input::keyboard_i> keyboard_;
    std::unique_ptr<platform::input::joystick_i> pad_;
    std::unique_ptr<RawMouseBlock> raw_mouse_;
    bool system_started_ = false;
    DIApplicationState s_;
    std::array<bool, 256> spent_{};  // held keys that read as up until released
};

// ---- the pad arithmetic, shared with the tests ----------------------------------------------
struct stick_t {
    int32_t x = 0, y = 0;
    bool operator==(const stick_t&) const = default;
};

// Merges two stick readings: a coordinate beyond a third of the range counts as
// deflected; both deflected give their average, one the deflected one, none the
// second; clamped to min..max.
stick_t CombineStick(stick_t primary, stick_t secondary, int32_t min, int32_t max);
// The D-pad of a gamepad as a stick (y up), opposites cancelling.
stick_t DpadStick(uint16_t buttons, int32_t min, int32_t max);
// A gamepad (with its merged stick, y up) in the joystick layout with the range
// min..max.
void GamepadToPadState(const platform::input::gamepad_t& gamepad, stick_t merged, int32_t min, int32_t max,
                       PadState* pad);
// The point of view (hundredths of a degree) as a stick in the range, y down.
stick_t HatStick(uint32_t pov, int32_t min, int32_t max);

// ---- start-up ---------------------------------------------------------------------------------
// The stored pad: kind 0 no choice asked for, 1 nothing usable stored, 2 an XInput
// port (a 4-byte "PadIdentity"), 3 a joystick instance (16 bytes).
struct pad_identity_t {
    std::array<uint8_t, 16> value{};
    int32_t index = 0;
    int32_t kind = 0;
};
pad_identity_t PadIdentityOf(bool explicit_choice, const std::array<uint8_t, 16>& stored,
                             uint32_t stored_size);

}  // namespace quenlow::app
