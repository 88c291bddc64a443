// Fakes of the input layer, the shell's services and the drawing device, installed for
// the lifetime of a test object.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphics/di_application.h"
#include "graphics/draw_device.h"
#include "graphics/shell_services.h"

namespace quenlow::testing {

// These fakes connect a test to code that reaches its services through global pointers.
// Constructing a fake points the global at it, and destroying it sets the global to null rather
// than to an earlier value, so two live fakes of one kind would disturb each other. Their public
// fields work both ways: a test sets the ones that the getters answer from, and reads back the
// lists, counters and log that the calls fill. Nothing is drawn, played or sent.
class FakeInput : public DIApplication {
public:
    FakeInput() { DIApplication::current = this; }
    ~FakeInput() override { DIApplication::current = nullptr; }

    uint32_t Poll(uint32_t) override {
        ++polls;
        // The copy has to come before on_poll, which may change pad. If the callback adds button 4
        // to an empty pad, 4 counts as triggered until the next Poll copies it. A button put into
        // pad before Poll is copied at once and does not trigger.
        previous_pad = pad;
        if (on_poll) on_poll();
        return 0;
    }
    void Refresh() override { ++refreshes; }
    bool IsKeyDown(uint32_t key) const override { return keys.count(key) != 0; }
    bool IsPadButtonDown(uint32_t button) const override { return pad.count(button) != 0; }
    bool IsPadButtonTriggered(uint32_t button) const override {
        return pad.count(button) != 0 && previous_pad.count(button) == 0;
    }
    // Not derived from pad: a test that needs both must set triggers and pad itself.
    uint32_t GetPadTriggers() const override { return triggers; }

    std::set<uint32_t> keys, pad, previous_pad;
    uint32_t triggers = 0;
    int polls = 0, refreshes = 0;
    std::function<void()> on_poll;
};

class FakeShell : public app::shell_services_i {
public:
    FakeShell() { app::shell_services = this; }
    ~FakeShell() override { app::shell_services = nullptr; }

    bool IsMainWindowActive() const override { return active; }
    bool IsMainWindow(void* hwnd) const override { return hwnd == main_window; }
    // Records the message without dispatching it, and drops the last parameter.
    void PostMainWindowMessage(uint32_t msg, uintptr_t wparam, intptr_t) override {
        posted.push_back({msg, wparam});
    }
    void SetCursorKind(int32_t kind) override { kinds.push_back(kind); }
    void GetClientCursor(float* x, float* y, bool* inside) const override {
        *x = mouse_x;
        *y = mouse_y;
        *inside = mouse_inside;
    }
    uint32_t CursorMovesByGame() const override { return game_moves; }
    void RaiseForcedFrames(int32_t count) override { raised_frames.push_back(count); }
    // A negative argument leaves its value alone: (-1, 2) keeps skip_draw and sets frame_again to
    // 2.
    void SetFrameSkip(int32_t draw, int32_t again) override {
        if (draw >= 0) skip_draw = draw;
        if (again >= 0) frame_again = again;
    }
    int32_t FrameSkip() const override { return skip_draw; }

    // The pointer refers to the buffer of typed, so it must not be used after ClearTypedKeys or
    // another change to the string.
    const char* TypedKeys() const override { return typed.c_str(); }
    void ClearTypedKeys() override { typed.clear(); }
    void PlaySoundEffect(const char* name, float volume) override {
        sounds.push_back(std::string(name) + "@" + std::to_string(volume));
    }

    std::string typed;
    std::vector<std::string> sounds;
    bool active = true;
    void* main_window = reinterpret_cast<void*>(0x1000);
    std::vector<std::pair<uint32_t, uintptr_t>> posted;
    std::vector<int32_t> kinds;
    float mouse_x = 100, mouse_y = 100;
    bool mouse_inside = true;
    uint32_t game_moves = 0;
    std::vector<int32_t> raised_frames;
    int32_t skip_draw = 0, frame_again = 0;
};

// Keeps render and sampler states like a device does and records the calls.
class FakeDevice : public graphic::draw_device_i {
public:
    FakeDevice() { graphic::draw_device = this; }
    ~FakeDevice() override { graphic::draw_device = nullptr; }

