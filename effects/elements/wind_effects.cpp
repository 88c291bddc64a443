/*
 * Draws wind as many textured rings and swirls, each moved by its own channels, and builds two
 * tornadoes and a sonic burst from them. The Spawn functions make one piece each; the effect
 * classes decide how many, where and when. CTornado feeds its rings in over time, while
 * CMoveTornado makes them all in its constructor and then only moves a tracker for the hit area.
 * CWindSonic runs through stages: swirls drawn inwards, one burst, then waves until `stage`
 * reaches 3.
 */
#include "effects/elements/wind_effects.h"

#include <cmath>

#include "effects/basic/hit_recipes.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/elements/element_pieces.h"
#include "effects/runtime/billboard_variants.h"
#include "effects/runtime/effect_sound.h"
#include "olib/float_utils.h"

using namespace spawn;
using elements::kPi;
using elements::kTwoPi;
using elements::r;

// Both a and b hold yaw, x shift and radius; `start` is the orbit's centre and y stays as it is.
// From {0, 0, 2} to {2π, 10, 2} at e = 0.5, the yaw is π and the shift 5, so x lies 5 - 2 = 3 from
// the centre. A life of 0 goes straight to the end pose.
bool TweenOrbitShiftX(float* out, const float* start, double time, double life, EaseFn ease, const float* a,
                      const float* b) {
    const float e = ease(life != 0 ? time / life : 1.0);
    const float yaw = a[0] + (b[0] - a[0]) * e;
    const float shift = a[1] + (b[1] - a[1]) * e;
    const float radius = a[2] + (b[2] - a[2]) * e;
    out[0] = start[0] + radius * std::cos(yaw) + shift;
    out[1] = start[1];
    out[2] = start[2] + radius * std::sin(yaw);
    return true;
}

namespace {

// Two low bits mirror the texture.
void MirrorUv(BillboardDesc& desc) {
    // A bit of 1 runs that texture axis from 1 to 0 instead of 0 to 1. Each bit is drawn in its
    // own statement, which fixes the order of the draws.
    const float b1 = static_cast<float>(elements::LowBit());
    const float b2 = static_cast<float>(elements::LowBit());
    desc.uv[0] = b1;
    desc.uv[1] = b2;
    desc.uv[2] = 1 - b1;
    desc.uv[3] = 1 - b2;
}

// Alpha a·k / 255 over an RGB.
uint32_t Scaled(uint32_t a, uint32_t k, uint32_t rgb) {
    // Whole-number division rounds down: a = 127 and k = 200 give 99. Both must be at most 255 and
    // rgb must have an empty top byte, or the alpha is spoilt.
    return ((a * k / 255) << 24) | rgb;
}

}  // namespace

// `start_yaw` sets the place on the orbit, while the random yaw0 only turns the texture.
bool SpawnWindRing(const Vec3& centre, uint32_t colour, float start_size, float end_size, float orbit_radius,
                   float start_yaw, int32_t layer, double life) {
    const float yaw0 = r() * kTwoPi;
    BillboardDesc desc = Desc(centre, start_size, start_size, colour);
    MirrorUv(desc);
    desc.rotation = yaw0;
    auto p = AddPrimitive("wind_00", life, desc, layer, false, Vec3{0, 1, 0});
    if (!p) return false;
    const float l = static_cast<float>(life);
    // Angles are multiplied by the life in seconds, so the speed is the same for every life: half
    // an orbit and one turn of the texture a second.
    const float a[3] = {start_yaw, 0, orbit_radius};
    const float b[3] = {start_yaw + kPi * l, 0, orbit_radius};
    p->SetChannel(CBillboard::kPosition, TweenOrbit, EaseLinear, a, b);
    SizeTo(*p, end_size, end_size, EaseSquare);
    RotationTo(*p, yaw0 + kTwoPi * l, EaseLinear);
    Fade(*p, 0.2f, 0.8f);
    // Starts at alpha 0, where the fade-in begins, so the ring does not flash at full strength
    // before its first step.
    p->current.colour = colour & 0x00FFFFFFu;
    return true;
}

std::shared_ptr<CBillboard> SpawnWindVortex(const Vec3& centre, float start_size, float end_size,
                                            uint32_t colour, int32_t layer, double life) {
    BillboardDesc desc = Desc(centre, start_size, start_size, colour);
    desc.rotation = r() * kTwoPi;
    auto p = AddBillboard("wind_03", life, desc, layer);
    if (!p) return nullptr;
    // A growing swirl spreads quickly at first; a shrinking one holds its size and then collapses.
    SizeTo(*p, end_size, end_size, end_size > start_size ? EaseSqrt : EaseSquare);
    RotationTo(*p, desc.rotation + kTwoPi * static_cast<float>(life), EaseLinear);
    Fade(*p, 0.3f, 0.7f);
    p->depth_test = false;
    return p;
}

