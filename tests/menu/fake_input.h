// An input object for the menu tests without a device: the keys, mouse and pad of
// one input state that the test sets, with the repeat and wheel values of a mouse
// with a wheel, installed as the process-wide input while it lives.
#pragma once

#include <cstdint>

#include "graphics/di_application.h"
#include "graphics/input_state.h"

namespace menu_test {

class FakeInput : public DIApplication {
public:
    FakeInput() {
        state.repeat_delay = 0.5;
        state.repeat_interval = 0.1;
        state.wheel_step = 120;
        state.wheel_notch = 60;
        state.wheel_start = 59;
        DIApplication::current = this;
    }
    ~FakeInput() override { DIApplication::current = nullptr; }
    uint32_t Poll(uint32_t) override { return 0; }
    void Refresh() override {}
    bool IsKeyDown(uint32_t key) const override { return state.key_down(key); }
    bool IsPadButtonDown(uint32_t button) const override { return state.pad_down(button); }
    bool IsPadButtonTriggered(uint32_t) const override { return false; }
    uint32_t GetPadTriggers() const override { return triggers; }
    const DIApplicationState* DeviceState() const override { return &state; }
    void Key(uint8_t key, bool down) { state.keys[key] = down ? 0x80 : 0; }

    DIApplicationState state;
    uint32_t triggers = 0;
};

}  // namespace menu_test
