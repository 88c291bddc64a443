/*
 * Draws a figure into a square render target and then puts that picture on the screen as one
 * blended quad. BeginLive2DTarget chooses the target by the view's mode, keeps the device's render
 * target, depth surface and viewport in it and redirects drawing. FinishLive2DTargetDraw gives
 * them back through end_draw, then composes the picture. The two calls belong in pairs around the
 * drawing of one model. The view record is shared by the figures, and its sprite is made late,
 * when the rebuild flag is found set.
 */
#include "scenario/live2d/live2d_target.h"

#include <algorithm>

#include "graphics/d3d_app.h"
#include "graphics/render_scopes.h"
#include "olib/log.h"
#include "scenario/live2d/live2d_model.h"
#include "scenario/live2d/live2d_runtime.h"

namespace quenlow::scenario {

namespace live2d_target_local {

// Any mode other than 2 gives the model's own target; both callers have returned on mode 0 before
// they ask.
live2d_target_t* TargetOf(live2d_view_record_t& view, LAppModel& model) {
    if (view.mode == 2) return &view.target;
    return &model.own_target;
}

// A square render target of `side` pixels; false when the device cannot make it.
bool MakeTarget(live2d_target_t& target, uint32_t side) {
    D3DTexture* t = nullptr;
    if (d3d::Failed(D3DTexture::New(side, side, d3d::kUsageRenderTarget, d3d::Format::A8R8G8B8,
                                    d3d::Pool::Default, &t)) ||
        !t) {
        // A texture handed out together with a failure code still holds a reference, which must be
        // given back.
        if (t) t->Release();
        return false;
    }
    t->SetName("Live2DTarget");
    // The reference from New passes to the TextureRef. The size is written only on success, so
    // colour_texture(), which tests it, stays null for a target that was not made.
    target.texture = TextureRef::Adopt(t);
    target.size = side;
    return true;
}

}  // namespace live2d_target_local

// Kept to the end of the process: its target must not be released after the graphics
// layer has gone (shut-down drops it first).
live2d_view_record_t& Live2DViewRecord() {
    static live2d_view_record_t* const view = new live2d_view_record_t;
    return *view;
}

// An empty visual area leaves has_sprite false, and nothing is composed. A later change of
// `live2d_view` reaches the sprite only through another call or the rebuild flag.
void SetupLive2DView() {
    live2d_view_record_t& view = Live2DViewRecord();
    view.sprite = {live2d_view.left, live2d_view.top, live2d_view.right, live2d_view.bottom};
    view.sprite_colour = 0xFFFFFFFFu;
    view.has_sprite = live2d_view.width() > 0 && live2d_view.height() > 0;
    view.rebuild = false;
}

void ResetLive2DTargets() {
    live2d_view_record_t& view = Live2DViewRecord();
    view.target = live2d_target_t();
    view.has_sprite = false;
    view.rebuild = true;
}

bool BeginLive2DTarget(live2d_view_record_t& view, LAppModel& model) {
    using namespace live2d_target_local;
    d3d::Device* device = D3DDevice();
    if (view.mode == 0 || !device) return false;
    live2d_target_t& target = *TargetOf(view, model);
    // Beginning twice would overwrite the kept surfaces with this target itself, and the screen's
    // could not be put back.
    if (target.drawing) return false;
    const uint32_t side = GetOffscreenSize();
    // A target larger than needed is kept. With a 2560×1440 client the side is 4096; if that
    // cannot be made, 2560 is tried and remembered.
    if (!target.texture || target.size < side) {
        // The old texture goes before the new one is requested, so the two need not exist at once.
        target = live2d_target_t();
        // Too large a target for the device: the client's size still holds the picture.
        const auto client =
            static_cast<uint32_t>(std::max(live2d_view.client_width, live2d_view.client_height));
        if (!MakeTarget(target, side)) {
            if (!MakeTarget(target, std::max(client, 1u))) {
                WriteLogLine("Live2D: no offscreen target of %u pixels", side);
                return false;
            }
            KeepOffscreenSize(target.size);
        }
    }
    device->GetRenderTarget(0, &target.kept_target);
    device->GetDepthStencilSurface(&target.kept_depth);
    target.kept_viewport = g_d3d_app->viewport;
    if (d3d::Failed(D3D_SetRenderTarget(target.texture.get()))) {
        // `drawing` is still false here, so end_draw would do nothing; the kept surfaces are let
        // go at once.
        target.kept_target.reset();
        target.kept_depth.reset();
        return false;
    }
    // Direct3D 9 does not allow drawing with a depth surface smaller than the render target, so
    // the figure is drawn without one.
    device->SetDepthStencilSurface(nullptr);
    D3D_SetViewport({0, 0, target.size, target.size, 0.0f, 1.0f});
    // Only the visual area is composed: only it needs clearing.
    const d3d::Rect area{std::max(live2d_view.left, 0), std::max(live2d_view.top, 0),
                         std::min(live2d_view.right, static_cast<int32_t>(target.size)),
                         std::min(live2d_view.bottom, static_cast<int32_t>(target.size))};
    device->Clear(1, &area, d3d::kClearTarget, view.clear_colour, 1.0f, 0);
    target.drawing = true;
    return true;
}

void live2d_target_t::end_draw() {
    d3d::Device* device = D3DDevice();
    if (!drawing || !device) return;
    device->SetRenderTarget(0, kept_target);
    device->SetDepthStencilSurface(kept_depth);
    // Setting a render target in Direct3D 9 resets the viewport to the whole surface, so the
    // viewport comes back last.
    D3D_SetViewport(kept_viewport);
    kept_target.reset();
    kept_depth.reset();
    drawing = false;
}

void FinishLive2DTargetDraw(live2d_view_record_t& view, LAppModel& model) {
    if (view.mode == 0) return;
    live2d_target_t& target = *live2d_target_local::TargetOf(view, model);
    // Comes before the sprite tests, so the device is restored even when nothing is composed.
    target.end_draw();
    if (view.rebuild) SetupLive2DView();
    if (!view.has_sprite || !D3DDevice()) return;
    graphic::scoped_sampler_state_t clamp_u(0, d3d::ss::kAddressU, d3d::address::kClamp);
    graphic::scoped_sampler_state_t clamp_v(0, d3d::ss::kAddressV, d3d::address::kClamp);
    D3DTexture* picture = target.colour_texture();
    if ((view.mode != 1 && view.mode != 2) || !picture) return;
    // The target holds colours already multiplied by their coverage: the picture adds
    // its colour and covers by its alpha, both scaled by the opacity.
    const auto a = static_cast<uint32_t>(std::clamp(model.opacity, 0.0f, 1.0f) * 255.0f + 0.5f);
    view.sprite_colour = a << 24 | 0xFFFFFFu;
    // The multiplication copies the opacity into all four channels, as premultiplied colours need:
    // opacity 0.5 gives 128 and 0x80808080.
    const uint32_t colour = a * 0x01010101u;
    const float side = static_cast<float>(target.size);
    const d3d::Rect& r = view.sprite;
    struct vertex_t {
        float x, y, z, rhw;
        uint32_t colour;
        float u, v;
    };
    const float l = static_cast<float>(r.left), t = static_cast<float>(r.top);
    const float rr = static_cast<float>(r.right), b = static_cast<float>(r.bottom);
    // The half-pixel shift puts texel centres on pixel centres for pretransformed vertices. With
    // left 100 and side 2048, x is 99.5 and u is 100/2048, so texel 100 lands on pixel 100.
    const vertex_t v[4] = {{l - 0.5f, t - 0.5f, D3D_ScreenZ, 1.0f, colour, l / side, t / side},
                           {rr - 0.5f, t - 0.5f, D3D_ScreenZ, 1.0f, colour, rr / side, t / side},
                           {l - 0.5f, b - 0.5f, D3D_ScreenZ, 1.0f, colour, l / side, b / side},
                           {rr - 0.5f, b - 0.5f, D3D_ScreenZ, 1.0f, colour, rr / side, b / side}};
    graphic::scoped_render_state_t blend(d3d::rs::kAlphaBlendEnable, 1u);
    graphic::scoped_render_state_t src(d3d::rs::kSrcBlend, d3d::blend::kOne);
    graphic::scoped_render_state_t dst(d3d::rs::kDestBlend, d3d::blend::kInvSrcAlpha);
    D3DTexture::DrawPrimitive(picture, d3d::fvf::kXyzRhw | d3d::fvf::kDiffuse | d3d::fvf::Tex(1), v,
                              sizeof(vertex_t));
}

}  // namespace quenlow::scenario
