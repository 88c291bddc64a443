// An input facility for tests: the keyboard, joysticks, gamepads, mouse buttons and
// system settings deliver exactly what the test puts in its state, and chosen calls
// can be made to fail, so that the input object runs without SDL or a window.
//
// Constructing the fake installs it as the process-wide system; destroying it puts
// the previous one back. Devices made by the fake keep the state alive, so a device
// that outlives its fake answers from the last state set.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/input/input_system.h"

namespace platform::input {

struct fake_joystick_t {
    device_instance_t info;
    device_caps_t caps;
    joy_state_t state;  // axes as given; the fake does not rescale them
    std::array<std::pair<int32_t, int32_t>, 8> ranges{};
    uint32_t create_result = kOk;
    uint32_t set_range_result = kOk;  // answered for every axis
    uint32_t state_result = kOk;
    bool acquired = false;
};

struct fake_gamepad_port_t {
    bool connected = false;
    gamepad_t state;
    uint32_t caps_result = 0;   // used when connected
    uint32_t state_result = 0;  // used when connected
};

struct fake_input_state_t {
    // ---- what the devices deliver ----
    std::array<uint8_t, 256> keys{};
    std::array<bool, 5> mouse_buttons{};
    mouse_info_t mouse{5, true, false};
    keyboard_repeat_t repeat;
    // The layout's characters by scan code where they differ from a US keyboard's.
    std::array<char32_t, 256> layout{};
    std::array<fake_gamepad_port_t, kGamepadPorts> ports{};
    std::vector<fake_joystick_t> joysticks;

    // ---- failures to answer ----
    uint32_t start_result = kOk;
    uint32_t raw_mouse_error = 0;
    uint32_t keyboard_create_result = kOk;
    uint32_t keyboard_poll_result = kOk;
    uint32_t keyboard_state_result = kOk;
    // The next this many acquire calls of any device answer kInputLost; after them
    // acquire answers `acquire_result` when it is a failure.
    int lost_acquires = 0;
    uint32_t acquire_result = kOk;
    // The next this many polls of any device answer kInputLost.
    int lost_polls = 0;

    // ---- what happened ----
    int starts = 0;
    int stops = 0;
    int acquire_calls = 0;
    int unacquire_calls = 0;
    bool raw_mouse_registered = false;
    bool keyboard_acquired = false;
};

class fake_input_system_t final : public input_system_i {
public:
    fake_input_system_t();
    ~fake_input_system_t() override;
    fake_input_system_t(const fake_input_system_t&) = delete;
    fake_input_system_t& operator=(const fake_input_system_t&) = delete;

    fake_input_state_t& state() { return *state_; }
    // Shorthands for tests.
    void set_key(uint8_t code, bool down) { state_->keys[code] = down ? 0x80 : 0; }
    void connect_gamepad(uint32_t port, bool connected = true) {
        state_->ports.at(port).connected = connected;
    }
    gamepad_t& gamepad(uint32_t port) { return state_->ports.at(port).state; }

    uint32_t start() override;
    void stop() override;
    uint32_t create_keyboard(std::unique_ptr<keyboard_i>* out) override;
    std::vector<device_instance_t> enum_game_controllers() override;
    uint32_t create_joystick(const guid_t& instance, std::unique_ptr<joystick_i>* out) override;
    uint32_t gamepad_caps(uint32_t port, gamepad_caps_t* caps) override;
    uint32_t gamepad_state(uint32_t port, gamepad_t* state) override;
    uint32_t register_raw_mouse() override;
    void unregister_raw_mouse() override;
    mouse_info_t mouse_info() override { return state_->mouse; }
    std::array<bool, 5> mouse_buttons() override { return state_->mouse_buttons; }
    keyboard_repeat_t keyboard_repeat() override { return state_->repeat; }
    char32_t layout_character(uint8_t scan_code) override {
        const char32_t c = state_->layout[scan_code];
        return c != 0 ? c : input_system_i::layout_character(scan_code);
    }
    // A German keyboard: Y and Z trade places, "-" stands where a US "/" is, "ß"
    // where a US "-" is.
    void use_german_layout() {
        static const std::pair<uint8_t, char32_t> kGerman[] = {
            {0x15, U'z'},      {0x2C, U'y'},      {0x35, U'-'}, {0x0C, U'\u00DF'},
            {0x0D, U'\u00B4'}, {0x1A, U'\u00FC'}, {0x1B, U'+'}, {0x27, U'\u00F6'},
            {0x28, U'\u00E4'}, {0x29, U'^'},      {0x2B, U'#'}};
        for (const auto& [key, c] : kGerman) state_->layout[key] = c;
    }

private:
    std::shared_ptr<fake_input_state_t> state_;
    input_system_i* previous_ = nullptr;
};

}  // namespace platform::input
