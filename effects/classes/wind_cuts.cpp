/*
 * The recipes here hand one delay down to every piece they make, so that separate billboards,
 * effects and sounds stay in step. Billboards take it through `Delay`, while the gathering streaks
 * take it as a negative start clock. A wind cut uses its flight time twice, as the blade's life
 * and as the delay of the impact; the ice series just calls the single burst with growing delays.
 */
#include "effects/classes/wind_cuts.h"

#include <cfloat>
#include <cmath>

#include "effects/basic/explode_emitters.h"
#include "effects/basic/hit_recipes.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/knife_skills.h"
#include "effects/classes/slash_hits.h"
#include "effects/runtime/effect_sound.h"

namespace effect_classes {

void SpawnWindSpinner(const Vec3& start, const Vec3& end, float w, uint32_t colour, double life,
                      double delay) {
    BillboardDesc desc = spawn::Desc(start, w, w, colour);
    desc.rotation = kPi;
    auto blade = spawn::AddPrimitive("wind_00", life, desc, 5);
    if (!blade) return;
    spawn::RotationTo(*blade, -5 * kPi, EaseLinear);
    spawn::PositionTo(*blade, end, EaseLinear);
    // From the start pivot (0, 0) the polar tween holds the pivot at (0, −0.5).
    const float radius[2] = {0.5f, 0.5f};
    blade->SetChannel(CBillboard::kPivot, TweenVec2Polar, EaseLinear, radius, nullptr);
    spawn::Fade(*blade, 0.1f, 0.9f);
    blade->depth_test = false;
    Delay(*blade, delay);
}

// The slash flag takes precedence: with it set, `blue` has no effect. With d = 0.3 the blade lives
// 0.3 s from now and the pieces at the target wait the same 0.3 s.
void SpawnWindCut(const Vec3& start, const Vec3& target, float s, bool blue, bool slash, double d) {
    uint32_t blade = 0xC8969632u;
    if (slash) {
        SpawnSlashHit(target, s, FLT_MAX, FLT_MAX, 3, 2 * s, true, 4, d, true);
    } else {
        const uint32_t c = blue ? 0xC85A5AE6u : 0xC8C86496u;
        // Same colour at a lower alpha: 0xC85A5AE6 becomes 0x8C5A5AE6.
        const uint32_t c2 = WithAlpha(c, 0x8C);
        const float theta = U(0, kTwoPi);
        SpawnHitBurst(target, c2, s, theta, c, 1.0f, true, d);
        SpawnBallBurst3D(target, 0x8C6464C8u, 0.15f, 1.1f * s, 8, 0.6, d);
        SpawnHitSparks(target, blue ? 0xF03232C8u : 0xF0643296u, 1.2f * s, 12, 0.5f, 0.8, d);
        SpawnRingFlash(target, c, s, 2, 1.0f, d);
        PlayEach({"ef061", "ef044", "sb020"}, d);
        blade = blue ? 0xC86464C8u : 0xC8C86496u;
    }
    // The blade is 3 units in size whatever s is; s scales the impact alone.
    SpawnWindSpinner(start, target, 3, blade, d, 0);
    PlayEffectSE("ef907", 100, 0);
}

void SpawnIceBurst(const Vec3& p, float s, double d) {
    for (int32_t i = 0; i < 2; ++i) {
        const double wait = d + 0.08 * i;
        if (auto ring = SpawnBillboard("circle_04", p, 0.4, 3.8f * s, 0x5087CDEBu, 5)) Delay(*ring, wait);
        if (auto ring = SpawnBillboard("circle_04", p, 0.4, 5.2f * s, 0x50FFFFFFu, 5)) Delay(*ring, wait);
    }
    NewEffect<efEffect::CConcentrate>(p, 0x783232C8u, 5, 0.15000000596046448, 0.004999999888241291, 7 * s,
                                      0.2f)
        ->time = -d;
    NewEffect<efEffect::CConcentrate>(p, 0x78FFFFFFu, 5, 0.15000000596046448, 0.004999999888241291, 9 * s,
                                      0.2f)
        ->time = -d;
    for (int32_t i = 0; i < 16; ++i) {
        const float m = U(1.5f, 2.1f) * s;
        const float theta = U(0, kTwoPi);
        const float length = U(0.8f, 1.2f) * m;
        // The shard starts with no length and 0.147 of its final length in width, then stretches
        // to full length while narrowing to a third of that width, 0.049.
        BillboardDesc desc = spawn::Desc(p, 0.21f * 0.7f * length, 0, 0xF03232C8u);
        desc.rotation = theta;
        auto shard = spawn::AddPrimitive("hit2", 0.28, desc, 5);
        if (!shard) continue;
        spawn::SizeTo(*shard, 0.07f * 0.7f * length, length, EaseLinear);
        const Vec3 along{std::sin(theta), std::cos(theta), 0};
        // k is negative, so the shard flies against `along`: at theta = 0 that is straight down,
        // by 1.2 to 1.8 times m. As theta covers the full circle, the shards still go all ways.
        const float k = (-1.2f - 0.6f * U(0, 1)) * m;
        spawn::PositionTo(*shard, p + along * k, EaseLinear);
        spawn::Fade(*shard, 0, 0.7f);
        shard->depth_test = false;
        // The shard lies along its path and turns about it to face the camera.
        shard->up = along;
        shard->align = true;
        shard->face_camera = true;
        Delay(*shard, d + 0.04 * R01());
    }
}

void SpawnIceBurstSeries(const Vec3& p, float s, bool extra_sound) {
    // All eight bursts are created now with delays of 0 to 0.7 s, 128 shards in total. The single
    // burst plays no sound, so the series plays its own just once.
    for (int32_t i = 0; i < 8; ++i) SpawnIceBurst(p, s, 0.1 * i);
    PlayEffectSE("ef026", 95, 0);
    if (extra_sound) PlayEffectSE("ef300", 100, 0);
}

}  // namespace effect_classes
