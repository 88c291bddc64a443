// The inverted-colour texture pipeline of the time stop.
#include <gtest/gtest.h>

#include "graphics/d3d_texture.h"
#include "graphics/render_scopes.h"
#include "platform/d3d/pixels.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/graphics_fixture.h"

namespace graphics_test {
namespace invert_stage_test {

namespace g = quenlow::graphic;

// Reads a stage state back from the device, starting from 0 so that v is never uninitialised.
uint32_t Tss(d3d::Device* d, uint32_t stage, uint32_t type) {
    uint32_t v = 0;
    d->GetTextureStageState(stage, type, &v);
    return v;
}

TEST_F(GraphicsTest, InvertStageDrawsNegativeColoursAndRestoresTheStages) {
    D3DTexture* t = nullptr;
    ASSERT_EQ(D3DTexture::New(2, 2, 0, d3d::Format::A8R8G8B8, d3d::Pool::Managed, &t), S_OK);
    // Texels by rows: red and green above, blue and 0x204080 below.
    ASSERT_EQ(d3d::WriteSurfacePixels(t->plain()->GetSurfaceLevel(0).get(), nullptr,
                                      d3d::ArgbImage{2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF204080}}),
              S_OK);
    device()->Clear(0, nullptr, d3d::kClearTarget, 0xFF000000, 1.0f, 0);
    Prepare2D();
    // Point sampling keeps texels from mixing, so a pixel shows exactly one texel's colour.
    device()->SetSamplerState(0, d3d::ss::kMinFilter, d3d::filter::kPoint);
    device()->SetSamplerState(0, d3d::ss::kMagFilter, d3d::filter::kPoint);
    const uint32_t before = Tss(device(), 1, d3d::tss::kColorOp);
    // The left half is drawn plainly, for comparison with the inverted right half.
    ASSERT_EQ(D3DTexture::DrawRect(t, {0, 0, 32, 48}, nullptr, 0xFFFFFFFF, 0), S_OK);
    {
        // The inversion lasts as long as this object, so the inner braces end it before the stage
        // is checked again.
        g::auto_invert_texture01_t invert;
        EXPECT_EQ(Tss(device(), 1, d3d::tss::kColorArg1), d3d::ta::kCurrent | d3d::ta::kComplement);
        ASSERT_EQ(D3DTexture::DrawRect(t, {32, 0, 64, 48}, nullptr, 0xFFFFFFFF, 0), S_OK);
    }
    EXPECT_EQ(Tss(device(), 1, d3d::tss::kColorOp), before);
    const auto image = BackBuffer();
    EXPECT_EQ(At(image, 8, 12), 0xFFFF0000u);
    EXPECT_EQ(At(image, 40, 12), 0xFF00FFFFu);  // red turned cyan
    // Pixel (56, 36) lies in the lower right texel. Each colour is taken from 255, so 20 40 80
    // becomes DF BF 7F, while alpha stays FF.
    EXPECT_EQ(At(image, 56, 36), 0xFFDFBF7Fu);
    EXPECT_TRUE(MatchesGolden(image, "invert_stage.png", 2, 0));
    t->Release();
}

}  // namespace
}  // namespace graphics_test
