/*
 * Builds directed blasts and standing pillars from short-lived cylinders, quads and bolts that run
 * on their own tweens once spawned. The effect classes draw nothing themselves: some constructors
 * place the pieces that stand for the whole effect, and Update turns elapsed time into ticks,
 * emits a batch for each and returns false when done. Some of the Spawn functions supply those
 * pieces, others lay out several CSkillHit10 blasts round a point. Waiting is done with a delay on
 * each piece, so pieces, sounds and the effect's own clock need matching delays to stay together.
 */
#include "effects/classes/skill_hits.h"

#include <algorithm>
#include <cmath>

#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/model_pieces.h"
#include "effects/dispatch/dispatch_blocks.h"
#include "effects/elements/flame_effects.h"
#include "effects/runtime/effect_view.h"
#include "effects/runtime/lightning.h"

namespace effect_classes {

namespace skill_hits_local {

constexpr Vec3 kUp{0, 1, 0};

// A cylinder aligned to D with a vertex gradient and two start alphas; null when its
// grid could not be built.
std::shared_ptr<CEffectModel> AlignedCone(const CylinderCard& card, const Vec3& d, uint32_t top_rgb,
                                          uint32_t base_rgb, uint32_t alpha_a, uint32_t alpha_b) {
    // The card alone does not carry the look: the gradient gives the two ends their colours, the
    // start alphas give them separate strengths, and the alignment turns the finished cylinder
    // onto d. Callers must test for null before adding tweens.
    auto cone = NewCylinderModel(card);
    if (!cone) return nullptr;
    ModelGradient(*cone, top_rgb, base_rgb);
    SetModelStartAlphas(*cone, alpha_a, alpha_b);
    AlignModel(*cone, d);
    return cone;
}

// A quad lying across D, growing from nothing.
void CrossQuad(const char* texture, double life, const Vec3& at, const Vec3& d, float rotation,
               uint32_t colour, float to, EaseFn ease, float in_end, float out_start) {
    BillboardDesc desc = spawn::Desc(at, 0, 0, colour);
    desc.rotation = rotation;
    auto quad = spawn::AddPrimitive(texture, life, desc, 5, true, d);
    if (!quad) return;
    // Width and height share one target, so the quad stays square while it grows. Only the size
    // follows the given curve; the fade limits are fractions of the life.
    spawn::SizeTo(*quad, to, to, ease);
    spawn::Fade(*quad, in_end, out_start);
}

struct ZorevColours {
    const char* pillar;
    const char* bolt;  // null: the bolt's own
    uint32_t glow, waiting, ring, model;
};
// Indexed by CZorevSkill7's variant, which its constructor reduces to 0 or 1, so the lookup stays
// inside the table. A third look needs that reduction changed as well.
constexpr ZorevColours kZorev[2] = {
    {"beam_02", "thunder_04", 0xA0C86432u, 0xFFC86432u, 0x64C86432u, 0x78C86432u},
    {"beam_00", nullptr, 0xA06464C8u, 0xFF6464C8u, 0x646464C8u, 0x786464C8u},
};

// Four bolts falling 40 units round P, at ± the offset on x and z.
void PillarBolts(const Vec3& p, float offset, float width, double life, const char* texture, bool depth_test,
                 double delay) {
    const Vec3 bases[4] = {p + Vec3{offset, 0, 0}, p - Vec3{offset, 0, 0}, p + Vec3{0, 0, offset},
                           p - Vec3{0, 0, offset}};
    for (const Vec3& b : bases) {
        auto bolt =
            NewEffect<::CLightningVolt>(b + Vec3{0, 40, 0}, b + Vec3{0, 20, 0}, b, width, 0.0f, 0, life);
        bolt->tapered_ends = true;
        bolt->depth_test = depth_test;
        // The negative clock holds the bolt back by the same delay as the pillar and its glows, so
        // the three appear together.
        bolt->time = -delay;
        if (texture) LoadEffectTexture(bolt->texture, texture);
    }
}

}  // namespace skill_hits_local

namespace sh = skill_hits_local;

// The pieces start from size 0, so this factor brings them back to nothing at u = 1. For a life of
// 1.3 s the rise takes 0.065 s and the fall starts at 0.91 s; at u = 0.85 the size is half. Both
// slopes meet the plateau at 1, so there is no jump.
float EaseRiseHoldFall(double u) {
    if (u < 0.05) return static_cast<float>(u / 0.05);
    if (u > 0.7) return static_cast<float>((1 - u) / 0.3);
    return 1.0f;
}

std::shared_ptr<CBillboard> SpawnScatterBall(const Vec3& p, uint32_t rgb, double life, float distance,
                                             float size, bool depth_test) {
    const uint32_t g = xorshift128_next();
    // The multiplication moves the alpha into the top byte, and the mask drops any alpha the
    // caller passed, so the sum cannot carry. A draw with g % 127 = 3 gives 131, or 0x83, and with
    // 0xC86432 the colour is 0x83C86432.
    const uint32_t colour = ((g % 127) + 128) * 0x1000000u + (rgb & 0xFFFFFFu);
    const uint32_t h = xorshift128_next();
    auto ball =
        spawn::AddBillboard(h % 2 == 0 ? "ball_03" : "ball_05", life, spawn::Desc(p, size, size, colour), 5);
    if (!ball) return nullptr;
    const float r = (0.8f + 0.40000004f * U(0, 1)) * distance;
    const float e = UPrime() * kTwoPi;
    const float a = UPrime() * kTwoPi;
    spawn::PositionTo(*ball, p + DirectionFromAngles(a, e) * r, EaseSqrt);
    spawn::Fade(*ball, 0.4f, 0.65f);
    ball->depth_test = depth_test;
    return ball;
}

void SpawnLightPillar(const Vec3& p, const char* texture, double life, float v_repeat, float width,
                      bool depth_test, double delay) {
    BillboardDesc desc = spawn::Desc(p, 0, 40, 0xA0FFFFFFu);
    // The pivot at 1 puts the foot of the quad on p, so the pillar rises from the point instead of
    // being centred on it.
    desc.pivot[1] = 1;
    desc.uv[0] = 0.25f;
    desc.uv[2] = 0.5f;
    desc.uv[3] = v_repeat;
    auto pillar = spawn::AddPrimitive(texture, life, desc, 5);
    if (!pillar) return;
    // The height starts at 40 and also ends at 40, so the curve moves only the width: the pillar
    // opens and closes sideways at full height.
    spawn::SizeTo(*pillar, width, 40, EaseRiseHoldFall);
    // Both v coordinates move at the same speed, so the texture slides along the pillar without
    // its repeat count changing.
    const float stream[4] = {0, -5, 0, -5};
    pillar->SetChannel(CBillboard::kUv, TweenVec4Velocity, EaseLinear, stream, nullptr);
    pillar->face_camera = true;
    pillar->depth_test = depth_test;
    Delay(*pillar, delay);
}

void SpawnPillarGlows(const Vec3& p, uint32_t colour, double life, float size, float ratio, bool depth_test,
                      double delay) {
    float k = size;
    // The size advances in the loop header, so a refused glow does not shift the sizes after it.
    // Size 2 with ratio 1.2 gives 2, 2.4 and 2.88.
    for (int j = 0; j < 3; ++j, k *= ratio) {
        auto glow = spawn::AddPrimitive("ball_02", life, spawn::Desc(p, 0, 0, colour), 5);
        if (!glow) continue;
        spawn::SizeTo(*glow, k, k, EaseRiseHoldFall);
        glow->depth_test = depth_test;
        Delay(*glow, delay);
    }
}

void SpawnPillarRing(const Vec3& p, float k, uint32_t colour, bool depth_test) {
    const float rho = U(0, 1) * kTwoPi;
    CylinderCard card;
    card.life = 0.4;
    card.position = p;
    card.scale = {0.3f * k, 1.2f * k, 0.3f * k};
    card.rotation = rho;
    card.colour_a = card.colour_b = colour;
    card.uv[2] = 2;
    card.slices = 12;
    card.top_radius = 1.5f;
    card.bottom_radius = 1;
    card.texture = "effect09";
    auto ring = NewCylinderModel(card);
    if (!ring) return;
    SetModelStartAlphas(*ring, 0, colour >> 24);
    ModelScaleTo(*ring, {k, 0.3f * k, k}, EaseLinear);
    // The lerp takes an end angle, not an amount to turn, so the random start rho has to be
    // included. Without it the ring would swing from rho back to nearly 0.
    const float turn = rho + 0.31415927f;
    ring->SetChannel(CEffectModel::kRotation, TweenScalarLerp, EaseLinear, &turn, nullptr);
    ModelFade(*ring, 0.2f, 0.8f);
    ring->depth_test = depth_test;
}

void SpawnSkillHit10Burst(const Vec3& p, float s, double d) {
    for (int i = 0; i < 2; ++i)
        if (auto ring = SpawnPrimitiveMoving("circle_04", p, 0.4, 2 * s, 0x64FFFFFFu, nullptr))
            Delay(*ring, d + 0.08 * i);
    // The blast plays its sounds from its own Update, so the negative clock delays them together
    // with the cones. The two circles before it take the same d, the second 0.08 s later.
    NewEffect<efEffect::CSkillHit10>(0.1f * s, &p, &sh::kUp, true)->time = -d;
}

void SpawnSkillHit10Ring(const Vec3& p, float s) {
    for (int i = 0; i < 6; ++i) {
        // Steps of π ÷ 3 put six bursts at 60° intervals on a circle of radius s. They wait 0.3 s,
        // matching the second group of sounds, while the larger centre burst starts at once.
        const float a = 1.0471976f * static_cast<float>(i);
        SpawnSkillHit10Burst(p + Vec3{std::cos(a), 0, std::sin(a)} * s, 0.7f * s, 0.3);
    }
    SpawnSkillHit10Burst(p, s, 0);
    PlayEach({"ef933"});
    PlayEach({"ef933", "ef073", "ef704"}, 0.3);
    dispatch::RingPulse(p, 0x64C86432u, 2 * s, true);
}

void SpawnSkillHit10Row(const Vec3& p, float s) {
    SpawnSkillHit10Burst(p, s, 0);
    static constexpr float kPowers[3] = {0.8f, 0.7f, 0.6f};
    for (int i = 1; i <= 3; ++i) {
        // The spacing is a fixed 5, 10 and 15 units on x and does not grow with s, while the power
        // does. Each pair starts 0.15 s after the one before it and is weaker, and only the
        // nearest pair has sound.
        const Vec3 step{5.0f * static_cast<float>(i), 0, 0};
        for (const Vec3& at : {p + step, p - step}) {
            auto blast = NewEffect<efEffect::CSkillHit10>(0.1f * s * kPowers[i - 1], &at, &sh::kUp, i == 1);
            blast->time = -0.15 * i;
        }
    }
    PlayEach({"ef933"});
}

std::shared_ptr<CEffect> SpawnSkillHit10Hexagon(const Vec3& p, float power) {
    std::shared_ptr<CEffect> last;
    for (int i = 0; i < 6; ++i) {
        const float theta = static_cast<float>(i) * 1.0471976f;
        // With power 10 the blasts stand 8 units out with a power of 0.6 each, so each reaches a
        // length of 7.2. They start together, without delays.
        const Vec3 at = p + Vec3{std::cos(theta), 0, std::sin(theta)} * (0.8f * power);
        last = NewEffect<efEffect::CSkillHit10>(0.06f * power, &at, &sh::kUp, true);
    }
    return last;
}

}  // namespace effect_classes

