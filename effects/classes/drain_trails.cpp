/*
 * Sends staggered trails from one point to another, and raises sparkles round a point. The spawn
 * functions choose colours, size and speed, and `Volley` turns them into one `CDrain` per trail,
 * each with its own wait. A `CDrain` draws nothing itself: its first update makes the headed beam,
 * then its updates steer the head, feed it to the beam as points and shed sparks. The beam is an
 * effect of its own that the trail only refers to, so on arrival the trail passes it to
 * `FadeBeamHead` before it ends.
 */
#include "effects/classes/drain_trails.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "effects/classes/class_conventions.h"
#include "effects/runtime/effect_resources.h"
#include "effects/runtime/effect_sound.h"

namespace ec = effect_classes;

namespace effect_classes {

std::shared_ptr<CEffectBeam> NewHeadedBeam(const Vec3& head, float size, uint32_t beam_colour,
                                           uint32_t head_colour, double point_life) {
    const float w = 0.7f * size;
    auto trail = NewEffect<CEffectBeam>(beam_colour, false, point_life, 1.6f * w, 1.0f);
    LoadEffectTexture(trail->texture, "beam_00");
    trail->u0 = 0;
    trail->u1 = 0.25f;
    trail->AddPoint(head);
    // The glow gets a practically endless life because the flight time is not known yet;
    // `FadeBeamHead` sets the real end. It must stay the first child, since that function looks
    // for it at index 0.
    BillboardDesc desc = spawn::Desc(head, 6 * w, 6 * w, head_colour);
    desc.uv[1] = 0.5f;
    desc.uv[2] = 0.5f;
    auto glow = std::make_unique<CBillboard>(static_cast<double>(FLT_MAX), desc, 5);
    LoadEffectTexture(glow->texture, "par01");
    trail->AddChild(std::move(glow));
    return trail;
}

// Fade limits are fractions of the glow's life, so the fade starts at clock ÷ (clock + hold). With
// a clock of 0.9 and a hold of 0.3 the life becomes 1.2 and the fade starts at 0.75 of it, which
// is the clock value 0.9 again. A beam without a first child is left alone.
void FadeBeamHead(CEffectBeam& trail, double clock, double hold) {
    if (trail.children.empty() || !trail.children[0]) return;
    CBillboard& glow = *trail.children[0];
    glow.life = clock + hold;
    const float in_end = 0, out_start = static_cast<float>(clock / (clock + hold));
    glow.SetChannel(CBillboard::kAlpha, TweenScalarFadeInOut, EaseLinear, &in_end, &out_start);
}

void DropBeamSpark(const Vec3& head, float size, uint32_t colour, bool random_alpha) {
    const double life = R01() * 0.2 + 0.4;
    const float q = (U(0, 1) * 2 + 1) * size;
    if (random_alpha) colour = WithAlpha(colour, 100 + xorshift128_next() % 60);
    const float theta = U(0, kTwoPi);
    // The radius is drawn evenly, without a square root, so sparks gather towards the head instead
    // of covering the disc evenly.
    const float r = U(0, 1) * 3 * size;
    const Vec3 at = head + Vec3{r * std::cos(theta), 0, r * std::sin(theta)};
    if (auto spark = spawn::AddBillboard("ball_02", life, spawn::Desc(at, q, q, colour), 5))
        spawn::PositionTo(*spark, at - Vec3{0, (U(0, 1) * 4 + 8) * size, 0}, EaseSquare);
}

}  // namespace effect_classes

namespace efEffect {

CDrain::CDrain(const ec::Vec3& source, const ec::Vec3& to, float z, double k, const Colours& c, double delay)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      head(source),
      target(to),
      size(z),
      speed(k),
      colours(c) {
    const float e = ec::U(0, ec::kTwoPi);
    const float a = ec::U(0, ec::kTwoPi);
    ec::Vec3 d = DirectionFromAngles(a, e);
    // The height becomes at least 2 + 2 × size before normalising, so the trail leaves steeply
    // upwards, and more steeply the larger it is.
    d.y = std::fabs(d.y) + 2 + 2 * size;
    d3d::Vec3Normalize(&start_direction, d);
    // Negative time is the wait; the steering in `Update` counts from zero.
    time = -delay;
}

// The flag, not the weak pointer, records that the beam was made: the beam can end on its own, and
// testing the pointer would then make a second one.
void CDrain::MakeBeam() {
    beam = ec::NewHeadedBeam(head, size, colours.beam, colours.head, point_life);
    beam_made = true;
}

bool CDrain::Update(double dt) {
    if (!beam_made) MakeBeam();
    const ec::Vec3 d = target - head;
    const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A trail on its target has no direction to take (and arrives below).
    const ec::Vec3 n = dist > 0 ? d * (1 / dist) : ec::Vec3{0, 0, 0};
    const double s = speed * time;
    const auto k = static_cast<float>(std::min(1.0, s));
    // Steering blends from 0.6 × the start direction to the full target direction. At k = 0.5 the
    // velocity is half the target direction plus 0.3 of the start direction. Both are at most unit
    // length, so the velocity never exceeds 1 and a move cannot be longer than `step`.
    const ec::Vec3 v = n * k + start_direction * (0.6f * (1 - k));
    if (!arrived) {
        const auto step = static_cast<float>(60 * dt);
        // The target counts as reached once it lies within one step: 1 unit at 60 updates a
        // second, 6 units in an update of 0.1 s. Snapping to it then avoids overshooting and
        // circling.
        if (dist > step) {
            head = head + v * step;
        } else {
            if (auto trail = beam.lock()) ec::FadeBeamHead(*trail, s, point_life);
            arrived = true;
            head = target;
        }
    } else {
        head = target;
    }
    const double s0 = s - dt;
    // The head has already moved, so a point or spark due in the arriving update lands on the
    // target.
    if (std::floor(s / (1.0 / 60)) != std::floor(s0 / (1.0 / 60)))
        if (auto trail = beam.lock()) trail->AddPoint(head);
    if (std::floor(s / (1.0 / 45)) != std::floor(s0 / (1.0 / 45)))
        ec::DropBeamSpark(head, size, colours.spark, false);
    return !arrived;
}

}  // namespace efEffect

