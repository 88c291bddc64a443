/*
 * Composes slash hits from one shared sequence: a streak along the cut, shock waves, flashes,
 * sparks, a middle step, rings and sounds. Each public variant fills a SlashLook with its colours,
 * delays and sound names and hands SlashFamily a callable for the middle step, which adds
 * lightning, a smoke spiral or ice shards. Angles come in as degrees, are made radians by
 * SlashRadians and become a vector in the camera's plane through SlashDirection. Nothing is kept
 * after the call; the pieces run on their own clocks, held back by their delays.
 */
#include "effects/classes/slash_hits.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "effects/basic/hit_recipes.h"
#include "effects/basic/spawn_pieces.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/fire_effects.h"
#include "effects/runtime/billboard_variants.h"
#include "effects/runtime/effect_device.h"
#include "effects/runtime/effect_sound.h"
#include "effects/runtime/effect_view.h"
#include "effects/runtime/lightning.h"

namespace effect_classes {

namespace {

namespace d3d = platform::d3d;

// What differs between the members of the family.
struct SlashLook {
    // The variants fill this struct by position, and the six colours share one type. Reordering or
    // inserting a field would shift the values without an error, so each initialiser must be
    // changed with it.
    uint32_t line, flash, sparks, wave_inner, wave_outer, rings;
    bool line_always;  // no test for FLT_MAX
    double line_delay, delay;
    // Sounds: each group's names, a name starting with '+' waits `delay`.
    const char* sounds[3];
    const char* extra_sounds[3];
    const char* ring_sounds[3];
};

// The slash angle in degrees made positive, mirrored, in radians.
float SlashRadians(float angle, float mirror) {
    // One turn is added at most, so angles are expected within ±360. For −30 the result is 330°,
    // and a negative mirror makes that 30°, about 0.524 radians.
    float a = angle;
    if (a < 0) a += 360;
    if (mirror < 0) a = 360 - a;
    return a * 0.017453292f;
}

void SlashLine(const Vec3& p, float e, float a, float radians, uint32_t colour, double delay) {
    const Vec3 v = SlashDirection(radians, e);
    for (int i = 0; i < 3; ++i) {
        // The streak starts a lengths of v before p and runs as far beyond it. With e = 2 and a =
        // 3, v is 3 long, so each of the three staggered copies crosses from 9 units before to 9
        // after in 0.2 s.
        BillboardDesc desc = spawn::Desc(p - v * a, 0.06f * e, 0.06f * e * a, colour);
        desc.rotation = radians;
        desc.uv[0] = 0.75f;
        auto line = spawn::AddBillboard("spark_ball", 0.2, desc, 5);
        if (!line) continue;
        Delay(*line, delay + 0.05 * i);
        spawn::PositionTo(*line, p + v * a, EaseLinear);
        spawn::SizeTo(*line, 0.4f * e, 2 * e * a, EaseLinear);
        spawn::Fade(*line, 0.1f, 0.7f);
        line->depth_test = false;
    }
}

void PlayThree(const char* const (&names)[3], double delay) {
    for (const char* name : names) {
        // Null marks an unused slot. The '+' is a marker and not part of the name, hence name + 1.
        if (!name) continue;
        if (*name == '+')
            PlayEffectSE(name + 1, 100, delay);
        else
            PlayEffectSE(name, 100, 0);
    }
}

// Steps 1 to 8 of the family; `middle` stands in for the lightning step when set.
template <class Middle>
void SlashFamily(const SlashLook& look, const Vec3& p, float e, float angle, float mirror, float a,
                 bool rings, bool extra, Middle middle) {
    // FLT_MAX stands for a hit without a direction and leaves out the streak. Looks with
    // line_always skip that test, so their callers must pass a real angle.
    if (look.line_always || angle != FLT_MAX)
        SlashLine(p, e, a, SlashRadians(angle, mirror), look.line, look.line_delay);
    const double d = look.delay;
    for (int i = 0; i < 2; ++i)
        if (auto wave = SpawnWaveCylinderNoDepth(p, look.wave_inner, look.wave_outer, 2 * e, 1.0f, 0.4))
            wave->time = -(d + 0.07 * i);
    for (int i = 0; i < 2; ++i) {
        auto flash = spawn::AddBillboard("hit1", 0.2, spawn::Desc(p, 0, 0, look.flash), 5);
        if (!flash) continue;
        Delay(*flash, d + 0.05 * i);
        spawn::SizeTo(*flash, 1.4f * e, 1.4f * e, EaseSqrt);
        spawn::Fade(*flash, 0.0f, 0.7f);
        flash->depth_test = false;
    }
    SpawnHitSparks3D(p, look.sparks, 0.1f, 0.7f * e, 1.0, d);
    // Gets the delay of the hit itself, after that of the streak; a callable is free to ignore it
    // and keep its own timing.
    middle(d);
    if (rings) {
        for (int i = 0; i < 2; ++i)
            if (auto ring = SpawnBillboard("circle_11", p, 0.4, 2.8f * e, look.rings, 5))
                Delay(*ring, d + 0.08 * i);
        if (auto ring = SpawnBillboard("circle_04", p, 0.4, 4 * e, 0x64FFFFFFu, 5)) Delay(*ring, d);
    }
    PlayThree(look.sounds, d);
    if (extra) PlayThree(look.extra_sounds, d);
    if (rings) PlayThree(look.ring_sounds, d);
}

}  // namespace

Vec3 SlashDirection(float radians, float scale) {
    // The frame carries z onto the viewing direction and y onto the camera's up, so angle 0 points
    // up the screen. It uses the camera at the time of the call, and the result is 1.5 × scale
    // long.
    const EffectCameraRecord camera = EffectDevice().Camera();
    Vec3 forward;
    d3d::Vec3Normalize(&forward, camera.at - camera.eye);
    d3d::Matrix frame;
    BuildAlignMatrix(&frame, {0, 0, 1}, {0, 1, 0}, forward, camera.up);
    Vec3 v;
    d3d::Vec3TransformNormal(&v, {std::sin(radians), std::cos(radians), 0}, frame);
    return v * (1.5f * scale);
}

void SpawnSlashHit(const Vec3& p, float e, float angle, float mirror, float a, float b, bool rings,
                   int32_t kind, double delay, bool extra) {
    const bool green = kind == 3;
    const uint32_t rim = green ? 0x6432C832u : 0x64969632u;
    const SlashLook look{green ? 0xC832D732u : 0xC8A0A032u,
                         green ? 0xC832D732u : 0xC8A0A032u,
                         green ? 0xC864FA14u : 0xC8FFD700u,
                         0x506464C8u,
                         rim,
                         rim,
                         false,
                         delay,
                         delay + 0.1,
                         {"ef909", "+ef060", "+ef061"},
                         {"ef933", "+ef063", "+ef064"},
                         {"ef082", "+ef703", "+ef704"}};
    SlashFamily(look, p, e, angle, mirror, a, rings, extra, [&](double d) {
        // The value of b only switches the lightning on; its size comes from e. The lead of 0.1
        // cancels the 0.1 added to the hit's delay, so the bolts may start with the streak.
        if (b > 0) SpawnRandomLightning(p, e, d, 0.1);
    });
}

void SpawnSlashHitBurst(const Vec3& p, float e) {
    // Both FLT_MAX values are placeholders: no streak is drawn, so neither the angle nor the
    // mirror is read. Any kind but 3 gives the yellow look.
    SpawnSlashHit(p, e, FLT_MAX, FLT_MAX, 3, 2 * e, true, 4, 0, true);
    const float k = 0.6f * e;
    for (int i = 0; i < 2; ++i) {
        SpawnBallBurst(p, 0xC8C86432u, k);
        SpawnRingFlash(p, 0xF0C83232u, k, 2, 1.4f, 0);
        SpawnHitSparksFlat(p, 0xF0C83232u, 1.2f * k, 12, 1.0f, 0.8, 0);
    }
    for (const char* name : {"sb005", "sb002", "sb006"}) PlayEffectSE(name, 100, 0);
}

void SpawnRandomLightning(const Vec3& p, float s, double delay, double lead) {
    for (int i = 0; i < 30; ++i) {
        const float run = U(0, 1) * 0.09999999f + 0.15f;
        const float jitter = (U(0, 1) * 0.1f + 0.1f) * s;
        const float width = (U(0, 1) * 0.04f + 0.04f) * s;
        // The angles are drawn in named variables and not inside the call, because C++ does not
        // fix the order in which arguments are evaluated, and the random sequence would depend on
        // it.
        const float e1 = UPrime() * kTwoPi, a1 = UPrime() * kTwoPi;
        const Vec3 end = p + DirectionFromAngles(a1, e1) * (2 * s);
        const float e2 = UPrime() * kTwoPi, a2 = UPrime() * kTwoPi;
        const Vec3 bend = DirectionFromAngles(a2, e2);
        // Pushes the bolt's midpoint aside by s ÷ 4 to s ÷ 3, so it bends instead of running
        // straight to its end 2 s away.
        const float m = s / 3 - U(0, 1) * s / 12;
        const Vec3 via = (p + end) * 0.5f + bend * m;
        auto bolt = CLightningRun::Create("thunder_04", p, 0.5f, via, end, width, jitter, 15, run);
        if (!bolt) continue;
        bolt->depth_test = false;
        // Spreads the thirty bolts over 0.3 s. The maximum keeps a lead longer than the delay from
        // starting a bolt part of the way through.
        bolt->time = -(0.3 * R01()) - std::max(0.0, delay - lead);
    }
}

void SpawnSlashHitSpiral(const Vec3& p, float e, float angle, float mirror, float a, float radius, bool rings,
                         bool variant, bool extra) {
    const uint32_t sparkle = variant ? 0xC86464C8u : 0xC8DC4669u;
    const SlashLook look{sparkle,
                         sparkle,
                         variant ? 0xC83264C8u : 0xC8C86432u,
                         variant ? 0x506464C8u : 0x50DC4669u,
                         variant ? 0x643250C8u : 0x64C85032u,
                         variant ? 0x643250C8u : 0x64C85032u,
                         true,
                         0,
                         0.1,
                         {"ef909", "+ef060", "+ef061"},
                         {"ef933", "+ef063", "+ef064"},
                         {"ef082", "+ef703", "+ef704"}};
    SlashFamily(look, p, e, angle, mirror, a, rings, extra, [&](double) {
        // The radius both enables the spiral and sets its reach. The small variant passes 0 and
        // goes without; the fixed 0.1 equals the delay of the look above.
        if (radius > 0) SpawnSmokeSpiral(p, sparkle, e, SlashRadians(angle, mirror), radius, 0.1);
    });
}

void SpawnSlashHitSpiralSmall(const Vec3& p, float e, float angle, float mirror) {
    SpawnSlashHitSpiral(p, e, angle, mirror, 1, 0, false, false, false);
}

void SpawnSlashHitSpiralMedium(const Vec3& p, float e, float angle, float mirror) {
    SpawnSlashHitSpiral(p, e, angle, mirror, 1.4f, 1.5f * e, false, false, true);
}

void SpawnSlashHitSpiralLarge(const Vec3& p, float e, float angle, float mirror) {
    SpawnSlashHitSpiral(p, e, angle, mirror, 3, 2 * e, true, false, true);
}

void SpawnSmokeSpiral(const Vec3& p, uint32_t colour, float e, float angle, float radius, double delay) {
    const Vec3 v = SlashDirection(angle, e);
    // The winding follows the cut: a slash pointing downward turns the arms one way, a level or
    // rising one the other.
    const float sign = v.y < 0 ? 1.0f : -1.0f;
    const EffectView& view = TheEffectView();
    d3d::Quaternion yaw, pitch, roll, both, q;
    d3d::QuaternionRotationAxis(&yaw, {0, 1, 0}, view.yaw);
    d3d::QuaternionRotationAxis(&pitch, view.right, view.pitch);
    d3d::QuaternionRotationAxis(&roll, view.forward, view.roll);
    // Combines the view's yaw, pitch and roll into one rotation, so the spiral lies in the plane
    // of the screen. Quaternion products do not commute, so the order has to stay.
    d3d::QuaternionMultiply(&both, yaw, pitch);
    d3d::QuaternionMultiply(&q, both, roll);
    d3d::Matrix turn;
    d3d::MatrixRotationQuaternion(&turn, q);
    for (int j = 0; j < 40; ++j) {
        const float f = static_cast<float>(j) / 40;
        for (int k = 0; k < 4; ++k) {
            // Four arms a quarter turn apart each sweep half a turn while moving outward. At j =
            // 20, f is 0.5: the puff sits 90° round at half the radius and waits 0.25 s beyond the
            // delay. The 160 puffs thus open from the centre.
            const float theta = sign * f * kPi + static_cast<float>(k) * kPi / 2;
            Vec3 arm;
            d3d::Vec3TransformNormal(&arm, {std::sin(theta), std::cos(theta), 0}, turn);
            auto puff = SpawnFireSmoke(p + arm * (f * radius), colour, 0.3, 0.3f * e, false, 0, 5, 5);
            if (puff) Delay(*puff, 0.5 * f + delay);
        }
    }
}

void SpawnSlashHitIce(const Vec3& p, float e, float angle, float mirror, float a, float shards, bool rings,
                      bool extra) {
    const SlashLook look{0xC85046F0u,
                         0xC85046F0u,
                         0xC85A5AE6u,
                         0x506464C8u,
                         0x643232C8u,
                         0x643232C8u,
                         true,
                         0,
                         0.1,
                         {"ef909", "ef376", nullptr},
                         {"ef933", "+ef095", nullptr},
                         {"ef082", "+ef703", "+ef806"}};
    SlashFamily(look, p, e, angle, mirror, a, rings, extra, [&](double) {
        // The shards take a delay of 0 and not the look's 0.1, so they set off with the streak and
        // the sounds that carry no '+'. The value of shards is only a switch.
        if (shards > 0) SpawnIceShardBurst(p, e, 0);
    });
}

void SpawnIceShardBurst(const Vec3& p, float s, double delay) {
    for (int i = 0; i < 12; ++i) {
        const float k = (0.15f + 0.15f * U(0, 1)) * s;
        const double life = 0.4 + 0.1 * R01();
        BillboardDesc desc = spawn::Desc(p, k, k, 0xC86464C8u);
        desc.rotation = U(0, 1) * kTwoPi;
        auto shard = spawn::AddBillboard("ice_01", life, desc, 5);
        if (!shard) continue;
        const float phi = UPrime() * kTwoPi;
        const float reach = (1.4f + 0.6999999f * U(0, 1)) * s;
        // Each shard waits up to 0.2 s more, so the burst crackles out instead of leaving as one
        // ring.
        Delay(*shard, delay + 0.2 * R01());
        // The directions lie in the world's x-y plane and are not turned to the camera, unlike the
        // slash streak.
        spawn::PositionTo(*shard, p + Vec3{std::sin(phi), std::cos(phi), 0} * reach, EaseSqrt);
        spawn::Fade(*shard, 0.1f, 0.7f);
        shard->depth_test = false;
    }
}

}  // namespace effect_classes
