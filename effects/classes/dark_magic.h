// Dark magic and the finishing blow.
//
// `efEffect::CDarkMagic` draws sixty dark and white motes into its point while two
// pairs of glows swell there; at its duration it flashes, sets a large black hole in
// the middle and, for the stronger forms, small ones one after another over a disc
// that faces the camera, then ends (the holes run on). `SpawnDarkBurst` is a one-shot
// purple burst. `SpawnFatalHit` flashes and stars the point and starts an
// `efEffect::CFatalHit`, which crosses two streaks three times, 0.04 s apart, and ends
// with the third pair. Main thread only.
#pragma once

#include <cstdint>

#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace effect_classes {

// The rotation that turns the vertical onto the camera's viewing direction now (the
// plane through a point at right angles to the view is its turned ground plane).
platform::d3d::Matrix TurnTowardCamera();

void SpawnDarkBurst(const platform::d3d::Vector3& p, float power);
void SpawnFatalHit(const platform::d3d::Vector3& p, uint32_t colour, float power, uint32_t spark_colour);

}  // namespace effect_classes

namespace efEffect {

class CDarkMagic : public CEffect {
public:
    CDarkMagic(const platform::d3d::Vector3& position, bool big, int32_t black_holes, bool loud,
               double duration, float size);
    bool Update(double dt) override;

    double duration;
    platform::d3d::Vector3 position;
    float size;
    bool big;
    int32_t black_holes;
    bool loud;
};

// Made and filled by `SpawnFatalHit`.
class CFatalHit : public CEffect {
public:
    CFatalHit();
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float length = 0;
    uint32_t colour = 0;
    float angle_offset = 0;
    float thickness = 1;
    int32_t pairs = 0;
};

}  // namespace efEffect
