/*
 * Builds knife strikes out of short-lived billboards: rings, flashes, sparks, flying balls and
 * cuts that stretch into lines. The Spawn functions set up a whole strike in one call and spread
 * its pieces over time with delays or with a clock that starts below zero. Two effect classes that
 * draw nothing themselves add their billboards from Update. Helpers in knife_skills_local make the
 * shared pieces, and the variants choose colour, size, spacing and sounds. Creating a billboard
 * can yield null, so its settings are applied only after a check.
 */
#include "effects/classes/knife_skills.h"

#include <algorithm>
#include <cmath>

#include "effects/basic/explode_emitters.h"
#include "effects/basic/hit_recipes.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/runtime/effect_sound.h"

namespace ec = effect_classes;

namespace efEffect {

// The position is read through the pointer straight away, so p must not be null.
CKnifeSkill::CKnifeSkill(float l, const ec::Vec3* p, uint32_t c, float r, float w)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      position(*p),
      length(l),
      colour(c),
      rotation(r),
      width_factor(w) {}

// Emits one cut for each 0.04 s tick and returns false after the third. The count is kept between
// calls, so a long frame may emit several cuts at once but never goes past three.
bool CKnifeSkill::Update(double dt) {
    for (int64_t n = ec::Ticks(time, dt, 0.04); n > 0; --n) {
        // A cut starts with no width and a small height, then stretches to the full length while
        // its height shrinks to 0. For length 60 and width factor 0.7 the starting height is 60 /
        // 20 * 0.7 = 2.1.
        BillboardDesc desc = spawn::Desc(position, 0, length / 20 * width_factor, colour);
        desc.rotation = rotation;
        if (auto cut = spawn::AddBillboard("ball_03", 0.2, desc, 5)) {
            spawn::SizeTo(*cut, length, 0, EaseLinear);
            spawn::Fade(*cut, 0.1f, 0.7f);
            cut->depth_test = false;
        }
        // Counted even when no billboard could be made, so a failed cut still uses up one of the
        // three.
        if (++count >= 3) return false;
    }
    return true;
}

CKnifeSkill04::CKnifeSkill04(const ec::Vec3& p, float z)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd), position(p), size(z) {}

// Does all its work in the first call and returns false, so the time step is not needed. Any wait
// before the burst has to come from the starting clock, which SpawnKnifeSkill04 sets.
bool CKnifeSkill04::Update(double) {
    const ec::Vec3& q = position;
    const float z = size;
    for (int i = 0; i < 3; ++i)
        if (auto ring = SpawnBillboard("circle_11", q, 0.4, 2.2f * z, 0x50644BC8u, 5))
            ec::Delay(*ring, 0.05 * i);
    for (int i = 0; i < 2; ++i)
        if (auto ring = SpawnBillboard("circle_04", q, 0.4, 2.6f * z, 0x50FFFFFFu, 5))
            ec::Delay(*ring, 0.08 * i);
    ec::PlayEach({"ef909", "ef933", "ef044", "ef703"});
    SpawnBallSpray(q, 0xC8C86432u, z, 0);
    for (int i = 0; i < 3; ++i)
        if (auto ring = SpawnBillboard("circle_30", q, 0.3, 1.6f * z, 0x64C86496u, 5))
            ec::Delay(*ring, 0.05 * i);
    SpawnHitSparksFlat(q, 0x646464C8u, 1.4f * z, 24, 1.0f, 1.2, 0);
    for (int i = 0; i < 32; ++i) {
        const float e = ec::U(0, ec::kTwoPi);
        const float a = ec::U(0, ec::kTwoPi);
        const ec::Vec3 v = DirectionFromAngles(a, e);
        // The square root pushes the balls outwards: a draw of 0.25 already gives half of the
        // largest radius, 0.8 * z. With z = 1 that ball has r = 0.4 and flies from 0.2 to 0.36
        // from the centre.
        const float r = std::sqrt(ec::U(0, 1)) * z * 0.8f;
        // Ball sizes lie between 0.15 and 1.2 and don't scale with z; only the distance flown
        // does.
        const float k = ec::U(0, 1) * 1.05f + 0.15f;
        auto ball = spawn::AddBillboard("ball_02", 0.4,
                                        spawn::Desc(q + v * (0.5f * r), 0.5f * k, 0.5f * k, 0xC86464C8u), 5);
        if (!ball) continue;
        spawn::PositionTo(*ball, q + v * (0.9f * r), EaseLinear);
        spawn::SizeTo(*ball, k, k, EaseSqrt);
        spawn::Fade(*ball, 0.1f, 0.7f);
        ball->depth_test = false;
        // Each ball starts up to 0.2 s late, so the spray doesn't appear all in one frame.
        ball->time = EffectRandomRange(-0.2, 0);
    }
    return false;
}

}  // namespace efEffect

