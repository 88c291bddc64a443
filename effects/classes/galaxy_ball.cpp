/*
 * Builds two kinds of ball from the same two pieces: a set of spinning discs and a glow that flies
 * into the centre. The timed attack is laid out in one call, which staggers its pieces by start
 * delays and negative clocks, so nothing has to call back for the later stages. The ball effect it
 * starts then runs on its own clock, making one disc set and throwing crackling bolts that come
 * faster as the discs grow. The energy ball has no such plan: its update keeps emitting glows and
 * short overlapping disc sets. Colours come from fixed tables, picked by scheme or by element.
 */
#include "effects/classes/galaxy_ball.h"

#include <algorithm>
#include <cmath>

#include "battle/stratum/rogue_random.h"
#include "effects/basic/explode_emitters.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/reach_tweens.h"
#include "effects/classes/talismans.h"
#include "effects/runtime/effect_resources.h"
#include "effects/runtime/lightning.h"

namespace effect_classes::galaxy_ball_local {

// One scheme's colours, with alpha in the top byte, then red, green and blue. The discs entries
// follow the loop order of SpawnDiscSet, so the first is the dark backing disc.
struct GalaxyScheme {
    uint32_t gather, glow, strike_glow, converge, cylinder_a, cylinder_b;
    uint32_t discs[4];
    const char* bolt_texture;  // null: the bolt's own
};
inline constexpr GalaxyScheme kViolet{0xB46450DCu,
                                      0xF06464C8u,
                                      0xA06464C8u,
                                      0x786464C8u,
                                      0xC84B4BDCu,
                                      0xC8644B96u,
                                      {0xC8000000u, 0xB46464C8u, 0xB4643296u, 0xB43232C8u},
                                      nullptr};
inline constexpr GalaxyScheme kGold{0xB4C8B450u,
                                    0xA0969632u,
                                    0x6A969632u,
                                    0x50969632u,
                                    0xC8DC644Bu,
                                    0xC8964B4Bu,
                                    {0xC8000000u, 0xB4FFD700u, 0xA0C86432u, 0x8C969632u},
                                    "thunder_04"};

inline const GalaxyScheme& Scheme(bool violet) {
    return violet ? kViolet : kGold;
}

struct EnergyColours {
    uint32_t particle;
    uint32_t discs[4];
};
// Elements 1, 4, 5 and 7 have their own row. Any other number, 0 or 2 for example, gets the green
// default, so an unlisted element still has colours.
inline EnergyColours EnergyColoursOf(int32_t element) {
    switch (element) {
        case 1:
            return {0xC6C85032u, {0xC8000000u, 0xB4C85032u, 0xA0C83232u, 0x8CC86432u}};
        case 4:
            return {0xB4C86432u, {0xC8000000u, 0xB4FFD700u, 0xA03C3C14u, 0x8CC86432u}};
        case 5:
            return {0xC6C86496u, {0xC8000000u, 0xB4C86496u, 0xA028143Cu, 0x8C643296u}};
        case 7:
            return {0xB46464C8u, {0xC8000000u, 0xB487CDEBu, 0xA03232C8u, 0x8C6464C8u}};
        default:
            return {0xB432C832u, {0xC8000000u, 0xB464FA14u, 0xA0145014u, 0x8C32C832u}};
    }
}

// How one disc set looks apart from its colours and size.
struct DiscCard {
    double life;
    float reach_fraction;  // of the life, where the discs reach their size
    float fade_out;        // where the fade-out starts
    bool depth_test;
    double clock;  // the discs' clock at their start
};

// A dark backing disc and three galaxy discs of their own size and spin.
void SpawnDiscSet(const Vec3& at, const uint32_t colours[4], float size, const DiscCard& card) {
    static constexpr float kSize[4] = {1, 0.8f, 1, 1.2f};
    // Entry 0 is the backing disc, which does not turn. A spin of 1 means a target of 4π, two
    // turns over the life; -0.8 gives 1.6 turns the other way and 0.6 gives 1.2, so the galaxy
    // discs slide against each other.
    static constexpr float kSpin[4] = {0, 1, -0.8f, 0.6f};
    for (int32_t i = 0; i < 4; ++i) {
        BillboardDesc desc = spawn::Desc(at, 0, 0, colours[i]);
        // Each disc starts 45 degrees on from the one before; the three that share a texture would
        // otherwise begin at the same angle.
        desc.rotation = static_cast<float>(i) * kPi / 4;
        auto disc = spawn::AddBillboard(i == 0 ? "circle_02" : "galaxy01", card.life, desc, i == 0 ? 2 : 5);
        if (!disc) continue;
        // The discs are made at size zero and reach their target part-way through: with a life of
        // 3 s and a fraction of 0.6 they are full size at 1.8 s.
        const float to[2] = {size * kSize[i], size * kSize[i]}, within[2] = {card.reach_fraction, 0};
        disc->SetChannel(CBillboard::kSize, TweenVec2LerpWithin, EaseLinear, to, within);
        if (kSpin[i] != 0) spawn::RotationTo(*disc, desc.rotation + kSpin[i] * 4 * kPi, EaseLinear);
        spawn::Fade(*disc, 0, card.fade_out);
        disc->depth_test = card.depth_test;
        // Taking over the caller's clock keeps both in step. A ball that makes its set at clock
        // 0.012 passes 0.012 on, and discs of the same life then run out together with it.
        disc->time = card.clock;
    }
}

// A glow that flies from a random point round the centre into it.
std::shared_ptr<CBillboard> SpawnGatherer(const Vec3& centre, float distance_factor, float lo, float hi,
                                          float size_factor, uint32_t colour, double life) {
    // The draws stand in separate statements, which fixes the order in which they use up the
    // random stream; C++ leaves the order of call arguments open.
    const float e = U(0, 1) * kTwoPi;
    const float a = U(0, 1) * kTwoPi;
    const Vec3 d = DirectionFromAngles(a, e);
    // Equal bounds do not mean a fixed distance but a spread of 2 above lo: 4 and 4 give 4 to 6,
    // while 5 and 7.5 are used as they are. The factor is applied last.
    const float distance = (lo == hi ? U(0, 1) * 2 + lo : U(lo, hi)) * distance_factor;
    const float q = U(0.3f, 0.6f) * size_factor;
    auto glow = spawn::AddBillboard("ball_05", life, spawn::Desc(centre + d * distance, q, q, colour), 5);
    if (!glow) return nullptr;
    spawn::PositionTo(*glow, centre, EaseSquare);
    spawn::Fade(*glow, 0.2f, 0.98f);
    return glow;
}

// One strike from the ball's centre c down to the ground point q. The bolts, the flash and the
// thunder ball all take the same delay, so they begin together.
void Strike(const Vec3& c, const Vec3& q, float s, const GalaxyScheme& scheme, bool violet, double delay) {
    // The bolts pass through a point straight above the target, so their last stretch comes down
    // vertically. Its height of 8.4 does not scale with s.
    const Vec3 via{q.x, q.y + 8.4f, q.z};
    for (int32_t j = 0; j < 3; ++j) {
        const float jitter = U(1.8f, 2.2f) * 1.5f * s;
        // The remainder is 0 to 3, which gives each bolt 4 to 7 segments.
        const int32_t segments = 4 + quenlow::ROGUE::global_uniform_int(0, 0x7FFFFFFF) % 4;
        auto bolt =
            NewEffect<::CLightningVolt>(c, via, q, j == 0 ? 1.5f * s : 0.75f * s, jitter, segments, 0.7);
        bolt->tapered_ends = true;
        if (scheme.bolt_texture) LoadEffectTexture(bolt->texture, scheme.bolt_texture);
        bolt->time = -delay;
    }
    if (auto ring = SpawnBillboard("circle_11", q, static_cast<double>(0.7f), 9 * s, scheme.strike_glow, 5))
        Delay(*ring, delay);
    if (auto ball = CThunderBall::Create(q, 9 * s, 1.2f * s, violet, 1.1)) ball->time = -delay;
}

}  // namespace effect_classes::galaxy_ball_local

