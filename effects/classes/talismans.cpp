/*
 * Moves paper cards whose place and spin are worked out afresh from the effect's clock, so a
 * flight does not drift with the frame rate. A class's constructor calls MakeCard; its Update
 * hands the card's new place to StepCard, then fires whatever that moment brings. Glows, smoke and
 * bolts are spawned as effects of their own and can outlive the card. Later beats are arranged at
 * spawn time, by Delay, a negative clock or a sound's delay.
 */
#include "effects/classes/talismans.h"

#include <algorithm>
#include <cmath>

#include "battle/stratum/rogue_random.h"
#include "effects/basic/smoke_emitters.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/fire_effects.h"
#include "effects/classes/status_clouds.h"
#include "effects/runtime/effect_device.h"
#include "effects/runtime/effect_resources.h"
#include "effects/runtime/effect_sound.h"
#include "effects/runtime/effect_view.h"
#include "effects/runtime/lightning.h"

namespace effect_classes {

namespace talismans_local {

// The card's width is 55 ÷ 164 of its height.
inline constexpr float kCardAspect = 0.33536586f;
// Three whole turns: the card comes back to its base rotation without a jump.
inline constexpr float kThreeTurns = 6 * kPi;

// A billboard with a size channel growing linearly from 0 and a fade, depth test off.
std::shared_ptr<CBillboard> GrowingGlow(const char* texture, double life, const Vec3& at, uint32_t colour,
                                        int32_t layer, float size, float in_end, float out_start) {
    auto glow = spawn::AddBillboard(texture, life, spawn::Desc(at, 0, 0, colour), layer);
    if (!glow) return nullptr;
    spawn::SizeTo(*glow, size, size, EaseLinear);
    spawn::Fade(*glow, in_end, out_start);
    glow->depth_test = false;
    return glow;
}

}  // namespace talismans_local

namespace talisman_l = talismans_local;

// The middle point given to the bolt is the midpoint of its ends, so the base path is straight.
// With inner 0.5 and outer 2 it lies 1.25 from the centre.
void SpawnCrackleBolt(const Vec3& centre, float inner, float outer, float width, float jitter_scale,
                      double life, const char* texture) {
    const float e = U(0, 1) * kTwoPi;
    const float a = U(0, 1) * kTwoPi;
    const Vec3 d = DirectionFromAngles(a, e);
    const float jitter = U(1.8f, 2.2f) * jitter_scale;
    const int32_t segments = 4 + quenlow::ROGUE::global_uniform_int(0, 0x7FFFFFFF) % 4;
    const Vec3 from = centre + d * inner, to = centre + d * outer;
    auto bolt = NewEffect<::CLightningVolt>(from, (from + to) * 0.5f, to, width, jitter, segments, life);
    bolt->tapered_ends = true;
    if (texture) LoadEffectTexture(bolt->texture, texture);
}

void DrawTalisman(CBillboard* piece) {
    namespace d3d = platform::d3d;
    RenderStateGuard lighting(d3d::rs::kLighting, 0);
    EffectDevice().SetTransform(d3d::ts::kWorld, d3d::Matrix::Identity());
    if (!piece) return;
    if (piece->layer == 6) {
        // This blend gives destination × (1 − source): a source channel of 0.25 keeps 75% of what
        // is already drawn, and black changes nothing.
        RenderStateGuard source(d3d::rs::kSrcBlend, d3d::blend::kZero);
        RenderStateGuard destination(d3d::rs::kDestBlend, d3d::blend::kInvSrcColor);
        piece->DrawImmediate();
    } else {
        piece->DrawImmediate();
    }
}

void StepOwnedPiece(const CEffect& owner, CBillboard* piece, double dt, const Vec3& at,
                    const float* rotation) {
    if (!piece) return;
    const double step = GatedStep(owner, dt);
    piece->time += step;
    piece->Update(step);
    // Written after Update, so the owner's point and rotation win over anything the piece's
    // channels set in the same fields.
    piece->current.position[0] = at.x;
    piece->current.position[1] = at.y;
    piece->current.position[2] = at.z;
    if (rotation) piece->current.rotation = *rotation;
}

// The 80 places lie π/20 (9°) apart, so 40 make one turn. The walk starts at angle π, the point r
// below the centre in x, and place i opens 0.3 + 0.02 × i seconds in, the last one at 1.88 s.
void SpawnHakutoSexy(const Vec3& c, float r) {
    for (int32_t i = 0; i < 80; ++i) {
        const float theta = kPi + static_cast<float>(i) * kPi / 20;
        const Vec3 q = c + Vec3{r * std::cos(theta), 0, r * std::sin(theta)};
        // Cards fly to the first place alone: three on one path, started 0, 0.05 and 0.1 s in, so
        // they trail one another.
        if (i == 0)
            for (int32_t j = 0; j < 3; ++j) NewEffect<efEffect::CHakutoSexy>(c, q, 0.3, 0.05 * j);
        // The 0.3 repeats the cards' flight time; change both together, or the hearts no longer
        // open as the first card lands.
        const double delay = 0.3 + 0.02 * i;
        for (int32_t k = 0; k < 6; ++k) {
            const float size = U(0.4f, 0.6f);
            BillboardDesc desc = spawn::Desc(q, size, size, 0xC8C86496u);
            desc.rotation = U(-0.2f, 0.2f);
            const float e = U(0, 1) * kTwoPi;
            const float a = U(0, 1) * kTwoPi;
            const Vec3 d = DirectionFromAngles(a, e);
            auto heart = spawn::AddBillboard("heart_01", 0.4, desc, 5);
            if (!heart) continue;
            spawn::PositionTo(*heart, q + d * 6, EaseSqrt);
            spawn::SizeTo(*heart, 3 * size, 3 * size, EaseLinear);
            spawn::Fade(*heart, 0.1f, 0.8f);
            heart->depth_test = false;
            Delay(*heart, delay);
        }
        SpawnShineFlash(q, 0xC86496u, 0x00C86496u, 3.5f, 0.5, delay);
    }
    PlayEach({"ef037", "ef044"});
    PlayEach({"ef071", "ef075", "ef108", "ef112", "ef70z2"}, 0.3);
}

}  // namespace effect_classes

