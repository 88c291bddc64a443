/*
 * Keeps the process-wide snapshot that effects project and fog with, moves the orbit camera, and
 * implements the scoped device-state guards and the colour packing. Refresh works in a fixed
 * order, fog, viewport, camera, because the projection scale is computed from the half width that
 * the viewport step stores. For the orbit camera, Advance writes the current key, Apply turns it
 * into a device view, and ComputeCamera reads that view back into the snapshot. Device state is
 * reached through EffectDevice(), and the snapshot and the camera are single static objects shared
 * by their callers.
 */
#include "effects/runtime/effect_view.h"

#include <cmath>
#include <cstring>

#include "effects/runtime/effect_device.h"

namespace {

// Render states travel as 32-bit words, and the fog floats are stored in them bit for bit:
// 0x3F800000 is 1.0. A numeric cast would give a huge wrong value.
float AsFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

uint8_t ChannelByte(float c) {
    if (!(c > 0)) return 0;  // NaN too
    if (c >= 1) return 255;
    return static_cast<uint8_t>(static_cast<uint32_t>(c * 255.0f));
}

}  // namespace

EffectView& TheEffectView() {
    static EffectView view;
    return view;
}

bool EffectView::CaptureFog() {
    EffectFog& fog = TheEffectView().fog;
    // Cleared before the first read, so that an early return leaves it false. Mode 0 makes
    // FogFactor hand colours back unchanged while fog is off.
    fog.captured = false;
    fog.mode = 0;
    IEffectDevice& device = EffectDevice();
    uint32_t value = 0;
    if (device.GetRenderState(d3d::rs::kFogEnable, &value) != S_OK || !value) return false;
    uint32_t range = 0;
    if (device.GetRenderState(d3d::rs::kRangeFogEnable, &range) != S_OK) return false;
    uint32_t mode = 0;
    // Direct3D computes range-based fog per vertex, so the vertex mode counts when range fog is on
    // and the table mode otherwise.
    if (device.GetRenderState(range == 1 ? d3d::rs::kFogVertexMode : d3d::rs::kFogTableMode, &mode) != S_OK)
        return false;
    fog.mode = mode;
    if (mode == 1 || mode == 2) {
        if (device.GetRenderState(d3d::rs::kFogDensity, &value) != S_OK) return false;
        fog.density_or_start = AsFloat(value);
    } else if (mode == 3) {
        uint32_t end = 0;
        if (device.GetRenderState(d3d::rs::kFogStart, &value) != S_OK ||
            device.GetRenderState(d3d::rs::kFogEnd, &end) != S_OK)
            return false;
        fog.density_or_start = AsFloat(value);
        fog.end = AsFloat(end);
    }
    if (device.GetRenderState(d3d::rs::kFogColor, &fog.colour) != S_OK) return false;
    fog.captured = true;
    return true;
}

// Alpha 255 means no fog and 0 fully fogged. In linear mode with start 10 and end 110, distance 60
// gives (110 - 60) / 100 = 0.5, so alpha is 127. Without a fog mode the colour keeps its own
// alpha.
uint32_t EffectView::FogFactor(float distance, uint32_t colour) {
    const EffectFog& fog = TheEffectView().fog;
    float f;
    switch (fog.mode) {
        case 1:
            f = 1.0f / std::exp(distance * fog.density_or_start);
            break;
        case 2: {
            const float x = distance * fog.density_or_start;
            f = 1.0f / std::exp(x * x);
            break;
        }
        case 3:
            f = (fog.end - distance) / (fog.end - fog.density_or_start);
            break;
        default:
            return colour;
    }
    if (!(f > 0)) f = 0;  // NaN from a zero span counts as fully fogged
    // Points nearer than the linear start come out above 1 and would overflow the alpha byte.
    if (f > 1) f = 1;
    const uint32_t alpha = static_cast<uint32_t>(f * 255.0f);
    return (alpha << 24) | (colour & 0xFFFFFF);
}

