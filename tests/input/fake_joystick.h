// A joystick put into the fake input facility as a game controller would show itself:
// attached, in the gamepad class, its axes ranging 0..65535.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/input/fake_input.h"

namespace testing_support {

// Adds a joystick with the given number of axes, buttons and points of view; the
// reference is good until the next one is added.
inline platform::input::fake_joystick_t& AddFakeJoystick(platform::input::fake_input_system_t& input,
                                                         const char* name, uint8_t guid_tag, uint32_t axes,
                                                         uint32_t buttons, uint32_t povs) {
    namespace in = platform::input;
    std::vector<in::fake_joystick_t>& joysticks = input.state().joysticks;
    in::fake_joystick_t j;
    j.info.instance.bytes.fill(guid_tag);
    j.info.product = j.info.instance;
    j.info.dev_type = in::kDevTypeGamepad | (2u << 8);
    j.info.instance_name = name;
    j.info.product_name = name;
    j.info.joystick_id = static_cast<uint32_t>(joysticks.size());
    j.caps.size = 44;
    j.caps.flags = in::kCapsAttached;
    j.caps.dev_type = j.info.dev_type;
    j.caps.axes = axes;
    j.caps.buttons = buttons;
    j.caps.povs = povs;
    j.ranges.fill({0, 65535});
    joysticks.push_back(std::move(j));
    return joysticks.back();
}

}  // namespace testing_support
