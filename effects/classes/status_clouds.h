// Bad conditions being inflicted: poison and smoke clouds, bubble bursts, blinding,
// lowered abilities, webs and wind.
//
// `efEffect::CBatPoison` lets clouds fall onto a unit for 0.6 s and bubbles rise until
// 1.2 s; `efEffect::CBatFailItem` only clouds, twice as often; `efEffect::CBatBlind`
// makes ten bubble-smoke bursts, at most one per update, so a slow frame rate stretches
// it rather than bunching it. `efEffect::CDowner` rains sixty streaks onto a unit (its
// colour tells the ability) and ends with the sixtieth. The recipes make everything in
// one call; what they make plays out by its own lives and delays. None of them draws
// itself. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/runtime/billboard.h"
#include "effects/runtime/effect.h"
#include "effects/runtime/effect_resources.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CBatPoison : public CEffect {
public:
    CBatPoison(const platform::d3d::Vector3& position, float scale, float height, uint32_t smoke_colour,
               uint32_t bubble_colour, int32_t bubble_layer);
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float scale;
    float height;
    uint32_t smoke_colour;
    uint32_t bubble_colour;
    int32_t bubble_layer;
    EffectResourceCache holder;
};

class CBatFailItem : public CEffect {
public:
    // The bubble colour is taken as callers pass it; no bubbles are made.
    CBatFailItem(const platform::d3d::Vector3& position, float scale, float height, uint32_t smoke_colour,
                 uint32_t bubble_colour);
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float scale;
    float height;
    uint32_t smoke_colour;
};

class CBatBlind : public CEffect {
public:
    CBatBlind(const platform::d3d::Vector3& position, float power, uint32_t colour);
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float power;
    uint32_t colour;
    int32_t emissions = 0;
};

class CDowner : public CEffect {
public:
    CDowner(const platform::d3d::Vector3& position, float height, float radius, uint32_t colour);
    void SetPosition(const platform::d3d::Vector3* position) override;
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float height;
    float radius;
    uint32_t colour;
    int32_t emissions = 0;
};

}  // namespace efEffect

namespace effect_classes {

void SpawnPoisonCloud(const platform::d3d::Vector3& p, float power);
void SpawnPoisonCloudBurst(const platform::d3d::Vector3& p, float power);
void SpawnPoisonCloudStrong(const platform::d3d::Vector3& p, float power);
void SpawnPoisonHit(const platform::d3d::Vector3& p, float power);
// N bubbles filling a disc of radius 4 p ÷ 3 evenly over 0.02 N s, and the smoke.
void SpawnBubbleSmokeBurst(const platform::d3d::Vector3& p, uint32_t colour, float power, int32_t bubbles);
void SpawnPoisonBubbleBurst(const platform::d3d::Vector3& p, float power);
// Thirty rising glows within the radius, from the delay on, 0.01 s apart.
void SpawnBallScatter(const platform::d3d::Vector3& p, uint32_t colour, float radius, double delay);
// One drifting smoke puff; null when its layer refused it.
std::shared_ptr<CBillboard> SpawnSmokePuff(const platform::d3d::Vector3& p, uint32_t colour, float k,
                                           float spread, int32_t layer, double life, double start_time);

void SpawnDownerRed(const platform::d3d::Vector3& p, float power);
void SpawnDownerOrange(const platform::d3d::Vector3& p, float power);
void SpawnDownerSparkle(const platform::d3d::Vector3& p, float power);
void SpawnSpiderWeb(const platform::d3d::Vector3& p, float power);
// 120 wisps in two spirals over the height, all waiting the delay.
void SpawnWindSpiral(const platform::d3d::Vector3& p, float power, float height, double delay);
// One wisp circling the centre four times a second; true when its layer took it.
bool SpawnOrbitWind(const platform::d3d::Vector3& centre, float start_size, float end_size, float radius,
                    float start_azimuth, double life, double delay);

}  // namespace effect_classes
