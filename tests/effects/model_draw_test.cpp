// Effect models and billboard variants on the real device: one headless picture.
#include <memory>
#include <string>
#include <vector>

#include "effects/runtime/billboard_variants.h"
#include "effects/runtime/effect_model.h"
#include "effects/runtime/effect_resources.h"
#include "effects/runtime/effect_view.h"
#include "tests/effects/recording_device.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/graphics_fixture.h"

namespace effects_test {
namespace model_draw_test {

namespace d3d = platform::d3d;

class ModelDrawTest : public graphics_test::GraphicsTest {
protected:
    void SetUp() override {
        width_ = 128;
        height_ = 96;
        GraphicsTest::SetUp();
        ResetEffectRuntime();
        effect_settings::field_reduce = 0;
    }
    void TearDown() override {
        ResetEffectRuntime();
        GraphicsTest::TearDown();
    }
    void WriteEffectPicture(const std::string& name, uint32_t w, uint32_t h,
                            const std::vector<uint32_t>& argb) {
        const auto png = Png(w, h, argb, true);
        sandbox_.WriteFile("program/bmp/effect/" + name + ".png", std::string(png.begin(), png.end()));
    }
};

BillboardDesc Desc(float x, float y, float z, float w, float h, uint32_t colour) {
    BillboardDesc d;
    const float uv[4] = {0, 0, 1, 1};
    d.Set({x, y, z}, w, h, colour, uv, 0);
    return d;
}

// A striped cylinder ring cut by a clip plane, a dome with a colour gradient, a world
// quad lying on the ground, a sprite-sheet frame, a free triangle and a screen plane.
TEST_F(ModelDrawTest, ModelsAndVariants) {
    // Stripes across u (the ring's way round); a 2 × 2 sheet of four colours.
    std::vector<uint32_t> stripes(8 * 2);
    for (uint32_t i = 0; i < stripes.size(); ++i) stripes[i] = (i % 8) % 2 ? 0xFFFFFFFF : 0xFF2040FF;
    WriteEffectPicture("stripes", 8, 2, stripes);
    WriteEffectPicture("sheet", 2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00});
    WriteEffectPicture("white", 2, 2, std::vector<uint32_t>(4, 0xFFFFFFFF));

    D3D_SetView({0, 6, -12}, {0, 0, 0}, {0, 1, 0});
    D3D_SetProjection(d3d::kPi / 4, 128.0f / 96.0f, 1.0f, 100.0f);
    Prepare2D();
    device()->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer, 0xFF202020, 1.0f, 0);

    // The ring: radius 2.5 at the top, 3 at the bottom, 1 high; its near side (z < 0) cut.
    ModelDesc ring_desc;
    ring_desc.position[0] = -1;
    ring_desc.uv[2] = 2;  // the stripes twice round
    auto ring = NewEffect<CEffectModel>(10.0, ring_desc, 5);
    ASSERT_TRUE(ring->model.BuildCylinder(32, 2.5f, 3.0f));
    ASSERT_TRUE(LoadEffectTexture(ring->texture, "stripes"));
    ring->clip = true;
    const float keep_far_side[4] = {0, 0, 1, 0};
    std::copy(keep_far_side, keep_far_side + 4, ring->clip_plane);

    // The dome: the upper half of a sphere, red at the top fading to clear green at the rim.
    ModelDesc dome_desc;
    dome_desc.position[0] = 2;
    dome_desc.position[2] = -3;
    dome_desc.scale[0] = dome_desc.scale[1] = dome_desc.scale[2] = 1.2f;
    auto dome = NewEffect<CEffectModel>(10.0, dome_desc, 5);
    ASSERT_TRUE(dome->model.BuildSphere(16, 6, -3.1415927f / 2, 0));
    const float top[4] = {1, 0, 0, 1}, rim[4] = {0, 1, 0, 0.25f};
    dome->model.SetColorGradient(rim, top, EaseLinear);  // row 0 is the rim

    // A world quad on the ground, a sprite showing cell 3 (yellow), a triangle and a plane.
    auto ground = std::make_shared<CPrimitive>(Desc(-4, 0, -3, 1, 0.6f, 0xFF00C0C0), 2, false,
                                               d3d::Vector3{0, 1, 0}, 10.0);
    AddPrimitiveWithTexture("white", ground);
    SpriteSheet sheet;
    sheet.cell_width = sheet.cell_height = 0.5f;
    sheet.columns = sheet.rows = 2;
    sheet.frames = 4;
    sheet.end_mode = SpriteSheet::kHoldLast;
    sheet.duration = 0.1;
    auto sprite = std::make_shared<CBBSprite>(10.0, Desc(3.5f, 3, 0, 0.7f, 0.7f, 0xFFFFFFFF), 2, sheet);
    AddPrimitiveWithTexture("sheet", sprite);
    auto tri = std::make_shared<CTriangle>(10.0, Desc(-3.5f, 3, 0, 0, 0, 0xFFFFFFFF), 2);
    tri->local[0] = {-0.8f, -0.6f, 0};
    tri->local[1] = {0, 0.8f, 0};
    tri->local[2] = {0.8f, -0.6f, 0};
    tri->vertex_colour[0] = 0xFFFF8000;
    tri->vertex_colour[1] = 0xFF80FF00;
    tri->vertex_colour[2] = 0xFF8000FF;
    AddPrimitiveWithTexture("white", tri);
    AddPrimitiveWithTexture("white", std::make_shared<C2DPlane>(10.0, Desc(64, 88, 0, 20, 3, 0xFFFFFFFF), 8));

    EffectView::Refresh();
    CEffect::UpdateAll(0);
    CEffect::UpdateAll(0.2);  // the sprite holds its last frame
    for (int32_t pass : {0, 2, 5, 6, 8}) CEffect::DrawPass(pass, 0xFFFFFFFF);
    const auto image = BackBuffer();
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "models_and_variants.png", 3, 24));
}

}  // namespace model_draw_test
}  // namespace effects_test
