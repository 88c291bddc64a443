// The "SystemMenu" overlay: made by the first top-level menu and ended with the last,
// restoring what it suspended; its handlers newest first; menus opened and closed
// and handlers dropped while a dispatch walks them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core.h"
#include "engine/pre_shared.h"
#include "engine/toplevel_listeners.h"
#include "graphics/d3d_app.h"
#include "graphics/sprite.h"
#include "menu/menu2.h"
#include "platform/d3d/counters.h"
#include "scenario/windows/script_window.h"
#include "system/messagebox.h"
#include "tests/graphics/d3d/device_probe.h"
#include "tests/graphics/golden.h"
#include "tests/system/toplevel_fixture.h"

namespace quenlow::system {
namespace toplevel_overlay_test {

using toplevel_testing::ToplevelTest;

class PlainMenu : public toplevel_menu_ex {
public:
    explicit PlainMenu(bool nested) : toplevel_menu_ex(nested) {}
    void on_select(menu2::CMenu2&, bool, const int32_t*) override {}
    bool on_message(window_handle_t, uint32_t message, uintptr_t, intptr_t) override {
        return on_tick && message == kMessageToplevelTick ? on_tick(*this) : true;
    }
    std::function<bool(PlainMenu&)> on_tick;
};

std::shared_ptr<PlainMenu> PushPlain(bool nested = false) {
    auto menu = std::make_shared<PlainMenu>(nested);
    menu->attach();
    PushToplevelMenu(menu);
    return menu;
}

using OverlayTest = ToplevelTest;

TEST_F(OverlayTest, TheFirstMenuMakesTheOverlayAndTheLastEndsIt) {
    std::vector<std::string> notices;
    const uint32_t listener = core::AddToplevelListener([&](bool began, uint8_t interrupted, uint32_t) {
        notices.push_back(std::string(began ? "open" : "close") + std::to_string(interrupted));
    });
    InstallToplevelServices();
    auto core = make_pre_shared<core::core_t>();
    core->state->freeze = 0;

    std::weak_ptr<PlainMenu> first = PushPlain(true);
    CProcess* overlay = FindProcessByName("SystemMenu");
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(GetTopProcess(), overlay);
    EXPECT_TRUE(core::system_window_open());
    EXPECT_TRUE(core->state->menu_opened);
    // A box opened from it shares the overlay and its snapshot.
    auto box = OpenMessageBox(true, "Sure?", nullptr, 4);
    EXPECT_EQ(FindProcessByName("SystemMenu"), overlay);
    EXPECT_EQ(openTopLevelMenus, 2);
    box->answer(kAnswerNo);
    box.reset();
    EXPECT_EQ(notices, std::vector<std::string>{"open0"});

    first.lock()->close(true);
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(FindProcessByName("SystemMenu"), nullptr);
    EXPECT_EQ(openTopLevelMenus, 0);
    EXPECT_FALSE(core::system_window_open());
    EXPECT_EQ(notices, (std::vector<std::string>{"open0", "close1"}));
    EXPECT_DOUBLE_EQ(core->state->freeze, 0.25);
    core::RemoveToplevelListener(listener);
    core::system_window_open = nullptr;
}

TEST_F(OverlayTest, TheBackgroundIsHalfTheScreenAndTheBlurFollowsTheLayoutScale) {
    PushPlain();
    auto overlay = toplevel_t::live();
    ASSERT_TRUE(overlay);
    const toplevel_screen_t screen = ToplevelScreen();
    EXPECT_TRUE(overlay->has_background());
    EXPECT_EQ(overlay->background_width(), screen.width / 2);
    EXPECT_EQ(overlay->background_height(), screen.height / 2);
    const toplevel_screen_t hd{1280, 720};
    EXPECT_FLOAT_EQ(toplevel_t::blur_offset(hd), 1.875f);
    EXPECT_EQ(hd.units(20), 25);
    EXPECT_EQ((toplevel_screen_t{1920, 1080}.units(20)), 38);  // 37.5 rounds up
}

// The snapshot never changes while the overlay lives: its blurred, darkened picture
// is made once, and a frame only copies it, the picture of the five passes unchanged.
TEST_F(OverlayTest, TheBlurredSnapshotIsDrawnOnceAndCopiedEachFrame) {
    namespace d3d = platform::d3d;
    d3d::Device* device = D3DDevice();
    ASSERT_NE(device, nullptr);
    // A scene with edges for the blur to soften, at the fixture's quarter screen.
    BeginFrame(0xFF203040u);
    const d3d::Rect rects[] = {
        {40, 30, 200, 120}, {300, 60, 316, 300}, {420, 200, 600, 340}, {0, 330, 640, 360}};
    const uint32_t colours[] = {0xFFF0E0B0u, 0xFFFF2020u, 0xFF20C040u, 0xFFFFFFFFu};
    for (int i = 0; i < 4; ++i) device->Clear(1, &rects[i], d3d::kClearTarget, colours[i], 1.0f, 0);
    EndFrame();
    PushPlain();
    CProcess* overlay = FindProcessByName("SystemMenu");
    ASSERT_NE(overlay, nullptr);
    for (int frame = 0; frame < 2; ++frame) {
        BeginFrame(0xFF808080u);
        const d3d::frame_counters_t before = d3d::DeviceCounters(*device);
        overlay->Draw();
        EXPECT_EQ(d3d::CountersSince(d3d::DeviceCounters(*device), before).draw_calls, 0u)
            << "frame " << frame;
        EXPECT_TRUE(graphics_test::MatchesGolden(EndFrame(), "overlay_snapshot.png", 1, 0))
            << "frame " << frame;
    }
}

TEST_F(OverlayTest, ClosingTheLastMenuRestoresWindowsAndSpritesExactly) {
    using scenario::ScriptWindow;
    ScriptWindow back, front;
    back.flags = ScriptWindow::kInactive;
    front.flags = 0;
    front.entries.resize(3);
    front.entries[0].colour = static_cast<int32_t>(0x80FF8040u);
    front.entries[1].colour = -1;
    front.entries[2].colour = static_cast<int32_t>(0x01020304u);
    front.Activate();
    auto shown = ISprite::New();
    auto hidden = ISprite::New();
    shown->flags = sprite_flag::kVisible | sprite_flag::kPlaying;
    hidden->flags = sprite_flag::kPlaying;

    auto menu = PushPlain();
    EXPECT_EQ(front.flags & (ScriptWindow::kInactive | ScriptWindow::kSuppressed),
              ScriptWindow::kInactive | ScriptWindow::kSuppressed);
    EXPECT_EQ(static_cast<uint32_t>(front.entries[0].colour), 0x807F4020u);
    EXPECT_EQ(shown->flags & (sprite_flag::kVisible | sprite_flag::kPlaying), 0u);
    back.Activate();
    menu->close(false);
    menu.reset();

    EXPECT_EQ(front.flags & (ScriptWindow::kInactive | ScriptWindow::kSuppressed), 0u);
    EXPECT_EQ(back.flags & ScriptWindow::kSuppressed, 0u);
    EXPECT_NE(back.flags & ScriptWindow::kInactive, 0u);
    EXPECT_EQ(static_cast<uint32_t>(front.entries[0].colour), 0x80FF8040u);
    EXPECT_EQ(front.entries[1].colour, -1);
    EXPECT_EQ(static_cast<uint32_t>(front.entries[2].colour), 0x01020304u);
    EXPECT_EQ(ScriptWindow::Active(), &front);
    EXPECT_EQ(shown->flags & (sprite_flag::kVisible | sprite_flag::kPlaying),
              sprite_flag::kVisible | sprite_flag::kPlaying);
    EXPECT_EQ(hidden->flags & (sprite_flag::kVisible | sprite_flag::kPlaying), sprite_flag::kPlaying);
}

TEST_F(OverlayTest, TheNewestHandlerSeesAMessageFirstAndCanConsumeIt) {
    std::string order;
    auto older = PushPlain();
    auto newer = PushPlain();
    older->on_tick = [&](PlainMenu&) { return order += "old,", true; };
    newer->on_tick = [&](PlainMenu&) { return order += "new,", false; };
    EXPECT_FALSE(Tick());
    EXPECT_EQ(order, "new,");
    newer->on_tick = [&](PlainMenu&) { return order += "new,", true; };
    order.clear();
    EXPECT_TRUE(Tick());
    EXPECT_EQ(order, "new,old,");
}

TEST_F(OverlayTest, MenusOpenedAndClosedDuringADispatchLeaveTheWalkSound) {
    std::string order;
    auto bottom = PushPlain();
    auto middle = PushPlain();
    auto top = PushPlain();
    bottom->on_tick = [&](PlainMenu&) { return order += "bottom,", true; };
    std::weak_ptr<PlainMenu> weak_top = top, weak_middle = middle;
    // The newest closes itself and the one below it, and opens another.
    top->on_tick = [&](PlainMenu& self) {
        order += "top,";
        if (auto m = weak_middle.lock()) m->close(false);
        auto opened = PushPlain();
        opened->on_tick = [&](PlainMenu&) { return order += "opened,", true; };
        self.close(false);
        return true;
    };
    middle->on_tick = [&](PlainMenu&) { return order += "middle,", true; };
    top.reset();
    middle.reset();
    EXPECT_TRUE(Tick());
    EXPECT_EQ(order, "top,bottom,");
    EXPECT_TRUE(weak_top.expired());
    EXPECT_TRUE(weak_middle.expired());
    order.clear();
    EXPECT_TRUE(Tick());
    EXPECT_EQ(order, "opened,bottom,");
    // The last menus closing inside a dispatch end the overlay after the walk.
    bottom->on_tick = [&](PlainMenu&) {
        CloseAllToplevelMenus();
        return true;
    };
    bottom.reset();
    EXPECT_TRUE(Tick());
    EXPECT_EQ(FindProcessByName("SystemMenu"), nullptr);
}

}  // namespace toplevel_overlay_test
}  // namespace quenlow::system
