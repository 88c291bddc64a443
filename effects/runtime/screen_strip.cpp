/*
 * Projects a line of world points to pixels, widens it into vertex pairs and draws the pairs as
 * triangle strips. The constructor fills the points of one static scratch, `WidePair` and
 * `PinchedPair` write two vertices per slot, and `DrawRun` sends the slots from 0 on. A second
 * `ScreenStrip` overwrites the points of the first, so finish one ribbon before making the next.
 */
#include "effects/runtime/screen_strip.h"

#include <algorithm>

#include "effects/runtime/effect_device.h"
#include "effects/runtime/effect_view.h"
#include "olib/log.h"

namespace {

namespace d3d = platform::d3d;

struct StripScratch {
    StripPoint points[kStripMaxPoints];
    EffectScreenVertex vertices[2 * kStripMaxPoints];
};

StripScratch& Scratch() {
    static StripScratch scratch;
    return scratch;
}

// The effect view's projection scale, evaluated from what the device holds now.
float CurrentPixelScale() {
    IEffectDevice& device = EffectDevice();
    d3d::Viewport vp;
    if (device.GetViewport(&vp) != S_OK) return 0;
    return EffectProjectionScale(device.Camera().projection, static_cast<float>(vp.width) * 0.5f);
}

}  // namespace

ScreenStrip::ScreenStrip(const d3d::Vector3* points, int32_t count)
    : count_(std::clamp(count, 0, kStripMaxPoints)), pixel_scale_(CurrentPixelScale()) {
    const EffectView& view = TheEffectView();
    StripPoint* out = Scratch().points;
    for (int32_t i = 0; i < count_; ++i) {
        d3d::Vector4 p;
        d3d::Vec3Transform(&p, points[i], view.view_projection);
        StripPoint& s = out[i];
        // Clipped points are written as well, but their 1 / w can be negative or infinite, so test
        // `clipped` before using the rest.
        s.clipped = p.z < 0;
        s.w = p.w;
        s.rhw = 1.0f / p.w;
        s.z = p.z * s.rhw;
        s.x = (p.x * s.rhw + view.offset_x) * view.half_width;
        s.y = (view.offset_y - p.y * s.rhw) * view.half_height;
    }
}

const StripPoint& ScreenStrip::point(int32_t i) const {
    return Scratch().points[i];
}

uint32_t ScreenStrip::Specular(int32_t i) const {
    return TheEffectView().fog.captured ? EffectView::FogFactor(point(i).w, 0) : 0;
}

void ScreenStrip::WidePair(int32_t i, int32_t last, int32_t slot, float half_px, uint32_t colour,
                           uint32_t specular, float u0, float u1, float v) {
    const StripPoint* p = Scratch().points;
    // At either end the missing neighbour is replaced by the point itself, leaving a one-sided
    // direction.
    const StripPoint& a = p[std::max(i - 1, 0)];
    const StripPoint& b = p[std::min(i + 1, last)];
    d3d::Vector3 d;
    d3d::Vec3Normalize(&d, d3d::Vector3{b.x - a.x, b.y - a.y, b.z - a.z});
    const StripPoint& s = p[i];
    // Dividing by depth makes the ribbon thinner with distance: `half_px` 30 at w 10 gives 3
    // pixels to each side. For a ribbon running right, vertex A lands at y + 3 and B at y - 3.
    const float h = s.rhw * half_px;
    EffectScreenVertex* out = Scratch().vertices + 2 * slot;
    out[0] = {s.x - h * d.y, s.y + h * d.x, s.z, s.rhw, colour, specular, u0, v};
    out[1] = {s.x + h * d.y, s.y - h * d.x, s.z, s.rhw, colour, specular, u1, v};
}

void ScreenStrip::PinchedPair(int32_t i, int32_t slot, uint32_t colour, uint32_t specular, float u, float v) {
    const StripPoint& s = Scratch().points[i];
    EffectScreenVertex* out = Scratch().vertices + 2 * slot;
    // Two equal vertices give the strip zero width here, so it tapers to a point.
    out[0] = out[1] = {s.x, s.y, s.z, s.rhw, colour, specular, u, v};
}

void ScreenStrip::DrawRun(int32_t length) {
    if (length < 2) return;
    EffectDevice().DrawPrimitiveUP(d3d::Primitive::TriangleStrip, static_cast<uint32_t>(2 * length - 2),
                                   Scratch().vertices, sizeof(EffectScreenVertex));
}

void SetStripTexture(D3DTexture* texture) {
    IEffectDevice& device = EffectDevice();
    const HRESULT r = device.SetTexture(0, texture);
    if (r != S_OK) WriteLogLine("%s: %s", "D3D_SetTexture", HResultText(r));
    device.SetFVF(CBillboard::kFvfScreen);
}