namespace efEffect {

namespace ec = effect_classes;
namespace sh = effect_classes::skill_hits_local;
using ec::Vec3;

// Both vectors are copied, so callers may pass the addresses of loop variables. The length is
// computed from the parameter because the field length is declared before power and is initialised
// first; reading the field power there would read an unset value.
CSkillHit10::CSkillHit10(float power_, const Vec3* p, const Vec3* d, bool sound_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      position(*p),
      direction(*d),
      length(12 * power_),
      power(power_),
      sound(sound_) {}

bool CSkillHit10::Update(double dt) {
    const Vec3& p = position;
    const Vec3& d = direction;
    const float l = length, w = power;
    // True on the one step that carries the clock past 0.01, so the opening cones and the sounds
    // come once however long the blast lasts.
    if (ec::Passes(time, dt, 0.01)) {
        for (int j = 0; j < 2; ++j) {
            ec::CylinderCard card;
            card.life = 0.42;
            card.position = p + d * 0.8f;
            card.scale = {0, -2, 0};
            card.colour_a = card.colour_b = 0x64C83232u;
            card.uv[2] = 4;
            card.top_radius = 1.4f;
            card.bottom_radius = 0.1f;
            auto cone = sh::AlignedCone(card, d, 0xC83232u, 0xFFFFFFu, 100, 50);
            if (!cone) continue;
            ec::ModelScaleTo(*cone, {l, -2, l}, EaseSqrt);
            const float r = ec::U(0, 1) * 0.7853982f;
            // The second cone turns the opposite way by the same random angle of at most π ÷ 4, so
            // the pair shears apart instead of spinning as one.
            const float turn = j == 0 ? r : -r;
            cone->SetChannel(CEffectModel::kRotation, TweenScalarLerp, EaseLinear, &turn, nullptr);
            ec::ModelFade(*cone, 0.3f, 0.4f);
        }
        if (sound) ec::PlayEach({"se910", "se911", "ef060", "ef073", "ef704"});
    }
    // The time at the start of this step. Ticks that fall within a long step are placed from here
    // on, so a slow frame spreads its pieces along the path instead of piling them on one spot.
    const double t0 = time - dt;
    // Runs from 0 to 1 over the blast's 0.35 s. The cap matters because √(1 − u) is taken below: a
    // tick later than 0.35 would otherwise ask for the root of a negative number.
    auto progress = [](double tk) { return static_cast<float>(std::min(0.35, tk) / 0.35); };
    for (int64_t k = 0, n = ec::Ticks(time, dt, 0.08); k < n; ++k) {
        const float u = progress(t0 + 0.08 * static_cast<double>(k));
        const float f = std::sqrt(1 - u);
        const float rho = ec::U(0, 1) * ec::kTwoPi;
        ec::CylinderCard card;
        card.life = 0.37;
        // Pieces travel to nine tenths of the length and shrink on the way. With power 1 the
        // length is 12; at 0.175 s u is 0.5, so the cone sits 5.4 along d and opens toward 0.707 ×
        // 12 ≈ 8.5. The distances assume that d has length 1.
        card.position = p + d * (0.9f * u * l);
        card.scale = {0, -1, 0};
        card.rotation = rho;
        card.colour_a = card.colour_b = 0x641E91FFu;
        card.uv[2] = 6;
        card.top_radius = 1;
        card.bottom_radius = 0.4f;
        auto cone = sh::AlignedCone(card, d, 0x1E91FFu, 0xFFFFFFu, 100, 150);
        // A failed grid ends the whole blast here, along with the swirls, spikes and sparks still
        // to come in this step. The opening cones above merely go without the failed one.
        if (!cone) return false;
        ec::ModelScaleTo(*cone, {f * l, -1, f * l}, EaseSqrt);
        ec::ModelFade(*cone, 0.35f, 0.4f);
        sh::CrossQuad("circle_11", 0.37, p + d * (0.9f * u * l - 0.2f * w), d, 0, 0xC83232C8u, 7.2f * w * f,
                      EaseSqrt, 0.35f, 0.4f);
    }
    for (int64_t k = 0, n = ec::Ticks(time, dt, 0.015); k < n; ++k) {
        const float u = progress(t0 + 0.01 * static_cast<double>(k));
        const float rotation = ec::U(0, 1) * ec::kTwoPi;
        // Swirls born near the end live shorter, by the same root that shrinks the cones, and at u
        // = 1 the life is 0.
        const double life = std::sqrt(1 - u) * (0.3 + 0.7 * ec::R01());
        const uint32_t g = xorshift128_next();
        sh::CrossQuad("wind_00", life, p + d * (0.9f * u * l), d, rotation,
                      (100 + g % 50) * 0x1000000u + 0xC83232u, 0.75f * l, EaseSqrt, 0.2f, 0.45f);
    }
    // The spikes stay at the source and stop before the rest; each narrows to nothing while it
    // stretches to twice the length.
    if (time < 0.3)
        for (int64_t k = 0, n = ec::Ticks(time, dt, 0.08); k < n; ++k) {
            ec::CylinderCard card;
            card.life = 0.29;
            card.position = p;
            card.scale = {0.35f * l, 0, 0.35f * l};
            card.rotation = ec::U(0, 1) * ec::kTwoPi;
            card.colour_a = card.colour_b = 0x3287CDEBu;
            card.uv[2] = 3;
            card.uv[3] = 0.8f;
            card.texture = "effect01";
            auto spike = sh::AlignedCone(card, d, 0x87CDEBu, 0xC85032u, 50, 100);
            if (!spike) return false;
            ec::ModelScaleTo(*spike, {0, 2 * l, 0}, EaseSqrt);
            const float uv[4] = {0, 0, 1, 1};
            spike->SetChannel(CEffectModel::kUv, TweenVec4Lerp, EaseSqrt, uv, nullptr);
            ec::ModelFade(*spike, 0.3f, 0.6f);
            sh::CrossQuad("Circle_11", 0.29, p, d, 0, 0x64C89664u, 0.4f * l, EaseSqrt, 0.2f, 0.3f);
        }
    for (int64_t k = 0, n = ec::Ticks(time, dt, 0.045); k < n; ++k) {
        const float u = progress(t0 + 0.08 * static_cast<double>(k));
        for (int i = 0; i < 8; ++i) {
            const double life = 0.2 + 0.15 * ec::R01();
            const float size = 0.25f + 0.09999999f * ec::U(0, 1);
            // The colour carries no alpha because SpawnScatterBall draws its own. The sparks start
            // at the travelling point and fly 0.4 to 0.6 of the length in any direction.
            ec::SpawnScatterBall(p + d * (0.9f * u * l), 0xC86432u, life, 0.5f * l, size, true);
        }
    }
    // Ending stops only the emission; the pieces already spawned finish on their own lives.
    return time < 0.35;
}

CSkillHit1::CSkillHit1(float s, const Vec3* p)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd), position(*p), length(7 * s) {
    // The shock wave belongs to big hits and is placed on construction, ahead of the burst. The
    // two colour fields are read in Update, so changing them before the first update still
    // recolours the burst, but not this wave.
    if (s >= 2.5f) SpawnWaveCylinderNoDepth(position, 0xA06464C8u, 0xC8C86432u, 30 * s, 1.0f, 0.7);
}

bool CSkillHit1::Update(double) {
    const Vec3& p = position;
    const float l = length;
    for (int j = 0; j < 2; ++j) {
        ec::CylinderCard card;
        card.life = 0.25;
        card.position = p;
        card.scale = {0.3f * l, 0, 0.3f * l};
        card.rotation = ec::U(0, 1) * ec::kTwoPi;
        card.colour_a = card.colour_b = colour;
        card.uv[2] = 5;
        card.uv[3] = 0.75f;
        card.top_radius = 1;
        card.bottom_radius = 0.3f;
        auto cone = ec::NewCylinderModel(card);
        // A failed grid gives up the rest of the hit too: the flash, sparks and rays below are not
        // spawned.
        if (!cone) return false;
        ec::ModelScaleTo(*cone, {l, 0, l}, EaseSqrt);
        const float spin = j == 0 ? -0.31415927f : 0.31415927f;
        cone->SetChannel(CEffectModel::kRotation, TweenScalarVelocity, EaseLinear, &spin, nullptr);
        ec::ModelFade(*cone, 0.2f, 0.6f);
        ec::SetModelStartAlphas(*cone, colour >> 24, 0);
        ec::AlignModel(*cone, TheEffectView().forward);
        cone->depth_test = false;
    }
    if (auto flash = spawn::AddBillboard("circle_18", 0.25, spawn::Desc(p, 0, 0, colour), 5)) {
        spawn::SizeTo(*flash, 0.6f * l, 0.6f * l, EaseRoot4);
        spawn::Fade(*flash, 0.2f, 0.65f);
        flash->depth_test = false;
    }
    for (int i = 0; i < 10; ++i) {
        const double life = 0.4 + 0.1 * ec::R01();
        const float size = 0.3f + 0.19999999f * ec::U(0, 1);
        ec::SpawnScatterBall(p, spark_colour, life, l, size, false);
    }
    const float rho0 = ec::U(0, 1) * ec::kTwoPi;
    for (int i = 0; i < 5; ++i) {
        BillboardDesc desc = spawn::Desc(p, 0.3f, 0, colour | 0xFF000000u);
        desc.pivot[1] = 0.8f;
        // Five rays 72° apart share one random start angle, so the fan stays even but is turned
        // differently on each hit.
        desc.rotation = static_cast<float>(i) * 1.2566371f + rho0;
        auto ray = spawn::AddBillboard("ball_05", 0.3, desc, 5);
        if (!ray) continue;
        spawn::SizeTo(*ray, 0.3f, 1.1f * l, EaseSquare);
        // The pivot moves from 0.8 to 1.2 of the ray's height, past its foot at 1. The ray first
        // overlaps the centre and then leaves it, ending with a gap of 0.2 × 1.1 l = 0.22 l.
        spawn::PivotTo(*ray, 0, 1.2f, EaseSquare);
        spawn::Fade(*ray, 0, 0.7f);
        ray->depth_test = false;
    }
    return false;
}

CZorevSkill7::CZorevSkill7(float s, const Vec3* p, uint8_t variant_, double d)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      position(*p),
      scale(s),
      variant(variant_ != 0 ? 1 : 0) {
    const sh::ZorevColours& c = sh::kZorev[variant];
    // Dividing by s keeps the texture's proportions: one repeat covers 2 s of the 40 units. At s =
    // 2 that is 10 repeats on a pillar 0.5 wide. The scale must not be 0.
    ec::SpawnLightPillar(position, c.pillar, duration, 20 / s, 0.25f * s, depth_test, d);
    ec::SpawnPillarGlows(position, c.glow, duration, s, 1.2f, depth_test, d);
    sh::PillarBolts(position, 0.25f * s, 0.0875f * s, duration, c.bolt, depth_test, d);
    // The waiting glow outlives the delay by 1 s. With d = 1 it lives 2 s, reaches full strength
    // at half its life, just as the pillar appears, and fades from 1.5 s. A zero delay needs no
    // announcement and skips it.
    if (d > 0) {
        auto glow = spawn::AddPrimitive("ball_02", d + 1, spawn::Desc(position, s, s, c.waiting), 5);
        if (glow) {
            spawn::Fade(*glow, static_cast<float>(d / (d + 1)), static_cast<float>((d + 0.5) / (d + 1)));
            glow->depth_test = depth_test;
        }
    }
    ec::PlayEach({"ef909", "ef153", "ef933", "ef931", "ef930b", "ef803"}, d);
}

bool CZorevSkill7::Update(double dt) {
    const sh::ZorevColours& c = sh::kZorev[variant];
    if (ec::Passes(time, dt, 0.01)) dispatch::RingPulse(position, c.ring, 2 * scale, false);
    for (int64_t k = 0, n = ec::Ticks(time, dt, 0.1); k < n; ++k) {
        ec::SpawnPillarRing(position, scale, c.model, depth_test);
        // The count is kept across updates and tested inside the loop, so a long step holding
        // several ticks still stops at exactly nine rings.
        if (++count >= 9) return false;
    }
    return true;
}

CHoumeizan::CHoumeizan(float s, const Vec3* p)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd), position(*p), scale(s) {
    ec::SpawnLightPillar(position, "beam_00", duration, 10 / s, 0.5f * s, true, 0);
    ec::SpawnPillarGlows(position, 0xA06464C8u, duration, s, 1.4f, true, 0);
    sh::PillarBolts(position, 0.4f * s, 0.175f * s, duration, nullptr, true, 0);
    SpawnBillboard("circle_11", position, 0.4, 30, 0x646464C8u, 5);
    if (auto late = SpawnBillboard("circle_11", position, 0.4, 30, 0x646464C8u, 5)) ec::Delay(*late, 0.05);
    SpawnBillboard("circle_04", position, 0.4, 60, 0x64FFFFFFu, 5);
    ec::PlayEach({"ef077", "ef078b", "ef153", "ef933", "ef931", "ef930", "ef803"});
}

