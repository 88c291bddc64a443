/*
 * Runs three timed strikes whose steps are triggered by comparing the clock before and after the
 * current frame. The laser spawns its beam once in the constructor and afterwards only feeds the
 * muzzle. The curse passes its doubled clock and its own `stage` to `GatherIntoPoint`, then goes
 * through collapse, burst and screen fade. The falling mesh must be loaded with `LoadMesh` before
 * the first `Update`, which ends the effect if no map is held; from then on its position, squash
 * and alpha are computed from the elapsed time.
 */
#include "effects/classes/spell_strikes.h"

#include <algorithm>
#include <cmath>

#include "effects/basic/explode_emitters.h"
#include "effects/basic/screen_fade.h"
#include "effects/basic/smoke_emitters.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/model_pieces.h"
#include "puppet/field_model.h"

namespace effect_classes {

// The three pieces meet at 1, so there is no jump at 0.05 or 0.9. Both 0.025 and 0.95 give 0.5. On
// a laser with a life of 2 s this means 0.1 s of opening and 0.2 s of closing.
float EaseTrapezoid(double x) {
    if (x < 0.05) return static_cast<float>(x / 0.05);
    if (x <= 0.9) return 1.0f;
    return static_cast<float>((1 - x) / 0.1);
}

namespace spell_strikes_local {

// A quad along the axis that turns about it towards the camera.
void FaceAlong(CPrimitive& quad, const Vec3& axis) {
    quad.up = axis;
    quad.align = true;
    quad.face_camera = true;
}

void LaserMuzzleTick(const Vec3& a, const Vec3& d, float r) {
    if (auto ring = spawn::AddPrimitive("circle_02", 0.3, spawn::Desc(a, 0, 0, 0x78C86432u), 5, true, d)) {
        spawn::SizeTo(*ring, 1.1f * r, 1.1f * r, EaseRoot4);
        spawn::Fade(*ring, 0, 0.7f);
        FaceAlong(*ring, d);
    }
    // A random starting angle keeps successive tubes from lining up; each then turns a further 9°
    // (pi / 20) during its life.
    const float phi = U(0, kTwoPi);
    CylinderCard card;
    card.life = 0.3;
    card.position = a;
    card.scale = {0.7f * r, 4 * r, 0.7f * r};
    card.rotation = phi;
    card.colour_a = card.colour_b = 0x64C86432u;
    card.uv[2] = 3;
    card.slices = 12;
    card.top_radius = 1.5f;
    card.bottom_radius = 1.0f;
    card.texture = "effect09";
    auto tube = NewCylinderModel(card);
    if (!tube) return;
    SetModelStartAlphas(*tube, 0, 0x64);
    // The tube widens from 0.7 r to r while its length shrinks from 4 r to 0, so the flame appears
    // to sink back into the muzzle.
    ModelScaleTo(*tube, {r, 0, r}, EaseLinear);
    const float turn = phi + kPi / 20;
    tube->SetChannel(CEffectModel::kRotation, TweenScalarLerp, EaseLinear, &turn, nullptr);
    const float in_end = 0.2f, out_start = 0.6f;
    tube->SetChannel(CEffectModel::kAlpha, TweenScalarFadeInOut, EaseSquare, &in_end, &out_start);
    AlignModel(*tube, d);
}

}  // namespace spell_strikes_local

std::shared_ptr<CBillboard> OverGlow(const char* texture, double life, const Vec3& at, float w, float h,
                                     uint32_t colour) {
    auto piece = spawn::AddBillboard(texture, life, spawn::Desc(at, w, h, colour), 2);
    if (piece) piece->depth_test = false;
    return piece;
}

void GatherIntoPoint(const Vec3& p, float k, uint32_t rgb, double t, double t0, int32_t& stage) {
    // True in the one frame that passes x. The caller's `t0` must equal the previous frame's `t`,
    // otherwise marks would be missed or fire twice.
    auto at = [&](double x) { return t >= x && t0 < x; };
    const uint32_t c200 = WithAlpha(rgb, 200), c255 = WithAlpha(rgb, 255);
    for (int64_t i = 0, n = TicksBetween(t0, t, 0.03); i < n; ++i) {
        const double life = R01() * 0.2 + 0.8;
        const float q = U(1.8f, 3.6f) * k;
        const float d = U(10, 15) * k;
        const float elevation = U(0, kTwoPi);
        const float azimuth = U(0, kTwoPi);
        const Vec3 v = DirectionFromAngles(azimuth, elevation);
        if (auto mote = OverGlow("ball_02", life, p + v * d, q, q, c200)) {
            // Motes start 10 to 15 k away in random directions and end exactly on the point,
            // slowly at first and then faster under the square curve.
            spawn::PositionTo(*mote, p, EaseSquare);
            spawn::Fade(*mote, 0.2f, 0.9f);
        }
    }
    if (at(0.5) && stage == 0)
        for (int i = 0; i < 2; ++i)
            if (auto glow = OverGlow("ball_03", 4.2, p, 0, 0, c255)) {
                const float s = (i == 0 ? 5 : 10) * k;
                spawn::SizeTo(*glow, s, s, EaseSqrt);
                spawn::Fade(*glow, 0.4f, 0.9f);
            }
    // `stage` belongs to the caller and must persist between frames: it is set once here and keeps
    // the streaks below coming in later frames.
    if (at(1.0)) stage = 1;
    if (stage == 1) {
        // Streaks grow with the clock: for k = 1, g is 2.5 at t = 1 and about 3.33 at t = 3. The
        // time term is not multiplied by k, so a small k grows proportionally more.
        const float g = static_cast<float>(((t - 1) / 6 + k) * 2.5);
        // Two streaks per tick keep the count even, so the parity of `i` gives each pair opposite
        // spins of half a turn.
        for (int64_t i = 0, n = 2 * TicksBetween(t0, t, 0.3); i < n; ++i) {
            const double life = R01() * 0.3 + 1.0;
            const float w = U(0.9f, 1.1f) * g;
            BillboardDesc desc = spawn::Desc(p - Vec3{0, 2 * k, 0}, 0.5f * w, 0, c200);
            desc.pivot[1] = -1;
            auto streak = spawn::AddBillboard("ball_02", life, desc, 2);
            if (!streak) continue;
            spawn::SizeTo(*streak, 1.25f * w, 5 * w, EaseLinear);
            spawn::RotationTo(*streak, i % 2 == 1 ? kPi : -kPi, EaseSqrt);
            spawn::Fade(*streak, 0.4f, 0.9f);
            streak->depth_test = false;
        }
    }
    if (at(1.0) || at(2.0)) PlayEach({"ef104"});
}

void CollapseDisc(const Vec3& p, float k, uint32_t rgb) {
    CylinderCard card;
    card.life = 0.5;
    card.position = p;
    // Zero height makes the cylinder a flat ring, its width coming from the different top and
    // bottom radii.
    card.scale = {40 * k, 0, 40 * k};
    card.colour_a = WithAlpha(rgb, 255);
    card.colour_b = WithAlpha(rgb, 0);
    card.uv[2] = 8;
    card.slices = 32;
    card.top_radius = 0.3f;
    card.bottom_radius = 1.0f;
    card.category = 2;
    auto ring = NewCylinderModel(card);
    if (ring) {
        ModelScaleTo(*ring, {0, 0, 0}, EaseSquare);
        ModelFade(*ring, 0.3f, 1.0f);
        float from[4], to[4];
        spawn::ToFloats(card.colour_a, from);
        spawn::ToFloats(card.colour_b, to);
        ring->model.SetColorGradient(from, to, EaseLinear);
        ring->face_camera = true;
        ring->depth_test = false;
    }
    // Outside the check, so the sound plays even when the ring was refused.
    PlayEach({"ef082"});
}

namespace spell_strikes_local {

void CurseBurst(const Vec3& p, float k) {
    for (int i = 0; i < 2; ++i)
        if (auto flare = OverGlow("ball_02", 2.0, p, 120 * k, i == 0 ? k : 4 * k, 0xFF141450u))
            spawn::SizeTo(*flare, 120 * k, 0, EaseLinear);
    // Two cores overlap: the smaller starts fading at 20 % of its life, while the larger spreads
    // from 30 k to 36 k and flattens to nothing.
    if (auto core = OverGlow("ball_03", 2.0, p, 15 * k, 15 * k, 0xFF141450u)) spawn::Fade(*core, 0, 0.2f);
    if (auto core = OverGlow("ball_03", 2.0, p, 30 * k, 30 * k, 0xFF141450u))
        spawn::SizeTo(*core, 36 * k, 0, EaseLinear);
    SpawnBillboardSoft("circle_17", p, 0.6, 60 * k, 0xC8141450u, 2);
    SpawnBillboardSoft("ring00", p, 2.0, 50 * k, 0x64000000u, 2);
    NewEffect<efEffect::CExplode>(p + Vec3{0, 5 * k, 0}, 40 * k, false, 0xFF141450u, 1, true, 3.0, 10 * k,
                                  0.0f);
    PlayEach({"ef929", "ef078", "ef079"});
}

}  // namespace spell_strikes_local

}  // namespace effect_classes

