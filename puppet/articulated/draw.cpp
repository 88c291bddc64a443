// Drawing an evaluated articulated figure: placement in the scene, screen vertices
// with depths from an upright card at the anchor, screen bounds, and the two stencil
// passes through a render context.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/d3d_app.h"
#include "graphics/d3d_texture.h"
#include "olib/float_utils.h"
#include "olib/log.h"
#include "platform/articulated/project.h"
#include "platform/d3d/device.h"
#include "puppet/articulated/articulated.h"

namespace quenlow::articulated {

namespace d3d = platform::d3d;

namespace {

// Turns evaluated parts into screen vertices and draws them in two passes. For a figure with a
// world anchor, FitToWorldAnchor first derives position and scale from the view; Prepare then
// refreshes, in order, the part states, the world matrix and the vertices, each only when marked
// dirty. Draw lays down depth and stencil from the front part to the back one, then paints colour
// from back to front where the stencil was marked. DrawPart compares each part's settings with
// those remembered in the context, and PartRun gathers parts until a setting changes. GetBounds
// takes the same path up to the vertices.
constexpr uint16_t kPlainIndices[6] = {2, 0, 1, 1, 3, 2};
// Corners are numbered left top, right top, left bottom, right bottom, with the centre as 4. A
// deformed part is a fan of four triangles around the centre, so that each corner can move by
// itself.
constexpr uint16_t kDeformedIndices[12] = {0, 1, 4, 1, 3, 4, 3, 2, 4, 2, 0, 4};
constexpr int32_t kPartTypeNormal = 1;

// Exact comparison, in which NaN differs even from itself.
bool SameVector(const d3d::Vector3& a, const d3d::Vector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool Passes(const DrawFilter& filter, int32_t mode) {
    // The binary search needs the filter in ascending order; an empty filter lets every mode
    // through.
    return filter.empty() || std::binary_search(filter.begin(), filter.end(), mode);
}

bool IsNormal(const PartState& s) {
    return s.part && s.part->type == kPartTypeNormal;
}

uint32_t VertexCount(const PartState& s) {
    return s.deformed ? 5u : 4u;
}

void SetRs(d3d::Device* device, uint32_t state, uint32_t value) {
    device->SetRenderState(state, value);
}

// Blend states of the blend modes mix, add, sub and mul; a 0 among the alpha states
// leaves that state unchanged.
struct BlendStates {
    uint32_t separate, op, src, dest, op_alpha, src_alpha, dest_alpha;
};
// Rows are found by mode - kBlendMix, so their order must follow the mode constants. Sub takes the
// source from the target: 0.8 on the target and 0.5 at alpha 0.4 give 0.8 - 0.2 = 0.6. Mul
// multiplies the two colours.
constexpr BlendStates kBlendStates[4] = {
    {0, d3d::blendop::kAdd, d3d::blend::kSrcAlpha, d3d::blend::kInvSrcAlpha, 0, 0, 0},
    {0, d3d::blendop::kAdd, d3d::blend::kSrcAlpha, d3d::blend::kOne, 0, 0, 0},
    {1, d3d::blendop::kRevSubtract, d3d::blend::kSrcAlpha, d3d::blend::kOne, d3d::blendop::kRevSubtract,
     d3d::blend::kZero, d3d::blend::kDestAlpha},
    {1, d3d::blendop::kAdd, d3d::blend::kZero, d3d::blend::kSrcColor, d3d::blendop::kAdd,
     d3d::blend::kInvSrcAlpha, d3d::blend::kOne},
};

// Sets the blend states of a mode (nothing for none).
void ApplyBlend(d3d::Device* device, int32_t mode) {
    if (mode < kBlendMix || mode > kBlendMul) return;
    const BlendStates& b = kBlendStates[mode - kBlendMix];
    const std::pair<uint32_t, uint32_t> states[] = {
        {d3d::rs::kSeparateAlphaBlendEnable, b.separate},
        {d3d::rs::kBlendOp, b.op},
        {d3d::rs::kSrcBlend, b.src},
        {d3d::rs::kDestBlend, b.dest},
        {d3d::rs::kBlendOpAlpha, b.op_alpha},
        {d3d::rs::kSrcBlendAlpha, b.src_alpha},
        {d3d::rs::kDestBlendAlpha, b.dest_alpha},
    };
    // The separate-alpha switch is written even when 0, because mix and add must turn off what an
    // earlier sub or mul part turned on.
    for (const auto& [state, value] : states)
        if (value != 0 || state == d3d::rs::kSeparateAlphaBlendEnable) SetRs(device, state, value);
}

// Stage 1 fades the colour toward white by its own alpha for mul parts, so that
// transparent texels multiply by 1; otherwise stage 1 is off.
void ApplyStage1(d3d::Device* device, bool mul, uint32_t stage0_constant) {
    using namespace d3d;
    if (mul) {
        device->SetTextureStageState(1, tss::kConstant, stage0_constant);
        // Blends the colour with the white factor by alpha: 0.2 at alpha 0.5 becomes 0.2 * 0.5 + 1
        // * 0.5 = 0.6, and at alpha 0 it becomes 1, which leaves the target unchanged.
        device->SetTextureStageState(1, tss::kColorOp, top::kBlendCurrentAlpha);
        device->SetTextureStageState(1, tss::kColorArg1, ta::kCurrent);
        device->SetTextureStageState(1, tss::kColorArg2, ta::kTFactor);
        device->SetTextureStageState(1, tss::kAlphaOp, top::kSelectArg1);
        device->SetTextureStageState(1, tss::kAlphaArg1, ta::kCurrent);
        device->SetTextureStageState(2, tss::kColorOp, top::kDisable);
        device->SetTextureStageState(2, tss::kAlphaOp, top::kDisable);
        SetRs(device, rs::kTextureFactor, 0xFFFFFFFFu);
    } else {
        device->SetTextureStageState(1, tss::kColorOp, top::kDisable);
        device->SetTextureStageState(1, tss::kAlphaOp, top::kDisable);
    }
}

uint32_t AddressOf(const kit::CellMap* map) {
    // A missing map and any wrap mode other than 0 and 2 end up as wrap.
    if (!map) return d3d::address::kWrap;
    if (map->wrap_mode == 0) return d3d::address::kClamp;
    if (map->wrap_mode == 2) return d3d::address::kMirror;
    return d3d::address::kWrap;
}

float SnapToPixelCentre(float v) {
    // The result always ends in .5, and a value already there stays: 10.5 becomes 11, then 10.5
    // again.
    return std::floor(static_cast<float>(float_to_i32(v + 0.5f))) - 0.5f;
}

struct PartFilters {
    uint32_t mag, min;
};

// A cell map that overrides the texture settings with a linear filter gets it; the
// rest the context's defaults.
PartFilters FiltersOf(const CRenderPreprocess& context, const PartState& s) {
    // Callers must have checked s.cell_map for null; only its source may be missing.
    const kit::CellMap* source = s.cell_map->source;
    if (source && source->override_tex_settings && source->filter_mode == 1)
        return {d3d::filter::kLinear, d3d::filter::kLinear};
    return {context.default_mag_filter, context.default_min_filter};
}

}  // namespace

// ---- placement ---------------------------------------------------------------------------------

void CArticulated::Prepare(const ViewSnapshot&) {
    // The order matters: vertices are built from the evaluated part states, and UpdateWorldMatrix
    // may set the geometry_dirty_ that is tested last.
    if (frame_dirty_) Evaluate();
    UpdateWorldMatrix();
    if (geometry_dirty_) ProjectVertices();
}

void CArticulated::UpdateWorldMatrix() {
    if (!matrix_dirty_) return;
    matrix_dirty_ = false;
    d3d::Matrix m;
    d3d::MatrixScaling(&m, scale_[0], scale_[1], 1);
    if (flip_x_) {
        d3d::Matrix flip;
        d3d::MatrixScaling(&flip, -1, 1, 1);
        m = m * flip;
    }
    d3d::Matrix t;
    d3d::MatrixTranslation(&t, position_.x, position_.y, position_.z);
    // Scale and flip come before the move, so the figure mirrors about its own origin. With scale
    // 2, flip and position 100, a local x of 10 goes to 20, -20 and then 80.
    world_ = m * t;
    geometry_dirty_ = true;
}

void CArticulated::FitToWorldAnchor(const ViewSnapshot& view) {
    const d3d::Vector3 p = world_anchor_;
    const d3d::Vector3 s0 = view.Project(p);
    const d3d::Vector3 s1 = view.Project(p + d3d::Vector3{0, 1, 0});
    // The card is a plane in screen space through the anchor, the point one world unit above it
    // and a point 64 pixels to the right. It gives a depth for any screen x and y, as if the
    // figure stood upright in the scene.
    d3d::PlaneFromPoints(&card_, s0, s1, s0 + d3d::Vector3{64, 0, 0});
    const d3d::Vector3 w1 = view.Unproject({s0.x + 64, s0.y, s0.z});
    const d3d::Vector3 w2 = view.Unproject({s0.x, s0.y + 64, s0.z});
    const float dy = d3d::Vec3Length(w2 - p);
    const float sy = dy == 0 ? 0.0f : world_extent_[1] / dy;
    if (sy == scale_[1] && SameVector(s0, position_)) return;
    const float dx = d3d::Vec3Length(w1 - p);
    // The extent is the world size that 64 local units shall cover. If 64 pixels span 2 world
    // units at the anchor's depth, an extent of 1 gives scale 0.5. A zero distance gives scale 0
    // instead of a division by zero.
    scale_[0] = dx == 0 ? 0.0f : world_extent_[0] / dx;
    scale_[1] = sy;
    // The z taken over here is the anchor's projected depth, which Draw and GetBounds test against
    // 0..1.
    position_ = s0;
    matrix_dirty_ = true;
}

void CArticulated::ProjectVertices() {
    geometry_dirty_ = false;
    const D3DApplication* app = g_d3d_app.get();
    bool ground = false;
    d3d::Vector3 eye;
    // The ground counts only for an anchored figure with a height set, seen by a camera placed
    // above the point it looks at.
    if (world_anchored_ && !std::isnan(ground_height_) && app && app->eye.y > app->at.y &&
        app->screen_to_world_ptr) {
        ground = true;
        eye = app->eye;
        // The stored height starts as NaN, which equals nothing, so the first use always builds
        // the plane.
        if (!(ground_plane_height_ == ground_height_)) {
            ground_plane_height_ = ground_height_;
            d3d::PlaneFromPointNormal(&ground_plane_, {0, ground_height_, 0}, {0, 1, 0});
        }
    }
    for (PartState* s : draw_list_) {
        const uint32_t count = VertexCount(*s);
        // The stride steps over whole vertices: only x, y and z are written, while colour and
        // texture coordinates stay as they were.
        d3d::Vec3TransformCoordArray(&s->vertices[0].x, sizeof(ArticulatedVertex), s->positions.data(),
                                     sizeof(d3d::Vector3), world_, count);
        for (uint32_t i = 0; i < count; ++i) {
            ArticulatedVertex& v = s->vertices[i];
            if (!world_anchored_) {
                // Without an anchor the depth is the part's own z, not the transformed one.
                v.z = s->positions[i].z;
                continue;
            }
            d3d::Vector3 hit;
            // A line straight into the screen at the vertex meets the card at the wanted depth; if
            // it misses, the transformed z stays.
            if (d3d::PlaneIntersectLine(&hit, card_, {v.x, v.y, 0}, {v.x, v.y, 1})) v.z = hit.z;
            if (!ground) continue;
            d3d::Vector3 w, g, gs;
            d3d::Vec3TransformCoord(&w, {v.x, v.y, v.z}, *app->screen_to_world_ptr);
            // Follows the line of sight from the eye through the vertex down to the ground. When
            // that line runs parallel to the ground there is no hit and the card's depth holds.
            if (!d3d::PlaneIntersectLine(&g, ground_plane_, eye, w)) continue;
            d3d::Vec3TransformCoord(&gs, g, app->world_to_screen);
            // The nearer depth wins, so the ground does not swallow the figure's lower part: card
            // 0.62 and ground 0.60 give 0.60.
            v.z = std::min(v.z, gs.z);
        }
    }
}

// ---- bounds --------------------------------------------------------------------------------------

Bounds CArticulated::GetBounds(const ViewSnapshot& view, const DrawFilter& filter) {
    Bounds start{position_.x, position_.y, position_.x, position_.y};
    if (!visible_) return start;
    if (world_anchored_) {
        FitToWorldAnchor(view);
        // Fitting may have moved position_, so the empty rectangle is taken again.
        start = {position_.x, position_.y, position_.x, position_.y};
    }
    if (position_.z < 0 || position_.z > 1) return start;
    Prepare(view);
    bool any = false;
    int32_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    for (const PartState* s : draw_list_) {
        if (!IsNormal(*s) || !Passes(filter, s->blend_mode)) continue;
        for (uint32_t i = 0; i < VertexCount(*s); ++i) {
            const int32_t x = float_to_i32(s->vertices[i].x);
            const int32_t y = float_to_i32(s->vertices[i].y);
            // The first vertex seeds the limits; starting from 0 would stretch every rectangle to
            // the screen's origin.
            if (!any) {
                min_x = max_x = x;
                min_y = max_y = y;
                any = true;
            }
            min_x = std::min(min_x, x), max_x = std::max(max_x, x);
            min_y = std::min(min_y, y), max_y = std::max(max_y, y);
        }
    }
    // With no part to measure, the result is a single point at the position, here in whole pixels
    // plus a half, unlike the early returns above.
    if (!any) {
        min_x = max_x = float_to_i32(position_.x);
        min_y = max_y = float_to_i32(position_.y);
    }
    return {static_cast<float>(min_x) + 0.5f, static_cast<float>(min_y) + 0.5f,
            static_cast<float>(max_x) + 0.5f, static_cast<float>(max_y) + 0.5f};
}

// ---- drawing -------------------------------------------------------------------------------------

// Parts that follow each other with the same device settings are drawn as one run:
// one draw of their triangles in the same order paints exactly what one draw a part
// would, and a software renderer pays for every draw.
class CArticulated::PartRun {
public:
    explicit PartRun(d3d::Device* device) : device_(device) {}
    // Draw relies on this for its colour pass, which has no Flush of its own at the end.
    ~PartRun() { Flush(); }
    // A copy would share the static buffers and flush them a second time.
    PartRun(const PartRun&) = delete;
    PartRun& operator=(const PartRun&) = delete;

