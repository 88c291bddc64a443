// The effect view, the effect camera and the render-state guards.
//
// Effects draw most quads already transformed to screen pixels. `EffectView` is the
// per-frame snapshot they project with: camera vectors, view × projection, the
// viewport and the fog settings; it also gives the per-vertex fog factor, since
// pre-transformed vertices bypass the device's own fog (vertex writers put it in
// the specular alpha). Scene loops refresh it each frame, and every draw pass again.
//
// `EffectCamera` is a keyframed orbit camera that effects may drive while they count
// themselves as its users. The guards set one device state for a scope and put the
// saved value back when it ends; a guard whose read failed leaves the state alone.
#pragma once

#include <cstdint>
#include <vector>

#include "effects/runtime/easing.h"
#include "platform/d3d/math.h"

namespace d3d = platform::d3d;

struct EffectFog {
    bool captured = false;
    uint32_t mode = 0;  // 0 none, 1 EXP, 2 EXP2, 3 LINEAR
    float density_or_start = 0;
    float end = 0;
    uint32_t colour = 0;
};

struct EffectView {
    EffectFog fog;
    float yaw = 0, pitch = 0, roll = 0;
    d3d::Vector3 forward{0, 0, 1};
    d3d::Vector3 right{1, 0, 0};
    float distance = 0;
    d3d::Matrix view_projection = d3d::Matrix::Identity();
    float projection_scale = 0;
    float half_width = 0, half_height = 0;
    float offset_x = 1, offset_y = 1;

    // Captures fog, reads the viewport and computes the camera part.
    static void Refresh();
    // Returns the captured flag.
    static bool CaptureFog();
    // The colour with its alpha byte replaced by the fog factor of the distance.
    static uint32_t FogFactor(float distance, uint32_t colour);
    static void ComputeCamera();
    static void Reset() {}
};

// The process-wide snapshot.
EffectView& TheEffectView();
// Pixels per world unit at depth 1 for a projection and half a viewport width.
float EffectProjectionScale(const d3d::Matrix& projection, float half_width);

struct EffectCameraKey {
    d3d::Vector3 target;
    float extra[3] = {0, 0, 0};  // only interpolated
    d3d::Vector3 up{0, 1, 0};
    float yaw = 0, pitch = 0;
    float extra2 = 0;  // only interpolated
    float distance = 0;
};

struct EffectCamera {
    std::vector<EffectCameraKey> keys;
    std::vector<EffectCameraKey> second;
    std::vector<float> times;  // one normalised time per key, ascending
    double path_duration = 0;
    EffectCameraKey current;
    double tween_duration = 0;
    double tween_elapsed = 0;
    EaseFn ease = nullptr;
    int32_t users = 0;

    static EffectCamera& Get();
    // Advances the tween by dt (only while one runs).
    void Advance(double dt);
    // Sets the device view from the current key, then recomputes the view's camera.
    void Apply();
    // The key for normalised time t; `out` is left alone when there are no keys.
    void Interpolate(double t, EffectCameraKey* out) const;
    void AddUser() { ++users; }
    // The last user gone clears the path.
    void RemoveUser();
    // Clears the lists, durations and user count.
    void Clear();
};

// ---- state guards ---------------------------------------------------------------------
class RenderStateGuard {
public:
    RenderStateGuard(uint32_t state, uint32_t value);
    ~RenderStateGuard();
    RenderStateGuard(const RenderStateGuard&) = delete;
    RenderStateGuard& operator=(const RenderStateGuard&) = delete;

private:
    uint32_t state_ = 0x7FFFFFFF, saved_ = 0;
};
class SamplerStateGuard {
public:
    SamplerStateGuard(uint32_t state, uint32_t value);
    ~SamplerStateGuard();
    SamplerStateGuard(const SamplerStateGuard&) = delete;
    SamplerStateGuard& operator=(const SamplerStateGuard&) = delete;

private:
    uint32_t state_ = 0x7FFFFFFF, saved_ = 0;
};
class TextureStageStateGuard {
public:
    TextureStageStateGuard(uint32_t state, uint32_t value);
    ~TextureStageStateGuard();
    TextureStageStateGuard(const TextureStageStateGuard&) = delete;
    TextureStageStateGuard& operator=(const TextureStageStateGuard&) = delete;

private:
    uint32_t state_ = 0x7FFFFFFF, saved_ = 0;
};

// ---- colours ------------------------------------------------------------------------------
// Channels 0..1 (clamped, NaN as 0) × 255 truncated; alpha in the top byte.
uint32_t ColorToARGB(float r, float g, float b, float a);
// Each colour channel c becomes floor(c × a / 255); alpha kept.
uint32_t PremultiplyAlpha(uint32_t argb);
