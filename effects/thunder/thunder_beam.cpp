/*
 * Plays a timed thunder scene out of effects that run on their own. The spark is the schedule: it
 * starts a spiral beam when made, adds more at marks 0.2 s apart, sets off bombs and explosions at
 * 1.4 s and ends at 3.2 s. It keeps no hold on the beams and bombs it makes. The updates work on
 * the interval from time - dt to time, so the clock must be advanced before Update is called.
 */
#include "effects/thunder/thunder_beam.h"

#include <algorithm>
#include <cmath>

#include "effects/basic/explode_emitters.h"
#include "effects/basic/spawn_pieces.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/elements/blizzard.h"
#include "effects/elements/element_pieces.h"
#include "effects/elements/flame_effects.h"
#include "effects/runtime/effect_device.h"
#include "effects/runtime/effect_resources.h"
#include "effects/runtime/effect_sound.h"
#include "effects/runtime/lightning.h"
#include "effects/thunder/thunder_pieces.h"
#include "olib/float_utils.h"

using namespace spawn;
using elements::kPi;
using elements::kTwoPi;
using elements::r;

namespace {

// Half a turn one way or the other: the sign comes from a low bit drawn first.
float SignedQuarterTurns() {
    const float sign = elements::LowBit() == 1 ? 1.0f : -1.0f;
    // The turn stays well away from zero: r() = 0 gives 90 degrees and r() = 0.5 gives 135, to
    // either side.
    return sign * (kPi / 2) * (1 + r());
}

}  // namespace

