// Pieces the thunder effects share: the trail an effect owns and steps itself, and
// the hit rectangles they report stretched.
//
// An owned trail is a beam trail kept by its owner and unregistered at once, with two
// glowing children at its head ("shine_00", then "ball_02"): the owner adds its points,
// steps it while it is not spent and draws it. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/runtime/beam.h"
#include "effects/runtime/billboard.h"
#include "platform/d3d/math.h"

namespace thunder {

struct TrailLook {
    bool fade_by_alpha = false;
    double fade_time = 0.2;
    float half_width = 1;
    const char* texture = "beam_02";
    float u0 = 0.75f;  // the texture's quarter column from u0 to u0 + 0.25
    float child_size = 1;
    uint32_t child_colour = 0xFFFFFFFFu;
    double child_life = 1;
};

std::shared_ptr<CEffectBeam> MakeOwnedTrail(const TrailLook& look, const platform::d3d::Vector3& head);

// The billboard's screen rectangle made twice as wide (or twice as tall) about its
// centre, appended; nothing without a billboard.
void AppendStretchedRect(const CBillboard* area, bool wider, std::vector<ScreenRect>& rects);

}  // namespace thunder
