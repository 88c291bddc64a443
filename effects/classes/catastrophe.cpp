/*
 * Runs two long disasters that emit stones, blasts or lightning from their own clocks. Each update
 * works out which emissions fell due in its step, draws their random placement and hands them to
 * separate effects that live on without it. Both effects share the routine that raises a stone
 * with a random mesh and sound. Both hold the effect camera from constructor to destructor, so the
 * two calls must stay paired on every path. The tempest also owns a map mesh, and its placement
 * and its lightning depend on that mesh having loaded.
 */
#include "effects/classes/catastrophe.h"

#include <cmath>

#include "effects/basic/screen_fade.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/iceberg.h"
#include "effects/elements/sparkle_recipes.h"
#include "effects/elements/special_fire.h"
#include "effects/runtime/lightning.h"
#include "puppet/field_model.h"

namespace effect_classes {

namespace catastrophe_local {

// A space stone rising out of the floor from `h` below it, then its rumble.
void RaiseStone(const Vec3& ground, float s1, float s2, float h, float rise, float spin, double life) {
    // One draw picks the mesh and a second, independent one picks the sound, so any pairing can
    // occur.
    const char* mesh = (xorshift128_next() & 1) == 0 ? "effect\\space_stone01" : "effect\\space_stone02";
    NewEffect<efEffect::CCatasStone>(mesh, Vec3{s1, s2, s1}, ground - Vec3{0, h, 0}, rise, spin, life);
    PlayEach({(xorshift128_next() & 1) == 0 ? "ef073" : "ef060"});
}

}  // namespace catastrophe_local

}  // namespace effect_classes

namespace efEffect {

namespace ec = effect_classes;
namespace cl = effect_classes::catastrophe_local;
using ec::Vec3;

CCatastrophe::CCatastrophe(const Vec3& p, float z)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd), position(p), size(z) {
    holder.PreloadTexture("explo_16");
    ec::HoldEffectCamera();
}

// Lets go of the camera hold taken in the constructor and drops the preloaded texture.
CCatastrophe::~CCatastrophe() {
    ec::LetGoOfEffectCamera();
    holder.Clear();
}

bool CCatastrophe::Update(double dt) {
    const double t = time, t0 = t - dt;
    const Vec3& p = position;
    const float z = size, reach = 45 * z;
    // A point on the circle of radius r around the centre, at the centre's own height.
    auto around = [&](float r, float theta) {
        return Vec3{p.x + r * std::cos(theta), p.y, p.z + r * std::sin(theta)};
    };
    // The test looks at the end of the step, so the update that crosses 4.4 s raises no more
    // stones.
    if (t < 4.4)
        for (int64_t n = ec::Ticks(t, dt, 0.03); n > 0; --n) {
            const double life = 3 * (0.8 + 0.4 * ec::R01());
            const float s1 = z * (1.2f + 0.6f * ec::U(0, 1));
            const float s2 = s1 * (0.7f + 0.7f * ec::U(0, 1));
            // Taller stones start deeper. The same h is added to the rise below, which makes up
            // for the deeper start.
            const float h = 22.5f * s2;
            const float theta = ec::kTwoPi * ec::U(0, 1);
            // The square root spreads the stones evenly over the disc. Without it half of them
            // would land within half the radius, a quarter of the area.
            const float r = reach * std::sqrt(ec::U(0, 1));
            const float spin = 2.4f * ec::kPi * ec::U(0, 1) - 1.2f * ec::kPi;
            cl::RaiseStone(around(r, theta), s1, s2, h, h + 112.5f, spin, life);
        }
    if (t >= 0.55 && t < 6)
        for (int64_t n = ec::Ticks(t, dt, 0.1); n > 0; --n) {
            const double life = 0.5 + 0.4 * ec::R01();
            const float b = reach * (0.2f + 0.2f * ec::U(0, 1));
            const float c = reach * (0.4f + 0.4f * ec::U(0, 1));
            const float theta = ec::kTwoPi * ec::U(0, 1);
            // No square root here, so the main blasts gather toward the centre, unlike the stones.
            const float r = reach * ec::U(0, 1);
            // Sparks first, then debris, by turns.
            SpawnImpactBurst(around(r, theta), (blasts & 1) != 0, life, b, c, true);
            for (int i = 0; i < 3; ++i) {
                const float theta2 = ec::kTwoPi * ec::U(0, 1);
                // The small explosions cover a disc of 54 z, 1.2 times the reach of the blasts,
                // and are spread evenly.
                const float r2 = 54 * z * std::sqrt(ec::U(0, 1));
                const float b2 = reach * (0.2f + 0.2f * ec::U(0, 1));
                SpawnExplosionSprite(around(r2, theta2), true, 1.0, b2, 0.0);
            }
            // Counted per blast and not per update, so sparks and debris still take turns when a
            // long step sets off several.
            ++blasts;
            ec::PlayEach({(xorshift128_next() & 1) == 0 ? "ef061" : "ef803"});
        }
    // With ordinary short steps this sounds at 2 s and 4 s; the 4.5 s limit keeps the crossing at
    // 6 s silent.
    if (t0 < 4.5 && std::floor(t / 2) != std::floor(t0 / 2)) ec::PlayEach({"ef077b", "ef147", "ef148"});
    return t < 7.5;
}

