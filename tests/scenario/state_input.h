// An input object for the scene's tests whose state the test writes directly.
#pragma once

#include "graphics/di_application.h"
#include "graphics/input_state.h"

namespace scenario_test {

class StateInput : public DIApplication {
public:
    StateInput() { DIApplication::current = this; }
    ~StateInput() override { DIApplication::current = nullptr; }
    uint32_t Poll(uint32_t) override { return 0; }
    void Refresh() override {}
    bool IsKeyDown(uint32_t key) const override { return state.key_down(key); }
    bool IsPadButtonDown(uint32_t b) const override { return state.pad_down(b); }
    bool IsPadButtonTriggered(uint32_t b) const override { return state.pad_triggered(b); }
    uint32_t GetPadTriggers() const override { return 0; }
    const DIApplicationState* DeviceState() const override { return &state; }
    // A new poll: this one's keys become the previous ones.
    void Next() { state.previous_keys = state.keys; }
    // A new poll with the left mouse button down or up.
    void Mouse(bool down) {
        state.previous_mouse = state.mouse;
        state.mouse.buttons[0] = down ? 0x80 : 0;
    }
    DIApplicationState state;
};

}  // namespace scenario_test
