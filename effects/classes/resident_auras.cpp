/*
 * Keeps auras going around a unit or place by spawning short-lived pieces at fixed periods for as
 * long as the effect exists. A common base holds position, scale, colour and alpha; its setters
 * only store them, and the next Update reads them for the pieces it spawns. Each Update returns
 * true throughout, so none of these effects ends itself. The circle trap and the barrier also
 * spawn pieces with advanced clocks in their constructors, so that they appear already running.
 */
#include "effects/classes/resident_auras.h"

#include <cmath>

#include "effects/basic/spawn_pieces.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/elements/aura_particles.h"
#include "effects/elements/flame_effects.h"
#include "effects/runtime/effect_random.h"

namespace efEffect {

namespace resident_auras_local {

using effect_classes::kTwoPi;
using effect_classes::Ticks;
using effect_classes::U;
using effect_classes::Vec3;
using effect_classes::WithAlpha;

// A flat quad on the ground that fades in and out, started part-way into its life.
std::shared_ptr<CPrimitive> GroundQuad(const char* texture, double life, const Vec3& at, float size,
                                       uint32_t colour, int32_t layer, double start_clock) {
    auto quad = spawn::AddPrimitive(texture, life, spawn::Desc(at, size, size, colour), layer);
    if (!quad) return nullptr;
    spawn::Fade(*quad, 0.1f, 0.7f);
    // Set after the quad is added; a quad due earlier in the step gets a larger clock and so shows
    // the age it would have had.
    quad->time = start_clock;
    return quad;
}

}  // namespace resident_auras_local

using namespace resident_auras_local;

CSteeredEffect::CSteeredEffect(const Vec3& at, float scale_, uint32_t colour_, int32_t mode)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, mode), position(at), scale(scale_), colour(colour_) {}

// A null pointer keeps the old position; pieces already in flight do not follow a move.
void CSteeredEffect::SetPosition(const Vec3* at) {
    if (at) position = *at;
}

void CSteeredEffect::SetScale(float value) {
    scale = value;
}

void CSteeredEffect::SetColor(uint32_t argb) {
    colour = argb;
}

// Zero stops the emission of the trap, the twinkle, the barrier and the steady smoke without
// ending them; raising it again resumes it. The encounter smoke does not read it.
void CSteeredEffect::SetAlpha(int32_t value) {
    alpha = value;
}

// Gives only the alpha value, the colour's own alpha scaled by the steered one; callers combine it
// with a colour themselves.
uint32_t CSteeredEffect::ColourAlpha() const {
    return effect_classes::ScaledAlpha(colour, alpha);
}

// ---- circle trap ------------------------------------------------------------------------

CCircleTrap::CCircleTrap(const Vec3& at, float scale_)
    : CSteeredEffect(at, scale_, 0x64FFFFFFu, effect_classes::kListAdd) {
    holder.PreloadTexture("ball_03");
    time += 1.0;
    // Emits a whole second at once, with the clock moved to 1.0 to match: about five shadows, ten
    // rings, ten motes and one wave, each with the clock it would have by now.
    Emit(position, scale, colour, alpha, 1.0, 1.0);
}

CCircleTrap::~CCircleTrap() {
    holder.Clear();
}

bool CCircleTrap::Update(double dt) {
    if (alpha != 0) Emit(position, scale, colour, alpha, time, effect_classes::GatedStep(*this, dt));
    return true;
}

