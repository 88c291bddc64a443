/*
 * Moves each weapon as a pure function of its clock. The constructor turns the three stage times
 * into fractions of the total, PathPoint maps a clock value to a place, and Update uses it for the
 * picture while Trail uses it again for moments just past. Update also triggers the launch and, on
 * reaching the end, the impact. The recipes below differ only in the points, times and counts they
 * pass, and stagger their weapons by starting clocks below zero.
 */
#include "effects/classes/flying_weapons.h"

#include <algorithm>
#include <cmath>

#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/element_hits.h"
#include "effects/classes/fire_effects.h"
#include "effects/classes/talismans.h"
#include "effects/runtime/effect_resources.h"

namespace effect_classes::flying_weapons_local {

// The picture's width is 14 ÷ 97 of its height.
inline constexpr float kWeaponAspect = 0.14432989f;

Vec3 UnitOr(const Vec3& v, const Vec3& fallback) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector fails this test and takes the fallback, so no caller divides by zero.
    return length > 0 ? v * (1 / length) : fallback;
}

// Behind the caster, 5 × U(0.9, 1.3) up.
Vec3 RaisedBehind(const Vec3& p, const Vec3& back) {
    return p - back + Vec3{0, 5 * U(0.9f, 1.3f), 0};
}

}  // namespace effect_classes::flying_weapons_local

