/*
 * Stages an iceberg as a fixed timeline over one map mesh. The effect loads and places the mesh,
 * then fires glows, waves, sounds and particles as its clock crosses set times, while the mesh
 * plays its own animation. Emissions that follow a moving shape get the moment they stand for, not
 * the update's time, so their path does not depend on the frame rate. The effect also counts as a
 * user of the shared effect camera from construction to destruction, and that pair of calls must
 * stay balanced.
 */
#include "effects/classes/iceberg.h"

#include <algorithm>
#include <cmath>

#include "battle/stratum/rogue_random.h"
#include "effects/basic/explode_emitters.h"
#include "effects/basic/screen_fade.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/runtime/effect_device.h"
#include "effects/runtime/effect_sound.h"
#include "effects/runtime/effect_view.h"
#include "puppet/field_model.h"

namespace effect_classes {

// Each call needs exactly one LetGoOfEffectCamera later, because the camera counts its users.
void HoldEffectCamera() {
    EffectCamera::Get().AddUser();
}

void LetGoOfEffectCamera() {
    EffectCamera::Get().RemoveUser();
    CreateFieldFade(1.0, 1.0f, 0);
}

namespace iceberg_local {

constexpr uint32_t kIceBlue = 0x6464C8u;

// An alpha byte of 160 to 239 from the generator's next output, on that RGB.
uint32_t FrostColour(uint32_t rgb) {
    return ((160 + xorshift128_next() % 80) << 24) | rgb;
}

// A direction drawn elevation first.
Vec3 RandomDirection() {
    const float e = kTwoPi * U(0, 1);
    const float a = kTwoPi * U(0, 1);
    return DirectionFromAngles(a, e);
}

// Callers pass a negative speed, which sends the piece downwards.
void DropWithSquare(CBillboard& piece, float speed) {
    const float v[3] = {0, speed, 0};
    piece.SetChannel(CBillboard::kPosition, TweenVec3Velocity, EaseSquare, v, nullptr);
}

// The concentrating streaks of the glow and the shatter.
void Concentrate(const Vec3& at, uint32_t colour, float height, float width) {
    NewEffect<efEffect::CConcentrate>(at, colour, 5, static_cast<double>(0.15f), static_cast<double>(0.005f),
                                      height, width);
}

}  // namespace iceberg_local

}  // namespace effect_classes

