// Machine gun and shear hits.
//
// `efEffect::CMachineGun` is one burst at a muzzle, handed to the requester
// unregistered: the owner steps it and asks it for the screen rectangle its bullet line
// covers (the middle 60 % of the line's height, the half on the side it fires from). It
// holds that line, never drawn, and ends when the line's life is over. The shear hits
// are heavy blows: a wave, explosions, spark streaks and `efEffect::CShearHit`'s glyph
// flashes, or sparks, a shine, auras and a ring of explosion sprites. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/basic/effect_request.h"
#include "effects/runtime/billboard.h"
#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CMachineGun : public CEffect {
public:
    CMachineGun(const platform::d3d::Vector3* position, float sign, float width, float length, double life,
                double start_time);
    bool Update(double dt) override;
    void AppendScreenRects(std::vector<ScreenRect>& rects) override;

    double life;
    float sign;
    std::unique_ptr<CBillboard> line;
};

class CShearHit : public CEffect {
public:
    CShearHit(float size, const platform::d3d::Vector3* position);
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float size;
};

}  // namespace efEffect

namespace effect_classes {

// Number 209: flashes, sparks, a glow and the gun, which comes back unregistered.
std::shared_ptr<efEffect::CMachineGun> SpawnMachineGun(const EffectRequest& request);
void SpawnShearHit(const platform::d3d::Vector3& p, float scale);
void SpawnShearHitGreen(const platform::d3d::Vector3& p, float scale);
void SpawnShearBlast(const platform::d3d::Vector3& p, float scale, bool big);

}  // namespace effect_classes