namespace efEffect {

CThunderBeam::CThunderBeam(const Vec3& centre_, float w, float x2, float x3, bool blue_, bool own, double d)
    : CEffect(5, kGroupWorld, 1, 0.0, 1),
      life(d),
      centre(centre_),
      width(w),
      radius(x2),
      angle_offset(x3),
      blue(blue_),
      own_bolt_texture(own) {
    // The two trails belong to this object, which must step and draw them itself. Their children
    // live 1.5 times as long as the spiral takes.
    for (auto& arm : arms) {
        thunder::TrailLook look;
        look.fade_by_alpha = true;
        look.fade_time = 0.7;
        look.half_width = w;
        look.texture = blue ? "beam_00" : "beam_02";
        look.u0 = blue ? 0.5f : 0.75f;
        look.child_size = 8 * w;
        look.child_colour = blue ? 0xFF6464C8u : 0xFF969632u;
        look.child_life = 1.5 * d;
        arm = thunder::MakeOwnedTrail(look, centre);
    }
}

Vec3 CThunderBeam::ArmOffset(float f) const {
    // The angle runs back by 3π while the distance grows, which makes one and a half turns
    // outwards. With radius 20 and no angle offset, f = 0 is the centre, f = 0.5 gives (-10, 0, 0)
    // and f = 1 gives (0, 0, -20).
    const float theta = static_cast<float>(kPi / 2.0 - 3.0 * static_cast<double>(kPi) * f) + angle_offset;
    const float rho = radius * f;
    return {rho * std::cos(theta), 0, rho * std::sin(theta)};
}

bool CThunderBeam::Update(double dt) {
    for (auto& arm : arms) {
        if (!arm) return false;
        if (!arm->spent()) {
            // The clock goes first, since an effect's Update takes time as the end of its step.
            arm->time += dt;
            arm->Update(dt);
        }
    }
    if (arms[0]->spent() && arms[1]->spent()) return false;
    // Nothing more is emitted, but the trails may still be fading. Returning true keeps this
    // object, and with it the arms, until both are spent.
    if (stopped) return true;
    const double t = time, p = t - dt;
    const auto progress = [&](double at) { return static_cast<float>(std::min(1.0, at / life)); };
    const int64_t points = DueCount(t, dt, 0.03);
    for (int64_t k = 0; k < points; ++k) {
        const float f = progress(p + 0.03 * k);
        arms[0]->AddPoint(centre + ArmOffset(f));
        arms[1]->AddPoint(centre - ArmOffset(f));
        // Progress stays at 1 once the life is over, so without the break a long step would add
        // the same end point several times.
        if (f >= 1) break;
    }
    // Points are only laid at 0.03 s intervals; moving the head to the exact time keeps the tip in
    // step with the clock between them.
    const float head = progress(t);
    arms[0]->MoveHead(centre + ArmOffset(head));
    arms[1]->MoveHead(centre - ArmOffset(head));

    const int64_t bursts = DueCount(t, dt, 0.06);
    for (int64_t m = 0; m < bursts; ++m) {
        const double tm = p + 0.06 * m;
        // Three places on the spiral bend the bolt along the arm: at tm and 0.06 and 0.12 s
        // earlier. With life 1.2 the earlier two lie 27 and 54 degrees back along the turn.
        const Vec3 o1 = ArmOffset(progress(tm)), o2 = ArmOffset(progress(tm - 0.06)),
                   o3 = ArmOffset(progress(tm - 0.12));
        const Vec3 j = RandomUnitDirection() * (6 * width);
        r();  // the length's draw: it is 6·W whatever it gives
        const float h = (width / 0.4f) * (0.3f + 0.9f * r());
        const float jitter = 2 + 2 * r();
        const int32_t segments = float_to_i32(4 + 4 * r());
        // Each sign comes twice, so each arm gets two strips over the same three points. The shift
        // j is added as it is, not mirrored for the second arm.
        for (const float sign : {1.0f, 1.0f, -1.0f, -1.0f}) {
            // The leading :: picks the runtime's strip primitive; efEffect::CLightningVolt is a
            // different class with the same name.
            auto bolt = NewEffect<::CLightningVolt>(centre + o1 * sign, centre + o2 * sign + j,
                                                    centre + o3 * sign, h, jitter, segments, 0.7);
            bolt->tapered_ends = true;
            bolt->depth_test = false;
            if (!own_bolt_texture) LoadEffectTexture(bolt->texture, "thunder_04");
        }
        float g = 0;
        for (int i = 0; i < 5; ++i) {
            const double first = r();
            // Sparks are strewn along the part of the spiral already passed, 0.6·r() seconds
            // behind tm.
            g = (tm - 0.6 * first) / life > 1 ? 1.0f : static_cast<float>((tm - 0.6 * r()) / life);
            const float theta = kPi / 2 - 3 * kPi * g + angle_offset;
            const float rho = (0.9f + 0.2f * r()) * radius * g;
            const Vec3 q{rho * std::cos(theta), 0, rho * std::sin(theta)};
            const double spark_life = 0.2 + 0.1 * EffectRandomUnit();
            const float s = (1.2f + 2.4f * r()) * width;
            for (const float sign : {1.0f, -1.0f}) {
                auto spark = AddBillboard("ball_02", spark_life,
                                          Desc(centre + q * sign, s, s, blue ? 0xFF6464C8u : 0xFF969632u), 5);
                if (!spark) continue;
                const float in_end = 0, out_start = 1;
                spark->SetChannel(CBillboard::kAlpha, TweenScalarFadeInOut, EaseRandomFlicker, &in_end,
                                  &out_start);
                spark->depth_test = false;
            }
        }
        // Here g is the value of the fifth spark, so that one alone decides when emission stops.
        // The beam thus goes on for a random while after its life, until a burst whose last spark
        // reaches the end.
        if (g >= 1) {
            stopped = true;
            return true;
        }
    }
    return true;
}

bool CThunderBeam::Draw() {
    for (auto& arm : arms) {
        if (!arm) return false;
        if (!arm->spent()) arm->Draw();
    }
    return true;
}

CThunderBomb::CThunderBomb(const Vec3& c, float s)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, 1), centre(c), size(s) {
    SpawnWaveCylinderNoDepth(c, 0x00969632u, 0xFFC85032u, 20 * s, 1.0f, 0.8);
}

