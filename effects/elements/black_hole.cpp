/*
 * Creates a growing black hole and two element-coloured shapes, a sphere and a ring, out of
 * billboards. The black hole is an effect object that lives as long as its tracker and adds its
 * visible pieces once, early on. The sphere and ring are plain functions that spawn everything in
 * one call and keep nothing. Both finish with the same blinking rings.
 */
#include "effects/elements/black_hole.h"

#include <cmath>

#include "effects/basic/spawn_pieces.h"
#include "effects/elements/blizzard.h"
#include "effects/elements/element_pieces.h"
#include "effects/runtime/effect_sound.h"
#include "effects/runtime/effect_view.h"
#include "effects/runtime/lightning.h"

using namespace spawn;
using elements::kPi;

// Ignores progress and flips a coin on each evaluation, so the value jumps between 0 and 1 and
// advances the shared random generator.
float EaseRandomBlink(double) {
    return (xorshift128_next() & 1u) == 0 ? 1.0f : 0.0f;
}

namespace {

constexpr uint32_t kElementColours[7] = {0xE6C83232u, 0xFF3232C8u, 0xA064F064u, 0xA0969632u,
                                         0xF0643296u, 0xB4C86432u, 0u};

void BlinkingRings(const Vec3& p, uint32_t colour, float s, double life, bool depth_test, double delay) {
    for (int i = 0; i < 3; ++i) {
        auto ring = AddBillboard("circle_11", life, Desc(p, s, s, colour), 5);
        if (!ring) continue;
        const float in_end = 0, out_start = 1.0f;
        ring->SetChannel(CBillboard::kAlpha, TweenScalarFadeInOut, EaseRandomBlink, &in_end, &out_start);
        ring->depth_test = depth_test;
        // A negative clock holds the ring back: a delay of 0.4 starts it at -0.4.
        ring->time = -delay;
    }
}

}  // namespace

uint32_t ElementSphereColour(uint32_t element) {
    // The lower bound matters because element is unsigned and 0 - 1 would wrap. Element 3 reads
    // entry 2, 0xA064F064.
    if (element >= 1 && element <= 6) return kElementColours[element - 1];
    return 0xA0FFFFFFu;
}

uint32_t ElementRingColour(uint32_t element) {
    if (element >= 1 && element <= 6) return kElementColours[element - 1];
    return element == 7 ? 0xFF3232C8u : 0xA06464C8u;
}

namespace efEffect {

CBlackHole::CBlackHole(const Vec3& position_, double start_time, float radius_, double life_)
    : CEffect(5, kGroupWorld, 1, start_time, 1), life(life_), position(position_), radius(radius_) {
    tracker = elements::MakeTracker(life, Desc(position, 0, 0, 0xFFFFFFFFu), 5);
    SizeTo(*tracker, radius, radius, EaseRoot16);
}

bool CBlackHole::Update(double dt) {
    if (!tracker) return false;
    const double t = time;
    // True only on the update that crosses 0.01. With steps of 0.016, time 0.016 passes because
    // the previous time was 0; at 0.032 the previous time is 0.016 and nothing is added again.
    if (t >= 0.01 && t - dt < 0.01) {
        CThunderBall::Create(position, 1.1f * radius, radius / 15, true, life);
        auto disc = AddBillboard("circle_19", life, Desc(position, 0, 0, 0xB4643296u), 5);
        if (disc) {
            SizeTo(*disc, 1.4f * radius, 1.4f * radius, EaseRoot16);
            Fade(*disc, 0, 0.8f);
            disc->depth_test = false;
        }
        for (int i = 0; i < 2; ++i) {
            auto white = AddBillboard("circle_02", life, Desc(position, 0, 0, 0xFFFFFFFFu), 6);
            if (!white) continue;
            SizeTo(*white, radius, radius, EaseRoot16);
            Fade(*white, 0, 0.8f);
            white->depth_test = false;
        }
    }
    // The tracker's result decides whether the effect goes on, so its life sets the effect's life.
    return elements::AdvanceTracker(*tracker, dt);
}

void CBlackHole::AppendScreenRects(std::vector<ScreenRect>& rects) {
    AppendTrackerRect(tracker.get(), rects);
}

}  // namespace efEffect

void SpawnElementSphere(const Vec3& p, uint32_t element, float s) {
    const uint32_t colour = ElementSphereColour(element);
    for (int c = 0; c < 30; ++c) {
        const float f = static_cast<float>(c) / 30;
        // Runs from the bottom pole upwards: step 0 gives -pi/2 and step 15 gives 0, the equator.
        const float lambda = f * kPi - kPi / 2;
        const double delay = 0.4 * f;
        // Delay and life add up to 1.6 at every height, so the glows built last still end with the
        // first. At step 15 that is 0.2 + 1.4.
        const double life = 1.6 - 0.4 * f;
        for (int i = 0; i < 6; ++i) {
            const float mu = static_cast<float>(i) * kPi / 3;
            const Vec3 at = p + Vec3{std::cos(mu) * std::cos(lambda) * s, std::sin(lambda) * s,
                                     std::sin(mu) * std::cos(lambda) * s};
            auto glow = AddBillboard("ball_02", life, Desc(at, 0.2f * s, 0.2f * s, colour), 5);
            if (!glow) continue;
            Fade(*glow, 0.1f, 0.9f);
            glow->time = -delay;
        }
    }
    // These rings also end at 1.6, after a delay of 0.4 that matches the last two sounds.
    BlinkingRings(p, colour, s, 1.2, false, 0.4);
    PlayEffectSE("ef048", 100, 0);
    PlayEffectSE("ef075b", 100, 0);
    PlayEffectSE("ef228", 100, 0.4);
    PlayEffectSE("ef109b", 100, 0.4);
}

void SpawnElementRing(const Vec3& p, uint32_t element, float s) {
    const uint32_t colour = ElementRingColour(element);
    const EffectView& view = TheEffectView();
    namespace d3d = platform::d3d;
    // Yaw, pitch and roll combine into one rotation that turns the flat circle to the view;
    // changing the multiplication order would tilt it differently.
    d3d::Quaternion yaw, pitch, roll, yaw_pitch, q;
    d3d::QuaternionRotationAxis(&yaw, Vec3{0, 1, 0}, view.yaw);
    d3d::QuaternionRotationAxis(&pitch, view.right, view.pitch);
    d3d::QuaternionRotationAxis(&roll, view.forward, view.roll);
    d3d::QuaternionMultiply(&yaw_pitch, yaw, pitch);
    d3d::QuaternionMultiply(&q, yaw_pitch, roll);
    d3d::Matrix m;
    d3d::MatrixRotationQuaternion(&m, q);
    for (int i = 0; i < 60; ++i) {
        // Sixty steps of 6 degrees: step 0 points along +Y and step 15 along +X, before the
        // rotation.
        const float a = static_cast<float>(i) / 60 * 2 * kPi;
        Vec3 v;
        d3d::Vec3TransformNormal(&v, Vec3{std::sin(a), std::cos(a), 0}, m);
        auto glow = AddBillboard("ball_02", 0.6, Desc(p + v * s, 0.2f * s, 0.2f * s, colour), 5);
        if (glow) Fade(*glow, 0.1f, 0.9f);
    }
    BlinkingRings(p, colour, s, 0.6, true, 0);
}
