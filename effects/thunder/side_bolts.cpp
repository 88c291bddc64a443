/*
 * Throws lightning from a point in two recipes, a strike and a railgun. Each spawn function sets
 * off flashes and a fan of short bolts, then makes one effect object that lives on. The
 * constructors start the tweens of the hit area and of the visible pieces, so Update mainly
 * advances the hit area, and the end of the hit area ends the effect. The railgun's Update also
 * emits rings and cylinders at its root.
 */
#include "effects/thunder/side_bolts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/basic/spawn_pieces.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/elements/element_pieces.h"
#include "effects/runtime/effect_model.h"
#include "effects/runtime/effect_resources.h"
#include "effects/runtime/effect_sound.h"
#include "effects/runtime/lightning.h"
#include "effects/thunder/thunder_pieces.h"
#include "olib/float_utils.h"

using namespace spawn;
using elements::kTwoPi;
using elements::r;
namespace d3d = platform::d3d;

namespace {

constexpr float kEighthPi = 0.3926991f;

// A short bolt of the fans: tail 0.7·p, half width 0.2·p, jitter 0.8·p, 3·p segments.
void FanBolt(const char* texture, const Vec3& from, const Vec3& d, float p, double delay) {
    auto run = CLightningRun::Create(texture, from, 0.7f * p, from + d * 0.5f, from + d, 0.2f * p, 0.8f * p,
                                     float_to_i32(3 * p), 0.3);
    run->tapered_ends = true;
    run->depth_test = false;
    // The bolt's clock starts below zero: with a delay of 0.04 it reaches zero 0.04 s after it is
    // made. A caller can so create a whole fan in one call and still have it start in steps.
    run->time = -delay;
}

}  // namespace

namespace efEffect {

CLightningVolt::CLightningVolt(const Vec3& p, float w, bool register_now, double start_time, float a,
                               float length)
    : CEffect(5, kGroupWorld, 1, start_time, register_now ? 5 : 0) {
    // Life follows the length: 25 units give 0.5 s and, further down, 12 segments for each bolt.
    const double life = 0.02 * length;
    const Vec3 e = p + Vec3{std::cos(a), 0, std::sin(a)} * length;
    const Vec3 m = (p + e) * 0.5f;
    BillboardDesc desc = Desc(p, 0, w / 2, 0xFFFFFFFFu);
    desc.pivot[0] = -a;
    hit_area = elements::MakeTracker(life, desc, 5);
    PositionTo(*hit_area, e, EaseLinear);
    SizeTo(*hit_area, length / 2, w / 2, EaseRampHalfHoldTo85);
    PivotTo(*hit_area, a, 0, EaseLinear);
    // A length that is no number makes a bolt of no segments (the runtime draws none).
    const int32_t segments = std::isfinite(length) ? float_to_i32(std::trunc(length)) / 2 : 0;
    // The three bolts share path, jitter and life. The first is the thick core at 0.35·w, the
    // other two are thin strands at 0.15·w.
    for (int i = 0; i < 3; ++i) {
        auto run = CLightningRun::Create("thunder_04", p, length / 10, m, e, (i == 0 ? 0.35f : 0.15f) * w,
                                         0.9f * w, segments, life);
        run->tapered_ends = true;
    }
    PlayEffectSE("ef153", 100, 0);
    PlayEffectSE("ef931", 100, 0);
}

bool CLightningVolt::Update(double dt) {
    if (!hit_area) return false;
    return elements::AdvanceTracker(*hit_area, dt);
}

void CLightningVolt::AppendScreenRects(std::vector<ScreenRect>& rects) {
    thunder::AppendStretchedRect(hit_area.get(), false, rects);
}

CRailgun::CRailgun(const Vec3& p, float c, bool blue_, double life_, float a, float b)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, 1),
      life(life_),
      position(p),
      direction(a),
      half_length(b),
      size(c),
      blue(blue_) {
    BillboardDesc area = Desc(p, b, 0, 0xFFFFFFFFu);
    area.pivot[0] = a < 0 ? 1.0f : -1.0f;
    // Made before the early return below, because Update ends the effect at once when there is no
    // hit area. A railgun without a visible beam therefore still runs for its life.
    hit_area = elements::MakeTracker(life, area, 5);
    SizeTo(*hit_area, b, 0.35f * c, EaseRampTwentiethHoldTo90);

    // The texture repeats once per 4·C of length: no width, no beam.
    const float v_repeat = b / (4 * c);
    // With b = 150 and c = 5 the texture repeats 7.5 times. With c = 0 the division gives
    // infinity, or no number if b is 0 too, and only the hit area is made.
    if (!std::isfinite(v_repeat)) return;
    BillboardDesc desc = Desc(p, 0, b, 0xFFFFFFFFu);
    desc.pivot[1] = -1;
    // The quad is built along its own Y axis with half height b, then given a quarter turn so that
    // its length runs sideways. The sign of a picks the side.
    desc.rotation = (a < 0 ? 90.0f : -90.0f) * 0.0174532924f;
    const float uv[4] = {0.75f, 0, 1, v_repeat};
    std::memcpy(desc.uv, uv, sizeof uv);
    auto beam = AddBillboard(blue ? "beam_00" : "beam_02", life, desc, 5);
    if (!beam) return;
    SizeTo(*beam, c / 2, b, EaseRampTwentiethHoldTo90);
    // Both V edges move at the same rate, so the texture scrolls along the beam without
    // stretching.
    const float rate[4] = {0, -5, 0, -5};
    beam->SetChannel(CBillboard::kUv, TweenVec4Velocity, EaseLinear, rate, nullptr);
    beam->depth_test = false;
}

