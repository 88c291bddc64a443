/*
 * Builds a thrust out of many short-lived pieces plus one invisible effect that goes on emitting.
 * The spawn function places the opening rings, the glows and the optional smoke at once, giving
 * the later ones a delay, then hands the effect a unit direction and five times the power as its
 * length. The constructor starts the cone and the sounds; the updates turn elapsed time into ticks
 * of streaks and ring pairs. The ring count carries over between frames and ends the effect.
 */
#include "effects/classes/azusa_thrust.h"

#include <cmath>

#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/fire_effects.h"
#include "effects/classes/model_pieces.h"

namespace effect_classes {

namespace azusa_thrust_local {

// The thrust's cones and rings: "effect06" faded in and out, white-hot to red, along D
// and over the scene; null when the grid could not be built.
std::shared_ptr<CEffectModel> ThrustModel(double life, const Vec3& at, const Vec3& scale, float top,
                                          float bottom, const Vec3& d) {
    CylinderCard card;
    card.life = life;
    card.position = at;
    card.scale = scale;
    card.colour_a = card.colour_b = 0xFFFF6446u;
    card.uv[2] = 3;
    card.slices = 32;
    card.top_radius = top;
    card.bottom_radius = bottom;
    auto model = NewCylinderModel(card);
    if (!model) return nullptr;
    ModelFade(*model, 0.1f, 0.7f);
    ModelGradient(*model, 0xFFE6B4u, 0xC83232u);
    SetModelStartAlphas(*model, 0, 150);
    AlignModel(*model, d);
    model->depth_test = false;
    return model;
}

}  // namespace azusa_thrust_local

void SpawnAzusaSkill7(const Vec3& p, float a, float power, bool smoke) {
    const Vec3 d{std::sin(a), 0, std::cos(a)};
    const float s = power == 0 ? 6.0f : power;
    for (int k = 0; k < 2; ++k)
        if (auto ring = SpawnPrimitiveMoving("circle_11", p, 0.4, 3 * s, 0x64FF6446u, &d))
            Delay(*ring, 0.08 * k);
    SpawnPrimitiveMoving("circle_04", p, 0.4, 6 * s, 0x64FFFFFFu, &d);
    for (int j = 0; j < 256; ++j) {
        // f runs from 0 to 255/256, so with power 6 the glows are spread over 30 units of the
        // line. The square root pushes the random distances outwards, up to 1.7 s, here 10.2, from
        // the line.
        const float f = static_cast<float>(j) / 256;
        const Vec3 q = p + d * (5 * s * f);
        const float e = kTwoPi * U(0, 1), b = kTwoPi * U(0, 1);
        const Vec3 at = q + DirectionFromAngles(b, e) * (1.7f * s * std::sqrt(U(0, 1)));
        const float w = 0.5f + 1.5f * U(0, 1);
        auto glow = spawn::AddBillboard("ball_02", 0.3, spawn::Desc(at, 0.5f * w, 0.5f * w, 0xC8C83232u), 5);
        // These numbers are drawn before the null check, so a refused glow uses up as many as one
        // that was made.
        const float k = (0.6f + 1.8f * U(0, 1)) * w;
        const float phi = kTwoPi * U(0, 1);
        const float rho = 2 * U(0, 1);
        const double delay = 0.2f + EffectRandomRange(0, 0.1);
        if (glow) {
            spawn::PositionTo(*glow, at + Vec3{rho * std::cos(phi), k, rho * std::sin(phi)}, EaseLinear);
            spawn::SizeTo(*glow, w, w, EaseSqrt);
            spawn::Fade(*glow, 0.1f, 0.7f);
            Delay(*glow, delay);
            glow->depth_test = false;
        }
        if (smoke && j % 8 == 0)
            if (auto puff = SpawnFireSmoke(at, 0xC8C85032u, 0.4, s, false, 0, 5, 5)) Delay(*puff, 0.2f);
    }
    NewEffect<efEffect::CAzusaSkill7>(p, d, 5 * s);
}

}  // namespace effect_classes