void EffectView::ComputeCamera() {
    EffectView& v = TheEffectView();
    const EffectCameraRecord cam = EffectDevice().Camera();
    const d3d::Vector3 fwd = cam.at - cam.eye;
    v.yaw = std::atan2(fwd.x, fwd.z);
    v.distance = d3d::Vec3Length(fwd);
    // Positive pitch looks down: a forward vector straight down gives asin(1), a quarter turn.
    // When eye and target coincide the division is skipped.
    v.pitch = v.distance > 0 ? std::asin(-fwd.y / v.distance) : 0.0f;
    v.roll = 0;
    if (v.distance > 0)
        d3d::Vec3Normalize(&v.forward, fwd);
    else
        v.forward = {0, 0, 1};
    d3d::Vec3Cross(&v.right, cam.up, v.forward);
    v.view_projection = cam.view * cam.projection;
    v.projection_scale = EffectProjectionScale(cam.projection, v.half_width);
}

// Projects the view-space point (1, 1, k), with k chosen to bring the depth term of w to 1, and
// scales its x to pixels. With m[0][0] = 1.5, m[2][3] = 1, the other terms used 0 and a half width
// of 400, the result is 600.
float EffectProjectionScale(const d3d::Matrix& p, float half_width) {
    // Through the projection's w row.
    const float k = p.m[2][3] != 0 ? 1.0f / p.m[2][3] : 0.0f;
    const float x = p.m[0][0] + p.m[1][0] + k * p.m[2][0] + p.m[3][0];
    const float w = p.m[0][3] + p.m[1][3] + k * p.m[2][3] + p.m[3][3];
    return w != 0 ? x / w * half_width : 0.0f;
}

void EffectView::Refresh() {
    CaptureFog();
    EffectView& v = TheEffectView();
    d3d::Viewport vp;
    // When the read fails, the sizes and offsets of the previous refresh stay in use.
    if (EffectDevice().GetViewport(&vp) == S_OK) {
        v.half_width = static_cast<float>(vp.width) * 0.5f;
        v.half_height = static_cast<float>(vp.height) * 0.5f;
        // Measured in half widths, so (clip x + offset_x) * half_width is a screen pixel. A
        // viewport at x 200, 800 wide, gives 1.5, and its left edge -1 lands on pixel 200.
        v.offset_x = v.half_width != 0 ? static_cast<float>(vp.x) / v.half_width + 1 : 1;
        v.offset_y = v.half_height != 0 ? static_cast<float>(vp.y) / v.half_height + 1 : 1;
    }
    ComputeCamera();
}

// ---- camera -----------------------------------------------------------------------------

EffectCamera& EffectCamera::Get() {
    static EffectCamera camera;
    return camera;
}

void EffectCamera::Advance(double dt) {
    if (tween_duration == 0) return;
    tween_elapsed += dt;
    double t = tween_elapsed / tween_duration;
    if (ease) t = ease(t);
    Interpolate(t, &current);
    // t is already eased here, so the tween stops when the curve reaches 1, after the last key has
    // been stored.
    if (t >= 1) tween_duration = 0;
}

namespace {

EffectCameraKey Blend(const EffectCameraKey& a, const EffectCameraKey& b, float s) {
    // Every one of the 13 floats moves linearly.
    static_assert(sizeof(EffectCameraKey) == 13 * sizeof(float));
    float fa[13], fb[13], out[13];
    std::memcpy(fa, &a, sizeof fa);
    std::memcpy(fb, &b, sizeof fb);
    // Angles blend as plain numbers without wrapping: yaw from 3 to -3 turns back through 0.
    for (int i = 0; i < 13; ++i) out[i] = fa[i] + (fb[i] - fa[i]) * s;
    EffectCameraKey k;
    std::memcpy(&k, out, sizeof out);
    return k;
}

}  // namespace

void EffectCamera::Interpolate(double t, EffectCameraKey* out) const {
    if (keys.empty()) return;
    if (t >= 1 || path_duration == 0) {
        *out = keys.back();
        return;
    }
    if (t <= 0 || keys.size() == 1) {
        *out = keys.front();
        return;
    }
    if (keys.size() == 2) {
        *out = Blend(keys[0], keys[1], static_cast<float>(t));
        return;
    }
    // With times 0, 0.25, 1 and t = 0.5 the second span matches and s is 1/3. The half-open test
    // never matches a span of zero length, so the division is not by zero.
    for (size_t i = 0; i + 1 < keys.size() && i + 1 < times.size(); ++i) {
        if (times[i] <= t && t < times[i + 1]) {
            const double s = (t - times[i]) / (times[i + 1] - times[i]);
            *out = Blend(keys[i], keys[i + 1], static_cast<float>(s));
            return;
        }
    }
    *out = keys.back();
}

