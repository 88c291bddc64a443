// Pixels the device draws: placement of pre-transformed quads, blending,
// perspective-correct interpolation, faces, texture stages, 3D transforms and lights.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "platform/d3d/counters.h"
#include "platform/d3d/glsl_effect.h"
#include "tests/graphics/d3d/device_fixture.h"
#include "tests/graphics/d3d/device_probe.h"

namespace d3d_test {
namespace drawing_test {

using d3d::kOk;

// Rectangles are left, top, right, bottom with the last two exclusive, so {4, 5, 10, 9} fills
// columns 4 to 9 and rows 5 to 8. The probes sit in pairs on either side of an edge: (9, 8) is the
// last red pixel, while (10, 8) and (9, 9) still show the first clear.
TEST_F(DeviceTest, ClearFillsTheViewportAndTheGivenRectanglesOnly) {
    ASSERT_EQ(device_->Clear(0, nullptr, d3d::kClearTarget, 0xFF102030, 1.0f, 0), kOk);
    const d3d::Rect r{4, 5, 10, 9};
    ASSERT_EQ(device_->Clear(1, &r, d3d::kClearTarget, 0xFFFF0000, 1.0f, 0), kOk);
    // The viewport is set only after the first two clears because a clear without rectangles is
    // confined to it. Origin (40, 30) and size 8 by 6 end at pixel (47, 35), so (48, 35) and (39,
    // 30) must keep the first colour.
    d3d::Viewport vp{40, 30, 8, 6, 0, 1};
    ASSERT_EQ(device_->SetViewport(vp), kOk);
    ASSERT_EQ(device_->Clear(0, nullptr, d3d::kClearTarget, 0xFF00FF00, 1.0f, 0), kOk);
    const auto image = BackBuffer();
    EXPECT_EQ(At(image, 0, 0), 0xFF102030u);
    EXPECT_EQ(At(image, 4, 5), 0xFFFF0000u);
    EXPECT_EQ(At(image, 9, 8), 0xFFFF0000u);
    EXPECT_EQ(At(image, 10, 8), 0xFF102030u);
    EXPECT_EQ(At(image, 9, 9), 0xFF102030u);
    EXPECT_EQ(At(image, 40, 30), 0xFF00FF00u);
    EXPECT_EQ(At(image, 47, 35), 0xFF00FF00u);
    EXPECT_EQ(At(image, 48, 35), 0xFF102030u);
    EXPECT_EQ(At(image, 39, 30), 0xFF102030u);
}

// Each texel of a 4×4 texture must land on exactly one pixel, with its colour
// unblurred even under linear filtering: the half-pixel shift is mapped exactly once.
TEST_F(DeviceTest, TexturedPretransformedQuadLandsOnExactPixels) {
    std::vector<uint32_t> texels(16);
    // Red rises by 16 per texel, green falls by 16 and blue rises by 7, so all sixteen colours
    // differ and a shifted, flipped or swapped texel cannot pass. Texel 1, for example, is
    // 0xFF10EF07 and texel 15 is 0xFFF00F69.
    for (uint32_t i = 0; i < 16; ++i)
        texels[i] = 0xFF000000u | (i * 16) << 16 | (255 - i * 16) << 8 | (i * 7);
    auto texture = MakeTexture(4, 4, texels);
    ASSERT_TRUE(texture);
    ASSERT_EQ(device_->Clear(0, nullptr, d3d::kClearTarget, 0xFF000000, 1.0f, 0), kOk);
    device_->SetRenderState(d3d::rs::kLighting, 0);
    device_->SetRenderState(d3d::rs::kCullMode, d3d::cull::kNone);
    device_->SetTexture(0, texture);
    // The quad is 4 pixels wide for 4 texels, so each pixel centre should fall on a texel centre,
    // where linear filtering gives that texel full weight. A shift left out or applied twice would
    // mix in neighbours under linear filtering, hence the exact comparison for both filters.
    for (uint32_t filter : {d3d::filter::kPoint, d3d::filter::kLinear}) {
        SCOPED_TRACE(filter);
        device_->SetSamplerState(0, d3d::ss::kMinFilter, filter);
        device_->SetSamplerState(0, d3d::ss::kMagFilter, filter);
        DrawQuad(10, 20, 14, 24, 0xFFFFFFFF);
        const auto image = BackBuffer();
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x)
                EXPECT_EQ(At(image, 10 + x, 20 + y), texels[y * 4 + x]) << x << "," << y;
        // Nothing outside the quad.
        for (uint32_t x = 9; x <= 14; ++x) {
            EXPECT_EQ(At(image, x, 19), 0xFF000000u);
            EXPECT_EQ(At(image, x, 24), 0xFF000000u);
        }
        // Together with the rows above and below, these two columns complete a one-pixel border
        // round the quad, which catches a quad drawn one pixel too wide or displaced sideways.
        EXPECT_EQ(At(image, 9, 22), 0xFF000000u);
        EXPECT_EQ(At(image, 14, 22), 0xFF000000u);
    }
}

// One blend set-up with its worked result. The background is cleared first and the colour drawn
// over it, so `background` is the destination and `colour` the source in the blend equation.
// `name` becomes the suffix of the test's name, which gtest requires to be unique and made of
// letters, digits and underscores.
struct BlendCase {
    const char* name;
    uint32_t src, dest, op;
    uint32_t background, colour, expected;
};

class BlendTest : public DeviceTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(BlendTest, GivesTheExpectedColour) {
    const BlendCase& c = GetParam();
    ASSERT_EQ(device_->Clear(0, nullptr, d3d::kClearTarget, c.background, 1.0f, 0), kOk);
    device_->SetRenderState(d3d::rs::kLighting, 0);
    // Blending has to be switched on for the factors and the operation below to count; without it
    // the quad would simply replace the background.
    device_->SetRenderState(d3d::rs::kAlphaBlendEnable, 1);
    device_->SetRenderState(d3d::rs::kSrcBlend, c.src);
    device_->SetRenderState(d3d::rs::kDestBlend, c.dest);
    device_->SetRenderState(d3d::rs::kBlendOp, c.op);
    DrawQuad(0, 0, 8, 8, c.colour);  // untextured: the white texture stands in
    // The comparison allows a small difference because factors such as 0x80 / 255 are not exact
    // halves and renderers may round the products differently.
    EXPECT_TRUE(ColourNear(At(BackBuffer(), 3, 3), c.expected));
}

// The results follow from source × source factor combined with destination × destination factor,
// per channel. For "alpha", 0x80 / 255 is about 0.502, giving red 255 × 0.502 = 0x80 and blue 255
// × 0.498 = 0x7F. "additive_saturates" reaches 0xC0 + 0x80 = 0x140 and clamps to 0xFF.
// "subtractive" takes the source from the destination: 0x80 - 0x20 = 0x60. "inverse_destination"
// ignores the source: 0x80 × (1 - 0.502) gives 0x40, while 0xFF gives 0.
INSTANTIATE_TEST_SUITE_P(
    Blends, BlendTest,
    ::testing::Values(BlendCase{"alpha", d3d::blend::kSrcAlpha, d3d::blend::kInvSrcAlpha, d3d::blendop::kAdd,
                                0xFF0000FF, 0x80FF0000, 0xFF80007F},
                      BlendCase{"additive", d3d::blend::kSrcAlpha, d3d::blend::kOne, d3d::blendop::kAdd,
                                0xFF000080, 0x80FF4000, 0xFF802080},
                      BlendCase{"additive_saturates", d3d::blend::kOne, d3d::blend::kOne, d3d::blendop::kAdd,
                                0xFFC0C0C0, 0xFF808080, 0xFFFFFFFF},
                      BlendCase{"subtractive", d3d::blend::kSrcAlpha, d3d::blend::kOne,
                                d3d::blendop::kRevSubtract, 0xFF8080FF, 0xFF204000, 0xFF6040FF},
                      BlendCase{"multiply", d3d::blend::kZero, d3d::blend::kSrcColor, d3d::blendop::kAdd,
                                0xFF80FF40, 0xFF808080, 0xFF408020},
                      BlendCase{"inverse_destination", d3d::blend::kZero, d3d::blend::kInvDestColor,
                                d3d::blendop::kAdd, 0xFF00FF80, 0xFFFFFFFF, 0xFF000040}),
    [](const auto& info) { return std::string(info.param.name); });

// Colour uses factors one and zero, so the source replaces it; alpha uses zero and one, so the
// destination's 0x40 survives. If the separate factors were ignored, alpha would become the quad's
// 0xFF.
TEST_F(DeviceTest, SeparateAlphaBlendWritesItsOwnAlpha) {
    // The back buffer needs an alpha channel for the stored alpha to be read back. The reset comes
    // before the render states because a reset puts device state back to its defaults.
    params_.back_buffer_format = d3d::Format::A8R8G8B8;
    ASSERT_EQ(device_->Reset(&params_), kOk);
    ASSERT_EQ(device_->Clear(0, nullptr, d3d::kClearTarget, 0x40000000, 1.0f, 0), kOk);
    device_->SetRenderState(d3d::rs::kLighting, 0);
    device_->SetRenderState(d3d::rs::kAlphaBlendEnable, 1);
    device_->SetRenderState(d3d::rs::kSrcBlend, d3d::blend::kOne);
    device_->SetRenderState(d3d::rs::kDestBlend, d3d::blend::kZero);
    device_->SetRenderState(d3d::rs::kSeparateAlphaBlendEnable, 1);
    device_->SetRenderState(d3d::rs::kSrcBlendAlpha, d3d::blend::kZero);
    device_->SetRenderState(d3d::rs::kDestBlendAlpha, d3d::blend::kOne);
    DrawQuad(0, 0, 4, 4, 0xFF112233);
    EXPECT_TRUE(ColourNear(At(BackBuffer(), 1, 1), 0x40112233, 1, true));
}

// rhw ≠ 1 keeps texture coordinates perspective-correct: with w going from 1 to 4
// across the quad, u = 0.5 lies at 80 % of the width instead of the middle.
TEST_F(DeviceTest, PretransformedInterpolationIsPerspectiveCorrect) {
    auto texture = MakeTexture(2, 1, {0xFFFF0000, 0xFF00FF00});
    device_->SetRenderState(d3d::rs::kLighting, 0);
    device_->SetTexture(0, texture);
    // The last argument is the reciprocal w at the right edge, 0.25 for w = 4. Both u / w and 1 /
    // w run linearly on screen, so at fraction s, u = 0.25s / (1 - 0.75s). This gives 0.43 at 75 %
    // and 0.59 at 85 %, on either side of the texel border at 0.5. Plain linear interpolation
    // would already switch at pixel 30, so pixels 36 and 45 would come out green.
    DrawQuad(0, 0, 60, 4, 0xFFFFFFFF, 0.25f);
    const auto image = BackBuffer();
    EXPECT_EQ(At(image, 36, 1), 0xFFFF0000u);  // 60 %: still the first texel
    EXPECT_EQ(At(image, 45, 1), 0xFFFF0000u);  // 75 %
    EXPECT_EQ(At(image, 51, 1), 0xFF00FF00u);  // 85 %
}

TEST_F(DeviceTest, ClockwiseFacesAreFrontFaces) {
    device_->SetRenderState(d3d::rs::kLighting, 0);
    device_->SetFVF(kTexturedFvf);
    // Clockwise on screen (y down): top-left, top-right, bottom-left.
    const TexturedVertex cw[3] = {
        {0, 0, 0, 1, 0xFFFF0000, 0, 0}, {16, 0, 0, 1, 0xFFFF0000, 0, 0}, {0, 16, 0, 1, 0xFFFF0000, 0, 0}};
    // Swapping the last two corners reverses the winding but covers the same pixels, so one probe
    // at (2, 2) serves both triangles.
    const TexturedVertex ccw[3] = {cw[0], cw[2], cw[1]};
    // Each entry holds the winding to be culled, then whether the clockwise and the
    // counter-clockwise triangle should appear. The cull mode names the faces that are dropped, so
    // culling counter-clockwise faces keeps the clockwise ones.
    for (const auto& [cull, drawn_cw, drawn_ccw] :
         {std::tuple{d3d::cull::kCounterClockwise, true, false},
          std::tuple{d3d::cull::kClockwise, false, true}, std::tuple{d3d::cull::kNone, true, true}}) {
        SCOPED_TRACE(cull);
        device_->SetRenderState(d3d::rs::kCullMode, cull);
        device_->Clear(0, nullptr, d3d::kClearTarget, 0xFF000000, 1.0f, 0);
        device_->DrawPrimitiveUP(d3d::Primitive::TriangleList, 1, cw, sizeof(TexturedVertex));
        EXPECT_EQ(At(BackBuffer(), 2, 2) == 0xFFFF0000u, drawn_cw);
        // The second clear removes the first triangle's red; otherwise a culled counter-clockwise
        // triangle would look as if it had been drawn.
        device_->Clear(0, nullptr, d3d::kClearTarget, 0xFF000000, 1.0f, 0);
        device_->DrawPrimitiveUP(d3d::Primitive::TriangleList, 1, ccw, sizeof(TexturedVertex));
        EXPECT_EQ(At(BackBuffer(), 2, 2) == 0xFFFF0000u, drawn_ccw);
    }
}

TEST_F(DeviceTest, TextureStagesCombineWithAndWithoutATexture) {
    // A single texel makes the result independent of the texture coordinates, leaving the stage
    // arithmetic as the only thing that varies.
    auto texture = MakeTexture(1, 1, {0x80FF8000});
    device_->SetRenderState(d3d::rs::kLighting, 0);
    struct Case {
        const char* name;
        bool textured;
        uint32_t colour_op, arg1, arg2, expected;
    };
    // With texture 0xFF8000 and diffuse 0x808080, modulate gives 0xFF × 0x80 / 0xFF = 0x80 and
    // 0x80 × 0x80 / 0xFF = 0x40. Without a texture the stage reads white, so the same operation
    // yields the diffuse colour unchanged. The complement inverts each channel: 0xFF8000 becomes
    // 0x007FFF.
    const Case cases[] = {
        {"modulate", true, d3d::top::kModulate, d3d::ta::kTexture, d3d::ta::kDiffuse, 0xFF804000},
        {"select_diffuse", true, d3d::top::kSelectArg2, d3d::ta::kTexture, d3d::ta::kDiffuse, 0xFF808080},
        {"untextured_modulate_is_diffuse", false, d3d::top::kModulate, d3d::ta::kTexture, d3d::ta::kDiffuse,
         0xFF808080},
        {"texture_factor", true, d3d::top::kSelectArg1, d3d::ta::kTFactor, d3d::ta::kDiffuse, 0xFF00FF40},
        {"complement", true, d3d::top::kSelectArg1, d3d::ta::kTexture | d3d::ta::kComplement,
         d3d::ta::kDiffuse, 0xFF007FFF},
        {"disabled_stage_passes_diffuse", true, d3d::top::kDisable, d3d::ta::kTexture, d3d::ta::kDiffuse,
         0xFF808080},
    };
    // The texture factor belongs to the device and not to a stage, so setting it once serves the
    // whole loop; only the "texture_factor" case reads it.
    device_->SetRenderState(d3d::rs::kTextureFactor, 0xFF00FF40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stage state stays in force between draws, so every case sets the texture, the operation
        // and both arguments anew and does not depend on the case before it.
        device_->SetTexture(0, c.textured ? texture : nullptr);
        device_->SetTextureStageState(0, d3d::tss::kColorOp, c.colour_op);
        device_->SetTextureStageState(0, d3d::tss::kColorArg1, c.arg1);
        device_->SetTextureStageState(0, d3d::tss::kColorArg2, c.arg2);
        DrawQuad(0, 0, 4, 4, 0xFF808080);
        EXPECT_TRUE(ColourNear(At(BackBuffer(), 1, 1), c.expected));
    }
}

// Under a program, a draw gives it every coordinate set of the format, also the sets no
// active stage reads (a tangent frame in set 2 with stage 0 off); a set the format
// lacks reads zeros, not what an earlier draw left.
TEST_F(DeviceTest, AProgramReadsCoordinateSetsNoStageUses) {
    d3d::GlslProgram program;
    program.techniques.push_back({"Show", R"(#version 120
varying vec3 vSet2;
void main() {
    gl_Position = ftransform();
    vSet2 = gl_MultiTexCoord2.xyz;
}
)",
                                  R"(#version 120
varying vec3 vSet2;
void main() {
    gl_FragColor = vec4(vSet2, 1.0);
}
)",
                                  0});
    const std::shared_ptr<d3d::Effect> effect = d3d::CreateGlslEffect(device_.get(), program);
    ASSERT_TRUE(effect);
    // The members must follow the order the vertex format below implies: position with rhw, then
    // coordinate sets 0, 1 and 2. Sets 0 and 1 have the default two floats and set 2 has three,
    // which makes a stride of 11 floats, or 44 bytes.
    struct FramedVertex {
        float x, y, z, rhw;
        float uv[2], second[2], tangent[3];
    };
    const uint32_t framed_fvf = d3d::fvf::kXyzRhw | d3d::fvf::Tex(3) | d3d::fvf::TexCoordSize3(2);
    device_->SetRenderState(d3d::rs::kLighting, 0);
    // With stage 0 disabled, no fixed-function stage asks for texture coordinates. Set 2 can then
    // reach the program only if the draw supplies the sets from the vertex format itself.
    device_->SetTextureStageState(0, d3d::tss::kColorOp, d3d::top::kDisable);
    ASSERT_EQ(effect->SetTechnique("Show"), kOk);
    ASSERT_EQ(effect->Begin(nullptr, 0), kOk);
    // Both draws must lie between BeginPass and EndPass, since the program is in force only there.
    ASSERT_EQ(effect->BeginPass(0), kOk);
    const auto vertex = [](float x, float y) {
        // The tangent is the same at all four corners, so the quad is one flat colour: (1, 0.5, 0)
        // shows as 0xFF8000. The half is 127.5 of 255 and may round either way.
        return FramedVertex{x, y, 0, 1, {0, 0}, {0, 0}, {1, 0.5f, 0}};
    };
    const FramedVertex framed[4] = {vertex(-0.5f, -0.5f), vertex(7.5f, -0.5f), vertex(-0.5f, 7.5f),
                                    vertex(7.5f, 7.5f)};
    ASSERT_EQ(device_->SetFVF(framed_fvf), kOk);
    ASSERT_EQ(device_->DrawPrimitiveUP(d3d::Primitive::TriangleStrip, 2, framed, sizeof(FramedVertex)), kOk);
    // This draw follows the framed one on purpose. If the array or the current value of set 2 were
    // left over, the quad would show the tangent's orange; zeros give black.
    DrawQuad(8, 0, 16, 8, 0xFFFFFFFF);  // one texture set only
    effect->EndPass();
    effect->End();
    const d3d::ArgbImage image = BackBuffer();
    EXPECT_TRUE(ColourNear(At(image, 3, 3), 0xFFFF8000)) << std::hex << At(image, 3, 3);
    EXPECT_TRUE(ColourNear(At(image, 11, 3), 0xFF000000)) << std::hex << At(image, 11, 3);
}