    void Add(const PartState& s) {
        const uint32_t count = VertexCount(s);
        // Indices have 16 bits, so the run is drawn before its vertices could pass 65535.
        if (vertices_.size() + count > 0xFFFF) Flush();
        const uint16_t base = static_cast<uint16_t>(vertices_.size());
        vertices_.insert(vertices_.end(), s.vertices.begin(), s.vertices.begin() + count);
        const uint16_t* indices = s.deformed ? kDeformedIndices : kPlainIndices;
        const size_t index_count = s.deformed ? 12 : 6;
        // Indices are shifted to the part's place in the run: after one plain part the base is 4,
        // and the next plain part gets 6, 4, 5, 5, 7, 6.
        for (size_t i = 0; i < index_count; ++i) indices_.push_back(static_cast<uint16_t>(base + indices[i]));
    }
    void Flush() {
        // Lets callers flush before every change of state without paying for an empty draw.
        if (indices_.empty()) return;
        device_->DrawIndexedPrimitiveUP(d3d::Primitive::TriangleList, 0,
                                        static_cast<uint32_t>(vertices_.size()),
                                        static_cast<uint32_t>(indices_.size() / 3), indices_.data(),
                                        d3d::Format::Index16, vertices_.data(), sizeof(ArticulatedVertex));
        vertices_.clear();
        indices_.clear();
    }
    // The texture last set in this run's drawing; null before the first.
    const d3d::BaseTexture* texture = nullptr;
    // Tells "no texture set yet" from "null texture set", which the pointer alone cannot.
    bool texture_set = false;

private:
    d3d::Device* device_;
    // Kept between figures: a frame of figures allocates once.
    static thread_local std::vector<ArticulatedVertex> vertices_;
    // Being static, the buffers are shared by all runs on a thread. Draw's first run is flushed
    // and ends with its block before the second is made.
    static thread_local std::vector<uint16_t> indices_;
};

thread_local std::vector<ArticulatedVertex> CArticulated::PartRun::vertices_;
thread_local std::vector<uint16_t> CArticulated::PartRun::indices_;

void CArticulated::Draw(CRenderPreprocess& context, const DrawFilter& filter) {
    d3d::Device* device = D3DDevice();
    if (!device || !visible_ || (color_ >> 24) < 1 || current_.empty()) return;
    // Ground depths depend on the camera, so a camera change makes the vertices stale even when
    // the figure has not moved.
    if (!std::isnan(ground_height_) && camera_generation_seen_ != CameraGeneration()) {
        camera_generation_seen_ = CameraGeneration();
        geometry_dirty_ = true;
    }
    static const ViewSnapshot kNoView;
    const ViewSnapshot& view = context.view ? *context.view : kNoView;
    // Must come before the depth test below, which reads the position set here.
    if (world_anchored_) FitToWorldAnchor(view);
    if (position_.z < 0 || position_.z > 1) return;
    Prepare(view);
    context.BeginInstance();

    using namespace d3d;
    RenderStateSnapshot& saved = context.snapshot;
    uint32_t zfunc = cmp::kLessEqual;
    const bool has_zfunc = saved.Saved(rs::kZFunc, &zfunc);
    uint32_t depth_func = zfunc;
    // The comparison is made strict, so where parts share a depth the first one drawn keeps the
    // pixel.
    if (!has_zfunc || zfunc == cmp::kLessEqual)
        depth_func = cmp::kLess;
    else if (zfunc == cmp::kGreaterEqual)
        depth_func = cmp::kGreater;
    SetRs(device, rs::kZFunc, depth_func);
    SetRs(device, rs::kStencilFunc, cmp::kAlways);
    SetRs(device, rs::kStencilPass, stencilop::kReplace);
    saved.ResetState(rs::kAlphaRef, 0);
    saved.ResetState(rs::kAlphaTestEnable, 1);
    saved.ResetState(rs::kZEnable, 1);
    saved.ResetState(rs::kZWriteEnable, 1);
    SetRs(device, rs::kColorWriteEnable, 0);
    {
        // Two-pass alpha: each part's texels above the reference write depth and stencil,
        // then the rest of the part marks the stencil where it passes the depth test,
        // without writing depth. Drawn as: every part's whole quad marks the stencil
        // first (alpha test and depth writes off), then the texels above the reference
        // write depth with the stencil kept. Both leave the same stencil (the quads that
        // pass the scene's depth) and the same depth; the first draw needs no texture, and
        // the second, writing no stencil, lets the renderer test depth before it samples.
        uint32_t z_write = 0, ref = 0, func = 0;
        const bool two_pass = context.alpha_reference != 0 &&
                              Succeeded(device->GetRenderState(rs::kZWriteEnable, &z_write)) &&
                              z_write != 0 && Succeeded(device->GetRenderState(rs::kAlphaRef, &ref)) &&
                              Succeeded(device->GetRenderState(rs::kAlphaFunc, &func));
        PartRun run(device);
        if (two_pass) {
            uint32_t alpha_test = 0;
            const bool has_alpha_test = Succeeded(device->GetRenderState(rs::kAlphaTestEnable, &alpha_test));
            SetRs(device, rs::kZWriteEnable, 0);
            SetRs(device, rs::kAlphaTestEnable, 0);
            for (auto it = draw_list_.rbegin(); it != draw_list_.rend(); ++it) {
                PartState& part = **it;
                // These parts bypass DrawPart, so its checks for cell map and filter are repeated
                // here.
                if (!IsNormal(part) || !part.cell_map || !Passes(filter, part.blend_mode)) continue;
                SnapIfPointFiltered(context, part);
                // Only geometry is queued: texture_set stays false, so the first DrawPart
                // afterwards sets its texture in any case.
                run.Add(part);
            }
            // Queued parts take the states in force when they are flushed, so this has to come
            // before the states change.
            run.Flush();
            if (has_alpha_test) SetRs(device, rs::kAlphaTestEnable, alpha_test);
            SetRs(device, rs::kZWriteEnable, z_write);
            SetRs(device, rs::kStencilPass, stencilop::kKeep);
            SetRs(device, rs::kAlphaRef, context.alpha_reference);
        }
        // Reversed, so that the part painted last in the colour pass claims its depth first.
        for (auto it = draw_list_.rbegin(); it != draw_list_.rend(); ++it)
            if (IsNormal(**it)) DrawPart(context, filter, **it, 1, run);
        run.Flush();
        if (two_pass) SetRs(device, rs::kAlphaRef, ref);
    }

    // From here on a pixel is painted only where its stencil equals the reference. The scene's
    // depth was already settled by the first pass, so the depth test can be off and parts simply
    // cover each other in list order.
    SetRs(device, rs::kStencilFunc, cmp::kEqual);
    SetRs(device, rs::kStencilPass, stencilop::kKeep);
    SetRs(device, rs::kAlphaTestEnable, 0);
    SetRs(device, rs::kZEnable, 0);
    SetRs(device, rs::kZWriteEnable, 0);
    saved.ResetState(rs::kColorWriteEnable, 0xF);
    PartRun run(device);
    for (PartState* s : draw_list_)
        if (IsNormal(*s)) DrawPart(context, filter, *s, 2, run);
}

// Point-filtered parts sit on pixel centres from the depth pass on (in place, so the
// colour pass uses them too; snapping twice changes nothing).
void CArticulated::SnapIfPointFiltered(const CRenderPreprocess& context, PartState& s) {
    const PartFilters f = FiltersOf(context, s);
    // One filter below linear is enough to snap; only a part smooth in both directions keeps its
    // fractional position.
    if (f.mag >= d3d::filter::kLinear && f.min >= d3d::filter::kLinear) return;
    for (uint32_t i = 0; i < VertexCount(s); ++i) {
        s.vertices[i].x = SnapToPixelCentre(s.vertices[i].x);
        s.vertices[i].y = SnapToPixelCentre(s.vertices[i].y);
    }
}

void CArticulated::DrawPart(CRenderPreprocess& context, const DrawFilter& filter, PartState& s, int32_t pass,
                            PartRun& run) {
    using namespace d3d;
    Device* device = D3DDevice();
    if (!device || !s.cell_map) return;
    if (!Passes(filter, s.blend_mode)) return;

    // Every setting below ends the run drawn under the one before it.
    const int32_t mode = pass == 1 ? kBlendMix : s.blend_mode;
    // The depth pass treats every part as mix: it writes no colour, and a single mode keeps runs
    // long. The context remembers the last mode, so an equal one costs nothing.
    if (mode != context.current_blend) {
        run.Flush();
        context.current_blend = mode;
        if (mode != kBlendNone) {
            ApplyBlend(device, mode);
            const int32_t stage1 = mode == kBlendMul ? 1 : 0;
            // Stage 1 changes only on entering or leaving mul: going from mix to add leaves it
            // alone, going from add to mul sets it.
            if (stage1 != context.stage1_mode) {
                context.stage1_mode = stage1;
                ApplyStage1(device, stage1 == 1, context.stage0_constant);
            }
        }
    }

    const kit::CellMap* source = s.cell_map->source;
    const uint32_t address = AddressOf(source);
    if (address != context.current_address) {
        run.Flush();
        context.current_address = address;
        device->SetSamplerState(0, ss::kAddressU, address);
        device->SetSamplerState(0, ss::kAddressV, address);
    }
    const auto [mag, min] = FiltersOf(context, s);
    if (mag != context.current_mag_filter) {
        run.Flush();
        context.current_mag_filter = mag;
        device->SetSamplerState(0, ss::kMagFilter, mag);
    }
    if (min != context.current_min_filter) {
        run.Flush();
        context.current_min_filter = min;
        device->SetSamplerState(0, ss::kMinFilter, min);
    }

    // Must precede Add, which copies the vertices into the run.
    if (pass == 1) SnapIfPointFiltered(context, s);

    std::shared_ptr<BaseTexture> texture;
    if (s.cell_map->texture) texture = s.cell_map->texture->texture;
    // The texture is remembered by the run, not the context, so each new run sets its first one
    // again.
    if (!run.texture_set || texture.get() != run.texture) {
        run.Flush();
        run.texture_set = true;
        run.texture = texture.get();
        if (const Result r = device->SetTexture(0, texture); Failed(r))
            WriteLogLine("%s: %s", "D3D_SetTexture", HResultText(static_cast<uint32_t>(r)));
    }
    // Added last, so that the flushes above draw only earlier parts, under the settings those
    // parts were queued with. A failed SetTexture is logged and the part is still drawn.
    run.Add(s);
}

}  // namespace quenlow::articulated
