// Sprites in the 3D scene: upright, leaning two-part, ground and lit sprites drawn
// through a perspective camera against a golden picture, which parts a pass, a
// transparent colour and the depth range let through, and the later parts of a
// frame standing nearer the camera than the earlier ones.
#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/sprite.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/sprite_fixture.h"

namespace graphics_test {
namespace sprite_world_test {

class SpriteWorldTest : public SpriteTest {
protected:
    SpriteWorldTest() {
        width_ = 64;
        height_ = 48;
    }

    // Frame 1: the left cell standing on the anchor; frame 2: both cells side by side
    // (two parts, the second leaning back); frame 3: the left cell across the anchor
    // (half above, half below); frame 4: the right cell through the additive texture;
    // frame 5: the left cell, then the right one on the same spot.
    std::shared_ptr<ISprite> Load() {
        WriteCells("cells.png");
        SpriteFile f;
        f.textures = {{"cells.png", 0}, {"cells.png", 2}};
        f.parts = {{0, 1, 0, 0, 8, 8, -4, -8}, {0, 2, 0, 0, 8, 8, -8, -8}, {0, 2, 8, 0, 8, 8, 0, -8},
                   {0, 3, 0, 0, 8, 8, -4, -4}, {1, 4, 8, 0, 8, 8, -4, -8}, {0, 5, 0, 0, 8, 8, -4, -8},
                   {0, 5, 8, 0, 8, 8, -4, -8}};
        f.animations = {{"a", "p1"}};
        WriteSprite("world", f);
        auto sprite = ISprite::CreateFromFile("world", 1);
        EXPECT_TRUE(sprite);
        if (sprite) sprite->pixels_per_unit = 8.0f;  // a cell is one world unit
        return sprite;
    }

    void Scene() {
        D3D_SetViewport({0, 0, width_, height_, 0, 1});
        D3D_SetView({0, 1.5f, -6}, {0, 0.5f, 0}, {0, 1, 0});
        D3D_SetProjection(d3d::kPi / 4, static_cast<float>(width_) / static_cast<float>(height_), 1, 20);
        D3D_UpdateScreenTransform();
        device()->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer, 0xFF202020, 1.0f, 0);
        Prepare2D();
        device()->SetRenderState(d3d::rs::kZEnable, 1);
        device()->SetRenderState(d3d::rs::kZWriteEnable, 1);
        device()->SetRenderState(d3d::rs::kZFunc, d3d::cmp::kLessEqual);
    }
};

TEST_F(SpriteWorldTest, UprightGroundAndLitSpritesDrawAsTheGoldenPicture) {
    auto standing = Load();
    auto ground = Load();
    auto lit = Load();
    ASSERT_TRUE(standing && ground && lit);
    Scene();
    standing->frame = 2;
    standing->x = -1.4f;
    ground->frame = 3;
    ground->flags |= sprite_flag::kGround;
    ground->x = 1.6f;
    ground->z = -1.0f;
    lit->frame = 1;
    lit->flags |= sprite_flag::kLit | sprite_flag::kMirrorX;
    lit->x = 0.2f;
    lit->z = 3.0f;
    lit->colour = 0xFFFFFF80;  // blue is dimmed through the material
    d3d::Light sun;
    sun.type = d3d::LightType::Directional;
    sun.diffuse = {1, 1, 1, 1};
    sun.direction = {0, 0, 1};
    device()->SetLight(0, sun);
    device()->LightEnable(0, true);
    device()->SetRenderState(d3d::rs::kLighting, 1);
    device()->SetRenderState(d3d::rs::kAmbient, 0);
    uint32_t cull_before = 0;
    device()->GetRenderState(d3d::rs::kCullMode, &cull_before);

    for (ISprite* s : {standing.get(), ground.get(), lit.get()}) s->DrawInWorld(5);

    EXPECT_TRUE(standing->drawn && ground->drawn && lit->drawn);
    uint32_t cull_after = 0;
    device()->GetRenderState(d3d::rs::kCullMode, &cull_after);
    EXPECT_EQ(cull_after, cull_before);
    d3d::Material material;
    device()->GetMaterial(&material);
    EXPECT_EQ(material.diffuse.b, 0.0f);  // the device's own material is back
    EXPECT_TRUE(MatchesGolden(BackBuffer(), "sprite_world.png", 3, 8));
}

TEST_F(SpriteWorldTest, PassesColourAndDepthRangeChooseWhatIsDrawn) {
    auto sprite = Load();
    ASSERT_TRUE(sprite);
    const auto lit_pixels = [&] {
        const auto image = BackBuffer();
        return std::count_if(image.pixels.begin(), image.pixels.end(),
                             [](uint32_t p) { return p != 0xFF202020u; });
    };
    struct Case {
        const char* what;
        uint32_t frame;
        int32_t pass;
        uint32_t colour;
        float z;
        uint32_t extra_flags;
        bool expect_drawn;
    };
    const Case cases[] = {
        {"pass 5 takes a normal texture", 1, 5, 0xFFFFFFFF, 0, 0, true},
        {"pass 0 takes it too", 1, 0, 0xFFFFFFFF, 0, 0, true},
        {"pass 2 leaves it", 1, 2, 0xFFFFFFFF, 0, 0, false},
        {"pass 2 takes the additive texture", 4, 2, 0xFFFFFFFF, 0, 0, true},
        {"pass 0 leaves the additive texture", 4, 0, 0xFFFFFFFF, 0, 0, false},
        {"a transparent colour draws nothing", 1, 5, 0x00FFFFFF, 0, 0, false},
        {"behind the far plane nothing is drawn", 1, 5, 0xFFFFFFFF, 40, 0, false},
        {"unless the depth range is ignored", 1, 5, 0xFFFFFFFF, 40, sprite_flag::kIgnoreDepthRange, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene();
        device()->SetRenderState(d3d::rs::kZEnable, 0);
        sprite->frame = c.frame;
        sprite->colour = c.colour;
        sprite->z = c.z;
        sprite->y = c.z > 0 ? -6.0f : 0.0f;  // on the line of sight
        sprite->flags = c.extra_flags;
        sprite->drawn = 0;
        sprite->DrawInWorld(c.pass);
        EXPECT_EQ(sprite->drawn, 1u);
        EXPECT_EQ(lit_pixels() > 0, c.expect_drawn);
    }
}

TEST_F(SpriteWorldTest, LaterPartsOfAFrameStandBeforeEarlierOnes) {
    auto sprite = Load();
    ASSERT_TRUE(sprite);
    sprite->frame = 5;
    const auto count = [](const d3d::ArgbImage& image, uint32_t colour) {
        return std::count(image.pixels.begin(), image.pixels.end(), colour);
    };
    // The right cell is drawn second on the same spot. With a strict depth test it
    // covers the first only because it stands nearer the camera.
    for (float step : {1.0f, 0.0f}) {
        SCOPED_TRACE(step);
        sprite->depth_step = step;
        Scene();
        device()->SetRenderState(d3d::rs::kZFunc, d3d::cmp::kLess);
        sprite->DrawInWorld(5);
        const auto image = BackBuffer();
        EXPECT_EQ(count(image, 0xFF00FF00u) > 0, step != 0);
        EXPECT_EQ(count(image, 0xFFFF0000u) > 0, step == 0);
    }
}

}  // namespace
}  // namespace graphics_test
