/*
 * Builds pillars, blasts and stone or spark bursts by layering cylinder models, upright quads,
 * billboards and the effects of other recipes. The cylinders come from cards and may be null, so
 * each is tested before its channels are set. Waits are given either through the delay helper or
 * by setting an effect's clock below zero. Two tweens serve as vector channels: one raises and
 * lowers the height while the other axes run on, the other sways about a straight path. Nothing is
 * kept here once a recipe returns.
 */
#include "effects/classes/pillar_bursts.h"

#include <cmath>

#include "effects/basic/smoke_emitters.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/model_pieces.h"
#include "effects/classes/sword_skills.h"
#include "effects/classes/thrust_hits.h"
#include "effects/elements/aura_particles.h"
#include "effects/elements/sparkle_recipes.h"
#include "olib/float_utils.h"

namespace effect_classes {

namespace pillar_bursts_local {

constexpr Vec3 kUp{0, 1, 0};

// The life must not be zero, as the division is not guarded.
float Progress(double time, double life) {
    return static_cast<float>(time / life);
}

// An upright quad turning about the vertical towards the camera.
void StandUpright(CPrimitive& quad) {
    quad.up = kUp;
    quad.align = true;
    quad.face_camera = true;
}

// Clamps before the cast, so the result is always a byte, and rounds to nearest: 0.5 gives 128.
uint32_t AlphaByte(float a) {
    if (a >= 1) return 255;
    if (a <= 0) return 0;
    return static_cast<uint32_t>(a * 255 + 0.5f);
}

// One round is a tube that sinks from 1.6 × s to 0.2 × s in height while it widens from nothing to
// 0.4 × s, with a flat ring opening at its foot. The two share the delay but are created
// independently, so one can appear without the other.
void PillarBurstRound(const Vec3& p, float s, double delay) {
    const float phi = U(0, kTwoPi);
    CylinderCard card;
    card.life = 0.4;
    card.position = p;
    card.scale = {0, 1.6f * s, 0};
    card.rotation = phi;
    card.colour_a = card.colour_b = 0x3287CDEBu;
    card.uv[2] = 3;
    card.uv[3] = 0.8f;
    card.texture = "effect01";
    if (auto tube = NewCylinderModel(card)) {
        ModelScaleTo(*tube, {0.4f * s, 0.2f * s, 0.4f * s}, EaseLinear);
        const float uv[4] = {0, 0, 1, 1};
        tube->SetChannel(CEffectModel::kUv, TweenVec4Lerp, EaseSqrt, uv, nullptr);
        ModelFade(*tube, 0.3f, 0.6f);
        ModelGradient(*tube, 0x87CDEBu, 0xC85032u);
        AlignModel(*tube, kUp);
        // The first colour keeps the alpha 50 it already has from the card (0x32); the last one is
        // raised to 100.
        SetModelStartAlphas(*tube, 50, 100);
        tube->time = -delay;
    }
    if (auto ring = spawn::AddPrimitive("Circle_11", 0.29, spawn::Desc(p, 0, 0, 0x64C89664u), 5, true, kUp)) {
        spawn::SizeTo(*ring, 0.5f * s, 0.5f * s, EaseSqrt);
        spawn::Fade(*ring, 0.2f, 0.3f);
        Delay(*ring, delay);
    }
}

// The second ring waits 0.08 s. The flash gets no wait, so it starts together with the first ring.
void RingsThenFlash(const Vec3& p, float ring, uint32_t colour, float flash, const Vec3* facing) {
    for (int k = 0; k < 2; ++k)
        if (auto quad = SpawnPrimitiveMoving("circle_11", p, 0.4, ring, colour, facing))
            Delay(*quad, 0.08 * k);
    SpawnPrimitiveMoving("circle_04", p, 0.4, flash, 0x64FFFFFFu, facing);
}

}  // namespace pillar_bursts_local

namespace pb = pillar_bursts_local;

// Only x and z use the ease. The height follows a half sine of the plain progress: with a start of
// 0 and a target of 8 it is 5.66 at a quarter of the life, 8 at half and back to 0 at the end. So
// A's height is the peak, not the final value.
bool TweenVec3ArcLerp(float* out, const float* start, double time, double life, EaseFn ease, const float* a,
                      const float*) {
    const float u = pb::Progress(time, life);
    const float e = ease(u);
    out[0] = start[0] + (a[0] - start[0]) * e;
    out[1] = start[1] + std::fabs(std::sin(kPi * u)) * (a[1] - start[1]);
    out[2] = start[2] + (a[2] - start[2]) * e;
    return true;
}

bool TweenVec3LerpSway(float* out, const float* start, double time, double life, EaseFn ease, const float* a,
                       const float* b) {
    const float u = pb::Progress(time, life);
    const float e = ease(u);
    // Three half waves whose strength grows from 0.2 to 1: B is added 0.33 times at u = 1/6, taken
    // away 0.6 times at 1/2 and added 0.87 times at 5/6. The sine is zero at both ends, so the
    // path still starts at the start value and ends at A.
    const float sway = (0.8f * u + 0.2f) * static_cast<float>(std::sin(static_cast<double>(3 * kPi * u)));
    for (int i = 0; i < 3; ++i) out[i] = start[i] + (a[i] - start[i]) * e + sway * b[i];
    return true;
}

// The tube widens over its whole life but is tallest at half of it and has sunk flat again at the
// end. Null comes back when the grid could not be built.
std::shared_ptr<CEffectModel> SpawnRisingTube(const Vec3& p, uint32_t colour, float w, float h,
                                              float top_radius, int32_t category, double life, double delay) {
    CylinderCard card;
    card.life = life;
    card.position = p;
    card.scale = {0, 0, 0};
    card.colour_a = card.colour_b = colour;
    card.uv[2] = 4;
    card.slices = 12;
    card.top_radius = top_radius;
    card.bottom_radius = 1.0f;
    card.texture = "effect01";
    card.category = category;
    auto tube = NewCylinderModel(card);
    if (!tube) return nullptr;
    // One end is fully transparent and the other takes the colour's own alpha, so 0x40FFFFFF gives
    // 0 and 64.
    SetModelStartAlphas(*tube, 0, colour >> 24);
    const float to[3] = {w, h, w};
    tube->SetChannel(CEffectModel::kScale, TweenVec3ArcLerp, EaseLinear, to, nullptr);
    ModelFade(*tube, 0.1f, 0.9f);
    // Tubes of category 2 are drawn without culling, all others with it.
    tube->cull = category != 2;
    tube->time = -delay;
    return tube;
}

void SpawnWindPillar(const Vec3& p, float s, double d) {
    struct Tube {
        uint32_t colour;
        float w, h, top;
        int32_t category;
    };
    // Two shapes, a tall straight one and one half as high that opens to twice its base radius,
    // each made once in category 2 and once more, paler, in category 5.
    const Tube tubes[4] = {{0xFF5AC8FFu, 0.8f * s, 8 * s, 1.0f, 2},
                           {0xFF5AC8FFu, s, 4 * s, 2.0f, 2},
                           {0x40FFFFFFu, 0.8f * s, 8 * s, 1.0f, 5},
                           {0x40FFFFFFu, s, 4 * s, 2.0f, 5}};
    for (const Tube& t : tubes) SpawnRisingTube(p, t.colour, t.w, t.h, t.top, t.category, 0.5, d);
    SpawnDebrisBurst("ball_03", p, 1.2f * s, 8 * s, 0.2f * s, 0x6487CDEBu, 5, 12, false, d);
    // The swirls take turns in colour and start from 0.25 s to 0.65 s after d, so the last ones
    // come when the tubes, which live 0.5 s, are already gone.
    for (int i = 0; i < 6; ++i) {
        const float w = U(0.8f, 1.2f) * s;
        if (auto swirl = SpawnWindSwirl(p + Vec3{0, 0.1f, 0}, i % 2 == 1 ? 0xA087CDEBu : 0xA0FFFFFFu, 0.6,
                                        0.5f * w, 2 * w, 5))
            Delay(*swirl, 0.25 + 0.08 * i + d);
    }
}

// The sound is played here and not in the pillar itself, so a caller of the pillar can add its own
// or none.
void SpawnWindPillarFromRequest(const Vec3& p, float s) {
    SpawnWindPillar(p, s, 0);
    PlayEach({"ef105"});
}

void SpawnPillarBurst(const Vec3& p, float s) {
    // Six rounds in two groups of three, starting at 0, 0.05 and 0.1 s and again at 0.2, 0.25 and
    // 0.3 s.
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) pb::PillarBurstRound(p, s, 0.05 * i + 0.2 * j);
    for (int i = 0; i < 2; ++i)
        if (auto wave = SpawnWaveCylinder(p, 0x506464C8u, 0x64C85032u, 1.5f * s, 1.0f, 0.7))
            wave->time = -0.07 * i;
    for (int i = 0; i < 2; ++i) {
        auto smoke = NewEffect<efEffect::CSmoke>(Vec3{p.x, p.y + s / 16, p.z}, 0.5f * s, 0x78F0F0F0u, nullptr,
                                                 0.012, 1.0f, 0.0f);
        // A clock set above zero starts the smoke 0.2 s into its run instead of making it wait.
        smoke->time = 0.2;
    }
    PlayEach({"se910", "ef060", "ef073"});
}