// t is the time at the end of the step and step its length. All inputs come as arguments, so the
// constructor's one-second fill and the frame updates share this code.
void CCircleTrap::Emit(const Vec3& p, float s, uint32_t col, int32_t a, double t, double step) {
    const uint32_t a_col = effect_classes::ScaledAlpha(col, a);
    // In single precision, as the glow of the traps.
    const auto a1 = static_cast<uint32_t>(static_cast<float>(a_col) * 0.6f);
    // The rounding matters: an alpha of 100 times 0.7f becomes exactly 70 in single precision,
    // while the same product held in double lies just below 70 and would truncate to 69.
    const auto a2 = static_cast<uint32_t>(static_cast<float>(a_col) * 0.7f);
    // The shadow quads have a fixed dark colour, so the steered colour and alpha do not change
    // them.
    const int64_t shadows = Ticks(t, step, 0.2);
    for (int64_t i = 0; i < shadows; ++i)
        GroundQuad("circle_02", 0.5, p, 1.2f * s, 0x78000000u, 2, step - 0.2 * static_cast<double>(i));
    const int64_t rings = Ticks(t, step, 0.1);
    for (int64_t i = 0; i < rings; ++i) {
        BillboardDesc desc = spawn::Desc(p, 0.9f * s, 0.9f * s, WithAlpha(col, a1));
        // The start angle is the clock itself, so rings born 0.1 s apart begin 0.1 radians apart,
        // and each turns 0.2 radians further. Rings of the same call share one angle.
        desc.rotation = static_cast<float>(t);
        auto ring = spawn::AddPrimitive("s_ring0", 0.5, desc, 5);
        if (!ring) continue;
        spawn::RotationTo(*ring, static_cast<float>(t + 0.2), EaseLinear);
        spawn::Fade(*ring, 0.1f, 0.7f);
        ring->time = step - 0.1 * static_cast<double>(i);
    }
    const int64_t waves = Ticks(t, step, 0.6);
    for (int64_t i = 0; i < waves; ++i) {
        auto wave =
            GroundQuad("circle_04", 1.6, p, 0, WithAlpha(col, a2), 5, step - 0.6 * static_cast<double>(i));
        if (wave) spawn::SizeTo(*wave, 1.4f * s, 1.4f * s, EaseSqrt);
    }
    // Uses the ring count again, so one mote is due for each ring. The radius is drawn without a
    // square root, which makes the motes denser towards the centre.
    for (int64_t i = 0; i < rings; ++i) {
        const float phi = U(0, kTwoPi);
        const float rho = U(0, 1) * s;
        const Vec3 q{p.x + rho * std::cos(phi), p.y, p.z + rho * std::sin(phi)};
        const float size = U(0.2f, 0.4f) * s;
        auto mote =
            spawn::AddBillboard("ball_02", 1.4, spawn::Desc(q, size, 2 * size, WithAlpha(col, a1)), 5);
        if (!mote) continue;
        spawn::PositionTo(*mote, q + Vec3{0, U(2, 2.5f) * s, 0}, EaseLinear);
        spawn::Fade(*mote, 0.1f, 0.7f);
        mote->time = step - 0.1 * static_cast<double>(i);
    }
}

// ---- twinkle ------------------------------------------------------------------------------

CTwinkle::CTwinkle(const Vec3& at, float scale_)
    : CSteeredEffect(at, scale_, 0xFFFFFFFFu, effect_classes::kListAdd) {
    holder.PreloadTexture("cross_00");
}

CTwinkle::~CTwinkle() {
    holder.Clear();
}

bool CTwinkle::Update(double dt) {
    if (alpha == 0) return true;
    const float s = scale;
    // A zero alpha has already returned above, so nothing is spawned then. Otherwise a cross is
    // due every 0.2 s and lives 1.1 to 1.76 s, which keeps several in the air at once.
    for (int64_t n = Ticks(time, effect_classes::GatedStep(*this, dt), 0.2); n > 0; --n) {
        const double life = (U(0, 1) * 0.3f + 0.5f) * 2.2f;
        const float size = U(0.3f, 0.6f) * s;
        const float rho0 = U(0, kTwoPi);
        const float phi = U(0, kTwoPi);
        const float reach = U(0, 1) * s;
        const Vec3 q = position + Vec3{std::cos(phi), 0, std::sin(phi)} * reach;
        // The alpha byte is 0, so the cross starts invisible and only the alpha channel set below
        // brings it into view.
        BillboardDesc desc = spawn::Desc(q, size, size, 0x00505050u);
        desc.rotation = rho0;
        auto cross = spawn::AddBillboard("cross_00", life, desc, 5);
        if (!cross) continue;
        spawn::PositionTo(*cross, q + Vec3{0, U(2, 2.5f) * s, 0}, EaseLinear);
        // The offset runs from −2π to 2π, up to one full turn either way.
        spawn::RotationTo(*cross, U(0, 1) * 2 * kTwoPi - kTwoPi + rho0, EaseLinear);
        const uint32_t x = xorshift128_next();
        // The remainder gives 180 to 254. Multiplying before the integer division keeps the
        // precision: with a colour alpha of 128 the result is 90 to 127, a peak of about 0.35 to
        // 0.5.
        const float peak = static_cast<float>(((x % 75 + 180) * ColourAlpha()) / 255) / 255.0f;
        cross->SetChannel(CBillboard::kAlpha, TweenScalarLerp, EaseSinePulse10, &peak, nullptr);
    }
    return true;
}