bool CHoumeizan::Update(double dt) {
    const Vec3& p = position;
    const float b = 1.5f * scale;
    for (int64_t k = 0, n = ec::Ticks(time, dt, 0.08); k < n; ++k) {
        ec::SpawnPillarRing(p, b, 0x786464C8u, true);
        // This flat ring grows from 0.3 of its final size over 0.4 s, in the same proportion as
        // SpawnPillarRing's width, so it stays 1.37 times as wide as that ring's scale throughout.
        if (auto ring =
                spawn::AddPrimitive("circle_19", 0.4, spawn::Desc(p, 0.411f * b, 0.411f * b, 0x646464C8u), 5))
            spawn::SizeTo(*ring, 1.37f * b, 1.37f * b, EaseLinear);
    }
    const int64_t n = ec::Ticks(time, dt, 0.02);
    if (n == 0) return true;
    // The plane facing the camera: the ground turned onto the viewing direction. A view
    // straight up or down keeps the ground as it is (no half turn), so the bolts run the
    // same way as the sparks below them.
    const Vec3& v = TheEffectView().forward;
    Vec3 axis;
    platform::d3d::Vec3Cross(&axis, sh::kUp, v);
    const float sine = platform::d3d::Vec3Length(axis);
    float angle = 0;
    // With the view along the vertical the cross product vanishes and gives no axis. Any unit axis
    // will do here, since the angle stays 0.
    if (sine < 1e-06f) {
        axis = {-1, 0, 0};
    } else {
        // Rounding can lift the sine just above 1, where asin has no value. asin also returns at
        // most 90°, so the dot product settles the rest: a view 120° from up has sine 0.866, which
        // gives 60°, and the negative dot turns it into 120°.
        angle = std::asin(std::min(sine, 1.0f));
        if (platform::d3d::Vec3Dot(sh::kUp, v) < 0) angle = ec::kPi - angle;
    }
    platform::d3d::Matrix m;
    platform::d3d::MatrixRotationAxis(&m, axis, angle);
    for (int64_t k = 0; k < n; ++k) {
        const float rho = 40 + 20 * ec::U(0, 1);
        const float phi = ec::UPrime() * ec::kTwoPi;
        Vec3 o;
        platform::d3d::Vec3TransformNormal(&o, {rho * std::cos(phi), 0, rho * std::sin(phi)}, m);
        for (int j = 0; j < 2; ++j) {
            // The second bolt of each pair runs the same course three times as wide before its own
            // random factor, laying a broad streak over a thin one.
            const float width = (0.1f + 0.050000004f * ec::U(0, 1)) * scale * (j == 1 ? 3.0f : 1.0f);
            auto bolt = NewEffect<::CLightningVolt>(p, p + o * 0.5f, p + o, width, 0.0f, 0, 0.7);
            bolt->tapered_ends = true;
            bolt->depth_test = false;
        }
        for (int j = 0; j < 6; ++j) {
            const float size = (0.8f + 0.8f * ec::U(0, 1)) * scale * (j % 2 == 0 ? 0.5f : 1.0f);
            const float r = (0.6f + 0.29999998f * ec::U(0, 1)) * rho;
            // The sparks use the bolt's angle but not the turned plane: they stay level with p and
            // reach 0.6 to 0.9 of the bolt's radius.
            const Vec3 to = p + Vec3{std::cos(phi), 0, std::sin(phi)} * r;
            auto spark = SpawnFlickerSpark(p, &to, j < 2 ? 0xFF643296u : 0xFF6464C8u, 0, 0.7, size);
            if (spark) spark->depth_test = false;
        }
        // Twenty batches at 0.02 s make the 0.4 s of throwing. Returning here also ends the rising
        // rings, while the pillar from the constructor lives on for its own second.
        if (++count >= 20) return false;
    }
    return true;
}

}  // namespace efEffect
