/*
 * Emits fire as short-lived pieces from effects that draw nothing themselves. Each update turns
 * the elapsed clock into a number of fixed steps and spawns that many puffs, embers or tubes, so
 * the density does not hang on the frame rate. The standing burst and the moving fire share the
 * same smoke puff and differ in what ends them: a fixed half second for one, arrival at the end
 * point for the other. Pieces already spawned play out on their own lives.
 */
#include "effects/classes/fire_effects.h"

#include <algorithm>
#include <cmath>

#include "effects/basic/spawn_pieces.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/elements/element_pieces.h"
#include "effects/runtime/billboard_variants.h"
#include "effects/runtime/effect_sound.h"

using namespace effect_classes;

namespace effect_classes {

// Speeds are divided by the life and accelerations by its square, so a puff covers the same
// distance whether it lives long or short. The sideways acceleration opposes the drift: with a =
// -1.3 the outward speed reaches 0 at 1/1.3, about 77 % of the life, and then the puff draws back
// in.
std::shared_ptr<CBillboard> SpawnFireSmoke(const Vec3& point, uint32_t colour, double life, float size,
                                           bool depth_test, double start_clock, float speed, int32_t layer) {
    const float s = U(0.4f, 0.6f) * size;
    BillboardDesc desc = spawn::Desc(point, s, s, colour);
    desc.rotation = U(0, kTwoPi);
    auto puff = spawn::AddBillboard("smoke_00", life, desc, layer);
    if (!puff) return nullptr;
    const float phi = U(0, kTwoPi);
    const float v = U(0, 1) * speed;
    const float a = -1.3f - U(0, 1) * 0.3f;
    const float w = U(0, 1) * 3 + 5;
    const auto l = static_cast<float>(life);
    const float dx = v * size * std::cos(phi), dz = v * size * std::sin(phi);
    spawn::Ballistic(*puff, {dx / l, size / l, dz / l},
                     {a * dx / (l * l), w * size / (l * l), a * dz / (l * l)}, EaseLinear);
    spawn::SizeTo(*puff, 2.4f * s, 2.4f * s, EaseLinear);
    spawn::Fade(*puff, 0.2f, 0.6f);
    puff->depth_test = depth_test;
    puff->time = start_clock;
    return puff;
}

}  // namespace effect_classes

namespace efEffect {

CFire::CFire(const Vec3& at, float ember_size_, float spread, int32_t count, uint32_t fire, uint32_t ember,
             bool high, double period, double life, float smoke, float flame)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, kListAdd),
      position(at),
      smoke_size(smoke),
      flame_size(flame),
      ember_period(period),
      ember_life(life),
      ember_size(ember_size_),
      ember_spread(spread),
      ember_count(count),
      fire_colour(fire),
      ember_colour(ember),
      high_layer(high) {
    holder.PreloadTexture("smoke_00");
}

CFire::~CFire() {
    holder.Clear();
}

void CFire::Embers(double t, double dt) {
    if (embers_made >= ember_count || ember_period == 0) return;
    const float h = ember_spread;
    for (int64_t n = Ticks(t, dt, ember_period); n > 0; --n) {
        const double life = EffectRandomRange(0.9, 1.1) * ember_life;
        const float q = U(0.75f, 1.25f) * ember_size;
        auto ball = spawn::AddBillboard("ball_03", life, spawn::Desc(position, q, q, ember_colour), 5);
        if (ball) {
            const float phi = U(0, kTwoPi);
            const float d = USorted(h, 2 * h);
            const float hop[3] = {d * std::cos(phi), USorted(h, 1.5f * h), d * std::sin(phi)};
            ball->SetChannel(CBillboard::kPosition, TweenVec3DoubleHop, EaseLinear, hop, nullptr);
            spawn::Fade(*ball, 0.1f, 0.9f);
        }
        if (++embers_made >= ember_count) return;
    }
}

