#include "effects/runtime/effect_view.h"

#include <cmath>
#include <cstring>

#include "tests/effects/recording_device.h"

namespace effects_test {
namespace effect_view_test {

namespace d3d = platform::d3d;

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

class EffectViewTest : public EffectTest {
protected:
    void Fog(uint32_t mode, float a, float b, bool range = false) {
        auto& rs = device_.render_states;
        rs[d3d::rs::kFogEnable] = 1;
        rs[d3d::rs::kRangeFogEnable] = range ? 1 : 0;
        rs[range ? d3d::rs::kFogVertexMode : d3d::rs::kFogTableMode] = mode;
        rs[range ? d3d::rs::kFogTableMode : d3d::rs::kFogVertexMode] = 0;
        rs[d3d::rs::kFogDensity] = Bits(a);
        rs[d3d::rs::kFogStart] = Bits(a);
        rs[d3d::rs::kFogEnd] = Bits(b);
        rs[d3d::rs::kFogColor] = 0xFF112233;
    }
};

TEST_F(EffectViewTest, FogFactorsByMode) {
    struct Case {
        uint32_t mode;
        float a, b, distance;
        uint32_t alpha;
    };
    const Case cases[] = {
        {3, 10, 30, 20, 127}, {3, 10, 30, 5, 255}, {3, 10, 30, 40, 0}, {1, 0.1f, 0, 10, 93},  // 1 / e
        {2, 0.1f, 0, 10, 93},
    };
    for (const auto& c : cases) {
        Fog(c.mode, c.a, c.b);
        ASSERT_TRUE(EffectView::CaptureFog());
        EXPECT_EQ(EffectView::FogFactor(c.distance, 0x00ABCDEF), (c.alpha << 24) | 0xABCDEF)
            << c.mode << " " << c.distance;
    }
    // Range fog takes its mode from the vertex mode.
    Fog(3, 10, 30, true);
    ASSERT_TRUE(EffectView::CaptureFog());
    EXPECT_EQ(TheEffectView().fog.mode, 3u);
    EXPECT_EQ(TheEffectView().fog.colour, 0xFF112233u);
    // A failed read leaves fog off.
    device_.failing_render_reads.insert(d3d::rs::kFogColor);
    EXPECT_FALSE(EffectView::CaptureFog());
    EXPECT_FALSE(TheEffectView().fog.captured);
}

TEST_F(EffectViewTest, RefreshReadsViewportAndCamera) {
    device_.LookAt({0, 10, -10}, {0, 0, 0});
    EffectView::Refresh();
    const EffectView& v = TheEffectView();
    EXPECT_EQ(v.half_width, 640);
    EXPECT_EQ(v.half_height, 360);
    EXPECT_EQ(v.offset_x, 1);
    EXPECT_EQ(v.offset_y, 1);
    EXPECT_NEAR(v.pitch, 0.785398f, 1e-5f);
    EXPECT_NEAR(v.distance, 14.142136f, 1e-4f);
    EXPECT_NEAR(v.forward.z, 0.7071068f, 1e-6f);
    EXPECT_NEAR(v.projection_scale, device_.camera.projection.m[0][0] * 640, 1e-3f);
    // The look-at point projects onto the viewport's centre pixel.
    d3d::Vector4 p;
    d3d::Vec3Transform(&p, d3d::Vector3{0, 0, 0}, v.view_projection);
    EXPECT_NEAR((p.x / p.w + v.offset_x) * v.half_width, 640, 1e-3);
    EXPECT_NEAR((v.offset_y - p.y / p.w) * v.half_height, 360, 1e-3);
}

TEST_F(EffectViewTest, GuardsRestoreWhatTheyRead) {
    device_.render_states[d3d::rs::kAlphaRef] = 3;
    {
        RenderStateGuard g(d3d::rs::kAlphaRef, 8);
        EXPECT_EQ(device_.render_states[d3d::rs::kAlphaRef], 8u);
    }
    EXPECT_EQ(device_.render_states[d3d::rs::kAlphaRef], 3u);
    device_.failing_render_reads.insert(d3d::rs::kAlphaFunc);
    device_.render_states[d3d::rs::kAlphaFunc] = 4;
    {
        RenderStateGuard g(d3d::rs::kAlphaFunc, 7);
        EXPECT_EQ(device_.render_states[d3d::rs::kAlphaFunc], 4u);  // nothing set
        device_.render_states[d3d::rs::kAlphaFunc] = 5;
    }
    EXPECT_EQ(device_.render_states[d3d::rs::kAlphaFunc], 5u);  // nothing restored
}

TEST(EffectColourTest, ColorToArgbClampsAndPremultiplyRoundsDown) {
    EXPECT_EQ(ColorToARGB(1, 0.5f, 0, 1), 0xFFFF7F00u);
    EXPECT_EQ(ColorToARGB(1.0001f, -0.2f, NAN, 2), 0xFFFF0000u);  // above 1 stays 255, NaN 0
    EXPECT_EQ(PremultiplyAlpha(0x80FF4000), 0x80802000u);
    EXPECT_EQ(PremultiplyAlpha(0x80FF0000), 0x80800000u);
}

TEST_F(EffectViewTest, CameraAppliesOnlyWithUsersAndKeys) {
    EffectCamera& cam = EffectCamera::Get();
    cam.AddUser();
    device_.calls.clear();
    cam.Apply();
    EXPECT_TRUE(device_.calls.empty());  // users but no keys: the view stays
    EffectCameraKey a, b;
    a.target = {0, 0, 0};
    a.distance = 10;
    b.target = {10, 0, 0};
    b.distance = 20;
    cam.keys = {a, b};
    cam.path_duration = 1;
    EffectCameraKey out;
    cam.Interpolate(0.5, &out);
    EXPECT_FLOAT_EQ(out.target.x, 5);
    EXPECT_FLOAT_EQ(out.distance, 15);
    cam.current = out;
    cam.Apply();
    EXPECT_NEAR(device_.camera.eye.z, -15, 1e-4);
    EXPECT_NEAR(device_.camera.eye.x, 5, 1e-4);
    cam.RemoveUser();
    EXPECT_TRUE(cam.keys.empty());
}

}  // namespace effect_view_test
}  // namespace effects_test
