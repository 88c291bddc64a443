/*
 * Starts a set of scrolling pillars and then rains turning crosses round them for 0.4 s. The
 * constructor prepares two lightened colours, and the first Update raises the pillars; each Cross
 * then picks a random mix of the two. Pillars and crosses have lifetimes of their own and outlast
 * the effect that made them.
 */
#include "effects/classes/fortune.h"

#include <cmath>

#include "effects/classes/class_conventions.h"
#include "effects/classes/recovery_effects.h"
#include "effects/elements/flame_effects.h"
#include "effects/runtime/effect_sound.h"

namespace efEffect {

namespace ec = effect_classes;
using ec::U;
using ec::Vec3;

namespace fortune_local {

void Lighten(uint32_t argb, float out[4]) {
    spawn::ToFloats(argb, out);
    // Channels may go above 1 and stay so until ChannelByte, after mixing. Channels of 1.1 and 0.5
    // mixed half and half give 0.8, byte 204; clamping first would give 191. The fourth value,
    // alpha, is not raised.
    for (int i = 0; i < 3; ++i) out[i] += 0.3f;
}
// A lightened channel as a byte: saturated at both ends, rounded between.
uint32_t ChannelByte(float c) {
    if (c >= 1) return 255;
    if (c <= 0) return 0;
    return static_cast<uint32_t>(255 * c + 0.5f);
}

}  // namespace fortune_local

CFortune::CFortune(const Vec3& p, uint32_t a, uint32_t b, double life, float s)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      pillar_life(life),
      position(p),
      size(s),
      colour_a(a),
      colour_b(b) {
    fortune_local::Lighten(a, light_a);
    fortune_local::Lighten(b, light_b);
}

bool CFortune::Update(double dt) {
    // Done here and not in the constructor because SpawnFortuneTrio sets the clock back only after
    // construction.
    if (!started) {
        started = true;
        Pillars();
    }
    // Nothing is left to do after 0.4 s.
    if (time > 0.4) return false;
    for (int64_t n = ec::Ticks(time, dt, 0.02); n > 0; --n) Cross();
    return true;
}

void CFortune::Pillars() {
    const float s = size;
    float end[4];
    spawn::ToFloats(colour_b, end);
    ec::SpawnScrollingPillars(position + Vec3{0, 2.4f * s, 0}, s, pillar_life, colour_a, -1.5f * s, end);
    PlayEffectSE("ef107", 100, 0);
}

void CFortune::Cross() {
    const float s = size;
    const double life = 1.2 + 0.6 * ec::R01();
    const float z = U(0.15f, 0.3f) * s / 4;
    const float rho0 = U(0, ec::kTwoPi);
    const float w = U(0, 1);
    uint32_t colour = 0xC8000000u;
    for (int i = 0; i < 3; ++i) {
        const float c = light_a[i] + w * (light_b[i] - light_a[i]);
        // Channels 0, 1 and 2 go to bits 16, 8 and 0, below the fixed alpha.
        colour |= fortune_local::ChannelByte(c) << (16 - 8 * i);
    }
    const float phi = U(0, ec::kTwoPi);
    const float rho = 1.2f * s - s * U(0, 1);
    const Vec3 q = position + Vec3{rho * std::cos(phi), (5 + U(0, 1)) * s / 4, rho * std::sin(phi)};
    BillboardDesc desc = spawn::Desc(q, z, z, colour);
    desc.rotation = rho0;
    auto cross = spawn::AddBillboard("cross_00", life, desc, 5);
    if (!cross) return;
    // Start height and fall are drawn separately, each 1.25 to 1.5 times the size, so a cross ends
    // within a quarter of the size above or below the position.
    spawn::PositionTo(*cross, q - Vec3{0, (5 + U(0, 1)) * s / 4, 0}, EaseSquare);
    const float sign = xorshift128_next() % 2 == 1 ? -1.0f : 1.0f;
    // Half a turn to a full turn, in either direction.
    spawn::RotationTo(*cross, rho0 + sign * (ec::kTwoPi - ec::kPi * U(0, 1)), EaseLinear);
    const float peak = static_cast<float>(100 + xorshift128_next() % 100) / 255.0f;
    cross->SetChannel(CBillboard::kAlpha, TweenScalarLerp, EaseSinePulse10, &peak, nullptr);
}

}  // namespace efEffect

namespace effect_classes {

void SpawnFortuneTrio(const Vec3& p, float power) {
    struct Pair {
        uint32_t a, b;
    };
    static constexpr Pair kPairs[3] = {
        {0x50C83232u, 0x50969632u}, {0x503232C8u, 0x50C83232u}, {0x50969632u, 0x503232C8u}};
    for (int i = 0; i < 3; ++i)
        NewEffect<efEffect::CFortune>(p, kPairs[i].a, kPairs[i].b, 0.8, power)->time = -0.3 * i;
}

}  // namespace effect_classes
