// The fortune display.
//
// `efEffect::CFortune` stands two scrolling light pillars over its point in its first
// update, turning from colour A to colour B over their life, and rains a twinkling,
// spinning cross every 0.02 s while its clock is within 0.4 s; the crosses take a tint
// between the two colours, lightened. It ends at its first update after 0.4 s; what it
// made plays out its own life. `SpawnFortuneTrio` plays three, 0.3 s apart. Main thread
// only.
#pragma once

#include <cstdint>

#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CFortune : public CEffect {
public:
    CFortune(const platform::d3d::Vector3& position, uint32_t colour_a, uint32_t colour_b, double pillar_life,
             float size);
    bool Update(double dt) override;

    double pillar_life;
    platform::d3d::Vector3 position;
    float size;
    uint32_t colour_a, colour_b;
    // Each colour's red, green and blue ÷ 255 plus 0.3, and its alpha ÷ 255.
    float light_a[4], light_b[4];
    bool started = false;

private:
    void Pillars();
    void Cross();
};

}  // namespace efEffect

namespace effect_classes {

// Three displays: red to gold at once, blue to red after 0.3 s, gold to blue after 0.6 s.
void SpawnFortuneTrio(const platform::d3d::Vector3& position, float power);

}  // namespace effect_classes
