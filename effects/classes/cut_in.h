// Character cut-ins: a large character picture over the whole screen, in screen
// pixels, with an after-image trail of ten copies.
//
// Most cut-ins stand where they are put until the scene clears its effects. Number 10
// flies in from off screen along a keyframe track, drifts through the centre and shoots
// out again while it flashes white, with two scrolling streak planes of its own and a
// streak on layer 5; it ends at 1.8 s. A picture that cannot be loaded draws nothing;
// the sounds and planes still play. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/runtime/billboard_variants.h"
#include "effects/runtime/easing.h"
#include "effects/runtime/effect.h"
#include "effects/runtime/effect_resources.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CCutIn : public CEffect {
public:
    static constexpr int32_t kTrailCount = 10;
    static constexpr double kTrailPeriod = 0.06666666766007741;

    // `letter` is −1 for none, else 0 for 'a' …; one past 'z' gives no picture.
    CCutIn(int32_t number, int32_t letter, float master_alpha, const platform::d3d::Vector3* offset,
           const platform::d3d::Vector2* scale, bool mirrored, bool alternate_sound);
    ~CCutIn() override;
    // Builds one in the interface group.
    static void Create(int32_t number, int32_t letter, float scale, int32_t mirror_source,
                       bool alternate_sound);
    // The picture's short name ("effect\cut007", "effect\cutin07a"); empty for a letter
    // outside a to z.
    static std::string PictureName(int32_t number, int32_t letter);

    bool Update(double dt) override;
    bool Draw() override;

    struct Segment {
        double duration;
        EaseFn ease;  // null: the final hold
    };

    float layout_scale;
    float offset_x = 0, offset_y = 0;
    float master_alpha;
    bool mirrored;
    EffectResourceCache holder;
    TextureRef picture;
    std::unique_ptr<C2DPlane> planes[2];
    platform::d3d::Vector3 trail[kTrailCount];
    platform::d3d::Vector2 scale;
    float flash = 0;
    float plane_depth = 5;
    std::vector<Segment> segments;
    std::vector<platform::d3d::Vector3> key_positions;  // one per segment boundary
    std::vector<float> key_flashes;

private:
    void SetupFlyThrough(const platform::d3d::Vector3& a, const platform::d3d::Vector3& b);
    void DrawTrail(int32_t x, int32_t y, float centre_x, float centre_y) const;
};

}  // namespace efEffect
