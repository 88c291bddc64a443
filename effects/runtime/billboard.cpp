/*
 * Animates textured quads and draws them in batches, one batcher per layer. A billboard computes
 * its current state from its start state and its channels, then turns that into four vertices.
 * AddPrimitive puts it into a slot of its layer's CVertexMgr, whose Update advances time and drops
 * finished billboards, and whose Draw gathers vertices until the texture, depth test or format
 * changes or the array is full. The vertex array, its count and the index table are shared by the
 * batchers, so a batch has to be flushed before another one starts.
 */
#include "effects/runtime/billboard.h"

#include <cmath>
#include <cstring>

#include "effects/runtime/effect_device.h"
#include "effects/runtime/effect_resources.h"
#include "effects/runtime/effect_view.h"
#include "olib/log.h"

namespace {

constexpr int32_t kLayerCount = 16;
// Non-owning: a batcher enters itself when constructed and takes itself out when destroyed.
CVertexMgr* g_by_layer[kLayerCount] = {};
// The first entry marks the table as not yet filled. No real index reaches 0xFFFF, since the
// largest is 255 * 4 + 3 = 1023.
uint16_t g_quad_indices[256 * 6] = {0xFFFF};
alignas(16) uint8_t g_batch_vertices[kBatchVertexLimit * 32];
uint32_t g_batch_count = 0;

// Each quad becomes two triangles that share the edge between its second and third corners; quad
// 1, for example, gets 4, 5, 6 and 6, 5, 7.
void FillQuadIndices() {
    if (g_quad_indices[0] != 0xFFFF) return;
    for (uint16_t q = 0; q < 256; ++q) {
        const auto v = static_cast<uint16_t>(q * 4);
        uint16_t* i = g_quad_indices + q * 6;
        i[0] = v;
        i[1] = static_cast<uint16_t>(v + 1);
        i[2] = static_cast<uint16_t>(v + 2);
        i[3] = static_cast<uint16_t>(v + 2);
        i[4] = static_cast<uint16_t>(v + 1);
        i[5] = static_cast<uint16_t>(v + 3);
    }
}

}  // namespace

void SetEffectTexture(D3DTexture* texture) {
    const HRESULT r = EffectDevice().SetTexture(0, texture);
    if (r != S_OK) WriteLogLine("%s: %s", "D3D_SetTexture", HResultText(r));
}

void BillboardDesc::Set(const platform::d3d::Vector3& at, float half_width, float half_height, uint32_t argb,
                        const float uv_rect[4], float angle) {
    position[0] = at.x;
    position[1] = at.y;
    position[2] = at.z;
    size[0] = half_width;
    size[1] = half_height;
    // The pivot goes back to the middle, so a caller that wants another one sets it after this
    // call.
    pivot[0] = pivot[1] = 0;
    rotation = angle;
    colour = argb;
    std::memcpy(uv, uv_rect, sizeof uv);
}

// The run group is picked here from InterfaceEffectFlag, so the flag counts at the moment of
// construction; changing it later does not move the billboard.
CBillboard::CBillboard(double life_, const BillboardDesc& desc, int32_t layer_)
    : layer(layer_),
      start(desc),
      life(life_),
      base_alpha(static_cast<float>(desc.colour >> 24) / 255.0f),
      group_mask(InterfaceEffectFlag ? CEffect::kGroupInterface : CEffect::kGroupWorld),
      current(desc) {}

void CBillboard::SetChannel(Channel c, ChannelFn function, EaseFn ease, const float* a, const float* b) {
    BillboardChannel& ch = channels[c];
    ch.function = function ? function : TweenNone;
    ch.ease = ease;
    // Floats used by each channel, in the order of the Channel enum; a new channel needs an entry
    // at the same place. A null a or b is stored as zeros.
    static constexpr int kWidth[kChannelCount] = {3, 2, 2, 1, 4, 1, 4};
    for (int i = 0; i < kWidth[c]; ++i) {
        ch.a[i] = a ? a[i] : 0.0f;
        ch.b[i] = b ? b[i] : 0.0f;
    }
}