    platform::d3d::Result Clear(uint32_t count, const platform::d3d::Rect* rects, uint32_t flags,
                                uint32_t argb, float z, uint32_t) override {
        std::string s = "clear flags=" + std::to_string(flags) + " color=" + std::to_string(argb) +
                        " z=" + std::to_string(z);
        // With a count of 0 the loop never touches rects, so a null pointer is fine for a full
        // clear.
        for (uint32_t i = 0; i < count; ++i)
            s += " [" + std::to_string(rects[i].left) + "," + std::to_string(rects[i].top) + "," +
                 std::to_string(rects[i].right) + "," + std::to_string(rects[i].bottom) + "]";
        log.push_back(s);
        return 0;
    }
    platform::d3d::Result SetTransform(uint32_t state, const platform::d3d::Matrix&) override {
        log.push_back("transform " + std::to_string(state));
        return 0;
    }
    // A state that was never set reads as 0, and reading it adds an entry to render. For a state
    // in failing_reads the output is not written, so the caller's variable keeps its old value.
    platform::d3d::Result GetRenderState(uint32_t state, uint32_t* value) override {
        if (failing_reads.count(state)) return platform::d3d::kFail;
        *value = render[state];
        return 0;
    }
    // Writes are logged even when the value stays the same, so redundant state changes show up in
    // log.
    platform::d3d::Result SetRenderState(uint32_t state, uint32_t value) override {
        render[state] = value;
        log.push_back("rs " + std::to_string(state) + "=" + std::to_string(value));
        return 0;
    }
    // The sampler index is ignored here and in SetSamplerState: all samplers share one value per
    // type.
    platform::d3d::Result GetSamplerState(uint32_t, uint32_t type, uint32_t* value) override {
        *value = sampler[type];
        return 0;
    }
    platform::d3d::Result SetSamplerState(uint32_t, uint32_t type, uint32_t value) override {
        sampler[type] = value;
        log.push_back("ss " + std::to_string(type) + "=" + std::to_string(value));
        return 0;
    }
    void begin_flat_draw() override { log.push_back("begin flat"); }
    void end_flat_draw() override { log.push_back("end flat"); }
    platform::d3d::Rect design_area_rect() const override { return design_area; }
    uint32_t screen_width() const override { return width; }
    uint32_t screen_height() const override { return height; }
    uint32_t default_texture_filter() const override { return filter; }
    uint32_t present_interval() const override { return interval; }
    // Ids count up from 1 and are not reused after a removal, so a stale id cannot remove a later
    // callback.
    int32_t add_reset_callback(std::function<void(bool)> callback) override {
        callbacks[next_id] = std::move(callback);
        return next_id++;
    }
    void remove_reset_callback(int32_t id) override { callbacks.erase(id); }

    void lose_and_restore() {
        // Works on a copy because a callback may add or remove callbacks, which would otherwise
        // invalidate the iteration. One removed during the run is still called, and one added is
        // not. All of them get true before the first gets false.
        auto copy = callbacks;
        for (auto& [id, c] : copy) c(true);
        for (auto& [id, c] : copy) c(false);
    }

    std::vector<std::string> log;
    std::map<uint32_t, uint32_t> render, sampler;
    std::set<uint32_t> failing_reads;
    platform::d3d::Rect design_area{0, 0, 1280, 720};
    uint32_t width = 1280, height = 720, filter = 1;
    uint32_t interval = platform::d3d::kPresentIntervalImmediate;
    std::map<int32_t, std::function<void(bool)>> callbacks;
    int32_t next_id = 1;
};

}  // namespace quenlow::testing
