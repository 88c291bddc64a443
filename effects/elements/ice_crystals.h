// Ice crystals and the glaciation effect.
//
// The ice spells grow translucent crystals out of the ground: a low sphere segment
// stretched along an axis that shoots up early in its life, slides its texture, and at
// the end of its life breaks into flying triangles and two glittering streaks.
// `MakeIceCrystal` builds that crystal once for every ice effect (the needles, the ice
// field and the recipes vary a few of its settings); `efEffect::CGlaciation` bursts 25 of
// them out of a point in every upward direction. The crystals are effects of their own
// and outlive whoever made them. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/basic/effect_request.h"
#include "effects/runtime/billboard.h"
#include "effects/runtime/easing.h"
#include "effects/runtime/effect.h"
#include "effects/runtime/effect_model.h"
#include "effects/runtime/effect_resources.h"
#include "effects/runtime/lightning.h"
#include "platform/d3d/math.h"

// How a crystal is built; the defaults make the standard crystal.
struct IceCrystalSpec {
    platform::d3d::Vector3 position;
    float width = 1;
    float length = 1;
    double life = 1;
    // The model's up axis is turned onto it; null keeps the crystal upright.
    const platform::d3d::Vector3* axis = nullptr;
    int32_t shatter_radius = 0;
    EaseFn scale_ease = EaseRiseThreeTwentieths;
    // What the crystal does when its life is over (IceCrystalShatter by default).
    bool (*end)(CEffectModel& model, int32_t shatter_radius) = nullptr;
};

// Builds a crystal: null when its sphere cannot be built (the model is dropped at once).
std::shared_ptr<CEffectModel> MakeIceCrystal(const IceCrystalSpec& spec);

// The crystal's end: breaks the mesh into triangles and, for a radius above 0, throws
// two pulsing streaks. Always false, so the model ends.
bool IceCrystalShatter(CEffectModel& model, int32_t shatter_radius);
// The texture the shattered triangles take: the file name of the model's texture
// without folder and extension, empty without one.
std::string ShatterTextureName(const CEffectModel& model);
// Breaks the crystal into its triangles (the first steps of every crystal end).
void ShatterCrystalMesh(CEffectModel& model);
// Two pulsing streaks from the model out to about the radius; `raised` lifts their ends
// by the distance they travel.
void SpawnShatterStreaks(CEffectModel& model, int32_t radius, bool raised);

// The 25 directions of the glaciation, filled by the first glaciation made.
const std::vector<platform::d3d::Vector3>& GlaciationDirections();

namespace efEffect {

class CGlaciation : public CEffect {
public:
    static constexpr uint32_t kCrystals = 25;

    CGlaciation(const platform::d3d::Vector3& position, float scale, double life, double delay);
    bool Update(double dt) override;
    void AppendScreenRects(std::vector<ScreenRect>& rects) override;

    std::unique_ptr<CBillboard> hit_area;
    EffectResourceCache holder;
    double life;
    platform::d3d::Vector3 position;
    float scale;
    uint32_t crystals_spawned = 0;
};

}  // namespace efEffect

// At the request's position lowered by 1 in z, life 1.3 s, scale = power.
std::shared_ptr<efEffect::CGlaciation> LaunchGlaciation(const EffectRequest& request);
// One upright crystal with its wind, glows and sparkle; the model, or null.
std::shared_ptr<CEffectModel> SpawnIceCrystal(const platform::d3d::Vector3& position, float scale);
