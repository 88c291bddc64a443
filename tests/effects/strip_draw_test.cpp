// Headless pictures on the real device: a lightning bolt, a beam trail with a glow at
// its head, and a screen fade half-way in over a half-white picture.
#include <cmath>
#include <vector>

#include "effects/basic/screen_fade.h"
#include "effects/runtime/beam.h"
#include "effects/runtime/effect_resources.h"
#include "effects/runtime/effect_view.h"
#include "effects/runtime/lightning.h"
#include "olib/xorshift.h"
#include "tests/effects/recording_device.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/graphics_fixture.h"

namespace effects_test {
namespace strip_draw_test {

namespace d3d = platform::d3d;
using d3d::Vector3;

class StripDrawTest : public graphics_test::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        ResetEffectRuntime();
        saved_ = xorshift128_state();
        xorshift128_state() = {0x12345678u, 0x9ABCDEF0u, 0x0F1E2D3Cu, 0x4B5A6978u};
        D3D_SetView({0, 0, -10}, {0, 0, 0}, {0, 1, 0});
        D3D_SetProjection(d3d::kPi / 4, 64.0f / 48.0f, 1.0f, 100.0f);
        Prepare2D();
        device()->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer, 0xFF101018, 1.0f, 0);
    }
    void TearDown() override {
        ResetEffectRuntime();
        xorshift128_state() = saved_;
        GraphicsTest::TearDown();
    }
    // An effect texture of w × h pixels from a function of (x, y) in 0..1.
    template <class F>
    void WriteEffectTexture(const std::string& name, uint32_t w, uint32_t h, F pixel) {
        std::vector<uint32_t> argb(size_t{w} * h);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                argb[size_t{y} * w + x] = pixel((static_cast<float>(x) + 0.5f) / static_cast<float>(w),
                                                (static_cast<float>(y) + 0.5f) / static_cast<float>(h));
        const auto png = Png(w, h, argb, true);
        sandbox_.WriteFile("program/bmp/effect/" + name + ".png", std::string(png.begin(), png.end()));
    }
    // Bright in the middle across u, dark at both edges.
    void WriteRibbonTexture(const std::string& name) {
        WriteEffectTexture(name, 16, 16, [](float u, float) {
            const float c = 1 - std::fabs(2 * u - 1);
            const auto a = static_cast<uint32_t>(c * 255);
            return (a << 24) | 0xFFFFFF;
        });
    }
    void Additive() { device()->SetRenderState(d3d::rs::kDestBlend, d3d::blend::kOne); }

    xorshift128_state_t saved_{};
};

TEST_F(StripDrawTest, LightningBolt) {
    WriteRibbonTexture("bolt");
    Additive();
    auto bolt = NewEffect<CLightningVolt>(Vector3{-3.5f, -1.5f, 0}, Vector3{0, 1.0f, 0},
                                          Vector3{3.5f, -0.5f, 0}, 0.3f, 0.6f, 10, 1.0);
    ASSERT_TRUE(LoadEffectTexture(bolt->texture, "bolt"));
    bolt->uv[0] = bolt->uv[1] = 0;
    bolt->uv[2] = bolt->uv[3] = 1;  // the whole texture across, one repeat a point along
    bolt->colour = 0xFFA0C0FF;
    bolt->tapered_ends = true;
    EffectView::Refresh();
    CEffect::UpdateAll(0);
    CEffect::DrawPass(5, 0xFFFFFFFF);
    EXPECT_TRUE(graphics_test::MatchesGolden(BackBuffer(), "lightning.png", 3, 12));
}

TEST_F(StripDrawTest, BeamWithGlowAtItsHead) {
    WriteRibbonTexture("trail");
    WriteEffectTexture("glow", 16, 16, [](float x, float y) {
        const float d = std::sqrt((x - 0.5f) * (x - 0.5f) + (y - 0.5f) * (y - 0.5f)) * 2;
        const auto a = static_cast<uint32_t>(std::max(0.0f, 1 - d) * 255);
        return (a << 24) | 0xFFFFFF;
    });
    Additive();
    auto beam = NewEffect<CEffectBeam>(0xFFFF8040u, true, 0.6, 0.35f, 0.0f);
    ASSERT_TRUE(LoadEffectTexture(beam->texture, "trail"));
    BillboardDesc desc;
    const float uv[4] = {0, 0, 1, 1};
    desc.Set({0, 0, 0}, 0.6f, 0.6f, 0xFF4080FF, uv, 0);
    auto glow = std::make_unique<CBillboard>(10.0, desc, 5);
    ASSERT_TRUE(LoadEffectTexture(glow->texture, "glow"));
    beam->AddChild(std::move(glow));
    // A head that swept along a wave for 0.6 s, a point every 0.05 s: the tail fades.
    CEffect::UpdateAll(0);
    for (int i = 0; i <= 12; ++i) {
        const float x = -3.5f + 0.55f * static_cast<float>(i);
        beam->AddPoint({x, std::sin(x * 1.2f) * 1.2f, 0});
        CEffect::UpdateAll(0.05);
    }
    EffectView::Refresh();
    CEffect::DrawPass(5, 0xFFFFFFFF);
    EXPECT_TRUE(graphics_test::MatchesGolden(BackBuffer(), "beam.png", 3, 12));
}

TEST_F(StripDrawTest, ScreenFadeHalfWayIn) {
    const RectF left{0, 0, 32, 48};
    D3D_ColorFill(&left, 0xFFFFFFFF);
    CreateScreenFade(0xFF000080u, 1.5, 0.333, 0.666);
    CEffect::UpdateAll(0);
    CEffect::UpdateAll(0.25);  // alpha 127
    CEffect::DrawPass(8, 0xFFFFFFFF);
    const auto image = BackBuffer();
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "screen_fade.png", 2, 0));
    // Half of each: white over the left, the clear colour over the right.
    const uint32_t l = At(image, 8, 24), r = At(image, 56, 24);
    EXPECT_NEAR(static_cast<int>((l >> 16) & 0xFF), 128, 2);
    EXPECT_NEAR(static_cast<int>(l & 0xFF), 192, 2);
    EXPECT_NEAR(static_cast<int>(r & 0xFF), (0x18 * 128 + 0x80 * 127) / 255, 2);
}

}  // namespace strip_draw_test
}  // namespace effects_test