// The negative-image set-up: stage 0 subtracts the texture from a white constant, stage 1
// (without a texture) multiplies by the vertex colour.
TEST_F(DeviceTest, SubtractFromConstantThenModulateGivesTheNegative) {
    auto texture = MakeTexture(1, 1, {0xFF204080});
    device_->SetRenderState(d3d::rs::kLighting, 0);
    device_->SetTexture(0, texture);
    // The constant belongs to the stage, unlike the device-wide texture factor. White minus the
    // texel 0x204080 is 0xDFBF7F, and stage 1 then scales blue by 0x80 / 0xFF to about 0x3F.
    // Subtract takes argument 2 from argument 1, so swapping the two would clamp every channel to
    // zero.
    device_->SetTextureStageState(0, d3d::tss::kConstant, 0xFFFFFFFF);
    device_->SetTextureStageState(0, d3d::tss::kColorArg1, d3d::ta::kConstant);
    device_->SetTextureStageState(0, d3d::tss::kColorOp, d3d::top::kSubtract);
    device_->SetTextureStageState(0, d3d::tss::kColorArg2, d3d::ta::kTexture);
    // kCurrent carries the result of stage 0 into stage 1. Neither colour argument names a
    // texture, so the stage has to run although none is bound to it.
    device_->SetTextureStageState(1, d3d::tss::kColorArg1, d3d::ta::kCurrent);
    device_->SetTextureStageState(1, d3d::tss::kColorOp, d3d::top::kModulate);
    device_->SetTextureStageState(1, d3d::tss::kColorArg2, d3d::ta::kDiffuse);
    // Alpha has its own chain; selecting the current value passes stage 0's alpha through without
    // multiplying it again.
    device_->SetTextureStageState(1, d3d::tss::kAlphaArg1, d3d::ta::kCurrent);
    device_->SetTextureStageState(1, d3d::tss::kAlphaOp, d3d::top::kSelectArg1);
    DrawQuad(0, 0, 4, 4, 0xFFFFFF80);
    EXPECT_TRUE(ColourNear(At(BackBuffer(), 1, 1), 0xFFDFBF3F));
}

