#include "menu/bokeh.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "graphics/d3d_app.h"
#include "graphics/render_scopes.h"
#include "graphics/settings.h"
#include "menu/appearance.h"
#include "menu/draw_scopes.h"
#include "olib/float_utils.h"
#include "platform/d3d/read_back.h"
#include "platform/d3d/renderer_kind.h"

namespace menu2 {

namespace {

namespace rs = d3d::rs;

std::weak_ptr<bokeh_t::shared_t>& Published() {
    static std::weak_ptr<bokeh_t::shared_t> shared;
    return shared;
}

struct pass_t {
    float dx, dy;
    uint32_t colour;
};

// The nine passes' quads over `region` (back-buffer pixels), drawn with the origin at
// (ox, oy) of the back buffer.
void BuildPasses(const d3d::Rect& region, float ox, float oy, float sc, float u1, float v1, float alpha,
                 tex_vertex_t vertices[9 * 6]) {
    const pass_t passes[9] = {
        {0, 0, 0xFFB2B2B2u},
        {-1.25f * sc, -1.25f * sc, 0x3FFFFFFFu},
        {1.25f * sc, -1.25f * sc, 0x3FFFFFFFu},
        {-1.25f * sc, 1.25f * sc, 0x3FFFFFFFu},
        {1.25f * sc, 1.25f * sc, 0x3FFFFFFFu},
        {0, -2.5f * sc, 0x1FFFFFFFu},
        {0, 2.5f * sc, 0x1FFFFFFFu},
        {-2.5f * sc, 0, 0x1FFFFFFFu},
        {2.5f * sc, 0, 0x1FFFFFFFu},
    };
    for (int i = 0; i < 9; ++i) {
        const pass_t& p = passes[i];
        const uint32_t colour = bokeh_t::PassColour(p.colour, alpha);
        const float l = static_cast<float>(region.left) - 0.5f + p.dx - ox,
                    t = static_cast<float>(region.top) - 0.5f + p.dy - oy;
        const float r = static_cast<float>(region.right) - 0.5f + p.dx - ox,
                    b = static_cast<float>(region.bottom) - 0.5f + p.dy - oy;
        const tex_vertex_t corner[4] = {{l, t, 0, 1, colour, 0, 0},
                                        {r, t, 0, 1, colour, u1, 0},
                                        {r, b, 0, 1, colour, u1, v1},
                                        {l, b, 0, 1, colour, 0, v1}};
        const int order[6] = {0, 1, 2, 2, 3, 0};
        for (int k = 0; k < 6; ++k) vertices[i * 6 + k] = corner[order[k]];
    }
}

// Draws triangles of textured screen vertices with the blur's blending, clipped to `clip`
// when given.
void DrawBlended(d3d::Device* device, const std::shared_ptr<d3d::Texture>& texture, const d3d::Rect* clip,
                 const tex_vertex_t* vertices, uint32_t triangles) {
    filter_scope_t filters(d3d::filter::kLinear);
    sampler_scope_t au(d3d::ss::kAddressU, d3d::address::kClamp),
        av(d3d::ss::kAddressV, d3d::address::kClamp);
    rs_scope_t cull(rs::kCullMode, d3d::cull::kNone), light(rs::kLighting, 0), z(rs::kZEnable, 0),
        zw(rs::kZWriteEnable, 0), zf(rs::kZFunc, d3d::cmp::kAlways), sb(rs::kSrcBlend, d3d::blend::kSrcAlpha),
        db(rs::kDestBlend, d3d::blend::kInvSrcAlpha), bo(rs::kBlendOp, d3d::blendop::kAdd),
        ab(rs::kAlphaBlendEnable, 1), at(rs::kAlphaTestEnable, 0), st(rs::kScissorTestEnable, clip ? 1 : 0);
    fvf_scope_t fvf(kTexVertexFormat);
    texture_scope_t bound(texture);
    if (d3d::Failed(bound.set_result())) LogGraphicsFailure("D3D_SetTexture", bound.set_result());
    d3d::Rect saved_scissor;
    const bool scissor_saved = clip && d3d::Succeeded(device->GetScissorRect(&saved_scissor));
    if (clip) device->SetScissorRect(*clip);
    device->DrawPrimitiveUP(d3d::Primitive::TriangleList, triangles, vertices, sizeof(tex_vertex_t));
    if (scissor_saved) device->SetScissorRect(saved_scissor);
}

// Draws the passes into the part `dirty` (back-buffer pixels, inside `box`) of `picture`
// (the size of `box`); that part starts as a copy of the back buffer.
bool DrawPicture(d3d::Device* device, d3d::Surface* back, const d3d::Rect& box, const d3d::Rect& dirty,
                 d3d::Texture& picture, const std::shared_ptr<d3d::Texture>& copy,
                 const tex_vertex_t* vertices) {
    std::shared_ptr<d3d::Surface> target = picture.GetSurfaceLevel(0);
    const d3d::Rect part{dirty.left - box.left, dirty.top - box.top, dirty.right - box.left,
                         dirty.bottom - box.top};
    if (!target || d3d::Failed(device->StretchRect(back, &dirty, target.get(), &part, d3d::filter::kPoint)))
        return false;
    std::shared_ptr<d3d::Surface> saved_target;
    d3d::Viewport saved_viewport;
    if (d3d::Failed(device->GetRenderTarget(0, &saved_target)) ||
        d3d::Failed(device->GetViewport(&saved_viewport)) || d3d::Failed(device->SetRenderTarget(0, target)))
        return false;
    {
        // The passes reach every pixel of the picture: the caller's mask and stencil
        // apply when the picture is put down.
        rs_scope_t stencil(rs::kStencilEnable, 0), mask(rs::kColorWriteEnable, 0xF);
        DrawBlended(device, copy, &part, vertices, 18);
    }
    device->SetRenderTarget(0, saved_target);
    device->SetViewport(saved_viewport);
    return true;
}

// Puts the picture of the box down unblended, texel for pixel.
void PutDown(d3d::Device* device, const std::shared_ptr<d3d::Texture>& picture, const d3d::Rect& box) {
    rs_scope_t z(rs::kZEnable, 0), zw(rs::kZWriteEnable, 0), ab(rs::kAlphaBlendEnable, 0),
        at(rs::kAlphaTestEnable, 0), st(rs::kScissorTestEnable, 1);
    d3d::Rect saved_scissor;
    const bool scissor_saved = d3d::Succeeded(device->GetScissorRect(&saved_scissor));
    device->SetScissorRect(box);
    DrawTexelForPixel(picture, d3d::Rect{0, 0, box.right - box.left, box.bottom - box.top}, box.left, box.top,
                      0);
    if (scissor_saved) device->SetScissorRect(saved_scissor);
}

}  // namespace

bokeh_t::bokeh_t() {
    shared_ = Published().lock();
    if (!shared_) {
        shared_ = std::make_shared<shared_t>();
        Published() = shared_;
    }
}

uint32_t bokeh_t::PassColour(uint32_t colour, float alpha) {
    const auto a =
        static_cast<uint32_t>(std::clamp(float_to_i32(static_cast<float>(colour >> 24) * alpha), 0, 255));
    return (a << 24) | (colour & 0x00FFFFFFu);
}

bool bokeh_t::Draw(const int32_t in_box[4], float alpha) {
    reused_last_ = false;
    last_redrawn_ = {};
    d3d::Device* device = D3DDevice();
    if (!device) return false;
    std::shared_ptr<d3d::Surface> back;
    if (d3d::Failed(device->GetBackBuffer(0, 0, &back)) || !back) return false;
    d3d::SurfaceDesc desc;
    if (d3d::Failed(back->GetDesc(&desc))) return false;
    const int32_t W = static_cast<int32_t>(desc.width), H = static_cast<int32_t>(desc.height);
    int32_t box[4] = {std::clamp(in_box[0], 0, W), std::clamp(in_box[1], 0, H), std::clamp(in_box[2], 0, W),
                      std::clamp(in_box[3], 0, H)};
    const int32_t hw = (box[2] - box[0]) / 2, hh = (box[3] - box[1]) / 2;
    if (hw <= 0 || hh <= 0) return false;

    shared_t& s = *shared_;
    if (hw > s.largest_half_width || hh > s.largest_half_height) {
        s.largest_half_width = std::max(s.largest_half_width, hw);
        s.largest_half_height = std::max(s.largest_half_height, hh);
        if (s.texture && (static_cast<int32_t>(s.side) < hw || static_cast<int32_t>(s.side) < hh)) s.grow = 1;
    }
    if (!s.texture || s.grow) {
        s.texture.drop();
        s.side = 0;
        s.grow = 0;
        uint32_t side = 512;
        while (static_cast<int32_t>(side) < std::max(s.largest_half_width, s.largest_half_height)) side *= 2;
        for (; side >= 32; side /= 2) {
            if (s.texture.make(side, side)) {
                s.side = side;
                break;
            }
        }
        if (!s.texture) return false;
    }

    d3d::Caps caps;
    const bool scissor =
        d3d::Succeeded(device->GetDeviceCaps(&caps)) && (caps.raster_caps & d3d::kRasterCapsScissorTest) != 0;
    const double scale = quenlow::graphic::settings::screen_scale;
    const int32_t m = scissor ? float_to_i32(std::ceil(4 * scale)) : float_to_i32(std::floor(-4 * scale));
    d3d::Rect region{std::clamp(box[0] - m, 0, W), std::clamp(box[1] - m, 0, H), std::clamp(box[2] + m, 0, W),
                     std::clamp(box[3] + m, 0, H)};
    const int32_t rw = region.right - region.left, rh = region.bottom - region.top;
    if (rw <= 0 || rh <= 0) return false;
    const int32_t side = static_cast<int32_t>(s.side);
    const int32_t cw = std::min(rw, side), ch = std::min(rh, side);
    // The sampled region, squeezed when it is larger than the texture.
    const auto copy = [&] {
        std::shared_ptr<d3d::Surface> target = s.texture.get()->GetSurfaceLevel(0);
        const d3d::Rect dest{0, 0, cw, ch};
        return target && d3d::Succeeded(device->StretchRect(back.get(), &region, target.get(), &dest,
                                                            d3d::filter::kLinear));
    };

    const float u1 = static_cast<float>(cw) / static_cast<float>(side);
    const float v1 = static_cast<float>(ch) / static_cast<float>(side);
    const d3d::Rect clip{box[0], box[1], box[2], box[3]};
    tex_vertex_t vertices[9 * 6];

    // The picture of the box can stand in for the passes when they would draw into the
    // back buffer they sample, clipped to the box. Whether it still may is read back
    // every frame: worth it only where the renderer draws in software, where nine passes
    // cost more than a read; a GPU would drain its pipeline for it.
    std::shared_ptr<d3d::Surface> current;
    if (scissor && d3d::DrawsInSoftware(*device) && d3d::Succeeded(device->GetRenderTarget(0, &current)) &&
        current == back) {
        render_target_t& kept = picture_;
        key_t key{{box[0], box[1], box[2], box[3]},
                  {region.left, region.top, region.right, region.bottom},
                  s.side,
                  alpha,
                  static_cast<float>(scale),
                  {}};
        // The caller's stage-0 combination and blending details shape the passes too.
        const uint32_t render_states[3] = {rs::kSeparateAlphaBlendEnable, rs::kBlendFactor,
                                           rs::kTextureFactor};
        for (int i = 0; i < 3; ++i) device->GetRenderState(render_states[i], &key.states[i]);
        const uint32_t stage_states[5] = {d3d::tss::kColorOp, d3d::tss::kColorArg1, d3d::tss::kColorArg2,
                                          d3d::tss::kAlphaOp, d3d::tss::kAlphaArg1};
        for (int i = 0; i < 5; ++i) device->GetTextureStageState(0, stage_states[i], &key.states[3 + i]);
        // Read into the buffer of the last draw's spare: no allocation while the box stays.
        std::vector<uint32_t>& sampled = spare_sampled_;
        const bool read = d3d::Succeeded(d3d::ReadRect(*device, back.get(), region, &sampled));
        if (read && kept && key == kept_key_ && sampled == kept_sampled_) {
            PutDown(device, kept.texture(), clip);
            reused_last_ = true;
            return true;
        }
        // A pixel of the picture reads the sampled pixels at most m away (pass offsets and
        // the filter's reach), and a squeezed copy widens that by its texels' footprint
        // twice (the copy's filter, then the passes'): only the part near the changed
        // pixels is drawn again.
        d3d::Rect dirty = clip;
        if (read && kept && key == kept_key_) {
            d3d::Rect changed{rw, rh, 0, 0};
            for (int32_t y = 0; y < rh; ++y) {
                const size_t row = static_cast<size_t>(y) * static_cast<size_t>(rw);
                if (std::equal(sampled.begin() + static_cast<ptrdiff_t>(row),
                               sampled.begin() + static_cast<ptrdiff_t>(row + static_cast<size_t>(rw)),
                               kept_sampled_.begin() + static_cast<ptrdiff_t>(row)))
                    continue;
                for (int32_t x = 0; x < rw; ++x)
                    if (sampled[row + static_cast<size_t>(x)] !=
                        kept_sampled_[row + static_cast<size_t>(x)]) {
                        changed.left = std::min(changed.left, x);
                        changed.right = std::max(changed.right, x + 1);
                    }
                changed.top = std::min(changed.top, y);
                changed.bottom = y + 1;
            }
            const int32_t mx = cw < rw ? m + 2 * ((rw + cw - 1) / cw) : m,
                          my = ch < rh ? m + 2 * ((rh + ch - 1) / ch) : m;
            dirty = {std::max(clip.left, region.left + changed.left - mx),
                     std::max(clip.top, region.top + changed.top - my),
                     std::min(clip.right, region.left + changed.right + mx),
                     std::min(clip.bottom, region.top + changed.bottom + my)};
            if (dirty.right <= dirty.left || dirty.bottom <= dirty.top) {
                // The change lies beyond the reach of every pixel of the box.
                std::swap(kept_sampled_, spare_sampled_);
                PutDown(device, kept.texture(), clip);
                return true;
            }
        }
        const uint32_t w = static_cast<uint32_t>(box[2] - box[0]), h = static_cast<uint32_t>(box[3] - box[1]);
        if (kept && (kept.get()->width() != w || kept.get()->height() != h)) kept.drop();
        if (!kept) {
            dirty = clip;
            kept.make(w, h);
        }
        kept_key_ = key_t{};
        if (read && kept && !copy()) return false;
        BuildPasses(region, static_cast<float>(box[0]), static_cast<float>(box[1]), static_cast<float>(scale),
                    u1, v1, alpha, vertices);
        if (read && kept &&
            DrawPicture(device, back.get(), clip, dirty, *kept.get(), s.texture.texture(), vertices)) {
            kept_key_ = key;
            last_redrawn_ = dirty;
            std::swap(kept_sampled_, spare_sampled_);
            PutDown(device, kept.texture(), clip);
            return true;
        }
    }
    if (!copy()) return false;
    BuildPasses(region, 0, 0, static_cast<float>(scale), u1, v1, alpha, vertices);
    DrawBlended(device, s.texture.texture(), scissor ? &clip : nullptr, vertices, 18);
    return true;
}

}  // namespace menu2
