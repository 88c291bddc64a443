/*
 * Times and scatters short-lived billboards for a falling pan, a slanting rain and a ball of
 * smoke. The two effect classes draw nothing themselves: their Update compares the effect's clock
 * with fixed moments and hands the visible work to spawn helpers. CCurseRain::Update calls
 * SpawnCurseRainDrop for each drop, which lays out the streak and its splash in advance through
 * delays. No piece is tracked afterwards, so a refused one is skipped and the rest carry on.
 */
#include "effects/classes/curse_rain.h"

#include <algorithm>
#include <cmath>

#include "effects/basic/hit_recipes.h"
#include "effects/basic/smoke_emitters.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/pillar_bursts.h"
#include "effects/runtime/effect_sound.h"
#include "effects/runtime/effect_view.h"

namespace efEffect {

namespace ec = effect_classes;
using ec::U;
using ec::Vec3;

// The pan's life and the moment Update tests are both fall_time, so it arrives and expires as the
// burst begins. Update runs on its own clock, so the burst comes even if the pan was refused.
CMorningShot::CMorningShot(const Vec3* landing, float s)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd), position(*landing), size(s) {
    // The pan is drawn on layer 0, under everything its landing makes.
    if (auto pan = spawn::AddBillboard("frypan", fall_time,
                                       spawn::Desc(position + Vec3{0, 40, 0}, s, s, 0xFFFFFFFFu), 0))
        spawn::PositionTo(*pan, position, EaseLinear);
}

void CMorningShot::Burst() {
    const float m = 5 * size;
    SpawnBallBurst(position, 0xC8C86432u, m);
    SpawnRingFlash(position, 0xF0C83232u, m, 2, 1.4f, 0);
    SpawnHitSparksFlat(position, 0xF0C83232u, 1.2f * m, 12, 1.0f, 0.8, 0);
}

bool CMorningShot::Update(double dt) {
    const float m = 5 * size;
    // This branch does not return, so one long step that crosses both 0.5 and 0.62 s plays both
    // bursts in the same update.
    if (ec::Passes(time, dt, fall_time)) {
        for (int i = 0; i < 3; ++i)
            if (auto ring = SpawnBillboard("circle_11", position, 0.4, 2.2f * m, 0x50644BC8u, 5))
                ec::Delay(*ring, 0.05 * i);
        for (int i = 0; i < 2; ++i)
            if (auto ring = SpawnBillboard("circle_04", position, 0.4, 2.6f * m, 0x50FFFFFFu, 5))
                ec::Delay(*ring, 0.08 * i);
        Burst();
        ec::PlayEach({"sb005", "sb001", "sb000", "sb006", "ef909", "ef044", "ef703"});
    }
    if (ec::Passes(time, dt, fall_time + 0.12)) {
        Burst();
        return false;
    }
    return true;
}

CCurseRain::CCurseRain(const Vec3& c, float p)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd), centre(c), power(p) {}

bool CCurseRain::Update(double dt) {
    for (int64_t n = ec::Ticks(time, dt, 1.0 / 350); n > 0; --n) {
        const float theta = U(0, ec::kTwoPi);
        // The square root spreads the drops evenly by area: a draw of 0.25 gives radius 11, and
        // that inner circle holds a quarter of the disc. Without it they would crowd the centre.
        const float rho = std::sqrt(U(0, 1)) * 22;
        const Vec3 q = centre + Vec3{rho * std::cos(theta), 0, rho * std::sin(theta)};
        // The angle is 1.4π, or 252°, so the fall direction is about (−0.31, −0.95, 0) and a drop
        // starts some 9.3 units along x and 28.5 above its landing point.
        ec::SpawnCurseRainDrop(&q, 30, 10 * power, 4.3982296f, 0.75, 0);
        // Returning here discards ticks left over from a long step, so the count stops at exactly
        // 700.
        if (++drops >= ec::kCurseRainDrops) return false;
    }
    return true;
}

}  // namespace efEffect