void SpawnRotateBlowFire(const Vec3& p, float z) {
    pb::RingsThenFlash(p, 3.75f * z, 0x64C86432u, 7.5f * z, nullptr);
    NewEffect<efEffect::CRotateBlow>(z / 3, z, &p, uint8_t{0}, 0.9);
    for (int i = 0; i < 40; ++i) {
        const float theta = U(0, 1) * kTwoPi;
        // The flames stand in a ring between 0.5 and 1 × z from p; the embers further down use 0.7
        // to 1.4 × z, so the two rings overlap.
        const float r = z - 0.5f * z * U(0, 1);
        const Vec3 g = p + Vec3{r * std::cos(theta), 0, r * std::sin(theta)};
        auto flame =
            spawn::AddPrimitive("ball_03", 0.5, spawn::Desc(g, 0.03f * z, 0.25f * z, 0xC8C83232u), 5);
        if (!flame) continue;
        spawn::PositionTo(*flame, g + Vec3{0, 6 * z, 0}, EaseLinear);
        spawn::SizeTo(*flame, 0.03f * z, 0.5f * z, EaseLinear);
        spawn::Fade(*flame, 0.2f, 0.7f);
        pb::StandUpright(*flame);
        flame->depth_test = false;
        Delay(*flame, 0.8 * R01());
    }
    for (int i = 0; i < 40; ++i) {
        const double life = 0.3 + 0.15000000000000002 * R01();
        const float w = (0.02f + 0.04f * U(0, 1)) * 0.5f * z;
        const float h = (0.8f + 0.8f * U(0, 1)) * 0.5f * z;
        const float theta = U(0, 1) * kTwoPi;
        const float r = 1.4f * z - 0.7f * z * U(0, 1);
        const Vec3 g = p + Vec3{r * std::cos(theta), 0, r * std::sin(theta)};
        // The alpha runs from 153 to 255; multiplied into the top byte it cannot disturb the RGB
        // added to it.
        const uint32_t alpha = pb::AlphaByte(0.6f + 0.39999998f * U(0, 1));
        auto ember =
            spawn::AddPrimitive("effect06", life, spawn::Desc(g, w, h, alpha * 0x1000000u + 0xC85032u), 5);
        const float rise = (3 + 1.5f * U(0, 1)) * z;
        if (!ember) continue;
        spawn::PositionTo(*ember, g + Vec3{0, rise, 0}, EaseLinear);
        spawn::Fade(*ember, 0.2f, 0.8f);
        pb::StandUpright(*ember);
        Delay(*ember, 0.8 * R01());
    }
    PlayEach({"ef909", "ef933", "ef044", "ef703", "ef061", "ef810"});
    // This sound is already among those above and is heard a second time 0.3 s later.
    PlayEach({"ef810"}, 0.3);
    PlayEach({"ef931", "ef077"});
}

