// Render-state scopes and blend records.
#include <gtest/gtest.h>

#include "graphics/render_scopes.h"
#include "graphics/settings.h"
#include "tests/graphics/graphics_fixture.h"

namespace graphics_test {
namespace scopes_test {

namespace g = quenlow::graphic;

// Checks that render-state scopes put the device back as they found it, and that blend captures
// return a shared preset when the current state matches one. The tests set state on the device,
// open a scope or take a capture, disturb the state and read it back. Flat and 3D scopes are begun
// and ended by explicit calls on a scope object, while the negative and world-transform scopes
// work through construction and destruction. The settings and the kept filter are globals that
// outlive a test, so tests that change them assign them again before they finish.
uint32_t Rs(d3d::Device* d, uint32_t s) {
    uint32_t v = 0;
    d->GetRenderState(s, &v);
    return v;
}

TEST_F(GraphicsTest, BlendCaptureRecognisesPresets) {
    struct Case {
        uint32_t src, dest, op;
        int32_t id;
    };
    // The last row matches no preset, so its capture must carry id -1.
    const Case cases[] = {
        {d3d::blend::kSrcAlpha, d3d::blend::kInvSrcAlpha, d3d::blendop::kAdd, 1},  // never the default 0
        {d3d::blend::kSrcAlpha, d3d::blend::kOne, d3d::blendop::kAdd, 2},
        {d3d::blend::kSrcAlpha, d3d::blend::kOne, d3d::blendop::kRevSubtract, 6},
        {d3d::blend::kOne, d3d::blend::kOne, d3d::blendop::kAdd, -1},
    };
    for (const Case& c : cases) {
        device()->SetRenderState(d3d::rs::kSrcBlend, c.src);
        device()->SetRenderState(d3d::rs::kDestBlend, c.dest);
        device()->SetRenderState(d3d::rs::kBlendOp, c.op);
        std::shared_ptr<const g::raw_blend_t> holder;
        ASSERT_TRUE(g::raw_blend_t::capture(holder));
        EXPECT_EQ(holder->id, c.id);
        if (c.id > 0) {
            // Compares pointers, so a match must be the preset object itself and not an equal
            // copy. The guard keeps -1 from being used as an index.
            EXPECT_EQ(holder, g::blend_presets()[c.id]);
        }
    }
}

TEST_F(GraphicsTest, ExtendedCaptureSharesPresetsUntilOneStateDiffers) {
    g::blend_ex_presets()[1]->apply();
    std::shared_ptr<const g::raw_blend_ex_t> holder;
    ASSERT_TRUE(g::raw_blend_ex_t::capture(holder));
    EXPECT_EQ(holder, g::blend_ex_presets()[1]);
    g::blend_ex_presets()[5]->apply();
    ASSERT_TRUE(g::raw_blend_ex_t::capture(holder));
    EXPECT_EQ(holder->id, 5);
    // One state outside the preset is enough to end the sharing: the next capture is a record of
    // its own, with id -1 and the live texture factor.
    device()->SetRenderState(d3d::rs::kTextureFactor, 0xFF808080);
    ASSERT_TRUE(g::raw_blend_ex_t::capture(holder));
    EXPECT_EQ(holder->id, -1);
    EXPECT_EQ(holder->texture_factor, 0xFF808080u);
    EXPECT_EQ(g::default_blend_ex()->id, 1);
}

TEST_F(GraphicsTest, FlatDrawScopeRestoresEveryStateItChanges) {
    d3d::Device* d = device();
    // Lighting and source blend start at values other than the 0 and kSrcAlpha expected inside the
    // scope, so a missing restore cannot pass unnoticed.
    d->SetRenderState(d3d::rs::kAlphaRef, 0x40);
    d->SetRenderState(d3d::rs::kLighting, 1);
    d->SetRenderState(d3d::rs::kSrcBlend, d3d::blend::kOne);
    d->SetSamplerState(0, d3d::ss::kAddressU, d3d::address::kWrap);
    d->SetFVF(0x152);
    g::flat_draw_scope_t outer;
    g::begin_flat_draw(outer);
    EXPECT_EQ(Rs(d, d3d::rs::kLighting), 0u);
    EXPECT_EQ(Rs(d, d3d::rs::kAlphaFunc), d3d::cmp::kGreater);
    EXPECT_EQ(Rs(d, d3d::rs::kSrcBlend), d3d::blend::kSrcAlpha);
    d->SetRenderState(d3d::rs::kAlphaRef, 0x99);  // drawing code changes it
    {
        // Each scope object holds its own saved values, so nested scopes must end in reverse
        // order. The inner one saves 0x99 and restores it over 0x11; the outer one then restores
        // its 0x40.
        g::flat_draw_scope_t inner;
        g::begin_flat_draw(inner);
        d->SetRenderState(d3d::rs::kAlphaRef, 0x11);
        g::end_flat_draw(inner);
    }
    EXPECT_EQ(Rs(d, d3d::rs::kAlphaRef), 0x99u);  // the outer scope's value
    EXPECT_EQ(Rs(d, d3d::rs::kLighting), 0u);
    g::end_flat_draw(outer);
    EXPECT_EQ(Rs(d, d3d::rs::kAlphaRef), 0x40u);
    EXPECT_EQ(Rs(d, d3d::rs::kLighting), 1u);
    EXPECT_EQ(Rs(d, d3d::rs::kSrcBlend), d3d::blend::kOne);
    uint32_t v = 0;
    d->GetSamplerState(0, d3d::ss::kAddressU, &v);
    EXPECT_EQ(v, d3d::address::kWrap);
    d->GetFVF(&v);
    EXPECT_EQ(v, 0x152u);
}

TEST_F(GraphicsTest, FlatDrawScopeUnbindsAndRebindsTheTexture) {
    std::shared_ptr<d3d::Texture> t;
    ASSERT_EQ(device()->CreateTexture(2, 2, 1, 0, d3d::Format::A8R8G8B8, d3d::Pool::Managed, &t), S_OK);
    device()->SetTexture(0, t);
    {
        g::flat_draw_scope_t scope;
        g::begin_flat_draw(scope);
        std::shared_ptr<d3d::BaseTexture> bound;
        device()->GetTexture(0, &bound);
        EXPECT_FALSE(bound);
        g::end_flat_draw(scope);
    }
    std::shared_ptr<d3d::BaseTexture> bound;
    device()->GetTexture(0, &bound);
    // The very same texture must be bound again, not merely some texture.
    EXPECT_EQ(bound, t);
}

TEST_F(GraphicsTest, ThreeDScopeSavesLightAndFilters) {
    d3d::Device* d = device();
    // Set before the scope begins, because that is when the filters are applied. Minification and
    // magnification get different values so that swapping them would show: 3 gives anisotropic, 0
    // gives point.
    quenlow::graphic::settings::texture_filter_min = 3;
    quenlow::graphic::settings::texture_filter_mag = 0;
    d3d::Light light;
    light.diffuse = {0.5f, 0, 0, 1};
    d->SetLight(0, light);
    d->LightEnable(0, true);
    d->SetRenderState(d3d::rs::kFogEnable, 1);
    g::draw_3d_scope_t scope;
    g::begin_3d_draw(scope);
    uint32_t v = 0;
    d->GetSamplerState(0, d3d::ss::kMinFilter, &v);
    EXPECT_EQ(v, d3d::filter::kAnisotropic);
    d->GetSamplerState(0, d3d::ss::kMagFilter, &v);
    EXPECT_EQ(v, d3d::filter::kPoint);
    d->GetSamplerState(0, d3d::ss::kMaxAnisotropy, &v);
    EXPECT_EQ(v, 4u);
    EXPECT_EQ(Rs(d, d3d::rs::kZEnable), 1u);
    // Light, its enable flag and fog are all overwritten inside the scope, so the values read
    // afterwards can only come from what it saved.
    d3d::Light other;
    d->SetLight(0, other);
    d->LightEnable(0, false);
    d->SetRenderState(d3d::rs::kFogEnable, 0);
    g::end_3d_draw(scope);
    d3d::Light back;
    d->GetLight(0, &back);
    EXPECT_EQ(back.diffuse.r, 0.5f);
    int32_t on = 0;
    d->GetLightEnable(0, &on);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(Rs(d, d3d::rs::kFogEnable), 1u);
    d->GetSamplerState(0, d3d::ss::kMinFilter, &v);
    EXPECT_EQ(v, d3d::filter::kPoint);  // the device's default again
    quenlow::graphic::settings::texture_filter_min = 1;
    quenlow::graphic::settings::texture_filter_mag = 1;
}

TEST_F(GraphicsTest, NegativeScopeDrawsTheNegativeAndRestores) {
    D3DTexture* t = nullptr;
    ASSERT_EQ(D3DTexture::New(1, 1, 0, d3d::Format::A8R8G8B8, d3d::Pool::Managed, &t), S_OK);
    ASSERT_EQ(d3d::WriteSurfacePixels(t->plain()->GetSurfaceLevel(0).get(), nullptr,
                                      d3d::ArgbImage{1, 1, {0xFF204080}}),
              S_OK);
    device()->Clear(0, nullptr, d3d::kClearTarget, 0xFF000000, 1.0f, 0);
    Prepare2D();
    {
        g::negative_scope_t negative;
        EXPECT_EQ(g::shader_switch, 0);
        // The single texel is stretched over 4 × 4 pixels, so the pixel sampled at (1, 1) lies
        // inside the rectangle.
        ASSERT_EQ(D3DTexture::DrawRectF(t, {0, 0, 4, 4}, nullptr, 0xFFFFFFFF, 0), S_OK);
    }
    EXPECT_EQ(g::shader_switch, 1);
    const uint32_t p = At(BackBuffer(), 1, 1);
    // Each colour channel is subtracted from 0xFF: red 0x20 gives 0xDF and blue 0x80 gives 0x7F,
    // with one step allowed for rounding.
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0xDF, 1);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 0x7F, 1);
    uint32_t v = 0;
    // The scope must also leave the texture stages ready for ordinary drawing: stage 0 modulates
    // and stage 1 is off.
    device()->GetTextureStageState(0, d3d::tss::kColorOp, &v);
    EXPECT_EQ(v, d3d::top::kModulate);
    device()->GetTextureStageState(1, d3d::tss::kColorOp, &v);
    EXPECT_EQ(v, d3d::top::kDisable);
    t->Release();
}