// Channels compute from the start state and the time, not from the last frame's result, so errors
// do not build up. The result tells whether the channel wants to go on, which matters only after
// the life has ended.
bool CBillboard::RunChannel(int c) {
    BillboardChannel& ch = channels[c];
    switch (c) {
        case kPosition:
            return ch.function(current.position, start.position, time, life, ch.ease, ch.a, ch.b);
        case kSize:
            return ch.function(current.size, start.size, time, life, ch.ease, ch.a, ch.b);
        case kPivot:
            return ch.function(current.pivot, start.pivot, time, life, ch.ease, ch.a, ch.b);
        case kRotation:
            return ch.function(&current.rotation, &start.rotation, time, life, ch.ease, ch.a, ch.b);
        case kColour: {
            if (!ch.is_set()) return true;
            const uint32_t s = start.colour;
            const float in[4] = {static_cast<float>((s >> 16) & 0xFF) / 255.0f,
                                 static_cast<float>((s >> 8) & 0xFF) / 255.0f,
                                 static_cast<float>(s & 0xFF) / 255.0f, static_cast<float>(s >> 24) / 255.0f};
            float out[4] = {in[0], in[1], in[2], in[3]};
            const bool keep = ch.function(out, in, time, life, ch.ease, ch.a, ch.b);
            current.colour = ColorToARGB(out[0], out[1], out[2], out[3]);
            return keep;
        }
        case kAlpha: {
            if (!ch.is_set()) return true;
            float out = base_alpha;
            const bool keep = ch.function(&out, &base_alpha, time, life, ch.ease, ch.a, ch.b);
            const uint32_t alpha = ColorToARGB(0, 0, 0, out) >> 24;
            // Replaces only the top byte. Alpha comes after colour in the channel order, so it
            // overrides the alpha that a colour channel has just written.
            current.colour = (current.colour & 0xFFFFFF) | (alpha << 24);
            return keep;
        }
        default:
            return ch.function(current.uv, start.uv, time, life, ch.ease, ch.a, ch.b);
    }
}

// Ignores the step: the caller advances `time` beforehand. Past its life a billboard goes on only
// through channels whose linger bit is set, and each bit is cleared once its channel returns
// false. Size is channel 1, for example, so its bit is 1 << 2 = 4. With no bits left the billboard
// ends.
bool CBillboard::Update(double) {
    if (time < life) {
        for (int c = 0; c < kChannelCount; ++c) RunChannel(c);
        return true;
    }
    if (linger_mask == 0) return false;
    for (int c = 0; c < kChannelCount; ++c) {
        const uint32_t bit = 1u << (c + 1);
        if (!(linger_mask & bit)) continue;
        if (!RunChannel(c)) linger_mask &= ~bit;
    }
    return linger_mask != 0;
}

void CBillboard::TextureUv(float out[4]) const {
    std::memcpy(out, current.uv, sizeof current.uv);
    // An image 100 wide in a texture 128 wide turns u = 1 into 0.78125. Without a texture the
    // coordinates stay as they are.
    if (D3DTexture* t = texture.get(); t && t->width && t->height) {
        // Only the used part of a padded texture holds the image.
        const float su = static_cast<float>(t->content_width) / static_cast<float>(t->width);
        const float sv = static_cast<float>(t->content_height) / static_cast<float>(t->height);
        out[0] *= su;
        out[2] *= su;
        out[1] *= sv;
        out[3] *= sv;
    }
}

uint32_t CBillboard::VertexColour(uint32_t argb) const {
    return layer == 6 ? PremultiplyAlpha(argb) : argb;
}

int32_t CBillboard::WriteScreenCorners(void* destination, float cx, float cy, float depth, float rhw,
                                       float sx, float sy, uint32_t specular) const {
    const uint32_t diffuse = VertexColour(current.colour);
    // The pivot shifts the quad around its centre point: 0 gives −sx to sx, while 1 gives −2·sx to
    // 0, putting the point on the right edge. Rotation then turns the corners about that same
    // point, not about the quad's middle.
    const float left = -(1 + current.pivot[0]) * sx, right = (1 - current.pivot[0]) * sx;
    const float top = -(1 + current.pivot[1]) * sy, bottom = (1 - current.pivot[1]) * sy;
    float uv[4];
    TextureUv(uv);
    // The order top left, top right, bottom left, bottom right suits both the strip in
    // DrawImmediate and the shared index table.
    const float ox[4] = {left, right, left, right}, oy[4] = {top, top, bottom, bottom};
    const float us[4] = {uv[0], uv[2], uv[0], uv[2]}, vs[4] = {uv[1], uv[1], uv[3], uv[3]};
    const bool rotated = current.rotation != 0;
    const float c = rotated ? std::cos(current.rotation) : 1.0f,
                s = rotated ? std::sin(current.rotation) : 0.0f;
    auto* out = static_cast<EffectScreenVertex*>(destination);
    for (int i = 0; i < 4; ++i) {
        const float dx = rotated ? c * ox[i] - s * oy[i] : ox[i];
        const float dy = rotated ? s * ox[i] + c * oy[i] : oy[i];
        out[i] = {cx + dx, cy + dy, depth, rhw, diffuse, specular, us[i], vs[i]};
    }
    return 4;
}