void SpawnStoneThrustImpact(const Vec3& p, float z, float a) {
    // The angle is in radians and turns in the floor plane: 0 points along +z and π ÷ 2 along +x.
    const Vec3 d{static_cast<float>(std::sin(static_cast<double>(a))), 0,
                 static_cast<float>(std::cos(static_cast<double>(a)))};
    const platform::d3d::Matrix m = RotationBetween(pb::kUp, d);
    for (int i = 0; i < 12; ++i) {
        const float w = (0.05f - 0.030000001f * U(0, 1)) * z;
        const double life = 0.4 + 0.09999999999999998 * R01();
        const float theta = U(0, 1) * kTwoPi;
        Vec3 v;
        // The point is taken on a level circle of radius 0.6 × z and turned by the matrix that
        // carries up onto d, so the circle stands across the thrust. The stones then fly 1.2 to
        // 2.4 × z along d.
        platform::d3d::Vec3TransformCoord(&v, {0.6f * z * std::cos(theta), 0, 0.6f * z * std::sin(theta)}, m);
        BillboardDesc desc = spawn::Desc(p + v, w, w, 0xC8F08C46u);
        desc.rotation = U(0, 1) * kTwoPi;
        auto stone = spawn::AddBillboard("stone_01", life, desc, 5);
        const float k = 1.2f + 1.2f * U(0, 1);
        if (!stone) continue;
        spawn::PositionTo(*stone, p + v + d * (k * z), EaseSqrt);
        spawn::Fade(*stone, 0.1f, 0.7f);
        stone->depth_test = false;
        Delay(*stone, 0.2 * R01());
    }
    for (int i = 0; i < 12; ++i) {
        const float w = (0.07f + 0.13f * U(0, 1)) * z;
        const double life = 0.4 + 0.09999999999999998 * R01();
        BillboardDesc desc = spawn::Desc(p, w, w, 0xC8F08C46u);
        desc.rotation = U(0, 1) * kTwoPi;
        auto stone = spawn::AddBillboard("stone_01", life, desc, 5);
        const float theta = U(0, 1) * kTwoPi;
        const float k = 0.8f + 0.40000004f * U(0, 1);
        if (!stone) continue;
        // These stones start at p itself and spread 0.8 to 1.2 × z in the x-y plane, whatever the
        // direction of the thrust.
        spawn::PositionTo(*stone, p + Vec3{std::sin(theta), std::cos(theta), 0} * (k * z), EaseSqrt);
        spawn::Fade(*stone, 0.1f, 0.7f);
        stone->depth_test = false;
        Delay(*stone, 0.2 * R01());
    }
    pb::RingsThenFlash(p, 2 * z, 0x64C86432u, 4 * z, &d);
    SpawnRadialSparks(p, 0, z);
    NewEffect<efEffect::CHitThrust2>(p, d, uint8_t{0}, 0.5f * z);
    PlayEach({"ef703", "ef095", "ef704", "ef933", "ef061", "ef806", "ef060", "ef073", "ef803"});
}

