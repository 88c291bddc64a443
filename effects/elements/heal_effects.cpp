/*
 * Spawns the sparks of two healing effects and keeps only their timing; once made, a spark runs on
 * channels of its own. Each Update asks DueCount how many spawns fall into the step, makes them,
 * and returns false when the effect is over. CHeal works in stages on one clock: the helix first,
 * then, for the charged form with glints asked for, a glint stage that begins by setting the clock
 * back to zero. CSimpleHeal makes its crosses and glints side by side. A hidden effect returns
 * false before it spawns anything.
 */
#include "effects/elements/heal_effects.h"

#include <algorithm>
#include <cmath>

#include "effects/elements/element_pieces.h"
#include "effects/elements/flame_effects.h"
#include "effects/elements/sparkle_recipes.h"
#include "effects/runtime/effect_sound.h"

using namespace spawn;
using elements::kPi;
using elements::kTwoPi;
using elements::r;

void Twinkle(CBillboard& piece, uint32_t alpha) {
    const uint32_t x = xorshift128_next();
    // The scaling is done in integers before the division to a float: for `alpha` 200 the random
    // 128..254 becomes 100..199, a level of about 0.39 to 0.78.
    const float level = static_cast<float>((128 + x % 127) * alpha / 255) / 255.0f;
    piece.current.colour &= 0x00FFFFFFu;
    piece.SetChannel(CBillboard::kAlpha, TweenScalarLerp, EaseSinePulse10, &level, nullptr);
}

namespace {

// Two sparkles (sizes 2 and 4 times the spark size) around a point.
void GlintPair(const Vec3& centre, float distance, uint32_t rgb, float spark_size) {
    for (int i = 0; i < 2; ++i) {
        const double life = 1 + 0.5 * r();
        const Vec3 direction = RandomUnitDirection();
        // `distance` is a scale and not a limit: for r() between 0 and 1 the sparkle lands 0.7 to
        // 1.5 times that far out.
        const Vec3 at = centre + direction * (distance * (0.7f + 0.8f * r()));
        const float size = (0.8f + 0.4f * r()) * (i == 0 ? 2.0f : 4.0f) * spark_size;
        SpawnHealSparkle(at, 0xFF000000u | rgb, life, size, kPi / 4, 0);
    }
}

}  // namespace

