// A device and a skin for the top-level menus, with the shell's side faked: the
// posted messages and the system sounds are recorded, and every test ends with no
// menu open and no overlay on the process stack.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/process.h"
#include "menu/widgets.h"
#include "scenario/process/script_process.h"
#include "system/game_save.h"
#include "system/toplevel.h"
#include "system/toplevel_actions.h"
#include "tests/menu/fake_input.h"
#include "tests/menu/menu_fixture.h"

namespace quenlow::system::toplevel_testing {

struct posted_t {
    uint32_t message = 0;
    uintptr_t wparam = 0;
    intptr_t lparam = 0;
};

class ToplevelTest : public menu_test::MenuDeviceTest {
protected:
    void SetUp() override {
        // A quarter of the design screen: the menus' sizes follow the layout scale.
        width_ = 640;
        height_ = 360;
        MenuDeviceTest::SetUp();
        WriteSkin();
        toplevel_shell_t& shell = ToplevelShell();
        shell = toplevel_shell_t{};
        shell.post = [this](uint32_t m, uintptr_t w, intptr_t l) { posted.push_back({m, w, l}); };
        shell.enable_close_item = [this](bool on) { close_item_enabled = on; };
        shell.restart_scenario = [this] { ++restarts; };
        shell.windowed = [this] { return windowed; };
        // System flag 7 reads the quitting state through the scene's hook.
        current_ = this;
        scenario::SceneHooks().quitting = [] { return current_ != nullptr && current_->quitting; };
        SaveShell().play_system_sound = [this](const char* name) { sounds.push_back(name); };
    }
    void TearDown() override {
        CloseAllToplevelMenus();
        ToplevelShell() = toplevel_shell_t{};
        scenario::SceneHooks().quitting = nullptr;
        current_ = nullptr;
        SaveShell().play_system_sound = nullptr;
        MenuDeviceTest::TearDown();
    }

    // One frame's tick of the overlay (the handlers' 0x450); false when consumed.
    static bool Tick(double step = 1.0 / 60.0) {
        CProcess* overlay = FindProcessByName("SystemMenu");
        return overlay && overlay->Update(step) != 0;
    }
    // Draws the frozen picture, then the widgets, as a frame does.
    platform::d3d::ArgbImage DrawFrame() {
        BeginFrame(0xFF000000u);
        if (CProcess* overlay = FindProcessByName("SystemMenu")) overlay->Draw();
        menu2::CWidgets::GetInstance().Update(0.0);
        menu2::CWidgets::GetInstance().DrawAll();
        return EndFrame();
    }
    std::string Sounds() const {
        std::string all;
        for (const std::string& s : sounds) all += (all.empty() ? "" : ",") + s;
        return all;
    }

    menu_test::FakeInput input;
    std::vector<posted_t> posted;
    std::vector<std::string> sounds;
    bool close_item_enabled = true;
    int restarts = 0;
    bool windowed = true;
    bool quitting = false;
    static inline ToplevelTest* current_ = nullptr;
};

}  // namespace quenlow::system::toplevel_testing
