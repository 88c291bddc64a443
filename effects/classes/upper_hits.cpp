/*
 * Spawns the flashes, streaks, smoke, bolts and sounds of upper hits. The request functions read
 * their values, create all pieces at once and spread them in time through their clocks; some build
 * on others, as the thunder hit ends with the blast and the volt hit begins with the smoke line.
 * The two emitter classes throw their opening burst in the constructor, then their Update lays a
 * trail of CTwinkleBom and sprays sparks early on. CTwinkleBom is an emitter as well, with two
 * flashes on its first Update and clouds of small lights late in its life.
 */
#include "effects/classes/upper_hits.h"

#include <algorithm>
#include <cmath>

#include "effects/basic/smoke_emitters.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/runtime/effect_sound.h"
#include "effects/runtime/lightning.h"
#include "effects/thunder/side_bolts.h"

namespace effect_classes {

namespace upper_hits_local {

// flash and bombs carry their alpha in the top byte. balls and sparks are plain RGB, because
// Fountain and UpperSpark give each piece a random alpha.
struct UpperColours {
    uint32_t flash, balls, bombs, sparks;
};
constexpr UpperColours kUpperOrdinary{0xC8643296u, 0x643296u, 0x80964B96u, 0x964B96u};
constexpr UpperColours kUpperWarm{0xC8C86432u, 0xC86432u, 0x80C84146u, 0xC84146u};
constexpr UpperColours kUpperBlue{0xC86464C8u, 0x6464C8u, 0x804641C8u, 0x4641C8u};

// The fountain of both upper hits: q scales radius (2q), ball size, reach and speed; the
// weaker hit drifts sideways and may throw its balls down.
void Fountain(const Vec3& p, uint32_t rgb, float q, double life_span, float drift_x, float up) {
    for (int i = 0; i < 24; ++i) {
        const float theta = U(0, 1) * kTwoPi;
        // The evenly drawn radius crowds the balls towards the middle of a disc of radius 2q.
        const float r = U(0, 1) * 2 * q;
        const float s = (0.35f * U(0, 1) + 0.15f) * q;
        // 140 to 254.
        const uint32_t alpha = 140 + xorshift128_next() % 115;
        const double life = 0.8 + life_span * R01();
        auto ball = spawn::AddBillboard(
            "ball_02", life,
            spawn::Desc(p + Vec3{r * std::cos(theta), 0, r * std::sin(theta)}, s, s, WithAlpha(rgb, alpha)),
            5);
        if (!ball) continue;
        const float pitch = U(0, 1) * kTwoPi;
        const float yaw = U(0, 1) * kTwoPi;
        const float k = 1.8f - 1.4f * U(0, 1);
        const float m = (U(0, 1) + 1) * q;
        const float v = 7 * U(0, 1) + 7;
        const Vec3 d = DirectionFromAngles(yaw, pitch);
        // The main vertical speed is 7 to 14 × q, with up = −1 turning it downwards; k × d.y only
        // scatters it by up to 1.8 × q. The sideways scatter grows with the square of q, since m
        // already contains it: at most 3.6 for q = 1, but 14.4 for q = 2.
        spawn::Ballistic(*ball, {(drift_x + k * d.x * m) * q, (up * v * q + k * d.y) * q, k * d.z * m * q},
                         {0, -15 * q, 0}, EaseLinear);
        spawn::Fade(*ball, 0, 0.7f);
    }
}

// One streak of the upper hits' spray: length factor c, slant 0.4 (or 0.39999998) per r².
void UpperSpark(const Vec3& p, uint32_t rgb, float length_scale, float slant, float turn,
                bool squared_double) {
    const double life = 0.4 + 0.09999999999999998 * R01();
    const float n = (0.99999988f * U(0, 1) + 1.6f) * 1.6f;
    const float r = U(0, 1);
    const float r2 = squared_double ? static_cast<float>(static_cast<double>(r) * r) : r * r;
    // r² sets both the length and the lean, so most streaks stay long and near the axis. With a
    // slant of 0.4, r = 0.5 gives 90 % of the length and a lean of 9°, while r = 1 gives 60 % and
    // 36°.
    const float length = (1 - slant * r2) * n * length_scale;
    const float width = (0.018f * U(0, 1) + 0.002f) * length;
    const uint32_t alpha = 160 + xorshift128_next() % 80;
    // The lowest random bit picks the side, 36° one way or the other.
    const float angle = (xorshift128_next() & 1u) != 0 ? -0.62831855f : 0.62831855f;
    const float rotation = turn + angle * r2;
    const float pivot = 0.5f * U(0, 1) + 2.7f;
    SpawnSparkStreak(p, WithAlpha(rgb, alpha), life, width, length, rotation, pivot);
}

void PlayAll(std::initializer_list<const char*> names, double delay = 0) {
    for (const char* name : names) PlayEffectSE(name, 100, delay);
}

void BlastSmoke(const Vec3& p, float power) {
    auto smoke = NewEffect<efEffect::CSmoke>(Vec3{p.x, p.y + 0.3f + power / 8, p.z}, 0.8f * power,
                                             0xA0F0F0F0u, nullptr, 0.012, 1.0f, 0.0f);
    // A positive clock starts the smoke 0.2 s into its life. It is the opposite of the negative
    // clocks that delay other pieces here.
    smoke->time = 0.2;
}

void Blast(const EffectRequest& request, bool smoke, float degrees) {
    const Vec3& p = request.position;
    const float a = request.angle(), power = request.power;
    const Vec3 q = p + Vec3{0, 0.3f, 0};
    SpawnWaveCylinder(q, 0x506464C8u, 0x64C85032u, 3 * power, 1.0f, 0.4);
    // A second, equal wave follows 0.07 s behind the first.
    if (auto second = SpawnWaveCylinder(q, 0x506464C8u, 0x64C85032u, 3 * power, 1.0f, 0.4))
        second->time = -0.07;
    if (smoke) BlastSmoke(p, power);
    // Degrees to radians, with the request's angle as a factor: a = 1 and 25 degrees give 0.436.
    // All twelve streaks share this rotation and so run parallel.
    const float rho = a * degrees * 0.017453292f;
    for (int i = 0; i < 12; ++i) {
        const double life = 0.4 + 0.09999999999999998 * R01();
        const float n = (0.99999988f * U(0, 1) + 1.6f) * 1.6f;
        const float f = 0.018f * U(0, 1) + 0.002f;
        const uint32_t alpha = 160 + xorshift128_next() % 80;
        const float theta = U(0, 1) * kTwoPi;
        const float c = 3 * U(0, 1);
        const float pivot = 0.5f * U(0, 1) + 2.7f;
        // The rotation also shortens the streak: for a = 1, the factor in brackets is about 0.83
        // at 25 degrees and 0.20 at 115.
        const float l = (1 - 0.39999998f * rho) * n * 0.35f * power;
        // The streaks are scattered over a level disc of radius 3, whose centre is shifted by 1.5
        // × a along x. Neither distance depends on the power.
        const Vec3 at{p.x + 1.5f * a + c * std::cos(theta), p.y + 0.3f, p.z + c * std::sin(theta)};
        if (auto streak = SpawnSparkStreak(at, WithAlpha(0xFFFFFFu, alpha), life, f * l, l, rho, pivot))
            Delay(*streak, 0.2 * R01());
    }
    PlayAll({"ef061", "ef933"});
}

}  // namespace upper_hits_local

void SpawnUpperFountain(const Vec3& p, uint32_t rgb, float b) {
    // Halves b, so the balls start within a radius of b. They live 0.8 to 1.2 s and have no drift.
    upper_hits_local::Fountain(p, rgb, b / 2, 0.3999999999999999, 0, 1);
}

void SpawnUpperHitBlast(const EffectRequest& request) {
    upper_hits_local::Blast(request, true, 25);
}

void SpawnUpperHitBlastWide(const EffectRequest& request) {
    // The wide form leans the streaks much further and leaves the smoke out.
    upper_hits_local::Blast(request, false, 115);
}

void SpawnUpperHitThunder(const EffectRequest& request) {
    const Vec3& p = request.position;
    const float a = request.angle(), power = request.power, v = request.param1;
    // param2 delays the flash and the bolts. The sounds and the blast at the end do not use it and
    // start at once.
    const double d = request.param2;
    const Vec3 q{p.x + a * power, p.y, p.z - 1};
    SpawnShineFlash(q, 0xC86432u, 0x00C83232u, 1.5f * power, 0.5, d);
    // Truncated: a power of 5 gives 7 segments.
    const auto fan_segments = static_cast<int32_t>(1.5f * power);
    for (int i = 1; i <= 4; ++i) {
        // Steps of 22.5°, from 22.5° to 90° off the vertical, mirrored by sigma: eight bolts in
        // all.
        const float phi = static_cast<float>(i) * 0.3926991f;
        for (const float sigma : {-1.0f, 1.0f}) {
            const float m = 4 + 2 * U(0, 1);
            // The added 0.7 makes even the bolts at 90° climb, by 0.7 × m. The reach of 4 to 6
            // units does not scale with the power.
            const Vec3 e = q + Vec3{sigma * std::sin(phi) * m, (std::cos(phi) + 0.7f) * m, 0};
            const Vec3 mid = q + (e - q) * 0.5f;
            auto bolt = CLightningRun::Create("thunder_04", q, 0.35f * power, mid, e, 0.1f * power,
                                              0.4f * power, fan_segments, 0.3);
            if (!bolt) continue;
            bolt->tapered_ends = true;
            bolt->depth_test = false;
            bolt->time = -d;
        }
    }
    const Vec3 mid{q.x, p.y + v / 2, q.z}, top{q.x, p.y + v, q.z};
    // Three bolts run up the same column and the first is more than twice as strong in its power
    // factor. For a height of v = 20 each gets 10 segments and 0.4 as its last argument.
    for (int k = 0; k < 3; ++k) {
        auto bolt =
            CLightningRun::Create("thunder_04", q, v / 10, mid, top, (k == 0 ? 0.175f : 0.075f) * power,
                                  0.45f * power, static_cast<int32_t>(v) / 2, 0.02 * v);
        if (!bolt) continue;
        bolt->tapered_ends = true;
        bolt->time = -d;
    }
    upper_hits_local::PlayAll({"ef153", "ef931"});
    SpawnUpperHitBlast(request);
}

void SpawnBurstShards(const Vec3& p, float power, const char* texture, bool above_only) {
    for (int i = 0; i < 12; ++i) {
        const float s = (0.1f * U(0, 1) + 0.1f) * power;
        const double life = 0.4 + 0.09999999999999998 * R01();
        BillboardDesc desc = spawn::Desc(p, s, s, 0xC86464C8u);
        desc.rotation = U(0, 1) * kTwoPi;
        auto shard = spawn::AddBillboard(texture, life, desc, 5);
        if (!shard) continue;
        const float theta = U(0, 1) * kTwoPi;
        const float r = (0.40000004f * U(0, 1) + 0.8f) * power;
        const float lift = above_only ? 1.0f : 0.0f;
        // The shards fly out in the x–y plane at an unchanged z. With lift 1 the circle of targets
        // moves up by its own radius, so that its lowest point is p and no shard goes below it.
        spawn::PositionTo(*shard, p + Vec3{std::sin(theta), std::cos(theta) + lift, 0} * r, EaseSqrt);
        spawn::Fade(*shard, 0.1f, 0.7f);
        // Lets the shards show through whatever stands in front of them.
        shard->depth_test = false;
        Delay(*shard, 0.2 * R01());
    }
}

void SpawnUpperHitStones(const EffectRequest& request) {
    SpawnBurstShards(request.position, request.power, "stone_01", true);
    upper_hits_local::BlastSmoke(request.position, request.power);
    upper_hits_local::PlayAll({"ef060", "ef061", "ef803"});
}

void SpawnUpperHitSmokeLine(const EffectRequest& request) {
    const Vec3& p = request.position;
    const float a = request.angle(), power = request.power;
    const float v = 0.4f * request.param1;
    // Four puffs in a row, each further along and smaller. For param1 = 10 and a = 1, v is 4: they
    // stand 0, 2.4, 4.8 and 7.2 along x with sizes 2.8, 2.4, 2.0 and 1.6.
    for (int i = 0; i < 4; ++i) {
        const auto fi = static_cast<float>(i);
        auto smoke =
            NewEffect<efEffect::CSmoke>(Vec3{p.x + 0.6f * fi * v * a, p.y + 0.05f * fi * v - 2, p.z},
                                        (0.7f - 0.1f * fi) * v, 0xA0F0F0F0u, nullptr, 0.012, 1.0f, 0.0f);
        smoke->time = 0.2;
    }
    for (int i = 0; i < 12; ++i) {
        const double life = 0.3 + 0.04999999999999999 * R01();
        const float l = (0.99999988f * U(0, 1) + 1.6f) * 1.2f * 0.35f * power;
        const float width = (0.018f * U(0, 1) + 0.002f) * l;
        const uint32_t alpha = 160 + xorshift128_next() % 80;
        const float theta = U(0, 1) * kTwoPi;
        const float c = 3 * U(0, 1);
        const float pivot = 0.5f * U(0, 1) + 2.7f;
        // The streaks start on a disc across the x axis, in the y–z plane. Only a power above 4
        // moves it back: with a = 1, power 6 puts it 4 units behind p, and power 3 leaves it at p.
        const Vec3 at =
            p + Vec3{-2 * std::max(0.0f, power - 4) * a, c * std::sin(theta), c * std::cos(theta)};
        if (auto streak =
                SpawnSparkStreak(at, WithAlpha(0xFFFFFFu, alpha), life, width, l, a * 1.5707964f, pivot))
            Delay(*streak, 0.1 * R01());
    }
    upper_hits_local::PlayAll({"ef061", "ef933"});
}

std::shared_ptr<CEffect> SpawnUpperHitVolt(const EffectRequest& request) {
    const Vec3& p = request.position;
    const float a = request.angle(), power = request.power, v = request.param1;
    // Brings its own sounds, which is why none are played here.
    SpawnUpperHitSmokeLine(request);
    SpawnShineFlash(p, 0xC86432u, 0x00C83232u, 0.7f * power, 0.3, 0);
    // Four waves in all, at 0, 0.07, 0.15 and 0.22 s.
    for (int i = 0; i < 2; ++i) {
        for (const double delay : {0.15 * i, 0.07 + 0.15 * i})
            if (auto wave = SpawnWaveCylinderNoDepth(p, 0x50C86432u, 0x64C83232u, 1.3f * power, 1.0f, 0.4))
                wave->time = -delay;
    }
    // One bomb for every full 3 units of reach: v = 12 gives 4, at 0, 3, 6 and 9 units, set off
    // 0.04 s apart. Below 3 units n is 0 and the loop, with its division by n, does not run.
    const auto n = static_cast<int32_t>(v / 3);
    const float q = 0.2f * power;
    for (int32_t j = 0; j < n; ++j) {
        const float x = v * a * static_cast<float>(j) / static_cast<float>(n);
        const float y = U(0, 1) * q - q / 2;
        auto bomb = NewEffect<efEffect::CTwinkleBom>(p + Vec3{x, y, 0}, 0x80C86432u, 1.1f * q, 0.4, q);
        bomb->time = -0.04 * j;
    }
    // The volt alone is handed back; the other pieces play out without the caller.
    return NewEffect<efEffect::CLightningVolt>(Vec3{p.x, p.y, p.z - 1}, 0.25f * power, true, request.time, a,
                                               v);
}

void SpawnSpinningPillar(const EffectRequest& request) {
    const Vec3& p = request.position;
    const float power = request.power;
    const Vec3 q{p.x, p.y - power, p.z};
    for (int i = 0; i < 20; ++i) {
        const double life = 0.4 + 0.09999999999999998 * R01();
        // Later streaks are larger: the base grows by 0.05 with each one, from power to power +
        // 0.95.
        const float w = (0.20000005f * U(0, 1) + 0.9f) * (0.05f * static_cast<float>(i) + power);
        BillboardDesc desc = spawn::Desc(q, 0.5f * w, 0, 0xC86464C8u);
        desc.pivot[1] = -1;
        auto streak = spawn::AddBillboard("ball_02", life, desc, 5);
        if (!streak) continue;
        spawn::SizeTo(*streak, 1.25f * w, 5 * w, EaseLinear);
        // Odd and even streaks turn half a circle in opposite directions.
        spawn::RotationTo(*streak, i % 2 == 1 ? kPi : -kPi, EaseSqrt);
        spawn::Fade(*streak, 0.4f, 0.9f);
        streak->depth_test = false;
        // The last streak starts at 0.95 s and ends by 1.45 s, just within the 1.5 s of the two
        // glows.
        Delay(*streak, 0.05 * i);
    }
    for (const float c : {2.5f, 5.0f}) {
        auto glow = spawn::AddBillboard("ball_03", 1.5, spawn::Desc(p, 0, 0, 0xFF6464C8u), 5);
        if (!glow) continue;
        spawn::SizeTo(*glow, c * power, 2 * c * power, EaseSqrt);
        spawn::Fade(*glow, 0.1f, 0.8f);
        glow->depth_test = false;
    }
    upper_hits_local::PlayAll({"ef104"});
}

}  // namespace effect_classes

