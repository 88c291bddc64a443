// The flying object of arrow shots and thrown items.
//
// `efEffect::CProjectile` carries a mesh ("arrow01", "kunai", "syuriken", "rock01")
// or a cell of the thrown-item picture "throw" from a start point over a middle point
// to a target in its flight time, turned along its flight and spun about its own axis
// (a blade lies flat and turns like a disc). Kind 1 glows and leaves a sparkling
// trail; kinds 2 and 7 burst on arrival and end; the others rest at the target for
// 0.2 s. It draws its mesh and picture itself in its category's pass. A flight time of
// 0 or less arrives at once. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/runtime/billboard.h"
#include "effects/runtime/effect.h"
#include "effects/runtime/effect_resources.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CProjectile : public CEffect {
public:
    CProjectile(int32_t kind, const platform::d3d::Vector3& start, const platform::d3d::Vector3& middle,
                const platform::d3d::Vector3& target, float scale, double flight_time);
    ~CProjectile() override;
    // Kind 1 on a straight flight, at 1.5 × power.
    static std::shared_ptr<CProjectile> CreateGlowArrow(const platform::d3d::Vector3& start,
                                                        const platform::d3d::Vector3& target, float power,
                                                        double flight_time);

    bool Update(double dt) override;
    bool Draw() override;

    // The spin's half-turns over the whole flight.
    int32_t HalfTurns() const;

    int32_t kind;
    double flight_time;
    platform::d3d::Vector3 p0, p1, p2;
    float scale;
    EffectMeshRef mesh;
    float axis_offset = 0;
    platform::d3d::Matrix world = platform::d3d::Matrix::Identity();
    std::unique_ptr<CBillboard> picture;  // neither batched nor stepped

private:
    bool Arrive();
    void Place(float u);
};

}  // namespace efEffect
