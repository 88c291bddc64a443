// The lime bomb (fire) and the ruruva bomb (ice).
//
// Both bombs draw rings onto the target that change colour, pulse at a fifth of their
// fuse and burst at three tenths of it into 32 burning spots. A lime fire throws up
// rising glows, then a beam that arches into the sky and falls back onto its spot as a
// meteor (the centre fire's meteor drops from high above with a large explosion). A
// ruruva bomb also grows seven ice crystals one after another, which all shatter
// together at the end of the fuse; the centre one sounds. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/runtime/beam.h"
#include "effects/runtime/billboard.h"
#include "effects/runtime/effect.h"
#include "effects/runtime/effect_resources.h"
#include "platform/d3d/math.h"

namespace effect_classes {

// 0 up to 0.2, then rising to 1 at 0.5.
float EaseHoldThenRamp(double x);
// √ of the first fifth, then 1.
float EaseSqrtFirstFifth(double x);

// A glow thrown sideways and lifted ever faster; null when its layer refused it.
std::shared_ptr<CBillboard> SpawnRisingGlow(const platform::d3d::Vector3& q, uint32_t colour, double life,
                                            float size, double start_clock);
// A streak flying up and out from a ring round the point.
void SpawnMeteorSpark(const platform::d3d::Vector3& q, float size, double life_base);

}  // namespace effect_classes

namespace efEffect {

class CLimeBomb : public CEffect {
public:
    CLimeBomb(const platform::d3d::Vector3& position, float size, double duration);
    bool Update(double dt) override;

    double duration;
    platform::d3d::Vector3 position;
    float size;
};

class CLimeBombFire : public CEffect {
public:
    CLimeBombFire(const platform::d3d::Vector3& position, float size, double life, bool centre, bool sound);
    bool Update(double dt) override;

    double life;
    platform::d3d::Vector3 position;
    float size;
    bool centre, sound;
};

class CLimeBombMeteo : public CEffect {
public:
    CLimeBombMeteo(const platform::d3d::Vector3& position, float height, bool high_start, bool sound,
                   double fall, float size);
    bool Update(double dt) override;

    double fall;
    double afterglow = 0.6;
    platform::d3d::Vector3 position;
    float size, height;
    bool high_start, sound;
    std::weak_ptr<CEffectBeam> beam;  // an effect of its own that ends by itself
};

class CRuruvaBomb : public CEffect {
public:
    CRuruvaBomb(const platform::d3d::Vector3& position, float size, double duration);
    bool Update(double dt) override;

    double duration;
    platform::d3d::Vector3 position;
    float size;
};

class CRuruvaBombFire : public CEffect {
public:
    CRuruvaBombFire(const platform::d3d::Vector3& position, float size, double life, uint32_t colour);
    bool Update(double dt) override;

    double life;
    platform::d3d::Vector3 position;
    float size;
    uint32_t colour;
};

class CCrushIce : public CEffect {
public:
    CCrushIce(const platform::d3d::Vector3& position, const platform::d3d::Vector3& tilt, float size,
              bool centre, double life);
    ~CCrushIce() override;
    bool Update(double dt) override;

    double life;
    platform::d3d::Vector3 position;
    platform::d3d::Vector3 tilt;
    float size;
    int32_t crystals = 0;
    bool centre;
    EffectResourceCache holder;
};

}  // namespace efEffect