namespace efEffect {

namespace ec = effect_classes;

// The flash, smoke, fountain and sounds start during construction. A clock changed afterwards
// therefore shifts only what Update emits, the trail and the spray.
CUpperHitEx::CUpperHitEx(const ec::Vec3& at, float side_, float size_, bool rising_, bool warm_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      position(at),
      side(side_),
      size(size_),
      rising(rising_),
      warm(warm_) {
    const auto& colours = warm ? ec::upper_hits_local::kUpperWarm : ec::upper_hits_local::kUpperOrdinary;
    const float b = size;
    SpawnBillboardSoft("circle_11", position, 0.7, 3 * b, colours.flash, 5);
    if (rising) {
        auto smoke = NewEffect<CSmoke>(ec::Vec3{position.x, position.y + b / 8, position.z}, b, 0xA0F0F0F0u,
                                       nullptr, 0.012, 1.0f, 0.0f);
        smoke->time = 0.2;
    }
    // The rising hit throws its balls up and drifts less; the other throws them down, has the full
    // drift and makes no smoke.
    ec::upper_hits_local::Fountain(position, colours.balls, b / 4, 0.4, side * b * (rising ? 0.7f : 1.0f),
                                   rising ? 1.0f : -1.0f);
    ec::upper_hits_local::PlayAll({"ef073", "ef060", "ef061", "ef064", "ef933"});
}

bool CUpperHitEx::Update(double dt) {
    const auto& colours = warm ? ec::upper_hits_local::kUpperWarm : ec::upper_hits_local::kUpperOrdinary;
    // The clock at the start of this step, as time already includes dt.
    const double t0 = time - dt;
    const float b = size;
    for (int64_t n = ec::Ticks(time, dt, 0.05); n > 0; --n) {
        // u is the progress along the trail, which ends at 1. ticks counts the bombs laid so far
        // and is kept between updates, so it and the clock both carry u forward.
        const auto u = static_cast<float>(2 * (t0 + 0.05 * ticks));
        const float e = std::sqrt(u);
        const float g = rising ? 0.55f : 1.5f;
        // Sideways travel follows u and height its square root, which bends the trail: at u = 0.25
        // a quarter of the way across is done, but half of the climb or fall.
        const ec::Vec3 x{position.x + side * b * g * u, position.y + (rising ? 1.5f : -1.5f) * b * e,
                         position.z};
        // Shrinks from 0.75 × b at the start to 0.35 × b at the end.
        const float w = 0.75f * b + (0.35f * b - 0.75f * b) * u;
        NewEffect<CTwinkleBom>(x, colours.bombs, 1.1f * w, 0.4, w);
        // Tested after the spawn, so the trail closes with a bomb at or past its end. This update
        // then skips the spray.
        if (u >= 1) return false;
        ++ticks;
    }
    // Sprays about 25 streaks, one every 0.01 s, in steps that begin before 0.25 s.
    if (t0 < 0.25) {
        // Degrees to radians: the spray leans 20° to the hit's side when rising and 140°
        // otherwise.
        const float turn = side * (rising ? 20.0f : 140.0f) * ec::kPi / 180;
        for (int64_t n = ec::Ticks(time, dt, 0.01); n > 0; --n)
            ec::upper_hits_local::UpperSpark(position, colours.sparks, 0.35f * b, 0.4f, turn, false);
    }
    return true;
}

CUpperHitEx2::CUpperHitEx2(const ec::Vec3& at, bool blue_, float size_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd), position(at), size(size_), blue(blue_) {
    const auto& colours = blue ? ec::upper_hits_local::kUpperBlue : ec::upper_hits_local::kUpperWarm;
    const float b = size;
    SpawnBillboardSoft("circle_11", position, 0.7, 10 * b, colours.flash, 5);
    auto smoke = NewEffect<CSmoke>(ec::Vec3{position.x, position.y + b / 3, position.z}, 2 * b, 0xA0C8C8C8u,
                                   nullptr, 0.012, 1.0f, 0.0f);
    smoke->time = 0.2;
    // Passes b, which is halved inside, so for an equal b this fountain is twice the scale of the
    // one in CUpperHitEx.
    ec::SpawnUpperFountain(position, colours.balls, b);
    ec::upper_hits_local::PlayAll({"ef073", "ef060", "ef061", "ef803", "ef064", "ef077"});
}

bool CUpperHitEx2::Update(double dt) {
    const auto& colours = blue ? ec::upper_hits_local::kUpperBlue : ec::upper_hits_local::kUpperWarm;
    const double t0 = time - dt;
    const float b = size;
    for (int64_t n = ec::Ticks(time, dt, 0.05); n > 0; --n) {
        const auto u = static_cast<float>(2 * (t0 + 0.05 * ticks));
        // The trail goes straight up to 3 × b at an even pace, without the bend of CUpperHitEx.
        const ec::Vec3 x{position.x, position.y + 3 * b * u, position.z};
        const float w = 1.5f * b + (0.7f * b - 1.5f * b) * u;
        NewEffect<CTwinkleBom>(x, colours.bombs, 1.1f * w, 0.4, w);
        // As in CUpperHitEx, the closing bomb is laid before the effect ends.
        if (u >= 1) return false;
        ++ticks;
    }
    // The same short spray with twice the length factor and no turn, so it fans evenly to both
    // sides of its axis.
    if (t0 < 0.25)
        for (int64_t n = ec::Ticks(time, dt, 0.01); n > 0; --n)
            ec::upper_hits_local::UpperSpark(position, colours.sparks, 0.7f * b, 0.39999998f, 0, true);
    return true;
}

// Spawns nothing here, so a caller can still set the clock before the first Update, as the volt
// hit does with −0.04 × j. The spread comes before the life and the size in the arguments.
CTwinkleBom::CTwinkleBom(const ec::Vec3& at, uint32_t colour_, float spread_, double life_, float size_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      life(life_),
      position(at),
      size(size_),
      colour(colour_),
      spread(spread_) {}

bool CTwinkleBom::Update(double dt) {
    const float w = size;
    // The first Update makes the flashes and nothing else, whatever its step.
    if (!started) {
        // The two flashes; the clock has not moved yet.
        started = true;
        for (int i = 0; i < 2; ++i) {
            BillboardDesc desc = spawn::Desc(position, w / 2, w / 2, colour);
            desc.rotation = ec::U(0, 1) * ec::kTwoPi;
            auto flash = spawn::AddBillboard("explo_00", life, desc, 5);
            if (!flash) continue;
            spawn::SizeTo(*flash, w, w, EaseSqrt);
            spawn::Fade(*flash, 0.2f, 0.7f);
            flash->depth_test = false;
        }
        return true;
    }
    const double period = 0.15000000596046448 * life;
    // For a life of 0.4 s the lights begin at 0.24 s and come every 0.06 s, 20 at a time. The
    // second test keeps a life of 0 from giving Ticks an empty period.
    if (time >= 0.6 * life && period > 0) {
        for (int64_t n = ec::Ticks(time, dt, period); n > 0; --n) {
            for (int i = 0; i < 20; ++i) {
                const float pitch = ec::U(0, 1) * ec::kTwoPi;
                const float yaw = ec::U(0, 1) * ec::kTwoPi;
                // The square root favours larger distances, so the lights gather towards the rim
                // of the cloud.
                const float rho = std::sqrt(ec::U(0, 1)) * spread;
                const float s = (0.35f * ec::U(0, 1) + 0.05f) * w;
                const ec::Vec3 d = DirectionFromAngles(yaw, pitch);
                auto twinkle = spawn::AddBillboard(
                    "ball_02", 0.6 * life, spawn::Desc(position + d * (0.5f * rho), s / 2, s / 2, colour), 5);
                if (!twinkle) continue;
                // Each light drifts outwards along its own direction, from 0.5 to 0.9 of its
                // distance, while it doubles in size.
                spawn::PositionTo(*twinkle, position + d * (0.9f * rho), EaseLinear);
                spawn::SizeTo(*twinkle, s, s, EaseSqrt);
                spawn::Fade(*twinkle, 0.1f, 0.7f);
                twinkle->depth_test = false;
            }
        }
    }
    // Ends at nine tenths of the life, 0.36 s for 0.4 s. Lights already spawned have their own
    // life of 0.6 × life and outlast the emitter.
    return time < 0.8999999761581421 * life;
}

}  // namespace efEffect
