// The catastrophe and the tempest, both built on the rising space stones.
//
// `efEffect::CCatastrophe` tears the ground open: until 4.4 s stones burst out of the
// floor around the point every 0.03 s and fly up, from 0.55 s to 6 s blasts go off
// every 0.1 s (sparks and debris by turns) with three sprite explosions each; it ends
// at 7.5 s. `efEffect::CTempest` raises the "eftest_tornad" map mesh, invisible for
// 0.8 s, then showing from its top down, strikes lightning down its body, hurls stones
// up, dissolves from its foot and ends at 7.0 s (at once without a mesh). Like the
// iceberg both count as users of the effect camera while they live and fade the field
// back in when deleted. Main thread only.
#pragma once

#include "effects/runtime/effect.h"
#include "effects/runtime/effect_resources.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CCatastrophe : public CEffect {
public:
    CCatastrophe(const platform::d3d::Vector3& position, float size);
    ~CCatastrophe() override;
    bool Update(double dt) override;

    EffectResourceCache holder;  // keeps "explo_16" loaded
    platform::d3d::Vector3 position;
    float size;
    int32_t blasts = 0;
};

class CTempest : public CEffect {
public:
    CTempest(const platform::d3d::Vector3& position, float size);
    ~CTempest() override;
    bool Update(double dt) override;

    EffectMapMesh mesh;
    platform::d3d::Vector3 position;
    float size;
    float width = 0;   // half the scaled diagonal of the mesh's box across the floor
    float height = 0;  // the scaled height of the box
};

}  // namespace efEffect