bool CThunderBomb::Update(double dt) {
    const double t = time, p = t - dt;
    const float s = size;
    const int64_t sphere = DueCount(t, dt, 0.02);
    for (int64_t k = 0; k < sphere; ++k) {
        // The ball of bolts grows from 0.4 of its size to full size at 0.7 s: with size 2 its mean
        // radius goes from 4 to 10.
        const auto g = static_cast<float>(std::min(1.0, 0.4 + 0.6 * (p + 0.02 * k) / 0.7));
        const double run_life = 0.2 + 0.15 * r();
        const float tail = 0.4f + 0.4f * r();
        const float h = 2 * s * (0.1f + 0.1f * r()) * g;
        const float rho = 5 * s * (0.9f + 0.2f * r()) * g;
        const float a = kTwoPi * r();
        const float b = kTwoPi * r();
        const float d1 = SignedQuarterTurns();
        const float d2 = SignedQuarterTurns();
        const Vec3 p0 = centre + DirectionFromAngles(a, b) * rho;
        // The middle point takes half of both turns but the same distance rho, so the bolt bends
        // around the ball instead of cutting straight through it.
        const Vec3 p1 = centre + DirectionFromAngles(a + d1 / 2, b + d2 / 2) * rho;
        const Vec3 p2 = centre + DirectionFromAngles(a + d1, b + d2) * rho;
        CLightningRun::Create("thunder_04", p0, tail, p1, p2, h, s, 15, run_life)->depth_test = false;
    }
    for (int64_t n = DueCount(t, dt, 0.01); n > 0; --n) {
        // A coin toss for each 0.01 s tick makes the outward bolts come irregularly.
        if (elements::LowBit() != 1) continue;
        const float q = 0.8f + 0.4f * r();
        const double run_life = 0.2 + 0.15 * r();
        const float h = 1.5f * 2 * s * (0.1f + 0.1f * r()) * q;
        const float rho = 5 * s * (0.9f + 0.2f * r()) * q;
        // These bolts reach far beyond the ball: rho = 10 puts the end 50 units away, and the
        // middle point is pushed off the straight line by 10.
        const Vec3 e = centre + RandomUnitDirection() * (5 * rho);
        const Vec3 m = (centre + e) * 0.5f + RandomUnitDirection() * rho;
        CLightningRun::Create("thunder_04", centre, 0.4f, m, e, h, s, 20, run_life)->depth_test = false;
    }
    const int64_t sparks = DueCount(t, dt, 0.005);
    for (int64_t j = 0; j < sparks; ++j) {
        const double spark_life = 0.5 + 0.3 * r();
        float spark_size = (1 + r()) * s;
        if (j % 2 == 0) spark_size /= 2;
        const float dist = (4 + 3 * r()) * s;
        const Vec3 target = centre + RandomUnitDirection() * dist;
        auto spark =
            SpawnFlickerSpark(centre, &target, j < 2 ? 0xFFC85032u : 0xFF969632u, 0, spark_life, spark_size);
        if (spark) spark->depth_test = false;
    }
    return life > t;
}

CPlanetThunderSpark::CPlanetThunderSpark(const Vec3& point_, double start_time)
    : CEffect(5, kGroupWorld, 1, start_time, 0), point(point_) {
    hit_area = elements::MakeTracker(1.0, Desc(point, 100, 100, 0xFFFFFFFFu), 5);
    NewEffect<CThunderBeam>(point, 0.4f, 20.0f, 0.0f, false, false, 1.2);
    for (const char* name : {"ef075", "ef077b", "ef940"}) PlayEffectSE(name, 100, 0);
}

bool CPlanetThunderSpark::Update(double dt) {
    if (!hit_area) return false;
    // The result is dropped on purpose of the schedule: the tracker is made for 1 s, but the
    // effect has to run on to 3.2 s.
    elements::AdvanceTracker(*hit_area, dt);
    const double t = time, p = t - dt;
    // A beam is due when the step crosses a multiple of 0.2: p = 0.19 and t = 0.21 give floors 0
    // and 1. A step over several multiples still makes one beam. Each beam is turned by 10 degrees
    // times the count so far.
    if (beams_made < 4 && std::floor(t / 0.2) != std::floor(p / 0.2)) {
        NewEffect<CThunderBeam>(point, 0.4f, 20.0f, static_cast<float>(beams_made) * 0.17453292f, false,
                                false, 1.2);
        ++beams_made;
    }
    // Only the step that crosses 1.4 s passes this test, so the blast goes off once.
    if (t >= 1.4 && p < 1.4) {
        NewEffect<CThunderBomb>(point, 2.0f);
        NewEffect<CThunderBomb>(point, 2.0f);
        NewEffect<CExplode>(point, 24.0f, true, 0x00C85032u, 1, false, 0.8, 6.0f, 3.0f);
        NewEffect<CExplode>(point, 24.0f, true, 0x00C85032u, 1, false, 0.8, 4.0f, 2.0f);
        for (const char* name : {"ef146b", "ef153", "ef931", "ef803"}) PlayEffectSE(name, 100, 0);
    }
    // False is returned only by the step that crosses 3.2 s; a later call would give true again,
    // so the caller must drop the effect at the first false.
    return !(t >= 3.2 && p < 3.2);
}

void CPlanetThunderSpark::AppendScreenRects(std::vector<ScreenRect>& rects) {
    AppendTrackerRect(hit_area.get(), rects);
}

}  // namespace efEffect

std::shared_ptr<efEffect::CPlanetThunderSpark> BuildPlanetThunderSpark(const EffectRequest& request) {
    // The scene is centred on the point the camera looks at; the request supplies only the depth,
    // moved by 1, and the start time.
    const Vec3 at = EffectDevice().Camera().at;
    return NewEffect<efEffect::CPlanetThunderSpark>(Vec3{at.x, at.y, request.position.z - 1}, request.time);
}
