/*
 * Lays out bursts of an element in a row, runs the seven-colour resonance and builds two short
 * strike flashes. `SpawnElementRow` works out places, sizes and waits, `RowBurst` turns each into
 * the effects of the type, and the sound tables add what the higher levels play on top.
 * `CResonance` is the one lasting effect here: its updates spawn rings and cones that then run by
 * themselves, and it holds only its place in the colour list. The remaining functions spawn once
 * and keep nothing.
 */
#include "effects/classes/element_rows.h"

#include <algorithm>
#include <cmath>

#include "effects/basic/hit_recipes.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/crush_fields.h"
#include "effects/classes/fire_effects.h"
#include "effects/classes/model_pieces.h"
#include "effects/classes/pillar_bursts.h"
#include "effects/classes/slash_hits.h"
#include "effects/classes/thunder_grids.h"
#include "effects/elements/wind_effects.h"
#include "effects/runtime/effect_sound.h"

namespace effect_classes::element_rows_local {

// One burst of a row's element at a point, of size q, waiting d seconds.
void RowBurst(int32_t type, const Vec3& at, float q, double d) {
    // Each case has its own size formula, and the constant terms keep a burst visible when q is
    // near zero. Type 5 has no case and ends in the default, as does an unknown type.
    switch (type) {
        case 1: {
            const float b = 0.8f * q + 0.1f;
            // This effect takes no delay argument here, so the wait is set as negative time.
            NewEffect<efEffect::CFire>(at, b / 7, 3 * b, 10, 0xA0C85032u, 0xC8F0321Fu, true, 0.035, 1.4, b, b)
                ->time = -d;
            PlayEach({"ef063", "ef064"}, d);
            break;
        }
        case 2:
            // Three pillars rise on the same spot 0.09 s apart, each with its own sound at the
            // same moment.
            for (int32_t i = 0; i < 3; ++i) {
                SpawnWindPillar(at, q + 0.1f, d + 0.09 * i);
                PlayEffectSE("ef105", 100, d + 0.09 * i);
            }
            break;
        case 3:
            NewEffect<efEffect::CWindSonic>(at, 0, true, 0.6f, d, 1.1f * q + 0.3f);
            PlayEach({"ef933", "ef810"}, d);
            break;
        case 4: {
            const float c = 0.28f * q + 0.1f;
            SpawnThunderGrid(at, 2, c, false, true, 1.0f, 2 * c, true, d);
            PlayEach({"ef153", "ef931"}, d);
            break;
        }
        case 6:
            SpawnCrushCross(at, 1.5f * q + 3, d);
            PlayEach({"ef060", "ef061"}, d);
            break;
        case 7: {
            const float a = 0.2f * q + 0.1f;
            SpawnIceCrystalField(at, 0.6f * a, 0.9f * a, 0, 1.0f, 4 * a, d);
            break;
        }
        default:
            break;
    }
}

struct LevelSound {
    const char* name;
    int32_t percent;
};
// Extra sounds of one type. Slots left out of the table are zeroed, so their names are null and
// `PlayLevel` passes over them; the empty fifth row keeps type − 1 valid as the index.
struct RowSounds {
    LevelSound level2[4];
    LevelSound level3[4];
};
// By type 1 to 7 (5 has none); a null name ends a list.
inline constexpr RowSounds kRowSounds[7] = {
    {{{"ef704", 100}}, {{"ef703", 100}, {"ef077", 90}}},
    {{{"ef933", 100}}, {{"ef060", 100}, {"ef061", 100}, {"ef082", 100}, {"ef077", 90}}},
    {{{"ef121", 100}}, {{"ef077", 90}}},
    {{{"ef153", 100}, {"ef931", 100}, {"ef930b", 95}}, {{"ef803", 100}}},
    {{}, {}},
    {{{"ef073", 100}, {"ef810", 100}, {"ef803", 100}, {"ef806", 100}}, {{"ef077", 90}}},
    {{{"ef806", 100}, {"ef803", 100}}, {{"ef382", 90}}},
};

// Sounds start at once, with no wait, even though the outer bursts of the row come later.
void PlayLevel(const LevelSound (&sounds)[4]) {
    for (const LevelSound& s : sounds)
        if (s.name) PlayEffectSE(s.name, s.percent, 0);
}

inline constexpr uint32_t kResonanceColours[7] = {0xC8C83232u, 0xC8C86432u, 0xC8969632u, 0xC832C832u,
                                                  0xC86464C8u, 0xC83232C8u, 0xC8643296u};

// The alpha byte times 0.625, rounded.
uint32_t FiveEighths(uint32_t c) {
    // Only the alpha byte changes: 0xC8 is 200, and 200 × 0.625 = 125.
    return WithAlpha(c, static_cast<uint32_t>(std::lround(static_cast<double>(c >> 24) * 0.625)));
}

}  // namespace effect_classes::element_rows_local