namespace efEffect {

// The colour is split once: 0xC85050F0 gives `alpha` 200 and `rgb` 0x5050F0. Twinkling crosses use
// the two parts, the fading sparks of the plain form use the whole `colour`.
CHeal::CHeal(const Vec3& position_, float radius_, float spark_size_, uint32_t colour_, int32_t glint_count_,
             bool charged_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, 1),
      position(position_),
      radius(radius_),
      spark_size(spark_size_),
      colour(colour_),
      rgb(colour_ & 0x00FFFFFFu),
      alpha(colour_ >> 24),
      // A negative count would never be reached by the glints done.
      glint_count(std::max(0, glint_count_)),
      charged(charged_) {
    for (const char* name : {"cross_00", "cross_01", "circle_01"}) holder.PreloadTexture(name);
    PlayEffectSE("ef071", 100, 0);
}

void CHeal::SetPosition(const Vec3* p) {
    if (p) position = *p;
}

// Only zero matters: another value clears `hidden` and leaves the strength of the sparks as it
// was.
void CHeal::SetAlpha(int32_t a) {
    hidden = a == 0;
}

bool CHeal::Update(double dt) {
    if (hidden) return false;
    return stage == 0 ? UpdateHelix(dt) : UpdateGlints(dt);
}

// Makes two sparks on opposite sides of the axis for each due moment. Over 0.7 s `theta` goes
// through two full turns and the centre climbs 5 radii, while `rho` starts at 3 radii and closes
// late: at u = 0.9375 it is still 1.5 radii, at u = 1 it is 0.
bool CHeal::UpdateHelix(double dt) {
    const char* texture = charged ? "cross_00" : "ball_05";
    const uint32_t c = charged ? rgb : colour;
    const double k = charged ? 2.2 : 1.0;
    const double p = time - dt;
    const int64_t n = DueCount(time, dt, 0.02);
    for (int64_t j = 0; j < n; ++j) {
        // Each pair gets its own moment, 0.02 s after the one before, so a long step still traces
        // the curve and does not drop its sparks in one place.
        const double tau = p + 0.02 * static_cast<double>(j);
        // The clamp matters in a step that runs past 0.7 s: with u above 1 `pow` would get a
        // negative base and return NaN.
        const float u = static_cast<float>(std::min(tau, 0.7) / 0.7);
        const float theta = 2 * kTwoPi * u;
        const float rho = 3 * radius * std::pow(1 - u, 0.25f);
        const Vec3 centre{position.x, position.y + 5 * radius * u, position.z};
        const Vec3 offset{rho * std::cos(theta), 0, rho * std::sin(theta)};
        for (const Vec3& at : {centre - offset, centre + offset}) {
            const double life = (0.5 + 0.3 * r()) * k;
            const float s = (0.4f + 0.6f * r()) * spark_size;
            BillboardDesc desc = Desc(at, s, s, c);
            desc.rotation = r() * kTwoPi;
            auto spark = AddBillboard(texture, life, desc, 5);
            if (!spark) continue;
            Drift(*spark, Vec3{0, -(0.5f + 0.5f * r()), 0});
            spark->channels[CBillboard::kPosition].ease = EaseSquare;
            if (charged) {
                const float turn = kTwoPi - kPi * r();
                const float sign = elements::LowBit() == 0 ? 1.0f : -1.0f;
                RotationTo(*spark, desc.rotation + sign * turn, EaseLinear);
                Twinkle(*spark, alpha);
            } else {
                Fade(*spark, 0.1f, 0.7f);
            }
        }
    }
    if (time < 0.7) return true;
    if (!charged) return false;
    // The burst happens once, because the code below either ends the effect or moves on to stage
    // 1. It starts at the point where the two strands have closed.
    const Vec3 top{position.x, position.y + 5 * radius, position.z};
    for (int i = 0; i < 32; ++i) {
        const double life = (0.5 + 0.3 * r()) * 2.2;
        const float s = (0.4f + 0.6f * r()) * spark_size;
        BillboardDesc desc = Desc(top, s, s, rgb);
        desc.rotation = r() * kTwoPi;
        auto spark = AddBillboard("cross_00", life, desc, 5);
        if (!spark) continue;
        const float phi = r() * kTwoPi;
        const float out = 3 * r();
        const float up = 5 + 3 * r();
        Ballistic(*spark, Vec3{out * std::cos(phi), up, out * std::sin(phi)}, Vec3{0, -10, 0}, EaseLinear);
        Twinkle(*spark, alpha);
    }
    // The glint stage returns false only right after making a pair, so a count of zero has to end
    // the effect here.
    if (glint_count == 0) return false;
    stage = 1;
    // The glints are counted from a fresh clock; DueCount would otherwise go on from the helix
    // time.
    time = 0;
    PlayEffectSE("ef108", 100, 0);
    return true;
}

bool CHeal::UpdateGlints(double dt) {
    if (glints_done >= glint_count) return true;
    const int64_t n = DueCount(time, dt, 0.05);
    for (int64_t i = 0; i < n; ++i) {
        GlintPair(position + Vec3{0, 2.5f * radius, 0}, 3 * radius, rgb, spark_size);
        if (++glints_done >= glint_count) return false;
    }
    return true;
}

CSimpleHeal::CSimpleHeal(const Vec3& position_, float spark_size_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, 0), position(position_), spark_size(spark_size_) {}

void CSimpleHeal::SetPosition(const Vec3* p) {
    if (p) position = *p;
}

void CSimpleHeal::SetAlpha(int32_t a) {
    hidden = a == 0;
}

bool CSimpleHeal::Update(double dt) {
    if (hidden) return false;
    const int64_t crosses = DueCount(time, dt, 0.01);
    for (int64_t i = 0; i < crosses; ++i) {
        const Vec3 direction = RandomUnitDirection();
        const Vec3 s =
            Vec3{position.x, position.y + 4.5f, position.z} + direction * (3 * (0.5f + 0.7f * r()));
        const double life = (0.5 + 0.3 * r()) * 2.2;
        const float size = (0.4f + 0.6f * r()) * spark_size;
        BillboardDesc desc = Desc(s, size, size, rgb);
        desc.rotation = r() * kTwoPi;
        auto cross = AddBillboard("cross_00", life, desc, 5);
        if (!cross) continue;
        PositionTo(*cross, s - Vec3{0, 3 + 2 * r(), 0}, EaseSquare);
        Twinkle(*cross, static_cast<uint32_t>(alpha));
    }
    if (glints_done < glint_count) {
        // The limit is tested in the loop as well, since one long step can owe more pairs than are
        // left.
        const int64_t pairs = DueCount(time, dt, 0.1);
        for (int64_t i = 0; i < pairs && glints_done < glint_count; ++i) {
            // Height 2.5 and distance 3 are what CHeal uses for a radius of 1.
            GlintPair(position + Vec3{0, 2.5f, 0}, 3, rgb, spark_size);
            ++glints_done;
        }
    }
    return time < 0.4;
}

}  // namespace efEffect
