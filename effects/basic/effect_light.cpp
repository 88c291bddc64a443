/*
 * Keeps the device's point lights in step with a list of short-lived light effects.
 * CreateAutoLight makes a light and its controller and lists the light. ApplyAll walks the list to
 * find or refresh device slots, while the light's Update derives range and attenuation from its
 * fade, so a change shows at the next ApplyAll. After the hold the controller writes the fade-out
 * into the light and ends. The list holds raw pointers, so the light's destructor must take itself
 * off it.
 */
#include "effects/basic/effect_light.h"

#include <algorithm>
#include <cfloat>
#include <list>

#include "effects/runtime/effect_device.h"
#include "effects/runtime/scene_link.h"

namespace {

namespace d3d = platform::d3d;

std::list<efEffect::CLight*>& LightList() {
    static std::list<efEffect::CLight*> list;
    return list;
}

// No light at all: every attenuation at the largest finite float.
void Darken(d3d::Light& light) {
    light.range = 0;
    light.attenuation0 = light.attenuation1 = light.attenuation2 = FLT_MAX;
}

// LightEnable is tried only after SetLight succeeded, so false can also mean a slot that holds the
// new values but is not on.
bool Upload(IEffectDevice& device, uint32_t slot, const d3d::Light& light) {
    return device.SetLight(slot, light) == S_OK && device.LightEnable(slot, true) == S_OK;
}

}  // namespace

namespace efEffect {

CLight::CLight(const d3d::Vector3& position, const d3d::ColorValue& colour, float radius_, double fade_in_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, 1), radius(radius_), fade_in(fade_in_) {
    light.type = d3d::LightType::Point;
    light.falloff = 1.0f;
    // Starts dark because the light may be uploaded before its first Update.
    Darken(light);
    light.position = position;
    light.diffuse = light.specular = light.ambient = colour;
}

CLight::~CLight() {
    LightList().remove(this);
    if (device_index >= 0) {
        EffectDevice().LightEnable(static_cast<uint32_t>(device_index), false);
        device_index = -1;
    }
}

bool CLight::Update(double) {
    factor = 0;
    if (fade_out != 0) {
        if (time > fade_out) return !ends_after_fade_out;
        factor = static_cast<float>(1 - std::min(1.0, time / fade_out));
    } else if (fade_in == 0) {
        return true;
    } else {
        factor = static_cast<float>(std::min(1.0, time / fade_in));
    }
    const float s = ease(factor) * radius;
    if (light.type == d3d::LightType::Directional) return true;
    // A zero reach would divide by zero below, so it takes the dark values. With radius 10, linear
    // easing and factor 0.5, s is 5: range 49.3 and attenuation1 0.251. At full strength s is 10
    // and attenuation1 drops to 0.063.
    if (s != 0) {
        light.attenuation0 = 1.0f;
        light.range = s * 9.869605f;
        light.attenuation1 = 6.2831855f / (s * s);
        light.attenuation2 = light.attenuation1 * attenuation_ratio;
    } else {
        Darken(light);
    }
    return true;
}

void CLight::ApplyAll() {
    IEffectDevice& device = EffectDevice();
    for (CLight* l : LightList()) {
        if (l->device_index >= 0) {
            const auto slot = static_cast<uint32_t>(l->device_index);
            if (!Upload(device, slot, l->light)) {
                // Switched off, so that the lost slot neither shines on stale values nor
                // stays taken by nobody.
                device.LightEnable(slot, false);
                l->device_index = -1;
            }
            continue;
        }
        const uint32_t max = device.MaxActiveLights();
        uint32_t i = 1;
        for (; i < max; ++i) {
            int32_t enabled = 0;
            const HRESULT r = device.GetLightEnable(i, &enabled);
            // A slot never set answers "invalid call": it is free too.
            if (r == d3d::kInvalidCall || (r == S_OK && !enabled)) break;
        }
        // With no free slot the light stays without one and tries again at the next call.
        if (i >= max) continue;
        if (Upload(device, i, l->light)) l->device_index = static_cast<int32_t>(i);
    }
}

CAutoLight::CAutoLight(double hold_end_, double fade_out_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, 1), hold_end(hold_end_), fade_out(fade_out_) {}

bool CAutoLight::Update(double) {
    if (time < hold_end) return true;
    if (auto l = light.lock()) {
        l->fade_out = fade_out;
        l->ends_after_fade_out = true;
        // The fade-out starts from the strength the light has now.
        l->time = (1 - l->factor) * fade_out;
    }
    return false;
}

}  // namespace efEffect

std::shared_ptr<efEffect::CAutoLight> CreateAutoLight(const d3d::Vector3& position,
                                                      const d3d::ColorValue& colour, float radius,
                                                      double fade_in, double hold, double fade_out) {
    // The controller's clock starts with the fade-in, so 0.1 and 0.4 give a hold end of 0.5.
    auto controller = NewEffect<efEffect::CAutoLight>(fade_in + hold, fade_out);
    auto light = NewEffect<efEffect::CLight>(position, colour, radius, fade_in);
    LightList().push_back(light.get());
    controller->light = light;
    return controller;
}

void InstallEffectLights() {
    quenlow::effects::SetEffectLightStep(&efEffect::CLight::ApplyAll);
}
