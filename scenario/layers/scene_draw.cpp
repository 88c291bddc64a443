/*
 * Draws a scene's frame from the bottom up: a process beneath or the background colour, the layers
 * in sorted order, the scene's effects, the operation guides, and last the curtain over the
 * margins. The steps share one device, so those that change its state for themselves, such as a
 * transition or the scissored effects, put back what later steps rely on. A transition is only
 * stored when it is set; its rule coordinates and texture stages are prepared when the layer is
 * drawn. Mosaics and captures read the back buffer, so their result depends on what was drawn
 * before them.
 */
#include "scenario/layers/scene_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "battle/hud/operation_guide.h"
#include "effects/runtime/effect.h"
#include "effects/runtime/effect_view.h"
#include "effects/runtime/scene_link.h"
#include "engine/process.h"
#include "engine/script/script_name.h"
#include "graphics/d3d_app.h"
#include "graphics/d3d_effect.h"
#include "graphics/d3d_plane.h"
#include "graphics/sprite.h"
#include "olib/file_ids.h"
#include "olib/float_utils.h"
#include "scenario/layers/l2d_layer.h"
#include "scenario/layers/layer_actions.h"
#include "scenario/layers/scene_layer.h"
#include "scenario/layers/scene_screen.h"
#include "scenario/layers/scene_state.h"
#include "scenario/live2d/live2d_runtime.h"

