/*
 * Builds the dark magic and the finishing blow out of glows, rings and black holes. CDarkMagic
 * queues its whole gathering phase in the constructor, and its Update only waits for the duration,
 * releases the burst once and ends. SpawnFatalHit places its flashes directly and passes the
 * crossing streaks to a CFatalHit, which makes them over several ticks. Pieces can be refused by
 * their layer, so each is tested before it is adjusted.
 */
#include "effects/classes/dark_magic.h"

#include <cmath>

#include "effects/basic/hit_recipes.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/elements/black_hole.h"
#include "effects/runtime/effect_device.h"
#include "effects/runtime/effect_sound.h"

namespace effect_classes {

namespace dark_magic_local {

constexpr uint32_t kDarkPurple = 0xC8643296u, kWhite = 0xF0F0F0F0u;

// A billboard drawn over the scene (no depth test), or null when its layer refused it.
std::shared_ptr<CBillboard> Glow(const char* texture, const Vec3& at, double life, float size,
                                 uint32_t colour, int32_t layer) {
    auto glow = spawn::AddBillboard(texture, life, spawn::Desc(at, size, size, colour), layer);
    if (glow) glow->depth_test = false;
    return glow;
}

}  // namespace dark_magic_local

namespace dml = dark_magic_local;

// The result turns the ground plane to lie across the view: with the camera looking along z,
// offsets in x and z come out spread over x and y. It reflects the camera at the call and does not
// follow it.
platform::d3d::Matrix TurnTowardCamera() {
    const EffectCameraRecord camera = EffectDevice().Camera();
    Vec3 v;
    platform::d3d::Vec3Normalize(&v, camera.at - camera.eye);
    return RotationBetween({0, 1, 0}, v);
}

void SpawnDarkBurst(const Vec3& p, float s) {
    SpawnHitSparks3D(p, dml::kDarkPurple, 0.1f, 0.7f * s, 1.0, 0.1);
    for (int i = 0; i < 6; ++i) {
        if (auto ring = SpawnBillboard("circle_11", p, 0.4, 1.54f * s, 0x50644BC8u, 5))
            Delay(*ring, 0.05 * i);
        if (auto ring = SpawnBillboard("circle_02", p, 0.4, 1.54f * s, 0x80808080u, 6))
            Delay(*ring, 0.05 * i);
    }
    for (int i = 0; i < 4; ++i)
        if (auto ring = SpawnBillboard("circle_04", p, 0.4, 1.82f * s, 0x50FFFFFFu, 5))
            Delay(*ring, 0.08 * i);
    for (int i = 0; i < 3; ++i)
        if (auto ring = SpawnBillboard("circle_30", p, 0.3, 1.6f * s, 0x64C86496u, 5)) Delay(*ring, 0.05 * i);
    for (int i = 0; i < 32; ++i) {
        const float e = U(0, kTwoPi);
        const float a = U(0, kTwoPi);
        const Vec3 v = DirectionFromAngles(a, e);
        const float rho = 0.8f * s * std::sqrt(U(0, 1));
        const float z = U(0.15f, 1.2f);
        auto mote = dml::Glow("ball_02", p + v * (0.5f * rho), 0.4, 0.5f * z, dml::kDarkPurple, 5);
        // The start is zero or negative, so each mote waits up to 0.2 s before it shows. It is
        // drawn before the null test, so a refused mote uses up as many random numbers as an
        // accepted one.
        const double start = EffectRandomRange(-0.2, 0);
        if (!mote) continue;
        spawn::PositionTo(*mote, p + v * (0.9f * rho), EaseLinear);
        spawn::SizeTo(*mote, z, z, EaseSqrt);
        spawn::Fade(*mote, 0.1f, 0.7f);
        mote->time = start;
    }
}

void SpawnFatalHit(const Vec3& p, uint32_t c, float power, uint32_t k) {
    const float s = 0.8f * power;
    // Integer fifths of the colour's alpha set the layers apart: alpha 200 gives 40, so the stars
    // get 160 and the streaks 120, while the rings take half, 100.
    const uint32_t a5 = (c >> 24) / 5;
    for (int i = 0; i < 2; ++i) {
        if (auto flash = SpawnBillboard("ball_03", p, 0.4, 2 * s, 0x78F0F0F0u, 6)) Delay(*flash, 0.05 * i);
        if (auto ring = SpawnBillboard("circle_11", p, 0.4, 2 * s, WithAlpha(c, (c >> 24) / 2), 5))
            Delay(*ring, 0.05 * i);
    }
    for (int j = 0; j < 2; ++j) {
        auto star = dml::Glow("hit1", p, 0.2, 0, WithAlpha(c, 4 * a5), 5);
        if (!star) continue;
        spawn::SizeTo(*star, 2 * s, 2 * s, EaseSqrt);
        spawn::Fade(*star, 0, 0.7f);
        Delay(*star, 0.05 * j);
    }
    SpawnHitSparks3D(p, k, 0.1f, 1.5f * s, 1.0, 0);
    // The constructor takes no arguments, so these fields have to be filled before the first
    // Update; a length left at 0 would give streaks with no extent.
    auto hit = NewEffect<efEffect::CFatalHit>();
    hit->position = p;
    hit->length = 7.5f * s;
    hit->colour = WithAlpha(c, 3 * a5);
    hit->angle_offset = -0.1f;
    hit->thickness = 1.0f;
    PlayEach({"sb021", "sb023"});
}

}  // namespace effect_classes

