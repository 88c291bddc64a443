/*
 * Builds a gun burst and three kinds of heavy hit, mostly from pieces that run by themselves once
 * spawned. The gun differs: its object owns a line that the other code does not see drawn, steps
 * that line in its own update, and derives a screen rectangle from it on request. Flashes, balls
 * and the glow are spawned beside the gun and do not depend on it afterwards. Two of the hits
 * share one recipe and differ in colours alone; that recipe also starts a short helper effect
 * which does its work in its first update.
 */
#include "effects/classes/machine_gun.h"

#include "effects/basic/explode_emitters.h"
#include "effects/basic/hit_recipes.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/skill_hits.h"
#include "effects/classes/slash_skills.h"
#include "effects/elements/element_pieces.h"
#include "effects/elements/sparkle_recipes.h"
#include "effects/runtime/effect_sound.h"

namespace ec = effect_classes;

namespace efEffect {

// The line grows from zero width to the full length while the bullet flies the same length along x
// in the same time t, both linearly, so the bullet keeps pace with the growing line. The sign a
// gives the direction of flight and also sets the line's pivot. The position is read here and the
// pointer is not kept.
CMachineGun::CMachineGun(const ec::Vec3* p, float a, float w, float length, double t, double start_time)
    : CEffect(5, kGroupWorld, 1, start_time, 0), life(t), sign(a) {
    BillboardDesc desc = spawn::Desc(*p, 0, w, 0xC8FFFFFFu);
    desc.pivot[0] = -a;
    line = elements::MakeTracker(t, desc, 5);
    spawn::SizeTo(*line, length, w, EaseLinear);
    if (auto bullet = spawn::AddBillboard("ball_03", t, spawn::Desc(*p, w, 0.25f * w, 0xC8C86432u), 5)) {
        spawn::PositionTo(*bullet, *p + ec::Vec3{a * length, 0, 0}, EaseLinear);
        spawn::Fade(*bullet, 0.1f, 0.9f);
        bullet->depth_test = false;
    }
    ec::PlayEach({"ef044"});
}

// The line advances by the gated step rather than by dt, so it follows this effect's own clock.
// The life test comes first, so the line is not stepped in the update that ends the burst.
bool CMachineGun::Update(double dt) {
    if (!line) return false;
    const double step = ec::GatedStep(*this, dt);
    if (time >= life) return false;
    return elements::AdvanceTracker(*line, step);
}

void CMachineGun::AppendScreenRects(std::vector<ScreenRect>& rects) {
    if (!line) return;
    ScreenRect r;
    line->GetScreenRect(&r);
    // h is negative, so subtracting it from the top and adding it to the bottom shrinks the
    // rectangle. A line from 100 to 200 gives h = −20 and leaves 120 to 180.
    const float h = (r.bottom - r.top) / 2 * -0.39999998f;
    r.top -= h;
    r.bottom += h;
    // A negative sign keeps the right half, anything else the left: 0 to 80 becomes 40 to 80 or 0
    // to 40.
    if (sign < 0)
        r.left += (r.right - r.left) / 2;
    else
        r.right -= (r.right - r.left) / 2;
    rects.push_back(r);
}

// The sounds start on construction, while the flash and spark balls wait for the first update.
CShearHit::CShearHit(float s, const ec::Vec3* p)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd), position(*p), size(s) {
    ec::PlayEach({"ef073", "ef060", "ef061", "ef704", "ef803"});
}

// Returning false at once makes this a single shot; a second update would spawn everything again.
bool CShearHit::Update(double) {
    ec::SpawnReciteFlash(position, 0xA0C83232u, size);
    ec::SpawnSparkBalls(position, 8 * size, 0xFFC83232u);
    return false;
}

}  // namespace efEffect

