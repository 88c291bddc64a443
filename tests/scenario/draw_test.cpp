// The scene's drawing against golden pictures: a colour layer under a sprite, a
// rule-image transition half way, and the curtain's bars on a 4:3 client over the
// process beneath the scene.
#include <gtest/gtest.h>

#include <vector>

#include "effects/runtime/effect.h"
#include "engine/process.h"
#include "graphics/d3d_app.h"
#include "graphics/sprite.h"
#include "scenario/layers/transition_program.h"
#include "tests/graphics/golden.h"
#include "tests/scenario/scene_fixture.h"

namespace draw_test {

using scenario_test::SceneTest;
namespace sc = quenlow::scenario;

class WideSceneTest : public SceneTest {
protected:
    WideSceneTest() { height_ = 36; }
    // A red layer "top" over blue, with the rule "wipe" whose alpha rises from left to
    // right: the right shows first.
    void RedOverBlueWithAWipe() {
        ASSERT_EQ(sc::ShowPicture("", "", 0xFF0000FFu, -1, 64.0f, 36.0f), S_OK);
        WriteFlat("visual", "red", 64, 36, 0xFFFF0000u);
        ASSERT_EQ(sc::ShowPicture("red", "top", 0, -1, -1.0f, -1.0f), S_OK);
        std::vector<uint32_t> rule(64 * 36);
        for (uint32_t y = 0; y < 36; ++y)
            for (uint32_t x = 0; x < 64; ++x) rule[y * 64 + x] = (x * 4 + 2) << 24 | 0xFFFFFFu;
        WritePicture("trans/wipe", 64, 36, rule);
    }
};

TEST_F(WideSceneTest, AColourLayerUnderASprite) {
    ASSERT_EQ(sc::ShowPicture("", "", 0xFF204080u, -1, 64.0f, 36.0f), S_OK);
    WriteSprite("cells", TwoCells({{"a", "s10 p3"}}));
    CSprite* sprite = sc::CreateSpriteLayer("sp", "cells");
    ASSERT_NE(sprite, nullptr);
    sprite->sprite->SetAnimation("a", 9, 0.0);
    sprite->sprite->Advance(0.0);
    sprite->sprite->x = 30.0f;
    sprite->sprite->y = 14.0f;
    sc::DrawScene(1.0f);
    EXPECT_TRUE(graphics_test::MatchesGolden(BackBuffer(), "layer_under_sprite.png", 2, 0));
}

TEST_F(WideSceneTest, ARuleImageTransitionHalfWay) {
    RedOverBlueWithAWipe();
    sc::SetLayerTransition("top", "wipe", 0.0f);
    sc::FindLayerPlane("top")->SetAlpha(128);
    sc::DrawScene(1.0f);
    const d3d::ArgbImage image = BackBuffer();
    EXPECT_EQ(At(image, 4, 18) & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(At(image, 60, 18) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "rule_half_way.png", 2, 0));
    // At alpha 0 the layer shows nothing.
    sc::FindLayerPlane("top")->SetAlpha(0);
    sc::DrawScene(1.0f);
    EXPECT_EQ(At(BackBuffer(), 60, 18) & 0xFFFFFFu, 0x0000FFu);
}

// With the "transition" effect the same wipe has a soft edge: a rule value shows over
// the last "Smooth" of the progress before it, so the layer fades in across a band.
TEST_F(WideSceneTest, ARuleImageTransitionWithItsEffectHasASoftEdge) {
    sc::RegisterTransitionProgram();
    sandbox_.WriteFile("program/shader/transition.fx", "// built in\n");
    RedOverBlueWithAWipe();
    sc::SetLayerTransition("top", "wipe", 0.5f);
    ASSERT_NE(sc::FindLayer("top")->effect, nullptr);
    sc::FindLayerPlane("top")->SetAlpha(128);
    sc::DrawScene(1.0f);
    const d3d::ArgbImage image = BackBuffer();
    const auto red = [&](int32_t x) { return static_cast<int32_t>((At(image, x, 18) >> 16) & 0xFF); };
    EXPECT_EQ(At(image, 4, 18) & 0xFFFFFFu, 0x0000FFu) << "rule values below 1 - 0.5 × 1.5 stay hidden";
    EXPECT_EQ(At(image, 60, 18) & 0xFFFFFFu, 0xFF0000u) << "values past the edge show whole";
    // Between them the layer grows in step by step.
    EXPECT_GT(red(28), 40);
    EXPECT_LT(red(32), 215);
    EXPECT_LT(red(24), red(32));
    EXPECT_LT(red(32), red(40));
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "rule_soft_edge.png", 2, 0));
    // No smoothness: the hard edge again, without the effect.
    sc::SetLayerTransition("top", "wipe", 0.0f);
    EXPECT_EQ(sc::FindLayer("top")->effect, nullptr);
    sc::DrawScene(1.0f);
    EXPECT_EQ(At(BackBuffer(), 28, 18) & 0xFFFFFFu, 0x0000FFu) << "where the soft edge shows some";
}