namespace efEffect {

namespace ec = effect_classes;
namespace erl = effect_classes::element_rows_local;

CResonance::CResonance(const ec::Vec3& p, float s)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd), position(p), size(s) {}

bool CResonance::Update(double dt) {
    const float s = size;
    // One pass per tick of 0.09 s that falls in this update. The colour test also stands in the
    // loop, so a long update cannot read past the seventh colour.
    for (int64_t n = ec::Ticks(time, dt, 0.09); n > 0 && colour_index < 7; --n) {
        const uint32_t c = erl::kResonanceColours[colour_index];
        // The modulo lets the seventh colour blend towards the first.
        const uint32_t c2 = erl::kResonanceColours[(colour_index + 1) % 7];
        if (auto ring =
                spawn::AddPrimitive("circle_18", 0.4, spawn::Desc(position, 0.64f * s, 0.64f * s, c), 5)) {
            // The ring grows fivefold, from 0.64 to 3.2 × size, while it shifts to the next colour
            // at five eighths of that colour's alpha.
            spawn::SizeTo(*ring, 3.2f * s, 3.2f * s, EaseLinear);
            spawn::Fade(*ring, 0, 0.7f);
            spawn::ColourTo(*ring, erl::FiveEighths(c2));
        }
        const float rho = ec::kTwoPi * ec::U(0, 1);
        ec::CylinderCard card;
        card.life = 0.4;
        card.position = position;
        card.scale = {0.4f * s, 0.3f * s, 0.4f * s};
        card.rotation = rho;
        card.colour_a = card.colour_b = erl::FiveEighths(c);
        card.uv[2] = 4;
        card.slices = 24;
        card.top_radius = 1.3f;
        card.bottom_radius = 1.0f;
        card.texture = "effect01";
        if (auto cone = ec::NewCylinderModel(card)) {
            // The cone's first end is transparent; it widens and flattens.
            ec::SetModelStartAlphas(*cone, 0, cone->start.last_colour >> 24);
            // The cone widens fivefold like the ring, from 0.4 to 2 × size, while its height
            // factor drops from 0.3 to 0.1.
            ec::ModelScaleTo(*cone, {2 * s, 0.1f * s, 2 * s}, EaseLinear);
            // A turn of π / 20, or 9 degrees, from the random angle that the card started with.
            const float turn = rho + ec::kPi / 20;
            cone->SetChannel(CEffectModel::kRotation, TweenScalarLerp, EaseLinear, &turn, nullptr);
            const float fade[2] = {0.2f, 0.6f};
            cone->SetChannel(CEffectModel::kAlpha, TweenScalarFadeInOut, EaseSquare, &fade[0], &fade[1]);
        }
        // Counts even when the ring or the cone could not be made, so the effect still comes to
        // its end.
        ++colour_index;
    }
    return colour_index < 7;
}

}  // namespace efEffect

