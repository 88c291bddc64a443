// The shell with a real window and device (offscreen), as its tests share it: the main
// window, its device and overlay made as at start-up, and what a person does with the
// mouse and keys pushed as SDL events.
#pragma once

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell_state.h"
#include "engine/process.h"
#include "graphics/d3d_app.h"
#include "platform/d3d/image.h"
#include "platform/window/message_queue.h"
#include "platform/window/messages.h"
#include "platform/window/overlay/overlay.h"
#include "platform/window/window.h"
#include "tests/app/posted_messages.h"
#include "tests/support/sandbox.h"
#include "tests/support/scoped_env.h"

namespace shell_device_test {

using namespace quenlow::app;
namespace pw = platform::window;

class CountingProcess : public CProcess {
public:
    explicit CountingProcess(std::string name) : CProcess(std::move(name)) {}
    int32_t Update(double step) override {
        steps.push_back(step);
        if (push_on_update && !pushed) pushed = std::make_unique<CountingProcess>("Camp");
        return 1;
    }
    std::vector<double> steps;
    bool push_on_update = false;
    std::unique_ptr<CountingProcess> pushed;
};

class ShellDeviceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The sample game's icon in this run's program folder, as a player's has it.
    void CopySampleIcon() {
        std::ifstream in(std::string(QUENLOW_SAMPLE_GAME) + "/bmp/icon.png", std::ios::binary);
        sandbox_.WriteFile("program/bmp/icon.png", std::string(std::istreambuf_iterator<char>(in), {}));
    }
    // Dialogs wait for input as with a display, until the test ends.
    void DialogsWait() { waiting_dialogs_.emplace("QUENLOW_DIALOGS_WAIT", "1"); }
    std::optional<testing_support::ScopedEnv> waiting_dialogs_;
    static std::vector<pw::Message> Drain() { return testing_support::DrainPosted(); }

    // SDL events aimed at the main window, as a person's input arrives.
    static uint32_t WindowId() {
        return SDL_GetWindowID(static_cast<SDL_Window*>(pw::NativeWindow(g_main_window)));
    }
    static void PushMouse(uint32_t type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = WindowId();
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.windowID = WindowId();
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    static void Click(const pw::Rect& r) {
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        PushMouse(SDL_MOUSEMOTION, x, y);
        PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
        PushMouse(SDL_MOUSEBUTTONUP, x, y);
    }
    // A key at the game's window, or at the window of that id.
    static void PushKey(SDL_Scancode code, bool down, uint32_t window_id = 0, uint16_t mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = window_id ? window_id : WindowId();
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    static void PushText(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = WindowId();
        SDL_strlcpy(e.text.text, text, sizeof(e.text.text));
        SDL_PushEvent(&e);
    }
    // The colour of a back-buffer pixel as 0xRRGGBB; the device's back buffer keeps
    // its rows top first.
    static uint32_t Pixel(int x, int y) {
        uint8_t rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return (uint32_t{rgba[0]} << 16) | (uint32_t{rgba[1]} << 8) | rgba[2];
    }
    // The message of that kind the window was posted, dispatched; false when none.
    bool DispatchPosted(uint32_t message) {
        for (const pw::Message& m : Drain()) {
            if (m.message != message) continue;
            pw::DispatchMessage(m);
            return true;
        }
        return false;
    }
    static std::vector<uint32_t> PostedCommands() { return testing_support::PostedCommands(); }
    // The overlay drawn alone over a black picture, as the back buffer holds it.
    // The window's overlay drawn over a game picture of one colour.
    static d3d::ArgbImage OverlayPicture(uint32_t ground = 0xff000000u) {
        d3d::Device* device = g_d3d_app->device.get();
        device->Clear(0, nullptr, d3d::kClearTarget, ground, 1.0f, 0);
        pw::DrawOverlay(g_main_window);
        std::shared_ptr<d3d::Surface> back;
        device->GetRenderTarget(0, &back);
        d3d::ArgbImage image;
        d3d::ReadSurfacePixels(back.get(), &image);
        return image;
    }

    // The next modal loop's picture at its fourth frame into `image`, then Escape.
    static void PictureAtTheFourthFrameThenEscape(d3d::ArgbImage* image) {
        pw::SetOverlayFrameHook([image](int frame) {
            if (frame == 4) {
                *image = OverlayPicture();
                PushKey(SDL_SCANCODE_ESCAPE, true);
                PushKey(SDL_SCANCODE_ESCAPE, false);
            }
            if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
        });
    }

    testing_support::Sandbox sandbox_;
};

}  // namespace shell_device_test