int32_t CBillboard::WriteVertices(void* destination) {
    const EffectView& view = TheEffectView();
    platform::d3d::Vector4 p;
    const platform::d3d::Vector3 at{current.position[0], current.position[1], current.position[2]};
    platform::d3d::Vec3Transform(&p, at, view.view_projection);
    // Only the centre is tested, so the whole quad goes when its centre lies in front of the near
    // plane.
    if (p.z < 0) return 0;
    const uint32_t specular = view.fog.captured ? EffectView::FogFactor(p.w, 0) : 0;
    const float rhw = 1.0f / p.w;
    const float cx = (p.x * rhw + view.offset_x) * view.half_width;
    const float cy = (view.offset_y - p.y * rhw) * view.half_height;
    // Dividing by w gives perspective: at twice the w a billboard covers half as many pixels each
    // way.
    const float sx = view.projection_scale * current.size[0] * rhw;
    const float sy = view.projection_scale * current.size[1] * rhw;
    return WriteScreenCorners(destination, cx, cy, p.z * rhw, rhw, sx, sy, specular);
}

bool CBillboard::DrawImmediate() {
    // Room for four vertices of at most 32 bytes, a limit that overrides of WriteVertices and
    // GetStride have to respect.
    alignas(16) uint8_t vertices[4 * 32];
    if (texture.missing || WriteVertices(vertices) == 0) return false;
    IEffectDevice& device = EffectDevice();
    device.SetFVF(GetFVF());
    SetEffectTexture(texture.get());
    device.DrawPrimitiveUP(platform::d3d::Primitive::TriangleStrip, 2, vertices,
                           static_cast<uint32_t>(GetStride()));
    return true;
}

// Takes the position as lying in the rectangle's own plane with y pointing up, without projection,
// and ignores rotation. With y = 10, half height 2 and pivot 0, top is 12 and bottom is 8.
void CBillboard::GetScreenRect(ScreenRect* out) const {
    const float x = current.position[0], y = current.position[1];
    const float w = current.size[0], h = current.size[1];
    out->left = x - (1 + current.pivot[0]) * w;
    out->top = y + (1 + current.pivot[1]) * h;
    out->right = x + (1 - current.pivot[0]) * w;
    out->bottom = y - (1 - current.pivot[1]) * h;
}

// ---- batcher ---------------------------------------------------------------------------------

CVertexMgr::CVertexMgr(int32_t layer) : CEffect(layer, kGroupAlways, 0xFFFFFFFFu, 0.0, 5), layer_(layer) {
    if (layer >= 0 && layer < kLayerCount) g_by_layer[layer] = this;
    FillQuadIndices();
}

CVertexMgr::~CVertexMgr() {
    // Owners may still hold these billboards, so they are marked as free and can be added to a
    // later batcher.
    for (auto& p : list_) {
        if (!p) continue;
        p->flags &= ~CBillboard::kHeld;
        p->index = -1;
    }
    list_.clear();
    // Cleared only if the entry is still this batcher, so that a newer one for the same layer
    // stays registered.
    if (layer_ >= 0 && layer_ < kLayerCount && g_by_layer[layer_] == this) g_by_layer[layer_] = nullptr;
}

CVertexMgr* CVertexMgr::ForLayer(int32_t layer) {
    return layer >= 0 && layer < kLayerCount ? g_by_layer[layer] : nullptr;
}

std::shared_ptr<CBillboard> CVertexMgr::AddPrimitive(std::shared_ptr<CBillboard> primitive) {
    if (!primitive) return nullptr;
    const int32_t layer = primitive->layer;
    if (layer < 0 || layer >= kLayerCount) return primitive;  // no batcher draws such a layer
    CVertexMgr* mgr = ForLayer(layer);
    if (!mgr) mgr = NewEffect<CVertexMgr>(layer).get();  // the effect list holds it
    // Adding a billboard twice is harmless: it keeps its one slot.
    if (primitive->flags & CBillboard::kHeld) return primitive;
    int32_t at;
    // Freed slots are reused and the others never move, so each `index` stays valid. Drawing
    // follows slot order, so a new billboard in a reused slot can be drawn before older ones.
    if (mgr->free_.empty()) {
        at = static_cast<int32_t>(mgr->list_.size());
        mgr->list_.push_back(primitive);
    } else {
        at = mgr->free_.back();
        mgr->free_.pop_back();
        mgr->list_[static_cast<size_t>(at)] = primitive;
    }
    primitive->flags |= CBillboard::kHeld;
    primitive->index = at;
    ++mgr->held_;
    return primitive;
}

void CVertexMgr::Remove(size_t slot) {
    // The local pointer keeps the billboard alive while its flags are written, even if the list
    // held the last reference. The slot has to be occupied.
    std::shared_ptr<CBillboard> p = std::move(list_[slot]);
    list_[slot].reset();
    free_.push_back(static_cast<int32_t>(slot));
    --held_;
    p->flags &= ~CBillboard::kHeld;
    p->index = -1;
    if (p->flags & CBillboard::kKeptByOwner) p->flags |= CBillboard::kStarted;
}

