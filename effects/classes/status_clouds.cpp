/*
 * Builds poison, smoke, web and wind effects out of short-lived sprites, in two ways. Free recipes
 * make their pieces at once and stagger them with delays, or start an emitter object. The emitters
 * spawn on fixed time beats in Update, where `time` already includes the current `dt`, and end by
 * returning false. A piece from the spawn helpers may come back null, so its random numbers are
 * drawn before the null test and their count does not depend on whether the piece was accepted.
 * Tweens, fades and delays are set after that test.
 */
#include "effects/classes/status_clouds.h"

#include <cmath>

#include "effects/basic/hit_recipes.h"
#include "effects/basic/smoke_emitters.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/basic/status_effects.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/sword_skills.h"
#include "effects/runtime/effect_sound.h"

namespace effect_classes {

namespace status_clouds_local {

// A smoke burst of CSmoke raised by a quarter of its size, started 0.4 s in.
void LateSmoke(const Vec3& p, float k, uint32_t colour) {
    NewEffect<efEffect::CSmoke>(p + Vec3{0, k / 4, 0}, k, colour, nullptr, 0.015, 1.0f, 0.0f)->time = 0.4;
}

// The fall height is fixed at 3 and `power` widens the circle: power 2 gives radius 3, and power 0
// still gives radius 1.
void Downer(const Vec3& p, float power, uint32_t colour) {
    NewEffect<efEffect::CDowner>(p, 3.0f, power + 1, colour);
}

}  // namespace status_clouds_local

namespace sc = status_clouds_local;

// `CBatPoison` takes a third of `power` as its scale, while its height of 0.6 does not grow with
// it.
void SpawnPoisonCloud(const Vec3& p, float power) {
    NewEffect<efEffect::CBatPoison>(p, power / 3, 0.6f, 0xA032C832u, 0x7832C832u, 5);
    PlayEach({"ef072", "ef807z"});
}

void SpawnPoisonCloudBurst(const Vec3& p, float power) {
    SpawnPoisonCloud(p, power);
    SpawnBallScatter(p, 0x7832C832u, 0.6f * power, 0);
    PlayEach({"ef098"});
}

void SpawnPoisonCloudStrong(const Vec3& p, float power) {
    // Flattens the range: power 2 becomes 3.2, 5 stays 5 and 10 becomes 8, so weak casts grow and
    // strong ones shrink. The cloud, the scatter and the late smoke are sized from this value, not
    // from `power`.
    const float k = 0.6f * power + 2;
    SpawnPoisonCloudBurst(p, k);
    sc::LateSmoke(p, k, 0xA032C832u);
    PlayEach({"ef098"});
}

void SpawnPoisonHit(const Vec3& p, float power) {
    const Vec3 h = p + Vec3{0, 1.4f * power, 0};
    // The returned delay is that of the middle burst of the line, the one centred on `h`. Passing
    // it on makes the balls and sparks break out together with that burst.
    const double delay = SpawnHitBurstLine(h, 0x8C64FA14u, 1.4f * power, 3.92699f, 0xC864FA14u);
    SpawnBallBurst3D(h, 0x8C32C832u, 0.15f, 1.54f * power, 8, 0.6, delay);
    SpawnHitSparks(h, 0xF0145014u, 1.68f * power, 12, 0.5f, 0.8, delay);
    PlayEach({"sb020", "sb023"});
    SpawnPoisonCloudStrong(p, power);
}

// Passing `n` as 0 is allowed and leaves just the smoke, which is how `CBatBlind` uses it; the
// loop is skipped, so the division by `n` is never reached.
void SpawnBubbleSmokeBurst(const Vec3& p, uint32_t colour, float power, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        const float a = kTwoPi * U(0, 1);
        // The square root spreads the bubbles evenly by area; a plain fraction would crowd them in
        // the middle. With n = 60, bubble 15 already sits at 4 × √0.25 = 2, half the full radius.
        const float r = 4 * std::sqrt(static_cast<float>(i) / static_cast<float>(n));
        const float y = 2.5f * U(0, 1);
        const Vec3 at = p + Vec3{r * std::cos(a), y, r * std::sin(a)} * (power / 3);
        const float w = (0.15f + 0.1f * U(0, 1)) * power / 3;
        auto bubble = spawn::AddPiece(
            "bubble_00", std::make_shared<CBBSprite>(1.0, spawn::Desc(at, w, w, colour), 5, BubbleSheet()));
        const float h = (1.5f + U(0, 1)) * power / 6;
        if (!bubble) continue;
        spawn::PositionTo(*bubble, at + Vec3{0, h, 0}, EaseLinear);
        spawn::Fade(*bubble, 0.1f, 0.7f);
        bubble->depth_test = false;
        Delay(*bubble, 0.02 * i);
    }
    SpawnSmokePuffPair(p, colour, power, nullptr, 0);
    // Smoke of different sizes is also raised by different amounts, which builds a column: power
    // 10 gives sizes 6, 8, 10 and 10 at heights 1.5, 2, 2.5 and 2.5.
    for (const float k : {0.6f * power, 0.8f * power, power, power}) sc::LateSmoke(p, k, colour);
}