bool SpawnMovingWindRing(const Vec3& position, float start_size, float end_size, float orbit_radius,
                         float start_yaw, float x_shift, double life) {
    const float yaw0 = r() * kTwoPi;
    BillboardDesc desc = Desc(position, start_size, start_size, 0xA0FFFFFFu);
    MirrorUv(desc);
    desc.rotation = yaw0;
    Vec3 up;
    // Leaned slightly towards -z, so the ring is tilted and not quite level.
    platform::d3d::Vec3Normalize(&up, Vec3{0, 1, -0.2f});
    auto p = AddPrimitive("wind_00", life, desc, 2, true, up);
    if (!p) return false;
    const float l = static_cast<float>(life);
    const float a[3] = {start_yaw, 0, orbit_radius};
    // The orbit makes a full turn each second, but x_shift is the distance for the whole life and
    // is not multiplied by it.
    const float b[3] = {start_yaw + kTwoPi * l, x_shift, orbit_radius};
    p->SetChannel(CBillboard::kPosition, TweenOrbitShiftX, EaseLinear, a, b);
    SizeTo(*p, end_size, end_size, EaseSquare);
    RotationTo(*p, yaw0 + 2 * kTwoPi * l, EaseLinear);
    Fade(*p, 0.2f, 0.8f);
    p->depth_test = false;
    p->current.colour = 0x00FFFFFFu;
    return true;
}