namespace efEffect {

namespace ec = effect_classes;
namespace il = effect_classes::iceberg_local;
using ec::Vec3;

// The scale shapes the mesh and gives the width and height that the particles follow, while z
// sizes the glows and bursts on its own. The two can be set independently.
CIceberg::CIceberg(const Vec3& p, const Vec3& scale, float z)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      position(p),
      size(z),
      width(70 * scale.x),
      height(60 * scale.y) {
    LoadEffectMapMesh(mesh, "ice04", 27, false);
    // Taken whether or not the mesh loaded, because the destructor lets go of the camera in either
    // case.
    ec::HoldEffectCamera();
    if (mesh.map) {
        platform::d3d::Matrix m;
        platform::d3d::MatrixTransformation(&m, nullptr, nullptr, &scale, nullptr, nullptr, &p);
        mesh.map->set_matrix(m);
        // Setting the animation to its start and advancing by 0 puts the mesh in its first pose
        // before any update runs.
        SetMeshAnimation(mesh.map->mesh_object(), 0, 0.0);
        mesh.map->advance(0);
    }
    ec::PlayEach({"ef077b"});
}

CIceberg::~CIceberg() {
    ec::LetGoOfEffectCamera();
    mesh.Release();
}

bool CIceberg::Update(double dt) {
    const double t = time, t0 = t - dt;
    // Without a mesh the effect ends at its first update and shows nothing.
    if (!mesh.map || t >= 6.8) return false;
    const float z = size, big = 30 * z;
    const Vec3& p = position;
    const Vec3 top = p + Vec3{0, height, 0};
    if (ec::Passes(t, dt, 0.5)) CrowningGlow();
    // The test on t0 lets the update that crosses 1.27 s finish its ticks, and each tick passes on
    // its own moment, 0.01 s apart.
    if (t >= 0 && t0 < 1.27)
        for (int64_t k = 0, n = ec::Ticks(t, dt, 0.01); k < n; ++k) Rise(t0 + 0.01 * static_cast<double>(k));
    if (ec::Passes(t, dt, 2.0)) {
        SpawnWaveCylinderNoDepth(top, 0xA0643296u, 0xFF6464C8u, 3.6f * big, 1.0f, 0.5);
        SpawnBillboardSoft("circle_11", top, 0.7, 2 * big, 0xFF6464C8u, 5);
        il::Concentrate(top, 0x786464C8u, 40 * z, 0.3f);
        ec::PlayEach({"ef051", "ef093", "ef095"});
    }
    if (ec::Passes(t, dt, 2.7)) SpawnBillboardSoft("circle_11", top, 0.7, 1.5f * big, 0xFF6464C8u, 5);
    // About sixteen glows, one per 0.05 s, scattered over the top. Radii drawn evenly crowd them
    // towards the middle. The upper bound looks at the end of the step, so an update that crosses
    // 3.5 s adds none.
    if (t >= 2.7 && t < 3.5)
        for (int64_t n = ec::Ticks(t, dt, 0.05); n > 0; --n) {
            const float theta = ec::kTwoPi * ec::U(0, 1);
            const float r = width * ec::U(0, 1);
            const Vec3 at{p.x + r * std::cos(theta), p.y + height, p.z + r * std::sin(theta)};
            SpawnBillboardSoft("circle_11", at, 0.7, big * (0.9f + 0.6f * ec::U(0, 1)), 0xFF6464C8u, 5);
            ec::PlayEach({"ef933"});
        }
    if (ec::Passes(t, dt, 2.9)) ec::PlayEach({"ef806"});
    if (t >= 2.9 && t < 3.7)
        for (int64_t n = ec::Ticks(t, dt, 0.05); n > 0; --n) ec::PlayEach({"ef005"});
    // Shatter comes before the dust, so in the crossing update the burst is made first and the
    // dust starts with it.
    if (ec::Passes(t, dt, 4.9)) Shatter();
    if (t >= 4.9 && t0 < 5.5)
        for (int64_t k = 0, n = ec::Ticks(t, dt, 0.01); k < n; ++k)
            FrostDust(t0 + 0.01 * static_cast<double>(k));
    if (t >= 6.2) {
        // Frozen in its last pose: the field map no longer advances its animation.
        mesh.map->set_model_flags(mesh.map->model_flags() & ~puppet::field_map_i::kAnimated);
    }
    return true;
}

void CIceberg::CrowningGlow() {
    const Vec3& p = position;
    const float big = 30 * size;
    SpawnBillboardSoft("circle_11", p, 1.0, 0.8f * big, 0xFF6464C8u, 5);
    SpawnWaveCylinderNoDepth(p, 0xA0643296u, 0xFF6464C8u, 0.7f * big, 1.0f, 1.2);
    SpawnWaveCylinder(p, 0xA0643296u, 0xFF6464C8u, 1.6f * big, 1.0f, 1.2);
    for (int i = 0; i < 2; ++i) {
        // The two rays mirror each other: one keeps its width and shoots up from zero height to
        // 1.6 big, the other keeps its height and stretches sideways.
        const float w = i == 0 ? 0.4f * big : 0, h = i == 0 ? 0 : 0.4f * big;
        BillboardDesc desc = spawn::Desc(p, w, h, 0xFF6464C8u);
        desc.rotation = ec::kPi / 4;
        auto ray = spawn::AddBillboard("cross_01", 1.0, desc, 5);
        if (!ray) continue;
        if (i == 0)
            spawn::SizeTo(*ray, 0.4f * big, 1.6f * big, EaseSqrt);
        else
            spawn::SizeTo(*ray, 1.6f * big, 0.4f * big, EaseSqrt);
        spawn::Fade(*ray, 0.1f, 0.8f);
        ray->depth_test = false;
    }
    ec::PlayEach({"ef933", "ef075", "ef805"});
}

// One emission of the rise, standing for the moment given.
void CIceberg::Rise(double moment) {
    const Vec3& p = position;
    const float z = size;
    // Cubing the progress makes the rise slow at first and fast at the end.
    const float q = static_cast<float>(moment / 1.27), q3 = q * q * q;
    const float m = 1 + q3 * z;
    // The emission point climbs from 10 z below the ground to the iceberg's top. With height 60
    // and z 1 it is at -10 at the start, at 70 × 0.125 - 10 = -1.25 half-way through and at 60 at
    // the end.
    const Vec3 base{p.x, p.y + (height + 10 * z) * q3 - 10 * z, p.z};
    {
        const double life = 1 + 0.2 * ec::R01();
        const float w = m * (0.5f + 0.5f * ec::U(0, 1));
        const float rho = ec::kTwoPi * ec::U(0, 1);
        const uint32_t colour = il::FrostColour(il::kIceBlue);
        const Vec3 d = il::RandomDirection();
        const float r = 10 * m * ec::U(0, 1);
        BillboardDesc desc = spawn::Desc(base + d * r, w, w, colour);
        desc.rotation = rho;
        if (auto sparkle = spawn::AddBillboard("cross_00", life, desc, 5)) {
            // The fall speed is 4 to 5 times the piece's own size, so larger pieces drop faster.
            il::DropWithSquare(*sparkle, -(4 + ec::U(0, 1)) * w);
            // The fade points sit at the two ends of the life, so neither ramp takes up any of it.
            const float in_end = 0, out_start = 1.0f;
            sparkle->SetChannel(CBillboard::kAlpha, TweenScalarFadeInOut, EaseRandomFlicker, &in_end,
                                &out_start);
        }
    }
    // The second speck is twice the size of the first and ice blue instead of violet. Both stay
    // within 6 m of the base point, closer in than the sparkle's 10 m.
    for (int j = 1; j <= 2; ++j) {
        const double life = 1 + 0.2 * ec::R01();
        const float w = static_cast<float>(j) * m * (0.5f + ec::U(0, 1));
        const uint32_t colour = il::FrostColour(j == 1 ? 0x643296u : il::kIceBlue);
        const Vec3 d = il::RandomDirection();
        const float r = 6 * m * ec::U(0, 1);
        if (auto speck = spawn::AddBillboard("ball_02", life, spawn::Desc(base + d * r, w, w, colour), 5))
            il::DropWithSquare(*speck, -(4 + ec::U(0, 1)) * w);
    }
}

void CIceberg::Shatter() {
    const Vec3& p = position;
    const float z = size;
    const Vec3 b = p + Vec3{0, 3 * z, 0};
    // The three waves start 0.05 s apart, the later ones held back by a negative clock.
    for (int j = 0; j < 3; ++j)
        if (auto wave = SpawnWaveCylinderNoDepth(b, 0xC8643296u, 0xC86464C8u, 64 * z, 0.3f, 0.5))
            wave->time = -0.05 * j;
    il::Concentrate(b, 0x78FFFFFFu, 48 * z, 0.2f);
    il::Concentrate(b, 0x786464C8u, 48 * z, 0.2f);
    // The burst opens as an upper half-sphere turned toward the camera.
    const EffectCameraRecord camera = EffectDevice().Camera();
    Vec3 towards_eye;
    platform::d3d::Vec3Normalize(&towards_eye, camera.eye - camera.at);
    // This rotation carries straight up onto the direction to the eye. It is worked out once, so
    // all pieces of the burst open towards the camera as it stood at this moment.
    const platform::d3d::Matrix turn = ec::RotationBetween({0, 1, 0}, towards_eye);
    auto burst = [&](float d) {
        const Vec3 dir = il::RandomDirection();
        Vec3 v;
        // Taking the absolute value of y folds the lower half of the sphere onto the upper half
        // before the turn, so no piece flies away from the viewer.
        platform::d3d::Vec3TransformNormal(&v, {d * dir.x, std::fabs(d * dir.y), d * dir.z}, turn);
        return p + v;
    };
    for (int i = 0; i < 64; ++i) {
        const double life = 0.7 + 0.4 * ec::R01();
        const float w = z * (2 + 2 * ec::U(0, 1));
        const float d = 50 * z * (0.7f + 0.6f * ec::U(0, 1));
        // The cast holds because the piece handed over is built as a CBBAfter in the same
        // statement.
        auto trail = std::static_pointer_cast<CBBAfter>(spawn::AddPiece(
            "cross_00", std::make_shared<CBBAfter>(spawn::Desc(p, w, w, il::kIceBlue), 5, life)));
        if (!trail) continue;
        spawn::PositionTo(*trail, burst(d), EaseSqrt);
        const float level = 0.7f + 0.2f * ec::U(0, 1);
        // The trail's colour has an alpha byte of 0, so its visibility comes from this channel,
        // with a level of 0.7 to 0.9.
        trail->SetChannel(CBillboard::kAlpha, TweenScalarLerp, EaseRandomFlicker, &level, nullptr);
        trail->interval = 0.1;
        // Each after-image lives a third of the trail's own life, so short trails also leave short
        // tails.
        trail->after_life = life / 3;
    }
    for (int i = 0; i < 64; ++i) {
        const int32_t k = quenlow::ROGUE::global_uniform_int(0, 0x7FFFFFFF) % 2;
        const double life = 0.9 + 0.5 * ec::R01();
        const float w = z * (4 + 4 * ec::U(0, 1));
        // Shards fly 45.5 to 84.5 z, further than the trails' 35 to 65 z.
        const float d = 65 * z * (0.7f + 0.6f * ec::U(0, 1));
        const float rho = ec::kTwoPi * ec::U(0, 1);
        BillboardDesc desc = spawn::Desc(p, w, w, il::FrostColour(il::kIceBlue));
        desc.rotation = rho;
        const float quarters[3][4] = {{0, 0, 0.5f, 0.5f}, {0.5f, 0, 1, 0.5f}, {0.5f, 0.5f, 1, 1}};
        // Each row is one quarter of the texture. ice_05 picks among the three listed, while
        // ice_04 uses the last one and draws no random number for it.
        const float* uv = quarters[k == 1 ? xorshift128_next() % 3 : 2];
        std::copy(uv, uv + 4, desc.uv);
        auto shard = spawn::AddBillboard(k == 0 ? "ice_04" : "ice_05", life, desc, 5);
        if (!shard) continue;
        spawn::PositionTo(*shard, burst(d), EaseSqrt);
        // The spin lies between -π and π, so shards tumble both ways.
        const float spin = ec::kTwoPi * ec::U(0, 1) - ec::kPi;
        shard->SetChannel(CBillboard::kRotation, TweenScalarVelocity, EaseLinear, &spin, nullptr);
        spawn::Fade(*shard, 0.1f, 0.8f);
    }
    ec::PlayEach({"ef093", "ef095", "ef376"});
    PlayEffectSE("ef382", 95, 0);
    ec::PlayEach({"ef806"});
}

// One emission of the frost dust, standing for the moment given; its spread grows
// from nothing at 4.9 s (an earlier moment of the crossing update counts as 4.9).
void CIceberg::FrostDust(double moment) {
    const Vec3& p = position;
    // The square root makes the dust spread fast and then slow down: at 5.05 s, a quarter of the
    // way through, it already covers half the width.
    const float spread = width * static_cast<float>(std::sqrt(std::max(0.0, moment - 4.9) / 0.6));
    for (int j = 1; j <= 2; ++j) {
        const double life = 0.7 + 0.1 * ec::R01();
        const float w = static_cast<float>(j) * ec::U(0, 1);
        const uint32_t colour = il::FrostColour(il::kIceBlue);
        const Vec3 d = il::RandomDirection();
        const float r = spread * ec::U(0, 1);
        auto speck = spawn::AddBillboard("ball_02", life, spawn::Desc(p + d * r, 0.4f * w, w, colour), 5);
        if (!speck) continue;
        spawn::Drift(*speck, {0, w * ec::U(0, 1), 0});
        // A speck narrows from 0.4 w to 0.1 w while its height grows from w to 5 w, so it is drawn
        // out into a thin upright wisp as it drifts up.
        spawn::SizeTo(*speck, 0.1f * w, 5 * w, EaseLinear);
        spawn::Fade(*speck, 0.1f, 0.7f);
    }
}

}  // namespace efEffect
