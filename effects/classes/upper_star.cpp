/*
 * Both recipes create all their pieces within one call and keep no handle to them, so the timing
 * is fixed up front. Billboards get a start delay through `Delay`; effects with a clock of their
 * own have it set directly, below zero to start later or above zero to start partway. A billboard
 * that could not be made is skipped and the rest go on.
 */
#include "effects/classes/upper_star.h"

#include <cmath>

#include "battle/stratum/rogue_random.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/recovery_effects.h"
#include "effects/classes/upper_burst.h"
#include "effects/elements/flame_effects.h"

namespace effect_classes {

namespace upper_star_local {

// +1 or −1 from the lowest bit of the generator's next output.
float SignOfNextBit(bool set_is_plus) {
    const bool set = (xorshift128_next() & 1) != 0;
    return set == set_is_plus ? 1.0f : -1.0f;
}

// Channels are rounded but not clamped, so r, g and b must lie in 0 to 255 or they spill into
// neighbouring bits. Argb(200, 200, 53, 50) gives 0xC8C83532.
uint32_t Argb(uint32_t a, float r, float g, float b) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(v)); };
    return (a << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

// An upper burst set up in place: no sound of its own, its clock at `start`.
void StarBurst(const Vec3& at, uint32_t colour, float s, double start) {
    NewEffect<efEffect::CUpper>(at, colour, 1.0f, false, 5, s)->time = start;
}

}  // namespace upper_star_local

namespace usl = upper_star_local;

void SpawnWindHelix(const Vec3& p, float s) {
    // Ring k sits at height 12u and waits u seconds, so the column builds upwards; its second copy
    // follows 0.3 s later. The last one starts at 0.99 + 0.3 = 1.29 s.
    for (int k = 0; k < 100; ++k) {
        const float u = static_cast<float>(k) / 100;
        const float w = s * (4 + 2 * U(0, 1));
        for (int j = 0; j < 2; ++j) {
            BillboardDesc desc = spawn::Desc(p + Vec3{0, 12 * u, 0}, w, w, 0x3CFFFFFFu);
            desc.rotation = kTwoPi * U(0, 1);
            auto ring = spawn::AddPrimitive("wind_00", 0.5, desc, 2, true);
            if (!ring) continue;
            spawn::SizeTo(*ring, 4 * w, 4 * w, EaseSqrt);
            const float v = 0.5f + 0.5f * U(0, 1);
            const float spin = usl::SignOfNextBit(true) * v;
            ring->SetChannel(CBillboard::kRotation, TweenScalarVelocity, EaseLinear, &spin, nullptr);
            spawn::Fade(*ring, 0.2f, 0.6f);
            Delay(*ring, u + 0.3 * j);
        }
    }
    // Height follows the delay tg, so the crosses appear along a climb of 12 units in 1.7 s.
    // Within a group, g = 49 lies 0.26π (about 47°) and 2.4 units beyond g = 0.
    for (int d = 0; d < 30; ++d) {
        const float phi0 = kTwoPi * U(0, 1);
        const float radius = 11 * (0.8f + 0.4f * U(0, 1));
        for (int g = 0; g < 50; ++g) {
            const float tg = 0.05f * static_cast<float>(d) + 0.007f * static_cast<float>(g);
            const float y = 12 * tg / 1.7f;
            const float theta = 3 * kPi * (0.003f * static_cast<float>(g) / 1.7f) + phi0;
            Vec3 o{radius * std::cos(theta), 0, radius * std::sin(theta)};
            // An even draw mirrors the cross through the axis, which spreads one group over two
            // opposite arcs. The height is added afterwards and stays as it was.
            if (quenlow::ROGUE::global_uniform_int(0, 0x7FFFFFFF) % 2 == 0) o = o * -1.0f;
            const Vec3 q = p + o + Vec3{0, y, 0};
            const double life = 2 * (0.5 + 0.3 * U(0, 1));
            const float w = 0.6f * (0.4f + 0.6f * U(0, 1));
            BillboardDesc desc = spawn::Desc(q, w, w, 0xC86464C8u);
            desc.rotation = kTwoPi * U(0, 1);
            auto cross = spawn::AddBillboard("cross_00", life, desc, 5);
            if (!cross) continue;
            cross->speed = 1.5;
            Delay(*cross, tg);
            const float fall = 1 + U(0, 1);
            const float sign = usl::SignOfNextBit(false);
            const float turn = kTwoPi - kPi * U(0, 1);
            // Scales an alpha of 200 by 128 to 254 parts of 255 in whole numbers: 128 gives 25600
            // / 255 = 100 and 254 gives 199, so the peak lies between 0.39 and 0.78.
            const uint32_t g2 = xorshift128_next();
            spawn::PositionTo(*cross, q - Vec3{0, fall, 0}, EaseSquare);
            spawn::RotationTo(*cross, desc.rotation + sign * turn, EaseLinear);
            // Ten twinkles from nothing up to a random strength.
            const float peak = static_cast<float>(((g2 % 127) + 128) * 200 / 255) / 255.0f;
            cross->base_alpha = 0;
            cross->SetChannel(CBillboard::kAlpha, TweenScalarLerp, EaseSinePulse10, &peak, nullptr);
        }
    }
    for (int i = 0; i < 2; ++i)
        NewEffect<efEffect::CCureBadStatus>(p + Vec3{0, 3.6f * static_cast<float>(i), 0}, 0x78FFFFFFu, 16 * s,
                                            2 * s)
            ->time = -0.5 * i;
    PlayEach({"ef048", "ef071", "ef075"});
    PlayEach({"ef108", "ef112"}, 0.3);
    PlayEach({"ef121"});
}

