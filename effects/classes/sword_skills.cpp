/*
 * Assembles sword and spin attacks from rings, cones, smoke, sparks, lightning and sounds. The
 * free recipes start the long-running parts as effect objects and add single pieces beside them;
 * constructors place what appears at once, and Update adds the rest on time beats until it returns
 * false. Positions passed by pointer are copied on construction and must not be null. Setting a
 * piece's `time` below zero holds it back, and above zero starts it partway through. Sizes mostly
 * derive from one scale argument, so a changed factor shifts the balance between the parts.
 */
#include "effects/classes/sword_skills.h"

#include <algorithm>
#include <cmath>

#include "effects/basic/hit_recipes.h"
#include "effects/basic/smoke_emitters.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/fire_effects.h"
#include "effects/classes/fire_storm.h"
#include "effects/classes/impact_hits.h"
#include "effects/classes/model_pieces.h"
#include "effects/classes/skill_hits.h"
#include "effects/dispatch/dispatch_blocks.h"
#include "effects/runtime/effect_view.h"
#include "effects/runtime/lightning.h"

namespace effect_classes {

namespace sword_skills_local {

// The ring pulse, the rotate attack and the sounds that open the fifth sword skill and
// its thunder form.
void OpenSwordSkill(const Vec3& p, float z, uint32_t ring, uint32_t spark, uint32_t cone) {
    dispatch::RingPulse(p, ring, 2 * z, true);
    // The spark colour is passed twice, as it also serves for the closing hit.
    NewEffect<efEffect::CRotateAttack>(z / 3, z, &p, spark, cone, spark, 1.3);
}

void SwordSkillSounds() {
    PlayEach({"ef060", "ef073", "ef704", "ef810"});
    PlayEach({"ef810"}, 0.3);
    PlayEach({"ef810"}, 0.6);
}

}  // namespace sword_skills_local

namespace ss = sword_skills_local;

// Makes a cone standing on its narrow end: the radius is `r` at the top and a tenth of it at the
// bottom. `angle` is the whole turn in radians over the life, and its sign sets the direction.
// Returns null when no model could be made.
std::shared_ptr<CEffectModel> SpawnSpinCone(const Vec3& p, uint32_t colour, float r, float h, float angle,
                                            double life) {
    CylinderCard card;
    card.life = life;
    card.position = p;
    card.scale = {r, h, r};
    card.colour_a = card.colour_b = colour;
    card.uv[2] = 3;
    card.slices = 12;
    card.top_radius = 1;
    card.bottom_radius = 0.1f;
    card.texture = "effect09";
    auto cone = NewCylinderModel(card);
    if (!cone) return nullptr;
    // Takes the alpha from the colour's top byte, so one end of the cone is transparent and the
    // other has the colour's own: 0xC8C84132 gives 0 and 200.
    SetModelStartAlphas(*cone, 0, colour >> 24);
    cone->SetChannel(CEffectModel::kRotation, TweenScalarLerp, EaseLinear, &angle, nullptr);
    ModelFade(*cone, 0.1f, 0.9f);
    return cone;
}

void SpawnRotateAttack(const Vec3& p, float s) {
    dispatch::RingPulse(p, 0x64C86432u, 2 * s, true);
    NewEffect<efEffect::CRotateAttack>(s / 3, s, &p, 0xC8C83232u, 0xC8C84132u, 0xC8C83232u, 1.3);
    PlayEach({"ef060", "ef073", "ef704", "ef810"});
    PlayEach({"ef810"}, 0.3);
}

void SpawnRotateAttackDouble(const Vec3& p, float s) {
    SpawnRotateAttack(p, s);
    // Adds a larger attack around the first one, at 0.7 of `s` against a third: with s = 3 the
    // sizes are 2.1 and 1. The sound at 0.6 s continues the ones at 0 and 0.3 s that
    // `SpawnRotateAttack` has queued.
    NewEffect<efEffect::CRotateAttack>(0.7f * s, 1.5f * s, &p, 0xC8C83232u, 0xC8C84132u, 0xC8C83232u, 1.3);
    PlayEach({"ef810"}, 0.6);
    PlayEach({"ef933"});
}

void SpawnRotateBlow(const Vec3& p, float s) {
    dispatch::RingPulse(p, 0x646464C8u, 3.75f * s, true);
    // Variant 1 selects the blue colours, and a duration of 0.9 makes the emitter stop at 0.6 s.
    NewEffect<efEffect::CRotateBlow>(s / 3, s, &p, uint8_t{1}, 0.9);
    PlayEach({"ef909", "ef933", "ef044", "ef703", "ef061", "ef810"});
    PlayEach({"ef810"}, 0.3);
}

void SpawnSwordSkill05(const Vec3& p, float z) {
    ss::OpenSwordSkill(p, z, 0x64C86432u, 0xC8C83232u, 0xC8C84132u);
    NewEffect<efEffect::CSwordSkill05>(p, z);
    // Waves follow each other 0.2 s apart. The sixth waits 1 s and, with its life of 0.5 s, is
    // gone at 1.5 s.
    for (int i = 0; i < 6; ++i)
        if (auto wave = SpawnWaveCylinder(p, 0x64969632u, 0x64C83232u, 4 * z, 1.0f, 0.5))
            wave->time = -0.2 * i;
    ss::SwordSkillSounds();
    PlayEach({"ef933", "ef063", "ef064", "ef072"});
}

void SpawnSwordSkillSmoke(const Vec3& p, float z) {
    SpawnSkillHit10Burst(p, z, 0);
    // Two equal smokes on the same spot make the cloud denser; starting 0.2 s in skips its thin
    // beginning.
    for (int i = 0; i < 2; ++i)
        NewEffect<efEffect::CSmoke>(p + Vec3{0, z / 8, 0}, z, 0x50F0F0F0u, nullptr, 0.012, 1.0f, 0.0f)->time =
            0.2;
}

void SpawnThunderSwordSkill(const Vec3& p, float z) {
    ss::OpenSwordSkill(p, z, 0x646464C8u, 0xC83232C8u, 0xC83241C8u);
    CThunderBall::Create(p, 0.9f * z, 0.7f, true, 1.5);
    for (int i = 0; i < 30; ++i) {
        const double life = U(0, 1) * 0.15 + 0.2;
        const float jitter = (U(0, 1) * 0.1f + 0.1f) * z;
        const float width = (U(0, 1) * 0.03f + 0.03f) * z;
        // C++ leaves the order in which arguments are evaluated open. Drawing `e` first fixes
        // which random number becomes which angle; two draws inside one call could swap between
        // compilers.
        float e = U(0, kTwoPi);
        const Vec3 end = p + DirectionFromAngles(U(0, kTwoPi), e) * (2 * z);
        e = U(0, kTwoPi);
        const Vec3 bend_dir = DirectionFromAngles(U(0, kTwoPi), e);
        // The bend lies between z/4 and z/3 from the midpoint of the bolt, written as a range
        // running downwards: for z = 12 it goes from 4 to 3.
        const float r = z / 3 + U(0, 1) * (z / 4 - z / 3);
        const Vec3 bend = (p + end) * 0.5f + bend_dir * r;
        auto run = CLightningRun::Create("thunder_00", p, 0.4f, bend, end, width, jitter, 20, life);
        if (!run) continue;
        run->depth_test = false;
        // Spreads the starts over 0.8 s. With lives of up to 0.35 s, the last bolt is gone by 1.15
        // s.
        run->time = -R01() * 0.8;
    }
    ss::SwordSkillSounds();
    PlayEach({"ef933", "ef153", "ef930b"});
}

// Lines up three hit bursts on the ground plane, relative to where the view looks, shrinking and
// starting later along the line. For z = 2 the sizes are 2.2, 1.6 and 1.2, spaced 1.2 apart. The
// result is the delay of the middle burst at `p`, for callers that time further pieces to it.
double SpawnHitBurstLine(const Vec3& p, uint32_t c, float z, float a, uint32_t c2) {
    Vec3 v = TheEffectView().forward;
    // Dropping the vertical part keeps the line level however the camera is tilted; the vector has
    // to be normalised again before it can serve as a direction.
    v.y = 0;
    platform::d3d::Vec3Normalize(&v, v);
    const platform::d3d::Matrix m = RotationBetween({0, 0, 1}, v);
    Vec3 l;
    platform::d3d::Vec3TransformNormal(&l, {std::sin(a - 1.2566371f), 0, std::cos(a - 1.2566371f)}, m);
    SpawnHitBurst(p - l * (0.6f * z), c, 1.1f * z, a, c2, 1.0f, true, 0);
    SpawnHitBurst(p, c, 0.8f * z, a, c2, 1.0f, true, 0.025);
    SpawnHitBurst(p + l * (0.6f * z), c, 0.6f * z, a, c2, 1.0f, true, 0.05);
    return 0.025;
}

void SpawnSmokeWhirlStrike(const Vec3& p, float z, float a) {
    const EffectView& view = TheEffectView();
    platform::d3d::Matrix q;
    // Takes the view's rotation at this moment, so the whirl faces the camera when it is made. It
    // does not turn with the camera later.
    platform::d3d::MatrixRotationYawPitchRoll(&q, view.yaw, view.pitch, view.roll);
    // The side the strike goes to decides which way the whirl winds.
    const float sigma = std::cos(a) < 0 ? 1.0f : -1.0f;
    // Forty steps on four arms a quarter turn apart make 160 puffs. Along an arm the distance, the
    // angle and the delay grow together, so the spiral unrolls outwards: step 20 lies at distance
    // `z`, a quarter turn on, after 0.35 s.
    for (int i = 0; i < 40; ++i) {
        const float f = static_cast<float>(i) / 40;
        const float reach = 2 * z * f;
        const double delay = 0.5 * f + 0.1;
        const float phi0 = kPi * f * sigma;
        for (int j = 0; j < 4; ++j) {
            const float phi = static_cast<float>(j) * kPi / 2 + phi0;
            Vec3 v;
            platform::d3d::Vec3TransformNormal(&v, {std::sin(phi), std::cos(phi), 0}, q);
            SpawnFireSmoke(p + v * reach, 0xC8C85032u, 0.3, 0.3f * z, false, -delay, 5, 5);
        }
    }
    SpawnHitBurstLine(p, 0x8CC85032u, z, a, 0xC8C85032u);
    // The delay of 0.025 here and in the next call equals what `SpawnHitBurstLine` returns, but is
    // written out. If the timing there changes, these two must follow.
    SpawnBallBurst3D(p, 0x8CC86432u, 0.15f, 1.1f * z, 8, 0.6, 0.025);
    SpawnHitSparks(p, 0xF0C83232u, 1.2f * z, 12, 0.5f, 0.8, 0.025);
    PlayEach({"sb020", "sb023", "ef063", "ef064"});
}

}  // namespace effect_classes

