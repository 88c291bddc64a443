/*
 * Runs a timed rain of fire balls and bursts, and moves single rocks made of field-map meshes.
 * CSpecialFire works from its clock alone: the launch and burst windows overlap, and DueCount
 * turns each frame into a number of launches or bursts. The balls and bursts are not kept by it.
 * CCatasStone computes its whole pose afresh from time and hands it to the one placement function
 * that all stones share, so that function has to be set before a stone can show up anywhere.
 */
#include "effects/elements/special_fire.h"

#include <cmath>

#include "effects/basic/screen_fade.h"
#include "effects/elements/element_pieces.h"
#include "effects/elements/sparkle_recipes.h"
#include "effects/runtime/effect_device.h"
#include "effects/runtime/effect_sound.h"

using namespace spawn;
using elements::kTwoPi;
using elements::r;

namespace {
FieldMapPlacementFn g_placement = nullptr;
}  // namespace

void SetFieldMapPlacement(FieldMapPlacementFn fn) {
    g_placement = fn;
}

namespace efEffect {

// With a = -0.4712389 (-27°) and a distance of 30, the ball starts about 13.6 to the left of the
// target and 26.7 above it.
CSpFire::CSpFire(const Vec3& reference, float size_, float a, double life_, float distance)
    : CFireBallStep(kCategoryNoDraw, 0.0, 1) {
    life = life_;
    size = size_;
    colour = 0xC8C85032u;
    target = reference - Vec3{0, 0, 1};
    Vec3 direction;
    platform::d3d::Vec3Normalize(&direction, Vec3{std::sin(a), std::cos(a), 0});
    start = target + direction * distance;
    // Takes no arguments, so life, size, colour, target and start have to be set before it.
    LaunchStraight();
    PlayEffectSE("ef064", 100, 0);
    PlayEffectSE("ef063", 100, 0);
}

CSpecialFire::CSpecialFire(const Vec3& position_, float scale_, float angle_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, 1), position(position_), scale(scale_), angle(angle_) {
    hit_area = elements::MakeTracker(1.0, Desc(position, 100, 100, 0xFFFFFFFFu), 5);
    holder.PreloadTexture("explo_16");
    PlayEffectSE("ef147", 100, 0);
    PlayEffectSE("ef148", 100, 0);
}

CSpecialFire::~CSpecialFire() {
    hit_area.reset();
    CreateFieldFade(1.0, 1.0f, 0);
    holder.Clear();
}

bool CSpecialFire::Update(double dt) {
    if (!hit_area) return false;
    // The result is left unread: the area is kept beyond its own 1.0 s and is reported until the
    // effect itself goes.
    elements::AdvanceTracker(*hit_area, dt);
    const double t = time, p = time - dt;
    if (t < 1.6) {
        const int64_t n = DueCount(t, dt, 0.015);
        for (int64_t i = 0; i < n; ++i) {
            const Vec3 reference{position.x + elements::Uniform(-30, 30), position.y, position.z};
            NewEffect<CSpFire>(reference, 4.0f, angle, 0.8, 30.0f);
        }
    }
    // The first balls need 0.8 s to come down, which is when the bursts begin. The window holds
    // about 1.2 / 0.05 = 24 of them.
    if (t >= 0.8 && t < 2.0) {
        const int64_t n = DueCount(t, dt, 0.05);
        for (int64_t i = 0; i < n; ++i) {
            const double impact_life = 0.5 + 0.2 * EffectRandomUnit();
            const float impact_size = (0.2f + 0.2f * r()) * 30;
            const float height = (0.4f + 0.4f * r()) * 30;
            float phi = r() * kTwoPi;
            // A plain draw crowds the impacts towards the middle, while the root taken for the
            // explosions below spreads them evenly over their disc: a draw of 0.25 gives 7.5 here
            // and 18 there.
            float d = 30 * r();
            // Impacts alternate through bursts_made: even ones are light, odd ones heavy.
            SpawnImpactBurst(position + Vec3{d * std::cos(phi), 0, d * std::sin(phi) + 9},
                             bursts_made % 2 != 0, impact_life, impact_size, height, false);
            const double explosion_life = 0.6 + 0.1 * EffectRandomUnit();
            phi = r() * kTwoPi;
            d = 36 * std::sqrt(r());
            const float explosion_size = (0.2f + 0.2f * r()) * 30;
            SpawnExplosionSprite(position + Vec3{d * std::cos(phi), 0, d * std::sin(phi) + 9}, false,
                                 explosion_life, explosion_size, 0);
            ++bursts_made;
            PlayEffectSE(elements::LowBit() == 0 ? "ef061" : "ef803", 100, 0);
        }
    }
    // True in the frame that crosses 2 s: p = 1.99 and t = 2.01 give floors of 0 and 1. The sound
    // therefore plays once there.
    if (p < 2.2 && std::floor(t / 2) != std::floor(p / 2)) PlayEffectSE("ef077b", 100, 0);
    return t < 3.2;
}

void CSpecialFire::AppendScreenRects(std::vector<ScreenRect>& rects) {
    if (!hit_area) return;
    ScreenRect rect;
    hit_area->GetScreenRect(&rect);
    rects.push_back(rect);
}

CCatasStone::CCatasStone(const char* mesh_name, const Vec3& scale_, const Vec3& position_, float drop_,
                         float spin_, double life_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, 1),
      life(life_),
      start_position(position_),
      position(position_),
      scale(scale_),
      drop(drop_),
      spin(spin_) {
    start_angle = angle = r() * kTwoPi;
    if (LoadEffectMapMesh(mesh, mesh_name, 21, false)) {
        platform::d3d::Matrix m;
        // Scaled to zero at its position, the mesh has no extent until the first Update gives it
        // its real size.
        platform::d3d::MatrixScaling(&m, 0, 0, 0);
        m.m[3][0] = position.x;
        m.m[3][1] = position.y;
        m.m[3][2] = position.z;
        Place(m);
    }
}

bool CCatasStone::Update(double) {
    // A life of 0 counts as already over. The negated test also ends the stone if u is not a
    // number.
    const double u = life != 0 ? time / life : 1.0;
    if (!mesh.map || !(u < 1)) return false;
    const float uf = static_cast<float>(u);
    // Worked out from the start each time, so no error builds up: a drop of -20 has moved -5 at
    // half life and -20 at the end.
    position = start_position + Vec3{0, uf * uf * drop, 0};
    angle = start_angle + uf * spin;
    platform::d3d::Matrix s, rot, tr;
    platform::d3d::MatrixScaling(&s, scale.x, scale.y, scale.z);
    platform::d3d::MatrixRotationY(&rot, angle);
    platform::d3d::MatrixTranslation(&tr, position.x, position.y, position.z);
    // Vectors multiply from the left, so the stone is scaled and turned about its own origin
    // before it is moved. With the translation earlier it would swing round the world's axis.
    Place(s * rot * tr);
    return true;
}

void CCatasStone::Place(const platform::d3d::Matrix& m) {
    if (g_placement && mesh.map) g_placement(*mesh.map, m);
}

}  // namespace efEffect

std::shared_ptr<efEffect::CSpecialFire> LaunchSpecialFire(const EffectRequest& request) {
    // Only the depth comes from the request's position; x and y follow the camera.
    const Vec3 at = EffectDevice().Camera().at;
    return NewEffect<efEffect::CSpecialFire>(Vec3{at.x, at.y - 6, request.position.z - 1}, request.power / 10,
                                             -0.4712389f);
}
