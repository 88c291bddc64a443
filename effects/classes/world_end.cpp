/*
 * Runs a timed sequence on one clock: gathering until 3, three collapsing discs, the burst at 4.5,
 * a screen fade at 5.5 and the end from 6.5 on. Each update compares the clock before and after
 * its step to find which moment it has just passed.
 */
#include "effects/classes/world_end.h"

#include "effects/basic/screen_fade.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/spell_strikes.h"
#include "effects/runtime/effect_sound.h"

namespace efEffect {

namespace ec = effect_classes;
using ec::Vec3;

CWorldEnd::CWorldEnd(const Vec3& p, uint32_t a, uint32_t b, float s)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      position(p),
      size(s),
      colour_a(a),
      colour_b(b) {
    ec::PlayEach({"ef075", "ef104"});
}

bool CWorldEnd::Update(double dt) {
    time += dt;  // its own clock runs at twice the frame rate
    // c0 must be the clock of the previous update, hence 2 * dt. The half-open intervals then join
    // without gap or overlap: a step from 3.75 to 3.85 fires 3.8, and the next one, starting at
    // 3.85, does not.
    const double c = time, c0 = c - 2 * dt;
    auto at = [&](double x) { return c0 < x && x <= c; };
    if (c0 < 3) {
        ec::GatherIntoPoint(position, size, colour_a, c, c0, stage);
        return true;
    }
    // Only the first moment an update passes counts.
    if (at(3.8) || at(4.0) || at(4.2)) {
        // Each disc is turned to face the camera, as the last curse's are.
        ec::CollapseDisc(position, size, colour_a);
    } else if (at(4.5)) {
        Burst();
    } else if (at(5.5)) {
        CreateScreenFade(ec::WithAlpha(colour_b, 255), 1.5, 0.333, 0.666);
    } else if (c >= 6.5) {
        return false;
    }
    return true;
}

void CWorldEnd::Burst() {
    const Vec3& p = position;
    const float s = size;
    const uint32_t a255 = ec::WithAlpha(colour_a, 255);
    for (int j = 0; j < 2; ++j)
        if (auto line = ec::OverGlow("ball_02", 1.0, p, 120 * s, j == 0 ? s : 4 * s, a255)) {
            spawn::SizeTo(*line, 120 * s, 0, EaseLinear);
            ec::Delay(*line, 1.0);
        }
    if (auto glow = ec::OverGlow("ball_03", 1.0, p, 15 * s, 15 * s, a255)) {
        spawn::Fade(*glow, 0, 0.2f);
        ec::Delay(*glow, 1.0);
    }
    if (auto glow = ec::OverGlow("ball_03", 1.0, p, 30 * s, 30 * s, a255)) {
        spawn::SizeTo(*glow, 36 * s, 0, EaseLinear);
        ec::Delay(*glow, 1.0);
    }
    // Growing from nothing, the core reaches 30s at 0.1 + 1.0 = 1.1 s. The delayed lines and glows
    // start at 1.0 s, just before it ends, so they take over without a dark gap.
    if (auto core = ec::OverGlow("ball_03", 1.0, p, 0, 0, a255)) {
        spawn::SizeTo(*core, 30 * s, 30 * s, EaseLinear);
        ec::Delay(*core, 0.1);
    }
    SpawnBillboardSoft("circle_17", p, 0.6, 60 * s, ec::WithAlpha(colour_a, 200), 2);
    SpawnBillboardSoft("ring00", p, 2.0, 50 * s, ec::WithAlpha(colour_b, 100), 2);
    PlayEffectSE("ef933", 100, 0.1);
}

}  // namespace efEffect
