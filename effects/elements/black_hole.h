// The black hole and the element bursts.
//
// `efEffect::CBlackHole` is a sphere of blue lightning with purple and white discs that
// open out around it, held for a life; its tracker (never drawn) gives its rectangle and
// its end. `SpawnElementSphere` lights a globe of element-coloured glows from the bottom
// up with blinking rings and four sounds; `SpawnElementRing` is a ring of glows turned
// to the camera with blinking rings. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/runtime/billboard.h"
#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

// 1 when the next draw of the program-wide generator is even, else 0; t is not used.
float EaseRandomBlink(double t);

// Element colours of the sphere and of the ring (their own tables: 7 differs).
uint32_t ElementSphereColour(uint32_t element);
uint32_t ElementRingColour(uint32_t element);

namespace efEffect {

class CBlackHole : public CEffect {
public:
    CBlackHole(const platform::d3d::Vector3& position, double start_time, float radius, double life);
    bool Update(double dt) override;
    void AppendScreenRects(std::vector<ScreenRect>& rects) override;

    std::unique_ptr<CBillboard> tracker;
    double life;
    platform::d3d::Vector3 position;
    float radius;
};

}  // namespace efEffect

void SpawnElementSphere(const platform::d3d::Vector3& position, uint32_t element, float scale);
void SpawnElementRing(const platform::d3d::Vector3& position, uint32_t element, float scale);