namespace efEffect {

namespace ec = effect_classes;
namespace az = effect_classes::azusa_thrust_local;
using ec::Vec3;

CAzusaSkill7::CAzusaSkill7(const Vec3& position_, const Vec3& direction_, float length_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      position(position_),
      direction(direction_),
      length(length_),
      turn(ec::RotationBetween({0, 1, 0}, direction_)) {
    // The cone's centre moves from half the length to twice it while its y scale grows fourfold
    // and its x and z scales shrink to 0, so it thins to a needle as it flies.
    const float l = length;
    if (auto cone = az::ThrustModel(0.56, position + direction * (0.5f * l), {0.3f * l, -0.5f * l, 0.3f * l},
                                    1.2f, 0, direction)) {
        const Vec3 to = position + direction * (2 * l);
        const float v[3] = {to.x, to.y, to.z};
        cone->SetChannel(CEffectModel::kPosition, TweenVec3Lerp, EaseSqrt, v, nullptr);
        ec::ModelScaleTo(*cone, {0, -2 * l, 0}, EaseSqrt);
    }
    ec::PlayEach({"ef073", "ef044", "ef082", "ef703", "ef810", "ef933"});
}

bool CAzusaSkill7::Update(double dt) {
    const Vec3& p = position;
    const Vec3& d = direction;
    const float l = length;
    // A streak for each 0.01 s tick. With length 30, q is 9: a streak starts 9 to 10.8 from the
    // axis and flies 18 to 27 forward in 0.12 to 0.18 s.
    for (int64_t i = 0, n = ec::Ticks(time, dt, 0.01); i < n; ++i) {
        const double life = 0.3 * (0.4 + 0.2 * ec::R01());
        const float q = 0.3f * l;
        const float w = (0.02f + 0.04f * ec::U(0, 1)) * q;
        const float h = (0.8f + 0.8f * ec::U(0, 1)) * q;
        const float r = 1 + 0.2f * ec::U(0, 1);
        const float b = ec::kTwoPi * ec::U(0, 1);
        // A point on the unit circle round +y, turned so that the circle lies across the thrust.
        Vec3 v;
        platform::d3d::Vec3TransformCoord(&v, {std::cos(b), 0, std::sin(b)}, turn);
        const Vec3 x = p + v * (r * q);
        auto streak = spawn::AddPrimitive("effect06", life, spawn::Desc(x, w, h, 0x78C86432u), 5);
        const Vec3 to = x + d * ((2 + ec::U(0, 1)) * q);
        if (!streak) continue;
        spawn::PositionTo(*streak, to, EaseLinear);
        spawn::Fade(*streak, 0.2f, 0.8f);
        // The streak's long side follows its flight; the path is at least 2 q long, so a positive
        // length gives a vector that can be normalised.
        Vec3 up;
        platform::d3d::Vec3Normalize(&up, to - x);
        streak->up = up;
        streak->align = true;
        streak->face_camera = true;
    }
    for (int64_t i = 0, n = ec::Ticks(time, dt, 0.02); i < n; ++i) {
        // Centres march from 0.2 to 1.1 of the length. Each ring starts 0.4 of the length further
        // on and slides back to its centre while it widens sixfold.
        const Vec3 c = p + d * (static_cast<float>(rings + 2) * l / 10);
        for (const float g : {0.7f, 0.35f}) {
            auto ring =
                az::ThrustModel(0.4, c + d * (0.4f * l), {0.2f * l * g, -8 * g, 0.2f * l * g}, 1.2f, 0.6f, d);
            if (!ring) return false;
            const float v[3] = {c.x, c.y, c.z};
            ring->SetChannel(CEffectModel::kPosition, TweenVec3Lerp, EaseSqrt, v, nullptr);
            ec::ModelScaleTo(*ring, {1.2f * l * g, -2 * g, 1.2f * l * g}, EaseSqrt);
        }
        // The tenth pair ends the effect, after 10 ticks of 0.02 s.
        if (++rings == 10) return false;
    }
    return true;
}

}  // namespace efEffect