namespace efEffect {

namespace ec = effect_classes;
using ec::Vec3;

CSwordSkill::CSwordSkill(float a, float b, const Vec3* p, float theta, bool lightning_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      position(*p),
      reach(a),
      height(b),
      heading(theta),
      lightning(lightning_) {
    ec::PlayEach({"ef908", "ef933", "ef060"});
}

// The slash is centred `reach` ahead of the position and laid along the heading. Its length comes
// from `reach - 2`, so a reach of 5 gives 3 and the reach has to exceed 2.
bool CSwordSkill::Update(double dt) {
    const float a = reach, b = height, theta = heading;
    const Vec3 along{std::sin(theta), 0, std::cos(theta)};
    const Vec3 q = position + along * a;
    const float e = a - 2;
    // The counter limits the layers to three, even when a long update covers more beats. A layer
    // counts whether or not its pieces were accepted.
    for (int64_t k = 0, n = ec::Ticks(time, dt, 0.1); k < n && count < 3; ++k) {
        ec::CylinderCard card;
        card.life = 0.4;
        card.position = q;
        card.scale = {1, 0.1f * a, e};
        card.rotation = theta;
        card.colour_a = card.colour_b = 0x786464C8u;
        card.uv[2] = 3;
        card.slices = 12;
        card.top_radius = 1.5f;
        card.bottom_radius = 1;
        card.texture = "effect09";
        if (auto fan = ec::NewCylinderModel(card)) {
            ec::SetModelStartAlphas(*fan, 0, 0x78);
            // The fan narrows to a tenth of its width while its height goes from a tenth of the
            // reach towards `b`.
            ec::ModelScaleTo(*fan, {0.1f, b, e}, EaseSineArch);
            ec::ModelFade(*fan, 0.2f, 0.8f);
            const float scroll[4] = {0.5f, 0, 0.5f, 0};
            fan->SetChannel(CEffectModel::kUv, TweenVec4Velocity, EaseLinear, scroll, nullptr);
        }
        BillboardDesc glow_desc = spawn::Desc(q, 1.5f, 1.5f * e, 0x786464C8u);
        glow_desc.rotation = theta;
        if (auto glow = spawn::AddPrimitive("ball_02", 0.4, glow_desc, 5)) spawn::Fade(*glow, 0.2f, 0.8f);
        BillboardDesc ring_desc = spawn::Desc(q, 0, e, 0x786464C8u);
        ring_desc.rotation = theta;
        if (auto ring = spawn::AddPrimitive("circle_11", 0.4, ring_desc, 5)) {
            spawn::SizeTo(*ring, 1.4f, 1.2f * e, EaseSqrt);
            spawn::Fade(*ring, 0, 0.8f);
        }
        ++count;
    }
    // Streaks from 0.1 s on: the ticks counted from there.
    if (time >= 0.1)
        for (int64_t k = 0, n = ec::TicksBetween(std::max(time - dt, 0.1), time, 0.02); k < n; ++k) {
            const double life = 0.2 + 0.1 * ec::R01();
            const float w = b / 2.5f * (0.02f + 0.04f * ec::U(0, 1));
            const float h = b / 2.5f * (0.4f + 0.4f * ec::U(0, 1));
            const float kk = (0.7f + 0.19999999f * ec::U(0, 1)) * a;
            // `g` picks a place on either side of the centre and is used for both ends of the
            // path. The end lies 1.2 times as far out, so streaks lean away from the middle as
            // they rise: g = 0.5 and kk = 4 go from 2 to 2.4.
            const float g = 2 * ec::U(0, 1) - 1;
            const Vec3 s = q + along * (g * kk);
            auto streak = spawn::AddPrimitive("effect06", life, spawn::Desc(s, w, h, 0x646464C8u), 5);
            const float c = 0.6f + 0.29999995f * ec::U(0, 1);
            if (!streak) continue;
            const Vec3 end = q + along * (1.2f * g * kk) + Vec3{0, c * b, 0};
            spawn::PositionTo(*streak, end, EaseLinear);
            spawn::Fade(*streak, 0.2f, 0.8f);
            platform::d3d::Vec3Normalize(&streak->up, end - s);
            streak->align = true;
            streak->face_camera = true;
        }
    // Fires once. The bolts run from 0.3 to 1.7 of the reach, evenly about the centre of the
    // slash, and differ in how high their middle is lifted.
    if (lightning && ec::Passes(time, dt, 0.1)) {
        const Vec3 from = position + along * (0.3f * a);
        const Vec3 to = position + along * (1.7f * a);
        for (const float lift : {0.3f, 0.6f, 0.9f}) {
            auto bolt = NewEffect<::CLightningVolt>(from, (from + to) * 0.5f + Vec3{0, lift * b, 0}, to,
                                                    0.1f * a, 0.4f * a, 0, 0.5);
            bolt->tapered_ends = true;
        }
        ec::PlayEach({"ef153", "ef931"});
    }
    return time < 0.6;
}

CRotateAttack::CRotateAttack(float s, float h, const Vec3* p, uint32_t spark, uint32_t cone, uint32_t hit,
                             double t)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      duration(t),
      position(*p),
      size(s),
      spark_colour(spark) {
    // The angle amounts to two turns a second: 1.3 s gives about 16.3 radians, or 2.6 turns. The
    // cones get opposite signs and swapped proportions, one wide and low, the other narrow and
    // tall.
    const auto turns = static_cast<float>(4 * ec::kPi * t);
    ec::SpawnSpinCone(position, cone, s, 1.5f * s, turns, t);
    ec::SpawnSpinCone(position, cone, 1.5f * s, s, -turns, t);
    // The hit is given `t - 0.3`, the same moment at which Update stops the sparks. Both must
    // change together, or the sparks would overrun the hit or leave a gap before it.
    NewEffect<CRotateHit>(position, hit, t - 0.3, h);
}

bool CRotateAttack::Update(double dt) {
    for (int64_t k = 0, n = ec::Ticks(time, dt, 0.1); k < n; ++k)
        SpawnHitSparks3D(position, spark_colour, size / 50, 1.5f * size, 0.8, 0);
    return time < duration - 0.3;
}

CRotateBlow::CRotateBlow(float a, float b, const Vec3* p, uint8_t variant_, double t)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      duration(t),
      position(*p),
      size(a),
      height(b),
      variant(variant_) {
    const uint32_t c = variant == 1 ? 0xC83232C8u : 0xC8C83232u;
    ec::SpawnSpinningCylinders(position, c, b, 1.2f * b);
    const uint32_t wave_a = variant == 1 ? 0x644B4BDCu : 0x64DC4B4Bu;
    const uint32_t wave_b = variant == 1 ? 0x64644B96u : 0x64964B64u;
    // The second wave trails the first by 0.05 s, which gives a double edge.
    for (int j = 0; j < 2; ++j)
        if (auto wave = SpawnWaveCylinder(position + Vec3{0, 0.1f, 0}, wave_a, wave_b, 8 * a, 0.3f, 0.5))
            wave->time = -0.05 * j;
    NewEffect<CSmoke>(position + Vec3{0, 0.8f * a, 0}, 4 * a, 0x50DCDCDCu, nullptr, 0.012, 1.0f, 0.0f)->time =
        0.2;
}

bool CRotateBlow::Update(double dt) {
    const double t0 = time - dt;
    const float a = size, b = height;
    const Vec3 up{0, 1, 0};
    for (int64_t k = 0, n = ec::Ticks(time, dt, 0.025); k < n; ++k) {
        // Works out how far each beat is through the duration, so quads made in one long update
        // are stacked at rising heights instead of one. With duration 0.9, t0 = 0.3 and four
        // beats, `u` runs from 0.33 to 0.42. The clamp keeps the height within range.
        const auto u =
            static_cast<float>(std::clamp((t0 + 0.025 * static_cast<double>(k)) / duration, 0.0, 1.0));
        const uint32_t g = xorshift128_next();
        const double life = 0.35 + 0.15000000000000002 * ec::R01();
        const float z = (0.8f + 0.90000004f * ec::U(0, 1)) * b;
        const float rotation = ec::U(0, 1) * ec::kTwoPi;
        // Puts a random alpha of 100 to 149 in the top byte above white. It stays under 256, so
        // nothing overflows the colour.
        ec::SpawnWindQuad(rotation, (100 + g % 50) * 0x1000000u + 0xFFFFFFu, &up, life,
                          {position.x, position.y + 1 + 2 * b * u, position.z}, 1, z);
    }
    // Sparks belong to the first half of the duration; the wind goes on without them.
    if (t0 < duration / 2)
        for (int64_t k = 0, n = ec::Ticks(time, dt, 0.01); k < n; ++k) {
            const double life = 0.3 + 0.04999999999999999 * ec::R01();
            const float m = (1.6f + 0.9999999f * ec::U(0, 1)) * 1.6f;
            const float r = ec::U(0, 1);
            // Squaring favours small values, so long, nearly straight streaks are common.
            // Shortening and turn share `q`: r = 0.5 gives q = 0.25, a tenth off the length and a
            // turn of 0.157 to either side.
            const float q = r * r;
            const float length = (1 - 0.39999998f * q) * m * 0.7f * a;
            const float width = (0.002f + 0.018f * ec::U(0, 1)) * length;
            const uint32_t w = xorshift128_next();
            const uint32_t v = xorshift128_next();
            const float pivot = 2.7f + 0.5f * ec::U(0, 1);
            const uint32_t rgb = variant == 1 ? 0x4641C8u : 0xC84146u;
            const float turn = (v % 2 != 0 ? -0.62831855f : 0.62831855f) * q;
            SpawnSparkStreak(position, (160 + w % 80) * 0x1000000u + rgb, life, width, length, turn, pivot);
        }
    return time < duration - 0.3;
}

CSwordSkill04::CSwordSkill04(const Vec3& p, float z)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd), position(p), size(z) {
    ec::SpawnLightPillar(position, "beam_02", duration, 20 / z, z / 4, true, 0);
    ec::SpawnPillarGlows(position, 0xA0C85032u, duration, z, 1.2f, true, 0);
    ec::PlayEach({"ef909", "ef077", "ef933", "ef931", "ef803", "ef063", "ef064", "ef072"});
}

bool CSwordSkill04::Update(double dt) {
    const float z = size;
    for (int64_t k = 0, n = ec::Ticks(time, dt, 0.1); k < n; ++k) {
        ec::SpawnPillarRing(position, z, 0x78C85032u, true);
        // The sixth ring ends the effect before the smoke loop, so that last update makes no
        // smoke. Keep the rings first, or the ending changes.
        if (++tubes_made >= 6) return false;
    }
    for (int64_t k = 0, n = ec::Ticks(time, dt, 0.01); k < n; ++k) {
        const float q = (ec::U(0, 1) * 0.1f + 0.4f) * 0.8f * z;
        const float theta = ec::U(0, ec::kTwoPi);
        // Puffs keep at least half of `q` from the axis, leaving the middle of the column open.
        // For z = 5, `q` is 1.6 to 2 and the distance 0.8 to 2.
        const float rho = q / 2 + ec::U(0, 1) * q / 2;
        ec::SpawnSmokeColumnPuff(position + Vec3{rho * std::cos(theta), 0, rho * std::sin(theta)},
                                 0x64C83232u, 0.4, q / 3, 4 * z, 10);
    }
    return true;
}

CSwordSkill05::CSwordSkill05(const Vec3& p, float z)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      position(p),
      size(z),
      puff_size(0.2f * z) {}

bool CSwordSkill05::Update(double dt) {
    // More turns shorten the beat in proportion, so the number of puffs per turn stays the same
    // and a faster spiral does not thin out.
    const double period = 0.01 / static_cast<double>(turns);
    if (period > 0)
        for (int64_t k = 0, n = ec::Ticks(time, dt, period); k < n; ++k) {
            // Progress is counted in puffs made, not read from the clock, so spacing stays even
            // when updates are uneven. With two turns and a duration of 1, puff 50 has u = 0.25: a
            // radius of 0.625 of the size and half a turn.
            const auto u = static_cast<float>(puffs_made * period / duration);
            const float rho = (0.5f * u + 0.5f) * size;
            const float phi = ec::kTwoPi * turns * u;
            const Vec3 arm{rho * std::sin(phi), 0, rho * std::cos(phi)};
            // Mirroring the arm through the centre gives two spirals for one computed point.
            for (const Vec3& at : {position + arm, position - arm})
                ec::SpawnFireSmoke(at, 0xC8C85032u, 0.5, puff_size, false, 0, 5, 5);
            ++puffs_made;
        }
    return time < duration;
}

}  // namespace efEffect