// A camera looking along +z at a quad: up on the screen is +y, right is +x.
TEST_F(DeviceTest, UntransformedGeometryFollowsViewAndProjection) {
    device_->SetRenderState(d3d::rs::kLighting, 0);
    device_->SetRenderState(d3d::rs::kCullMode, d3d::cull::kNone);
    d3d::Matrix view, projection;
    d3d::MatrixLookAtLH(&view, {0, 0, -10}, {0, 0, 0}, {0, 1, 0});
    d3d::MatrixPerspectiveFovLH(&projection, d3d::kPi / 2, float(kWidth) / kHeight, 1.0f, 100.0f);
    device_->SetTransform(d3d::ts::kView, view);
    device_->SetTransform(d3d::ts::kProjection, projection);
    device_->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer, 0xFF000000, 1.0f, 0);
    // Red triangle in the upper right quarter of the view.
    const SceneVertex tri[3] = {{0.5f, 0.5f, 0, 0, 0, -1, 0xFFFF0000},
                                {9, 9, 0, 0, 0, -1, 0xFFFF0000},
                                {9, 0.5f, 0, 0, 0, -1, 0xFFFF0000}};
    device_->SetFVF(kSceneFvf);
    ASSERT_EQ(device_->DrawPrimitiveUP(d3d::Primitive::TriangleList, 1, tri, sizeof(SceneVertex)), kOk);
    const auto image = BackBuffer();
    // Pixel (50, 8) lies inside the triangle. The other two probes lie in the upper left and lower
    // right quarters, so a picture mirrored in x or in y would put red where black is expected.
    EXPECT_EQ(At(image, 50, 8), 0xFFFF0000u);
    EXPECT_EQ(At(image, 12, 8), 0xFF000000u);
    EXPECT_EQ(At(image, 50, 40), 0xFF000000u);
}

