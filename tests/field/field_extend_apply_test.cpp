/*
 * Checks that the apply methods of a field record carry its lights, ambient, fog and camera to the
 * Direct3D device and to g_d3d_app, and that its perspective moves by steps towards a target. Each
 * test fills a fresh record, calls the methods and reads back what they set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "field/field_extend.h"
#include "tests/graphics/graphics_fixture.h"

namespace field_extend_apply_test {

namespace d3d = platform::d3d;
using quenlow::field::SFieldExtend;

// Float render states travel as raw 32-bit patterns, so the bits are copied into a float; a
// numeric cast would give a wrong value.
float state_float(d3d::Device* device, uint32_t state) {
    uint32_t bits = 0;
    device->GetRenderState(state, &bits);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

class FieldExtendApplyTest : public graphics_test::GraphicsTest {};

TEST_F(FieldExtendApplyTest, LightsAmbientAndFogReachTheDevice) {
    SFieldExtend r;
    // Starts at 1 so that the 0 expected below must come from the device.
    uint32_t value = 1;
    r.ApplyLights();
    device()->GetRenderState(d3d::rs::kLighting, &value);
    EXPECT_EQ(value, 0u);  // no light enabled: lighting off

    r.lights[0].enabled = 1;
    r.brightness = 0.5f;
    r.ambient = 0xFF804020u;
    // The last value is the base distance: 80 - 30 = 50 is added to both 10 and 50.
    r.fog = {1, 0xFF102030u, 10.0f, 50.0f, 30.0f};
    r.camera.distance = 80.0f;
    r.ApplyLights();
    r.ApplyAmbient();
    r.ApplyFog();
    device()->GetRenderState(d3d::rs::kLighting, &value);
    EXPECT_EQ(value, 1u);
    d3d::Light light;
    ASSERT_EQ(device()->GetLight(0, &light), d3d::kOk);
    EXPECT_FLOAT_EQ(light.diffuse.r, 0.35f);  // 0.7 × the light scale
    device()->GetRenderState(d3d::rs::kAmbient, &value);
    // Brightness 0.5 halves the colour bytes 80, 40, 20 to 40, 20, 10 (hex) and leaves alpha at
    // FF.
    EXPECT_EQ(value, 0xFF402010u);
    // The fog moves with the camera distance past its base distance.
    EXPECT_FLOAT_EQ(state_float(device(), d3d::rs::kFogStart), 60.0f);
    EXPECT_FLOAT_EQ(state_float(device(), d3d::rs::kFogEnd), 100.0f);
    device()->GetRenderState(d3d::rs::kFogColor, &value);
    EXPECT_EQ(value, 0xFF102030u);
}

TEST_F(FieldExtendApplyTest, PerspectiveGlidesTowardsItsTarget) {
    SFieldExtend r;
    const _FLDPERS target{1.0f, 2.0f, 3.0f, 1000.0f};
    r.perspective_follow[0] = 4.0f;  // fov glides, the rest jump
    const float start = r.perspective.fov_y;
    // A follow value of 4 closes 1/(4 + 1) of the gap in this step, and true says the target is
    // not yet reached.
    EXPECT_TRUE(r.ApproachPerspective(1.0 / 60.0, 1.0 / 60.0, target));
    EXPECT_FLOAT_EQ(r.perspective.fov_y, start + (1.0f - start) / 5.0f);
    EXPECT_FLOAT_EQ(r.perspective.z_far, 1000.0f);
    // With zero times the rest of the gap closes at once and the result turns false.
    EXPECT_FALSE(r.ApproachPerspective(0.0, 0.0, target));
    EXPECT_FLOAT_EQ(r.perspective.fov_y, 1.0f);
}

TEST_F(FieldExtendApplyTest, CameraLooksAtTheTargetPlusTheOffset) {
    SFieldExtend r;
    r.camera.at = {10, 0, 0};
    r.target_offset = {0, 2, 0};
    r.ApplyCamera();
    EXPECT_FLOAT_EQ(g_d3d_app->at.x, 10.0f);
    EXPECT_FLOAT_EQ(g_d3d_app->at.y, 2.0f);
    // The default distance of 80 is pitched by 20 degrees (0.349 radians), which puts the eye at
    // about z = -75.18.
    EXPECT_NEAR(g_d3d_app->eye.z, -80.0f * std::cos(0.34906584f), 1e-3f);
}

}  // namespace field_extend_apply_test
