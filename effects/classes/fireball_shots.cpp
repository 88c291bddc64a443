/*
 * Builds each shot from independent effects that share nothing but a flight time and a colour row.
 * SpawnElementFireball looks the colours up, spawns the launch smoke, the ball and the waiting
 * fires in one call, and leaves no object to tie them together afterwards. Arrival is therefore
 * never detected: the fires and their sounds meet the ball because both get the same delay.
 * CFireball itself draws nothing; its constructor starts the trail and its Update adds smoke along
 * the same line.
 */
#include "effects/classes/fireball_shots.h"

#include <cmath>

#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/element_hits.h"
#include "effects/classes/fire_effects.h"
#include "effects/classes/impact_hits.h"
#include "effects/elements/fire_balls.h"
#include "effects/runtime/effect_sound.h"

namespace efEffect {

namespace ec = effect_classes;

CFireball::CFireball(const ec::Vec3& a, const ec::Vec3& b, uint32_t c, double t, float w)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      flight(t),
      start(a),
      end(b),
      size(w),
      colour(c) {
    const float to[3] = {end.x, end.y, end.z};
    // The trail gets its end point and flight time here and travels without help from Update, so
    // changing `end` or `flight` later would shift the smoke but not the trail.
    SpawnFireTrail(start, colour, size, flight, TweenVec3Lerp, to, nullptr, true);
    ec::PlayEach({"ef064", "ef063"});
}

bool CFireball::Update(double dt) {
    const double t0 = time - dt;
    const int64_t n = ec::Ticks(time, dt, 0.025);
    // Spread along the path by the emission's index, not snapped to the tick times.
    for (int64_t i = 0; i < n; ++i) {
        // Several puffs in one long update still land apart: with time 0.1, dt 0.05, flight 0.5
        // and two ticks, they sit at 0.1 and 0.15 of the path.
        const auto u = static_cast<float>((t0 + 0.025 * static_cast<double>(i)) / flight);
        SpawnRisingSmoke(start + (end - start) * u, colour, ec::U(0.7f, 0.8f) * size, nullptr, 0.4);
    }
    return flight > time;
}

}  // namespace efEffect

namespace effect_classes {

// Each row fills the struct by position, and all members have the same type, so reordering
// FireballColours would compile and silently swap colours.
FireballColours FireballColoursOf(int32_t element) {
    switch (element) {
        case 1:
            return {0xC86432u, 0x00C83232u, 0xA0C85032u, 0xC8F0321Fu, 0xC8C85032u};
        case 4:
            return {0x969632u, 0x00C86432u, 0x78969632u, 0xC8FFD700u, 0x96969632u};
        case 5:
            return {0xC86496u, 0x00643296u, 0x78C86496u, 0xC8C86496u, 0x96C86496u};
        case 7:
            return {0x6464C8u, 0x003232C8u, 0x786464C8u, 0xC81F32F0u, 0x966464C8u};
        default:
            return {0xFFFFFFu, 0x00FFFFFFu, 0x78FFFFFFu, 0xC8FFFFFFu, 0x96FFFFFFu};
    }
}

void SpawnElementFireball(const Vec3& p, const Vec3& target, float power, int32_t element, double d) {
    namespace d3d = platform::d3d;
    const FireballColours c = FireballColoursOf(element);
    SpawnShineFlash(p, c.shine, c.shine_end, 2 * power, 0.5, 0);
    // A caster standing on its target has no direction to throw in: +z then.
    Vec3 toward = target - p;
    if (d3d::Vec3Length(toward) > 0)
        d3d::Vec3Normalize(&toward, toward);
    else
        toward = {0, 0, 1};
    Vec3 throw_dir;
    {
        const float el = U(0, kTwoPi);
        const float az = U(0, kTwoPi);
        // The weight of 3 on the unit direction keeps the random part from turning the throw away
        // from the target; each puff below is scattered again round this shared direction.
        d3d::Vec3Normalize(&throw_dir, toward * 3 + DirectionFromAngles(az, el));
    }
    for (int32_t i = 0; i < 8; ++i) {
        const float el = U(0, kTwoPi);
        const float az = U(0, kTwoPi);
        Vec3 w;
        d3d::Vec3Normalize(&w, throw_dir * 3 + DirectionFromAngles(az, el));
        const float k = U(0, 1) + 2;
        const float q = U(0.3f, 0.4f) * power;
        const Vec3 velocity = w * k;
        SpawnRisingSmoke(p, c.shot, q, &velocity, 0.4);
    }
    NewEffect<efEffect::CFireball>(p, target, c.shot, d, power);
    // The fires wait for the ball; the middle one flares first and alone throws embers.
    const float k = power / 3;
    for (int32_t i = 0; i < 3; ++i) {
        const float m = i == 0 ? 4.0f : 3.0f;
        const int32_t embers = i == 0 ? 18 : 0;
        const float side = 7.0f * static_cast<float>(i);
        // Gives offsets 0, ±7 and ±14. For i = 0 both signs name the same spot, so the break below
        // prevents a second fire there.
        for (const float z : {side, -side}) {
            NewEffect<efEffect::CFire>(target + Vec3{0, 0, z}, 0.5f, 12.0f, embers, c.fire, c.ember, false,
                                       0.03, 1.6, m * k, m * k)
                ->time = -(d + 0.15 * i);
            if (i == 0) break;
        }
    }
    PlayEach({"ef063", "ef064", "ef704", "ef703"}, d);
}

void SpawnHeartPop(const Vec3& p, float s) {
    const float q = U(0.4f, 0.6f) * s;
    BillboardDesc desc = spawn::Desc(p, q, q, 0xC8C86496u);
    desc.rotation = U(-0.2f, 0.2f);
    if (auto heart = spawn::AddBillboard("heart_01", 0.4, desc, 5)) {
        spawn::SizeTo(*heart, 3 * q, 3 * q, EaseLinear);
        spawn::Fade(*heart, 0.1f, 0.8f);
        heart->depth_test = false;
    }
    // Outside the null check, so the flash appears even when the heart could not be made.
    SpawnShineFlash(p, 0xC86496u, 0x00C86496u, 1.5f * s, 0.5, 0);
}

void SpawnSmallBlueBurst(const Vec3& p, float s) {
    SpawnBlueHit(p, s / 2, U(0, kTwoPi));
    PlayEffectSE("ef014", 100, 0);
}

void SpawnBlueRotateHit(const Vec3& p, float s) {
    NewEffect<efEffect::CRotateHit>(p, 0xC86464C8u, 0.3, s);
    PlayEach({"ef810", "ef061"});
}

}  // namespace effect_classes