// A user clip plane is given in world space and cuts untransformed geometry only.
TEST_F(DeviceTest, ClipPlaneCutsWorldGeometryOnly) {
    device_->SetRenderState(d3d::rs::kLighting, 0);
    device_->SetRenderState(d3d::rs::kCullMode, d3d::cull::kNone);
    d3d::Matrix view, projection, world;
    d3d::MatrixLookAtLH(&view, {0, 0, -10}, {0, 0, 0}, {0, 1, 0});
    d3d::MatrixPerspectiveFovLH(&projection, d3d::kPi / 2, float(kWidth) / kHeight, 1.0f, 100.0f);
    // The translation makes world and object space differ by one unit, or 2.4 pixels. Without it,
    // a plane wrongly applied in object space would give the same picture.
    d3d::MatrixTranslation(&world, 1, 0, 0);
    device_->SetTransform(d3d::ts::kView, view);
    device_->SetTransform(d3d::ts::kProjection, projection);
    device_->SetTransform(d3d::ts::kWorld, world);
    // Keep world x >= 2 (pixel 36.8 on this camera; object x >= 2 would start at 39.2).
    const float plane[4] = {1, 0, 0, -2};
    ASSERT_EQ(device_->SetClipPlane(0, plane), kOk);
    // Plane indices run from 0 to kMaxClipPlanes - 1, so the count itself is the first index to be
    // refused.
    EXPECT_EQ(device_->SetClipPlane(d3d::kMaxClipPlanes, plane), d3d::kInvalidCall);
    // The state is a bit mask with one bit per plane; the value 1 enables plane 0.
    device_->SetRenderState(d3d::rs::kClipPlaneEnable, 1);
    device_->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer, 0xFF000000, 1.0f, 0);
    const SceneVertex quad[4] = {{-12, 9, 0, 0, 0, -1, 0xFFFF0000},
                                 {12, 9, 0, 0, 0, -1, 0xFFFF0000},
                                 {-12, -9, 0, 0, 0, -1, 0xFFFF0000},
                                 {12, -9, 0, 0, 0, -1, 0xFFFF0000}};
    device_->SetFVF(kSceneFvf);
    ASSERT_EQ(device_->DrawPrimitiveUP(d3d::Primitive::TriangleStrip, 2, quad, sizeof(SceneVertex)), kOk);
    auto image = BackBuffer();
    EXPECT_EQ(At(image, 35, 24), 0xFF000000u);
    // Pixel 38 lies between the two possible edges at 36.8 and 39.2, so it is red only if the
    // plane is applied in world space.
    EXPECT_EQ(At(image, 38, 24), 0xFFFF0000u);
    EXPECT_EQ(At(image, 60, 24), 0xFFFF0000u);
    // Screen vertices ignore the plane.
    const TexturedVertex screen[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFF00FF00, 0, 0},
                                      {63.5f, -0.5f, 0.5f, 1, 0xFF00FF00, 0, 0},
                                      {-0.5f, 3.5f, 0.5f, 1, 0xFF00FF00, 0, 0},
                                      {63.5f, 3.5f, 0.5f, 1, 0xFF00FF00, 0, 0}};
    device_->SetFVF(kTexturedFvf);
    device_->DrawPrimitiveUP(d3d::Primitive::TriangleStrip, 2, screen, sizeof(TexturedVertex));
    image = BackBuffer();
    // This pixel is far to the left of the cut, where the plane would have removed world geometry.
    EXPECT_EQ(At(image, 2, 1), 0xFF00FF00u);
    // Switched off, the whole quad draws again; a reset forgets the plane.
    device_->SetRenderState(d3d::rs::kClipPlaneEnable, 0);
    device_->SetFVF(kSceneFvf);
    device_->DrawPrimitiveUP(d3d::Primitive::TriangleStrip, 2, quad, sizeof(SceneVertex));
    EXPECT_EQ(At(BackBuffer(), 20, 24), 0xFFFF0000u);
    // The reset also drops render states, transforms and the vertex format, so the lines below set
    // them again before the same quad is drawn. Had the old plane survived, pixel 20 would stay
    // black once the plane is enabled.
    ASSERT_EQ(device_->Reset(&params_), kOk);
    // The plane after a reset is all zeros: switched on, it keeps everything.
    device_->SetRenderState(d3d::rs::kLighting, 0);
    device_->SetRenderState(d3d::rs::kCullMode, d3d::cull::kNone);
    device_->SetTransform(d3d::ts::kView, view);
    device_->SetTransform(d3d::ts::kProjection, projection);
    device_->SetTransform(d3d::ts::kWorld, world);
    device_->SetRenderState(d3d::rs::kClipPlaneEnable, 1);
    device_->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer, 0xFF000000, 1.0f, 0);
    device_->SetFVF(kSceneFvf);
    device_->DrawPrimitiveUP(d3d::Primitive::TriangleStrip, 2, quad, sizeof(SceneVertex));
    EXPECT_EQ(At(BackBuffer(), 20, 24), 0xFFFF0000u);
}