void SpawnPoisonBubbleBurst(const Vec3& p, float power) {
    SpawnBubbleSmokeBurst(p, 0xA032C832u, power, 60);
    PlayEach({"ef072", "ef807z", "ef098", "ef077b"});
}

void SpawnBallScatter(const Vec3& p, uint32_t colour, float radius, double delay) {
    // Glows start at six tenths of the given alpha and `ColourTo` brings them up to the full
    // colour. Multiplying before dividing keeps the integer result precise: 0x78 is 120, which
    // gives 72.
    const uint32_t faint = WithAlpha(colour, (colour >> 24) * 6 / 10);
    float rgba[4];
    spawn::ToFloats(colour, rgba);
    for (int i = 0; i < 30; ++i) {
        const float a = kTwoPi * U(0, 1);
        // Without a square root here the glows gather towards the centre, unlike the bubbles
        // above.
        const float r = U(0, 1) * radius;
        const Vec3 at = p + Vec3{r * std::cos(a), 0, r * std::sin(a)};
        const float w = (0.2f + 0.2f * U(0, 1)) * radius;
        auto ball = spawn::AddBillboard("ball_02", 0.7, spawn::Desc(at, w, 2 * w, faint), 5);
        const float rise = radius * (6 + 1.5f * U(0, 1));
        if (!ball) continue;
        spawn::PositionTo(*ball, at + Vec3{0, rise, 0}, EaseSquare);
        spawn::SizeTo(*ball, 3 * w, 6 * w, EaseLinear);
        spawn::ColourTo(*ball, rgba, EaseLinear);
        spawn::Fade(*ball, 0.1f, 0.7f);
        Delay(*ball, delay + 0.01 * i);
    }
}

// `life` must be above zero, because the motion is divided by it. The caller may get null and must
// test for it before using the puff.
std::shared_ptr<CBillboard> SpawnSmokePuff(const Vec3& p, uint32_t colour, float k, float spread,
                                           int32_t layer, double life, double start_time) {
    const float w = (0.4f + 0.2f * U(0, 1)) * k;
    BillboardDesc desc = spawn::Desc(p, w, w, colour);
    desc.rotation = kTwoPi * U(0, 1);
    auto puff = spawn::AddBillboard("smoke_00", life, desc, layer);
    const float a = kTwoPi * U(0, 1);
    const float r = U(0, 1) * spread;
    const Vec3 o = Vec3{r * std::cos(a), 0, r * std::sin(a)} * k;
    // The sideways acceleration is 1.3 to 1.6 times the drift and points against it, so the puff
    // slows on its way out and is drawn back.
    const float g = -1.3f - 0.3f * U(0, 1);
    const float lift = (5 + 3 * U(0, 1)) * k;
    if (!puff) return nullptr;
    const auto l = static_cast<float>(life);
    // Velocity is divided by the life and acceleration by its square, so a longer life slows the
    // motion instead of lengthening the path: doubling the life halves the one and quarters the
    // other.
    spawn::Ballistic(*puff, {o.x / l, k / l, o.z / l}, {o.x * g / (l * l), lift / (l * l), o.z * g / (l * l)},
                     EaseLinear);
    spawn::SizeTo(*puff, 2.4f * w, 2.4f * w, EaseLinear);
    spawn::Fade(*puff, 0.2f, 0.6f);
    puff->depth_test = false;
    puff->time = start_time;
    return puff;
}

void SpawnDownerRed(const Vec3& p, float power) {
    sc::Downer(p, power, 0xC8C83232u);
}

void SpawnDownerOrange(const Vec3& p, float power) {
    sc::Downer(p, power, 0xC8C86432u);
}

