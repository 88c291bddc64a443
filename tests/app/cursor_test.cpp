// The game's mouse cursor on a real device (offscreen): the designs file, frames
// cycling at their period as the device cursor and as the drawn cursor, the system
// cursor designs, the mouse outside the window, the glide towards a menu item and the
// menu's placement at once that ends it; the window system is a fake host.
#include "app/cursor.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>

#include "app/settings.h"
#include "app/shell_state.h"
#include "graphics/d3d_app.h"
#include "graphics/d3d_texture.h"
#include "menu/menu2.h"
#include "olib/file_ids.h"
#include "platform/d3d/cursor.h"
#include "platform/d3d/image.h"
#include "tests/graphics/d3d/device_probe.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox.h"

namespace cursor_test {

using namespace quenlow::app;
namespace pw = platform::window;

constexpr uint32_t kFrameColours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
constexpr int kCell = 4;

void Put32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// One 360-byte record: kind 2 animates `frames` frames of `period` ms, hot spot (1, 1).
std::string Record(const std::string& sheet, int32_t frames, uint32_t period) {
    std::string r(kCursorDesignSize, '\0');
    std::memcpy(&r[0], "design", 6);
    std::memcpy(&r[64], sheet.data(), sheet.size());
    Put32(r, 96, kCell);
    Put32(r, 100, kCell);
    for (int k = 0; k < kCursorKinds; ++k) {
        Put32(r, 104 + 8 * static_cast<size_t>(k), 1);
        Put32(r, 108 + 8 * static_cast<size_t>(k), 1);
    }
    Put32(r, 232 + 8 * 2, static_cast<uint32_t>(frames));
    Put32(r, 236 + 8 * 2, period);
    return r;
}

class CursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallFileIdTables();
        settings::ResetSettingsToDefaults();
        g_shell = ShellState{};
        g_cursor = cursor_state_t{};
        WriteSheet();
        g_d3d_app = D3DApplication::Create();
        ASSERT_TRUE(g_d3d_app) << "no video: is SDL_VIDEODRIVER=offscreen set?";
        d3d::PresentParameters p = g_present_template;
        p.back_buffer_width = 32;
        p.back_buffer_height = 24;
        ASSERT_EQ(g_d3d_app->SetDevice(&p, d3d::DeviceType::Hal), S_OK);
        real_host_ = CursorHost();
        CursorHost() = {[this] { return outside_; },
                        [this](int32_t* x, int32_t* y) {
                            *x = at_[0];
                            *y = at_[1];
                            return true;
                        },
                        [this](int32_t x, int32_t y) {
                            at_[0] = x;
                            at_[1] = y;
                            moves_.push_back(x);
                        },
                        [this](pw::SystemCursor c) { system_.push_back(c); }};
    }
    void TearDown() override {
        ReleaseCursor();
        g_d3d_app.reset();
        CursorHost() = real_host_;
        SetCursorDesignsForTesting({});
        settings::ResetSettingsToDefaults();
        g_cursor = cursor_state_t{};
    }
    // Column k of the sheet is kind k; row f is frame f, one colour per frame.
    void WriteSheet() {
        const int w = kCell * kCursorKinds, h = kCell * 4;
        std::vector<uint8_t> rgba;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t c = kFrameColours[y / kCell];
                for (int shift : {16, 8, 0, 24}) rgba.push_back(static_cast<uint8_t>(c >> shift));
            }
        std::string png;
        stbi_write_png_to_func(
            [](void* ctx, void* data, int n) {
                static_cast<std::string*>(ctx)->append(static_cast<char*>(data), n);
            },
            &png, w, h, 4, rgba.data(), w * 4);
        sandbox_.WriteFile("program/bmp/cursors.png", png);
    }
    void Designs(const std::string& bytes) {
        sandbox_.WriteFile("program/data/mainCursor.dat", bytes);
        LoadCursorDesigns();
    }
    // The colour the player sees: the device cursor's, or the drawn cursor's at the mouse.
    uint32_t Shown() {
        d3d::Device* device = g_d3d_app->device.get();
        if (settings::HWCursor) {
            const d3d::DeviceCursorState* state = d3d::DeviceCursorStateOf(device);
            return state && !state->image.pixels.empty() ? state->image.pixels[0] : 0;
        }
        device->Clear(0, nullptr, d3d::kClearTarget, 0xFF000000u, 1.0f, 0);
        device->SetRenderState(d3d::rs::kLighting, 0);
        device->SetRenderState(d3d::rs::kZEnable, 0);
        DrawSoftwareCursor();
        std::shared_ptr<d3d::Surface> back;
        device->GetBackBuffer(0, 0, &back);
        d3d::ArgbImage image;
        d3d::ReadSurfacePixels(back.get(), &image);
        return image.pixels[static_cast<size_t>(at_[1]) * image.width + static_cast<size_t>(at_[0])];
    }

    testing_support::Sandbox sandbox_;
    cursor_host_t real_host_;  // the window system's, put back after each test
    bool outside_ = false;
    int32_t at_[2] = {10, 10};
    std::vector<int32_t> moves_;
    std::vector<pw::SystemCursor> system_;
};