namespace efEffect {

CTornado::CTornado(const Vec3& position_, float radius_, float height_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, 1),
      position(position_),
      centre(position_ + Vec3{0, height_ / 2, 0}),
      radius(radius_),
      height(height_),
      ring_total(float_to_i32(6 * height_)) {
    holder.PreloadTexture("wind_00");
    holder.PreloadTexture("wind_03");
    PlayEffectSE("ef077", 100, 0);
    PlayEffectSE("ef121", 100, 0);
}

bool CTornado::Update(double dt) {
    if (rings_spawned < ring_total) {
        // Five rings for each step of 0.02 / speed: a height of 10 makes 60 rings in 12 steps,
        // about 0.24 s at speed 1.
        const int64_t n = 5 * DueCount(time, dt, 0.02 / speed);
        for (int64_t i = 0; i < n && rings_spawned < ring_total; ++i) {
            const float f = static_cast<float>(rings_spawned) / static_cast<float>(ring_total);
            // 0 at foot and top, 1 half way up. Rings there are half as wide but orbit farthest
            // out, which gives the funnel a waist that sways.
            const float s = std::sin(kPi * f);
            const float size = radius * (0.9f + 0.2f * r()) * (2 - s) / 2;
            const double life = (2 + 0.4 * r()) / speed;
            // The starting yaw makes two full turns over the height, so the rings form a spiral.
            SpawnWindRing(position + Vec3{0, f * height, 0}, 0xA0FFFFFFu, size, size, radius * s / 5,
                          2 * kTwoPi * f, 2, life);
            ++rings_spawned;
        }
    }
    const int64_t swirls = DueCount(time, dt, 0.2 / speed);
    for (int64_t i = 0; i < swirls; ++i)
        SpawnWindVortex(centre, 3 * radius, 0, 0x64FFFFFFu, 2, (1.6 + 0.4 * r()) / speed);
    // Both conditions must hold: a low tornado still sends out swirls until 1 / speed, and a tall
    // one stays until its last ring is made. The rings live on after it.
    return !(rings_spawned >= ring_total && time > 1 / speed);
}

CMoveTornado::CMoveTornado(const Vec3& position, const void*, float d, float radius_, double speed,
                           double start_time)
    : CEffect(5, kGroupWorld, 1, start_time, 1), radius(radius_) {
    // The path is 15·d long in x whatever the speed, which only sets the time: a speed of 15 takes
    // 1 s. It must not be 0.
    const double life = 15 / speed;
    const Vec3 s = position - Vec3{0, 0, 1};
    const Vec3 e{position.x + 15 * d, position.y, position.z - 1};
    BillboardDesc desc = Desc(s, 1.2f * radius, 2.4f * radius, colour);
    desc.pivot[1] = 0.5f;
    tracker = elements::MakeTracker(life, desc, 5);
    PositionTo(*tracker, e, EaseLinear);
    SizeTo(*tracker, 0.6f * radius, 2.4f * radius, EaseSquare);
    for (int i = 0; i < 120; ++i) {
        const float f = static_cast<float>(i) / 120;
        const float e_f = EaseSineArch(f);
        const float size = (0.9f + 0.2f * r()) * 1.2f * radius * (2 - e_f) / 2;
        const double ring_life = (0.9 + 0.2 * r()) * life;
        // The shift matches the tracker's path, so rings and hit area travel together. Ring lives
        // vary from 0.9 to 1.1 of the tracker's, so some arrive a little before it and some after.
        SpawnMovingWindRing(Vec3{position.x, position.y + 2.4f * radius * f, position.z - 1}, size, size / 2,
                            1.2f * radius * e_f / 5, 2 * kTwoPi * f, 15 * d, ring_life);
    }
    for (const char* name : {"ef940", "ef077b", "ef048", "ef064"}) PlayEffectSE(name, 100, 0);
}

bool CMoveTornado::Update(double dt) {
    if (!tracker) return false;
    return elements::AdvanceTracker(*tracker, dt);
}

void CMoveTornado::AppendScreenRects(std::vector<ScreenRect>& rects) {
    if (tracker) rects.push_back(elements::ShrunkRect(*tracker));
}

CWindSonic::CWindSonic(const Vec3& position_, int32_t, bool loud, float alpha_, double delay, float size_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, 1),
      position(position_),
      size(size_),
      alpha(float_to_u32(alpha_ * 255)),
      ring_flag(loud),
      sound_flag(loud) {
    for (double at : {0.01, 0.21, 0.41}) PlayEffectSE("ef075b", 100, at + delay);
    // The sounds above already carry the delay; the clock is set back by the same amount so that
    // the picture starts with them.
    time = -delay;
}

bool CWindSonic::Update(double dt) {
    if (vortices_spawned < 24) {
        // The step alone would give about 20 swirls by the end of `duration`; the cap of 24 ends
        // them soon after.
        const int64_t n = DueCount(time, dt, duration / 20);
        for (int64_t i = 0; i < n && vortices_spawned < 24; ++i) {
            SpawnWindVortex(position, 1.5f * size, 0, Scaled(alpha, 200, 0x6464C8u), 5, duration);
            ++vortices_spawned;
        }
    }
    if (time < duration) return true;
    // Moves to stage 1 at once, so the burst is made a single time.
    if (stage == 0) {
        stage = 1;
        const float s2 = 2 * size;
        for (int32_t k = 0; k < burst_count; ++k) {
            // Repeats of the burst follow one another by 0.18 s, and the second circle of each
            // trails the first by 0.05 s.
            const double t0 = 0.18 * k;
            SpawnSmallHitFlash(position, 0xC832C832u, s2, t0);
            SpawnBallBurst3D(position, 0x7864F064u, 0.15f, 1.1f * s2, 8, 0.6, t0);
            for (int j = 0; j < 2; ++j) {
                auto p = SpawnBillboard("circle_11", position, 0.4, 1.2f * s2, 0x6464F064u, 5);
                if (p) p->time = -(t0 + 0.05 * j);
            }
            if (burst_count >= 2)
                SpawnBillboardSoft("circle_11", position, 0.7, 3 * size, Scaled(alpha, 150, 0x6464C8u), 5);
        }
    }
    if (stage < 3) {
        const int64_t waves = DueCount(time, dt, 0.2);
        for (int64_t i = 0; i < waves; ++i) {
            SpawnWaveCylinderNoDepth(position, Scaled(alpha, 120, 0x64C832u), Scaled(alpha, 150, 0x6464C8u),
                                     3 * size, 1.0f, 0.6);
            SpawnBillboardSoft("circle_11", position, 0.7, 1.8f * size, Scaled(alpha, 150, 0x6464C8u), 5);
            PlayEffectSE("ef810", 100, 0);
            PlayEffectSE("ef061", 100, 0);
            if (sound_flag) PlayEffectSE("ef044", 100, 0);
            // Stage goes from 1 to 2 to 3, so there are two waves and the effect ends with the
            // second, before the rings below are reached in that frame.
            if (++stage == 3) return false;
        }
    }
    if (ring_flag) {
        const int64_t n = DueCount(time, dt, 0.03);
        for (int64_t i = 0; i < n; ++i) {
            for (int j = 0; j < 2; ++j) {
                auto p = AddPrimitive("wind_00", 0.5, Desc(position, 0, 0, Scaled(alpha, 200, 0x6464C8u)), 5,
                                      true, Vec3{0, 1, 0});
                if (!p) continue;
                // From nothing to 2 and 4 times `size`.
                const float to = static_cast<float>(2 * j + 2) * size;
                SizeTo(*p, to, to, EaseLinear);
                RotationTo(*p, kTwoPi, EaseLinear);
                Fade(*p, 0.1f, 0.8f);
                // Replaces the upright axis given at creation, so the rings open in every
                // direction like a ball.
                p->up = RandomUnitDirection();
            }
        }
    }
    return true;
}

}  // namespace efEffect

std::shared_ptr<efEffect::CWindSonic> CreateWindSonic(const Vec3& position, float scale) {
    return NewEffect<efEffect::CWindSonic>(position, 0, false, 1.0f, 0.0, 1.3f * scale);
}

std::shared_ptr<efEffect::CWindSonic> CreateWindSonicLoud(const Vec3& position, float scale) {
    // The flag adds the loose rings between the burst and the last wave, and one more sound with
    // each wave.
    auto effect = NewEffect<efEffect::CWindSonic>(position, 0, true, 1.0f, 0.0, 1.3f * scale);
    PlayEffectSE("ef933", 100, 0);
    PlayEffectSE("ef810", 100, 0);
    return effect;
}
