/*
 * Plays two healing effects as timed phases on their own clocks, each update emitting whatever
 * fell due during its step. The larger one goes from spiral to burst to sparkles, and its second
 * clock marks the change: once that clock has moved, the spiral stays off. Its burst also decides
 * whether the effect goes on at all. The smaller one emits spinning quads, bursts once and ends in
 * that same update. Moving either effect shifts what it spawns next.
 */
#include "effects/classes/healing.h"

#include <algorithm>
#include <cmath>

#include "effects/basic/spawn_pieces.h"
#include "effects/classes/class_conventions.h"
#include "effects/elements/heal_effects.h"
#include "effects/elements/sparkle_recipes.h"
#include "effects/runtime/effect_sound.h"

using namespace effect_classes;

namespace efEffect {

namespace {

constexpr double kBurstTime = 7.0 / 15.0;

void Sound(bool on, const char* name) {
    if (on) PlayEffectSE(name, 100, 0);
}

}  // namespace

// A radius up to 3 leaves the size factor alone; above that it grows by a sixth per unit, so a
// radius of 9 doubles it. The colour is split because the crosses take their alpha separately.
CHealing::CHealing(const Vec3& at, float radius_, float height_, float size_factor, uint32_t colour,
                   int32_t sparkles, float sparkle_size_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, kListAdd),
      position(at),
      radius(radius_),
      height(height_),
      size(size_factor * (1 + std::max(radius_ - 3, 0.0f) / 6)),
      rgb(colour & 0x00FFFFFFu),
      alpha(static_cast<int32_t>(colour >> 24)),
      sparkle_count(sparkles),
      sparkle_size(sparkle_size_) {
    for (const char* name : {"cross_00", "cross_01", "circle_01"}) holder.PreloadTexture(name);
    // The flag still has its default of true here, so this sound plays in any case; clearing the
    // flag afterwards silences only the later ones.
    Sound(sound, "ef071");
}

CHealing::~CHealing() {
    holder.Clear();
}

void CHealing::SetPosition(const Vec3* at) {
    if (at) position = *at;
}

// The value is stored as given. Crosses clamp it to 0 to 255 when they are made, while sparkles
// ignore it and use full alpha.
void CHealing::SetAlpha(int32_t a) {
    alpha = a;
}

void CHealing::SpawnCross(const Vec3& at, bool fountain) {
    const double life = (U(0, 1) * 0.3f + 0.5f) * 2;
    const float s = U(0.4f, 1.0f) * size;
    const float rho = U(0, kTwoPi);
    BillboardDesc desc = spawn::Desc(at, s, s, rgb);
    desc.rotation = rho;
    auto cross = spawn::AddBillboard("cross_00", life, desc, 5);
    if (!cross) return;
    if (fountain) {
        const float phi = U(0, kTwoPi);
        const float v = U(0, 1) * radius;
        const float rise = U(5, 8);
        // Fountain crosses fly outwards at up to radius and upwards at 5 to 8, with a downward
        // pull of 10 bringing them back.
        spawn::Ballistic(*cross, {v * std::cos(phi), rise, v * std::sin(phi)}, {0, -10, 0}, EaseLinear);
    } else {
        spawn::PositionTo(*cross, at + Vec3{0, -1 - U(0, 1), 0}, EaseSquare);
        const float sign = (xorshift128_next() & 1u) ? -1.0f : 1.0f;
        // Spiral crosses turn by half a turn to a full turn, in a direction picked by one random
        // bit.
        spawn::RotationTo(*cross, rho + sign * (kTwoPi - U(0, 1) * kPi), EaseLinear);
    }
    Twinkle(*cross, static_cast<uint32_t>(std::clamp(alpha, 0, 255)));
    cross->speed = 1.5;
}

// Returns whether the effect should go on: with no sparkles wanted it says false, and Update ends
// the effect at once.
bool CHealing::Burst() {
    const Vec3 top{position.x, position.y + height, position.z};
    for (int i = 0; i < 32; ++i) SpawnCross(top, true);
    if (sparkle_count == 0) return false;
    const Vec3 middle{position.x, position.y + height / 2, position.z};
    if (sparkle_size > 0) {
        SpawnHealSparkle(middle, rgb | 0xFF000000u, 5.0 / 6.0, sparkle_size, kPi / 4, 0);
        Sound(sound, "ef112");
    } else {
        Sound(sound, "ef108");
    }
    return true;
}

bool CHealing::Sparkles(double dt) {
    // Moving this clock off zero is what keeps Update from adding more spiral crosses.
    sparkle_clock += dt;
    const Vec3 middle{position.x, position.y + height / 2, position.z};
    for (int64_t n = Ticks(sparkle_clock, dt, 0.05); n > 0; --n) {
        for (int k = 0; k < 2; ++k) {
            const double life = (R01() * 0.5 + 1) / 1.5;
            const float e = U(0, kTwoPi), a = U(0, kTwoPi);
            const Vec3 v = DirectionFromAngles(a, e);
            const Vec3 at = middle + v * (U(0.7f, 1.5f) * radius);
            const float s = (k == 0 ? 2.6f : 4.0f) * U(0.8f, 1.2f) * size;
            SpawnHealSparkle(at, rgb | 0xFF000000u, life, s, kPi / 4, 0);
        }
        // The count is in pairs, not single sparkles. Reaching it drops any ticks left in this
        // update and ends the effect.
        if (++sparkles_done >= sparkle_count) return false;
    }
    return true;
}

bool CHealing::Update(double dt) {
    if (alpha == 0) return false;
    const double t = time, t0 = t - dt;
    if (sparkle_clock == 0) {
        // The rate of 150 a second gives about 70 steps up to the burst, each with two crosses on
        // opposite sides of the axis.
        const int64_t n = Ticks(t, dt, 1.0 / 150);
        for (int64_t j = 0; j < n; ++j) {
            // Each step gets its own moment, so a long update still spreads its crosses along the
            // spiral instead of piling them on one spot.
            const double tj = t0 + static_cast<double>(j) / 150;
            // The cap keeps u at 1 or below; past that, the square root of 1 - u would have no
            // real value.
            const auto u = static_cast<float>(std::min(tj, kBurstTime) / kBurstTime);
            const float theta = 4 * kPi * u;
            // The fourth root keeps the spiral wide for most of the climb: half-way up it still
            // has 0.84 of the radius, and it closes only near the top. Theta makes two full turns
            // meanwhile.
            const float r = radius * std::sqrt(std::sqrt(1 - u));
            const Vec3 c{position.x, position.y + u * height, position.z};
            const Vec3 d{r * std::cos(theta), 0, r * std::sin(theta)};
            SpawnCross(c - d, false);
            SpawnCross(c + d, false);
        }
    }
    // This runs after the spiral, so the crossing update still places its last crosses, and it can
    // start the sparkles in the same update.
    if (Passes(t, dt, kBurstTime) && !Burst()) return false;
    if (sparkle_count != 0 && t >= kBurstTime) return Sparkles(dt);
    return true;
}

CPointCure::CPointCure(const Vec3& at, float scale_, uint32_t colour_, bool star_, float flash_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, kListAdd),
      position(at),
      scale(scale_),
      colour(colour_),
      star(star_),
      flash(flash_) {
    PlayEffectSE("ef70z", 100, 0);
}

void CPointCure::SetPosition(const Vec3* at) {
    if (at) position = *at;
}

void CPointCure::SetAlpha(int32_t a) {
    // Only the low byte counts, so 256 becomes 0. Unlike in CHealing, an alpha of 0 does not end
    // this effect.
    colour = WithAlpha(colour, static_cast<uint32_t>(a) & 0xFFu);
}

void CPointCure::Burst() {
    const float s = scale, k = flash;
    for (int i = 0; i < 32; ++i) {
        const double life = U(0.6f, 0.7f);
        const float q = U(0.03f, 0.1f) * s;
        auto ball =
            spawn::AddBillboard("ball_03", life, spawn::Desc(position, q, q, spawn::AlphaHalved(colour)), 5);
        if (!ball) continue;
        const float e = U(0, kTwoPi), a = U(0, kTwoPi);
        const Vec3 v = DirectionFromAngles(a, e);
        // The balls stop between 0.7 and 1.5 times s from the centre, forming a thick shell. The
        // flash factor does not reach them; it scales only the crosses and the ring.
        spawn::PositionTo(*ball, position + v * (1.5f * s - U(0, 1) * 0.8f * s), EaseSqrt);
        spawn::Fade(*ball, 0.1f, 0.7f);
    }
    // The first cross is turned by 45 degrees; the star form adds an upright one, making eight
    // points. Both use full alpha whatever SetAlpha has set.
    for (int i = 0; i < (star ? 2 : 1); ++i) {
        BillboardDesc desc = spawn::Desc(position, 0, 0, colour | 0xFF000000u);
        desc.rotation = i == 0 ? kPi / 4 : 0;
        auto cross = spawn::AddBillboard("cross_01", 0.7, desc, 5);
        if (!cross) continue;
        spawn::SizeTo(*cross, 2 * s * k, 2 * s * k, EaseSineArch);
        spawn::Fade(*cross, 0.1f, 0.6f);
        cross->depth_test = false;
    }
    if (star) {
        if (auto ring = spawn::AddBillboard("circle_30", 0.7, spawn::Desc(position, 0, 0, colour), 5)) {
            spawn::SizeTo(*ring, 2.5f * s * k, 2.5f * s * k, EaseSqrt);
            spawn::Fade(*ring, 0.0f, 0.7f);
            ring->depth_test = false;
        }
        PlayEffectSE("ef014", 100, 0.1);
    } else {
        PlayEffectSE("ef228", 100, 0.1);
    }
}

bool CPointCure::Update(double dt) {
    const double t = time, t0 = t - dt;
    // The test looks at the start of the step, so an update running from 0.28 to 0.38 s still
    // emits every quad due within it, even those after 0.3 s.
    if (t0 < 0.3) {
        for (int64_t n = Ticks(t, dt, 0.03); n > 0; --n) {
            auto quad = spawn::AddPrimitive("wind_00", 0.5, spawn::Desc(position, 0, 0, colour), 5);
            if (!quad) continue;
            spawn::SizeTo(*quad, 1.4f * scale, 1.4f * scale, EaseLinear);
            spawn::RotationTo(*quad, kTwoPi, EaseLinear);
            spawn::Fade(*quad, 0.1f, 0.8f);
            const float e = U(0, kTwoPi), a = U(0, kTwoPi);
            // A random up vector gives each quad its own plane, so together the spinning quads
            // fill a ball rather than a flat disc.
            quad->up = DirectionFromAngles(a, e);
            quad->align = true;
        }
    }
    if (Passes(t, dt, 0.4)) {
        Burst();
        return false;
    }
    return true;
}

}  // namespace efEffect
