/*
 * Spawns the short-lived pictures of the cure, revival and healing effects and decides when each
 * effect ends. The three classes draw nothing themselves: their Update turns the time since the
 * last call into a number of pieces, hands those to the spawn helpers with a life and motions of
 * their own, and returns false once the effect is over. Pieces already spawned are not touched
 * again, so a later change of position or alpha reaches only the pieces that follow. The free
 * functions at the end either scatter pieces directly, staggered by Delay, or create one of the
 * effects, in places with its clock set below zero so that it comes in after the streaks.
 */
#include "effects/classes/recovery_effects.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "effects/basic/spawn_pieces.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/healing.h"
#include "effects/elements/aura_particles.h"
#include "effects/elements/flame_effects.h"
#include "effects/elements/heal_effects.h"
#include "effects/elements/sparkle_recipes.h"
#include "effects/runtime/billboard_variants.h"
#include "effects/runtime/effect_random.h"
#include "effects/runtime/effect_sound.h"

namespace recovery_effects_local {

using effect_classes::kPi;
using effect_classes::kTwoPi;
using effect_classes::U;
using effect_classes::Vec3;

// −1 when the generator's next output is odd, else +1.
float RandomSign() {
    // Only the lowest bit of the output is used, and each call consumes one output of the
    // generator shared with the other random draws.
    return (xorshift128_next() & 1u) != 0 ? -1.0f : 1.0f;
}

}  // namespace recovery_effects_local