TEST_F(DeviceTest, DepthTestKeepsTheNearerSurface) {
    device_->SetRenderState(d3d::rs::kLighting, 0);
    device_->SetRenderState(d3d::rs::kZEnable, 1);
    // Depth is cleared to 1.0, the far end, so the first quad passes the test wherever it lies.
    device_->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer, 0xFF000000, 1.0f, 0);
    // Pre-transformed vertices carry their depth directly in z, so the value passed here is what
    // is compared. All the quads cover the same pixels, which leaves depth alone to decide the
    // colour.
    const auto quad = [&](float z, uint32_t colour) {
        const TexturedVertex v[4] = {{-0.5f, -0.5f, z, 1, colour, 0, 0},
                                     {7.5f, -0.5f, z, 1, colour, 0, 0},
                                     {-0.5f, 7.5f, z, 1, colour, 0, 0},
                                     {7.5f, 7.5f, z, 1, colour, 0, 0}};
        device_->SetFVF(kTexturedFvf);
        device_->DrawPrimitiveUP(d3d::Primitive::TriangleStrip, 2, v, sizeof(TexturedVertex));
    };
    // The nearer quad is drawn first: 0.25 passes against 1.0 and 0.75 then fails against 0.25.
    // Without a depth test the later red quad would win. The blue one at 0.1 shows that nearer
    // geometry still gets through.
    quad(0.25f, 0xFF00FF00);
    quad(0.75f, 0xFFFF0000);  // behind: hidden
    EXPECT_EQ(At(BackBuffer(), 3, 3), 0xFF00FF00u);
    quad(0.1f, 0xFF0000FF);  // in front
    EXPECT_EQ(At(BackBuffer(), 3, 3), 0xFF0000FFu);
}