void CFire::Flames(double t, double dt) {
    const float f = flame_size;
    if (f <= 0 || flames_made >= 2) return;
    const int32_t layer = high_layer ? 3 : 5;
    const Vec3 q = position + Vec3{0, 0.1f, 0};
    // The tube takes 62.5 % of the fire's alpha, so it is fainter than the ring at its foot: 0xA0
    // is 160 and gives 100.
    const uint32_t alpha = static_cast<uint32_t>(std::lround((fire_colour >> 24) * 0.625));
    const uint32_t tube = WithAlpha(fire_colour, alpha);
    for (int64_t n = Ticks(t, dt, 0.1); n > 0; --n) {
        SpawnSkillRing(q, 0.7, 1.248f * f, 4.16f * f, fire_colour, layer, depth_test);
        const float phi = U(0, kTwoPi);
        const ModelDesc desc =
            elements::MakeModelDesc(q, {0.78f * f, 2 * f, 0.78f * f}, phi, tube, tube, {0, 0, 4, 1});
        auto model =
            elements::SpawnTurningCylinder(desc, layer, 0.7, 24, 1.3f, 1.0f, {2.6f * f, 0.5f * f, 2.6f * f});
        if (model) model->depth_test = depth_test;
        if (++flames_made >= 2) return;
    }
}

// `time` already includes `dt` here. Smoke, ground rings and tubes follow `depth_test`; the embers
// do not take it. The update that carries the clock past 0.5 s still emits its steps before it
// ends the effect.
bool CFire::Update(double dt) {
    const double t = time;
    const int32_t layer = high_layer ? 3 : 5;
    for (int64_t n = Ticks(t, dt, 0.01); n > 0; --n)
        SpawnFireSmoke(position, fire_colour, 0.6, U(0.8f, 1.2f) * smoke_size, depth_test, 0, 5, layer);
    Embers(t, dt);
    Flames(t, dt);
    return t < 0.5;
}

CMolotov::CMolotov(const Vec3& at, float ember_size_, float spread, int32_t count, double period, double life,
                   float smoke, float flame)
    : CFire(at, ember_size_, spread, count, 0xA0C85032u, 0xC8F0321Fu, false, period, life, smoke, flame) {
    // The base constructor spawns no pieces, so setting this afterwards still reaches the first
    // puff.
    depth_test = false;
}

CMoveFire::CMoveFire(const Vec3& a, const Vec3& b, uint32_t c, double t, float w)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, kListAdd),
      start(a),
      end(b),
      colour(c),
      duration(t),
      width(w) {
    holder.PreloadTexture("smoke_00");
}

CMoveFire::~CMoveFire() {
    holder.Clear();
}

bool CMoveFire::Update(double dt) {
    const double t = time, t0 = t - dt;
    // The trail sprite and the sound belong to the start of the flight and are made once. The
    // sound lies outside the duration check, so a flight that arrives at once is heard too.
    if (Passes(t, dt, 0.01)) {
        if (duration > 0) {
            auto trail = std::make_shared<CBBAfter>(spawn::Desc(start, 2.5f * width, 2.5f * width, colour), 5,
                                                    duration);
            if (spawn::AddPiece("smoke", trail)) {
                spawn::PositionTo(*trail, end, EaseLinear);
                spawn::SizeTo(*trail, 0, 0, EaseLinear);
                spawn::Fade(*trail, 0.1f, 1.0f);
                trail->interval = 0.015;
                trail->after_life = 0.3;
            }
        }
        PlayEffectSE("ef044", 100, 0);
    }
    // Smoke is laid at the start of each 0.01 s step rather than at the current clock, so a long
    // frame leaves no gap. With a duration of 0.5 s, t0 = 0.2 and three steps, u is 0.40, 0.42 and
    // 0.44.
    for (int64_t j = 0, n = Ticks(t, dt, 0.01); j < n; ++j) {
        // A duration of 0 or less arrives at once.
        const double u = duration > 0 ? std::min(1.0, (t0 + 0.01 * static_cast<double>(j)) / duration) : 1.0;
        const Vec3 at = start + (end - start) * static_cast<float>(u);
        const float s = U(0.8f, 1.2f) * width;
        for (int i = 0; i < 3; ++i) SpawnFireSmoke(at, colour, 0.6, s, true, 0, 5, 5);
        // The check comes after the puffs, so the last three are laid exactly on the end point,
        // where u is capped at 1.
        if (u >= 1) return false;
    }
    return true;
}

}  // namespace efEffect