TEST_F(CursorTest, FramesCycleAtTheirPeriodAndStandWhilePaused) {
    Designs(Record("cursors", 4, 250));
    for (int hardware : {1, 0}) {
        SCOPED_TRACE(hardware ? "device cursor" : "drawn cursor");
        ReleaseCursor();
        settings::HWCursor = hardware;
        SetCursorKind(2);
        ShowDeviceCursor(true, true);
        // Steps of 0.125 s: frame trunc(t / 0.25) mod 4.
        const int expected[] = {0, 0, 1, 1, 2, 2, 3, 3, 0, 0, 1};
        for (int i = 0; i < 11; ++i) {
            ASSERT_TRUE(UpdateCursor(i == 0 ? 0.0 : 0.125));
            EXPECT_EQ(g_cursor.frame, expected[i]) << "after " << i << " steps";
            EXPECT_EQ(Shown(), kFrameColours[expected[i]]) << "after " << i << " steps";
        }
        EXPECT_TRUE(UpdateCursor(0.0));  // paused: the frame stands
        EXPECT_EQ(g_cursor.frame, 1);
        if (hardware) {
            const d3d::DeviceCursorState* state = d3d::DeviceCursorStateOf(g_d3d_app->device.get());
            ASSERT_TRUE(state);
            EXPECT_TRUE(state->shown);
            EXPECT_EQ(state->hot_x, 1u);
            EXPECT_EQ(state->image.width, static_cast<uint32_t>(kCell));
        }
    }
}

// A drawn cursor whose texture the device cannot make yet (here a cell too large for
// it) is not counted as shown: the next update makes it, though nothing else changed.
TEST_F(CursorTest, TheDrawnCursorIsMadeOnALaterUpdateWhenItsTextureCouldNotBe) {
    Designs(Record("cursors", 1, 250));
    settings::HWCursor = 0;
    const std::vector<cursor_design_t> fitting = CursorDesigns();
    std::vector<cursor_design_t> too_large = fitting;
    too_large[0].cell_width = 1 << 20;
    SetCursorDesignsForTesting(too_large);
    SetCursorKind(2);
    EXPECT_TRUE(UpdateCursor(0.0));
    EXPECT_EQ(g_cursor.software_texture, nullptr);
    EXPECT_EQ(g_cursor.applied_kind, 4);
    SetCursorDesignsForTesting(fitting);
    ASSERT_TRUE(UpdateCursor(0.0));
    ASSERT_NE(g_cursor.software_texture, nullptr);
    EXPECT_EQ(Shown(), kFrameColours[0]);
}