// The sparkles do not move. They seem to sink because later ones are placed lower: the height
// factor is 0.8 to 1.2 for the first and about 0.12 to 0.52 for the last, which starts 0.78 s in.
void SpawnDownerSparkle(const Vec3& p, float power) {
    for (int i = 0; i < 40; ++i) {
        const float f = static_cast<float>(i) / 40;
        const float a = kTwoPi * U(0, 1);
        const float rho = 1.3f * power * std::sqrt(U(0, 1));
        const float k = 3.2f + 0.8f * U(0, 1);
        const float y = (0.8f - 0.7f * f + 0.4f * U(0, 1)) * k * power;
        const float w = (0.15f + 0.15f * U(0, 1)) * power;
        BillboardDesc desc =
            spawn::Desc(p + Vec3{rho * std::cos(a), y, rho * std::sin(a)}, w, w, 0xB46464C8u);
        desc.rotation = 0.7853982f;
        auto sparkle = spawn::AddBillboard("cross_01", 0.3, desc, 5);
        if (!sparkle) continue;
        spawn::Fade(*sparkle, 0.4f, 0.6f);
        sparkle->depth_test = false;
        Delay(*sparkle, 0.02 * i);
    }
    sc::Downer(p, power, 0xC86464C8u);
}

void SpawnSpiderWeb(const Vec3& p, float power) {
    const float q = 1.5f * power;
    for (int i = 0; i < 5; ++i) {
        const float w = (0.8f + 0.4f * U(0, 1)) * q;
        BillboardDesc desc = spawn::Desc(p, 0, 0, 0x64FFFFFFu);
        desc.rotation = kTwoPi * U(0, 1) - kPi;
        auto web = spawn::AddBillboard("s_spiderweb", 0.7, desc, 5);
        if (!web) continue;
        // The web is created with size zero, so this tween is what makes it visible.
        spawn::SizeTo(*web, w, w, EaseSqrt);
        spawn::Fade(*web, 0, 0.8f);
        web->depth_test = false;
        Delay(*web, 0.07 * i);
        // Webs 0, 2 and 4 sound at 0, 0.14 and 0.28 s, in step with their own delays. A refused
        // web has already left the loop and stays silent.
        if (i % 2 == 0) PlayEffectSE("ef044", 100, 0.07 * i);
    }
    PlayEach({"ef048"});
}

// One spiral climbs while the other descends, and in both the wisps grow along the way, so the
// first is widest at the top and the second at the bottom. The orbit radius is zero at the ends
// and `power / 5` halfway; the start angle makes two full turns. At i = 30, f is 0.5, the size
// 0.55 to 0.7 of `power` and the angle 2π.
void SpawnWindSpiral(const Vec3& p, float power, float height, double delay) {
    const float q = power / 5;
    for (int i = 0; i < 60; ++i) {
        const float f = static_cast<float>(i) / 60;
        const float s = (1.1f + 0.3f * U(0, 1)) * power * f;
        const float b = q * std::sin(kPi * f);
        const float a = 4 * kPi * f;
        const double life = 1.2 + 0.3 * U(0, 1);
        SpawnOrbitWind(p + Vec3{0, f * height, 0}, s, s, b, a, life, delay);
        SpawnOrbitWind(p + Vec3{0, (1 - f) * height, 0}, s, s, b, a, life, delay);
    }
    PlayEach({"ef073", "ef810", "ef098"}, delay);
}

bool SpawnOrbitWind(const Vec3& c, float s0, float s1, float b, float a, double life, double delay) {
    BillboardDesc desc = spawn::Desc(c, s0, s0, 0x50C86432u);
    desc.rotation = kTwoPi * U(0, 1);
    // Random mirroring in both directions keeps wisps that share one texture from looking alike.
    if (xorshift128_next() % 2 != 0) std::swap(desc.uv[0], desc.uv[2]);
    if (xorshift128_next() % 2 != 0) std::swap(desc.uv[1], desc.uv[3]);
    auto wisp = spawn::AddPrimitive("wind_00", life, desc, 5);
    if (!wisp) return false;
    const auto l = static_cast<float>(life);
    const float from[3] = {a, 0, b};
    // The orbit tween takes the angle first and the radius last, not a point. The end angle grows
    // with the life to hold the speed constant: a life of 1.25 s gives five turns.
    const float to[3] = {a + 8 * kPi * l, 0, b};
    wisp->SetChannel(CBillboard::kPosition, TweenOrbit, EaseLinear, from, to);
    spawn::SizeTo(*wisp, s1, s1, EaseSquare);
    spawn::RotationTo(*wisp, desc.rotation + kTwoPi * l, EaseLinear);
    spawn::Fade(*wisp, 0.2f, 0.8f);
    Delay(*wisp, delay);
    return true;
}

}  // namespace effect_classes

