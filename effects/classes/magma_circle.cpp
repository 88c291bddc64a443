/*
 * Runs a lasting pool that keeps throwing off short-lived pieces, and builds a one-time rune
 * circle. The pool stores just a place and a size; each tick of its update reads them to spawn
 * discs and embers, which then run without it. The circle keeps no object: its discs and its flash
 * get their channels once, with the flash timed to the end of the discs' motion.
 */
#include "effects/classes/magma_circle.h"

#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/reach_tweens.h"

namespace efEffect {

namespace ec = effect_classes;
using ec::Vec3;

// Category 5, though it draws nothing of its own; its owner registers it.
CMagma::CMagma(const Vec3& p, float s) : CEffect(5, kGroupWorld, 1, 0.0, 0), position(p), size(s) {}

// The pointer is read at once, so it must not be null.
void CMagma::SetPosition(const Vec3* p) {
    position = *p;
}

bool CMagma::Update(double dt) {
    const Vec3 p = position;
    const float s = size, u = s / 9;
    // A long frame can owe several ticks, and each lays its own discs and throws its own eight
    // embers.
    for (int64_t n = ec::Ticks(time, dt, 0.1); n > 0; --n) {
        SpawnPrimitive("circle_02", p, 0.5, 0.7f * 1.7f * s, 0xFFC89664u, 5);
        SpawnPrimitive("circle_02", p, 0.5, 0.7f * 1.7f * s, 0xC8000000u, 2);
        for (int i = 0; i < 8; ++i) {
            const float w = 0.7f * s * (0.1f + 0.4f * ec::U(0, 1));
            // The alpha lies between 140 and 254, so it fits its byte when shifted.
            const uint32_t alpha = 140 + xorshift128_next() % 115;
            const double life = 0.8 + 0.4 * ec::R01();
            auto ember =
                spawn::AddBillboard("ball_02", life, spawn::Desc(p, w, w, (alpha << 24) | 0xC86432u), 5);
            if (!ember) continue;
            const float e = ec::kTwoPi * ec::U(0, 1);
            const float a = ec::kTwoPi * ec::U(0, 1);
            const Vec3 d = DirectionFromAngles(a, e);
            const float k = 5 - 4 * ec::U(0, 1);
            const float v = u * (2 + ec::U(0, 1));
            const float j = 20 + 20 * ec::U(0, 1);
            // Sideways speed and most of the upward speed grow with the pool through u = s ÷ 9,
            // but gravity does not. At s = 9 an ember with j = 20 and a level direction climbs at
            // 20 and turns after 0.67 s.
            spawn::Ballistic(*ember, {k * v * d.x, j * u + k * d.y, k * v * d.z}, {0, -30, 0}, EaseLinear);
            spawn::Fade(*ember, 0, 0.7f);
        }
    }
    return true;
}

}  // namespace efEffect

namespace effect_classes {

void SpawnMagicCircle(const Vec3& p, float s) {
    struct Disc {
        int32_t layer;
        const char* texture;
        uint32_t colour;
        float spin;
    };
    const Disc discs[4] = {{5, "magic_01", 0xDCC86432u, 1},
                           {6, "magic_01", 0x78000000u, 1},
                           {5, "magic_02", 0xDCC83232u, -1},
                           {6, "magic_02", 0x78000000u, -1}};
    for (const Disc& d : discs) {
        auto disc = spawn::AddBillboard(d.texture, 2.0, spawn::Desc(p, s, s, d.colour), d.layer);
        if (!disc) continue;
        const float size_to[2] = {2 * s, 2 * s}, size_within[2] = {0.6f, 0};
        disc->SetChannel(CBillboard::kSize, TweenVec2LerpWithin, EaseSqrt, size_to, size_within);
        // Two full turns, with the sign from the spin. A disc and its black copy share the spin,
        // so the two stay lined up.
        const float turn = 2 * kTwoPi * d.spin, turn_within = 0.6f;
        disc->SetChannel(CBillboard::kRotation, TweenScalarLerpWithin, EaseRoot8, &turn, &turn_within);
        spawn::Fade(*disc, 0.2f, 0.8f);
        disc->depth_test = false;
    }
    if (auto flash = spawn::AddBillboard("magic_01", 0.7, spawn::Desc(p, 2 * s, 2 * s, 0x50C86432u), 5)) {
        spawn::SizeTo(*flash, 2.6f * s, 2.6f * s, EaseSqrt);
        spawn::Fade(*flash, 0.1f, 0.5f);
        flash->depth_test = false;
        // The discs stop widening at 60 % of their 2 s, which is 1.2 s; the flash starts then at
        // their final size, 2 × s, and grows on from it.
        Delay(*flash, static_cast<double>(1.2f));
    }
    PlayEach({"ef096b", "ef098"});
}

}  // namespace effect_classes
