/*
 * Turns elapsed time into short-lived pieces: Update asks how many of each kind fell due in the
 * step and calls the matching method once per piece. The effect itself is in the no-draw category,
 * so what is seen comes from the pieces handed to `spawn`. Rings, streaks and glows take their
 * colour and layer from NextAlternate, each with a toggle of its own, so the three alternate
 * independently. Lengths are multiples of `scale`.
 */
#include "effects/classes/yinyang.h"

#include <cmath>

#include "effects/classes/class_conventions.h"

namespace efEffect {

namespace ec = effect_classes;
using ec::U;
using ec::Vec3;

namespace yinyang_local {

// Grey with the strong or weak alpha (⌊a k⌋ or ⌊b k⌋), and the layer that goes with it;
// reads the toggle, then inverts it.
struct Alternate {
    uint32_t colour;
    int32_t layer;
};
Alternate NextAlternate(uint8_t& toggle, float a, float b, float k) {
    const bool weak = toggle != 0;
    toggle = weak ? 0 : 1;
    // For rings, 1.4 and 0.7 times 160 give alphas 224 and 112; the products must stay below 256
    // to fit the alpha byte.
    const auto alpha = static_cast<uint32_t>(std::floor((weak ? b : a) * k));
    return {ec::WithAlpha(0x808080u, alpha), weak ? 5 : 6};
}

}  // namespace yinyang_local

CYinyang::CYinyang(const Vec3& p, float s)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd), position(p), scale(s) {}

bool CYinyang::Update(double dt) {
    const double t = time, t0 = t - dt;
    const int64_t grounds = ec::Ticks(t, dt, 0.03);
    // `time` already includes this step, so t0 is its start. Copies due in the same update get
    // start angles 0.015 rad apart instead of landing on one another: three of them start at 0.5
    // t0 plus 0, 0.015 and 0.03.
    for (int64_t j = 0; j < grounds; ++j) Ground(0.5 * (t0 + 0.03 * static_cast<double>(j)));
    for (int64_t n = ec::Ticks(t, dt, 0.7); n > 0; --n) Ring();
    for (int64_t n = ec::Ticks(t, dt, 0.05); n > 0; --n) Streak();
    for (int64_t n = ec::Ticks(t, dt, 0.05); n > 0; --n) Glow();
    return true;
}

void CYinyang::Ground(double rotation) {
    const float s = scale;
    BillboardDesc desc = spawn::Desc(position, 0.9f * s, 0.9f * s, 0x24FFFFFFu);
    desc.rotation = static_cast<float>(rotation);
    auto picture = spawn::AddPrimitive("yinyang", 0.5, desc, 2);
    if (!picture) return;
    spawn::RotationTo(*picture, desc.rotation + 0.1f, EaseLinear);
    spawn::Fade(*picture, 0.3f, 0.7f);
}

void CYinyang::Ring() {
    const float s = scale;
    // The toggle flips before the spawn is tried, so a ring that could not be made still uses up
    // its turn.
    const auto look = yinyang_local::NextAlternate(ring_toggle, 1.4f, 0.7f, 160);
    auto ring = spawn::AddPrimitive("circle_04", 2.4, spawn::Desc(position, 0.8f * s, 0.8f * s, look.colour),
                                    look.layer);
    if (!ring) return;
    spawn::SizeTo(*ring, 1.2f * s, 1.2f * s, EaseSqrt);
    spawn::Fade(*ring, 0.1f, 0.7f);
}

void CYinyang::Streak() {
    const float s = scale;
    const auto look = yinyang_local::NextAlternate(streak_toggle, 1.5f, 0.6f, 160);
    const float w = (0.2f + 0.2f * U(0, 1)) * s;
    const float reach = (0.9f + 0.1f * U(0, 1)) * 0.9f;
    const float a = ec::kTwoPi * U(0, 1);
    const float rho = reach * s;
    // Starts at a random angle on a thin band, between 0.81 and 0.9 scales from the centre.
    const Vec3 q0{position.x + rho * std::cos(a), position.y, position.z + rho * std::sin(a)};
    auto streak =
        spawn::AddPrimitive("ball_03", 1.2, spawn::Desc(q0, 0.1f * w, 2 * w, look.colour), look.layer);
    if (!streak) return;
    // Same angle but 1.125 times the radius, and 0.9 to 1.35 scales higher, which makes the path
    // lean outward.
    const Vec3 q1{position.x + 1.125f * rho * std::cos(a), position.y + (0.9f + 0.45f * U(0, 1)) * s,
                  position.z + 1.125f * rho * std::sin(a)};
    spawn::PositionTo(*streak, q1, EaseLinear);
    spawn::Fade(*streak, 0.2f, 0.8f);
    // The up vector follows the path from q0 to q1. Its length is not zero while the scale is not
    // zero, since the end is at least 0.9 scales higher.
    platform::d3d::Vec3Normalize(&streak->up, q1 - q0);
    streak->align = true;
    streak->face_camera = true;
}

void CYinyang::Glow() {
    const float s = scale;
    const auto look = yinyang_local::NextAlternate(glow_toggle, 0.9f, 0.6f, 100);
    const float a = ec::kTwoPi * U(0, 1);
    const float rho = U(0, 1) * s;
    const Vec3 x{position.x + rho * std::cos(a), position.y, position.z + rho * std::sin(a)};
    const float w = (0.2f + 0.2f * U(0, 1)) * s;
    // The layer doubles as the strong or weak mark here, so a change to the layer numbers in
    // NextAlternate must be made in this test too.
    auto glow = spawn::AddBillboard(look.layer == 6 ? "ball_03" : "ball_02", 1.4,
                                    spawn::Desc(x, w, 2 * w, look.colour), look.layer);
    if (!glow) return;
    spawn::PositionTo(*glow, {x.x, position.y + (2 + 0.5f * U(0, 1)) * s, x.z}, EaseLinear);
    spawn::Fade(*glow, 0.1f, 0.7f);
}

}  // namespace efEffect
