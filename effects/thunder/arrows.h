// Arrows: shots and lobs that fly from a start over a middle to an end point.
//
// `efEffect::CArrow` covers straight shots of strength 1 to 3 (a spinning arrow mesh
// with a glow, a beam trail with glowing children, glitter thrown off, streaks and
// rings along the path for the stronger ones) and lobs of hit kind 1 to 3 (an arc with
// a trail that bursts into hit pieces on arrival). The launch recipes build them with
// their launch flashes. The arrow owns its trail and glow; every other piece is
// independent. Main thread only.
//
// The slash hit and the rotating hit a lob may end with belong to effect classes above
// this folder: they are reached through `SetArrowHitHooks`, which their owner installs
// at start-up (tests install recorders). Without hooks those hits show nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/runtime/beam.h"
#include "effects/runtime/billboard.h"
#include "effects/runtime/billboard_variants.h"
#include "effects/runtime/effect.h"
#include "effects/runtime/effect_model.h"
#include "effects/runtime/effect_resources.h"
#include "platform/d3d/math.h"

struct ArrowHitHooks {
    // (position, size, slash angle, facing, length factor, lightning, ring, kind, delay, sound)
    void (*slash_hit)(const platform::d3d::Vector3&, float, float, float, float, float, bool, int32_t, double,
                      bool) = nullptr;
    // (position, size, colour, life)
    void (*rotate_hit)(const platform::d3d::Vector3&, float, uint32_t, double) = nullptr;
};
// Copies the hooks; null removes them.
void SetArrowHitHooks(const ArrowHitHooks* hooks);

namespace efEffect {

class CArrow : public CEffect {
public:
    CArrow(const platform::d3d::Vector3& p0, const platform::d3d::Vector3& p1,
           const platform::d3d::Vector3& p2, float size, float trail_width, float streak_length,
           int32_t strength, int32_t hit_kind, bool blue, double life);
    ~CArrow() override;
    bool Update(double dt) override;
    bool Draw() override;

    // The point of the flight curve at f in [0, 1], and the flight direction there.
    platform::d3d::Vector3 PathPoint(float f) const;
    platform::d3d::Vector3 PathDirection(float f) const;
    // Where the arrow is now: the world matrix applied to the origin.
    platform::d3d::Vector3 ArrowPosition() const;

    EffectMeshRef mesh;
    double life;
    platform::d3d::Vector3 p0, p1, p2;
    float size;
    float trail_width;
    float streak_length;
    bool blue;
    int32_t strength;
    int32_t hit_kind;
    std::shared_ptr<CEffectBeam> beam;  // unregistered: the arrow steps and draws it
    std::unique_ptr<CBillboard> glow;
    platform::d3d::Matrix world = platform::d3d::Matrix::Identity();
    bool slash_hit = false;

private:
    void Arrive();
};

}  // namespace efEffect

// The flight curve from p0 over p1 to p2 at f in [0, 1] (two quadratic halves meeting at
// p1 with a common tangent), and the flight direction there (looking 0.1 of a half ahead).
platform::d3d::Vector3 ArrowPathPoint(const platform::d3d::Vector3& p0, const platform::d3d::Vector3& p1,
                                      const platform::d3d::Vector3& p2, float f);
platform::d3d::Vector3 ArrowPathDirection(const platform::d3d::Vector3& p0, const platform::d3d::Vector3& p1,
                                          const platform::d3d::Vector3& p2, float f);
// Draws a mesh at a world matrix, unlit (nothing without a mesh).
void DrawArrowMesh(D3DObject* mesh, const platform::d3d::Matrix& world);
// The glow and two falling sparkles a glowing arrow throws off where it is.
void SpawnArrowGlitter(const platform::d3d::Vector3& at, const platform::d3d::Vector3& direction, float size);

// Colour as four floats R, G, B, A (A unused): a streak flying outwards and back along
// the path; the world quad or null.
std::shared_ptr<CPrimitive> SpawnArrowStreak(const platform::d3d::Vector3& position,
                                             const platform::d3d::Vector3& direction, const float colour[4],
                                             float spread, float length);
std::shared_ptr<CEffectModel> SpawnArrowRing(const platform::d3d::Vector3& position,
                                             const platform::d3d::Vector3& direction, const float colour[4],
                                             float length);
void SpawnArrowSparks(const platform::d3d::Vector3& position, uint32_t colour, float size);

std::shared_ptr<efEffect::CArrow> LaunchArrowShot1(const platform::d3d::Vector3& from,
                                                   const platform::d3d::Vector3& to, float size, bool blue,
                                                   double life);
std::shared_ptr<efEffect::CArrow> LaunchArrowShot2(const platform::d3d::Vector3& from,
                                                   const platform::d3d::Vector3& to, float size, bool blue,
                                                   double life);
std::shared_ptr<efEffect::CArrow> LaunchArrowShot3(const platform::d3d::Vector3& from,
                                                   const platform::d3d::Vector3& to, float size, bool blue,
                                                   double life);
std::shared_ptr<efEffect::CArrow> LaunchArrowLob1(const platform::d3d::Vector3& from,
                                                  const platform::d3d::Vector3& to, float height, float size,
                                                  double life);
std::shared_ptr<efEffect::CArrow> LaunchArrowLob2(const platform::d3d::Vector3& from,
                                                  const platform::d3d::Vector3& to, float height, float size,
                                                  double life);
std::shared_ptr<efEffect::CArrow> LaunchArrowLob3(const platform::d3d::Vector3& from,
                                                  const platform::d3d::Vector3& to, float height, float size,
                                                  bool slash_hit, double life);