void EffectCamera::Apply() {
    if (users == 0 || keys.empty()) return;
    d3d::Matrix t1, rx, ry, t2;
    d3d::MatrixTranslation(&t1, 0, 0, -current.distance);
    d3d::MatrixRotationX(&rx, current.pitch);
    d3d::MatrixRotationY(&ry, current.yaw);
    d3d::MatrixTranslation(&t2, current.target.x, current.target.y, current.target.z);
    // Row vectors apply this left to right: step back along z, pitch, yaw, then move to the
    // target. Distance 10 with zero angles puts the eye at target z - 10.
    const d3d::Matrix m = t1 * rx * ry * t2;
    d3d::Vector3 eye;
    d3d::Vec3TransformCoord(&eye, d3d::Vector3{0, 0, 0}, m);
    EffectDevice().SetView(eye, current.target, current.up);
    EffectView::ComputeCamera();
}

void EffectCamera::RemoveUser() {
    // The test keeps an unmatched call from driving the count negative. A running tween is not
    // stopped, but without keys it no longer changes the current key.
    if (users > 0 && --users == 0) {
        keys.clear();
        second.clear();
        times.clear();
        path_duration = 0;
    }
}

void EffectCamera::Clear() {
    keys.clear();
    second.clear();
    times.clear();
    path_duration = 0;
    tween_duration = 0;
    users = 0;
}

// ---- guards ---------------------------------------------------------------------------------

RenderStateGuard::RenderStateGuard(uint32_t state, uint32_t value) {
    IEffectDevice& device = EffectDevice();
    // On failure state_ keeps its 0x7FFFFFFF marker, which tells the destructor that there is
    // nothing to restore.
    if (device.GetRenderState(state, &saved_) != S_OK) return;
    state_ = state;
    device.SetRenderState(state, value);
}
RenderStateGuard::~RenderStateGuard() {
    if (state_ != 0x7FFFFFFF) EffectDevice().SetRenderState(state_, saved_);
}
SamplerStateGuard::SamplerStateGuard(uint32_t state, uint32_t value) {
    IEffectDevice& device = EffectDevice();
    if (device.GetSamplerState(0, state, &saved_) != S_OK) return;
    state_ = state;
    device.SetSamplerState(0, state, value);
}
SamplerStateGuard::~SamplerStateGuard() {
    if (state_ != 0x7FFFFFFF) EffectDevice().SetSamplerState(0, state_, saved_);
}
TextureStageStateGuard::TextureStageStateGuard(uint32_t state, uint32_t value) {
    IEffectDevice& device = EffectDevice();
    if (device.GetTextureStageState(0, state, &saved_) != S_OK) return;
    state_ = state;
    device.SetTextureStageState(0, state, value);
}
TextureStageStateGuard::~TextureStageStateGuard() {
    if (state_ != 0x7FFFFFFF) EffectDevice().SetTextureStageState(0, state_, saved_);
}

// ---- colours -----------------------------------------------------------------------------------

uint32_t ColorToARGB(float r, float g, float b, float a) {
    return (uint32_t{ChannelByte(a)} << 24) | (uint32_t{ChannelByte(r)} << 16) |
           (uint32_t{ChannelByte(g)} << 8) | ChannelByte(b);
}

uint32_t PremultiplyAlpha(uint32_t argb) {
    const uint32_t a = argb >> 24;
    // The product is at most 255 * 255, so it cannot overflow. For example, 0x80FF8040 becomes
    // 0x80804020.
    auto scale = [a](uint32_t c) { return c * a / 255; };
    return (a << 24) | (scale((argb >> 16) & 0xFF) << 16) | (scale((argb >> 8) & 0xFF) << 8) |
           scale(argb & 0xFF);
}