namespace effect_classes {

std::shared_ptr<efEffect::CMachineGun> SpawnMachineGun(const EffectRequest& r) {
    const Vec3& p = r.position;
    const float s = r.power;
    for (const char* texture : {"hit1", "shine_00"}) {
        // The flashes start at size zero and open to s, each at its own random angle.
        BillboardDesc desc = spawn::Desc(p, 0, 0, 0xFFFF5032u);
        desc.rotation = U(0, 1) * kTwoPi;
        auto flash = spawn::AddBillboard(texture, 0.25, desc, 5);
        if (!flash) continue;
        spawn::SizeTo(*flash, s, s, EaseRoot4);
        spawn::Fade(*flash, 0.2f, 0.65f);
        flash->depth_test = false;
    }
    for (int i = 0; i < 5; ++i) {
        const double life = 0.25 + 0.09999999999999998 * R01();
        const float size = 0.1f + 0.1f * U(0, 1);
        SpawnScatterBall(p, 0xC8C85032u, life, s, size, false);
    }
    if (auto glow = spawn::AddBillboard("ball_02", 0.25, spawn::Desc(p, 3 * s, 3 * s, 0x46C85032u), 5)) {
        spawn::Fade(*glow, 0.05f, 0.7f);
        glow->depth_test = false;
    }
    // The gun's width is a quarter of the power and its length comes from param1. Its life of 0.25
    // s matches that of the flashes and the glow.
    return std::make_shared<efEffect::CMachineGun>(&p, r.angle(), 0.25f * s, r.param1, 0.25, r.time);
}

namespace machine_gun_local {

// x colours the two explosions and y the 3D sparks; all other colours are fixed.
void ShearHit(const Vec3& p, float s, uint32_t x, uint32_t y) {
    SpawnWaveCylinderNoDepth(p, 0xFFC86432u, 0x3C6464C8u, 1.8f * s, 1.0f, 0.5);
    NewEffect<efEffect::CExplode>(p, 0.3f * s, true, x, 1, false, 0.4, 0.3f * s, 0.0f);
    NewEffect<efEffect::CExplode>(p, 0.5f * s, true, x, 1, false, 0.4, 0.3f * s, 0.3f * s);
    for (int i = 0; i < 24; ++i) {
        const double life = 0.4 + 0.1 * R01();
        // Between 0.84 and 1.365 × s; the width below is 0.2 to 2 % of this length.
        const float length = (1.6f + 0.9999999f * U(0, 1)) * 1.5f * 0.35f * s;
        const float rotation = U(0, 1) * kTwoPi;
        const float width = (0.002f + 0.018f * U(0, 1)) * length;
        const uint32_t g = xorshift128_next();
        const float slide = 2.7f + 0.5f * U(0, 1);
        // The alpha is 160 to 239, moved into the top byte; adding white fills the lower three
        // bytes without a carry.
        auto streak = SpawnSparkStreak(p, (160 + g % 80) * 0x1000000u + 0xFFFFFFu, life, width, length,
                                       rotation, slide);
        const double delay = 0.2 * R01();
        if (streak) Delay(*streak, delay);
    }
    SpawnHitSparks3D(p, y, 0.3f, 1.2f * s, 1.0, 0);
    // The helper gets a fifth of the scale and multiplies it by 8 for its spark balls, which makes
    // 1.6 × s.
    NewEffect<efEffect::CShearHit>(0.2f * s, &p);
}

}  // namespace machine_gun_local

void SpawnShearHit(const Vec3& p, float s) {
    machine_gun_local::ShearHit(p, s, 0x8CC85032u, 0xC8C86432u);
}

void SpawnShearHitGreen(const Vec3& p, float s) {
    machine_gun_local::ShearHit(p, s, 0x8C32C832u, 0xC832C832u);
}

void SpawnShearBlast(const Vec3& p, float s, bool big) {
    // A big blast enlarges the shine, the flat sparks and the explosions by a fifth and adds a
    // second aura in another colour; the rings and the 3D sparks keep their size.
    const float k = big ? 1.2f : 1.0f;
    SpawnHitSparks3D(p, 0xC8C86432u, 0.1f, 1.2f * s, 1.0, 0);
    SpawnShineFlash(p, 0xC86432u, 0xC83232u, 2.5f * s * k, 0.2, 0);
    SpawnHitSparksFlat(p, 0xF0C83232u, 1.5f * s * k, 16, 0.7f, 0.8, 0);
    NewEffect<efEffect::CConcentrate>(p, 0x786464C8u, 5, 0.15000000596046448, 0.004999999888241291, 8 * s,
                                      0.2f);
    if (big)
        NewEffect<efEffect::CConcentrate>(p, 0x78C86432u, 5, 0.15000000596046448, 0.004999999888241291, 8 * s,
                                          0.2f);
    for (int i = 0; i < 20; ++i) {
        const float e = UPrime() * kTwoPi;
        const float a = UPrime() * kTwoPi;
        const float size = (0.2f + 0.2f * U(0, 1)) * s * k;
        // The offset from p grows with i, from 0 to 0.475 × s for the last sprite, so the sprites
        // spread outwards in random directions.
        SpawnExplosionSprite(p + DirectionFromAngles(a, e) * (static_cast<float>(i) * s / 40), false, 0.7,
                             size, -0.006 * i);
    }
    for (int i = 0; i < 3; ++i)
        NewEffect<efEffect::CExplode>(p, s * k, true, 0x8CC85032u, 1, false, 0.7, 0.3f * s * k, 0.0f);
    SpawnBillboard("circle_11", p, 0.4, 2 * s, 0x64C83232u, 5);
    // The same ring again, 0.08 s after the first.
    if (auto ring = SpawnBillboard("circle_11", p, 0.4, 2 * s, 0x64C83232u, 5)) Delay(*ring, 0.08);
    SpawnBillboard("circle_04", p, 0.4, 4 * s, 0x64FFFFFFu, 5);
    PlayEach({"ef073", "ef060", "ef061", "ef704", "ef803", "ef703", "ef078c"});
}

}  // namespace effect_classes
