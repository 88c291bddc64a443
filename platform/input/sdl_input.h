// The input facility over SDL2: the keyboard state by scan code, joysticks through
// SDL's joystick interface and the first four game controllers as gamepads in the
// XInput layout. Mouse reports come from the window's event loop (sdl_events.h).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/input/input_system.h"

namespace platform::input {

// SDL's readings in the units of the device records.
// An axis of -32768..32767 mapped linearly onto min..max (centre to the middle).
int32_t ScaleJoystickAxis(int16_t value, int32_t min, int32_t max);
// A hat's direction bits (up 1, right 2, down 4, left 8) as a point of view in
// hundredths of a degree clockwise from up; kPovCentred when none or opposites.
uint32_t PovFromHat(uint8_t hat);
// A trigger axis (0..32767; negative readings count as released) as 0..255.
uint8_t TriggerFromAxis(int16_t value);
// A stick axis pointing down as one pointing up (-32768 becomes 32767).
int16_t UpFromDownAxis(int16_t value);

// Where the desktop says what its layout types on a key (an SDL scan code), 0 for "as
// SDL says": SDL reports the digit row as the digits on every layout, though a French
// keyboard types "-" on its 6. Null (the start) leaves every key to SDL.
using desktop_key_character_t = char32_t (*)(int sdl_scancode);
void SetDesktopKeyCharacters(desktop_key_character_t source);

class sdl_input_system_t final : public input_system_i {
public:
    sdl_input_system_t() = default;
    ~sdl_input_system_t() override;
    sdl_input_system_t(const sdl_input_system_t&) = delete;
    sdl_input_system_t& operator=(const sdl_input_system_t&) = delete;

    uint32_t start() override;
    void stop() override;

    uint32_t create_keyboard(std::unique_ptr<keyboard_i>* out) override;
    std::vector<device_instance_t> enum_game_controllers() override;
    uint32_t create_joystick(const guid_t& instance, std::unique_ptr<joystick_i>* out) override;

    uint32_t gamepad_caps(uint32_t port, gamepad_caps_t* caps) override;
    uint32_t gamepad_state(uint32_t port, gamepad_t* state) override;

    uint32_t register_raw_mouse() override;
    void unregister_raw_mouse() override;
    mouse_info_t mouse_info() override;
    std::array<bool, 5> mouse_buttons() override;

    keyboard_repeat_t keyboard_repeat() override;
    char32_t layout_character(uint8_t scan_code) override;

private:
    struct open_controller_t {
        int32_t instance_id = -1;
        void* controller = nullptr;  // SDL_GameController
    };
    // The controller on a port, opened on first use; null when the port is empty.
    void* controller_on_port(uint32_t port);
    void close_controllers();

    bool started_ = false;
    std::vector<open_controller_t> controllers_;
};

}  // namespace platform::input
