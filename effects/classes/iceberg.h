// The iceberg, and what the special attacks with a field mesh share.
//
// `efEffect::CIceberg` raises the "ice04" map mesh out of the floor while frost pours
// from its top, crowns it with glows and rings, shatters it at 4.9 s into shards,
// sparkle trails and frost dust, freezes the mesh's animation from 6.2 s and ends at
// 6.8 s (at once when no mesh loads). While it lives it counts as a user of the
// effect camera; deleting it lets go of the camera (the last user clears its
// keyframes) and fades the field back in. The field renderer draws the mesh; the
// effect only places it. Main thread only.
#pragma once

#include "effects/runtime/effect.h"
#include "effects/runtime/effect_resources.h"
#include "platform/d3d/math.h"

namespace effect_classes {

// An effect that shows a field mesh counts itself a user of the effect camera...
void HoldEffectCamera();
// ...and, deleted, lets go of it (the last user clears the keyframes) and fades the
// field back to level 1 over a second.
void LetGoOfEffectCamera();

}  // namespace effect_classes

namespace efEffect {

class CIceberg : public CEffect {
public:
    CIceberg(const platform::d3d::Vector3& position, const platform::d3d::Vector3& scale, float size);
    ~CIceberg() override;
    bool Update(double dt) override;

    EffectMapMesh mesh;
    platform::d3d::Vector3 position;
    float size;
    float width;   // 70 × the scale's x
    float height;  // 60 × the scale's y

private:
    void CrowningGlow();
    void Rise(double moment);
    void Shatter();
    void FrostDust(double moment);
};

}  // namespace efEffect