namespace efEffect {

namespace ec = effect_classes;
using ec::Vec3;

namespace weapon_l = effect_classes::flying_weapons_local;

CFireSpear::CFireSpear(const char* texture, const Vec3& start, const Vec3& hover, const Vec3& end,
                       float size_, float impact, int32_t launches, double rise, double hover_time,
                       double throw_time, double trail)
    : CEffect(2, kGroupWorld, 1, 0.0, ec::kListPushBack),
      total(rise + hover_time + throw_time),
      trail_time(trail),
      rise_fraction(static_cast<float>(total > 0 ? rise / total : 0.0)),
      throw_fraction(static_cast<float>(total > 0 ? (rise + hover_time) / total : 0.0)),
      start_point(start),
      hover_point(hover),
      end_point(end),
      axis(weapon_l::UnitOr(end - hover, {0, 0, 1})),
      size(size_),
      impact_size(impact),
      launch_count(launches),
      fire(trail >= 0) {
    SpriteSheet sheet;
    sheet.end_mode = SpriteSheet::kLoop;
    sheet.duration = 0.7;
    sheet.cell_width = 0.125f;
    sheet.cell_height = 1;
    sheet.columns = 8;
    sheet.frames = 8;
    picture = std::make_unique<CPRSprite>(
        spawn::Desc(start, weapon_l::kWeaponAspect * size, size, 0xFFFFFFFFu), 2, false, axis, total, sheet);
    picture->face_camera = true;
    LoadEffectTexture(picture->texture, texture);
    spawn::Fade(*picture, rise_fraction, 0.99f);
}

CFireSpear::~CFireSpear() {
    picture.reset();
}

// With stages of 0.5, 1.5 and 0.25 s, clock 0.25 is halfway up the rise, and clock 2.125 gives
// 0.944, halfway through the throw. A rise time of 0 skips the first branch for clocks from 0 on,
// so its division is not reached. A total of 0 counts as arrived.
Vec3 CFireSpear::PathPoint(double clock) const {
    const auto u = static_cast<float>(total > 0 ? std::min(1.0, clock / total) : 1.0);
    if (u < rise_fraction) return start_point + (hover_point - start_point) * (u / rise_fraction);
    if (u < throw_fraction) return hover_point;
    if (throw_fraction >= 1) return end_point;  // no throw time to divide by
    return hover_point + (end_point - hover_point) * ((u - throw_fraction) / (1 - throw_fraction));
}

bool CFireSpear::Update(double dt) {
    const double t = time;
    const auto u = static_cast<float>(total > 0 ? std::min(1.0, t / total) : 1.0);
    ec::StepOwnedPiece(*this, picture.get(), dt, PathPoint(t), nullptr);
    if (fire) {
        if (ec::Passes(t, dt, trail_time)) ec::PlayEach({"ef063", "ef064"});
        if (t >= trail_time) Trail(t, dt, u);
    }
    // The product gives back rise plus hover time, so this happens in the one update in which the
    // clock passes the start of the throw. The last sound plays even for weapons without launch
    // rings.
    if (ec::Passes(t, dt, static_cast<double>(throw_fraction) * total)) {
        if (launch_count != 0) {
            for (int32_t i = 0; i < launch_count; ++i)
                SpawnLaunchRings(fire ? 0x78C85032u : 0x786464C8u, 0.1 * i);
            ec::PlayEach({"ef044"});
        }
        ec::PlayEach({"ef037"});
    }
    // The fraction is capped at 1, and the same condition makes this update return false, so the
    // impact happens once.
    if (impact_size > 0 && u >= 1) Impact();
    return 1 > u;
}

void CFireSpear::Trail(double t, double dt, float u) {
    // Puffs come six times as often during the throw, when the weapon covers ground quickly and
    // sparse smoke would show gaps.
    const double period = u < throw_fraction ? 0.15 : 0.025;
    // One update behind, as the crackle of the thunder talisman.
    const auto n = static_cast<int64_t>(std::floor((t - dt) / period) - std::floor((t - 2 * dt) / period));
    for (int64_t i = 0; i < n; ++i) {
        // Each puff is placed where the weapon was at this earlier clock and is handed its age.
        // With t 2.13, dt 0.05 and period 0.025, n is 83 - 81 = 2, for clocks 2.08 and 2.105 and
        // ages 0.05 and 0.025.
        const double clock = t - dt + static_cast<double>(i) * period;
        const Vec3 at = PathPoint(clock);
        // Eight puffs cover the shaft from the path point forwards, up to 0.875 of its size.
        for (int32_t k = 0; k < 8; ++k)
            ec::SpawnFireSmoke(at + axis * (0.125f * static_cast<float>(k) * size), 0xC8C85032u, 0.4,
                               0.2f * size, true, t - clock, 5, 5);
    }
}

void CFireSpear::Impact() {
    const float m = impact_size;
    if (fire) {
        // Sizes are scaled from an impact of 6, where the fire gets 0.45, 9 and 3.
        const float k = m / 6;
        NewEffect<CFire>(end_point, 0.45f * k, 9 * k, 13, 0xA0C85032u, 0xC8F0321Fu, true, 0.035, 1.4, 3 * k,
                         3 * k);
        SpawnBillboardSoft("circle_11", end_point + Vec3{0, 0.5f * m, 0}, 0.7, 2.5f * m, 0x64C85032u, 5);
        ec::PlayEach({"ef063", "ef064", "ef704", "ef703"});
    } else {
        ec::SpawnFireHit(end_point, m);
        ec::PlayEach({"sb020"});
    }
}

void CFireSpear::SpawnLaunchRings(uint32_t colour, double delay) {
    const Vec3& h = hover_point;
    const float s = size;
    if (auto disc = SpawnPrimitiveMoving("circle_04", h, 0.6, 4.5f * s, 0x646464C8u, &axis)) {
        disc->depth_test = false;
        ec::Delay(*disc, delay);
    }
    for (int32_t k = 0; k < 5; ++k) {
        // Runs from 0 to 0.8, so for size 5 the rings sit 0 to 2 along the axis, shrink from 7.5
        // to 6.9 wide and start at most 0.04 s apart.
        const float f = static_cast<float>(k) / 5;
        BillboardDesc desc = spawn::Desc(h + axis * (0.5f * s * f), 0, 0, colour);
        desc.rotation = ec::U(0, 1) * ec::kTwoPi;
        auto ring = spawn::AddPrimitive("wind_00", 0.6, desc, 5, true, axis);
        if (!ring) continue;
        const float w = (1 - 0.1f * f) * 1.5f * s;
        spawn::SizeTo(*ring, w, w, EaseSqrt);
        spawn::Fade(*ring, 0, 0.7f);
        ring->depth_test = false;
        ec::Delay(*ring, delay + 0.05 * f);
    }
}

bool CFireSpear::Draw() {
    ec::DrawTalisman(picture.get());
    return true;
}

}  // namespace efEffect

