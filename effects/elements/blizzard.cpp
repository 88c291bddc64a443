/*
 * Builds snow effects from short-lived billboards that run by themselves once made. CBlizzard is
 * an emitter: each Update asks DueCount how many steps fell due and makes streaks and flakes for
 * them. The constructor picks one of two lifetimes: with a tracker, the tracker's end stops the
 * blizzard; without one, its own clock does. The launchers use the second form, while
 * SpawnIceStorm makes its pieces in one call and spreads them in time by starting their clocks
 * below zero.
 */
#include "effects/elements/blizzard.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "effects/basic/spawn_pieces.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/elements/element_pieces.h"
#include "effects/runtime/effect_model.h"
#include "effects/runtime/effect_resources.h"
#include "effects/runtime/effect_sound.h"

using namespace spawn;
using elements::kPi;
using elements::kTwoPi;
using elements::r;

namespace {

constexpr float kStreakAngle = -1.9198622f;  // −110°

// Alpha falls in 160..239 (160 plus a remainder below 80), so pieces vary in strength but none
// starts out faint.
uint32_t SnowColour() {
    return ((160 + xorshift128_next() % 80) << 24) | 0xFFFFFFu;
}

void Ring(const Vec3& position, double life, float radius) {
    auto ring = AddBillboard("circle_11", life, Desc(position, 0, 0, 0x786464C8u), 5);
    if (!ring) return;
    SizeTo(*ring, radius, radius, EaseRoot16);
    Fade(*ring, 0, 0.8f);
    ring->depth_test = false;
}

}  // namespace

// The radius shrinks as 1 - e^0.25, fast at first, while the height grows as e cubed, mostly late.
// At e = 0.5 the point has turned half a circle (4π · 0.25 = π), is at 16 % of the start radius
// and has risen an eighth of a[2]. At e = 1 it is on the axis through start. A zero life counts as
// finished, which avoids the division.
bool TweenSpiralIn(float* out, const float* start, double time, double life, EaseFn ease, const float* a,
                   const float*) {
    const float e = ease(life != 0 ? time / life : 1.0);
    const float rho = a[1] * (1 - std::pow(e, 0.25f));
    const float phi = a[0] + 4 * kPi * e * e;
    out[0] = start[0] + std::sin(phi) * rho;
    out[1] = start[1] + a[2] * e * e * e;
    out[2] = start[2] + std::cos(phi) * rho;
    return true;
}

void AppendTrackerRect(const CBillboard* tracker, std::vector<ScreenRect>& rects) {
    if (!tracker) return;
    ScreenRect rect;
    tracker->GetScreenRect(&rect);
    rects.push_back(rect);
}

namespace efEffect {

CBlizzard::CBlizzard(const Vec3& position_, bool register_now, bool no_ring, double life_, double start_time,
                     float radius_, float spread_)
    : CEffect(register_now ? kCategoryNoDraw : 5, kGroupWorld, 1, start_time, register_now ? 5 : 0),
      life(life_),
      position(position_),
      radius(radius_),
      spread(spread_) {
    if (!register_now) {
        tracker = elements::MakeTracker(life, Desc(position, 0, 0, 0xFFFFFFFFu), 5);
        SizeTo(*tracker, radius, radius, EaseRoot16);
    }
    if (!no_ring) Ring(position, life, radius);
}

bool CBlizzard::Update(double dt) {
    if (tracker && !elements::AdvanceTracker(*tracker, dt)) return false;
    const double t = time;
    const int64_t m = DueCount(t, dt, 0.01);
    const bool owned = tracker != nullptr;
    for (int64_t i = 0; i < 4 * m; ++i) {
        const double life_s = 0.3 + 0.1 * EffectRandomUnit();
        const float s = (0.2f + 0.2f * r()) * spread;
        const float v = (0.002f + 0.018f * r()) * s;
        const uint32_t colour = SnowColour();
        const bool odd = i % 2 != 0;
        // The two angles are 180° apart (-110° and 70°). Odd streaks start to the right and
        // shifted up, even ones to the left and shifted down, so the halves mirror each other
        // through the point.
        const float rho = odd ? kStreakAngle : kPi + kStreakAngle;
        const float u = 2 * r() - 1;
        // Without an owner the stream bulges in the middle: f is 2 at u = 0 and falls to 1 at u =
        // ±1.
        const float f = owned ? 1.0f : 2 - std::fabs(u);
        Vec3 p;
        if (odd)
            p = {position.x + r() * spread * f, position.y + spread * u + 0.3f * spread, position.z};
        else
            p = {position.x - r() * spread * f, position.y + spread * u - 0.3f * spread, position.z};
        SpawnSparkStreak(p, colour, life_s, v, f * s, rho, 2.7f + 0.5f * r());
    }
    for (int64_t i = 0; i < m; ++i) {
        const double life_f = 0.6 + 0.2 * EffectRandomUnit();
        const float s = (0.05f + 0.05f * r()) * spread;
        const uint32_t colour = SnowColour();
        const float u = 2 * r() - 1;
        const float k1 = owned ? 1.0f : 1 + 0.5f * std::cos((0.5f * u - 0.2f) * kPi);
        const float k2 = owned ? 1.0f : 1.2f;
        const Vec3 p{position.x + spread * k1, position.y + spread * u * k2 + 0.3f * spread, position.z};
        BillboardDesc desc = Desc(p, 0.5f * s, s, colour);
        desc.rotation = kStreakAngle;
        auto flake = AddBillboard("ball_02", life_f, desc, 5);
        if (!flake) continue;
        // The target lies 2 · spread · k1 away along -110°, which is about 1.88 left and 0.68 down
        // per unit of spread · k1. A flake starting at +1 on x is thus aimed past the point, to
        // about -0.88.
        PositionTo(*flake, p + Vec3{std::sin(kStreakAngle), std::cos(kStreakAngle), 0} * (2 * spread * k1),
                   EaseSineArch);
        Fade(*flake, 0.1f, 0.9f);
        flake->depth_test = false;
    }
    // With a tracker the end was already decided at the top, so life matters here just for the
    // other form.
    return owned || t < life;
}

void CBlizzard::AppendScreenRects(std::vector<ScreenRect>& rects) {
    AppendTrackerRect(tracker.get(), rects);
}

}  // namespace efEffect

