// The upper burst: a short upward burst at a point for power-ups, status rises and
// strikes that throw a unit up.
//
// `efEffect::CUpper` stands a flared tube on the point every 0.05 s, collapsing to the
// ground as it widens and turns, and shoots 60 streaks up and out from a ring round
// the point, one every 0.005 s; it ends with the 60th streak (about 0.3 s). A colour
// with RGB 0 on layer 5 is the rainbow mode: tubes and streaks take the next of seven
// colours from two process-wide indexes that every burst shares. Moving the burst
// moves the point of the tubes and streaks still to come. Main thread only.
#pragma once

#include <cstdint>

#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CUpper : public CEffect {
public:
    // A height factor of 0 means 1.
    CUpper(const platform::d3d::Vector3& position, uint32_t colour, float height_factor, bool sound,
           int32_t layer, float size);
    void SetPosition(const platform::d3d::Vector3* position) override;
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float size;
    uint32_t colour;
    int32_t streaks = 0;
    float height_factor;
    int32_t layer;
};

}  // namespace efEffect

namespace effect_classes {

// The rainbow mode's next tube and streak colours (RGB), shared by every burst.
struct UpperRainbow {
    int32_t tube = 0;
    int32_t streak = 0;
};
UpperRainbow& TheUpperRainbow();
inline constexpr uint32_t kUpperRainbowRgb[7] = {0xC83232, 0xC86432, 0x969632, 0x32C832,
                                                 0x5FBEFF, 0x3232C8, 0x643296};

void SpawnUpperWhite(const platform::d3d::Vector3& p, float size);
// Three pairs 0.3 s apart on layer 2: black and red-orange.
void SpawnUpperDarkTriple(const platform::d3d::Vector3& p, float size);
void SpawnUpperDarkTripleLow(const platform::d3d::Vector3& p, float size);
// The burst as the flame effects and the effect rows ask for it: (position, size,
// colour, height factor, sound, layer).
void NewUpperBurst(const platform::d3d::Vector3& p, float size, uint32_t colour, float height_factor,
                   bool sound, int32_t layer);

}  // namespace effect_classes
