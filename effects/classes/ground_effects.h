// Lasting ground fires and the ring columns.
//
// `efEffect::CGroundFire` wells up one puff every 0.06 s of its clock, a fire (puffs of
// 0.6 s on layer 5) or a column of grey smoke (3 s on layer 2), until its owner sets
// its alpha, or its colour's alpha, to 0; the update that sees the stop still makes its
// due puffs. It is built unregistered, for an owner that steps or registers it. The
// dispatcher runs it ahead first and passes each puff's start age through the pre-run
// countdown, so that it shows up already burning.
//
// The ring columns stack ten turning rings up a vertical line with motes of light
// drifting up through them; they keep nothing. Main thread only.
#pragma once

#include <cstdint>

#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CGroundFire : public CEffect {
public:
    CGroundFire(const platform::d3d::Vector3& position, uint32_t colour, bool fire, float size, float height);
    // A colour of alpha 0 stops the fire; the puff colour never changes.
    void SetColor(uint32_t argb) override;
    // 0 stops the fire; no later value restarts it.
    void SetAlpha(int32_t alpha) override;
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float size;
    float height;
    uint32_t colour;
    bool fire;
    bool stopped = false;
};

}  // namespace efEffect

namespace effect_classes {

void SpawnGroundFirePuff(const platform::d3d::Vector3& position, uint32_t colour, float size, float height,
                         double life, double start_age, int32_t layer);

void SpawnRingColumn(const platform::d3d::Vector3& position, const char* texture, float size, float height);
void SpawnRisingMote(const platform::d3d::Vector3& position, float spread, float height, float mote_size,
                     double delay);
// Numbers 235 and 236.
void SpawnRingColumnMotes2(const platform::d3d::Vector3& position, float size);
void SpawnRingColumnGroup(const platform::d3d::Vector3& position, float size);

}  // namespace effect_classes
