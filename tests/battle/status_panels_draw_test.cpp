// The MP, TP, floor, DP and caption panels drawn on the real device, each moved into
// one small frame: pictures and image fonts of their own, written as game data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/hud/caption_drawer.h"
#include "battle/hud/dp_drawer.h"
#include "battle/hud/mp_drawer.h"
#include "battle/hud/tp_drawer.h"
#include "data/record_tables.h"
#include "engine/core.h"
#include "menu/widget/image_text.h"
#include "tests/data/data_fixture.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/graphics_fixture.h"

namespace quenlow::battle_testing {
namespace status_panels_draw_test {

constexpr float kNaN = NAN;

// One "btImage" record: id, anchor, source rectangle (left, top, right, bottom), picture.
std::string ImageRecord(int32_t id, const float geometry[6], const std::string& name) {
    std::string r(64, '\0');
    std::memcpy(r.data(), &id, 4);
    std::memcpy(r.data() + 8, geometry, 24);
    std::memcpy(r.data() + 32, name.data(), std::min<size_t>(name.size(), 31));
    return r;
}

// Digits 0 to 9 and a slash (glyph 10) on a 3 × 5 grid, one row a string.
constexpr const char* kGlyphs[11][5] = {
    {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"},
    {"###", "..#", "###", "#..", "###"}, {"###", "..#", "###", "..#", "###"},
    {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."},
    {"###", "#.#", "###", "#.#", "###"}, {"###", "#.#", "###", "..#", "###"},
    {"..#", "..#", ".#.", "#..", "#.."},
};
constexpr int32_t kGlyphImage = 2000;  // glyph g is image 2000 + g

class StatusPanelsDrawing : public graphics_test::GraphicsTest {
protected:
    void SetUp() override {
        width_ = 512;
        height_ = 160;
        GraphicsTest::SetUp();
        std::vector<std::pair<int32_t, std::string>> images;
        auto solid = [&](int32_t id, const char* name, uint32_t w, uint32_t h, uint32_t argb, float ax,
                         float ay) {
            WritePicture(name, w, h, std::vector<uint32_t>(size_t{w} * h, argb));
            const float g[6] = {ax, ay, 0, 0, kNaN, kNaN};
            images.emplace_back(id, ImageRecord(id, g, name));
        };
        solid(1101, "mp_label", 24, 14, 0xFF8040C0u, 0, 0);
        solid(1003, "pip_empty", 8, 8, 0xFF505050u, -4, -4);
        solid(1004, "pip_full", 8, 8, 0xFF30A0FFu, -4, -4);
        solid(1103, "tp_frame", 90, 30, 0xFF206020u, -90, 0);
        solid(1105, "floor_frame", 90, 30, 0xFF202070u, -90, 0);
        solid(1107, "dp_title", 60, 30, 0xFF602020u, 0, 0);
        solid(1202, "dp_box", 36, 12, 0xFF181818u, 0, -6);
        // Segment p of a box fills row p of the box (a strip of 4 pixels).
        const uint32_t stage_colours[3] = {0xFFE04040u, 0xFFE0A040u, 0xFFE0E040u};
        for (int32_t k = 0; k < 9; ++k) {
            const std::string name = "dp_segment" + std::to_string(k);
            std::vector<uint32_t> px(36 * 12, 0);
            for (uint32_t y = 4u * (k % 3); y < 4u * (k % 3) + 3; ++y)
                for (uint32_t x = 0; x < 36; ++x) px[y * 36 + x] = stage_colours[k / 3];
            WritePicture(name, 36, 12, px);
            const float g[6] = {0, -6, 0, 0, kNaN, kNaN};
            images.emplace_back(1203 + k, ImageRecord(1203 + k, g, name));
        }
        // The glyph sheet: eleven 6 × 10 cells, each standing on its baseline.
        std::vector<uint32_t> sheet(66 * 10, 0);
        for (int32_t g = 0; g < 11; ++g)
            for (uint32_t y = 0; y < 10; ++y)
                for (uint32_t x = 0; x < 6; ++x)
                    if (kGlyphs[g][y / 2][x / 2] == '#') sheet[y * 66 + 6 * g + x] = 0xFFFFFFFFu;
        WritePicture("digits", 66, 10, sheet);
        for (int32_t g = 0; g < 11; ++g) {
            const float geometry[6] = {0, -10, 6.0f * g, 0, 6.0f * g + 6, 10};
            images.emplace_back(kGlyphImage + g, ImageRecord(kGlyphImage + g, geometry, "digits"));
        }
        std::sort(images.begin(), images.end());
        std::vector<std::string> image_records;
        for (auto& [id, r] : images) image_records.push_back(r);
        sandbox_.WriteFile("program/data/btImage.dat", data_testing::Fld1(64, image_records));
        // Fonts 2, 5, 6 and 11 all write with the glyph sheet.
        std::vector<std::string> fonts;
        for (int32_t font : {2, 5, 6, 11}) {
            for (int32_t first = 0; first < 11; first += 6) {
                std::string r(124, '\0');
                std::memcpy(r.data(), &font, 4);
                // The last record repeats glyph 10 where it has no more glyphs.
                for (int32_t slot = 0; slot < 6; ++slot) {
                    const int32_t g = std::min(first + slot, 10);
                    const int32_t head[2] = {g, kGlyphImage + g};
                    const float metrics[3] = {0, 8, 6};
                    std::memcpy(r.data() + 4 + 20 * slot, head, 8);
                    std::memcpy(r.data() + 12 + 20 * slot, metrics, 12);
                }
                fonts.push_back(r);
            }
        }
        sandbox_.WriteFile("program/data/btChCode.dat", data_testing::Fld1(124, fonts));
        reset_record_tables();
        widget::reset_image_fonts();
        core = make_pre_shared<core::core_t>();
    }
    void TearDown() override {
        core.reset();
        reset_record_tables();
        widget::reset_image_fonts();
        GraphicsTest::TearDown();
    }
    void Step(double dt) {
        inputter::state_t s;
        s.raw_step = s.step = dt;
        s.running = s.is_top = 1;
        core->advancers.for_each(s);
    }
    // Draws the panel moved by (dx, dy).
    static void Draw(draw::node_t& panel, float dx, float dy) {
        draw::context_t context;
        auto shift = std::make_shared<d3d::Matrix>();
        d3d::MatrixTranslation(shift.get(), dx, dy, 0.0f);
        context.matrix = shift;
        panel.prepare(context);
        panel.draw(context);
    }

    std::shared_ptr<core::core_t> core;
};

TEST_F(StatusPanelsDrawing, MpTpFloorDpAndCaptionOnOneFrame) {
    auto mp = Interface::make_mp_drawer(*core, 3, 5, true);
    auto tp = Interface::make_tp_drawer(*core, 75, 100, true);
    auto floor = Interface::make_floor_drawer(*core, 12, true);
    auto dp = Interface::make_dp_drawer(*core, 1.0);
    dp->set_maximum(30);
    dp->show(true);
    dp->set_dp(14, true);
    auto caption = Interface::make_caption_drawer(*core);
    auto owner = std::make_shared<int>(0);
    caption->show(counted_string_t::from_cstr("B2F"), owner, true);
    Step(1.0 / 60.0);
    ASSERT_EQ(dp->position.x, 0.0f);

    device()->Clear(0, nullptr, d3d::kClearTarget, 0xFF406080u, 1.0f, 0);
    device()->BeginScene();
    Prepare2D();
    Draw(*mp, -270, 0);        // MP panel at (10, 10)
    Draw(*tp, -780, 0);        // TP panel's corner at (500, 10)
    Draw(*floor, -780, 0);     // floor panel's corner at (500, 50)
    Draw(*dp, 10, 40);         // DP panel at (10, 90)
    Draw(*caption, -384, 70);  // the banner centred at (256, 120)
    device()->EndScene();
    const d3d::ArgbImage image = BackBuffer();
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "status_panels.png", 24, 80));
    // Filled pips for the MP the player has, empty ones for the rest.
    EXPECT_EQ(At(image, 10 + 109, 10 + 9) & 0xFFFFFFu, 0x30A0FFu);
    EXPECT_EQ(At(image, 10 + 131, 10 + 9) & 0xFFFFFFu, 0x30A0FFu);
    EXPECT_EQ(At(image, 10 + 153, 10 + 9) & 0xFFFFFFu, 0x505050u);
}

}  // namespace
}  // namespace quenlow::battle_testing