namespace effect_classes {

namespace weapon_l = flying_weapons_local;

Vec3 GroundDirection(const Vec3& p, const Vec3& t) {
    return weapon_l::UnitOr({t.x - p.x, 0, t.z - p.z}, {0, 0, 1});
}

void SpawnThrownWeapon(const char* texture, const Vec3& p, const Vec3& t) {
    const Vec3 hover = weapon_l::RaisedBehind(p, GroundDirection(p, t) * 5.75f);
    // The negative trail time and zero impact leave a bare throw: no fire, rings or burst, over in
    // 0.6 s.
    NewEffect<efEffect::CFireSpear>(texture, p, hover, t, 3.0f, 0.0f, 0, 0.3, 0.05, 0.25, -1.0);
}

void SpawnFireSpearFan(const Vec3& p, const Vec3& t, float power) {
    // Twice the table 0.4, 0.1, 0.3, 0.2, 0, 0.35, 0.05, 0.25, 0.15.
    static constexpr double kDelays[9] = {0.8, 0.2, 0.6, 0.4, 0, 0.7, 0.1, 0.5, 0.3};
    const Vec3 d = GroundDirection(p, t);
    for (int32_t i = 0; i < 9; ++i) {
        platform::d3d::Matrix turn;
        // Turns from -90 to +90 degrees in steps of 22.5. The middle spear hovers 11.5 behind the
        // caster, the outer two 5 behind and 6.5 to the side.
        platform::d3d::MatrixRotationY(&turn, static_cast<float>(i) * kPi / 8 - kPi / 2);
        Vec3 di;
        platform::d3d::Vec3TransformNormal(&di, d, turn);
        const Vec3 hover = weapon_l::RaisedBehind(p, di * 6.5f + d * 5);
        auto spear = NewEffect<efEffect::CFireSpear>("spear_f", p, hover, t, 5.0f, power, 1, 0.5, 1.5, 0.25,
                                                     1.6 - kDelays[i]);
        spear->time = -kDelays[i];
    }
    PlayEach({"ef075", "ef109b"});
}

void SpawnBladeRain(const Vec3& p, float power) {
    for (int32_t i = 0; i < 30; ++i) {
        const float theta = U(0, 1) * kTwoPi;
        // The square root offsets the crowding near the centre that a plain random radius gives.
        const float rho = 13 * std::sqrt(U(0, 1));
        const float c = std::cos(theta), s = std::sin(theta);
        const bool sword = i % 2 == 1;
        // All blades rise from one point 13 above the position, hover 8 to 21 out and land 7
        // further in, so they fall slanting inwards. Odd ones are swords without rings or impact;
        // even ones are spears that have both.
        auto blade = NewEffect<efEffect::CFireSpear>(
            sword ? "sword_n" : "spear_n", p + Vec3{0, 13, 0}, p + Vec3{(rho + 8) * c, 13, (rho + 8) * s},
            p + Vec3{(rho + 1) * c, 0, (rho + 1) * s}, 5.0f, sword ? 0.0f : power, sword ? 0 : 1, 0.5, 1.0,
            0.2, -1.0);
        blade->time = -0.01 * i;
    }
    PlayEach({"ef075", "ef109b"});
    // 1.5 s is the rise plus hover time, so these sounds go with the first throw; the last blade
    // follows 0.29 s later.
    PlayEach({"ef060", "ef061", "ef803"}, 1.5);
}

}  // namespace effect_classes