void SpawnUpperStar(const Vec3& p, float s) {
    BillboardDesc desc = spawn::Desc(p, 16 * s, 16 * s, 0xC8C83232u);
    if (auto circle = spawn::AddPrimitive("magic_00", 2.5, desc, 5, true)) {
        const float green[4] = {50 / 255.0f, 200 / 255.0f, 50 / 255.0f, 200 / 255.0f};
        spawn::ColourTo(*circle, green, EaseLinear);
        spawn::Fade(*circle, 0.4f, 0.8f);
    }
    // Successive angles differ by 1.2π, which modulo 2π leaves five arms 72° apart. At h = 0 all
    // five bursts share the centre.
    const float angles[5] = {kPi / 2, 1.7f * kPi, 0.9f * kPi, 2.1f * kPi, 1.3f * kPi};
    for (int h = 0; h <= 10; ++h) {
        const float m = static_cast<float>(h) / 10;
        const float r = 16 * s * m;
        const uint32_t colour = usl::Argb(200, 200, 50 + 30 * m, 50);
        for (const float theta : angles)
            usl::StarBurst(p + Vec3{r * std::cos(theta), 0, r * std::sin(theta)}, colour, s, -0.5 * m);
    }
    // Steps of π/25 give 50 spots, and p − o falls on the spot 25 steps further on. Each spot
    // therefore gets two bursts or more, 1 s apart on their clocks and different in colour; i = 50
    // lands on the spots of i = 0 again.
    for (int i = 0; i <= 50; ++i) {
        const float m = static_cast<float>(i) / 50;
        const float phi = kPi / 2 + static_cast<float>(i) * kPi / 25;
        const uint32_t colour = usl::Argb(200, 200 - 150 * m, 50 + 150 * m, 50);
        const Vec3 o{16 * s * std::cos(phi), 0, 16 * s * std::sin(phi)};
        usl::StarBurst(p + o, colour, s, 0.04 * i);  // a head start: all of them begin now
        usl::StarBurst(p - o, colour, s, 0.04 * i);
    }
    for (int k = 0; k < 2; ++k) PlayEach({"ef064", "ef109", "ef802"}, 0.15 * k);
    PlayEach({"ef104"});
    PlayEach({"ef104"}, 0.5);
}

}  // namespace effect_classes
