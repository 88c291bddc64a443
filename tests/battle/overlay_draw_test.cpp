// Screen overlays and the time stop on the real device, against golden pictures: the
// scope's hole over a flat screen, a darkness over a lit floor (and the figures the
// darkness leaves out), and a floor drawn in negative colours while time stands still.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/actors/actor.h"
#include "battle/actors/facade.h"
#include "battle/actors/implement.h"
#include "battle/hud/cockpit.h"
#include "battle/hud/scope.h"
#include "data/record_tables.h"
#include "engine/process.h"
#include "graphics/settings.h"
#include "tests/battle/actors_fixture.h"
#include "tests/battle/lit_floor_fixture.h"
#include "tests/graphics/golden.h"

namespace quenlow::battle_testing {
namespace overlay_draw_test {

namespace d3d = platform::d3d;

class OverlayDraw : public LitFloorTest {
protected:
    void SetUp() override {
        LitFloorTest::SetUp();
        saved_maker_ = Interface::cockpit_maker();
        Interface::install_cockpit();
    }
    void TearDown() override {
        Interface::cockpit_maker() = saved_maker_;
        graphic::settings::screen_scale = 1.0f;
        reset_record_tables();
        LitFloorTest::TearDown();
    }
    void Frame(lit_core& scene) {
        EXPECT_EQ(device()->BeginScene(), S_OK);
        scene.draw(&process_);
        EXPECT_EQ(device()->EndScene(), S_OK);
    }
    void Steps(lit_core& scene, int n) {
        for (int i = 0; i < n; ++i) scene.step(&process_, false, 1.0 / 60.0);
    }

    CProcess process_{"Battle"};

private:
    Interface::cockpit_maker_t saved_maker_;
};

TEST_F(OverlayDraw, TheScopeDimsTheScreenAroundItsHole) {
    // An 8 × 8 hole: opaque white, with a clear disc in the middle.
    std::vector<uint32_t> hole(64, 0xFFFFFFFFu);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((2 * x - 7) * (2 * x - 7) + (2 * y - 7) * (2 * y - 7) < 40) hole[8 * y + x] = 0x00FFFFFFu;
    WritePicture("battle/hole", 8, 8, hole);
    graphic::settings::screen_scale = 0.05f;  // size 0: a hole of 8 × 8 pixels
    Interface::scope_t scope({}, 0, true);

    device()->Clear(0, nullptr, d3d::kClearTarget, 0xFF4080C0u, 1.0f, 0);
    device()->BeginScene();
    Prepare2D();
    scope.draw(draw::context_t{});
    device()->EndScene();
    const auto image = BackBuffer();
    // 0x60 of black over the screen; the hole's centre is left alone.
    EXPECT_NEAR(static_cast<int>(At(image, 2, 2) & 0xFF), 0xC0 * (255 - 0x60) / 255, 2);
    EXPECT_EQ(At(image, 32, 20), 0xFF4080C0u);
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "scope_hole.png", 2, 4));

    // Faded out entirely, it draws nothing.
    scope.intensity = 0.0;
    device()->Clear(0, nullptr, d3d::kClearTarget, 0xFF4080C0u, 1.0f, 0);
    device()->BeginScene();
    scope.draw(draw::context_t{});
    device()->EndScene();
    EXPECT_EQ(At(BackBuffer(), 2, 2), 0xFF4080C0u);
}