TEST_F(DeviceTest, DirectionalLightLitsAQuadFacingIt) {
    d3d::Matrix view, projection;
    d3d::MatrixLookAtLH(&view, {0, 0, -10}, {0, 0, 0}, {0, 1, 0});
    d3d::MatrixPerspectiveFovLH(&projection, d3d::kPi / 2, float(kWidth) / kHeight, 1.0f, 100.0f);
    device_->SetTransform(d3d::ts::kView, view);
    device_->SetTransform(d3d::ts::kProjection, projection);
    d3d::Light light;
    light.type = d3d::LightType::Directional;
    light.diffuse = {1, 0.5f, 0, 1};
    // The direction points away from the light, so the diffuse term uses its opposite, (0, 0, -1).
    // That equals the quad's normal, the cosine is 1, and the full light colour (1, 0.5, 0) times
    // the white material gives 0xFF8000.
    light.direction = {0, 0, 1};  // shines along +z, onto the quad's front
    device_->SetLight(0, light);
    d3d::Material material;
    material.diffuse = {1, 1, 1, 1};
    device_->SetMaterial(material);
    // At 2.4 pixels per unit, 20 units reach 48 pixels from the centre, so the quad covers the
    // whole screen and the middle probe is well inside it.
    const SceneVertex quad[4] = {{-20, 20, 0, 0, 0, -1, 0},
                                 {20, 20, 0, 0, 0, -1, 0},
                                 {-20, -20, 0, 0, 0, -1, 0},
                                 {20, -20, 0, 0, 0, -1, 0}};
    // Without a diffuse colour in the vertices the material's colour is used.
    device_->SetFVF(d3d::fvf::kXyz | d3d::fvf::kNormal);
    // The layout matches the format just set, position and normal without a colour; its size is
    // also the stride of the draw.
    struct Plain {
        float x, y, z, nx, ny, nz;
    };
    Plain plain[4];
    for (int i = 0; i < 4; ++i) plain[i] = {quad[i].x, quad[i].y, quad[i].z, 0, 0, -1};
    for (const auto& [enabled, expected] : {std::pair{true, 0xFFFF8000u}, std::pair{false, 0xFF000000u}}) {
        SCOPED_TRACE(enabled);
        device_->LightEnable(0, enabled);
        // The blue background tells an unlit quad, which must be black, from a quad that was not
        // drawn at all.
        device_->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer, 0xFF0000FF, 1.0f, 0);
        ASSERT_EQ(device_->DrawPrimitiveUP(d3d::Primitive::TriangleStrip, 2, plain, sizeof(Plain)), kOk);
        EXPECT_TRUE(ColourNear(At(BackBuffer(), 32, 24), expected));
    }
}

TEST_F(DeviceTest, IndexedDrawsRejectIndicesOutsideTheBuffer) {
    std::shared_ptr<d3d::VertexBuffer> vb;
    std::shared_ptr<d3d::IndexBuffer> ib;
    ASSERT_EQ(
        device_->CreateVertexBuffer(4 * sizeof(TexturedVertex), 0, kTexturedFvf, d3d::Pool::Managed, &vb),
        kOk);
    // Six indices of two bytes each, enough for exactly two triangles.
    ASSERT_EQ(device_->CreateIndexBuffer(6 * 2, 0, d3d::Format::Index16, d3d::Pool::Managed, &ib), kOk);
    void* data = nullptr;
    // An offset and size of zero lock the whole buffer. The data must be written and the buffer
    // unlocked before a draw uses it.
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), kOk);
    const TexturedVertex v[4] = {{-0.5f, -0.5f, 0, 1, 0xFF00FF00, 0, 0},
                                 {3.5f, -0.5f, 0, 1, 0xFF00FF00, 0, 0},
                                 {-0.5f, 3.5f, 0, 1, 0xFF00FF00, 0, 0},
                                 {3.5f, 3.5f, 0, 1, 0xFF00FF00, 0, 0}};
    std::memcpy(data, v, sizeof v);
    vb->Unlock();
    ASSERT_EQ(ib->Lock(0, 0, &data, 0), kOk);
    // The two triangles share the edge between vertices 1 and 2 and together form the square; the
    // highest index, 3, is also the last vertex in the buffer.
    const uint16_t good[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(data, good, sizeof good);
    ib->Unlock();
    device_->SetRenderState(d3d::rs::kLighting, 0);
    device_->SetRenderState(d3d::rs::kCullMode, d3d::cull::kNone);
    device_->SetFVF(kTexturedFvf);
    device_->SetStreamSource(0, vb, 0, sizeof(TexturedVertex));
    device_->SetIndices(ib);
    device_->Clear(0, nullptr, d3d::kClearTarget, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(device_->DrawIndexedPrimitive(d3d::Primitive::TriangleList, 0, 0, 4, 0, 2), kOk);
    EXPECT_EQ(At(BackBuffer(), 2, 2), 0xFF00FF00u);
    // A base vertex of 1 is added to every index, so index 3 would read vertex 4 of a buffer that
    // ends at vertex 3.
    EXPECT_EQ(device_->DrawIndexedPrimitive(d3d::Primitive::TriangleList, 1, 0, 4, 0, 2), d3d::kInvalidCall);
    // Starting at index 2, two triangles need indices 2 to 7, but the buffer holds only 0 to 5.
    EXPECT_EQ(device_->DrawIndexedPrimitive(d3d::Primitive::TriangleList, 0, 0, 4, 2, 2), d3d::kInvalidCall);
    // Two strip triangles need four vertices; starting at vertex 1 they would reach vertex 4, so
    // the range is checked for draws without indices as well.
    EXPECT_EQ(device_->DrawPrimitive(d3d::Primitive::TriangleStrip, 1, 2), d3d::kInvalidCall);
}

TEST_F(DeviceTest, RenderingIntoATextureAndDrawingIt) {
    std::shared_ptr<d3d::Texture> target;
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, d3d::kUsageRenderTarget, d3d::Format::A8R8G8B8,
                                     d3d::Pool::Default, &target),
              kOk);
    std::shared_ptr<d3d::Surface> back;
    // The current target is kept here because it has to be put back before the texture can be
    // drawn onto the back buffer.
    device_->GetRenderTarget(0, &back);
    ASSERT_EQ(device_->SetRenderTarget(0, target->GetSurfaceLevel(0)), kOk);
    d3d::Viewport vp;
    device_->GetViewport(&vp);
    // Setting a render target also resets the viewport to the target's full size, which the clear
    // and the quad that follow rely on.
    EXPECT_EQ(vp.width, 8u);
    device_->SetRenderState(d3d::rs::kLighting, 0);
    device_->Clear(0, nullptr, d3d::kClearTarget, 0xFF0000FF, 1.0f, 0);
    DrawQuad(0, 0, 8, 2, 0xFFFF0000);  // the top rows red
    // The texture must stop being the render target before it is sampled, as reading and writing
    // the same surface in one draw has no defined result.
    ASSERT_EQ(device_->SetRenderTarget(0, back), kOk);
    device_->Clear(0, nullptr, d3d::kClearTarget, 0xFF000000, 1.0f, 0);
    device_->SetTexture(0, target);
    DrawQuad(20, 20, 28, 28, 0xFFFFFFFF);
    const auto image = BackBuffer();
    // The quad shows the 8 by 8 texture at one texel per pixel from row 20, so its two red rows
    // land on rows 20 and 21 and blue starts at 22. If the rendered texture were upside down, red
    // would appear at the bottom.
    EXPECT_EQ(At(image, 21, 20), 0xFFFF0000u);
    EXPECT_EQ(At(image, 21, 21), 0xFFFF0000u);
    EXPECT_EQ(At(image, 21, 22), 0xFF0000FFu);
    // The render target reads back top row first too.
    d3d::ArgbImage pixels;
    ASSERT_EQ(d3d::ReadSurfacePixels(target->GetSurfaceLevel(0).get(), &pixels), kOk);
    EXPECT_EQ(At(pixels, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(At(pixels, 0, 7), 0xFF0000FFu);
}

TEST_F(DeviceTest, ColorFillAndUpdateSurface) {
    std::shared_ptr<d3d::Surface> gpu, memory;
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(8, 8, d3d::Format::X8R8G8B8, d3d::Pool::Default, &gpu),
              kOk);
    ASSERT_EQ(
        device_->CreateOffscreenPlainSurface(8, 8, d3d::Format::X8R8G8B8, d3d::Pool::SystemMem, &memory),
        kOk);
    ASSERT_EQ(device_->ColorFill(memory.get(), nullptr, 0xFF112233), kOk);
    const d3d::Rect r{2, 2, 4, 4};
    ASSERT_EQ(device_->ColorFill(memory.get(), &r, 0xFFAABBCC), kOk);
    // A null source rectangle and a null destination point copy the whole surface to the top left
    // corner, so the pixels read from `gpu` also prove the fills made in memory.
    ASSERT_EQ(device_->UpdateSurface(memory.get(), nullptr, gpu.get(), nullptr), kOk);
    d3d::ArgbImage pixels;
    ASSERT_EQ(d3d::ReadSurfacePixels(gpu.get(), &pixels), kOk);
    EXPECT_EQ(At(pixels, 0, 0), 0xFF112233u);
    EXPECT_EQ(At(pixels, 3, 3), 0xFFAABBCCu);
    EXPECT_EQ(At(pixels, 4, 4), 0xFF112233u);
    // The right and bottom of 9 go one past the 8 by 8 surface. Such a rectangle is refused as a
    // whole and not clipped to fit.
    const d3d::Rect outside{4, 4, 9, 9};
    EXPECT_EQ(device_->ColorFill(gpu.get(), &outside, 0), d3d::kInvalidCall);
}

