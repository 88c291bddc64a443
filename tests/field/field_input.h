// Input and shell fakes for the field scene tests: the test writes the poll's state
// (keys, mouse, pad) directly, moves the cursor and reads the sounds and cursor kinds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/shell_services.h"
#include "tests/scenario/state_input.h"

namespace field_test {

class FieldInput : public scenario_test::StateInput {
public:
    FieldInput() { state.devices = kInputKeyboard | kInputMouse; }
    // A new poll: the current state becomes the previous one; movement and wheel reset.
    void Next() {
        state.previous_keys = state.keys;
        state.previous_mouse = state.mouse;
        state.previous_pad = state.pad;
        state.mouse.dx = state.mouse.dy = state.mouse.wheel = 0;
    }
    void Key(uint32_t key, bool down) { state.keys[key] = down ? 0x80 : 0; }
    void Button(uint32_t button, bool down) { state.mouse.buttons[button] = down ? 0x80 : 0; }
};

class FieldShell : public quenlow::app::shell_services_i {
public:
    FieldShell() { quenlow::app::shell_services = this; }
    ~FieldShell() override { quenlow::app::shell_services = nullptr; }
    bool IsMainWindowActive() const override { return true; }
    bool IsMainWindow(void*) const override { return false; }
    void PostMainWindowMessage(uint32_t, uintptr_t, intptr_t) override {}
    void SetCursorKind(int32_t kind) override { cursor_kind = kind; }
    void GetClientCursor(float* x, float* y, bool* inside) const override {
        *x = static_cast<float>(cursor_x) + 0.5f;
        *y = static_cast<float>(cursor_y) + 0.5f;
        *inside = true;
    }
    const char* TypedKeys() const override { return typed.c_str(); }
    void ClearTypedKeys() override { typed.clear(); }
    void PlaySoundEffect(const char* name, float) override { sounds.push_back(name); }

    int32_t cursor_x = 100, cursor_y = 100;
    int32_t cursor_kind = 1;  // the scene reads it through its host (effect_test_scene.h)
    std::string typed;
    std::vector<std::string> sounds;
};

}  // namespace field_test