namespace effect_classes {

namespace galaxy_l = galaxy_ball_local;

// All times here count from the call. With a duration of 3 s the gathering glows live 0.7 s and
// the strikes begin at 2.7 s.
void SpawnGalaxyBall(const Vec3& p, bool violet, float s, double duration) {
    const galaxy_l::GalaxyScheme& scheme = galaxy_l::Scheme(violet);
    const Vec3 c = p + Vec3{0, 12, 0};
    const double gather = 0.7 * duration / 3, strikes = 0.9 * duration;
    // The last glow starts at 99 × 3 / 150 = 1.98 s and arrives 0.7 s later, at 2.68 s, just
    // before the strikes. The order holds for any positive duration, since 0.893 of it is less
    // than 0.9.
    for (int32_t i = 0; i < 100; ++i)
        if (auto glow = galaxy_l::SpawnGatherer(c, s, 5, 7.5f, s, scheme.gather, gather)) {
            glow->depth_test = false;
            Delay(*glow, i * duration / 150);
        }
    // This glow and the ball both wait out the gathering and then live a full duration. With 3 s
    // they last until 3.7 s, well past the first strikes.
    if (auto glow = spawn::AddPrimitive("ball_05", duration, spawn::Desc(p, 0, 0, scheme.glow), 5)) {
        const float to[2] = {7.5f * s, 7.5f * s}, within[2] = {0.6f, 0};
        glow->SetChannel(CBillboard::kSize, TweenVec2LerpWithin, EaseLinear, to, within);
        spawn::Fade(*glow, 0.6f, 0.98f);
        Delay(*glow, gather);
    }
    NewEffect<efEffect::CGalaxyBall>(duration, c, 5 * s, violet, gather);
    for (int32_t j = 0; j < 3; ++j)
        if (auto wave = SpawnWaveCylinderNoDepth(c, scheme.cylinder_a, scheme.cylinder_b, 32 * s, 0.3f, 0.5))
            wave->time = -(strikes + 0.05 * j);
    for (const uint32_t colour : {0x78FFFFFFu, scheme.converge})
        NewEffect<efEffect::CConcentrate>(c, colour, 5, static_cast<double>(0.15f),
                                          static_cast<double>(0.005f), 24 * s, 0.2f)
            ->time = -strikes;
    for (int32_t k = 0; k < 8; ++k)
        for (int32_t h = 0; h < 2; ++h) {
            const double delay = strikes + 0.2 * R01();
            // Each strike draws its own delay, so the sixteen fall scattered over 0.2 s instead of
            // all at once.
            const float angle = (static_cast<float>(k) + 0.5f * static_cast<float>(h)) * kPi / 4;
            // The outer ring is turned by half a step, 22.5 degrees, so its points lie between
            // those of the inner ring. Neither radius scales with s.
            const float radius = h == 0 ? 10.0f : 20.0f;
            const Vec3 q = p + Vec3{radius * std::cos(angle), 0, radius * std::sin(angle)};
            galaxy_l::Strike(c, q, s, scheme, violet, delay);
        }
    PlayEach({"ef075", "ef104", "ef077"});
    PlayEach({"ef940"}, gather + 0.1);
    PlayEach({"ef146b", "ef930", "ef931", "ef933"}, strikes);
}

}  // namespace effect_classes