namespace effect_classes {

namespace erl = element_rows_local;

void SpawnElementRow(const Vec3& p, int32_t type, float power, int32_t level) {
    // Also protects the sound table below, which is indexed by type − 1.
    if (type < 1 || type > 7 || type == 5) return;
    // Spacing has a floor but burst size does not: with power 2 at level 3 the pairs stand 4, 8
    // and 12 units out, at sizes 1.8, 1.6 and 1.4.
    const float e = std::max(4.0f, power);
    erl::RowBurst(type, p, power, 0);
    // Pairs outward from the centre, each smaller and later than the one inside it.
    static constexpr struct {
        float factor;
        double wait;
    } kPairs[3] = {{0.9f, 0.18}, {0.8f, 0.36}, {0.7f, 0.54}};
    // Level 1 and below give the centre burst alone; levels above 3 count as 3.
    const int32_t pairs = level >= 3 ? 3 : (level == 2 ? 2 : 0);
    for (int32_t k = 0; k < pairs; ++k) {
        const Vec3 step{e * static_cast<float>(k + 1), 0, 0};
        erl::RowBurst(type, p + step, kPairs[k].factor * power, kPairs[k].wait);
        erl::RowBurst(type, p - step, kPairs[k].factor * power, kPairs[k].wait);
    }
    // The sounds add up: level 3 plays the level 2 list as well as its own.
    if (level >= 2) erl::PlayLevel(erl::kRowSounds[type - 1].level2);
    if (level >= 3) erl::PlayLevel(erl::kRowSounds[type - 1].level3);
}

void SpawnRingBlink(const Vec3& p, float s) {
    for (int32_t i = 0; i < 3; ++i) {
        // The product is a double before the division, so nothing is cut to a whole number: the
        // steps are 0, 0.043 and 0.087 s.
        const double step = 0.13 * i / 3;
        const struct {
            const char* texture;
            uint32_t colour;
            // The second texture follows 0.104 s after the first. As a blink lives 0.13 s, the two
            // overlap by 0.026 s, and the last one ends about 0.32 s after the call.
            double delay;
        } blinks[2] = {{"circle_02", 0xFFFFFFFFu, step}, {"circle_11", 0xA0FFFFFFu, 0.104 + step}};
        for (const auto& b : blinks) {
            auto blink = spawn::AddBillboard(b.texture, 0.13, spawn::Desc(p, s, s, b.colour), 5);
            if (!blink) continue;
            spawn::Fade(*blink, 0.2f, 0.9f);
            blink->depth_test = false;
            Delay(*blink, b.delay);
        }
    }
}

void SpawnBoltImpact(const Vec3& p, float s, double d) {
    // All parts count from this moment. With d = 0.3 it is 0.4: the waves start at 0.4 and 0.47,
    // the flashes at 0.4 and 0.45, and the sparks, lightning and sounds are given 0.4.
    const double late = d + 0.1;
    for (int32_t i = 0; i < 2; ++i)
        if (auto wave = SpawnWaveCylinderNoDepth(p, 0x506464C8u, 0x64969632u, 2 * s, 1.0f, 0.4))
            wave->time = -(late + 0.07 * i);
    for (int32_t i = 0; i < 2; ++i) {
        auto flash = spawn::AddBillboard("hit1", 0.2, spawn::Desc(p, 0, 0, 0xC8A0A032u), 5);
        if (!flash) continue;
        // The flash is created with size zero and opens to 1.4 × size, quickly at first because of
        // the square-root easing.
        spawn::SizeTo(*flash, 1.4f * s, 1.4f * s, EaseSqrt);
        spawn::Fade(*flash, 0, 0.7f);
        flash->depth_test = false;
        Delay(*flash, late + 0.05 * i);
    }
    SpawnHitSparks3D(p, 0xC8FFD700u, 0.1f, 0.7f * s, 1.0, late);
    SpawnRandomLightning(p, 0.6f * s, late, 0.1);
    PlayEach({"ef044", "ef048"}, late);
}

}  // namespace effect_classes