TEST_F(CursorTest, TheMouseOutsideTheWindowStopsTheClock) {
    Designs(Record("cursors", 4, 250));
    SetCursorKind(2);
    ASSERT_TRUE(UpdateCursor(0.0));
    outside_ = true;
    EXPECT_FALSE(UpdateCursor(1.0));
    EXPECT_EQ(g_cursor.animation_time, 0.0);
    outside_ = false;
    EXPECT_TRUE(UpdateCursor(0.3));
    EXPECT_EQ(g_cursor.frame, 1);
}

TEST_F(CursorTest, OddDesignValuesAreKeptInBounds) {
    // A period of 0 counts as 1 ms; kinds outside the tables read kind 0's entries.
    Designs(Record("cursors", 4, 0));
    SetCursorKind(2);
    ASSERT_TRUE(UpdateCursor(0.0025));
    EXPECT_EQ(g_cursor.frame, 2);
    SetCursorKind(99);
    EXPECT_TRUE(UpdateCursor(0.1));
    EXPECT_EQ(g_cursor.frame, 0);
    // A design index below the list is the first design.
    settings::CursorImage = -5;
    EXPECT_EQ(CurrentCursorDesign(), 0);
    // A hot spot outside the cell is taken at the cell's edge.
    std::vector<cursor_design_t> designs = CursorDesigns();
    designs[0].hotspot[2][0] = 99;
    designs[0].hotspot[2][1] = -1;
    SetCursorDesignsForTesting(designs);
    ReleaseCursor();
    SetCursorKind(2);
    ASSERT_TRUE(UpdateCursor(0.0));
    const d3d::DeviceCursorState* state = d3d::DeviceCursorStateOf(g_d3d_app->device.get());
    ASSERT_TRUE(state);
    EXPECT_EQ(state->hot_x, kCell - 1u);
    EXPECT_EQ(state->hot_y, kCell - 1u);
    // A missing sheet gives no cursor, frame after frame, without failing hard.
    Designs(Record("missing", 4, 250));
    ReleaseCursor();
    SetCursorKind(1);
    EXPECT_FALSE(UpdateCursor(0.1));
    EXPECT_FALSE(UpdateCursor(0.1));
}

// An empty or cut design file is named in the log; whole records are still read.
TEST_F(CursorTest, AnEmptyOrCutDesignFileIsNamedInTheLog) {
    for (size_t keep : {size_t{0}, size_t{kCursorDesignSize} + 100}) {
        SCOPED_TRACE(keep);
        testing_support::LogCapture log;
        Designs(Record("cursors", 4, 250).substr(0, std::min<size_t>(keep, kCursorDesignSize)) +
                std::string(keep > kCursorDesignSize ? keep - kCursorDesignSize : 0, '\0'));
        EXPECT_EQ(CursorDesigns().size(), keep / kCursorDesignSize);
        EXPECT_TRUE(log.contains("error: mainCursor size error. ")) << log.text();
        EXPECT_TRUE(log.contains("mainCursor.dat\"")) << log.text();
    }
}

// A record whose name runs past its field is damaged: named in the log; a good one is not.
TEST_F(CursorTest, ADesignWhoseNameRunsOnIsNamedInTheLog) {
    std::string bad = Record("cursors", 4, 250);
    std::fill(bad.begin() + 64, bad.begin() + 96, 'x');  // the sheet without its end
    for (const auto& [bytes, damaged] : {std::pair{Record("cursors", 4, 250), false}, std::pair{bad, true}}) {
        testing_support::LogCapture log;
        Designs(bytes);
        EXPECT_EQ(CursorDesigns().size(), 1u);
        EXPECT_EQ(log.contains("error: mainCursor damaged. 1 of 1 records"), damaged) << log.text();
    }
}