TEST_F(OverlayDraw, ADarknessDimsALitFloorAndLeavesNamedModelsOut) {
    auto scene = MakeScene(0xFF808080u, std::make_shared<floor_map_t>());
    auto facade = Interface::make_facade(scene.get(), nullptr);
    const Interface::interface_t& f = *facade;
    auto lamp_owner = std::make_shared<int>(0);
    facade->get_main_container()->push(f.light(lamp_owner, Lamp(), 0.0, 0.0));
    Steps(*scene, 2);
    Frame(*scene);
    const uint32_t lit = At(BackBuffer(), 24, 30);

    facade->get_main_container()->push(f.show_dark(0.25f, 7));
    Steps(*scene, 60);
    auto& layer = scene->layer();
    const Interface::dark_light_t dark = facade->implement->cockpit->dark_light();
    ASSERT_TRUE(dark.active);
    EXPECT_EQ(dark.base_ambient, 0xFF808080u);
    // The ambient has sunk step by step to where the rounding holds it.
    EXPECT_EQ(layer.view.ambient, 0xFF020202u);
    EXPECT_FLOAT_EQ(layer.view.lights[dark.slot].light.diffuse.r, -0.25f);
    Frame(*scene);
    const auto image = BackBuffer();
    const uint32_t dimmed = At(image, 24, 30);
    for (int shift : {0, 8, 16}) EXPECT_LT((dimmed >> shift) & 0xFF, (lit >> shift) & 0xFF) << shift;
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "darkness_floor.png", 3, 12));

    // A named model's figure is drawn with the darkness's light off and the scene's own
    // ambient; the hook puts back what it found.
    sandbox_.WriteFile("program/data/btActor.dat",
                       data_testing::Fld1(96, {ActorRecord(With([](auto& s) { s.kind = 'M'; })),
                                               ActorRecord(With([](auto& s) {
                                                   s.id = 2;
                                                   s.kind = 'E';
                                               }))}));
    reset_record_tables();
    Interface::unit_actor_init_t init;
    init.unit = 5;
    init.record_key = 1;
    auto model = facade->implement->add_actor(&init);
    init.unit = 6;
    init.record_key = 2;
    auto effect = facade->implement->add_actor(&init);
    ASSERT_TRUE(model && effect);
    EXPECT_FALSE(effect->figure->draw_hook);
    ASSERT_TRUE(model->figure->draw_hook);
    const auto slot = static_cast<uint32_t>(dark.slot);
    device()->LightEnable(slot, true);
    device()->SetRenderState(d3d::rs::kAmbient, 0xFF404040u);
    EXPECT_FALSE(model->figure->draw_hook(0));
    int32_t enabled = 1;
    uint32_t ambient = 0;
    device()->GetLightEnable(slot, &enabled);
    device()->GetRenderState(d3d::rs::kAmbient, &ambient);
    EXPECT_EQ(enabled, 0);
    EXPECT_EQ(ambient, 0xFF808080u);
    EXPECT_FALSE(model->figure->draw_hook(1));
    device()->GetLightEnable(slot, &enabled);
    device()->GetRenderState(d3d::rs::kAmbient, &ambient);
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(ambient, 0xFF404040u);
    model.reset();
    effect.reset();
    facade.reset();
}

TEST_F(OverlayDraw, WhileTimeStandsStillTheFloorIsDrawnInNegativeColours) {
    auto floor = std::make_shared<floor_map_t>();
    floor->inverted_stage = 8;
    auto scene = MakeScene(0xFF604020u, floor);
    auto facade = Interface::make_facade(scene.get(), nullptr);
    Frame(*scene);
    const uint32_t normal = At(BackBuffer(), 32, 30);

    std::shared_ptr<const void> bundle;
    facade->get_main_container()->push(facade->the_world([&](std::shared_ptr<const void> b) { bundle = b; }));
    Steps(*scene, 1);
    ASSERT_TRUE(bundle);
    Frame(*scene);
    const auto image = BackBuffer();
    const uint32_t inverted = At(image, 32, 30);
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(static_cast<int>((inverted >> shift) & 0xFF),
                    255 - static_cast<int>((normal >> shift) & 0xFF), 2)
            << shift;
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "time_stop_floor.png", 3, 12));

    // The bundle gone, the floor shows its own colours again.
    bundle.reset();
    Frame(*scene);
    EXPECT_EQ(At(BackBuffer(), 32, 30), normal);
    facade.reset();
}

}  // namespace
}  // namespace quenlow::battle_testing
