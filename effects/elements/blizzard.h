// Blizzards and the ice storm.
//
// `efEffect::CBlizzard` blows a stream of white streaks and flakes across a point for a
// given time. Made for an owner it tracks its own extent with a growing tracker (never
// drawn) and ends with it; registered on its own it runs for its life. It may lay a
// pale ring on the ground. The launchers build the blizzard spells from pairs of them.
// `SpawnIceStorm` is one-shot: shrinking ground rings, six arms of smoke spiralling in
// and up, and falling sparkles. Streaks, flakes and pieces are independent once made.
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "effects/runtime/billboard.h"
#include "effects/runtime/easing.h"
#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

// Position channel: the point winds two turns inwards while rising. A = (start angle,
// start radius, rise).
bool TweenSpiralIn(float* out, const float* start, double time, double life, EaseFn ease, const float* a,
                   const float* b);

// The rectangle of an effect's tracker, unshrunk (nothing without one).
void AppendTrackerRect(const CBillboard* tracker, std::vector<ScreenRect>& rects);

namespace efEffect {

class CBlizzard : public CEffect {
public:
    // Registered (mode 5, drawing nothing itself) with the flag; else unregistered with a
    // tracker for its owner.
    CBlizzard(const platform::d3d::Vector3& position, bool register_now, bool no_ring, double life,
              double start_time, float radius, float spread);
    bool Update(double dt) override;
    void AppendScreenRects(std::vector<ScreenRect>& rects) override;

    std::unique_ptr<CBillboard> tracker;
    double life;
    platform::d3d::Vector3 position;
    float radius;
    float spread;
};

}  // namespace efEffect

void LaunchBlizzardPair(const platform::d3d::Vector3& position, float scale);
void LaunchBlizzardDouble(const platform::d3d::Vector3& position, float scale);
void LaunchBlizzardDoubleQuiet(const platform::d3d::Vector3& position, float scale);
void SpawnIceStorm(const platform::d3d::Vector3& position, float scale);
