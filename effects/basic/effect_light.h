// Effect lights: point lights that live as effects.
//
// Effects such as lightning strikes light the scene around them for a moment.
// `efEffect::CLight` is a device point light whose reach fades in and, once asked,
// out; `efEffect::CAutoLight` holds it for a while and then hands it to its fade-out.
// Every scene loop calls `CLight::ApplyAll` once a frame, before the effects update:
// each live light keeps (or finds) a device light slot from 1 up, slot 0 being the
// scene's, and is uploaded to it. The slot is freed when the light is destroyed.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/runtime/easing.h"
#include "effects/runtime/effect.h"
#include "platform/d3d/types.h"

namespace efEffect {

class CLight : public CEffect {
public:
    CLight(const platform::d3d::Vector3& position, const platform::d3d::ColorValue& colour, float radius,
           double fade_in);
    ~CLight() override;
    bool Update(double dt) override;

    // Gives every light of the list a device slot and uploads it.
    static void ApplyAll();

    platform::d3d::Light light;
    int32_t device_index = -1;
    float radius = 0;
    float attenuation_ratio = 1.0f;
    float factor = 0;
    double fade_in = 0;
    double fade_out = 0;  // 0: not fading out
    bool ends_after_fade_out = false;
    EaseFn ease = EaseLinear;
};

class CAutoLight : public CEffect {
public:
    CAutoLight(double hold_end, double fade_out);
    // Holds until the hold end, then hands the light its fade-out and ends.
    bool Update(double dt) override;

    std::weak_ptr<CLight> light;  // an effect of its own
    double hold_end = 0;
    double fade_out = 0;
};

}  // namespace efEffect

// A light at the position that fades in, holds and fades out, then ends; returns its
// controller. The colour's channels are 0..1.
std::shared_ptr<efEffect::CAutoLight> CreateAutoLight(const platform::d3d::Vector3& position,
                                                      const platform::d3d::ColorValue& colour, float radius,
                                                      double fade_in, double hold, double fade_out);

// Installs CLight::ApplyAll as the scene link's per-frame light step.
void InstallEffectLights();
