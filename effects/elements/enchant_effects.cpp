/*
 * Makes the sparks, flash and charge-up of enchantments. CEffectEnchant emits sparks for as long
 * as its owner steps it, while the Spawn functions each make their pieces in one call. Sparks
 * without a colour of their own take turns through one palette index shared by the whole program.
 */
#include "effects/elements/enchant_effects.h"

#include <cmath>

#include "effects/basic/explode_emitters.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/elements/element_pieces.h"
#include "effects/runtime/effect_sound.h"

using namespace spawn;
using elements::kPi;
using elements::kTwoPi;
using elements::r;

// Meant for t from 0 to 1, ending at 0 again: a square-root rise (0.5 at t = 0.0375), a hold at 1
// until 0.6, then a linear fall (0.5 at t = 0.8).
float EaseRiseHoldFall(double t) {
    if (t < 0.15) return static_cast<float>(std::sqrt(t / 0.15));
    if (t < 0.6) return 1.0f;
    return static_cast<float>(1 - (t - 0.6) / 0.4);
}

int32_t& EnchantPaletteIndex() {
    static int32_t index = 0;
    return index;
}

namespace efEffect {

CEffectEnchant::CEffectEnchant(const Vec3& position_, float scale_, uint32_t colour_)
    : CEffect(5, kGroupWorld, 1, 0.0, 0), position(position_), scale(scale_), colour(colour_) {}

void CEffectEnchant::SetPosition(const Vec3* p) {
    if (p) position = *p;
}

// It never reports an end, so the owner decides when the sparks stop. A step of 0.05 s gives 20
// sparks a second.
bool CEffectEnchant::Update(double dt) {
    const int64_t n = DueCount(time, dt, 0.05);
    for (int64_t i = 0; i < n; ++i) SpawnEnchantSpark(position, scale, scale, colour);
    return true;
}

}  // namespace efEffect

void SpawnEnchantSpark(const Vec3& position, float a, float b, uint32_t colour) {
    const float s = (0.4f + 0.4f * r()) * b;
    const float k = 0.5f + 0.3f * r();
    const float phi = r() * kTwoPi;
    const float rho = k * a;
    const float c = std::cos(phi), sn = std::sin(phi);
    const Vec3 p{position.x + rho * c, position.y + 0.5f * r() * a, position.z + rho * sn};
    // A colour with zero RGB asks for the palette. The OR leaves the given alpha bits set, and the
    // modulo keeps the index within 0..6. As colour is a copy, the caller's value stays zero and
    // its next spark gets the next entry.
    if ((colour & 0x00FFFFFFu) == 0) {
        int32_t& index = EnchantPaletteIndex();
        colour |= kEnchantSparkPalette[index];
        index = (index + 1) % 7;
    }
    auto streak = AddPrimitive("ball_02", 0.4, Desc(p, 0.8f * s, 2 * s, colour), 5, false, Vec3{0, 1, 0});
    if (!streak) return;
    const Vec3 q{position.x + 1.25f * rho * c, position.y + (1 + 0.5f * r()) * a,
                 position.z + 1.25f * rho * sn};
    // The target overshoots q by 80 % of the way from p: from height 0.2a with q at 1.2a the spark
    // ends at 2.0a.
    const Vec3 target = q + (q - p) * 0.8f;
    PositionTo(*streak, target, EaseLinear);
    platform::d3d::Vec3Normalize(&streak->up, target - p);
    streak->align = true;
    streak->face_camera = true;
    Fade(*streak, 0.3f, 0.7f);
}

void SpawnEnchantFlash(const Vec3& position, uint32_t colour, float size) {
    const uint32_t alpha = colour >> 24;
    struct Piece {
        const char* texture;
        double life;
        float start, to_w, to_h, rotation;
        uint32_t colour;
        float in_end;
        double delay;
    };
    // The disc and ring take a third and half of the given alpha, so 240 becomes 80 and 120.
    const Piece pieces[] = {
        {"cross_01", 1.0, 0, 1.2f * size, 1.2f * size, kPi / 4, colour, 0.1f, 0},
        {"shine_00", 1.0, 0, 0.3f * size, size, kPi / 4, colour, 0.1f, 0},
        {"shine_00", 1.0, 0, 0.3f * size, size, -kPi / 4, colour, 0.1f, 0},
        {"circle_01", 1.0, 0.2f * size, 0.3f * size, 0.3f * size, 0, WithAlpha(colour, alpha / 3), 0.1f, 0},
        {"ring00", 0.9, 0.8f * size, 0.9f * size, 0.9f * size, 0, WithAlpha(0xFFFFFFu, alpha / 2), 0.3f,
         0.05},
    };
    for (const Piece& piece : pieces) {
        BillboardDesc desc = Desc(position, piece.start, piece.start, piece.colour);
        desc.rotation = piece.rotation;
        auto p = AddBillboard(piece.texture, piece.life, desc, 5);
        if (!p) continue;
        // The size returns to its start value by the end of life, and its fall begins at 0.6, the
        // same point as the fade-out below.
        SizeTo(*p, piece.to_w, piece.to_h, EaseRiseHoldFall);
        Fade(*p, piece.in_end, 0.6f);
        p->depth_test = false;
        p->time = -piece.delay;
    }
    PlayEffectSE("ef906", 100, 0);
}

void SpawnElementCharge(const Vec3& position, int32_t element) {
    static constexpr uint32_t kColours[6] = {0x64C85050u, 0x646464C8u, 0x5064FA14u,
                                             0x64969632u, 0x78643296u, 0x64C86432u};
    // These colours include their alpha, and element 7, like any other value outside 1..6, gets
    // the white default.
    const uint32_t colour = element >= 1 && element <= 6 ? kColours[element - 1] : 0xC8FFFFFFu;
    for (int i = 0; i < 3; ++i) {
        for (float size : {26.6f, 13.3f}) {
            auto p = SpawnBillboard("circle_04", position, 0.4, size, colour, 5);
            // Three pairs start 0.06 s apart, so the last pair ends at about 0.52 s.
            if (p) p->time = -0.06 * i;
        }
    }
    for (uint32_t c : {0x78FFFFFFu, 0x78FFFFFFu, colour})
        NewEffect<efEffect::CConcentrate>(position, c, 5, 0.15, 0.005, 63.0f, 0.2f);
    PlayEffectSE("ef906", 88, 0);
    PlayEffectSE("ef802", 100, 0);
}