TEST_F(WideSceneTest, AMosaicLayerPixelatesWhatLiesBehindIt) {
    std::vector<uint32_t> stripes(64 * 36);
    for (uint32_t i = 0; i < stripes.size(); ++i) stripes[i] = (i % 64) % 2 ? 0xFFFF0000u : 0xFF0000FFu;
    WritePicture("visual/stripes", 64, 36, stripes);
    ASSERT_EQ(sc::ShowPicture("stripes", "", 0, -1, -1.0f, -1.0f), S_OK);
    ASSERT_EQ(sc::ShowPicture("", "mosaic", 0xFFFFFFFFu, 5, 16.0f, 16.0f), S_OK);
    sc::AddLayerAction(9, 0, 0, 0, 0, "", 0, -1.0f, 8.0f, 0.0);
    sc::AddLayerAction(0, 0, 0, 0, 0, "mosaic", 0, 0.0f, 0.0f, 0.0);
    ASSERT_EQ(sc::FindLayerPlane("mosaic")->mosaic, 8);
    sc::DrawScene(1.0f);
    const d3d::ArgbImage image = BackBuffer();
    EXPECT_EQ(At(image, 1, 1), At(image, 6, 6));
    EXPECT_EQ(At(image, 2, 2), At(image, 5, 2));
    EXPECT_NE(At(image, 20, 1), At(image, 21, 1)) << "outside the layer the stripes stay";
}

// A white screen beneath the scene, so that the margins show.
class WhiteBeneath : public CProcess {
public:
    WhiteBeneath() : CProcess("Battle") {}
    int32_t Draw() override {
        D3D_ColorFill(nullptr, 0xFFFFFFFFu);
        return 1;
    }
};

TEST_F(SceneTest, CurtainBarsOnAFourToThreeClient) {
    sc::scene_screen = {0, 6, 64, 42, 64, 48, 0.05};
    WhiteBeneath beneath;
    sc::Curtain() = {0.125, 0};  // opening: a quarter covered, half way out
    sc::DrawScene(1.0f);
    const d3d::ArgbImage image = BackBuffer();
    EXPECT_NE(At(image, 10, 1) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(At(image, 10, 4) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "curtain_four_three.png", 2, 0));
    // A closing curtain whose time ran out stays drawn; an opening one is gone.
    sc::Curtain() = {0.0, 1};
    sc::DrawScene(1.0f);
    EXPECT_EQ(At(BackBuffer(), 10, 1) & 0xFFFFFFu, 0u);
    sc::Curtain() = {0.0, 0};
    sc::DrawScene(1.0f);
    EXPECT_EQ(At(BackBuffer(), 10, 1) & 0xFFFFFFu, 0xFFFFFFu);
}

// A scene effect whose screen quad reaches past the picture, as a particle scene's
// flakes do near its edges: on a 4:3 client it covers the picture and nothing of the
// bars above and below it.
class CoveringEffect : public CEffect {
public:
    CoveringEffect() : CEffect(5, kGroupParticle, 0x80000000u, 0.0, 1) {}
    bool Update(double) override { return true; }
    bool Draw() override {
        D3D_ColorFill(nullptr, 0xFFFFFFFFu);
        return true;
    }
};

TEST_F(SceneTest, TheScenesEffectsStayOffTheBarsOfAFourToThreeClient) {
    sc::scene_screen = {0, 6, 64, 42, 64, 48, 0.05};
    auto effect = NewEffect<CoveringEffect>();
    CEffect::UpdateAll(0.01);  // started
    sc::DrawScene(1.0f);
    effect->Unregister();
    const d3d::ArgbImage image = BackBuffer();
    const struct {
        int32_t y;
        uint32_t colour;
    } rows[] = {{0, 0}, {5, 0}, {6, 0xFFFFFFu}, {41, 0xFFFFFFu}, {42, 0}, {47, 0}};
    for (const auto& r : rows)
        for (int32_t x : {0, 31, 63}) EXPECT_EQ(At(image, x, r.y) & 0xFFFFFFu, r.colour) << x << ", " << r.y;
}

}  // namespace draw_test