CTempest::CTempest(const Vec3& p, float z)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd), position(p), size(z) {
    LoadEffectMapMesh(mesh, "eftest_tornad", 27, false);
    // Must come before the early return below, because the destructor lets go of the camera
    // whether or not the mesh loaded.
    ec::HoldEffectCamera();
    if (!mesh.map) return;
    mesh.SetAlpha(0);  // it starts invisible
    platform::d3d::Matrix m;
    const Vec3 scale{z, z, z};
    platform::d3d::MatrixTransformation(&m, nullptr, nullptr, &scale, nullptr, nullptr, &p);
    mesh.map->set_matrix(m);
    SetMeshAnimation(mesh.map->mesh_object(), 0, 0.0);
    const Vec3 box = mesh.box_max - mesh.box_min;
    // Sets how far from the axis lightning can strike: a box 6 by 8 across the floor at size 1
    // gives 5.
    width = 0.5f * z * std::sqrt(box.x * box.x + box.z * box.z);
    height = z * box.y;
    ec::PlayEach({"ef077b"});
}

CTempest::~CTempest() {
    ec::LetGoOfEffectCamera();
    mesh.Release();
}

bool CTempest::Update(double dt) {
    const double t = time;
    // Without a map the effect ends in its first update, before anything uses the width and
    // height, which are still 0.
    if (!mesh.map || t >= 7.0) return false;
    if (t < 0.8) return true;
    // A second clock that starts when the mesh begins to show. Both clocks advance by the same
    // step, so either can be used with dt in the timing helpers.
    const double u = t - 0.8;
    if (ec::Passes(t, dt, 0.8)) ec::PlayEach({"ef117b", "ef940b"});
    if (ec::Passes(t, dt, 94.0 / 30) || ec::Passes(t, dt, 164.0 / 30)) ec::PlayEach({"ef077b"});
    if (ec::Passes(t, dt, 4.3)) ec::PlayEach({"ef940b"});
    // Shown from the top down, whole in the middle, dissolving from the foot.
    if (u < 2) {
        // The upper edge climbs from 0 to 3 in two seconds with a soft band 2 wide below it; at u
        // = 1 the band is −0.5 to 1.5.
        const float top = static_cast<float>(u * 0.5) * 3;
        mesh.SetAlphaGradient(top - 2, top);
    } else if (u < 5) {
        mesh.SetAlpha(1.0f);
    } else {
        // Starts at u = 5 with the band 1 to 3, where the reveal stopped, and moves it down again.
        const float top = static_cast<float>(1.5 * (7 - u));
        mesh.SetAlphaGradient(top - 2, top);
    }
    // On the effect's own clock this is 1.5 s.
    if (ec::Passes(u, dt, 0.7)) CreateFieldFade(1.0, 0.0f, 0);
    if (u < 1.4) return true;
    const Vec3& p = position;
    if (u < 4.9)
        for (int64_t n = ec::Ticks(u, dt, 0.2); n > 0; --n) {
            const float theta = ec::kTwoPi * ec::U(0, 1);
            // Strikes fall between 0.1 and 0.7 of the width, clear of the axis and inside the
            // outer edge.
            const float rho = width * (0.7f - 0.6f * ec::U(0, 1));
            const Vec3 foot{p.x + rho * std::cos(theta), p.y, p.z + rho * std::sin(theta)};
            // Two bolts share the same three points from top to foot, the second with half the
            // first one's value.
            for (int j = 0; j < 2; ++j)
                NewEffect<::CLightningVolt>(foot + Vec3{0, height, 0}, foot + Vec3{0, height / 2, 0}, foot,
                                            j == 0 ? 1.0f : 0.5f, 0.0f, 0, 0.7);
        }
    // Stones rise from u = 1.4 to 3.5. Their size, depth and reach are absolute and do not follow
    // the tempest's size, whereas the catastrophe scales its stones and their reach.
    if (u < 3.5)
        for (int64_t n = ec::Ticks(t, dt, 0.1); n > 0; --n) {
            const double life = 3 * (0.8 + 0.4 * ec::R01());
            const float s1 = 0.6f + 0.3f * ec::U(0, 1);
            const float s2 = s1 * (0.7f + 0.7f * ec::U(0, 1));
            const float h = 40 * s2;
            const float theta = ec::kTwoPi * ec::U(0, 1);
            // The outer radius is itself drawn between 48 and 80, so stones thin out toward the
            // rim instead of stopping at a sharp edge.
            const float reach = 80 - 32 * ec::U(0, 1);
            const float r = reach * std::sqrt(ec::U(0, 1));
            const float spin = 2.4f * ec::kPi * ec::U(0, 1) - 1.2f * ec::kPi;
            cl::RaiseStone(Vec3{p.x + r * std::cos(theta), p.y, p.z + r * std::sin(theta)}, s1, s2, h,
                           h + 120, spin, life);
        }
    return true;
}

}  // namespace efEffect
