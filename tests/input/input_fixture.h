// A fake input system with the input object made over it, the log captured, and a
// shell whose main window is active unless a test says otherwise.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/input_devices.h"
#include "graphics/shell_services.h"
#include "platform/input/fake_input.h"
#include "platform/os/debug_output.h"

namespace input_testing {

class FakeShell : public quenlow::app::shell_services_i {
public:
    FakeShell() { quenlow::app::shell_services = this; }
    ~FakeShell() override { quenlow::app::shell_services = nullptr; }
    bool IsMainWindowActive() const override { return active; }
    bool IsMainWindow(void* hwnd) const override { return hwnd == window; }
    void PostMainWindowMessage(uint32_t, uintptr_t, intptr_t) override {}
    void SetCursorKind(int32_t) override {}
    void GetClientCursor(float* x, float* y, bool* inside) const override {
        *x = cursor_x;
        *y = cursor_y;
        *inside = cursor_inside;
    }

    bool active = true;
    void* window = this;
    float cursor_x = 0.0f, cursor_y = 0.0f;
    bool cursor_inside = false;
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_hook_ = platform::os::SetDebugOutputHook([this](const char* text) { log_.emplace_back(text); });
    }
    void TearDown() override {
        quenlow::app::input_devices_t::Release();
        platform::os::SetDebugOutputHook(old_hook_);
    }

    // Makes the input object with a keyboard and a mouse on the shell's window.
    quenlow::app::input_devices_t& Start() {
        EXPECT_EQ(quenlow::app::input_devices_t::Initialize(), platform::input::kOk);
        auto* devices = quenlow::app::input_devices_t::Get();
        devices->SetMouseDevice(shell_.window);
        devices->SetKeyboardDevice(shell_.window);
        return *devices;
    }
    quenlow::app::input_devices_t& devices() { return *quenlow::app::input_devices_t::Get(); }
    const DIApplicationState& state() { return devices().state(); }

    // Advances the input clock and polls, as a frame does.
    void Frame(double seconds) {
        devices().input_clock += seconds;
        devices().Poll(7);
    }

    bool Logged(const std::string& line) const {
        for (const std::string& l : log_)
            if (l.find(line) != std::string::npos) return true;
        return false;
    }
    std::string Log() const {
        std::string all;
        for (const std::string& l : log_) all += l;
        return all;
    }

    platform::input::fake_input_system_t fake_;
    FakeShell shell_;
    std::vector<std::string> log_;

private:
    std::function<void(const char*)> old_hook_;
};

}  // namespace input_testing