namespace efEffect {

namespace ec = effect_classes;
namespace ss = effect_classes::spell_strikes_local;
using ec::Vec3;

// The angle is measured in the horizontal plane: 0 points along +X and a quarter turn along +Z.
// `thickness` must not be zero, since the texture length divides by it.
CLaser::CLaser(const Vec3& start_, float thickness_, double life_, float angle, float reach_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      life(life_),
      start(start_),
      direction{std::cos(angle), 0, std::sin(angle)},
      reach(reach_),
      thickness(thickness_) {
    BillboardDesc desc = spawn::Desc(start, 0, reach, 0xFFFFFFFFu);
    desc.pivot[1] = 1;
    desc.uv[0] = 0.75f;
    desc.uv[2] = 1.0f;
    // Ties the texture length to the beam's proportions so the pattern is not stretched: reach 40
    // and thickness 2 give 0.25 × 40 / 2 = 5.
    desc.uv[3] = 0.25f * reach / thickness;
    auto beam = spawn::AddPrimitive("beam_02", life, desc, 5, true, direction);
    if (!beam) return;
    // Width opens from 0 and closes again because the curve returns to 0. Length starts at its
    // target, so the curve leaves it unchanged.
    spawn::SizeTo(*beam, thickness / 2, reach, ec::EaseTrapezoid);
    // Both v edges move at the same speed, so the texture streams along the beam without
    // stretching.
    const float stream[4] = {0, -5, 0, -5};
    beam->SetChannel(CBillboard::kUv, TweenVec4Velocity, EaseLinear, stream, nullptr);
    ss::FaceAlong(*beam, direction);
}

bool CLaser::Update(double dt) {
    const double t0 = time - dt, last = 0.9 * life;
    if (t0 < last)
        for (int64_t j = 0, n = ec::Ticks(time, dt, 0.05);
             j < n && t0 + 0.05 * static_cast<double>(j) <= last; ++j)
            ss::LaserMuzzleTick(start, direction, 0.8f * thickness);
    return time < life;
}

CLastCurse::CLastCurse(const Vec3& position_, float scale_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd), position(position_), scale(scale_) {}

bool CLastCurse::Update(double dt) {
    time += dt;  // the curse's clock runs at twice the frame rate
    // The frame covers 2 dt of this clock because `time` has already been advanced once before the
    // call. The times below are therefore halved on screen: gathering up to 3.0 takes 1.5 s and
    // the end at 6.5 comes after 3.25 s.
    const double t = time, t0 = t - 2 * dt;
    auto at = [&](double x) { return t >= x && t0 < x; };
    const Vec3& p = position;
    const float k = scale;
    if (t0 < 3.0) {
        ec::GatherIntoPoint(p, k, 0x141450u, t, t0, stage);
        return true;
    }
    // One branch runs per frame. At 60 frames a second the clock steps by 1/30, less than the 0.1
    // between discs, so each disc gets its own frame.
    if (at(3.8) || at(3.9) || at(4.0)) {
        ec::CollapseDisc(p, k, 0x141450u);
    } else if (at(4.5)) {
        ss::CurseBurst(p, k);
    } else if (at(5.5)) {
        CreateScreenFade(0xFF000000u, 1.5, 0.333, 0.666);
    } else if (t >= 6.5) {
        return false;
    }
    return true;
}

CHalvStrike::CHalvStrike(const Vec3& point_, float power_, float angle)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      mesh_scale(power_ / 7),
      power(power_),
      point(point_),
      yaw(angle + ec::kPi) {}

CHalvStrike::~CHalvStrike() {
    mesh.Release();
}

bool CHalvStrike::LoadMesh() {
    if (!LoadEffectMapMesh(mesh, "effect\\obj033", 21, true)) return false;
    platform::d3d::Matrix m;
    // The mesh waits at its starting height, so it is not seen at the point before the first
    // `Update`.
    const Vec3 above{point.x, point.y + height, point.z};
    platform::d3d::MatrixTransformation(&m, nullptr, nullptr, nullptr, nullptr, nullptr, &above);
    mesh.map->set_matrix(m);
    mesh.map->advance(0);
    return true;
}

bool CHalvStrike::Update(double dt) {
    const double t = time;
    if (!mesh.map || t >= fall + impact + fade) return false;
    // Clamped to 1, which keeps the mesh on the point after landing. Halfway through the fall, at
    // 0.25 s, it is 12.5 above it.
    const float e = static_cast<float>(std::min(1.0, t / fall));
    const Vec3 y{point.x, point.y + (1 - e) * height, point.z};
    Vec3 s{mesh_scale, mesh_scale, mesh_scale};
    if (t >= fall && t < fall + 0.7 * impact) {
        // Half a sine wave over the first 0.35 s after landing: at its peak, t = 0.675, the mesh
        // is twice as wide and half as high, and it is back in shape at 0.85.
        const float g = static_cast<float>(std::sin((t - fall) / (0.7 * impact) * ec::kPi));
        s = {mesh_scale * (1 + g), mesh_scale * (1 - g / 2), mesh_scale * (1 + g)};
    }
    platform::d3d::Quaternion q;
    // `yaw_rate` is the whole turn made during the fall, not an angle per second, because `e` runs
    // from 0 to 1.
    platform::d3d::QuaternionRotationAxis(&q, {0, 1, 0}, yaw + e * yaw_rate);
    platform::d3d::Matrix m;
    platform::d3d::MatrixTransformation(&m, nullptr, nullptr, &s, nullptr, &q, &y);
    mesh.map->set_matrix(m);
    mesh.map->advance(0);
    // Alpha falls from 1 at t = 1.0 to 0.5 at 1.25; the check at the top ends the effect at 1.5,
    // before it could go negative.
    if (t >= fall + impact) mesh.SetAlpha(1 - static_cast<float>((t - fall - impact) / fade));
    if (t >= fall && t - dt < fall) {
        for (int i = 0; i < 2; ++i) {
            auto smoke = NewEffect<CSmoke>(Vec3{point.x, point.y + 0.175f * power, point.z}, 0.7f * power,
                                           0xA0F0F0F0u, nullptr, 0.015, 1.0f, 0.0f);
            // Starts the smoke 0.4 s into its own time, so it does not begin from nothing at the
            // moment of impact.
            smoke->time = 0.4;
        }
        for (int i = 0; i < 2; ++i)
            if (auto wave = SpawnWaveCylinder(point, 0x506464C8u, 0x64C85032u, 2 * power, 1.0f, 0.7))
                wave->time = -0.07 * i;
        ec::PlayEach({"ef060", "ef061", "ef803"});
    }
    return true;
}

}  // namespace efEffect