void SpawnSwirlSparkBurst(const Vec3& p, float z, double duration) {
    // One swirl for each 0.1 s: a duration of 1 s makes ten, starting from 0 to 0.9 s. A duration
    // of 0 makes none, but the sparks and the sound still come.
    const int32_t n = float_to_i32(duration / 0.1);
    for (int32_t i = 0; i < n; ++i)
        if (auto swirl = SpawnWindSwirl(p, 0xA06464C8u, 0.8, 0.1f * z, 1.2f * z, 5)) Delay(*swirl, 0.1 * i);
    const float zs = 0.125f * z;
    for (int i = 0; i < 20; ++i) {
        const float q = 0.1f + 0.4f * U(0, 1);
        const uint32_t alpha = 140 + xorshift128_next() % 115;
        const double life = 0.6 + 0.30000000000000004 * R01();
        auto spark =
            spawn::AddBillboard("ball_03", life, spawn::Desc(p, q, q, alpha * 0x1000000u + 0x6464C8u), 5);
        const float e = U(0, 1) * kTwoPi, g = U(0, 1) * kTwoPi;
        const Vec3 v = DirectionFromAngles(g, e);
        const float m = 5 - 4 * U(0, 1);
        const float w = (U(0, 1) + 1) * zs;
        const float up = (15 + 15 * U(0, 1)) * zs;
        if (!spark) continue;
        // Speeds scale with z through zs while gravity stays at 30. At z = 8, zs is 1: a spark
        // with up = 15 and a level direction peaks after 0.5 s, within its life of at least 0.6 s.
        spawn::Ballistic(*spark, {m * v.x * w, up + m * v.y, m * v.z * w}, {0, -30, 0}, EaseLinear);
        spawn::Fade(*spark, 0, 0.7f);
    }
    PlayEach({"ef600"});
}

}  // namespace effect_classes