namespace efEffect {

namespace ec = effect_classes;
using ec::Vec3;

CBatPoison::CBatPoison(const Vec3& p, float s, float f, uint32_t smoke, uint32_t bubble, int32_t layer)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      position(p),
      scale(s),
      height(f),
      smoke_colour(smoke),
      bubble_colour(bubble),
      bubble_layer(layer) {
    holder.PreloadTexture("smoke_00");
}

// A long update covers several beats and spawns once for each, so the amount hardly depends on the
// frame rate. The phase is chosen by the time at the end of the update: one that ends at 0.62 s
// makes bubbles for all its beats, even those before 0.6 s.
bool CBatPoison::Update(double dt) {
    for (int64_t k = 0, n = ec::Ticks(time, dt, 0.04); k < n; ++k) {
        if (time < 0.6)
            SpawnFallingCloud(position, smoke_colour, scale, height);
        else
            SpawnRisingBubble(position, bubble_colour, bubble_layer, scale, height);
    }
    return time < 1.2;
}

CBatFailItem::CBatFailItem(const Vec3& p, float s, float f, uint32_t smoke, uint32_t)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      position(p),
      scale(s),
      height(f),
      smoke_colour(smoke) {}

bool CBatFailItem::Update(double dt) {
    // Plays once, in the update that crosses 0.01 s, not at construction as `CDowner` does.
    if (ec::Passes(time, dt, 0.01)) ec::PlayEach({"ef072", "ef103", "ef098"});
    for (int64_t k = 0, n = ec::Ticks(time, dt, 0.02); k < n; ++k)
        SpawnFallingCloud(position, smoke_colour, scale, height);
    return time < 1.2;
}

CBatBlind::CBatBlind(const Vec3& p, float power_, uint32_t colour_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      position(p),
      power(power_),
      colour(colour_) {}

bool CBatBlind::Update(double dt) {
    // The first update emits without waiting for a beat. Later ones need a 0.1 s beat, and several
    // beats in one update still give one burst.
    if (emissions != 0 && ec::Ticks(time, dt, 0.1) == 0) return true;
    ec::SpawnBubbleSmokeBurst(position, colour, power, 0);
    return ++emissions < 10;
}

CDowner::CDowner(const Vec3& p, float h, float r, uint32_t colour_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      position(p),
      height(h),
      radius(r),
      colour(colour_) {
    ec::PlayEach({"ef064", "ef098"});
}

// Null keeps the old position. Streaks already falling have fixed end points, so a move affects
// just the ones made afterwards.
void CDowner::SetPosition(const Vec3* p) {
    if (p) position = *p;
}

bool CDowner::Update(double dt) {
    const float r = radius, h = height;
    for (int64_t k = 0, n = ec::Ticks(time, dt, 0.015); k < n; ++k) {
        const float w = (0.4f + 0.4f * ec::U(0, 1)) * r;
        const float q = 0.3f + 0.7f * ec::U(0, 1);
        const float a = ec::kTwoPi * ec::U(0, 1);
        // Streaks start 3 to 3.5 heights above and end 1 to 1.5 below, drawing in to three
        // quarters of their distance from the axis. With height 3 that is from 9 to 10.5 above
        // down to 3 to 4.5 below.
        const Vec3 from =
            position + Vec3{q * r * std::cos(a), (3 + 0.5f * ec::U(0, 1)) * h, q * r * std::sin(a)};
        auto streak = spawn::AddPrimitive("ball_02", 0.8, spawn::Desc(from, 0.4f * w, 2 * w, colour), 2);
        const Vec3 to = position + Vec3{0.75f * q * r * std::cos(a), -(1 + 0.5f * ec::U(0, 1)) * h,
                                        0.75f * q * r * std::sin(a)};
        if (streak) {
            spawn::PositionTo(*streak, to, EaseLinear);
            spawn::Fade(*streak, 0.2f, 0.8f);
            // The sprite's up axis follows the path, so the tall side of the streak lies along its
            // fall.
            platform::d3d::Vec3Normalize(&streak->up, to - from);
            streak->align = true;
            streak->face_camera = true;
        }
        // Refused streaks count too, so the effect still ends when nothing can be spawned. Beats
        // left over in this update are dropped.
        if (++emissions >= 60) return false;
    }
    return true;
}

}  // namespace efEffect