namespace efEffect {

namespace ec = effect_classes;
namespace dml = effect_classes::dark_magic_local;
using ec::Vec3;

CDarkMagic::CDarkMagic(const Vec3& p, bool big_, int32_t black_holes_, bool loud_, double d, float s)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      duration(d),
      position(p),
      size(s),
      big(big_),
      black_holes(black_holes_),
      loud(loud_) {
    for (int k = 0; k < 4; ++k) {
        const bool even = k % 2 == 0;
        auto glow =
            dml::Glow(even ? "ball_05" : "ball_03", p, d, 0, even ? 0xB4643296u : dml::kWhite, even ? 5 : 6);
        if (!glow) continue;
        const float w = (even ? 0.4f : 0.5f) * s;
        spawn::SizeTo(*glow, w, w, EaseSqrt);
        spawn::Fade(*glow, 0.1f, 0.9f);
        // The glows live for d but start at 0.3 d, so they are still there when Update sets off
        // the burst at d and last until about 1.3 d.
        ec::Delay(*glow, 0.3 * d);
    }
    for (int i = 0; i < 60; ++i) {
        const float z = (0.1f - 0.05f * ec::U(0, 1)) * s;
        const float e = ec::U(0, ec::kTwoPi);
        const float a = ec::U(0, ec::kTwoPi);
        const Vec3 q = p + DirectionFromAngles(a, e) * ((0.5f + 0.5f * ec::U(0, 1)) * s);
        const bool even = i % 2 == 0;
        auto mote = dml::Glow(even ? "ball_05" : "ball_03", q, 0.3 * d, z,
                              even ? dml::kDarkPurple : dml::kWhite, even ? 5 : 6);
        if (!mote) continue;
        spawn::PositionTo(*mote, p, EaseLinear);
        spawn::Fade(*mote, 0.2f, 0.9f);
        // The starts are spread over 0.7 d and each flight takes 0.3 d, so the last mote arrives
        // just before the burst: with d = 2 it leaves at 1.38 s and arrives at 1.98 s.
        ec::Delay(*mote, i * 0.7 * d / 60);
    }
    PlayEffectSE("ef075", 90, 0);
    ec::PlayEach({"ef109"});
    if (loud) ec::PlayEach({"ef104"});
}

// The test uses the effect's total time and the burst returns false, so it happens once however
// long the step was.
bool CDarkMagic::Update(double) {
    if (time < duration) return true;
    const Vec3& p = position;
    const float s = size;
    if (auto flash = dml::Glow("circle_11", p, 0.7f, 0, 0xA0643296u, 5)) {
        spawn::SizeTo(*flash, 1.5f * s, 1.5f * s, EaseRoot4);
        spawn::Fade(*flash, 0, 0.7f);
    }
    const platform::d3d::Matrix disc = ec::TurnTowardCamera();
    for (int32_t i = 0; i < black_holes; ++i) {
        const float m = ec::U(0.3f, 0.4f) * s;
        const float theta = ec::U(0, ec::kTwoPi);
        // The root spreads the small holes evenly over a disc of radius s, and the turned offset
        // has length 1, so rho alone sets the distance from the middle.
        const float rho = s * std::sqrt(ec::U(0, 1));
        Vec3 offset;
        platform::d3d::Vec3TransformNormal(&offset, {std::cos(theta), 0, std::sin(theta)}, disc);
        // The negative start time staggers the holes: the first begins at once, the third 0.1 s
        // later. A count of 0 leaves just the large hole below.
        NewEffect<CBlackHole>(p + offset * rho, -0.05 * i, m, 1.0);
    }
    if (loud) SpawnBillboard("circle_04", p, 0.4, 3 * s, 0xA0F0F0F0u, 6);
    NewEffect<CBlackHole>(p, 0.0, s, 2.0);
    ec::PlayEach({"ef098", "ef153", "ef073"});
    if (big) ec::PlayEach({"ef931", "ef077b"});
    if (loud) ec::PlayEach({"ef044", "ef082", "ef147"});
    return false;
}

CFatalHit::CFatalHit() : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd) {}

bool CFatalHit::Update(double dt) {
    for (int64_t n = ec::Ticks(time, dt, 0.04); n > 0; --n) {
        for (int k = 0; k < 2; ++k) {
            BillboardDesc desc = spawn::Desc(position, 0, length / 20 * thickness, colour);
            // The pair stands at 45° and 135°, turned by the offset: −0.1 radians gives about 39°
            // and 129°, still at right angles.
            desc.rotation = static_cast<float>(k) * ec::kPi / 2 + ec::kPi / 4 + angle_offset;
            auto streak = spawn::AddBillboard("ball_03", 0.2, desc, 5);
            if (!streak) continue;
            // Each streak starts with no width and a height of a twentieth of the length, then
            // stretches while it thins to nothing. Length 6 goes from 0 by 0.3 to 6 by 0.
            spawn::SizeTo(*streak, length, 0, EaseLinear);
            spawn::Fade(*streak, 0.1f, 0.7f);
            streak->depth_test = false;
        }
        // Pairs are counted even if a streak was refused, so the effect ends after three ticks in
        // any case. A long step can make several pairs at once, but never a fourth.
        if (++pairs >= 3) return false;
    }
    return true;
}

}  // namespace efEffect
