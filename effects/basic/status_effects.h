// Battle status, magic square and skill ring effects.
//
// `efEffect::CBatStatus` marks a unit that gains a bad status: coloured clouds fall
// onto it for 0.7 s, then bubbles rise until 1.2 s. `efEffect::CMagicSquare` keeps a
// spinning circle under a caster; `efEffect::CSkill` raises streaks and four widening
// rings around a unit using a skill. The owner of a square or skill ring may hold it
// past its normal end with `SetAlpha` (non-zero holds, zero lets it end). None of them
// draws itself: their pieces are in the batchers. All register themselves; make them
// with `NewEffect`. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/runtime/billboard_variants.h"
#include "effects/runtime/effect.h"
#include "effects/runtime/effect_resources.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CBatStatus : public CEffect {
public:
    CBatStatus(const platform::d3d::Vector3& position, uint32_t smoke_colour, uint32_t bubble_colour,
               int32_t bubble_layer);
    bool Update(double dt) override;

    EffectResourceCache holder;
    platform::d3d::Vector3 position;
    uint32_t smoke_colour;
    uint32_t bubble_colour;
    int32_t bubble_layer;
};

class CMagicSquare : public CEffect {
public:
    CMagicSquare(const platform::d3d::Vector3& position, float size, uint32_t colour, float spin,
                 double duration);
    void SetPosition(const platform::d3d::Vector3* position) override;
    void SetAlpha(int32_t alpha) override;
    bool Update(double dt) override;

    bool end_allowed = true;
    double duration;
    platform::d3d::Vector3 centre;
    float size;
    uint32_t colour;
    float spin;  // radians per second
};

class CSkill : public CEffect {
public:
    CSkill(const platform::d3d::Vector3& position, float radius, float height, uint32_t colour, double speed);
    void SetPosition(const platform::d3d::Vector3* position) override;
    void SetAlpha(int32_t alpha) override;
    bool Update(double dt) override;

    bool ended = false;
    EffectResourceCache holder;
    platform::d3d::Vector3 centre;
    float radius;
    float height;
    int32_t ring_count = 0;
    uint32_t colour;
    double speed;
};

}  // namespace efEffect

// The bubbles' sheet: four frames of 2 × 2 cells over a second, holding the last.
SpriteSheet BubbleSheet();

// The two steps of the status clouds, scaled by `scale` (spread and size) and `height`
// (vertical spread and rise): a cloud of three puffs falling onto the position from a
// random point above it, and a bubble rising beside it on the layer.
void SpawnFallingCloud(const platform::d3d::Vector3& position, uint32_t colour, float scale, float height);
void SpawnRisingBubble(const platform::d3d::Vector3& position, uint32_t colour, int32_t layer, float scale,
                       float height);

// A smoke burst above the unit (when the smoke size is above 0), then the status effect.
void SpawnBatStatus(const platform::d3d::Vector3& position, uint32_t smoke_colour, float smoke_size,
                    float smoke_end_size, uint32_t bubble_colour, int32_t bubble_layer);
// The seven status colours; the smoke is a third of `size` growing to `size`.
void SpawnBatStatusGreen(const platform::d3d::Vector3& position, float size);
void SpawnBatStatusPink(const platform::d3d::Vector3& position, float size);
void SpawnBatStatusOrange(const platform::d3d::Vector3& position, float size);
void SpawnBatStatusWhite(const platform::d3d::Vector3& position, float size);
void SpawnBatStatusRed(const platform::d3d::Vector3& position, float size);
void SpawnBatStatusBlack(const platform::d3d::Vector3& position, float size);
void SpawnBatStatusYellow(const platform::d3d::Vector3& position, float size);
