// The magma pool and the magic circle.
//
// `efEffect::CMagma` is a lasting pool: every 0.1 s it lays a hot disc and its dark
// shadow on the floor and throws eight embers that fall back under gravity. It never
// ends by itself: it is handed back unregistered to its owner, which registers it,
// moves it (the next discs and embers follow; embers already thrown keep their paths)
// and deletes it. `SpawnMagicCircle` lays two pairs of rune discs that widen and spin
// opposite ways within the first 60 % of their life, and a late flash. Main thread
// only.
#pragma once

#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CMagma : public CEffect {
public:
    CMagma(const platform::d3d::Vector3& position, float size);
    void SetPosition(const platform::d3d::Vector3* position) override;
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float size;
};

}  // namespace efEffect

namespace effect_classes {

void SpawnMagicCircle(const platform::d3d::Vector3& p, float s);

}  // namespace effect_classes
