// Knife skills: cuts, flurries, rows and volleys of knife strikes, and the fourth knife
// skill's wind arc.
//
// `efEffect::CKnifeSkill` draws one knife cut, a thin line that opens along its length
// three times, one every 0.04 s, and ends with the third. The recipes put flashes,
// rings, sparks and balls round cuts; the volleys stagger their strikes by an interval
// (flashes, sparks, the cut and its sound all wait). `efEffect::CKnifeSkill04` is the
// burst at the struck point 0.15 s after the wind arc starts, all in its first update.
// Recipes keep nothing. Main thread only.
#pragma once

#include <cstdint>

#include "effects/runtime/easing.h"
#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CKnifeSkill : public CEffect {
public:
    CKnifeSkill(float length, const platform::d3d::Vector3* position, uint32_t colour, float rotation,
                float width_factor);
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float length;
    uint32_t colour;
    float rotation;
    float width_factor;
    int32_t count = 0;
};

class CKnifeSkill04 : public CEffect {
public:
    CKnifeSkill04(const platform::d3d::Vector3& position, float size);
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float size;
};

}  // namespace efEffect

// A vec2 channel moving along a circle: the start value holds the angle range and A the
// radius range; out = (r sin angle, −r cos angle). B is not read.
bool TweenVec2Polar(float* out, const float* start, double time, double life, EaseFn ease, const float* a,
                    const float* b);

namespace effect_classes {

// The recipe colours with their alpha byte at a half, four fifths and three fifths.
uint32_t KnifeHalf(uint32_t colour);
uint32_t KnifeFourFifths(uint32_t colour);
uint32_t KnifeThreeFifths(uint32_t colour);

void SpawnKnifeSlash(const platform::d3d::Vector3& p, uint32_t colour, float scale);
void SpawnKnifeSlashBlue(const platform::d3d::Vector3& p, float scale);
void SpawnKnifeFlurry(const platform::d3d::Vector3& p, uint32_t colour, float scale, float length,
                      float rotation);
void SpawnKnifeFlurryHit(const platform::d3d::Vector3& p, uint32_t colour, float scale, float rotation);
// `angle` in degrees; a negative mirror turns it the other way.
void SpawnKnifeFlurryAngled(const platform::d3d::Vector3& p, float scale, float angle, float mirror);
void SpawnKnifeFlurryAngledFire(const platform::d3d::Vector3& p, float scale, float angle, float mirror);
// A flurry without its cut, everything waiting `delay` seconds.
void SpawnKnifeBurst(const platform::d3d::Vector3& p, float scale, double delay);
void SpawnKnifeFinisher(const platform::d3d::Vector3& p, float scale);
void SpawnKnifeCross(const platform::d3d::Vector3& p, float scale);
// Number 435's two flurries (its rings and sounds are its row's).
void SpawnKnifeFlurryPair(const platform::d3d::Vector3& p, uint32_t colour, float scale, float length,
                          float rotation);

void SpawnKnifeSkill04(const platform::d3d::Vector3& p, float size, float angle);
// n strikes round P, strike i waiting i × interval; n ≤ 0 makes nothing.
void SpawnKnifeSkill(const platform::d3d::Vector3& p, int32_t n, float size, bool flat, uint32_t colour,
                     double interval);
// Strikes at P itself, each cut a quarter turn further. n ≤ 0 means 2, interval ≤ 0 0.2.
void SpawnKnifeSkillRow(const platform::d3d::Vector3& p, int32_t n, float size, double interval);
void SpawnKnifeSkillVolley16(const platform::d3d::Vector3& p, float size);
// n ≤ 0 means 6, interval ≤ 0 0.06.
void SpawnKnifeSkillVolley(const platform::d3d::Vector3& p, int32_t n, float size, double interval);
// n ≤ 0 means 16, interval ≤ 0 0.03.
void SpawnKnifeSkillVolleyFast(const platform::d3d::Vector3& p, int32_t n, float size, double interval);

// The most strikes one row or volley makes: the counts come from request values.
inline constexpr int32_t kMaxKnifeStrikes = 64;

}  // namespace effect_classes
