// Billboards and the per-layer vertex batcher.
//
// Most of what an effect shows is a cloud of short-lived textured quads. An effect
// makes a `CBillboard`, describes its start state, sets its channels and hands it to
// the batcher of its layer with `CVertexMgr::AddPrimitive`. From then on the batcher
// steps it every frame, runs its channels and, when its layer's pass draws, writes
// its four vertices into one shared array, up to 256 quads a draw call; a batch breaks
// where the texture, depth test or vertex format changes. A finished billboard is
// dropped by its batcher, unless its owner marked it kept and holds it.
//
// A layer's batcher is an effect (category = layer, every run group, every layer
// mask): it lives while it holds a billboard, the effect list drops it the frame it
// holds none, and the next add makes a new one. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/runtime/easing.h"
#include "effects/runtime/effect.h"
#include "effects/runtime/effect_texture.h"
#include "graphics/d3d_texture.h"

struct BillboardDesc {
    float position[3] = {0, 0, 0};
    float size[2] = {0, 0};   // half width, half height
    float pivot[2] = {0, 0};  // where the centre lies in the quad, −1..1 per axis
    float rotation = 0;       // radians about the view axis
    uint32_t colour = 0xFFFFFFFFu;
    float uv[4] = {0, 0, 1, 1};  // left u, top v, right u, bottom v, in image units

    void Set(const platform::d3d::Vector3& at, float half_width, float half_height, uint32_t argb,
             const float uv_rect[4], float angle);
};

// Screen-space vertex (FVF 0x1C4, 32 bytes): the specular alpha is the fog factor.
struct EffectScreenVertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};
static_assert(sizeof(EffectScreenVertex) == 32);

// World-space vertex (FVF 0x1C2, 28 bytes): the device fogs these itself.
struct EffectWorldVertex {
    float x, y, z;
    uint32_t diffuse, specular;
    float u, v;
};
static_assert(sizeof(EffectWorldVertex) == 28);

class CBillboard {
public:
    static constexpr uint32_t kHeld = 1, kStarted = 2, kKeptByOwner = 4;
    enum Channel { kPosition, kSize, kPivot, kRotation, kColour, kAlpha, kUv, kChannelCount };
    static constexpr uint32_t kFvfScreen = 0x1C4, kFvfWorld = 0x1C2;

    CBillboard(double life, const BillboardDesc& desc, int32_t layer);
    virtual ~CBillboard() = default;
    CBillboard(const CBillboard&) = default;
    CBillboard& operator=(const CBillboard&) = delete;

    virtual bool Update(double dt);
    // Draws at once, outside any batch; false when nothing was written.
    virtual bool DrawImmediate();
    // Writes the vertices (4; 0 behind the camera) and returns how many.
    virtual int32_t WriteVertices(void* destination);
    virtual uint32_t GetFVF() const { return kFvfScreen; }
    virtual int32_t GetStride() const { return 32; }
    virtual void GetScreenRect(ScreenRect* out) const;

    // Sets one channel (linger bit of channel c is 1 << (c + 1)).
    void SetChannel(Channel c, ChannelFn function, EaseFn ease, const float* a, const float* b);

    int32_t index = -1;
    int32_t layer = 0;
    BillboardDesc start;
    double life = 0;
    float base_alpha = 1;
    uint32_t flags = 0;
    uint32_t group_mask = CEffect::kGroupWorld;
    uint32_t layer_mask = 1;
    double time = 0;
    double speed = 1.0;
    EffectTexture texture;
    bool depth_test = true;
    BillboardDesc current;
    BillboardChannel channels[kChannelCount];
    uint32_t linger_mask = 0;

protected:
    bool RunChannel(int c);
    // The current UV rectangle in texture units (image / texture size when textured).
    void TextureUv(float out[4]) const;
    // The diffuse colour as written: premultiplied on layer 6.
    uint32_t VertexColour(uint32_t argb) const;
    // Corners A, B, C, D of a screen quad about a centre in pixels: half sizes sx, sy in
    // pixels, offset by the pivot and turned by the current rotation. Returns 4.
    int32_t WriteScreenCorners(void* destination, float cx, float cy, float depth, float rhw, float sx,
                               float sy, uint32_t specular) const;
};

class CVertexMgr : public CEffect {
public:
    explicit CVertexMgr(int32_t layer);
    ~CVertexMgr() override;

    bool Update(double dt) override;
    bool Draw() override;

    // Hands a billboard to the batcher of its layer (made when there is none). Returns it.
    static std::shared_ptr<CBillboard> AddPrimitive(std::shared_ptr<CBillboard> primitive);
    // The batcher of a layer 0..15, or null.
    static CVertexMgr* ForLayer(int32_t layer);

    size_t held() const { return held_; }

private:
    void Remove(size_t slot);
    void Flush();

    std::vector<std::shared_ptr<CBillboard>> list_;
    std::vector<int32_t> free_;
    size_t held_ = 0;
    int32_t layer_;
    // The batch being built.
    uint32_t batch_fvf_ = 0;
    int32_t batch_stride_ = 32;
    bool batch_depth_ = true;
    D3DTexture* batch_texture_ = nullptr;
};

// AddPrimitive, then the named effect texture into the billboard.
std::shared_ptr<CBillboard> AddPrimitiveWithTexture(const char* texture_name,
                                                    std::shared_ptr<CBillboard> primitive);

// Binds a texture to stage 0 (null unbinds); a failure is logged "D3D_SetTexture".
void SetEffectTexture(D3DTexture* texture);

// The batches' vertex array holds 1024 vertices of 32 bytes.
inline constexpr uint32_t kBatchVertexLimit = 1024;