namespace efEffect {

namespace ec = effect_classes;
namespace galaxy_l = effect_classes::galaxy_ball_local;
using ec::Vec3;

CGalaxyBall::CGalaxyBall(double life_, const Vec3& centre_, float radius_, bool violet_, double delay)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      life(life_),
      centre(centre_),
      radius(radius_),
      violet(violet_) {
    time = -delay;
}

bool CGalaxyBall::Update(double dt) {
    const double t = time;
    const galaxy_l::GalaxyScheme& scheme = galaxy_l::Scheme(violet);
    if (ec::Passes(t, dt, 0.01))
        galaxy_l::SpawnDiscSet(centre, scheme.discs, radius, {life, grow_fraction, fade_start, false, t});
    // Crackling stops 0.2 s before the discs start to fade: with a life of 3 s, at 2.94 - 0.2 =
    // 2.74 s.
    const double crackle_end = static_cast<double>(fade_start) * life - 0.2;
    if (t < crackle_end) {
        const double grown = static_cast<double>(grow_fraction) * life;
        // Growth runs from 0 to 1 and then stays there. A zero growing time counts as fully grown,
        // which avoids a division by zero.
        const auto g = static_cast<float>(grown > 0 ? std::min(1.0, t / grown) : 1.0);
        const float s = (0.05f + 0.29999998f * g) * radius;
        // The interval shrinks from 0.3 s to 0.15 s while the bolts' scale s goes from 0.05 to
        // 0.35 of the radius, so a grown ball crackles twice as often and seven times as large.
        const int64_t n = ec::Ticks(t, dt, 0.3 - 0.15 * static_cast<double>(g));
        for (int64_t i = 0; i < n; ++i)
            for (int32_t j = 0; j < 3; ++j)
                ec::SpawnCrackleBolt(centre, 0.5f * s, 2.2f * s, j == 0 ? s : 0.5f * s, s, 0.4,
                                     scheme.bolt_texture);
    }
    return life > time;
}

CEnergyBall::CEnergyBall(const Vec3& position_, float scale_, int32_t element_)
    : CEffect(5, kGroupWorld, 1, 0.0, 0), position(position_), scale(scale_), element(element_) {}

// Sets the centre for whatever later updates spawn. The pointer is read unconditionally and must
// not be null.
void CEnergyBall::SetPosition(const Vec3* p) {
    position = *p;
}

bool CEnergyBall::Update(double dt) {
    const double t = time;
    const galaxy_l::EnergyColours colours = galaxy_l::EnergyColoursOf(element);
    const float m = 0.3f * scale;
    // The equal bounds select the 4 to 6 spread, so glows start at 1.2 to 1.8 times scale from the
    // centre. A long update makes up for all the ticks it covers.
    for (int64_t i = ec::Ticks(t, dt, 0.02); i > 0; --i)
        galaxy_l::SpawnGatherer(position, m, 4, 4, m, colours.particle, 0.4);
    // Counts the quarter seconds crossed: from 0.2 to 0.3 s it is floor(1.2) - floor(0.8) = 1.
    // Each set lives 0.5 s, so a new one grows while the one before fades.
    const auto sets = static_cast<int64_t>(std::floor(4 * t) - std::floor(4 * (t - dt)));
    for (int64_t i = 0; i < sets; ++i)
        galaxy_l::SpawnDiscSet(position, colours.discs, scale, {0.5, 0.45f, 0.55f, true, 0});
    return true;
}

}  // namespace efEffect