bool CRailgun::Update(double dt) {
    if (!hit_area || !elements::AdvanceTracker(*hit_area, dt)) return false;
    // The clock already includes this step, so the step covers the time from p to t.
    const double t = time, p = t - dt;
    if (p < 0.9 * life) {
        const int64_t n = DueCount(t, dt, 0.05);
        // The direction is used as the X component: 1 or -1 leans the axis 45 degrees to that
        // side.
        const Vec3 up{direction, 1, 0};
        // Pulses are checked one by one against 0.9 of the life. With life 1 and p = 0.88, k = 0
        // falls at 0.88 and is made, while k = 1 falls at 0.93 and ends the loop.
        for (int64_t k = 0; k < n && p + 0.05 * k <= 0.9 * life; ++k) {
            auto ring = AddPrimitive("circle_02", 0.3, Desc(position, 0, 0, blue ? 0x78643296u : 0x78C86432u),
                                     5, true, up);
            if (ring) {
                SizeTo(*ring, 0.88f * size, 0.88f * size, EaseRoot4);
                Fade(*ring, 0, 0.7f);
                ring->depth_test = false;
            }
            const uint32_t colour = blue ? 0x64643296u : 0x64C86432u;
            const ModelDesc desc =
                elements::MakeModelDesc(position, Vec3{0.56f * size, 3.2f * size, 0.56f * size}, kTwoPi * r(),
                                        colour, colour, {0, 0, 3, 1});
            auto cylinder = elements::SpawnTurningCylinder(desc, 5, 0.3, 12, 1.5f, 1.0f,
                                                           Vec3{0.8f * size, 0, 0.8f * size});
            cylinder->axis = up;
            cylinder->align_axis = true;
            cylinder->depth_test = false;
        }
    }
    return true;
}

void CRailgun::AppendScreenRects(std::vector<ScreenRect>& rects) {
    thunder::AppendStretchedRect(hit_area.get(), false, rects);
}

}  // namespace efEffect

std::shared_ptr<efEffect::CLightningVolt> SpawnThunderStrike(const EffectRequest& q, bool register_now) {
    const Vec3 p0 = q.position;
    const float p = q.power;
    SpawnShineFlash(p0, 0xC86432u, 0x00C83232u, 3 * p, 0.5, 0);
    d3d::Matrix turn;
    d3d::MatrixRotationY(&turn, q.angle() + elements::kPi);
    for (int j = 1; j <= 3; ++j) {
        // The angles are 22.5, 45 and 67.5 degrees, taken to both sides. The pair nearest the
        // middle starts at once, the others 0.02 and 0.04 s later.
        const float theta = static_cast<float>(j) * kEighthPi;
        for (const float side : {-1.0f, 1.0f}) {
            Vec3 v;
            d3d::Vec3TransformNormal(&v, Vec3{side * std::sin(theta), 0, 1.7f * std::cos(theta)}, turn);
            // The minus undoes the half turn added to the matrix, so the bolts point along the
            // facing. Their length does not depend on the power; only their thickness, tail,
            // jitter and segment count do.
            const Vec3 d = v * -(4 + 2 * r());
            FanBolt("thunder_04", p0, d, p, 0.02 * (j - 1));
        }
    }
    return NewEffect<efEffect::CLightningVolt>(p0, p, register_now, q.time, q.angle(), q.param1);
}

std::shared_ptr<efEffect::CRailgun> SpawnRailgun(const EffectRequest& q) {
    const bool blue = q.param2 != 0;
    const double life = q.param1;
    const float p = q.power;
    for (const char* name : {blue ? "ef925c" : "ef925b", blue ? "ef077d" : "ef077c", "ef048", "ef082",
                             "ef153", "ef810", "ef931"})
        PlayEffectSE(name, 100, 0);
    for (int i = 0; i < 2; ++i)
        SpawnShineFlash(q.position, blue ? 0x643296u : 0xC86432u, blue ? 0x003232C8u : 0x00C83232u, 3 * p,
                        1.5 * life, 0);
    // One volley for each 0.2 s of the first 0.9 of the life: life 2 asks for 9. A life of 0.1
    // gives 0.45, which is raised to 1.
    const double volleys_wanted = std::max(1.0, 0.9 * life / 0.2);
    const int32_t volleys = float_to_i32(volleys_wanted);
    for (int32_t k = 0; k < volleys; ++k)
        for (int j = 1; j <= 3; ++j) {
            const float theta = static_cast<float>(j) * kEighthPi;
            for (const float side : {-1.0f, 1.0f}) {
                const float len = p * (4 + 2 * r());
                // This fan stands in the XY plane, and the added 0.7 pushes it to the beam's side:
                // the X factor is about 1.62 at 22.5 degrees and 1.08 at 67.5. Unlike in the
                // strike, the length grows with the power.
                const Vec3 d{q.angle() * (std::cos(theta) + 0.7f) * len, side * std::sin(theta) * len, 0};
                FanBolt(blue ? "thunder_00" : "thunder_04", q.position, d, p, 0.2 * k + 0.02 * (j - 1));
            }
        }
    // Only the railgun is shifted along Z; the flashes and fans stay at the request's position.
    const Vec3 root{q.position.x, q.position.y, q.position.z - 1};
    return NewEffect<efEffect::CRailgun>(root, p, blue, life, q.angle(), 150.0f);
}
