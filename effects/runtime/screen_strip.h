// Ribbons drawn in screen space: the lightning strip and the beam trail.
//
// A ribbon is a line of world points, projected with the effect view and widened on
// screen across its own direction, so that it keeps its width whichever way it is
// seen. Points nearer than the near plane are not drawn and split the ribbon into
// runs; each run is one triangle strip of pre-transformed vertices (FVF 0x1C4).
//
// Every ribbon draws through one process-wide scratch (no allocation per draw), valid
// only for the draw in progress. Main thread only.
#pragma once

#include <cstdint>

#include "effects/runtime/billboard.h"
#include "platform/d3d/math.h"

class D3DTexture;

struct StripPoint {
    float x = 0, y = 0, z = 0, rhw = 0, w = 0;  // pixels, depth, 1 / w, view distance
    bool clipped = false;                       // nearer than the near plane
};

// The largest ribbon: a full beam trail.
inline constexpr int32_t kStripMaxPoints = 129;

class ScreenStrip {
public:
    // Projects points[0..count) (count at most kStripMaxPoints) with the effect view,
    // and takes the pixel scale afresh from the device's projection and viewport.
    ScreenStrip(const platform::d3d::Vector3* points, int32_t count);

    const StripPoint& point(int32_t i) const;
    // Pixels per world unit at depth 1.
    float pixel_scale() const { return pixel_scale_; }
    // The specular of point i: its fog factor when the view captured fog, else 0.
    uint32_t Specular(int32_t i) const;

    // Writes point i widened to half_px × rhw pixels across the direction from its
    // neighbour before to its neighbour after (both clamped to [0, last]) at run slot
    // `slot`: vertex A with u0, vertex B with u1.
    void WidePair(int32_t i, int32_t last, int32_t slot, float half_px, uint32_t colour, uint32_t specular,
                  float u0, float u1, float v);
    // Writes both vertices of run slot `slot` on point i itself.
    void PinchedPair(int32_t i, int32_t slot, uint32_t colour, uint32_t specular, float u, float v);
    // Draws slots [0, length) as one strip of 2·length − 2 triangles when length ≥ 2.
    void DrawRun(int32_t length);

private:
    int32_t count_ = 0;
    float pixel_scale_ = 0;
};

// Stage 0 takes the texture (none for null); a failure is logged as "D3D_SetTexture".
void SetStripTexture(D3DTexture* texture);