// Moves a point around the origin: start holds the first and last angle, and a holds the first and
// last radius, so a must point to two floats. Angle 0 gives (0, -radius). With angles from pi/2 to
// 5pi/2 and radius 0.5, the point goes from (0.5, 0) through (-0.5, 0) halfway and back.
bool TweenVec2Polar(float* out, const float* start, double time, double life, EaseFn ease, const float* a,
                    const float*) {
    // A life of 0 or less counts as finished, which also avoids dividing by zero.
    const float e = ease(life > 0 ? time / life : 1.0);
    const float angle = start[0] + (start[1] - start[0]) * e;
    const float radius = a[0] + (a[1] - a[0]) * e;
    out[0] = radius * std::sin(angle);
    out[1] = -radius * std::cos(angle);
    return true;
}

namespace effect_classes {

namespace knife_skills_local {

// Scales only the alpha byte and keeps the colour bits. The division comes first and drops the
// remainder: alpha 200 at 4/5 gives 160, but 199 gives 39 * 4 = 156. The numerator must not exceed
// the denominator, or the result could overflow the byte.
uint32_t AlphaParts(uint32_t c, uint32_t numerator, uint32_t denominator) {
    return numerator * ((c >> 24) / denominator) * 0x1000000u + (c & 0x00FFFFFFu);
}

// Strike flashes: two "hit1" 0.05 s apart after `delay`, growing to the size.
void StrikeFlashes(const Vec3& at, float size, uint32_t colour, double delay) {
    for (int k = 0; k < 2; ++k) {
        auto flash = spawn::AddBillboard("hit1", 0.2, spawn::Desc(at, 0, 0, colour), 5);
        // A flash that could not be made is skipped without stopping the other one.
        if (!flash) continue;
        spawn::SizeTo(*flash, size, size, EaseSqrt);
        spawn::Fade(*flash, 0, 0.7f);
        flash->depth_test = false;
        Delay(*flash, delay + 0.05 * k);
    }
}

// Steps 1 to 4 of the flurry: spray, rings, flat sparks and 32 balls; a ball waits
// `ball_delay` when given, else a random part of 0.2 s.
void FlurryPieces(const Vec3& p, uint32_t ball_colour, uint32_t spark_colour, float s, double delay,
                  bool random_ball_delay) {
    // Spray, rings and sparks use the delay whichever way the flag is set; only the balls can
    // ignore it.
    SpawnBallSpray(p, 0xC8C86432u, s, delay);
    for (int i = 0; i < 3; ++i)
        if (auto ring = SpawnBillboard("circle_30", p, 0.3, 1.6f * s, 0x64C86496u, 5))
            Delay(*ring, delay + 0.05 * i);
    SpawnHitSparksFlat(p, spark_colour, 1.4f * s, 24, 1.0f, 1.2, delay);
    for (int i = 0; i < 32; ++i) {
        const float e = UPrime() * kTwoPi;
        const float a = UPrime() * kTwoPi;
        const Vec3 d = DirectionFromAngles(a, e);
        const float r = std::sqrt(U(0, 1)) * 0.8f * s;
        const float k = 0.15f + 1.0500001f * U(0, 1);
        auto ball = spawn::AddBillboard("ball_02", 0.4,
                                        spawn::Desc(p + d * (0.5f * r), 0.5f * k, 0.5f * k, ball_colour), 5);
        if (!ball) continue;
        spawn::PositionTo(*ball, p + d * (0.9f * r), EaseLinear);
        spawn::SizeTo(*ball, k, k, EaseSqrt);
        spawn::Fade(*ball, 0.1f, 0.7f);
        // Both branches give a clock of zero or less, which holds the ball back. The random branch
        // leaves out the delay, which suits SpawnKnifeFlurry because it passes 0.
        ball->time = random_ball_delay ? EffectRandomRange(0, -0.2) : -delay;
        ball->depth_test = false;
    }
}

// The rings of the finisher and the cross: six pairs, then four wide ones.
void FinisherRings(const Vec3& p, float s) {
    // The two rings of a pair share one delay so that they open together; the last pair follows at
    // 0.25 s and the last wide ring at 0.24 s.
    for (int j = 0; j < 6; ++j) {
        if (auto ring = SpawnBillboard("circle_11", p, 0.4, 2.2f * s, 0x50644BC8u, 5)) Delay(*ring, 0.05 * j);
        if (auto ring = SpawnBillboard("circle_02", p, 0.4, 2.2f * s, 0x80808080u, 6)) Delay(*ring, 0.05 * j);
    }
    for (int i = 0; i < 4; ++i)
        if (auto ring = SpawnBillboard("circle_04", p, 0.4, 2.6f * s, 0x50FFFFFFu, 5)) Delay(*ring, 0.08 * i);
}

}  // namespace knife_skills_local

namespace ksl = knife_skills_local;

// Turns alpha 0xC8 into 0x64, and an odd value such as 0xFF into 0x7F.
uint32_t KnifeHalf(uint32_t c) {
    return ksl::AlphaParts(c, 1, 2);
}
uint32_t KnifeFourFifths(uint32_t c) {
    return ksl::AlphaParts(c, 4, 5);
}
uint32_t KnifeThreeFifths(uint32_t c) {
    return ksl::AlphaParts(c, 3, 5);
}

// All sizes derive from 0.8 * s, so s = 1 gives rings of 1.6 and a cut 6 long. One colour serves
// three strengths: alpha 0xC8 becomes 0x64 for rings, 0xA0 for flashes and 0x78 for the cuts.
void SpawnKnifeSlash(const Vec3& p, uint32_t c, float s) {
    const float k = 0.8f * s;
    for (int i = 0; i < 2; ++i)
        if (auto ring = SpawnBillboard("circle_11", p, 0.4, 2 * k, KnifeHalf(c), 5)) Delay(*ring, 0.05 * i);
    ksl::StrikeFlashes(p, 2 * k, KnifeFourFifths(c), 0);
    SpawnHitSparks3D(p, 0xC8C86432u, 0.1f, k, 1.0, 0);
    NewEffect<efEffect::CKnifeSkill>(7.5f * k, &p, KnifeThreeFifths(c), -0.1f, 1.0f);
    PlayEach({"ef908", "sb020"});
}

void SpawnKnifeSlashBlue(const Vec3& p, float s) {
    SpawnKnifeSlash(p, 0xC86464C8u, s);
}

// Plays no sound and adds no large rings, so that callers can repeat it and add their own, as
// SpawnKnifeFlurryHit and SpawnKnifeCross do.
void SpawnKnifeFlurry(const Vec3& p, uint32_t c, float s, float length, float rotation) {
    ksl::FlurryPieces(p, c, KnifeHalf(c), s, 0, true);
    NewEffect<efEffect::CKnifeSkill>(length, &p, KnifeThreeFifths(c), rotation, 1.0f);
}

void SpawnKnifeFlurryHit(const Vec3& p, uint32_t c, float s, float rotation) {
    for (int i = 0; i < 3; ++i)
        if (auto ring = SpawnBillboard("circle_11", p, 0.4, 2.2f * s, 0x50644BC8u, 5)) Delay(*ring, 0.05 * i);
    for (int i = 0; i < 2; ++i)
        if (auto ring = SpawnBillboard("circle_04", p, 0.4, 2.6f * s, 0x50FFFFFFu, 5)) Delay(*ring, 0.08 * i);
    PlayEach({"ef909", "ef933", "ef044", "ef703"});
    SpawnKnifeFlurry(p, c, s, 7.5f * s, rotation);
}

namespace knife_skills_local {
// Takes degrees and passes on radians. Only the sign of mirror matters: a negative one reflects
// the angle. For example, -30 becomes 330, and mirrored it becomes 30, or about 0.52 radians.
void Angled(const Vec3& p, float s, float angle, float mirror, uint32_t colour) {
    if (angle < 0) angle += 360;
    if (mirror < 0) angle = 360 - angle;
    SpawnKnifeFlurryHit(p, colour, s, angle * 0.017453292f);
}
}  // namespace knife_skills_local

void SpawnKnifeFlurryAngled(const Vec3& p, float s, float angle, float mirror) {
    ksl::Angled(p, s, angle, mirror, 0xC86464C8u);
}

void SpawnKnifeFlurryAngledFire(const Vec3& p, float s, float angle, float mirror) {
    ksl::Angled(p, s, angle, mirror, 0xDCC85032u);
}

// Uses the flurry pieces without a cut or sound. Passing false gives the balls the same delay as
// the rest, so the whole burst shifts together.
void SpawnKnifeBurst(const Vec3& p, float s, double delay) {
    ksl::FlurryPieces(p, 0xC86464C8u, 0x646464C8u, s, delay, false);
}

// The rings use the full size and the hit pieces only 0.6 of it. The hit pieces are made twice at
// the same place with no delay, so the two sets overlap.
void SpawnKnifeFinisher(const Vec3& p, float s) {
    ksl::FinisherRings(p, s);
    const float k = 0.6f * s;
    for (int i = 0; i < 2; ++i) {
        SpawnBallBurst(p, 0xC8C86432u, k);
        SpawnRingFlash(p, 0xF0C83232u, k, 2, 1.4f, 0);
        SpawnHitSparksFlat(p, 0xF0C83232u, 1.2f * k, 12, 1.0f, 0.8, 0);
    }
    PlayEach({"sb005", "sb001", "sb006", "ef933", "ef044", "ef703"});
}

void SpawnKnifeCross(const Vec3& p, float s) {
    ksl::FinisherRings(p, s);
    for (int i = 0; i < 2; ++i) SpawnKnifeFlurry(p, 0xC8643296u, s, 7.5f * s, -1.6707964f);
    PlayEach({"sb006", "ef908", "ef909", "ef933", "ef044", "ef703"});
}

// Both flurries share place, length and rotation, so their cuts coincide, while the balls draw new
// random directions each time.
void SpawnKnifeFlurryPair(const Vec3& p, uint32_t c, float s, float length, float rotation) {
    for (int i = 0; i < 2; ++i) SpawnKnifeFlurry(p, c, s, length, rotation);
}

// Sweeps an arc around p, then sets off a burst 0.8 * z away in the direction of angle a, in
// radians: a = 0 points along +z and a = pi/2 along +x.
void SpawnKnifeSkill04(const Vec3& p, float z, float a) {
    BillboardDesc desc = spawn::Desc(p, 0.3f * z, 0.3f * z, 0xC86464C8u);
    // These two slots hold the start and end angle of one full turn, not pivot coordinates;
    // TweenVec2Polar turns them into a point on a circle of radius 0.5.
    desc.pivot[0] = kPi / 2;
    desc.pivot[1] = 5 * kPi / 2;
    desc.rotation = a + kPi / 2;
    if (auto arc =
            spawn::AddPiece("wind_00", std::make_shared<CPrimitive>(desc, 5, false, Vec3{0, 1, 0}, 0.3))) {
        spawn::SizeTo(*arc, z, z, EaseLinear);
        // The picture turns one full circle the opposite way to the pivot's angle over the same
        // piece.
        spawn::RotationTo(*arc, a + kPi / 2 - kTwoPi, EaseLinear);
        const float radius[2] = {0.5f, 0.5f};
        arc->SetChannel(CBillboard::kPivot, TweenVec2Polar, EaseLinear, radius, nullptr);
        spawn::Fade(*arc, 0.1f, 0.7f);
        arc->depth_test = false;
    }
    auto burst = NewEffect<efEffect::CKnifeSkill04>(p + Vec3{std::sin(a), 0, std::cos(a)} * (0.8f * z), z);
    // Holds the burst back 0.15 s, so the arc is seen first.
    burst->time = -0.15;
    PlayEach({"ef907"});
}

// Creates all n strikes now and starts strike i at i * d seconds. Each lands at a random point on
// a circle of radius 1.4 * z, raised by 0.7 * z; with z = 8 that is 11.2 and 5.6. An n of 0 or
// less does nothing.
void SpawnKnifeSkill(const Vec3& p, int32_t n, float z, bool flat, uint32_t c, double d) {
    // Three quarters of the alpha, multiplied before dividing to lose less: 0xC8 gives 150, or
    // 0x96.
    const uint32_t faint = WithAlpha(c, 3 * (c >> 24) / 4);
    n = std::min(n, kMaxKnifeStrikes);
    for (int32_t i = 0; i < n; ++i) {
        const double b = i * d;
        const float theta = U(0, kTwoPi);
        const Vec3 q = p + Vec3{1.4f * z * std::cos(theta), 0.7f * z, 1.4f * z * std::sin(theta)};
        ksl::StrikeFlashes(q, 2 * z, c, b);
        SpawnHitSparks3D(q, 0xC8C86432u, 0.1f, z, 1.0, b);
        if (flat) SpawnHitSparksFlat(q, faint, 0.8f * z, 16, 0.7f, 0.8, b);
        const float rho = U(0, kTwoPi);
        // Flash, sparks, cut and sound of one strike must all use b, or they drift apart; the cut
        // gets it as a negative clock.
        NewEffect<efEffect::CKnifeSkill>(7.5f * z, &q, faint, rho, 0.7f)->time = -b;
        PlayEffectSE("ef908", 100, b);
    }
}

// Strikes one fixed spot instead of random points. A count or spacing of 0 or less falls back to 2
// strikes or 0.2 s, and the cap is applied after that.
void SpawnKnifeSkillRow(const Vec3& p, int32_t n, float z, double d) {
    if (n <= 0) n = 2;
    if (d <= 0) d = 0.2;
    n = std::min(n, kMaxKnifeStrikes);
    for (int32_t i = 0; i < n; ++i) {
        const double b = i * d;
        ksl::StrikeFlashes(p, 2 * z, 0xA06464C8u, b);
        SpawnHitSparks3D(p, 0xC8C86432u, 0.1f, z, 1.0, b);
        // Each cut is turned a quarter circle from the one before: 45, 135, 225 degrees and so on,
        // so neighbouring cuts cross at right angles.
        const float rho = static_cast<float>(i) * kPi / 2 + kPi / 4;
        NewEffect<efEffect::CKnifeSkill>(7.5f * z, &p, 0x786464C8u, rho, 0.7f)->time = -b;
        PlayEffectSE("ef908", 100, b);
    }
}

void SpawnKnifeSkillVolley16(const Vec3& p, float z) {
    SpawnKnifeSkill(p, 16, z, false, 0xA06464C8u, 0.03);
}

// Fills in defaults before the call, because SpawnKnifeSkill would draw nothing for a count of 0.
// With both defaults, 6 strikes 0.06 s apart, the last starts at 0.3 s.
void SpawnKnifeSkillVolley(const Vec3& p, int32_t n, float z, double d) {
    SpawnKnifeSkill(p, n <= 0 ? 6 : n, z, false, 0xA06464C8u, d <= 0 ? 0.06 : d);
}

// Differs from SpawnKnifeSkillVolley only in its defaults, 16 strikes 0.03 s apart, which match
// SpawnKnifeSkillVolley16.
void SpawnKnifeSkillVolleyFast(const Vec3& p, int32_t n, float z, double d) {
    SpawnKnifeSkill(p, n <= 0 ? 16 : n, z, false, 0xA06464C8u, d <= 0 ? 0.03 : d);
}

}  // namespace effect_classes