namespace efEffect {

using recovery_effects_local::kPi;
using recovery_effects_local::kTwoPi;
using recovery_effects_local::U;
using recovery_effects_local::Vec3;

// ---- cure of a bad status ------------------------------------------------------------------

CCureBadStatus::CCureBadStatus(const Vec3& at, uint32_t colour_, float spread_, float scale_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, effect_classes::kListAdd),
      position(at),
      scale(scale_),
      unit(scale_ / 4),
      spread(spread_),
      colour(colour_),
      tinted((colour_ & 0x00FFFFFFu) != 0) {
    // The textures are loaded ahead of the first burst and stay with holder until the destructor
    // clears it.
    for (const char* name : {"ball_03", "cross_00"}) holder.PreloadTexture(name);
    PlayEffectSE("ef109", 100, 0);
}

CCureBadStatus::~CCureBadStatus() {
    holder.Clear();
}

// Each call makes one cross and one ball, each at its own random place. A spread above 1 scatters
// them over a flat disc with some lift, otherwise they fill a ball of radius scale.
void CCureBadStatus::Burst() {
    const double life = (0.4 + 0.2 * effect_classes::R01()) / 1.7;
    const float b = U(0.5f, 0.7f) * unit;
    const float s = scale;
    for (int k = 0; k < 2; ++k) {
        Vec3 offset;
        if (spread > 1) {
            const float theta = U(0, kTwoPi);
            // The square root spreads the points evenly over the disc's area; a plain uniform
            // radius would crowd them at the centre.
            const float rho = spread * std::sqrt(U(0, 1));
            // Drawn one after the other: the order of a product's operands is the compiler's.
            const float lift = U(0, 1);
            const float h = s * lift * std::sqrt(U(0, 1));
            offset = {rho * std::cos(theta), h, rho * std::sin(theta)};
        } else {
            const float e = U(0, kTwoPi), a = U(0, kTwoPi);
            offset = DirectionFromAngles(a, e) * (s * std::sqrt(U(0, 1)));
        }
        const Vec3 q = position + offset + Vec3{0, 0.7f * s, 0};
        // With scale 4 the unit is 1 and b lies in 0.5 to 0.7, so crosses measure 1.0 to 1.4 and
        // balls 0.25 to 0.35.
        const float size = k == 0 ? 2 * b : 0.5f * b;
        // tinted ignores the alpha byte: 0x78FFFFFF counts as tinted, while black at any alpha
        // takes the other value.
        auto piece = std::make_shared<CBBAfter>(spawn::Desc(q, size, size, colour), tinted ? 5 : 2, life);
        piece->after_life = life;
        auto added = spawn::AddPiece(k == 0 ? "cross_00" : "ball_03", piece);
        if (!added) continue;
        piece->interval = 0.0588235f;
        const float r = U(0, 1);
        // The rise is 4 to 6 units, which is 1 to 1.5 times scale.
        spawn::PositionTo(*piece, q + Vec3{0, (2 * r + 4) * unit, 0}, EaseSquare);
        // 18.849556 is 6π, three full turns.
        spawn::RotationTo(*piece, 18.849556f, EaseSquare);
        spawn::Fade(*piece, 0.2f, 0.7f);
        piece->depth_test = false;
    }
}

bool CCureBadStatus::Update(double dt) {
    // About 17 periods of 0.4/17 s fit into the 7/17 s run, so a narrow cure makes some 17 bursts
    // and a wide one some 51. The bursts come before the end test, so the last call still spawns
    // its share.
    const int64_t ticks = effect_classes::Ticks(time, dt, 0.4 / 17);
    for (int64_t n = ticks * (spread > 1 ? 3 : 1); n > 0; --n) Burst();
    return time < 7.0 / 17;
}

// ---- revival ------------------------------------------------------------------------------------

CRevival::CRevival(const Vec3& at, int32_t count, float glow, bool white_, float scale_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, effect_classes::kListAdd),
      position(at),
      scale(scale_),
      sparkle_count(std::clamp(count, 0, kMaxSparkles)),
      glow_size(glow),
      white(white_) {
    const float s = scale;
    const uint32_t c = white ? 0x50FFFFFFu : 0x505A5AE6u;
    // The pillars live 1.8 s and so are still standing when the burst comes at 1.2 s. The null end
    // colour leaves their colour unchanged.
    effect_classes::SpawnScrollingPillars(position + Vec3{0, 9.6f * s, 0}, s, 1.8, c, -6 * s, nullptr);
    PlayEffectSE("ef107", 100, 0);
}

void CRevival::Cross() {
    const float s = scale;
    const double life = 1.2 + 0.6 * effect_classes::R01();
    const float z = U(0.15f, 0.3f) * s;
    const float rho0 = U(0, kTwoPi);
    const float phi = U(0, kTwoPi);
    // The crosses keep to a ring between 0.1 and 0.6 times scale from the centre, leaving the
    // middle free.
    const float rho = 0.6f * s - 0.5f * s * U(0, 1);
    const Vec3 ground = position + Vec3{rho * std::cos(phi), 0, rho * std::sin(phi)};
    const Vec3 q = ground + Vec3{0, (5 + U(0, 1)) * s, 0};
    BillboardDesc desc = spawn::Desc(q, z, z, white ? 0xC86464C8u : 0xC83232C8u);
    desc.rotation = rho0;
    auto cross = spawn::AddBillboard("cross_00", life, desc, 5);
    if (!cross) return;
    // The fall has its own random length, independent of the starting height. Both are 5 to 6
    // times scale, so a cross ends up to one scale above or below the ground point.
    spawn::PositionTo(*cross, q - Vec3{0, (5 + U(0, 1)) * s, 0}, EaseSquare);
    const float sign = recovery_effects_local::RandomSign();
    // Between a half and a full turn, in either direction.
    spawn::RotationTo(*cross, rho0 + sign * (kTwoPi - U(0, 1) * kPi), EaseLinear);
    // The remainder gives 100 to 199, so the peak alpha lies between about 0.39 and 0.78.
    const float peak = static_cast<float>(100 + xorshift128_next() % 100) / 255.0f;
    cross->SetChannel(CBillboard::kAlpha, TweenScalarLerp, EaseSinePulse10, &peak, nullptr);
}

void CRevival::Burst() {
    const float s = scale;
    // A glow size of 0 or less leaves out the central sparkle; the pairs below do not depend on
    // it.
    if (glow_size > 0)
        SpawnHealSparkle(position + Vec3{0, 0.5f * s, 0}, 0xC8FFFFFFu, 1.5, 4 * glow_size, 0, 0);
    for (int32_t j = 0; j < sparkle_count; ++j) {
        for (int k = 0; k < 2; ++k) {
            const double life = 1 + 0.5 * U(0, 1);
            const float e = U(0, kTwoPi), az = U(0, kTwoPi);
            // The distance is 3 to 6 world units around a point 2.5 above the position. Only the
            // sparkle's size follows scale: 0.48 to 0.72 times it for the first of a pair, 0.96 to
            // 1.44 times for the second.
            const float m = 3 * (U(0, 1) + 1);
            const Vec3 point = position + Vec3{0, 2.5f, 0} + DirectionFromAngles(az, e) * m;
            const float size = U(0.8f, 1.2f) * (k == 0 ? 2.0f : 4.0f) * s * 0.3f;
            SpawnHealSparkle(point, 0xFF6464C8u, life, size, kPi / 4, 0.05 * j);
        }
    }
    // The constructor clamps the count to 0 to 64, so this asks whether there were sparkles at
    // all; without them the burst is silent.
    if (sparkle_count != 0) {
        PlayEffectSE("ef108", 100, 0);
        PlayEffectSE("ef112", 100, 0);
    }
}

bool CRevival::Update(double dt) {
    const double t = time;
    if (t <= 1.0)
        for (int64_t n = effect_classes::Ticks(t, dt, 0.02); n > 0; --n) Cross();
    if (effect_classes::Passes(t, dt, 1.2)) Burst();
    if (t >= 1.2) {
        const float s = scale;
        const uint32_t colour = white ? 0x506464C8u : 0x503232C8u;
        for (int64_t n = effect_classes::Ticks(t, dt, 0.1); n > 0; --n) {
            const double life = 0.7 + 0.2 * effect_classes::R01();
            const float r = 2.5f * s * U(0.8f, 1.2f);
            const Vec3 at = position + Vec3{0, 0.1f, 0};
            SpawnWindSwirl(at, colour, life, 0.4f * r, r, 5);
            SpawnWindSwirl(at, colour, life, 0.2f * r, 0.7f * r, 5);
            // Returning from inside the loop drops the ticks a long frame has left over, so there
            // are never more than ten pairs.
            if (++pairs == 10) return false;
        }
    }
    return true;
}

// ---- area healing -------------------------------------------------------------------------------

CAreaHealing::CAreaHealing(const Vec3& at, float radius_, float height_, float size_factor,
                           float sparkle_size_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, effect_classes::kListAdd),
      position(at),
      radius(radius_),
      height(height_),
      size(size_factor * (1 + std::max(radius_ - 3, 0.0f) / 6)),
      sparkle_size(sparkle_size_) {
    for (const char* name : {"cross_00", "cross_01", "circle_01"}) holder.PreloadTexture(name);
    PlayEffectSE("ef071", 100, 0);
}

CAreaHealing::~CAreaHealing() {
    holder.Clear();
}

// A null pointer keeps the old position.
void CAreaHealing::SetPosition(const Vec3* at) {
    if (at) position = *at;
}

void CAreaHealing::SetAlpha(int32_t value) {
    alpha = value;
}

// Crosses rise until 7/15 s, the central sparkle comes once at that moment, and the ring sparkles
// follow on a clock of their own until their count is reached.
bool CAreaHealing::Update(double dt) {
    constexpr double kRiseEnd = 7.0 / 15;
    const double t = time, t0 = t - dt;
    const Vec3 p = position;
    const float r = radius, h = height;
    // The test uses the start of the step, so the frame that crosses the limit still spawns its
    // crosses.
    if (t0 < kRiseEnd) {
        const auto whole = [](double x) { return static_cast<int64_t>(std::floor(std::max(x, 0.0))); };
        // Subtracting whole counts carries fractions over from frame to frame, which keeps the
        // rate at 300 a second at any frame rate. A step from 0.11 to 0.13 s goes from 16 to 19
        // and gives 6 crosses. Times below zero count as zero.
        const int64_t crosses = 2 * (whole(t * 150) - whole(t0 * 150));
        for (int64_t n = crosses; n > 0; --n) {
            const double life = 2 * (0.5 + 0.3 * U(0, 1));
            // size grows with the radius only beyond 3: radius 6 with factor 1 gives 1 + 3/6 =
            // 1.5, and so crosses of 0.6 to 1.5.
            const float s = (0.4f + 0.6f * U(0, 1)) * size;
            const float rho = kTwoPi * U(0, 1);
            const float a = kTwoPi * U(0, 1);
            const float q = std::sqrt(U(0, 1));
            const float y0 = p.y + U(0, 1) * h / 2;
            const float x = p.x + r * q * std::cos(a), z = p.z + r * q * std::sin(a);
            BillboardDesc desc = spawn::Desc({x, y0, z}, s, s, rgb);
            desc.rotation = rho;
            auto cross = spawn::AddBillboard("cross_00", life, desc, 5);
            if (!cross) continue;
            // A cross starts in the lower half of the height and climbs a half to a whole height,
            // so it ends between 0.5 and 1.5 heights above the position.
            spawn::PositionTo(*cross, {x, y0 + h / 2 + U(0, 1) * h / 2, z}, EaseSquare);
            const float sign = recovery_effects_local::RandomSign();
            spawn::RotationTo(*cross, rho + sign * (kTwoPi - kPi * U(0, 1)), EaseLinear);
            Twinkle(*cross, static_cast<uint32_t>(std::clamp(alpha, 0, 255)));
            cross->speed = 1.5;
        }
    }
    const Vec3 middle{p.x, p.y + h / 2, p.z};
    if (effect_classes::Passes(t, dt, kRiseEnd)) {
        if (sparkle_size > 0) {
            SpawnHealSparkle(middle, rgb | 0xFF000000u, 5.0 / 6.0, sparkle_size, kPi / 4, 0);
            PlayEffectSE("ef112", 100, 0);
        } else {
            PlayEffectSE("ef108", 100, 0);
        }
    }
    if (t >= kRiseEnd) {
        // This clock starts at 0 in the first frame past the rise, so the sparkle ticks are
        // counted from there and not from the effect's start. It must advance before Ticks, which
        // takes the time at the end of the step.
        sparkle_clock += dt;
        for (int64_t n = effect_classes::Ticks(sparkle_clock, dt, 0.05); n > 0; --n) {
            for (int k = 0; k < 2; ++k) {
                const double life = (0.5 * effect_classes::R01() + 1) / 1.5;
                const float a = kTwoPi * U(0, 1);
                // The ring reaches from 0.6 to 1.3 radii, so some sparkles lie outside the disc.
                const float d = (0.6f + 0.7f * U(0, 1)) * r;
                const float s = (0.8f + 0.4f * U(0, 1)) * (k == 0 ? 2.6f : 4.0f) * size;
                SpawnHealSparkle(middle + Vec3{d * std::cos(a), 0, d * std::sin(a)}, rgb | 0xFF000000u, life,
                                 s, kPi / 4, 0);
            }
            // The count is tested after the pair is spawned, so even a sparkle_count of 0 yields
            // one pair.
            if (++sparkles_done >= sparkle_count) return false;
        }
    }
    return true;
}

}  // namespace efEffect

