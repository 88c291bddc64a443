// The morning shot, the curse rain and the smoke ball.
//
// `efEffect::CMorningShot` drops a frying pan 40 units onto its point over 0.5 s, bursts
// there in rings, balls and sparks with a second burst 0.12 s later, and ends.
// `efEffect::CCurseRain` makes 700 slanting dark drops on a disc of radius 22 at 350 a
// second (2 s of its clock), each landing 0.75 s later with ripples, droplets and splash
// tubes. `SpawnSmokeBall` starts the smoke-ball emitter and a disc of 600 delayed puffs
// turned to face the camera of the moment. Main thread only.
#pragma once

#include <cstdint>

#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CMorningShot : public CEffect {
public:
    CMorningShot(const platform::d3d::Vector3* landing, float size);
    bool Update(double dt) override;

    double fall_time = 0.5;
    platform::d3d::Vector3 position;
    float size;

private:
    void Burst();
};

class CCurseRain : public CEffect {
public:
    CCurseRain(const platform::d3d::Vector3& centre, float power);
    bool Update(double dt) override;

    platform::d3d::Vector3 centre;
    float power;
    int32_t drops = 0;
};

}  // namespace efEffect

namespace effect_classes {

inline constexpr int32_t kCurseRainDrops = 700;

// Builds the rain and queues its sounds.
void SpawnCurseRain(const platform::d3d::Vector3* centre, float power);
// One drop falling along (cos φ, sin φ, 0) from `distance` away onto Q over `life`; its
// splash starts as it lands. Everything waits `delay` more.
void SpawnCurseRainDrop(const platform::d3d::Vector3* landing, float distance, float length, float angle,
                        double life, double delay);
void SpawnSmokeBall(const platform::d3d::Vector3* position);

}  // namespace effect_classes