TEST_F(GraphicsTest, FlatDrawFilterIsDecidedOnce) {
    quenlow::graphic::settings::screen_scale = 1.0f;
    EXPECT_EQ(g::flat_draw_filter(), d3d::filter::kPoint);
    quenlow::graphic::settings::screen_scale = 1.5f;
    // The scale has changed but the first answer is kept, so the filter is still point.
    EXPECT_EQ(g::flat_draw_filter(), d3d::filter::kPoint);
    // Zero means not yet decided, so the next call looks at the scale again and 1.5 now gives
    // linear.
    g::flat_draw_filter_kept = 0;
    EXPECT_EQ(g::flat_draw_filter(), d3d::filter::kLinear);
    quenlow::graphic::settings::screen_scale = 1.0f;
    // Clears the kept linear filter, so that later callers decide from the scale of 1.
    g::flat_draw_filter_kept = 0;
}

TEST_F(GraphicsTest, WorldTransformScopePutsTheMatrixBack) {
    d3d::Matrix m;
    d3d::MatrixTranslation(&m, 5, 6, 7);
    D3D_SetTransform(d3d::ts::kWorld, m);
    {
        g::scoped_world_transform_t scope;
        d3d::Matrix other;
        d3d::MatrixScaling(&other, 2, 2, 2);
        // A static call that takes no scope object: the matrix to put back was already saved when
        // the scope was constructed.
        g::scoped_world_transform_t::apply(other);
        EXPECT_EQ(g_d3d_app->world, other);
    }
    d3d::Matrix back;
    // The world matrix is held both by the device and in g_d3d_app, and the scope must restore
    // both or the two would disagree.
    device()->GetTransform(d3d::ts::kWorld, &back);
    EXPECT_EQ(back, m);
    EXPECT_EQ(g_d3d_app->world, m);
}

}  // namespace scopes_test
}  // namespace graphics_test