namespace effect_classes {

void SpawnScrollingPillars(const Vec3& top, float size, double life, uint32_t colour, float stretch,
                           const float* end) {
    for (int j = 0; j < 2; ++j) {
        BillboardDesc desc = spawn::Desc(top, 0.5f * size, 0, colour);
        // The quad starts with no height and is held at its edge by the pivot, so growing to
        // `stretch` moves only the far edge. The revival passes a negative stretch.
        desc.pivot[1] = 1;
        desc.uv[1] = 0.01f;
        auto pillar = spawn::AddPrimitive("effect01", life, desc, 5);
        if (!pillar) continue;
        spawn::SizeTo(*pillar, 1.2f * size, stretch, EaseRoot4);
        const float v = j == 0 ? 0.5f : -0.5f;
        // Elements 0 and 2 get the same rate, so their difference stays constant while the picture
        // slides.
        const float scroll[4] = {v, 0, v, 0};
        pillar->SetChannel(CBillboard::kUv, TweenVec4Velocity, EaseLinear, scroll, nullptr);
        if (end != nullptr) spawn::ColourTo(*pillar, end, EaseLinear);
        spawn::Fade(*pillar, 0.2f, 0.8f);
        pillar->up = {0, 1, 0};
        pillar->align = true;
        pillar->face_camera = true;
        pillar->depth_test = false;
    }
}

void SpawnFallingStreaks(const Vec3& p, float s) {
    for (int i = 0; i < 60; ++i) {
        const float theta = U(0, kTwoPi);
        const float rho = std::sqrt(U(0, 1)) * s;
        const Vec3 ground = p + Vec3{rho * std::cos(theta), 0, rho * std::sin(theta)};
        const float h = U(1.2f, 1.5f) * s;
        const float w = U(0.02f, 0.04f) * s;
        auto streak = spawn::AddPrimitive("ball_02", 0.7,
                                          spawn::Desc(ground + Vec3{0, h, 0}, w, 2 * w, 0x786464C8u), 5);
        if (!streak) continue;
        streak->align = true;
        streak->face_camera = true;
        spawn::PositionTo(*streak, ground, EaseSquare);
        spawn::SizeTo(*streak, 3 * w, 12 * w, EaseLinear);
        spawn::Fade(*streak, 0.1f, 0.7f);
        // The last of the 60 streaks starts after 0.59 s, just before the cure's clock, set to
        // −0.6 below, reaches zero.
        Delay(*streak, 0.01 * i);
    }
    // The size serves as spread, so above 1 the cure fills a disc as wide as the streaks. Its
    // scale grows only beyond size 4: size 8 gives scale 2.
    auto cure = NewEffect<efEffect::CCureBadStatus>(p, 0x78FFFFFFu, s, std::max(1.0f, s / 4));
    cure->time = -0.6;
}

void SpawnHealingBlue(const Vec3& p, float radius, float height) {
    NewEffect<efEffect::CHealing>(p, radius, height, 0.9f, 0xC86464C8u, 0, 0.0f);
}

void SpawnHealingViolet(const Vec3& p, float radius, float height) {
    NewEffect<efEffect::CHealing>(p, radius, height, 0.9f, 0xC8A050F0u, 0, 0.0f);
}

// The sparkle size follows the radius, so any positive radius gets the central sparkle and its
// sound.
void SpawnAreaHealing(const Vec3& p, float radius, float height) {
    NewEffect<efEffect::CAreaHealing>(p, radius, height, 1.0f, 1.2f * radius);
}

void SpawnHealingRain(const Vec3& p, float radius, float h) {
    for (int i = 0; i < 40; ++i) {
        const float a = kTwoPi * U(0, 1);
        const float rho = 1.3f * radius * std::sqrt(U(0, 1));
        const Vec3 ground{p.x + rho * std::cos(a), p.y, p.z + rho * std::sin(a)};
        const float k = 1.4f + 0.35f * U(0, 1);
        const float w = (0.02f + 0.02f * U(0, 1)) * 3 * radius;
        auto streak = spawn::AddPrimitive("ball_02", 1.6,
                                          spawn::Desc(ground + Vec3{0, k * h, 0}, w, w, 0xC8FFFFFFu), 5);
        if (!streak) continue;
        spawn::PositionTo(*streak, ground, EaseLinear);
        spawn::Fade(*streak, 0.1f, 0.9f);
        streak->up = {0, 1, 0};
        streak->align = true;
        streak->face_camera = true;
        Delay(*streak, 0.02 * i);
    }
    for (int i = 0; i < 40; ++i) {
        const float f = static_cast<float>(i) / 40;
        const float a = kTwoPi * U(0, 1);
        const float rho = 1.3f * radius * std::sqrt(U(0, 1));
        const float k = 1.4f + 0.35f * U(0, 1);
        // f runs from 0 to 0.975, so the band of the sparkles sinks from 0.8–1.2 to about 0.2–0.6
        // of k × h. With the same 0.02 s stagger as the streaks they seem to come down with the
        // rain.
        const float y = (0.8f - 0.6f * f + 0.4f * U(0, 1)) * k * h;
        const float w = (0.15f + 0.15f * U(0, 1)) * radius;
        BillboardDesc desc =
            spawn::Desc({p.x + rho * std::cos(a), p.y + y, p.z + rho * std::sin(a)}, w, w, 0xFFFFFFFFu);
        desc.rotation = kPi / 4;
        auto sparkle = spawn::AddBillboard("cross_01", 0.3, desc, 5);
        if (!sparkle) continue;
        spawn::Fade(*sparkle, 0.4f, 0.6f);
        sparkle->depth_test = false;
        Delay(*sparkle, 0.02 * i);
    }
    auto healing = NewEffect<efEffect::CHealing>(p, radius, h, 0.9f, 0xC8A050F0u, 0, 0.0f);
    // The healing starts 0.3 s behind the first streak.
    healing->time = -0.3;
}

}  // namespace effect_classes
