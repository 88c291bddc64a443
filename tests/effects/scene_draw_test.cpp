// Headless pictures on the real device at a fixed seed: the particle scene's falling
// flakes and falling streaks after their pre-run, and effect numbers 6 (element pulses)
// and 107 (the black hole) at a fixed time.
#include "effects/dispatch/effect_dispatch.h"
#include "effects/dispatch/effect_table.h"
#include "effects/runtime/particle_scene.h"
#include "tests/effects/elements_draw_fixture.h"

namespace effects_test {
namespace scene_draw_test {

class SceneDrawTest : public ElementsDrawTest {
protected:
    void SetUp() override {
        ElementsDrawTest::SetUp();
        for (const char* name : {"ball_02", "ball_03", "circle_02", "circle_11", "explo_00"})
            WriteTexture(name, false);
        for (const char* name : {"circle_04", "circle_19"}) WriteTexture(name, true);
        SceneSettings::Get() = SceneSettings{};
        SceneCamera::Get() = SceneCamera{};
        ClearEffectRecipes();
        quenlow::effects::InstallEffectTable();
    }
    void TearDown() override {
        ClearEffectRecipes();
        SceneSettings::Get() = SceneSettings{};
        SceneCamera::Get() = SceneCamera{};
        ElementsDrawTest::TearDown();
    }
    // The scene after its pre-run, drawn in its own pass.
    d3d::ArgbImage Scene(int32_t kind, float size) {
        EXPECT_TRUE(SceneSettings::Get().SetInfo(kind, 1, size, 1, ""));
        SceneSettings::Get().SetArea(12, 10, -10);
        SceneCamera::Get().Set(0, 20, 0, 0);
        CSceneMgr::Create()->Start(true);
        // The scene loop's first frame (no time) before its first draw, with the states
        // a scenario scene draws its particle pass in.
        CEffect::UpdateAll(0);
        RenderStateGuard lighting(d3d::rs::kLighting, 0), depth(d3d::rs::kZEnable, 0);
        CEffect::DrawPass(5, 0x80000000u);
        return BackBuffer();
    }
};

TEST_F(SceneDrawTest, FallingFlakesAfterPreRun) {
    EXPECT_TRUE(graphics_test::MatchesGolden(Scene(0, 3), "scene_flakes.png", 3, 24));
}

TEST_F(SceneDrawTest, FallingStreaksAfterPreRun) {
    EXPECT_TRUE(graphics_test::MatchesGolden(Scene(3, 4), "scene_streaks.png", 3, 24));
}

TEST_F(SceneDrawTest, ElementPulsesOfNumber6) {
    D3D_SetView({0, 40, -90}, {0, 0, 0}, {0, 1, 0});
    EffectRequest r;
    r.id = 6;
    r.element = 3;
    PlayEffect(r);
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(0.2), "effect_6.png", 3, 24));
}

TEST_F(SceneDrawTest, BlackHoleOfNumber107) {
    EffectRequest r;
    r.id = 107;
    r.position = {0, 3, 0};
    r.power = 1.5f;
    r.param1 = 2;
    auto hole = PlayEffect(r);
    ASSERT_TRUE(hole);
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(0.6), "effect_107.png", 3, 24));
}

}  // namespace scene_draw_test
}  // namespace effects_test
