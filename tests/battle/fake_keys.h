// A fake input layer whose keys and pad buttons the test sets frame by frame.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "graphics/di_application.h"
#include "graphics/input_state.h"

namespace quenlow::battle_testing {

class FakeKeys : public DIApplication {
public:
    FakeKeys() { DIApplication::current = this; }
    ~FakeKeys() override { DIApplication::current = nullptr; }
    uint32_t Poll(uint32_t) override { return 0; }
    void Refresh() override {}
    bool IsKeyDown(uint32_t key) const override { return s.key_down(key); }
    bool IsPadButtonDown(uint32_t button) const override { return s.pad_down(button); }
    bool IsPadButtonTriggered(uint32_t button) const override { return s.pad_triggered(button); }
    uint32_t GetPadTriggers() const override { return triggers; }
    const DIApplicationState* DeviceState() const override { return &s; }

    // The next frame: what was down stays in the previous state.
    void frame(std::initializer_list<uint32_t> keys) {
        s.previous_keys = s.keys;
        s.keys.fill(0);
        for (uint32_t k : keys) s.keys[k] = 0x80;
    }
    DIApplicationState s;
    uint32_t triggers = 0;
};

}  // namespace quenlow::battle_testing
