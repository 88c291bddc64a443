/*
 * Creates the pieces of ground effects in one go and leaves them to play by their own clocks;
 * nothing is kept here between calls. The lightning fields go through one grid routine and add
 * their sounds, and the fire effects share one burst helper that takes colours and a size. A later
 * start is set on the new piece, either as a negative clock or through Delay. The whirl is timed
 * this way: rings from 0 s, smoke from 0.3 s, the burst and the storm at 0.6 s.
 */
#include "effects/classes/thunder_grids.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/fire_effects.h"
#include "effects/classes/fire_storm.h"
#include "effects/classes/model_pieces.h"
#include "effects/runtime/effect_resources.h"
#include "effects/runtime/effect_sound.h"
#include "effects/runtime/lightning.h"

namespace effect_classes {

namespace thunder_grids_local {

// The ring's alpha by extent 1 … 6; wider grids keep the faintest.
constexpr uint32_t kRingAlpha[6] = {0xB4, 0x80, 0x60, 0x40, 0x30, 0x20};

// The fire burst of the blasts and the whirl.
std::shared_ptr<efEffect::CFire> FireBurst(const Vec3& p, uint32_t fire_colour, uint32_t ember_colour,
                                           float size) {
    return NewEffect<efEffect::CFire>(p, 0.5f, 10.0f, 15, fire_colour, ember_colour, false, 0.03, 1.5, size,
                                      size);
}

}  // namespace thunder_grids_local

namespace tgl = thunder_grids_local;

bool TweenVec3HelixRise(float* out, const float* start, double time, double life, EaseFn ease, const float* a,
                        const float*) {
    // A life of zero or less counts as finished, which avoids a division by zero.
    const float e = ease(life > 0 ? time / life : 1.0);
    const float q = e * e;
    // At e = 0.5, q is 0.25: the angle has gained 0.75π of its 3π and the height a quarter of
    // a[2]. The radius does not grow, so the path begins a[1] away from start, not on it.
    const float g = a[0] + 3 * kPi * q;
    out[0] = start[0] + a[1] * std::sin(g);
    out[1] = start[1] + a[2] * q;
    out[2] = start[2] + a[1] * std::cos(g);
    return true;
}

void SpawnThunderGrid(const Vec3& p, int32_t n, float s, bool blue, bool diamond, float ball_factor,
                      float spacing, bool centre_only, double t) {
    n = std::min(n, kThunderGridMaxExtent);
    // This must come before the table lookup, where an extent of 0 would give the index −1.
    if (n <= 0) return;
    const uint32_t alpha = tgl::kRingAlpha[std::min(n, 6) - 1];
    const uint32_t ring_colour = (alpha << 24) | (blue ? 0x6464C8u : 0xC86432u);
    // An extent of 3 gives k = 2, so 25 cells in the square or 13 in the diamond.
    const int32_t k = n - 1;
    const int32_t bolts = diamond ? 3 : 2;
    const float ring = 5 * s * s;
    for (int32_t z = -k; z <= k; ++z)
        for (int32_t x = -k; x <= k; ++x) {
            if (diamond && std::abs(x) + std::abs(z) > k) continue;
            const Vec3 g = p + Vec3{static_cast<float>(x) * spacing, 0, static_cast<float>(z) * spacing};
            for (int32_t j = 0; j < bolts; ++j) {
                // The leading :: picks the global class; efEffect has a CLightningVolt of its own.
                auto bolt = NewEffect<::CLightningVolt>(g + Vec3{0, 40, 0}, g + Vec3{0, 20, 0}, g,
                                                        (j == 0 ? 0.8f : 0.4f) * s, 0.0f, 0, 1.0);
                bolt->tapered_ends = true;
                bolt->time = -t;
                if (!blue) LoadEffectTexture(bolt->texture, "thunder_04");
            }
            if (auto flash = SpawnBillboard("circle_11", g, 0.7, ring, ring_colour, 5)) Delay(*flash, t);
            if (!centre_only || (x == 0 && z == 0))
                if (auto ball = CThunderBall::Create(g, ring * ball_factor, 0.7f, blue, 1.0)) ball->time = -t;
        }
}

void SpawnThunderField(const Vec3& p, int32_t n, float s, bool diamond) {
    SpawnThunderGrid(p, n, s, true, diamond, 0.5f, 5, false, 0);
    PlayEach({"ef153", "ef931"});
    PlayEffectSE("ef930b", 95, 0);
}

void SpawnThunderFieldHeavy(const Vec3& p, int32_t n, float s, bool diamond) {
    SpawnThunderGrid(p, n, s, true, diamond, 0.5f, 5, false, 0);
    PlayEach({"ef153", "ef931", "ef930", "ef803"});
}

void SpawnFireBlast(const Vec3& p) {
    PlayEach({"ef063", "ef064", "ef704"});
    tgl::FireBurst(p, 0xA0C85032u, 0xC8F0321Fu, 3.5f);
}

void SpawnBlueFireBlast(const Vec3& p) {
    PlayEach({"ef063", "ef064", "ef704"});
    tgl::FireBurst(p, 0x786464C8u, 0xF03232C8u, 3.5f);
    NewEffect<efEffect::CFireStorm>(p, uint8_t{1}, 1.6f);
}

void SpawnFireWhirl(const Vec3& p, float power) {
    // These are card.colour_a and card.colour_b again as floats in RGBA order: 0x50C85032 is red
    // 200, green 80, blue 50, alpha 80. Change both forms together.
    static constexpr float kFrom[4] = {200 / 255.0f, 80 / 255.0f, 50 / 255.0f, 80 / 255.0f};
    static constexpr float kTo[4] = {200 / 255.0f, 50 / 255.0f, 50 / 255.0f, 120 / 255.0f};
    for (int i = 0; i < 5; ++i) {
        CylinderCard card;
        card.life = 0.7;
        card.position = p;
        card.scale = {3 * power, 0, 3 * power};
        card.colour_a = 0x50C85032u;
        card.colour_b = 0x78C83232u;
        card.uv[2] = 8;
        card.slices = 32;
        card.top_radius = 0.5f;
        card.bottom_radius = 1.0f;
        auto ring = NewCylinderModel(card);
        if (!ring) continue;
        ModelScaleTo(*ring, {0, 0, 0}, EaseLinear);
        ModelFade(*ring, 0.4f, 0.9f);
        ring->model.SetColorGradient(kFrom, kTo, EaseLinear);
        ring->time = -0.1 * i;
    }
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 20; ++j) {
            const float w = U(0.3f, 0.45f) * power;
            BillboardDesc desc = spawn::Desc(p, w, w, 0x64C85032u);
            desc.rotation = U(0, kTwoPi);
            auto puff = spawn::AddBillboard("smoke_00", 0.8, desc, 5);
            if (!puff) continue;
            // Arm k starts a third of a turn after the one before, at 0.9 × power from the axis,
            // and climbs 5 × power.
            const float helix[3] = {kTwoPi * static_cast<float>(k) / 3, 0.9f * power, 5 * power};
            puff->SetChannel(CBillboard::kPosition, TweenVec3HelixRise, EaseLinear, helix, nullptr);
            spawn::SizeTo(*puff, 1.5f * w, 1.5f * w, EaseSqrt);
            spawn::Fade(*puff, 0.15f, 0.7f);
            // The last puff of an arm starts at 0.68 s, just after the burst.
            Delay(*puff, 0.3 + 0.02 * j);
        }
    PlayEach({"ef048", "ef075"});
    PlayEach({"ef063", "ef064", "ef704"}, 0.6);
    // At power 8 the sizes match those of the blasts above: 0.4375 × 8 = 3.5 for the burst and 8 ÷
    // 5 = 1.6 for the storm.
    tgl::FireBurst(p, 0xA0C85032u, 0xC8F0321Fu, 0.4375f * power)->time = -0.6;
    NewEffect<efEffect::CFireStorm>(p, uint8_t{0}, power / 5)->time = -0.6;
}

}  // namespace effect_classes