TEST_F(CursorTest, TheSystemDesignShowsTheArrowAndHidesTheDeviceCursor) {
    Designs(Record("*", 4, 250));
    ShowDeviceCursor(true, true);
    struct Case {
        int32_t kind;
        pw::SystemCursor expected;
    };
    for (const Case& c : {Case{1, pw::SystemCursor::Arrow}, Case{0, pw::SystemCursor::None},
                          Case{2, pw::SystemCursor::Arrow}}) {
        SetCursorKind(c.kind);
        system_.clear();
        EXPECT_TRUE(UpdateCursor(0.1));
        ASSERT_FALSE(system_.empty());
        EXPECT_EQ(system_.back(), c.expected) << "kind " << c.kind;
    }
    // The released state (kind 4) shows none.
    ReleaseCursor();
    system_.clear();
    EXPECT_TRUE(UpdateCursor(0.1));
    ASSERT_FALSE(system_.empty());
    EXPECT_EQ(system_.back(), pw::SystemCursor::None);
    EXPECT_EQ(g_cursor.sheet, nullptr);
    const d3d::DeviceCursorState* state = d3d::DeviceCursorStateOf(g_d3d_app->device.get());
    EXPECT_TRUE(!state || !state->shown);
}

TEST_F(CursorTest, TheGlideClosesInAndStopsWhenTheMouseMoves) {
    struct Case {
        int32_t speed;
        std::vector<int32_t> path;
    };
    // From x = 0 to 100: a quarter of the rest each 1/60 s until the step is below a pixel.
    const Case cases[] = {{4, {25, 44, 58, 68, 76, 82, 87, 90, 92, 94, 96, 97, 100}},
                          {1, {100}},
                          {0, {100}}};  // 0 would divide by zero: it jumps like 1
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        settings::CursorSpeed = c.speed;
        at_[0] = 0;
        at_[1] = 5;
        moves_.clear();
        g_cursor.glide_target[0] = 100;
        g_cursor.glide_target[1] = 5;
        g_cursor.glide_position[0] = g_cursor.glide_position[1] = -1;
        g_cursor.glide_clock = 0;
        for (int i = 0; i < 40; ++i) GlideCursor(1.0 / 60 + 1e-9);
        EXPECT_EQ(moves_, c.path);
        EXPECT_EQ(g_cursor.glide_target[0], -1);  // arrived: cancelled
    }
    // The player's own move cancels a glide.
    settings::CursorSpeed = 4;
    at_[0] = 0;
    g_cursor.glide_target[0] = 100;
    GlideCursor(1.0 / 60 + 1e-9);
    at_[0] = 3;
    GlideCursor(1.0 / 60 + 1e-9);
    EXPECT_EQ(g_cursor.glide_target[0], -1);
    EXPECT_EQ(g_cursor.glide_clock, 0.0);
}

// A menu opens and asks for a glide to its cursor; a key moves the cursor on before
// the glide is done (or begun, on a starved frame) and puts the pointer on the new item
// at once. The pointer stays there: the glide, heading for the old item, would take it
// back, and the menu's hover the cursor with it.
TEST_F(CursorTest, APlacementAtOnceEndsTheGlideOnItsWay) {
    const auto glide_to = menu2::pointer::glide_to;
    const auto glide_pending = menu2::pointer::glide_pending;
    const auto set_at_once = menu2::pointer::set_at_once;
    InstallMenuPointer();
    settings::CursorSpeed = 4;
    for (const int ticks_before : {0, 2}) {
        SCOPED_TRACE(ticks_before);
        g_cursor = cursor_state_t{};
        at_[0] = 0;
        at_[1] = 5;
        menu2::pointer::glide_to(100, 5);
        for (int i = 0; i < ticks_before; ++i) GlideCursor(1.0 / 60 + 1e-9);
        menu2::pointer::set_at_once(40, 9);
        EXPECT_FALSE(menu2::pointer::glide_pending());
        for (int i = 0; i < 40; ++i) GlideCursor(1.0 / 60 + 1e-9);
        EXPECT_EQ(at_[0], 40);
        EXPECT_EQ(at_[1], 9);
    }
    menu2::pointer::glide_to = glide_to;
    menu2::pointer::glide_pending = glide_pending;
    menu2::pointer::set_at_once = set_at_once;
}

}  // namespace cursor_test
