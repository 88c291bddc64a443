// The drawing of one title item and the textured quad it is drawn with.
#include "system/title/title_drawing.h"

#include <algorithm>
#include <cmath>

#include "graphics/d3d_app.h"
#include "graphics/d3d_texture.h"
#include "graphics/settings.h"
#include "menu/settings.h"
#include "system/title/title_curves.h"

namespace quenlow::system::title {

namespace title_drawing_local {

// Draws a title item as screen-space quads through the shared Direct3D device. CTitleItem::Draw
// asks ApplyTitleTracks for the item's offset, scale, angle and colour factors, turns the factors
// into bytes with TitleColourByte, and hands rectangles and colours to DrawTexturedQuad. Shadow,
// picture and overlay are drawn in that order, so later ones cover earlier ones. The blend factors
// are device state that outlives a call: a step that changes them puts source-alpha blending back
// before the next draw.
constexpr float kTurn = 6.2831855f;

// The member order and the 28-byte size must match the vertex format set in DrawTexturedQuad:
// position with rhw, then diffuse colour, then one texture coordinate pair.
struct quad_vertex_t {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};

void SetBlend(uint32_t source, uint32_t destination) {
    if (d3d::Device* device = D3DDevice()) {
        device->SetRenderState(d3d::rs::kSrcBlend, source);
        device->SetRenderState(d3d::rs::kDestBlend, destination);
    }
}

// Does no masking: a part above 255 would spill into its neighbour, so callers pass bytes from
// TitleColourByte or constants.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

}  // namespace title_drawing_local

uint32_t TitleColourByte(float factor) {
    // NaN becomes 0 first, because std::clamp would let it through and converting it to an integer
    // is undefined. A factor of 0.5 gives 127.5 + 0.5 = 128.
    const float f = std::clamp(std::isnan(factor) ? 0.0f : factor, 0.0f, 1.0f);
    return static_cast<uint32_t>(f * 255.0f + 0.5f);
}

track_values_t ApplyTitleTracks(const std::vector<CTitleTrack>& tracks, int32_t state) {
    track_values_t v;
    // States 0 and 1 share mask bit 1; state 2 has bit 2 to itself.
    const uint32_t mask = state == 2 ? 2u : 1u;
    int32_t skipping = 0;  // the type of the track applied last, until another type comes
    for (const CTitleTrack& t : tracks) {
        // Of consecutive tracks of one type, those after the first one applied are skipped. Move,
        // move, scale, move applies the first, third and fourth, and the last move overwrites the
        // first one's offset.
        if (t.type != skipping) skipping = 0;
        if (t.type == skipping) continue;
        // A track of an unknown type or curve has no effect.
        if (t.duration == 0.0f || (t.state_mask & mask) == 0 || t.type < CTitleTrack::kMove ||
            t.type > CTitleTrack::kNone || !IsTitleCurve(t.curve))
            continue;
        // The clamp holds the seconds, not the progress: a track longer than one
        // second stops rising after its first second.
        const double p = std::clamp(static_cast<double>(t.elapsed) - t.start, 0.0, 1.0) / t.duration;
        // With p = 0.25, a reversed track is read at 0.75, while a reversed rotation is read at
        // -0.25.
        const double at = t.reverse != 0 ? (t.type == CTitleTrack::kRotate ? -p : 1.0 - p) : p;
        const float f = TitleCurve(t.curve, at);
        switch (t.type) {
            case CTitleTrack::kMove:
                v.dx = t.a * f, v.dy = t.b * f;
                break;
            case CTitleTrack::kScale:
                // Blends from the neutral 1 towards the track's value: a = 3 with f = 0.5 gives a
                // scale of 2. The colour factors below work the same way.
                v.sx = 1.0f + (t.a - 1.0f) * f, v.sy = 1.0f + (t.b - 1.0f) * f;
                break;
            case CTitleTrack::kRotate: {
                // Counts from one full turn: a = 1 with f = 0.25 gives 1.25 turns, which looks
                // like a quarter turn on screen.
                const float turns = 1.0f + t.a * f;
                v.angle = turns != 0.0f ? turns * title_drawing_local::kTurn : 0.0f;
                break;
            }
            case CTitleTrack::kColour:
                v.red = 1.0f + (t.a - 1.0f) * f;
                v.green = 1.0f + (t.b - 1.0f) * f;
                v.blue = 1.0f + (t.c - 1.0f) * f;
                v.alpha = 1.0f + (t.d - 1.0f) * f;
                break;
            default:
                break;
        }
        skipping = t.type;
    }
    return v;
}

void DrawTexturedQuad(D3DTexture* texture, const title_rectf_t& dest, const title_rect_t* source,
                      uint32_t colour, float sx, float sy, float angle) {
    d3d::Device* device = D3DDevice();
    if (!device) return;
    float uL = 0.0f, vT = 0.0f, uR = 1.0f, vB = 1.0f;
    // An empty texture size would divide by zero, so the quad then keeps the full 0 to 1 range.
    // Otherwise left = 64 in a texture 256 wide gives uL = 0.25.
    if (texture && source && texture->width > 0 && texture->height > 0) {
        const float w = static_cast<float>(texture->width), h = static_cast<float>(texture->height);
        uL = static_cast<float>(source->left) / w;
        vT = static_cast<float>(source->top) / h;
        uR = static_cast<float>(source->right) / w;
        vB = static_cast<float>(source->bottom) / h;
    }
    float x[4], y[4];
    // The plain case skips the trigonometry, so edges stay exactly where the rectangle puts them.
    // Direct3D 9 has pixel centres at whole coordinates; the half-pixel shift lines texels up with
    // pixels.
    if (sx == 1.0f && sy == 1.0f && angle == 0.0f) {
        x[0] = x[2] = dest.left - 0.5f;
        x[1] = x[3] = dest.right - 0.5f;
        y[0] = y[1] = dest.top - 0.5f;
        y[2] = y[3] = dest.bottom - 0.5f;
    } else {
        const float hx = (dest.right - dest.left) * 0.5f * sx, hy = (dest.bottom - dest.top) * 0.5f * sy;
        const float cx = (dest.left + dest.right) * 0.5f - 0.5f, cy = (dest.top + dest.bottom) * 0.5f - 0.5f;
        const float c = std::cos(angle), s = std::sin(angle);
        // Corner offsets from the centre in strip order: top left, top right, bottom left, bottom
        // right. The u and v arrays below must keep this order.
        const float ex[4] = {-hx, hx, -hx, hx}, ey[4] = {-hy, -hy, hy, hy};
        for (int i = 0; i < 4; ++i) {
            // Screen y grows downwards, so a positive angle turns the quad clockwise.
            x[i] = cx + ex[i] * c - ey[i] * s;
            y[i] = cy + ex[i] * s + ey[i] * c;
        }
    }
    const float u[4] = {uL, uR, uL, uR}, v[4] = {vT, vT, vB, vB};
    title_drawing_local::quad_vertex_t vertices[4];
    for (int i = 0; i < 4; ++i) vertices[i] = {x[i], y[i], 0.0f, 1.0f, colour, u[i], v[i]};
    // Null is bound as well, so a texture left from an earlier draw cannot show on an untextured
    // quad. A failure is logged and drawing goes on.
    const HRESULT r = device->SetTexture(0, texture ? texture->texture : nullptr);
    if (d3d::Failed(r)) LogGraphicsFailure("D3D_SetTexture", r);
    device->SetFVF(d3d::fvf::kXyzRhw | d3d::fvf::kDiffuse | d3d::fvf::Tex(1));
    device->DrawPrimitiveUP(d3d::Primitive::TriangleStrip, 2, vertices, sizeof vertices[0]);
}

void CTitleItem::Draw(int32_t state, int32_t pulse) {
    using title_drawing_local::Argb;
    using title_drawing_local::SetBlend;
    if (state < 0 || state > 2) return;
    const size_t k = static_cast<size_t>(state);
    D3DTexture* picture = pictures[k].get();
    if (!picture) return;
    static const std::vector<CTitleTrack> kNoTracks;
    const track_values_t t = ApplyTitleTracks(tracks ? *tracks : kNoTracks, state);
    const float scale = graphic::settings::screen_scale;
    // Track offsets are multiplied by the screen scale, the item's rectangle is not: dx = 10 at
    // scale 1.5 moves both side edges by 15 pixels and keeps the width.
    const title_rectf_t dest{
        static_cast<float>(screen.left) + t.dx * scale, static_cast<float>(screen.top) + t.dy * scale,
        static_cast<float>(screen.right) + t.dx * scale, static_cast<float>(screen.bottom) + t.dy * scale};
    if (flags & kItemShadow) {
        const int32_t d = static_cast<int32_t>(6.0f * scale);
        if (d > 0) {
            // Two strips that darken what lies below them, right of and below the item.
            const float fd = static_cast<float>(d);
            // With these blend factors the result is the target times this colour, so 0.625 turns
            // a target value of 200 into about 125. The alpha byte does not affect the colour.
            const uint32_t shade = Argb(TitleColourByte(t.alpha), TitleColourByte(0.625f * t.red),
                                        TitleColourByte(0.625f * t.green), TitleColourByte(0.625f * t.blue));
            SetBlend(d3d::blend::kZero, d3d::blend::kSrcColor);
            // This strip stops at the item's bottom edge and the next one takes the corner; if
            // they overlapped, the corner would be darkened twice.
            DrawTexturedQuad(nullptr, {dest.right, dest.top + fd, dest.right + fd, dest.bottom}, nullptr,
                             shade, 1.0f, 1.0f, 0.0f);
            DrawTexturedQuad(nullptr, {dest.left + fd, dest.bottom, dest.right + fd, dest.bottom + fd},
                             nullptr, shade, 1.0f, 1.0f, 0.0f);
            SetBlend(d3d::blend::kSrcAlpha, d3d::blend::kInvSrcAlpha);
        }
    }
    const float dim = state == 0 && (flags & kItemDimNormal) ? 0.5f : 1.0f;
    const uint32_t colour = Argb(TitleColourByte(t.alpha), TitleColourByte(t.red * dim),
                                 TitleColourByte(t.green * dim), TitleColourByte(t.blue * dim));
    DrawTexturedQuad(picture, dest, &sources[k], colour, t.sx, t.sy, t.angle);
    if ((flags & kItemHoverOverlay) && state != 0) {
        // Blended additively with pulse as its strength: pulse 128 at full alpha adds about half
        // of the blue. Values outside 0 to 255 are clamped by TitleColourByte.
        const uint32_t glow = Argb(TitleColourByte(static_cast<float>(pulse) / 255.0f * t.alpha), 0, 0,
                                   TitleColourByte(0.625f * t.blue));
        SetBlend(d3d::blend::kSrcAlpha, d3d::blend::kOne);
        DrawTexturedQuad(nullptr, dest, nullptr, glow, 1.0f, 1.0f, 0.0f);
        SetBlend(d3d::blend::kSrcAlpha, d3d::blend::kInvSrcAlpha);
    }
    if (state != 1 || extras_index == -1) return;
    const std::vector<std::string>& texts = TitleBalloonTexts();
    if (texts.empty()) return;
    // An index outside the list yields "*", which the test below treats as no balloon.
    const std::string text = extras_index >= 0 && static_cast<size_t>(extras_index) < texts.size()
                                 ? texts[static_cast<size_t>(extras_index)]
                                 : std::string("*");
    const double clock = g_title_state ? g_title_state->clock : 0.0;
    // The clock is in seconds and is compared in milliseconds, so 0.75 counts as 750. An existing
    // balloon is kept, so repeated draws do not create another.
    if (g_title_help_balloon || static_cast<int64_t>(clock * 1000.0) < menu2::settings::balloon_time ||
        (!text.empty() && text[0] == '*'))
        return;
    g_title_help_balloon =
        CBalloon::CreateText(SaturateToInt32((static_cast<double>(dest.left) + dest.right) * 0.5),
                             SaturateToInt32(dest.top), text.c_str());
}

}  // namespace quenlow::system::title
