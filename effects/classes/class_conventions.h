// What every effect class and recipe of this folder shares.
//
// Classes live in `efEffect` and derive from `CEffect`; make them with `NewEffect`,
// which completes the registration their constructor asked for (`kListAdd` reuses the
// last freed slot, `kListPushBack` always appends). An effect's first update has a
// step of 0; inside `Update` t is its time after the step and t0 = t − dt before it.
// An action "at x s" runs when t0 < x ≤ t; "every T s" runs `Ticks` times in one
// update, so a long step makes every due emission at once.
//
// Recipes (free routines that spawn once and keep nothing) are in the namespace
// `effect_classes`, apart from the lower folders' recipes of similar names. Random
// draws come from the program-wide generator in the order the recipes list them.
// Main thread only.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "effects/basic/spawn_pieces.h"
#include "effects/runtime/effect.h"
#include "effects/runtime/effect_random.h"
#include "olib/xorshift.h"
#include "platform/d3d/math.h"

namespace effect_classes {

using Vec3 = platform::d3d::Vector3;
inline constexpr float kPi = platform::d3d::kPi;
inline constexpr float kTwoPi = 2.0f * kPi;

// Registration modes of the effect list.
inline constexpr int32_t kListAdd = 1, kListPushBack = 3;

// U(lo, hi): one float draw in [lo, hi).
inline float U(float lo, float hi) {
    return random_float_between({lo, hi});
}
// U′: a draw over (0, 0.99999994), the largest float below 1.
inline float UPrime() {
    return random_float_between({0.0f, 0.99999994f});
}
// U with its bounds in either order; equal bounds give that bound without a draw.
float USorted(float a, float b);
// R01: one double draw in [0, 1).
inline double R01() {
    return EffectRandomUnit();
}

// True in the update whose step passes x (t0 < x ≤ t).
inline bool Passes(double t, double dt, double x) {
    return t - dt < x && x <= t;
}
// Emissions due in this update for a period (0 without one).
inline int64_t Ticks(double t, double dt, double period) {
    return spawn::DueCount(t, dt, period);
}

// Ticks of the period in (from, to], counted from 0 on each side (no step taken).
inline int64_t TicksBetween(double from, double to, double period) {
    return Ticks(to, to, period) - Ticks(from, from, period);
}

// The colour with its alpha byte replaced.
inline uint32_t WithAlpha(uint32_t argb, uint32_t alpha) {
    return spawn::WithAlpha(argb, alpha);
}

// The step an owned effect counts its ticks with: 0 while its run group is paused.
inline double GatedStep(const CEffect& effect, double dt) {
    return (effect.group_mask & EffectRunMask) != 0 ? dt : 0.0;
}

// A colour's alpha byte times an alpha 0..255, ⌊÷ 255⌋.
inline uint32_t ScaledAlpha(uint32_t argb, int32_t alpha) {
    const int64_t a = alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
    return static_cast<uint32_t>((static_cast<int64_t>(argb >> 24) * a) / 255);
}

// The rotation that turns the unit direction a onto b: about a × b by asin |a × b| (π
// less that when they point apart); nearly parallel ones turn about an axis
// perpendicular to a by 0 (π when opposite).
platform::d3d::Matrix RotationBetween(const Vec3& a, const Vec3& b);

// Each sound at 100 %, after the delay.
void PlayEach(std::initializer_list<const char*> names, double delay = 0);

// Sets the piece's start delay (a negative time).
inline void Delay(CBillboard& piece, double seconds) {
    piece.time = -seconds;
}

}  // namespace effect_classes
