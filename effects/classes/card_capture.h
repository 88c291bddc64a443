// The talisman card and the capture effect, both in the colours of an element 1 to 7
// (any other index white for the card; the capture's colour comes from its row).
//
// `SpawnTalismanCard` spins a "fuda" card in over 0.7 s, then either settles it with an
// echo and two sparkles or lets it drop away; it returns when the spin ends (the
// delay + 0.7 s), which the dispatcher's row waits for with its closing sounds.
// `efEffect::CHokaku` lays a turning ring on the ground every 0.1 s for its duration;
// the capture pairs a larger, fainter one turning one way with one turning the other.
// `SpawnHokakuGather` rains sixty sparks and sixty streaks down onto the target, each
// 0.01 s after the one before. Main thread only.
#pragma once

#include <cstdint>

#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CHokaku : public CEffect {
public:
    CHokaku(const platform::d3d::Vector3& position, uint32_t colour, float spin, double duration, float size);
    bool Update(double dt) override;

    double duration;
    platform::d3d::Vector3 position;
    float size;
    uint32_t colour;
    float spin;  // radians per second of the effect's clock
};

}  // namespace efEffect

namespace effect_classes {

uint32_t TalismanCardColour(int32_t element);

double SpawnTalismanCard(const platform::d3d::Vector3& p, int32_t element, float scale, bool settle,
                         double delay);
void SpawnHokakuGather(const platform::d3d::Vector3& p, uint32_t colour, float scale, double delay);

}  // namespace effect_classes
