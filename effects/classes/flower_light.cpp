/*
 * Emits short-lived glows round a spot for as long as the light is kept. The setters only store
 * values; Update turns elapsed time into emission counts, and each Emit method builds its pieces
 * from the position and scale of that moment. Pieces already emitted are not touched again, so a
 * moved light leaves its old glows to fade where they were.
 */
#include "effects/classes/flower_light.h"

#include <cmath>

#include "effects/classes/class_conventions.h"

namespace efEffect {

namespace ec = effect_classes;
using ec::Vec3;

CFlowerLight::CFlowerLight(const Vec3& at, float scale_)
    : CEffect(kCategoryNoDraw, InterfaceEffectFlag ? kGroupInterface : kGroupWorld, 1, 0.0, ec::kListAdd),
      position(at),
      scale(scale_) {}

void CFlowerLight::SetPosition(const Vec3* at) {
    if (at) position = *at;
}

void CFlowerLight::SetScale(float value) {
    scale = value;
}

void CFlowerLight::SetAlpha(int32_t value) {
    gone = value == 0;
}

bool CFlowerLight::SetSwitch(int32_t on, int32_t) {
    lit = on != 0;
    return lit;
}

bool CFlowerLight::Update(double dt) {
    // Tested before the switch, so a light that is paused can still be removed.
    if (gone) return false;
    if (!lit) return true;
    // One count serves three loops, so discs, streaks and rising glows stay in step; the rings
    // have their own slower beat.
    const int64_t glows = ec::Ticks(time, dt, 0.1);
    for (int64_t i = 0; i < glows; ++i) EmitGroundGlow();
    for (int64_t i = 0, n = ec::Ticks(time, dt, 0.9); i < n; ++i) EmitRings();
    for (int64_t i = 0; i < glows; ++i) EmitStreak();
    for (int64_t i = 0; i < glows; ++i) EmitRisingGlow();
    return true;
}

void CFlowerLight::EmitGroundGlow() const {
    const BillboardDesc desc = spawn::Desc(position, 0.9f * scale, 0.9f * scale, 0x28969632u);
    if (auto disc = spawn::AddPrimitive("circle_02", 0.5, desc, 5)) spawn::Fade(*disc, 0.1f, 0.7f);
    if (auto disc = spawn::AddBillboard("circle_02", 0.5, desc, 5)) spawn::Fade(*disc, 0.1f, 0.7f);
}

void CFlowerLight::EmitRings() const {
    const BillboardDesc desc = spawn::Desc(position, 0, 0, 0x3C969632u);
    auto spread = [this](CBillboard& ring) {
        spawn::SizeTo(ring, 1.2f * scale, 1.2f * scale, EaseSqrt);
        spawn::Fade(ring, 0.1f, 0.7f);
    };
    // A ring lives 2.4 s and a new pair comes every 0.9 s, so up to three pairs overlap. Each
    // piece is checked alone, and one failing does not cost the other.
    if (auto ring = spawn::AddPrimitive("circle_11", 2.4, desc, 5)) spread(*ring);
    if (auto ring = spawn::AddBillboard("circle_11", 2.4, desc, 5)) spread(*ring);
}

void CFlowerLight::EmitStreak() const {
    const float s = scale;
    const float w = (0.2f + 0.2f * ec::U(0, 1)) * s;
    const float r = (0.9f + 0.1f * ec::U(0, 1)) * 0.9f;
    const float a = ec::kTwoPi * ec::U(0, 1);
    // The foot lies 0.81 to 0.9 of the scale from the centre, and the top 1.125 times as far out,
    // so streaks lean slightly outwards. With scale 2 and both draws at 0.5, the radius goes from
    // 1.71 to about 1.92 while the streak climbs 2.25.
    const float rho = r * s;
    const Vec3 q0{position.x + rho * std::cos(a), position.y, position.z + rho * std::sin(a)};
    auto streak = spawn::AddPrimitive("ball_03", 1.2, spawn::Desc(q0, 0.1f * w, 2 * w, 0x78969632u), 5);
    const Vec3 q1{position.x + 1.125f * rho * std::cos(a), position.y + (0.9f + 0.45f * ec::U(0, 1)) * s,
                  position.z + 1.125f * rho * std::sin(a)};
    if (!streak) return;
    spawn::PositionTo(*streak, q1, EaseLinear);
    spawn::Fade(*streak, 0.2f, 0.8f);
    // With a scale of 0 the path has no direction: the streak keeps standing upright.
    if (platform::d3d::Vec3Length(q1 - q0) > 0) platform::d3d::Vec3Normalize(&streak->up, q1 - q0);
    streak->align = true;
    streak->face_camera = true;
}

void CFlowerLight::EmitRisingGlow() const {
    const float s = scale;
    const float a = ec::kTwoPi * ec::U(0, 1);
    // A plain random radius crowds the glows towards the centre; a square root would spread them
    // evenly over the disc.
    const float rho = ec::U(0, 1) * s;
    const Vec3 x{position.x + rho * std::cos(a), position.y, position.z + rho * std::sin(a)};
    const float w = (0.2f + 0.2f * ec::U(0, 1)) * s;
    auto glow = spawn::AddBillboard("ball_02", 1.4, spawn::Desc(x, w, 2 * w, 0x5D969632u), 5);
    const float rise = (2 + 0.5f * ec::U(0, 1)) * s;
    if (!glow) return;
    spawn::PositionTo(*glow, {x.x, position.y + rise, x.z}, EaseLinear);
    spawn::Fade(*glow, 0.1f, 0.7f);
}

}  // namespace efEffect