namespace effect_classes {

namespace drain_trails_local {

void Volley(const Vec3& source, const Vec3& target, int32_t trails, float size, double speed,
            const efEffect::CDrain::Colours& colours, double delay) {
    for (int32_t i = 0; i < trails; ++i) {
        // Trail and sound share the wait: three trails with a delay of 0.5 start at 0.5, 0.6 and
        // 0.7 s.
        const double wait = delay + 0.1 * i;
        NewEffect<efEffect::CDrain>(source, target, size, speed, colours, wait);
        PlayEffectSE("ef048", 100, wait);
    }
}

void Delayed(const Vec3& source, const Vec3& target, float power, double delay,
             const efEffect::CDrain::Colours& colours) {
    Volley(source, target, 3, 0.3f * power, 1.0, colours, delay);
    PlayEach({"ef098", "ef103"}, delay);
}

}  // namespace drain_trails_local

namespace dtl = drain_trails_local;

void SpawnDrainTrailsBlue(const Vec3& source, const Vec3& target, float power) {
    dtl::Volley(source, target, 3, 0.3f * power, 1.0, efEffect::CDrain::kBlue, 0);
    PlayEach({"ef104"});
}

void SpawnDrainTrailsPurple(const Vec3& source, const Vec3& target, float power) {
    dtl::Volley(source, target, 3, 0.3f * power, 1.0, efEffect::CDrain::kPurple, 0);
    PlayEach({"ef104"});
}

void SpawnDrainTrailsBlueDelayed(const Vec3& source, const Vec3& target, float power, double delay) {
    dtl::Delayed(source, target, power, delay, efEffect::CDrain::kBlue);
}

void SpawnDrainTrailsPurpleDelayed(const Vec3& source, const Vec3& target, float power, double delay) {
    dtl::Delayed(source, target, power, delay, efEffect::CDrain::kPurple);
}

void SpawnDrainTrailsGreenDelayed(const Vec3& source, const Vec3& target, float power, double delay) {
    dtl::Delayed(source, target, power, delay, efEffect::CDrain::kGreen);
}

void SpawnDrainTrailsFromRequest(const EffectRequest& r) {
    const Vec3 source = r.position + Vec3{r.param1 * r.angle(), r.param2, 0};
    dtl::Volley(source, r.position, 6, 0.15f * r.power, 2.0, efEffect::CDrain::kPurple, 0);
    PlayEach({"ef098", "ef103"});
}

void SpawnRisingSparkles(const Vec3& p, uint32_t c, float s, int32_t layer) {
    const uint32_t a = c >> 24;
    // The alpha is squared before it is scaled, which dims faint colours more than strong ones:
    // 200 gives 200 × 200 / 255 = 156, then × 0.6 = 93.
    const auto alpha = static_cast<uint32_t>(static_cast<float>(a * a / 255) * 0.6f);
    const uint32_t faint = WithAlpha(c, alpha);
    for (int i = 0; i < 120; ++i) {
        const float theta = U(0, kTwoPi);
        // The square root spreads the sparkles evenly over the disc; without it they would crowd
        // the centre.
        const float r = std::sqrt(U(0, 1)) * s;
        const Vec3 at = p + Vec3{r * std::cos(theta), 0, r * std::sin(theta)};
        const float q = (U(0, 1) * 0.2f + 0.2f) * s;
        auto sparkle = spawn::AddBillboard("ball_02", 1.0, spawn::Desc(at, q, 2 * q, faint), layer);
        const float rise = (U(0, 1) * 0.25f + 1) * s;
        if (!sparkle) continue;
        spawn::PositionTo(*sparkle, at + Vec3{0, rise, 0}, EaseLinear);
        spawn::Fade(*sparkle, 0.1f, 0.7f);
        sparkle->depth_test = true;
        // The starts are spread out, so the last sparkle begins at 1.19 s.
        Delay(*sparkle, 0.01 * i);
    }
    PlayEach({"ef077b"});
}

void SpawnRisingSparklesPurple(const Vec3& p, float s) {
    SpawnRisingSparkles(p, 0xC8643296u, s, 5);
}

}  // namespace effect_classes