// ---- encounter smoke ------------------------------------------------------------------------

CEncount::CEncount(const Vec3& at, float scale_) : CSteeredEffect(at, scale_, 0, effect_classes::kListAdd) {}

bool CEncount::Update(double dt) {
    // The step is taken once and shared by the four streams, so they all count over the same span.
    const double step = effect_classes::GatedStep(*this, dt);
    const float s = scale, ring = 0.35f * s;
    struct Stream {
        double period;
        float height;
    };
    // The stream at ground level is the densest with 20 puffs a second; the raised ones give 10,
    // about 7 and 5.
    for (const Stream& stream : {Stream{0.05, 0}, Stream{0.1, 0.8f}, Stream{0.15, 0.65f}, Stream{0.2, 0.55f}})
        for (int64_t n = Ticks(time, step, stream.period); n > 0; --n)
            SpawnSmokeAuraParticle(position + Vec3{0, stream.height * s, 0}, ring, ring);
    return true;
}

// ---- magic barrier --------------------------------------------------------------------------

CMagicBarrier::CMagicBarrier(const Vec3& at, float scale_)
    : CSteeredEffect(at, scale_, 0xC8C85032u, effect_classes::kListAdd) {
    // Shells with clocks of 0, 0.3 and so on up to 1.5 fall within the 1.6 s life, so the barrier
    // shows every stage of its growth from the first frame.
    for (int i = 0; i < 60; ++i) SpawnShell(0.3 * i);
}

bool CMagicBarrier::Update(double dt) {
    if (alpha == 0) return true;
    // Alpha acts as a switch here: SpawnShell takes the colour as it is, so values other than 0 do
    // not dim the shells.
    for (int64_t n = Ticks(time, effect_classes::GatedStep(*this, dt), 0.3); n > 0; --n) SpawnShell(0);
    return true;
}

void CMagicBarrier::SpawnShell(double start_clock) const {
    const float s = scale;
    auto shell = spawn::AddBillboard("mag_deff", 1.6, spawn::Desc(position + Vec3{0, s, 0}, s, s, colour), 5);
    if (!shell) return;
    spawn::SizeTo(*shell, 1.7f * s, 1.7f * s, EaseSqrt);
    spawn::Fade(*shell, 0.2f, 0.7f);
    shell->time = start_clock;
}

// ---- steady smoke ----------------------------------------------------------------------------

CSmokeTest::CSmokeTest(const Vec3& at, float scale_)
    : CSteeredEffect(at, scale_, 0x80808080u, effect_classes::kListAdd) {
    holder.PreloadTexture("smoke_00");
}

CSmokeTest::~CSmokeTest() {
    holder.Clear();
}

bool CSmokeTest::Update(double dt) {
    if (alpha == 0) return true;
    const float s = scale;
    for (int64_t n = Ticks(time, effect_classes::GatedStep(*this, dt), 0.06); n > 0; --n) {
        const float e = U(0, kTwoPi), a = U(0, kTwoPi);
        const Vec3 v = DirectionFromAngles(a, e);
        // Blends between 3 × scale and 1: scale 1 gives distances of 1 to 3, and at scale 1/3 they
        // are all 1.
        const float d = 3 * s + U(0, 1) * (1 - 3 * s);
        const Vec3 q = position + v * d;
        const float g = (U(0, 1) + 1) * s;
        // The sideways part points back to the vertical axis with half the puff's horizontal
        // offset, so the smoke draws together as it rises.
        const Vec3 drift{-0.5f * d * v.x, U(3, 5), -0.5f * d * v.z};
        SpawnSmokeCloud(q, WithAlpha(colour, ColourAlpha()), g, &drift, 0, 1.0);
    }
    return true;
}

}  // namespace efEffect