namespace efEffect {

namespace ec = effect_classes;
namespace talisman_l = effect_classes::talismans_local;
using ec::Vec3;

// ---- the shared card ---------------------------------------------------------------------------

CTalisman::CTalisman(const Vec3& from, const Vec3& to, float size_, float rotation)
    : CEffect(2, kGroupWorld, 1, 0.0, ec::kListPushBack),
      start_point(from),
      end_point(to),
      size(size_),
      base_rotation(rotation) {}

CTalisman::~CTalisman() {
    card.reset();
}

// Called from the derived constructors, since only they know the card's life, colour and whether
// it lies flat. The size is the card's height: 2 gives a card about 0.67 wide.
void CTalisman::MakeCard(bool flat, double life, uint32_t colour) {
    BillboardDesc desc = spawn::Desc(start_point, talisman_l::kCardAspect * size, size, colour);
    desc.rotation = base_rotation;
    if (flat)
        card = std::make_unique<CPrimitive>(desc, 2, false, Vec3{0, 1, 0}, life);
    else
        card = std::make_unique<CBillboard>(life, desc, 2);
    LoadEffectTexture(card->texture, "fuda");
    spawn::Fade(*card, 0, 0.95f);
}

// There is no clamp here. Callers cap u at 1, so a late update leaves the card on end_point and
// not beyond it.
Vec3 CTalisman::FlightPoint(float u) const {
    return start_point + (end_point - start_point) * u;
}

void CTalisman::StepCard(double dt, const Vec3& at, const float* rotation) {
    ec::StepOwnedPiece(*this, card.get(), dt, at, rotation);
}

bool CTalisman::Draw() {
    ec::DrawTalisman(card.get());
    return true;
}

// ---- the plain card -------------------------------------------------------------------------------

CHakutoAttack::CHakutoAttack(const Vec3& from, const Vec3& to, float rotation, double life_, float size_)
    : CTalisman(from, to, size_, rotation), life(life_) {
    MakeCard(true, life, 0xFFFFFFFFu);
}

bool CHakutoAttack::Update(double dt) {
    // A life of 0 or less is there at once.
    const auto u = static_cast<float>(life > 0 ? std::min(1.0, time / life) : 1.0);
    StepCard(dt, FlightPoint(u), nullptr);
    return life > time;
}

// ---- the card that bursts where it lands ----------------------------------------------------------

CHakutoHold::CHakutoHold(const Vec3& from, const Vec3& to, float rotation, double flight_, double hold_,
                         float size_)
    : CTalisman(from, to, size_, rotation),
      total(flight_ + hold_),
      flight(flight_),
      hold(hold_),
      flight_fraction(static_cast<float>(total > 0 ? flight_ / total : 1.0)) {
    MakeCard(false, total, 0xFFFFFFFFu);
}

// The spin runs over the flight alone: with a flight of 0.6 s the card has made one whole turn at
// 0.2 s and its third as it lands. After that it rests at the base rotation until total runs out.
bool CHakutoHold::Update(double dt) {
    const double t = time;
    const auto u = static_cast<float>(flight > 0 ? std::min(1.0, t / flight) : 1.0);
    const float rotation = t < flight ? base_rotation + talisman_l::kThreeTurns * u : base_rotation;
    StepCard(dt, FlightPoint(u), &rotation);
    if (ec::Passes(t, dt, flight)) Arrive();
    return total > t;
}

// Spawns the whole landing at once, in two beats. The glows start now and swell through the hold,
// while rings, smoke and the fail-item cloud wait for b, 80% of it. With a hold of 1 s the rings
// start 0.8, 0.95 and 1.1 s after landing and the puffs from 0.8 to 1.39 s, so some begin after
// the card has gone.
void CHakutoHold::Arrive() {
    const float s = 2 * size;
    const double h = hold, b = static_cast<double>(0.8f) * h;
    const Vec3& p = end_point;
    talisman_l::GrowingGlow("circle_02", h, p, 0x64FFFFFFu, 6, 2.4f * s, 0.5f, 0.9f);
    talisman_l::GrowingGlow("ball_05", h, p, 0xF0C86432u, 5, 2 * s, 0.5f, 0.9f);
    for (int32_t j = 0; j < 3; ++j) {
        auto ring = spawn::AddBillboard("circle_11", 0.6, spawn::Desc(p, s, s, 0x28C86432u), 5);
        if (!ring) continue;
        spawn::SizeTo(*ring, 1.6f * s, 1.6f * s, EaseLinear);
        spawn::Fade(*ring, 0, 0.7f);
        ring->depth_test = false;
        ec::Delay(*ring, b + 0.15 * j);
    }
    for (int32_t k = 0; k < 60; ++k) {
        const uint32_t colour = k % 2 == 1 ? 0xA0C86432u : 0xA0969632u;
        if (auto puff = ec::SpawnFireSmoke(p, colour, 0.6, ec::U(0.8f, 1.2f) * s, false, 0, 5, 2))
            ec::Delay(*puff, b + 0.01 * k);
    }
    // Starting the clock at −b holds the smoke back until b seconds have passed.
    NewEffect<CSmoke>(p, 2 * s, 0xC8969632u, nullptr, 0.015, 1.0f, 0.0f)->time = -b;
    NewEffect<CBatFailItem>(p, s / 3, 0.8f, 0xA0C86432u, 0x78C86432u)->time = -(b + 0.2);
    ec::PlayEach({"ef075"});
    ec::PlayEach({"ef064", "ef098"}, b);
}

// ---- the card that calls the thunder down ------------------------------------------------------

CHakutoGourai::CHakutoGourai(const Vec3& from, const Vec3& to, float rotation, double flight, double hold,
                             float size_)
    : CTalisman(from, to, size_, rotation),
      total(flight + hold),
      flight_fraction(static_cast<float>(total > 0 ? flight / total : 1.0)) {
    MakeCard(true, total, 0xFFFFFFFFu);
}

// Here u covers flight and hold together, so dividing by flight_fraction stretches the flight's
// share back to 0 to 1. With 0.5 s of flight and 1.5 s of hold the fraction is 0.25; at 0.25 s u
// is 0.125 and the card is half way. With no flight the comparison fails and the division by 0 is
// not reached.
Vec3 CHakutoGourai::CardPoint(double clock) const {
    const auto u = static_cast<float>(total > 0 ? std::min(1.0, clock / total) : 1.0);
    return u < flight_fraction ? FlightPoint(u / flight_fraction) : end_point;
}

float CHakutoGourai::CardRotation(double clock) const {
    const auto u = static_cast<float>(total > 0 ? std::min(1.0, clock / total) : 1.0);
    if (u < flight_fraction) return base_rotation;
    // Slow at first, fastest at the end of the hold.
    const float f = (u - flight_fraction) / (1 - flight_fraction);
    // The cube makes the first half of the hold worth one eighth of the three turns, 135°. At f =
    // 1 the card is back at its base rotation.
    return base_rotation + talisman_l::kThreeTurns * f * f * f;
}

bool CHakutoGourai::Update(double dt) {
    const double t = time;
    const float rotation = CardRotation(t);
    StepCard(dt, CardPoint(t), &rotation);

    const auto u = static_cast<float>(total > 0 ? std::min(1.0, t / total) : 1.0);
    const bool flying = u < flight_fraction;
    // Bolts keep one size in flight and grow through the hold: with a flight_fraction of 0.25, k
    // climbs from 1 to 2.5.
    const float k = flying ? 1.0f : 1 + 2 * (u - flight_fraction);
    const float s = size / 3 * k;
    const double period = flying ? 0.02 : 0.15;
    // One update behind: the multiples passed between the two previous clock values.
    const int64_t n = static_cast<int64_t>(std::floor((t - dt) / period) - std::floor((t - 2 * dt) / period));
    // A long step owes several crackles. At t = 0.1 with dt = 0.05 and the flight's period of
    // 0.02, n is 2, and they are laid where the card is at 0.05 and 0.07 s, spread along the path
    // and not heaped on one point.
    for (int64_t i = 0; i < n; ++i) Crackle(CardPoint(t - dt + static_cast<double>(i) * period), s);

    if (ec::Passes(t, dt, static_cast<double>(flight_fraction) * total)) StrikeDown();
    return total > t;
}

void CHakutoGourai::Crackle(const Vec3& at, float s) {
    for (int32_t j = 0; j < 3; ++j)
        ec::SpawnCrackleBolt(at, 0, 2 * s, j == 0 ? s : 0.5f * s, s, 0.4, nullptr);
}

// Runs as the flight ends, yet the bolts wait for b, 90% of the hold h, while the glows swell. For
// a hold of 1 s the bolts, ring and thunder ball start 0.9 s after the card arrives. The ground
// glow lives 1.2 × h, so it is still there beneath them.
void CHakutoGourai::StrikeDown() {
    const double h = (1 - static_cast<double>(flight_fraction)) * total;
    const double b = static_cast<double>(0.9f) * h;
    const float s = 3 * size;
    const Vec3& p = end_point;
    const Vec3 ground{p.x, 0.1f, p.z};
    talisman_l::GrowingGlow("ball_02", h, p, 0x64000000u, 2, 1.2f * s, 0.8f, 0.9f);
    talisman_l::GrowingGlow("ball_05", h, p, 0xF06464C8u, 5, s, 0.8f, 0.9f);
    if (auto glow = spawn::AddPrimitive("ball_05", static_cast<double>(1.2f) * h,
                                        spawn::Desc(ground, 0, 0, 0xF06464C8u), 5)) {
        spawn::SizeTo(*glow, 2 * s, 2 * s, EaseLinear);
        spawn::Fade(*glow, 0.8f, 0.9f);
    }
    // The middle point is halfway between heights p.y + 0.1 and 0.1, so a card at height 2 gives
    // 1.1.
    const Vec3 from{p.x, p.y + 0.1f, p.z}, via{p.x, (p.y + 0.2f) / 2, p.z};
    for (int32_t j = 0; j < 3; ++j) {
        auto bolt =
            NewEffect<::CLightningVolt>(from, via, ground, j == 0 ? 1.2f * size : 0.6f * size, 0.0f, 0, 1.0);
        bolt->tapered_ends = true;
        bolt->time = -b;
    }
    if (auto ring = SpawnBillboard("circle_11", ground, 0.7, 20.8f * size, 0x646464C8u, 5))
        ec::Delay(*ring, b);
    if (auto ball = CThunderBall::Create(ground, 9.6f * size, 1.2f, true, 1.1)) ball->time = -b;
    ec::PlayEach({"ef104"});
    ec::PlayEach({"ef153"}, 0.1 * b);
    ec::PlayEach({"ef146b", "ef931", "ef930b"}, b);
}

// ---- the cards of the hearts --------------------------------------------------------------------

CHakutoSexy::CHakutoSexy(const Vec3& from, const Vec3& to, double life_, double delay)
    : CTalisman(from, to, 1.0f, 0.0f), life(life_) {
    MakeCard(false, life, 0xFFFFA0F0u);
    time = -delay;
}

bool CHakutoSexy::Update(double dt) {
    const double t = time;
    const auto u = static_cast<float>(life > 0 ? std::min(1.0, t / life) : 1.0);
    const float rotation = t < life ? base_rotation + talisman_l::kThreeTurns * u : base_rotation;
    StepCard(dt, FlightPoint(u), &rotation);
    return life > t;
}

}  // namespace efEffect
