// The radar: modes and scales, markers by kind, rings and their limits, blinking,
// suppressors, the frozen radar after the battle; and the corner and centred maps
// drawn on the real device.
#include "battle/hud/radar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "battle/hud/cockpit.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/rogue_map.h"
#include "graphics/settings.h"
#include "tests/battle/actors_fixture.h"
#include "tests/battle/drawn_map.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/graphics_fixture.h"

namespace quenlow::battle_testing {
namespace radar_test {

using Interface::cockpit_t;
using Interface::radar_t;

// A radar made by the cockpit over a 10 x 10 grid without a floor; the map's corner
// is taken as the screen origin.
class HudRadarTest : public ActorsTest {
protected:
    void SetUp() override {
        Interface::install_cockpit();
        ActorsTest::SetUp();
        Records({ActorRecordSpec{}});
        saved_scale_ = graphic::settings::screen_scale;
        graphic::settings::screen_scale = 1.0f;
        cockpit = static_cast<cockpit_t*>(facade->implement->cockpit.get());
        cockpit->open_radar(0);
        radar = cockpit->radar.get();
    }
    void TearDown() override {
        graphic::settings::screen_scale = saved_scale_;
        ActorsTest::TearDown();
        Interface::cockpit_maker() = nullptr;
    }
    std::shared_ptr<Interface::actor_t> Marked(int32_t unit, int32_t kind, stratum::cell_t cell = {2, 3}) {
        auto a = Add(unit, 1, cell);
        a->marker_kind = kind;
        a->marker_shown = true;
        return a;
    }
    // The marker or ring colours of this frame, quad by quad.
    std::vector<uint32_t> Colours() const {
        std::vector<uint32_t> out;
        for (size_t i = 0; i < radar->vertices.size(); i += 4) out.push_back(radar->vertices[i].colour);
        return out;
    }