// A batch of fills leaves a surface as the same fills one after the other leave it,
// overlaps in order and a refused rectangle left out, on a render target as in memory,
// whether the renderer draws in software (the batch made in memory over what is read
// back) or is a GPU (cleared one by one: a read-back would stall it).
TEST_F(DeviceTest, ColorFillsLeaveWhatOneFillAfterAnotherLeaves) {
    // The first rectangle covers the whole surface, so nothing that was there before matters.
    // Later ones overlap it: the column at x = 3 crosses the grey block, and the white row at y =
    // 3 crosses that column. Some colours have partial alpha, which a fill must store as it is and
    // not blend.
    const std::vector<d3d::FillRect> fills = {{{0, 0, 8, 8}, 0x80102030u},
                                              {{1, 1, 6, 5}, 0xFFC0C0C0u},
                                              {{4, 4, 9, 9}, 0xFFFF0000u},  // reaches outside: refused
                                              {{3, 0, 4, 8}, 0x400000FFu},
                                              {{2, 3, 7, 4}, 0xFFFFFFFFu}};
    for (const bool software : {true, false})
        for (const d3d::Pool pool : {d3d::Pool::Default, d3d::Pool::SystemMem}) {
            SCOPED_TRACE(pool == d3d::Pool::Default ? "render target" : "memory");
            SCOPED_TRACE(software ? "software" : "GPU");
            // The mode is set explicitly so that both paths run, whichever renderer the test is
            // running on.
            d3d::SetDrawsInSoftware(*device_, software);
            std::shared_ptr<d3d::Surface> batch, one_by_one;
            // Creates one surface of the kind under test. A render target is made as a texture
            // whose level 0 is handed out; `out` is left alone when creation fails, and the result
            // goes back for the caller to assert.
            const auto make = [&](std::shared_ptr<d3d::Surface>* out) {
                if (pool == d3d::Pool::SystemMem)
                    return device_->CreateOffscreenPlainSurface(8, 8, d3d::Format::A8R8G8B8, pool, out);
                std::shared_ptr<d3d::Texture> t;
                const d3d::Result r =
                    device_->CreateTexture(8, 8, 1, d3d::kUsageRenderTarget, d3d::Format::A8R8G8B8, pool, &t);
                if (t) *out = t->GetSurfaceLevel(0);
                return r;
            };
            ASSERT_EQ(make(&batch), kOk);
            ASSERT_EQ(make(&one_by_one), kOk);
            // The second batch covers nothing whole: what lies under it stays.
            const std::vector<d3d::FillRect> more = {{{1, 6, 3, 8}, 0xFF00FF00u},
                                                     {{5, 0, 8, 2}, 0x11223344u}};
            for (const auto* list : {&fills, &more}) {
                // The count is taken again before each batch, and the pixels are read for
                // comparison only after the loop, so the difference holds nothing but the batch's
                // own read-backs.
                const uint64_t read_backs = d3d::DeviceCounters(*device_).read_backs;
                // A refused rectangle inside the list does not fail the batch; the call still
                // reports success for the others.
                ASSERT_EQ(device_->ColorFills(batch.get(), list->data(), static_cast<uint32_t>(list->size())),
                          kOk);
                // Only the second batch, on a render target in software, needs what lies under it.
                const bool read = software && pool == d3d::Pool::Default && list == &more;
                EXPECT_EQ(d3d::DeviceCounters(*device_).read_backs - read_backs, read ? 1u : 0u);
                // The result is not checked because the rectangle that reaches outside is refused
                // here too, and leaving it out is the behaviour the batch must match.
                for (const d3d::FillRect& f : *list) device_->ColorFill(one_by_one.get(), &f.rect, f.argb);
            }
            d3d::ArgbImage want, got;
            ASSERT_EQ(d3d::ReadSurfacePixels(one_by_one.get(), &want), kOk);
            ASSERT_EQ(d3d::ReadSurfacePixels(batch.get(), &got), kOk);
            EXPECT_EQ(got.pixels, want.pixels);
            // Traced through the lists: (3, 2) has the column over the grey block, (5, 3) the
            // white row, (7, 7) only the first fill, and (2, 7) and (6, 1) the two fills of the
            // second batch. These fixed values guard against both surfaces being wrong in the same
            // way.
            EXPECT_EQ(At(got, 3, 2), 0x400000FFu);
            EXPECT_EQ(At(got, 5, 3), 0xFFFFFFFFu);
            EXPECT_EQ(At(got, 7, 7), 0x80102030u);
            EXPECT_EQ(At(got, 2, 7), 0xFF00FF00u);
            EXPECT_EQ(At(got, 6, 1), 0x11223344u);
            const d3d::FillRect refused{{8, 8, 9, 9}, 0};
            // When no rectangle in the batch can be filled, the call fails, unlike the mixed list
            // above.
            EXPECT_EQ(device_->ColorFills(batch.get(), &refused, 1), d3d::kInvalidCall);
        }
}

