// Billboard variants: free triangles, world quads, screen planes, after-images and
// sprite sheets.
//
// Each variant is a `CBillboard` that the per-layer batcher steps and draws like any
// other: it keeps the billboard's fields, channels, life and linger rules and writes
// exactly four vertices (or none behind the camera), so that the shared quad index
// list stays valid. A triangle writes its third vertex twice (a second triangle of no
// area). World quads (`CPrimitive`, `CPRSprite`) write world-space vertices that the
// device transforms and fogs; the others write screen pixels.
//
// The turning helpers here are shared with the 3D effect models: "turning a onto t" is
// the rotation about a × t that takes direction a onto direction t, with fixed fallback
// axes when the two are parallel.
#pragma once

#include <cstdint>

#include "effects/runtime/billboard.h"
#include "platform/d3d/math.h"

// ---- turning helpers ------------------------------------------------------------------
// The rotation that turns a onto t (a turned by π about a fallback axis when a and t
// point opposite ways; none when they agree).
void TurnOnto(d3d::Matrix* out, const d3d::Vector3& a, const d3d::Vector3& t);
// Spin by `angle` about y and then turn y onto `axis` (align), or spin about `axis`.
void SpinAboutAxis(d3d::Matrix* out, float angle, bool align, const d3d::Vector3& axis);
// R1 turns a onto t1; R2 turns (b turned by R1) onto t2; out = R1 × R2.
void BuildAlignMatrix(d3d::Matrix* out, const d3d::Vector3& a, const d3d::Vector3& b, const d3d::Vector3& t1,
                      const d3d::Vector3& t2);
// v without its part along n, normalised; falls back to (0, 1, 0) and then (0, 0, 1) when
// nothing is left.
void OrthonormalizeAgainst(d3d::Vector3* out, const d3d::Vector3& n, const d3d::Vector3& v);

// ---- sprite sheets ---------------------------------------------------------------------
struct SpriteSheet {
    static constexpr int32_t kLoop = 1, kHoldLast = 2;

    int32_t end_mode = 0;                   // past the end: 1 loop, 2 hold the last frame, else the first
    double duration = 1;                    // seconds for one run
    float cell_width = 1, cell_height = 1;  // one cell in image UV units
    int32_t columns = 1;
    int32_t rows = 1;  // not used by the lookup
    int32_t frames = 1;
    int32_t first_frame = 0;   // cell index of frame 0
    EaseFn ease = EaseLinear;  // elapsed / duration -> progress

    // The frame shown at a time (the last frame shows twice as long as the others).
    int32_t Frame(double time) const;
    // The UV rectangle (left u, top v, right u, bottom v) of that frame's cell.
    void FrameUV(double time, float out[4]) const;
};

// ---- variants -----------------------------------------------------------------------------
// A free triangle in the world, placed at the current position and turned by the
// rotation about its axis. Made by the mesh shatter.
class CTriangle : public CBillboard {
public:
    CTriangle(double life, const BillboardDesc& desc, int32_t layer) : CBillboard(life, desc, layer) {}

    bool DrawImmediate() override;
    int32_t WriteVertices(void* destination) override;

    d3d::Vector3 local[3];       // vertices about the position
    float uv_offset[3][2] = {};  // added to the current left u, top v
    uint32_t vertex_colour[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    bool align = false;  // spin about y, then turn y onto the axis
    d3d::Vector3 axis{0, 1, 0};
};

// A quad lying in the world: in the XZ plane, placed along its up vector (align flag),
// turned about it, or turned to face the camera with its height along up.
class CPrimitive : public CBillboard {
public:
    CPrimitive(const BillboardDesc& desc, int32_t layer, bool align, const d3d::Vector3& up, double life);

    int32_t WriteVertices(void* destination) override;
    uint32_t GetFVF() const override { return kFvfWorld; }
    int32_t GetStride() const override { return 28; }

    d3d::Vector3 up;
    bool align = false;
    bool face_camera = false;

protected:
    // The placement of the quad's local corners.
    void Placement(d3d::Matrix* out) const;
};

// A flat quad on the screen: position in pixels (z the depth), size in pixels.
class C2DPlane : public CBillboard {
public:
    using CBillboard::CBillboard;
    int32_t WriteVertices(void* destination) override;
};

// A billboard that leaves a still copy of itself every interval.
class CBBAfter : public CBillboard {
public:
    CBBAfter(const BillboardDesc& desc, int32_t layer, double life);

    bool Update(double dt) override;
    // Hands a plain billboard copy of the current state to the batcher: it lives the
    // after-image life, stays where it was made and runs its other channels anew.
    virtual bool SpawnAfterImage();

    double interval = 0.1;
    double after_life = 0;
};

// A screen billboard playing a sprite sheet: its UV rectangle is taken as a part of the
// current cell.
class CBBSprite : public CBillboard {
public:
    CBBSprite(double life, const BillboardDesc& desc, int32_t layer, const SpriteSheet& sheet)
        : CBillboard(life, desc, layer), sheet(sheet) {}
    bool Update(double dt) override;

    SpriteSheet sheet;
};

// A world quad playing a sprite sheet.
class CPRSprite : public CPrimitive {
public:
    CPRSprite(const BillboardDesc& desc, int32_t layer, bool align, const d3d::Vector3& up, double life,
              const SpriteSheet& sheet)
        : CPrimitive(desc, layer, align, up, life), sheet(sheet) {}
    bool Update(double dt) override;

    SpriteSheet sheet;
};