    cockpit_t* cockpit = nullptr;
    radar_t* radar = nullptr;

private:
    float saved_scale_ = 1.0f;
};

TEST_F(HudRadarTest, ModesSetTheirScales) {
    struct Case {
        int32_t w, h;
        float scale;
    };
    for (const Case& c : {Case{30, 45, 8.0f}, Case{100, 60, 5.0f}, Case{120, 100, 4.0f}, Case{0, 0, 8.0f}})
        EXPECT_EQ(Interface::radar_centred_scale(c.w, c.h), c.scale) << c.w << " x " << c.h;

    // Mode 0 asks for the corner map; the cockpit registered one radar with the core.
    EXPECT_EQ(radar->mode, 2);
    EXPECT_EQ(radar->scale, 5.0f);
    EXPECT_EQ(static_cast<draw::node_t*>(radar)->priority(), static_cast<int32_t>(0x7FFF8007));
    cockpit->open_radar(3);
    EXPECT_EQ(cockpit->radar.get(), radar);
    EXPECT_EQ(radar->scale, 8.0f);  // no floor: the cap
    // Hidden and unknown modes keep the scale; an unknown one draws as the corner map.
    cockpit->open_radar(1);
    EXPECT_EQ(radar->scale, 8.0f);
    Marked(5, 1);
    radar->draw({});
    EXPECT_TRUE(radar->vertices.empty());
    cockpit->open_radar(7);
    EXPECT_EQ(radar->mode, 7);
    EXPECT_EQ(radar->scale, 8.0f);
    radar->draw({});
    EXPECT_EQ(radar->vertices.size(), 8u);  // the marker and its first ring
}

// The marker sits over its cell of the map: the row axis is flipped from world z.
TEST_F(HudRadarTest, MarkersSitOverTheirCellsInKindOrder) {
    Marked(1, 13, {7, 1});
    Marked(2, 7, {2, 3});
    Marked(3, 2, {4, 4});
    radar->pulse_clock = 0.0;  // no rings this frame
    radar->build(100.0f, 50.0f);
    ASSERT_EQ(Colours(), (std::vector<uint32_t>{0xFFFFC000u, 0xFFFF0000u, 0xFFFFFFFFu}));
    // Kind 7 at cell (2, 3): centre (2.5 x 5 + 100, 3.5 x 5 + 50), half size 0.75 x 0.725 x 5.
    const auto& v = radar->vertices;
    EXPECT_EQ(v[4].x, std::floor(112.5f - 2.71875f) - 0.5f);
    EXPECT_EQ(v[4].y, std::floor(67.5f - 2.71875f) - 0.5f);
    EXPECT_EQ(v[7].x, std::floor(112.5f + 2.71875f) - 0.5f);
    EXPECT_EQ(v[7].y, std::floor(67.5f + 2.71875f) - 0.5f);
    // Kinds 2 and 3 take the bottom-left picture, the rest the top-right one.
    EXPECT_EQ(v[0].u, 0.0f);
    EXPECT_EQ(v[0].v, 0.5f);
    EXPECT_EQ(v[7].u, 1.0f);
    EXPECT_EQ(v[7].v, 0.5f);
    EXPECT_EQ(radar->indices,
              (std::vector<uint16_t>{0, 1, 3, 0, 2, 3, 4, 5, 7, 4, 6, 7, 8, 9, 11, 8, 10, 11}));

    // The centred map rounds the far edges outward.
    cockpit->open_radar(3);
    radar->build(0.0f, 0.0f);
    EXPECT_EQ(radar->vertices[7].x, std::ceil(20.0f + 4.35f) - 0.5f);
}

TEST_F(HudRadarTest, RingsKeepToTheirKindsLimits) {
    Marked(1, 1);
    Marked(2, 8);
    auto hidden = Marked(3, 8);
    auto suppressor = std::make_shared<int>(0);
    hidden->radar_suppressors = {suppressor, std::weak_ptr<int>()};
    auto frame = [&] {
        radar->build(0.0f, 0.0f);
        Step(1.0);
    };
    for (int second = 0; second < 6; ++second) frame();
    // Four rings of kind 1 and then none; kind 8 keeps sending one a second.
    EXPECT_EQ(radar->pulse_counts[1], 4);
    EXPECT_EQ(radar->pulse_counts[8], 0);
    radar->build(0.0f, 0.0f);
    EXPECT_EQ(Colours(), (std::vector<uint32_t>{0xFF00FF00u, 0xFFFF0000u, 0xC0FF0000u}));
    EXPECT_EQ(hidden->radar_suppressors.size(), 1u);  // the expired one dropped from the back

    // The reset command lets kind 1 send again; the suppressed actor shows once free.
    Step(1.0);
    Main(facade->clear_radar_entry(1));
    suppressor.reset();
    radar->build(0.0f, 0.0f);
    EXPECT_EQ(radar->pulse_counts[1], 1);
    EXPECT_EQ(radar->pulses.size(), 3u);
    EXPECT_EQ(Colours().size(), 6u);

    // A kind outside the table has no counter to reset, and no radar does nothing.
    Main(facade->clear_radar_entry(14));
    Main(facade->clear_radar_entry(-1));
}

TEST_F(HudRadarTest, RingsGrowAndFadeAndBlinkingFollowsTheClock) {
    auto a = Marked(1, 13, {2, 3});
    radar->build(0.0f, 0.0f);
    ASSERT_EQ(radar->pulses.size(), 1u);
    auto width = [&](size_t quad) { return radar->vertices[quad * 4 + 1].x - radar->vertices[quad * 4].x; };
    EXPECT_EQ(Colours(), (std::vector<uint32_t>{0xFFFFFFFFu, 0xC0FFFFFFu}));
    EXPECT_NEAR(width(1), 1.1 * 1.25 * 5, 1.0);

    // The ring follows its actor while it lives and fades to 32 in its second.
    a->drawn_position.x += 5.0f;
    Step(0.99);
    radar->build(0.0f, 0.0f);
    EXPECT_NEAR(width(1), (0.99 * 3.4 + 1.1) * 1.25 * 5, 1.0);
    EXPECT_EQ(Colours()[1] >> 24, static_cast<uint32_t>(192.0 - 0.99 * 0.99 * 160.0));
    auto centre = [&](size_t quad) {
        return (radar->vertices[quad * 4].x + radar->vertices[quad * 4 + 1].x) / 2;
    };
    EXPECT_NEAR(centre(1), centre(0), 1.0);
    EXPECT_NEAR(centre(0), 17.5, 1.0);

    // Kind 13 blinks with |cos 3t|: dark at pi / 6.
    radar->blink_clock = 3.14159265358979 / 6.0;
    radar->build(0.0f, 0.0f);
    EXPECT_EQ(Colours()[0] >> 24, 0u);
    radar->blink_clock = 3.14159265358979 / 3.0;
    radar->build(0.0f, 0.0f);
    EXPECT_EQ(Colours()[0] >> 24, 255u);

    // A ring whose actor went keeps its last place and runs out.
    const float x = radar->pulses.front().position.x;
    facade->implement->erase_actor(1);
    std::weak_ptr<Interface::actor_t> gone = a;
    a.reset();
    ASSERT_TRUE(gone.expired());
    Step(0.005);
    radar->build(0.0f, 0.0f);
    ASSERT_EQ(radar->pulses.size(), 1u);
    EXPECT_EQ(radar->pulses.front().position.x, x);
    EXPECT_EQ(Colours().size(), 1u);
    Step(0.01);
    radar->build(0.0f, 0.0f);
    EXPECT_TRUE(radar->pulses.empty());
}

TEST_F(HudRadarTest, TheActorListIsRebuiltOnlyAfterAnAddition) {
    Marked(4, 6);
    radar->build(0.0f, 0.0f);
    ASSERT_EQ(radar->actors.size(), 1u);
    // A removal leaves an expired entry, skipped, until the next addition.
    facade->implement->erase_actor(4);
    radar->build(0.0f, 0.0f);
    EXPECT_EQ(radar->actors.size(), 1u);
    EXPECT_TRUE(radar->vertices.empty());
    Marked(9, 3);
    Marked(8, 12);
    radar->build(0.0f, 0.0f);
    EXPECT_EQ(radar->actors.size(), 2u);
    EXPECT_EQ(Colours(), (std::vector<uint32_t>{0xFF00FF00u, 0xFFFFFFFFu}));
}

TEST_F(HudRadarTest, TheClocksRunOnlyOnRunningFramesOfAnOpenRadar) {
    Step(0.5, false);
    EXPECT_EQ(radar->blink_clock, 0.0);
    Step(0.5);
    EXPECT_EQ(radar->blink_clock, 0.5);
    EXPECT_EQ(radar->pulse_clock, 10.5);
    radar->closed = true;
    Step(0.5);
    EXPECT_EQ(radar->blink_clock, 0.5);
    Marked(1, 7);
    radar->draw({});
    EXPECT_TRUE(radar->vertices.empty());
}

// ---- on the device ------------------------------------------------------------------------------

// The two rooms' floor (12 x 5 cells) with five markers and a 16 x 16 atlas written
// for the test: a ring outline, a dot, a triangle and a square.
class HudRadarDrawing : public graphics_test::GraphicsTest {
protected:
    void SetUp() override {
        width_ = 128;
        height_ = 72;
        GraphicsTest::SetUp();
        WritePicture("battle/radar", 16, 16, Atlas());
        reset_record_tables();
        sandbox_.WriteFile("program/data/btActor.dat", data_testing::Fld1(96, {ActorRecord({})}));
        saved_ = {stratum::grid_width, stratum::grid_height, static_cast<int32_t>(stratum::grid_cell_count)};
        ASSERT_TRUE(holder_.create({}, nullptr, nullptr, TwoRooms()));
        Interface::install_cockpit();
        layer3d_ = std::make_unique<core::has_3d_t>();
        core_ = make_pre_shared<core::core_t>(layer3d_.get());
        facade_ = Interface::make_facade(core_.get(), nullptr);
        cockpit_ = static_cast<cockpit_t*>(facade_->implement->cockpit.get());
        cockpit_->floor_source = [this] { return holder_.floor.get(); };
        const std::pair<int32_t, stratum::cell_t> markers[] = {
            {1, {1, 1}}, {2, {2, 3}}, {4, {6, 2}}, {7, {9, 1}}, {13, {10, 3}}};
        int32_t unit = 1;
        for (const auto& [kind, cell] : markers) {
            Interface::unit_actor_init_t init;
            init.unit = unit++;
            init.record_key = 1;
            init.cell = cell;
            auto a = facade_->implement->add_actor(&init);
            ASSERT_TRUE(a);
            a->marker_kind = kind;
            a->marker_shown = true;
        }
    }
    void TearDown() override {
        facade_.reset();
        core_.reset();
        layer3d_.reset();
        holder_.release();
        Interface::cockpit_maker() = nullptr;
        reset_record_tables();
        stratum::grid_width = saved_[0];
        stratum::grid_height = saved_[1];
        stratum::grid_cell_count = static_cast<uint32_t>(saved_[2]);
        GraphicsTest::TearDown();
    }
    static std::vector<uint32_t> Atlas() {
        std::vector<uint32_t> p(16 * 16, 0x00FFFFFFu);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool rim = x < 2 || y < 2 || x > 5 || y > 5;
                const bool dot = (x - 3.5) * (x - 3.5) + (y - 3.5) * (y - 3.5) < 12.0;
                p[y * 16 + x] = rim ? 0xFFFFFFFFu : 0x00FFFFFFu;
                p[y * 16 + x + 8] = dot ? 0xFFFFFFFFu : 0x00FFFFFFu;
                p[(y + 8) * 16 + x] = x >= 7 - y && x <= y ? 0xFFFFFFFFu : 0x00FFFFFFu;
                p[(y + 8) * 16 + x + 8] = x > 0 && y > 0 && x < 7 && y < 7 ? 0xFFFFFFFFu : 0x00FFFFFFu;
            }
        return p;
    }
    void ForAllCells(uint32_t flags) {
        for (auto& cell : holder_.floor->map->cells) cell.flags = flags;
    }
    // `after_scene`: the state the dungeon's own drawing may leave behind (blending
    // off, colour and alpha from the texture alone) instead of the 2D one.
    d3d::ArgbImage Frame(bool after_scene = false) {
        device()->Clear(0, nullptr, d3d::kClearTarget, 0xFF202020u, 1.0f, 0);
        device()->BeginScene();
        Prepare2D();
        if (after_scene) {
            device()->SetRenderState(d3d::rs::kAlphaBlendEnable, 0);
            device()->SetTextureStageState(0, d3d::tss::kColorOp, d3d::top::kSelectArg1);
            device()->SetTextureStageState(0, d3d::tss::kAlphaOp, d3d::top::kSelectArg1);
            device()->SetTextureStageState(0, d3d::tss::kColorArg1, d3d::ta::kTexture);
            device()->SetTextureStageState(0, d3d::tss::kAlphaArg1, d3d::ta::kTexture);
        }
        cockpit_->radar->draw({});
        device()->EndScene();
        return BackBuffer();
    }