namespace quenlow::scenario {

namespace {

namespace rs = d3d::rs;
namespace tss = d3d::tss;

constexpr uint32_t kSceneEffectMask = 0x80000000u;
constexpr int kShaderFileId = 13;  // "shader\%s" with ".fxo", falling back to ".fx"
constexpr int32_t kSceneEffectCategory = 5;
// One frame's step for the pose of a figure about to be drawn for the first time.
constexpr double kPoseStep = 1.0 / 60.0;

// Sizes are clamped at 0 before the cast, because a negative one would become a huge unsigned
// width or height.
d3d::Viewport FullViewport() {
    const scene_screen_t& s = scene_screen;
    return {0,
            0,
            static_cast<uint32_t>(std::max(0, s.client_width)),
            static_cast<uint32_t>(std::max(0, s.client_height)),
            0.0f,
            1.0f};
}

// The first visible process from the bottom that is neither a scene nor the system
// menu draws itself beneath the scene.
bool DrawProcessBeneath() {
    // At most one process is drawn. The result tells the caller whether the background still has
    // to be cleared to the scene's colour.
    for (CProcess* process : ProcessStack()) {
        if (!process->visible || process->name == "Script" || process->name == "SystemMenu") continue;
        process->Draw();
        return true;
    }
    return false;
}

// With depth test and depth writes off, the drawing order alone decides which layer covers which.
// Stage 0 multiplies texture by vertex colour in both colour and alpha, so a plane's opacity
// reaches the blend through its vertices.
void SetFixedStates(d3d::Device* device) {
    device->SetSamplerState(0, d3d::ss::kAddressU, d3d::address::kWrap);
    device->SetSamplerState(0, d3d::ss::kAddressV, d3d::address::kWrap);
    device->SetRenderState(rs::kZEnable, 0);
    device->SetRenderState(rs::kZWriteEnable, 0);
    device->SetRenderState(rs::kCullMode, d3d::cull::kNone);
    device->SetRenderState(rs::kAlphaBlendEnable, 1);
    device->SetRenderState(rs::kFogEnable, 0);
    device->SetRenderState(rs::kLighting, 0);
    device->SetTextureStageState(0, tss::kColorOp, d3d::top::kModulate);
    device->SetTextureStageState(0, tss::kColorArg1, d3d::ta::kTexture);
    device->SetTextureStageState(0, tss::kColorArg2, d3d::ta::kDiffuse);
    device->SetTextureStageState(0, tss::kAlphaOp, d3d::top::kModulate);
    device->SetTextureStageState(0, tss::kAlphaArg1, d3d::ta::kTexture);
    device->SetTextureStageState(0, tss::kAlphaArg2, d3d::ta::kDiffuse);
}

// The second texture set of a quad spans the used part of the rule texture; on a
// client that is not 16:9 it is widened so the rule keeps covering the visual area.
void BuildRuleCoordinates(CLayer* plane, const D3DTexture* rule) {
    // The state is 1 while the coordinates wait to be built, 0 when the second set could not be
    // made and -1 once this has run through. The stage setup reads it: at 0 the rule falls back to
    // the picture's own coordinates. Setting 0 first covers the early return.
    plane->rule_state = 0;
    if (d3d::Failed(plane->RemakeVB_TVertex2())) return;
    if (plane->vertex_count == 4 && plane->stride == sizeof(D3DPlane::Vertex2)) {
        float u0 = 0.0f, v0 = 0.0f;
        // Only the part of the texture that holds the image counts: 1280 used texels of a 2048
        // wide texture end at 0.625.
        float u1 = rule->width ? static_cast<float>(rule->content_width) / rule->width : 1.0f;
        float v1 = rule->height ? static_cast<float>(rule->content_height) / rule->height : 1.0f;
        const scene_screen_t& s = scene_screen;
        if (plane->mosaic <= 1 && s.client_height > 0) {
            const double r = static_cast<double>(s.client_width) / s.client_height, wide = 16.0 / 9.0;
            if (r < wide) {
                const auto d = static_cast<float>(((1.0 - r / wide) * 0.5) / r);
                v0 -= d, v1 += d;
            } else if (r > wide) {
                // A 2520 x 1080 client has r = 2.3333, so d = (1.3125 - 1) * 0.5 = 0.15625. That
                // is one side margin of 300 pixels over the picture's 1920, so the rule runs 0..1
                // across the picture alone.
                const auto d = static_cast<float>((r / wide - 1.0) * 0.5);
                u0 -= d, u1 += d;
            }
        }
        const float su[4] = {u0, u1, u0, u1}, sv[4] = {v0, v0, v1, v1};
        for (uint32_t i = 0; i < 4; ++i) {
            D3DPlane::Vertex2 v;
            // The vertices are copied out and back whole, so position, colour and the first
            // texture set stay as they were.
            std::memcpy(&v, plane->vertices.data() + size_t{i} * sizeof v, sizeof v);
            v.su = su[i], v.sv = sv[i];
            std::memcpy(plane->vertices.data() + size_t{i} * sizeof v, &v, sizeof v);
        }
        plane->Transform(true);
    }
    plane->rule_state = -1;
}

// What the start of a transition changed and its end must undo. The colour is filled in only
// together with the alpha test, and an inactive one makes the end do nothing.
struct transition_t {
    bool active = false;
    bool alpha_test = false;
    bool effect = false;
    uint32_t colour = 0;
};

// The technique set, the effect begun with its first pass and "Smooth" given.
bool BeginTransitionEffect(SceneLayer& layer) {
    D3DEffect* holder = layer.effect.get();
    d3d::Effect* effect = holder ? holder->effect.get() : nullptr;
    if (!effect || layer.technique.empty() || d3d::Failed(effect->SetTechnique(layer.technique.c_str())))
        return false;
    if (d3d::Failed(holder->Begin())) return false;
    if (d3d::Failed(effect->BeginPass(0))) {
        holder->End();
        return false;
    }
    effect->SetFloat("Smooth", layer.smoothness);
    // A parameter set inside a begun pass reaches the device only when the changes are committed;
    // without this the draw would use the smoothness of an earlier one.
    effect->CommitChanges();
    return true;
}

// Stage 1 takes the rule image: a mask for a negative smoothness, else the alpha test.
transition_t BeginTransition(d3d::Device* device, SceneLayer& layer, uint32_t alpha) {
    transition_t t;
    CLayer* plane = layer.plane;
    // Without a rule image the layer is drawn plainly, even if it still holds an effect.
    if (!layer.rule || !plane) return t;
    // Built on the first draw after a rule was set, not on later ones, since the state then leaves
    // 1.
    if (plane->rule_state == 1) BuildRuleCoordinates(plane, layer.rule.get());
    t.active = true;
    if (BeginTransitionEffect(layer)) {
        t.effect = true;
    } else if (layer.smoothness < 0.0f) {
        device->SetTextureStageState(1, tss::kColorOp, d3d::top::kModulate);
        device->SetTextureStageState(1, tss::kColorArg1, d3d::ta::kTexture);
        device->SetTextureStageState(1, tss::kColorArg2, d3d::ta::kCurrent);
        device->SetTextureStageState(1, tss::kAlphaOp, d3d::top::kModulate);
        device->SetTextureStageState(1, tss::kAlphaArg1, d3d::ta::kTexture);
        device->SetTextureStageState(1, tss::kAlphaArg2, d3d::ta::kCurrent);
        device->SetTextureStageState(1, tss::kTexCoordIndex, plane->rule_state != 0 ? 1 : 0);
    } else {
        t.alpha_test = true;
        device->SetRenderState(rs::kAlphaTestEnable, 1);
        // The plane's opacity becomes the threshold: 255 gives 0 and everything passes, 128 gives
        // 127, 1 gives 254. As opacity falls, the pixels with the lowest rule alpha vanish first.
        device->SetRenderState(rs::kAlphaRef, static_cast<uint32_t>((1.0 - alpha / 255.0) * 256.0));
        device->SetRenderState(rs::kAlphaFunc, d3d::cmp::kGreaterEqual);
        // Pixels that pass replace what is behind them without blending, which gives the
        // transition a hard edge.
        device->SetRenderState(rs::kSrcBlend, d3d::blend::kOne);
        device->SetRenderState(rs::kDestBlend, d3d::blend::kZero);
        device->SetTextureStageState(1, tss::kColorOp, d3d::top::kSelectArg1);
        device->SetTextureStageState(1, tss::kColorArg1, d3d::ta::kCurrent);
        device->SetTextureStageState(1, tss::kAlphaOp, d3d::top::kModulate);
        device->SetTextureStageState(1, tss::kAlphaArg1, d3d::ta::kTexture);
        device->SetTextureStageState(1, tss::kAlphaArg2, d3d::ta::kCurrent);
        device->SetTextureStageState(1, tss::kTexCoordIndex, plane->rule_state != 0 ? 1 : 0);
        // The opacity already acts through the threshold, so the plane is drawn at 255; otherwise
        // it would also lower the alpha being tested. The real colour is kept for the end of the
        // transition.
        t.colour = plane->colour;
        plane->SetAlpha(255);
    }
    const HRESULT r = device->SetTexture(1, layer.rule->texture);
    if (d3d::Failed(r)) LogGraphicsFailure("D3D_SetTexture", r);
    return t;
}

void EndTransition(d3d::Device* device, SceneLayer& layer, const transition_t& t) {
    if (!t.active) return;
    if (t.effect) {
        layer.effect->effect->EndPass();
        layer.effect->End();
    }
    if (t.alpha_test) {
        device->SetRenderState(rs::kAlphaTestEnable, 0);
        layer.plane->colour = t.colour;
        // The colour is written back directly, so the flag has to mark the opacity as changed; the
        // vertices were last prepared for 255.
        layer.plane->flags |= D3DPlane::kDirtyAlpha;
    }
    // Stage 1 must be off again before the next layer, or the rule would mask that one too. Its
    // coordinate index returns to the Direct3D default for this stage, 1.
    device->SetTextureStageState(1, tss::kColorOp, d3d::top::kDisable);
    device->SetTextureStageState(1, tss::kAlphaOp, d3d::top::kDisable);
    device->SetTextureStageState(1, tss::kTexCoordIndex, 1);
    const HRESULT r = device->SetTexture(1, nullptr);
    if (d3d::Failed(r)) LogGraphicsFailure("D3D_SetTexture", r);
}

// A mosaic plane's texture: one texel per block of its drawn size, shown over the
// whole plane. False when it cannot be made (the plane then shows white).
bool PrepareMosaic(CLayer* plane) {
    // A ratio other than 0 marks a texture already built for this plane, so the work is done once
    // and not on each frame.
    if (plane->texture && plane->mosaic_ratio_x != 0.0f) return true;
    // The block is given in design pixels. A mosaic of 8 at scale 1.5 makes blocks of 12 client
    // pixels, so a plane drawn 1920 wide gets 160 texels and a ratio of 12. At least one texel is
    // kept for planes smaller than a block.
    const double block = plane->mosaic * scene_screen.scale;
    const auto tw = static_cast<uint32_t>(std::max<int64_t>(1, float_to_i64(plane->drawn_width / block)));
    const auto th = static_cast<uint32_t>(std::max<int64_t>(1, float_to_i64(plane->drawn_height / block)));
    D3DTexture* texture = nullptr;
    if (d3d::Failed(D3DTexture::New(tw, th, d3d::kUsageRenderTarget, d3d::Format::A8R8G8B8,
                                    d3d::Pool::Default, &texture)) ||
        !texture) {
        plane->flags &= ~D3DPlane::kHasTexture;
        return false;
    }
    // The old texture is released only after the new one exists, so a failure leaves the plane's
    // pointer valid.
    if (plane->texture) plane->texture->Release();
    plane->texture = texture;
    plane->flags |= D3DPlane::kHasTexture;
    plane->mosaic_ratio_x = plane->drawn_width / static_cast<float>(tw);
    plane->mosaic_ratio_y = plane->drawn_height / static_cast<float>(th);
    // The texture may be larger than asked for, so the coordinates stop at the texels in use.
    const float u = static_cast<float>(tw) / texture->width, v = static_cast<float>(th) / texture->height;
    const float us[4] = {0.0f, u, 0.0f, u}, vs[4] = {0.0f, 0.0f, v, v};
    for (uint32_t i = 0; i < plane->vertex_count && i < 4; ++i) {
        auto* vertex =
            reinterpret_cast<D3DPlane::Vertex1*>(plane->vertices.data() + size_t{i} * plane->stride);
        vertex->u = us[i], vertex->v = vs[i];
    }
    plane->Transform(true);
    return true;
}

// What lies behind a mosaic plane, copied small into its texture and drawn back large.
void DrawMosaic(d3d::Device* device, CLayer* plane) {
    const d3d::Rect area{static_cast<int32_t>(plane->position.x), static_cast<int32_t>(plane->position.y),
                         static_cast<int32_t>(plane->position.x + plane->drawn_width),
                         static_cast<int32_t>(plane->position.y + plane->drawn_height)};
    HRESULT r = PrepareMosaic(plane) ? S_OK : E_FAIL;
    std::shared_ptr<d3d::Surface> back, target;
    // The back buffer holds just the layers below at this point of the walk, so layers above the
    // mosaic are not pixelated by it.
    if (d3d::Succeeded(r)) r = device->GetBackBuffer(0, 0, &back);
    if (d3d::Succeeded(r)) {
        target = plane->texture->plain() ? plane->texture->plain()->GetSurfaceLevel(0) : nullptr;
        r = target ? device->StretchRect(back.get(), &area, target.get(), nullptr, d3d::filter::kPoint)
                   : E_FAIL;
    }
    if (d3d::Failed(r)) {
        D3D_ColorFillRect(&area, 0xFFFFFFFFu);
        return;
    }
    // Point sampling keeps the blocks' edges sharp when the small copy is enlarged; a linear
    // filter would smear them into each other.
    plane->filter = d3d::filter::kPoint;
    plane->Draw(true);
}

void DrawLayer(d3d::Device* device, SceneLayer& layer) {
    // A layer shows one thing only: the plane comes first, then the sprite, then the figure.
    if (layer.plane) {
        const uint32_t alpha = layer.plane->colour >> 24;
        // The alpha test's reference would leave 0..255 at alpha 0: nothing shows.
        if (layer.rule && !layer.effect && layer.smoothness >= 0.0f && alpha == 0) return;
        const transition_t t = BeginTransition(device, layer, alpha);
        if (layer.plane->mosaic > 1)
            DrawMosaic(device, layer.plane);
        else
            layer.plane->Draw(!t.alpha_test);
        EndTransition(device, layer, t);
    } else if (layer.sprite && layer.sprite->sprite) {
        ISprite* sprite = layer.sprite->sprite.get();
        if (sprite->flags & sprite_flag::kVisible) sprite->Draw(true);
    } else if (layer.model) {
        layer.model->DrawModel();
        // Stops the posing step for skipped scenes from treating this figure as new in later
        // frames.
        layer.model->drawn = true;
    }
}

// While skipping, a figure not drawn yet is posed by one update at the normal pace
// before its first picture: the script may have slowed or stopped the shared clock,
// and skipped pages give it no frames of its own.
void PoseUndrawnFigures(const layer_list_t& layers) {
    if (!SkipEffective()) return;
    if (std::none_of(layers.begin(), layers.end(),
                     [](const auto& layer) { return layer->model && !layer->model->drawn; }))
        return;
    // The update moves every model, not just the new ones. The clock's scale is therefore changed
    // only around this one call and then put back as the script left it.
    live2d_clock_t& clock = Live2DClock();
    const double scale = clock.time_scale;
    clock.time_scale = 1.0;
    UpdateAllModels(kPoseStep);
    clock.time_scale = scale;
}

// The strength f goes from 0 (open) to 1 (closed). While closing, a wait of 0.25 gives f = 0.5,
// and a wait of 0 gives 1, so a closed curtain keeps being drawn. An open one with no wait left
// returns at once.
void DrawCurtain() {
    const curtain_t& c = Curtain();
    if (c.wait == 0.0 && c.closing == 0) return;
    double f = c.wait * 2.0;
    if (c.closing) f = 1.0 - f;
    f = std::clamp(f, 0.0, 1.0);
    const uint32_t argb = static_cast<uint32_t>(f * 255.0) << 24;
    // The bars reach their full width at half strength, and only their opacity grows after that: f
    // = 0.25 gives half the width at alpha 63, f = 0.5 the full width at alpha 127.
    const double e = std::min(1.0, 2.0 * f);
    const scene_screen_t& s = scene_screen;
    const auto cw = static_cast<float>(s.client_width), ch = static_cast<float>(s.client_height);
    RectF first, second;
    if (s.left > 0) {
        // Both bars grow from the client's edges towards the picture. With a client of 2520, left
        // 300, right 2220 and e = 0.5 they cover 0..150 and 2370..2520. A client without margins
        // gets no curtain.
        first = {0.0f, 0.0f, static_cast<float>(s.left * e), ch};
        second = {static_cast<float>(cw - (cw - s.right) * e), 0.0f, cw, ch};
    } else if (s.top > 0) {
        first = {0.0f, 0.0f, cw, static_cast<float>(s.top * e)};
        second = {0.0f, static_cast<float>(ch - (ch - s.bottom) * e), cw, ch};
    } else {
        return;
    }
    if (d3d::Device* device = D3DDevice()) {
        // The bars' alpha shows only under this blending, so it is set here and not taken over
        // from earlier draws.
        device->SetRenderState(rs::kSrcBlend, d3d::blend::kSrcAlpha);
        device->SetRenderState(rs::kDestBlend, d3d::blend::kInvSrcAlpha);
    }
    D3D_ColorFill(&first, argb);
    D3D_ColorFill(&second, argb);
}

// The shared "transition" effect, one more reference on it; null when it cannot load.
std::shared_ptr<D3DEffect> SharedTransitionEffect() {
    const char* path = GetDataPathA(g_data_file_table, kShaderFileId, "transition");
    if (!path) return nullptr;
    D3DEffect* effect = D3DEffect::Find(path);
    // The pointer returned releases one reference when its last copy goes. An effect found already
    // loaded needs one added for that, while a new one brings its own.
    if (effect)
        effect->AddRef();
    else if (d3d::Failed(D3DEffect::New(&effect, path)) || !effect)
        return nullptr;
    return std::shared_ptr<D3DEffect>(effect, [](D3DEffect* e) { e->Release(); });
}

}  // namespace

curtain_t& Curtain() {
    static curtain_t curtain;
    return curtain;
}

// Read on each frame in which no process draws beneath the scene, so a change through the
// reference shows in the next such frame.
uint32_t& SceneBackgroundColour() {
    static uint32_t colour = 0xFF000000u;
    return colour;
}

namespace {

// The scene's effects, inside the picture: screen quads that reach past it (the falling
// flakes of a particle scene near its edges) stay off the bars beside it.
void DrawSceneEffects(d3d::Device* device, const d3d::Viewport& picture) {
    uint32_t kept_test = 0;
    d3d::Rect kept{};
    // The test and its rectangle are both saved and restored, so an area set by a caller outlives
    // the effects.
    device->GetRenderState(rs::kScissorTestEnable, &kept_test);
    device->GetScissorRect(&kept);
    device->SetScissorRect({static_cast<int32_t>(picture.x), static_cast<int32_t>(picture.y),
                            static_cast<int32_t>(picture.x + picture.width),
                            static_cast<int32_t>(picture.y + picture.height)});
    device->SetRenderState(rs::kScissorTestEnable, 1);
    CEffect::DrawPass(kSceneEffectCategory, kSceneEffectMask);
    device->SetRenderState(rs::kScissorTestEnable, kept_test);
    device->SetScissorRect(kept);
}

}  // namespace

void DrawScene(float scale) {
    d3d::Device* device = D3DDevice();
    if (!device) return;
    D3D_SetViewport(FullViewport());
    // Apart: without a depth buffer the depth clear fails alone.
    device->Clear(0, nullptr, d3d::kClearTarget, 0xFF000000u, 0.0f, 0);
    device->Clear(0, nullptr, d3d::kClearZBuffer, 0, 1.0f, 0);
    const scene_screen_t& s = scene_screen;
    const d3d::Viewport picture{static_cast<uint32_t>(std::max(0.0f, s.left * scale)),
                                static_cast<uint32_t>(std::max(0.0f, s.top * scale)),
                                static_cast<uint32_t>(std::max(0.0f, s.width() * scale)),
                                static_cast<uint32_t>(std::max(0.0f, s.height() * scale)),
                                0.0f,
                                1.0f};
    if (!DrawProcessBeneath()) {
        // A clear is confined to the viewport, so the colour fills the picture only and the bars
        // beside it keep the black of the first clear.
        D3D_SetViewport(picture);
        device->Clear(0, nullptr, d3d::kClearTarget, SceneBackgroundColour(), 1.0f, 0);
    }
    // Set after the process beneath has drawn, since its drawing may have changed these states.
    SetFixedStates(device);
    // Sorted before the list is copied, so the walk below follows the new order.
    SortSceneLayers();
    SyncLive2DView();
    // A copy: drawing never removes layers, but the list must not move under the walk.
    const layer_list_t layers = SceneLayers();
    PoseUndrawnFigures(layers);
    for (const auto& layer : layers) DrawLayer(device, *layer);
    FlushReleasedModels();

    EffectView::Refresh();
    effects::RunEffectLightStep();
    // The effects are added onto the picture: their alpha scales what they add, and nothing behind
    // them is darkened. Normal blending is put back before the guides are drawn.
    device->SetRenderState(rs::kSrcBlend, d3d::blend::kSrcAlpha);
    device->SetRenderState(rs::kDestBlend, d3d::blend::kOne);
    DrawSceneEffects(device, picture);
    device->SetRenderState(rs::kSrcBlend, d3d::blend::kSrcAlpha);
    device->SetRenderState(rs::kDestBlend, d3d::blend::kInvSrcAlpha);

    Interface::draw_operation_guides();
    // The curtain covers the margins, outside the visual area's viewport.
    D3D_SetViewport(FullViewport());
    DrawCurtain();
}

// The whole back buffer is stretched over the whole texture, so a texture of another shape
// distorts the picture. The linear filter smooths the change of size.
HRESULT CopyBackBufferToLayer(D3DPlane* plane) {
    d3d::Device* device = D3DDevice();
    if (!device || !plane || !plane->texture || !plane->texture->plain()) return E_FAIL;
    std::shared_ptr<d3d::Surface> back;
    HRESULT r = device->GetBackBuffer(0, 0, &back);
    if (d3d::Failed(r)) return r;
    const std::shared_ptr<d3d::Surface> target = plane->texture->plain()->GetSurfaceLevel(0);
    if (!target) return E_FAIL;
    return device->StretchRect(back.get(), nullptr, target.get(), nullptr, d3d::filter::kLinear);
}

void RunPeriodicCapture() {
    periodic_capture_t& capture = PeriodicCapture();
    // Written as a negation so that a period that is not a number also counts as switched off.
    if (!(capture.period > 0.0)) return;
    CLayer* plane = FindLayerPlane(capture.layer.c_str());
    if (!plane) {
        // A capture whose layer is gone switches itself off, so it does not resume if a layer of
        // that name appears later.
        capture.period = 0.0;
        return;
    }
    if (capture.elapsed < capture.period) return;
    // Whole periods are dropped and the remainder kept: with a period of 0.5 and 1.3 elapsed, 0.3
    // stays. A long frame thus leads to one copy, not several, and the rhythm holds.
    capture.elapsed -= std::floor(capture.elapsed / capture.period) * capture.period;
    CopyBackBufferToLayer(plane);
}

// The scene is drawn first so that the capture holds the current frame. That still picture then
// fades out over whatever the scene shows next. The result is 0 when the capture or its layer
// fails, else 1.
int32_t FadeScreen(double seconds) {
    DrawScene(1.0f);
    if (d3d::Failed(CaptureLayer("FADE", nullptr, 1.0f, 0))) return 0;
    SceneLayer* layer = FindLayer("FADE");
    if (!layer || !layer->plane) return 0;
    layer->priority = 199;
    action_program_t program;
    // The fade runs to opacity 0, and the end action behind it takes the layer away, so the caller
    // has nothing to remove. Mode 0 replaces any program the layer already had.
    program.emplace_back(kActionFade, 0.0f, 0.0f, seconds, 0);
    program.back().first = 0;
    program.emplace_back(kActionEnd, 0.0f, 0.0f, 0.0, 0);
    AttachPlaneActions(layer->plane, program, 0);
    return 1;
}

void SetLayerTransition(const char* name, const char* rule, float smoothness) {
    SceneLayer* layer = nullptr;
    const std::string wanted = ResolveLayerName(name);
    for (const auto& l : SceneLayers())
        if (script::equal_ignoring_case(l->name, wanted)) {
            layer = l.get();
            break;
        }
    if (!layer) return;
    // The shader serves only a positive smoothness and needs pixel shader 2.0. Otherwise the sign
    // decides at drawing time: negative uses the rule as a mask, zero or above as an alpha test.
    const bool wanted_effect = rule && *rule && smoothness > 0.0f && g_d3d_app &&
                               g_d3d_app->caps.pixel_shader_version >= d3d::PixelShaderVersion(2, 0);
    layer->effect = wanted_effect ? SharedTransitionEffect() : nullptr;
    layer->technique = layer->effect ? "universal" : "";
    // The old rule goes first, so an empty name or a file that fails to load leaves the layer
    // without a transition, not with the previous one.
    layer->rule.reset();
    if (rule && *rule) {
        D3DTexture* texture = nullptr;
        const std::string file = std::string("trans\\") + rule;
        const char* path = GetDataPathA(g_data_file_table, 18, file.c_str());
        if (path &&
            d3d::Succeeded(
                D3DTexture::NewFromFile(path, 0, 0, d3d::Format::Unknown, d3d::Pool::Managed, &texture)) &&
            texture) {
            layer->rule = TextureRef::Adopt(texture);
            // Asks for new coordinates at the next draw, because the new rule may use a different
            // part of its texture.
            if (layer->plane) layer->plane->rule_state = 1;
        }
    }
    layer->smoothness = smoothness;
}

}  // namespace quenlow::scenario
