// The corners of a screen-space textured quad, for drawers that send many quads in
// one draw and must place them exactly where D3DTexture::DrawRectF places one.
#pragma once

#include <cstdint>

class D3DTexture;
struct RectF;

// A pre-transformed, coloured, textured vertex.
struct TexturedScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};

// The four corners, in a triangle strip's order, of the quad over `dest` (pixels)
// showing `source` (image pixels; null: the whole texture), rotated by `angle`
// radians about the destination's centre: those D3DTexture::DrawRectF draws.
void ScreenQuadOfRect(const D3DTexture* texture, const RectF& dest, const RectF* source, uint32_t argb,
                      float angle, TexturedScreenVertex out[4]);