namespace effect_classes {

void SpawnCurseRain(const Vec3* centre, float power) {
    NewEffect<efEffect::CCurseRain>(*centre, power);
    PlayEach({"ef940"});
    for (double d : {0.0, 1.0, 2.0}) PlayEach({"ef077"}, d);
    for (double d : {0.75, 1.25, 1.75, 2.25, 2.75}) PlayEach({"ef807z"}, d);
    // Drops are made from 0 to 2 s and land 0.75 s later, so these random times cover the 0.75 to
    // 2.75 s in which splashes begin.
    for (int i = 0; i < 40; ++i) {
        PlayEach({"ef703"}, 0.75 + 2 * R01());
        PlayEach({"ef704"}, 0.75 + 2 * R01());
    }
}

void SpawnCurseRainDrop(const Vec3* landing, float distance, float length, float angle, double life,
                        double delay) {
    const Vec3 q = *landing;
    const float L = length;
    const Vec3 v{std::cos(angle), std::sin(angle), 0};
    const Vec3 s0 = q - v * distance;
    // Ripples, droplets and tubes all wait for this moment: life 0.75 with no delay starts them at
    // 0.75 s, just as the streak reaches q.
    const double splash = life + delay;
    // The streak along the fall line.
    const float w = (0.04f + 0.02f * U(0, 1)) * L;
    const float h = (0.8f + 0.4f * U(0, 1)) * L;
    if (auto streak = spawn::AddPrimitive("hit2", life, spawn::Desc(s0, w, 0, 0xC8000000u), 2)) {
        spawn::SizeTo(*streak, w / 3, h, EaseLinear);
        spawn::PositionTo(*streak, q, EaseLinear);
        spawn::Fade(*streak, 0, 0.8f);
        streak->up = Vec3{-v.x, -v.y, -v.z};
        streak->align = true;
        streak->face_camera = true;
        streak->depth_test = false;
        Delay(*streak, delay);
    }
    for (int i = 0; i < 6; ++i) {
        const float c = (0.1f + 0.05f * U(0, 1)) * L;
        BillboardDesc desc = spawn::Desc(q, c, c, 0x32000000u);
        desc.rotation = U(0, 1) * kTwoPi;
        auto ripple = spawn::AddPrimitive("wind_00", 0.5, desc, 2, true);
        if (!ripple) continue;
        spawn::SizeTo(*ripple, 4 * c, 4 * c, EaseSqrt);
        const float turn = 0.5f + 0.5f * U(0, 1);
        const float spin = (xorshift128_next() & 1u) != 0 ? turn : -turn;
        ripple->SetChannel(CBillboard::kRotation, TweenScalarVelocity, EaseLinear, &spin, nullptr);
        spawn::Fade(*ripple, 0.2f, 0.6f);
        Delay(*ripple, splash);
    }
    const float b = (0.02f + 0.01f * U(0, 1)) * L;
    for (int i = 0; i < 4; ++i) {
        const float el = U(0, kTwoPi), az = U(0, kTwoPi);
        const Vec3 n = DirectionFromAngles(az, el);
        const float r = 0.12f * L - 0.096f * L * U(0, 1);
        const float size = b * (0.3f + 0.6f * U(0, 1));
        const auto alpha = std::min<uint32_t>(255, static_cast<uint32_t>((0.7f + 0.6f * U(0, 1)) * 100));
        const double droplet_life = 0.4 + 0.2 * R01();
        auto droplet =
            spawn::AddBillboard("ball_03", droplet_life, spawn::Desc(q + n * r, size, size, alpha << 24), 2);
        if (!droplet) continue;
        const float g1 = 1 + U(0, 1), g2 = 1 + U(0, 1);
        // The upward start is 0.8 to 1.6 times L against a pull of 1.6 times L, so even the
        // slowest droplet needs over 0.8 s to fall back to its start height, and it is gone after
        // 0.6 s at most.
        spawn::Ballistic(*droplet, {g1 * r * n.x, g2 * 0.8f * L + r * n.y, g1 * r * n.z}, {0, -1.6f * L, 0},
                         EaseLinear);
        spawn::Fade(*droplet, 0, 0.7f);
        Delay(*droplet, splash);
    }
    struct Tube {
        uint32_t colour;
        float width, height, top;
    };
    for (const Tube& t : {Tube{0x32000000u, 0.04f, 0.8f, 1.0f}, Tube{0x32000000u, 0.05f, 0.4f, 2.0f},
                          Tube{0x06000000u, 0.04f, 0.8f, 1.0f}, Tube{0x06000000u, 0.05f, 0.4f, 2.0f}})
        SpawnRisingTube(q, t.colour, t.width * L, t.height * L, t.top, 2, 0.4, splash);
}

void SpawnSmokeBall(const Vec3* position) {
    const Vec3 p = *position;
    NewEffect<efEffect::CSmokeBall>(p);
    PlayEach({"ef072"});
    // The rotation carries the vertical onto the direction back toward the camera, so the local y
    // of 10 below puts each puff 10 units nearer the viewer than p. It is taken once, so later
    // camera moves do not turn the disc.
    const platform::d3d::Matrix m = RotationBetween({0, 1, 0}, TheEffectView().forward * -1.0f);
    for (int i = 0; i < 200; ++i) {
        const float f = static_cast<float>(i) / 200;
        // The reach grows with the square root while the delay grows evenly, so the disc gains
        // area at a steady rate: at i = 50 the radius is 15 and the delay 0.75 s.
        const float reach = std::sqrt(f) * 30;
        for (int k = 0; k < 3; ++k) {
            const float theta = U(0, kTwoPi);
            const float rho = U(0, 1) * reach;
            Vec3 o;
            platform::d3d::Vec3TransformNormal(&o, {rho * std::cos(theta), 10, rho * std::sin(theta)}, m);
            const uint32_t fade = xorshift128_next() % 60;
            const float s = U(0.4f, 0.6f) * 5 * (1 + f);
            const float rho0 = U(0, kTwoPi);
            const double life = (0.8 + 0.4 * R01()) / 0.7;
            BillboardDesc desc =
                spawn::Desc(p + o, s, s, ((140 + fade) << 24) | (i % 2 == 1 ? 0xF0F0F0u : 0xB4B4B4u));
            desc.rotation = rho0;
            auto puff = spawn::AddBillboard("smoke_00", life, desc, 2);
            if (!puff) continue;
            const float phi = U(0, kTwoPi);
            const float g = U(0.75f, 1.25f);
            spawn::Ballistic(*puff, Vec3{std::cos(phi), 0, std::sin(phi)} * (5 * g), {0, 15 * U(0, 1), 0},
                             EaseLinear);
            spawn::SizeTo(*puff, 2.4f * s, 2.4f * s, EaseLinear);
            spawn::RotationTo(*puff, rho0 + U(0, 1) * kPi / 2 - kPi / 4, EaseLinear);
            spawn::Fade(*puff, 0.2f, 0.7f);
            puff->depth_test = false;
            Delay(*puff, 0.5 + 0.005 * i);
        }
    }
}

}  // namespace effect_classes