namespace {

void LaunchBlizzards(const Vec3& position, float s, bool twice, bool rings) {
    for (int j = 0; j < 2; ++j) {
        const float k = (1 + 0.3f * static_cast<float>(j)) * s;
        NewEffect<efEffect::CBlizzard>(position, true, !rings, 3.0, 0.0, 8 * s, 12 * k);
        if (twice) NewEffect<efEffect::CBlizzard>(position, true, !rings, 3.0, 0.0, 11 * s, 16.5f * k);
    }
}

}  // namespace

void LaunchBlizzardPair(const Vec3& position, float s) {
    LaunchBlizzards(position, s, false, true);
    for (const char* name : {"ef077b", "ef117c", "ef121"}) PlayEffectSE(name, 100, 0);
}

void LaunchBlizzardDouble(const Vec3& position, float s) {
    LaunchBlizzards(position, s, true, true);
    for (const char* name : {"ef077b", "ef117c", "ef121", "ef075"}) PlayEffectSE(name, 100, 0);
}

void LaunchBlizzardDoubleQuiet(const Vec3& position, float s) {
    LaunchBlizzards(position, s, true, false);
}

void SpawnIceStorm(const Vec3& position, float s) {
    for (int i = 0; i < 10; ++i) {
        // The y scale of 0 flattens the cylinder into a ring between radii 0.5 and 1; the scale
        // channel then draws it in to a point.
        const ModelDesc desc = elements::MakeModelDesc(position, Vec3{4 * s, 0, 4 * s}, 0, 0x506464C8u,
                                                       0x783232C8u, {0, 0, 8, 1});
        auto ring = NewEffect<CEffectModel>(0.7, desc, 5);
        if (ring->model.BuildCylinder(32, 0.5f, 1.0f)) {
            LoadEffectTexture(ring->texture, "effect06");
            const float zero[3] = {0, 0, 0};
            ring->SetChannel(CEffectModel::kScale, TweenVec3Lerp, EaseLinear, zero, nullptr);
            const float in_end = 0.4f, out_start = 0.9f;
            ring->SetChannel(CEffectModel::kAlpha, TweenScalarFadeInOut, EaseLinear, &in_end, &out_start);
            const float first[4] = {100 / 255.0f, 100 / 255.0f, 200 / 255.0f, 80 / 255.0f};
            const float last[4] = {50 / 255.0f, 50 / 255.0f, 200 / 255.0f, 120 / 255.0f};
            ring->model.SetColorGradient(first, last, EaseLinear);
        }
        ring->time = -0.1 * i;
    }
    for (int j = 0; j < 6; ++j) {
        const float phi = static_cast<float>(j) * kPi / 3;
        for (int t = 0; t < 50; ++t) {
            const float a = (0.3f + 0.15f * r()) * s;
            BillboardDesc desc = Desc(position, a, a, 0x78F0F0F0u);
            desc.rotation = r() * kTwoPi;
            auto puff = AddBillboard("smoke", 0.8, desc, 2);
            if (!puff) continue;
            // The puffs of one arm share angle, radius and rise, so the 0.02 s delay between them
            // is what strings them out along the path.
            const float spiral[3] = {phi, 6 * s, 5 * s};
            puff->SetChannel(CBillboard::kPosition, TweenSpiralIn, EaseLinear, spiral, nullptr);
            SizeTo(*puff, 1.5f * a, 1.5f * a, EaseSqrt);
            Fade(*puff, 0.15f, 0.7f);
            const float c = (0.7f + 0.3f * r()) * 240 / 255.0f;
            const float grey[4] = {c, c, c, 120 / 255.0f};
            ColourTo(*puff, grey, EaseSquare);
            puff->time = -0.02 * t;
        }
    }
    for (int t = 0; t < 25; ++t) {
        // f sets both height and distance from the axis, so later sparkles sit higher. Each stays
        // where it is put: at t = 10, f is 0.4, the height 1.4 to 2.6 times s and the delay 0.8 s.
        const float f = static_cast<float>(t) / 25;
        const float b = r() * kTwoPi;
        const float k = 0.9f + 0.2f * r();
        const float d = (1 - EaseRoot4(f)) * 6 * s * k;
        const Vec3 p = position + Vec3{d * std::cos(b), (0.7f + 0.6f * r()) * 5 * s * f, d * std::sin(b)};
        const float size = (0.15f + 0.15f * r()) * s;
        BillboardDesc desc = Desc(p, size, size, 0xFFFFFFFFu);
        desc.rotation = kPi / 4;
        auto sparkle = AddBillboard("cross_01", 0.3, desc, 5);
        if (!sparkle) continue;
        Fade(*sparkle, 0.4f, 0.6f);
        sparkle->depth_test = false;
        sparkle->time = -(0.04 * t + 0.4);
    }
    for (const char* name : {"ef048", "ef075", "ef098", "ef112", "ef077"}) PlayEffectSE(name, 100, 0);
}
