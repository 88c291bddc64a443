// Critical hit, the first sword skill's slash and the skill slash hits.
//
// `efEffect::CCriticalHit` marks a critical blow with two glyph slashes 0.15 s apart,
// each turned to the camera as it is at that moment, with a circle, a flash of glyphs
// and 24 sparks; a concentrating aura goes with it, and it ends with its second slash.
// `efEffect::CIbukiSkill1` opens a thin slash line along its length three times, one
// every 0.04 s, and ends with the third. The skill slash hits add ball sprays, motes,
// rings, sparks or a full slash hit round that line. Recipes keep nothing. Main thread
// only.
#pragma once

#include <cstdint>

#include "effects/runtime/effect.h"
#include "effects/runtime/effect_resources.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CCriticalHit : public CEffect {
public:
    CCriticalHit(const platform::d3d::Vector3& position, uint32_t slash_colour, uint32_t flash_colour,
                 float scale);
    ~CCriticalHit() override;
    bool Update(double dt) override;
    // The three glyph flashes at the position.
    void SpawnFlash();

    platform::d3d::Vector3 position;
    uint32_t slash_colour;
    uint32_t flash_colour;
    float scale;
    int32_t slashes = 0;
    EffectResourceCache holder;

private:
    void Slash(int32_t k);
};

class CIbukiSkill1 : public CEffect {
public:
    CIbukiSkill1(float length, const platform::d3d::Vector3* position, uint32_t colour, float angle);
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float length;
    uint32_t colour;
    float angle;
    int32_t count = 0;
};

}  // namespace efEffect

namespace effect_classes {

// Three glyph flashes of "recite_0" at P: two in the colour (7.5 and 12 × scale), one
// white on layer 6.
void SpawnReciteFlash(const platform::d3d::Vector3& p, uint32_t colour, float scale);
// 32 small balls round P within 0.8 × s, drifting outward and growing, each waiting a
// random part of 0.2 s (the slash skills, the reppa and the power bursts).
void SpawnMoteCloud(const platform::d3d::Vector3& p, float s, uint32_t colour);
// 24 sparks flying out of P to about 1.5 × 0.6..1.2 R (their size does not depend on R).
void SpawnSparkBalls(const platform::d3d::Vector3& p, float radius, uint32_t colour);
// Number 540: two flashes, a ball spray and the slash line.
void SpawnIbukiSkill1Hit(const platform::d3d::Vector3& p);
void SpawnSkillSlashHit(const platform::d3d::Vector3& p, bool charged, float scale, float length,
                        float angle);
// Scale 0 means 6.
void SpawnSkillSlashHitShort(const platform::d3d::Vector3& p, bool charged, float scale);
// Scale 0 means 12.
void SpawnSkillSlashHitLong(const platform::d3d::Vector3& p, bool charged, float scale);
void SpawnSkillSlashBurst(const platform::d3d::Vector3& p, float scale);

}  // namespace effect_classes
