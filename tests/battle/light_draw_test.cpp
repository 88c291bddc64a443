// A presentation light on the real device: a point light faded in to full strength
// above a small floor, drawn by the battle scene's 3D layer, against a golden picture;
// once its owner is gone it fades out and gives its slot back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/actors/facade.h"
#include "battle/actors/implement.h"
#include "engine/process.h"
#include "tests/battle/lit_floor_fixture.h"
#include "tests/graphics/golden.h"

namespace quenlow::battle_testing {
namespace light_draw_test {

namespace d3d = platform::d3d;

class LightDraw : public LitFloorTest {};

TEST_F(LightDraw, APointLightAtFullStrengthLightsTheFloorAroundIt) {
    CProcess process("Battle");
    auto scene = MakeScene(0xFF101010u, std::make_shared<floor_map_t>());
    auto& layer = scene->layer();
    auto facade = Interface::make_facade(scene.get(), nullptr);

    const d3d::Light light = Lamp();
    auto owner = std::make_shared<int>(0);
    facade->get_main_container()->push(facade->light(owner, light, 0.25, 0.25));
    for (int i = 0; i < 30; ++i) scene->step(&process, false, 1.0 / 60.0);
    const int32_t slot = 0;
    ASSERT_TRUE(layer.view.lights[slot].enabled);
    EXPECT_FLOAT_EQ(layer.view.lights[slot].light.diffuse.r, 1.0f);

    EXPECT_EQ(device()->BeginScene(), S_OK);
    scene->draw(&process);
    EXPECT_EQ(device()->EndScene(), S_OK);
    EXPECT_TRUE(graphics_test::MatchesGolden(BackBuffer(), "light_floor.png", 3, 12));

    owner.reset();
    for (int i = 0; i < 30; ++i) scene->step(&process, false, 1.0 / 60.0);
    EXPECT_FALSE(layer.view.lights[slot].enabled);
    EXPECT_EQ(layer.first_free_light(), 0);
    facade.reset();
}

}  // namespace
}  // namespace quenlow::battle_testing