bool CVertexMgr::Update(double dt) {
    for (size_t i = 0; i < list_.size(); ++i) {
        CBillboard* p = list_[i].get();
        if (!p) continue;
        double t = dt * p->speed;
        // A negative time is a start delay, and it runs down even while the billboard's group is
        // paused.
        if (p->time < 0) {
            p->time += t;
            if (p->time < 0) continue;
        }
        // The first step adds no time, so a new billboard is set up before it starts to age. A
        // paused group also gets a zero step: its channels still run, but at a frozen time.
        if (!(p->flags & CBillboard::kStarted) || !(p->group_mask & EffectRunMask)) t = 0;
        p->time += t;
        if (p->Update(t))
            p->flags |= CBillboard::kStarted;
        else
            Remove(i);
    }
    return held_ > 0;
}

// Draws what has been gathered with the stored batch settings, so it has to run before those
// change. Four vertices make two triangles, hence count / 2: a full array of 1024 gives 512.
void CVertexMgr::Flush() {
    IEffectDevice& device = EffectDevice();
    device.SetFVF(batch_fvf_);
    SetEffectTexture(batch_texture_);
    device.SetRenderState(platform::d3d::rs::kZEnable, batch_depth_ ? 1 : 0);
    device.DrawIndexedPrimitiveUP(platform::d3d::Primitive::TriangleList, 0, g_batch_count, g_batch_count / 2,
                                  g_quad_indices, platform::d3d::Format::Index16, g_batch_vertices,
                                  static_cast<uint32_t>(batch_stride_));
    g_batch_count = 0;
}

bool CVertexMgr::Draw() {
    if (held_ == 0) return false;
    namespace d = platform::d3d;
    SamplerStateGuard address_u(d::ss::kAddressU, d::address::kWrap);
    SamplerStateGuard address_v(d::ss::kAddressV, d::address::kWrap);
    RenderStateGuard z(d::rs::kZEnable, 0);
    RenderStateGuard lighting(d::rs::kLighting, 0);
    // World-space vertices already hold world positions, so the world matrix must not move them
    // again.
    EffectDevice().SetTransform(d::ts::kWorld, d::Matrix::Identity());
    g_batch_count = 0;
    size_t first = 0;
    // A billboard whose picture is missing runs its life but is never drawn.
    const auto drawn = [](const std::shared_ptr<CBillboard>& p) {
        return p && (p->layer_mask & EffectPassMask) && !p->texture.missing;
    };
    while (first < list_.size() && !drawn(list_[first])) ++first;
    if (first == list_.size()) return held_ > 0;
    {
        const CBillboard& p = *list_[first];
        batch_texture_ = p.texture.get();
        batch_depth_ = p.depth_test;
        batch_fvf_ = p.GetFVF();
        batch_stride_ = p.GetStride();
    }
    for (size_t i = first; i < list_.size(); ++i) {
        std::shared_ptr<CBillboard> p = list_[i];
        if (!drawn(p) || p->time < 0) continue;
        // A billboard added since the last Update gets its channels run here; otherwise its first
        // frame would show the raw start state.
        if (!(p->flags & CBillboard::kStarted)) {
            if (!p->Update(0)) {
                Remove(i);
                continue;
            }
            p->flags |= CBillboard::kStarted;
        }
        const uint32_t fvf = p->GetFVF();
        const int32_t stride = p->GetStride();
        // The stored settings still describe the vertices already written, so the flush comes
        // before they are replaced. After 256 quads the count is 1024, and the next quad starts a
        // new batch.
        if (p->texture.get() != batch_texture_ || p->depth_test != batch_depth_ || fvf != batch_fvf_ ||
            g_batch_count + 4 > kBatchVertexLimit) {
            if (g_batch_count) Flush();
            batch_texture_ = p->texture.get();
            batch_depth_ = p->depth_test;
            batch_fvf_ = fvf;
            batch_stride_ = stride;
        }
        // One batch has one stride, so stride times count is the next free byte. A billboard that
        // writes nothing leaves the count alone, and the next one uses the same place.
        g_batch_count +=
            static_cast<uint32_t>(p->WriteVertices(g_batch_vertices + size_t(stride) * g_batch_count));
    }
    if (g_batch_count) Flush();
    batch_texture_ = nullptr;
    return held_ > 0;
}

std::shared_ptr<CBillboard> AddPrimitiveWithTexture(const char* texture_name,
                                                    std::shared_ptr<CBillboard> primitive) {
    // The batcher shares this same object, so a texture loaded after the add still reaches the
    // draw. A null primitive passes through and loads nothing.
    CVertexMgr::AddPrimitive(primitive);
    if (primitive) LoadEffectTexture(primitive->texture, texture_name);
    return primitive;
}
