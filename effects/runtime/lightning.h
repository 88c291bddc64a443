// Lightning: a jagged, textured ribbon drawn in screen space.
//
// `CEffectThunder` is the strip: a smooth curve through start, middle and end, split
// into N segments (1..32) whose inner points are pushed aside at random, re-jittered
// every regeneration period. `CLightningVolt` is a bolt that flickers and fades over
// its life; `CLightningRun` is a bolt whose visible stretch runs from start to end;
// `CThunderBall` draws nothing itself and throws short bolts and sparks around its
// centre. All of them register in the effect list when made (use NewEffect).
//
// A creator sets the segment count (and usually the last drawn point) of a plain
// strip and calls Rebuild; the public fields may be changed after construction.
#pragma once

#include <cstdint>

#include "effects/runtime/effect.h"
#include "effects/runtime/effect_texture.h"
#include "graphics/d3d_texture.h"
#include "platform/d3d/math.h"

class CEffectThunder : public CEffect {
public:
    static constexpr int32_t kMaxSegments = 32;

    CEffectThunder(const platform::d3d::Vector3& start, const platform::d3d::Vector3& middle,
                   const platform::d3d::Vector3& end, float half_width, float jitter, float regeneration);

    // Clamps the segment count to 1..32, resamples the curve when the count changed,
    // jitters the inner points and slides the texture along the bolt. Always true.
    bool Rebuild();
    bool Update(double dt) override;
    // False when the bolt is not built for the current count.
    bool Draw() override;

    int32_t built_count = -1;
    platform::d3d::Vector3 base_points[kMaxSegments + 1];
    platform::d3d::Vector3 jittered[kMaxSegments + 1];
    EffectTexture texture;
    platform::d3d::Vector3 start, middle, end;
    float half_width = 0;
    float jitter = 0;
    int32_t segments = 0;
    double regeneration = 0;
    uint32_t colour = 0xFFFFA0FFu;
    float uv[4] = {0, 0, 0.25f, 0.25f};  // u across the strip, v along it
    int32_t first_drawn = 0, last_drawn = 0;
    bool tapered_ends = false;  // the end points pinch to one point in the end colour
    uint32_t end_colour = 0xFF603EFAu;
    bool depth_test = true;

protected:
    // Re-jitters when this step crossed a regeneration period.
    void Regenerate(double dt);
    // Jitter and segment defaults of the bolts: 0 takes the value from the length.
    void BuildBolt(float jitter_or_0, int32_t segments_or_0);
};

class CLightningVolt : public CEffectThunder {
public:
    CLightningVolt(const platform::d3d::Vector3& start, const platform::d3d::Vector3& middle,
                   const platform::d3d::Vector3& end, float half_width, float jitter, int32_t segments,
                   double life);
    bool Update(double dt) override;

    double life = 0;
};

class CLightningRun : public CEffectThunder {
public:
    CLightningRun(const platform::d3d::Vector3& start, float tail, const platform::d3d::Vector3& middle,
                  const platform::d3d::Vector3& end, float half_width, float jitter, int32_t segments,
                  double life);
    // Made, registered and given its texture by name; tapered ends on.
    static std::shared_ptr<CLightningRun> Create(const char* texture_name,
                                                 const platform::d3d::Vector3& start, float tail,
                                                 const platform::d3d::Vector3& middle,
                                                 const platform::d3d::Vector3& end, float half_width,
                                                 float jitter, int32_t segments, double life);
    bool Update(double dt) override;

    double life = 0;
    float tail = 0;  // the visible stretch as a fraction of the bolt
};

class CThunderBall : public CEffect {
public:
    CThunderBall(const platform::d3d::Vector3& centre, float size, float width_scale, bool blue, double life);
    static std::shared_ptr<CThunderBall> Create(const platform::d3d::Vector3& centre, float size,
                                                float width_scale, bool blue, double life);
    // One bolt (and two sparks) per 0.015 s tick; ends after ⌊35 · life⌋ bolts.
    bool Update(double dt) override;

    double life = 0;
    platform::d3d::Vector3 centre;
    float size = 0, width_scale = 0, scale = 0;
    uint32_t bolts_made = 0;
    int32_t sparks_on = 1;
    bool blue = false;
};

// ---- easing curves of the thunder and ice effects ------------------------------------
// 2t below 0.5, (1 − t) / 0.15 above 0.85, else 1.
float EaseRampHalfHoldTo85(double t);
// t / 0.05 below 0.05, (1 − t) / 0.1 above 0.9, else 1.
float EaseRampTwentiethHoldTo90(double t);
// sqrt(t / 0.15) below 0.15, else 1.
float EaseRiseThreeTwentieths(double t);