    stratum::floor_holder_t holder_;
    std::unique_ptr<core::has_3d_t> layer3d_;
    std::shared_ptr<core::core_t> core_;
    std::unique_ptr<Interface::facade_t> facade_;
    cockpit_t* cockpit_ = nullptr;
    std::array<int32_t, 3> saved_{};
};

// Flags written without a redraw show only once the radar comes out of hiding: the
// corner map redraws the floor's map, the switch to the centred one does not.
TEST_F(HudRadarDrawing, CornerAndCentredMaps) {
    ForAllCells(stratum::kRadarRevealed);
    cockpit_->open_radar(2);
    EXPECT_TRUE(graphics_test::MatchesGolden(Frame(), "radar_mode2.png", 8, 4));
    // The map stays a translucent tint and the markers keep their colours whatever
    // state the scene left.
    EXPECT_TRUE(graphics_test::MatchesGolden(Frame(true), "radar_mode2.png", 8, 4));
    const auto [w, h] = std::pair{holder_.floor->map->draw_width, holder_.floor->map->draw_height};
    EXPECT_EQ(w, 60.0f);
    EXPECT_EQ(h, 25.0f);

    // Half a second on, the first rings have grown to 2.8 times their kind's size.
    inputter::state_t half;
    half.step = 0.5;
    half.running = 1;
    core_->advancers.for_each(half);
    ForAllCells(0);
    cockpit_->open_radar(3);
    EXPECT_EQ(cockpit_->radar->scale, 8.0f);
    EXPECT_TRUE(graphics_test::MatchesGolden(Frame(), "radar_mode3.png", 8, 4));
}

}  // namespace
}  // namespace quenlow::battle_testing