// The work counters count what a frame asked for; a lock of part of a texture sends
// that part only, and the rest of the picture stays as it was.
TEST_F(DeviceTest, CountersFollowAFramesWorkAndAPartialLockSendsItsPartOnly) {
    auto texture = MakeTexture(16, 8, std::vector<uint32_t>(16 * 8, 0xFF0000FFu));
    ASSERT_TRUE(texture);
    std::shared_ptr<d3d::Texture> target;
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, d3d::kUsageRenderTarget, d3d::Format::A8R8G8B8,
                                     d3d::Pool::Default, &target),
              kOk);
    std::shared_ptr<d3d::Surface> back;
    device_->GetRenderTarget(0, &back);
    // Ends the frame in which the textures were made, so that their creation does not count
    // towards the frame measured below.
    device_->Present(nullptr, nullptr, nullptr, nullptr);
    const d3d::frame_counters_t before = d3d::DeviceCounters(*device_);

    d3d::LockedRect locked;
    const d3d::Rect part{2, 1, 6, 3};
    ASSERT_EQ(texture->LockRect(0, &locked, &part, 0), kOk);
    // `bits` points at the top left corner of the locked part, not of the texture, so x and y
    // start at 0. The pitch is in bytes, hence the step through a byte pointer before the cast to
    // pixels.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch)[x] =
                0xFFFF0000u;
    ASSERT_EQ(texture->UnlockRect(0), kOk);
    device_->SetRenderState(d3d::rs::kLighting, 0);
    device_->SetRenderState(d3d::rs::kLighting, 0);  // the same again
    ASSERT_EQ(device_->SetRenderTarget(0, target->GetSurfaceLevel(0)), kOk);
    device_->Clear(0, nullptr, d3d::kClearTarget, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(device_->SetRenderTarget(0, back), kOk);
    device_->Clear(0, nullptr, d3d::kClearTarget, 0xFF000000, 1.0f, 0);
    device_->SetTexture(0, texture);
    DrawQuad(0, 0, 16, 8, 0xFFFFFFFF);

    // The difference is taken before BackBuffer is called, so reading the picture cannot add to
    // the counts.
    const d3d::frame_counters_t c = d3d::CountersSince(d3d::DeviceCounters(*device_), before);
    EXPECT_EQ(c.draw_calls, 1u);
    EXPECT_EQ(c.primitives, 2u);
    EXPECT_EQ(c.texture_uploads, 1u);
    // Only the locked part is sent: 4 texels by 2 rows by 4 bytes is 32 bytes, against 512 for the
    // whole texture.
    EXPECT_EQ(c.upload_bytes, 4u * 2 * 4);
    // One switch to the texture and one back. The clears that follow each switch have a counter of
    // their own and do not count as draws.
    EXPECT_EQ(c.target_switches, 2u);
    EXPECT_EQ(c.clears, 2u);
    EXPECT_EQ(c.redundant_states, 1u);
    // A lower bound, since drawing may set further states beyond these.
    EXPECT_GE(c.state_changes, 3u);  // lighting, texture, vertex format
    const auto image = BackBuffer();
    // The first two probes are opposite corners of the replaced part, columns 2 to 5 and rows 1 to
    // 2. The other three lie just outside its left, right and bottom edges and must keep the
    // original blue.
    EXPECT_EQ(At(image, 2, 1), 0xFFFF0000u);
    EXPECT_EQ(At(image, 5, 2), 0xFFFF0000u);
    EXPECT_EQ(At(image, 1, 1), 0xFF0000FFu);
    EXPECT_EQ(At(image, 6, 2), 0xFF0000FFu);
    EXPECT_EQ(At(image, 2, 3), 0xFF0000FFu);

    // Present keeps the frame's counts and starts the next frame's.
    device_->Present(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(d3d::LastFrameCounters(*device_).draw_calls, 1u);
    EXPECT_EQ(d3d::LastFrameCounters(*device_).upload_bytes, 32u);
    // Nothing was drawn between the two calls, so a draw count still at 1 would mean that the
    // counts had not started afresh.
    device_->Present(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(d3d::LastFrameCounters(*device_).draw_calls, 0u);
}

}  // namespace drawing_test
}  // namespace d3d_test
