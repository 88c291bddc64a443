/*
 * Flies a mesh, a picture or both along a path from start to target. The constructor chooses the
 * look by kind; Update then advances the flight, and Place rebuilds the world matrix that the
 * glitter and Draw read. On arrival some kinds burst and end, while the others rest at the target
 * for another 0.2 s. Draw moves the picture to the origin of that matrix, so Update has to have
 * placed the projectile first.
 */
#include "effects/classes/projectile.h"

#include <algorithm>
#include <cmath>

#include "effects/basic/explode_emitters.h"
#include "effects/basic/spawn_pieces.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/runtime/billboard_variants.h"
#include "effects/runtime/effect_device.h"
#include "effects/runtime/effect_sound.h"
#include "effects/runtime/effect_view.h"
#include "effects/thunder/arrows.h"
#include "graphics/d3d_object.h"
#include "olib/float_utils.h"

using namespace effect_classes;
namespace d3d = platform::d3d;

namespace efEffect {

namespace {

// What differs by kind: the mesh, or null for none; how far it is pushed along its own y axis; and
// its spin in half turns per second of flight.
struct KindRow {
    const char* mesh;
    float axis_offset;
    int32_t spin_factor;
};
// Indexed by kind, so the order of the rows matters.
constexpr KindRow kKinds[10] = {
    {"arrow01", 3.0f, 64}, {"arrow01", 3.0f, 64}, {"arrow01", 3.0f, 64}, {"kunai", 3.0f, 64},
    {"syuriken", 0, 16},   {"rock01", 2.5f, 64},  {nullptr, 0, 64},      {nullptr, 0, 64},
    {nullptr, 0, 64},      {nullptr, 0, 64},
};

// The cells of "throw" (128 × 128) for kinds 6 to 9: pixel rectangle and width factor.
struct Cell {
    float x0, y0, x1, y1, width;
};
constexpr Cell kCells[4] = {
    {4, 6, 28, 33, 0.6f}, {36, 4, 61, 37, 0.8f}, {3, 55, 54, 93, 1.4f}, {60, 44, 100, 95, 0.8f}};

// An unknown kind gets a row without a mesh, so callers need no range check. That row is static,
// which keeps the returned reference valid.
const KindRow& Row(int32_t kind) {
    static constexpr KindRow kNone{nullptr, 0, 64};
    return kind >= 0 && kind < 10 ? kKinds[kind] : kNone;
}

}  // namespace

CProjectile::CProjectile(int32_t kind_, const Vec3& start, const Vec3& middle, const Vec3& target, float s,
                         double t)
    : CEffect(kind_ == 1 ? 5 : 0, kGroupWorld, 1, 0.0, kListAdd),
      kind(kind_),
      flight_time(t),
      p0(start),
      p1(middle),
      p2(target),
      scale(s) {
    const KindRow& row = Row(kind);
    if (row.mesh) LoadEffectMesh(mesh, row.mesh, row.mesh);
    if (kind == 1) {
        picture = std::make_unique<CBillboard>(t, spawn::Desc(p0, 1.5f * s, 1.5f * s, 0xFF6464C8u), 5);
        LoadEffectTexture(picture->texture, "ball_02");
    } else if (kind >= 6 && kind <= 9) {
        const Cell& c = kCells[kind - 6];
        const float w = c.width * s;
        // The height follows the cell's proportions: kind 6 is 24 by 27 pixels, so at s = 1 it is
        // 0.6 wide and 0.675 high.
        BillboardDesc desc = spawn::Desc(p0, w, w * (c.y1 - c.y0) / (c.x1 - c.x0), 0xFFFFFFFFu);
        desc.pivot[1] = 0.8f;
        desc.uv[0] = c.x0 / 128;
        desc.uv[1] = c.y0 / 128;
        desc.uv[2] = c.x1 / 128;
        desc.uv[3] = c.y1 / 128;
        picture = std::make_unique<CBillboard>(t, desc, 0);
        LoadEffectTexture(picture->texture, "throw");
    }
    axis_offset = row.axis_offset;
}

CProjectile::~CProjectile() = default;

std::shared_ptr<CProjectile> CProjectile::CreateGlowArrow(const Vec3& start, const Vec3& target, float p,
                                                          double t) {
    // With the middle point halfway between start and target, the three points lie on one line.
    return NewEffect<CProjectile>(1, start, (start + target) * 0.5f, target, 1.5f * p, t);
}

int32_t CProjectile::HalfTurns() const {
    // Cutting down to whole half turns makes the spin end on a multiple of π. A flight of 0.5 s
    // gives 32 with a factor of 64 and 8 with a factor of 16.
    return float_to_i32(std::trunc(flight_time * Row(kind).spin_factor));
}

// Returns false when the projectile is to vanish on arrival. Kinds 2 and 7 burst here, and that
// false also keeps the burst from repeating; other kinds get here on each update of their rest and
// do nothing.
bool CProjectile::Arrive() {
    const float s = scale;
    if (kind == 2) {
        SpawnArrowSparks(p2, 0xC8C86432u, 4 * s);
        NewEffect<CExplode>(p2 + Vec3{0, s, 0}, 0.0f, false, 0xC8C85032u, 1, true, 0.1, 2.5f * s, 0.0f);
        SpawnPrimitive("circle_04", p2, 0.6, 15 * s, 0xC86464C8u, 5);
        PlayEffectSE("ef803", 100, 0);
        return false;
    }
    if (kind == 7) {
        NewEffect<CExplode>(p2 + Vec3{0, s, 0}, 4.4f * s, false, 0x00C85032u,
                            static_cast<int32_t>(0xFFFFFFFFu), true, 0.8, 2 * s, 1.6f * s);
        PlayEffectSE("ef060", 100, 0);
        PlayEffectSE("ef061", 100, 0);
        return false;
    }
    return true;
}

void CProjectile::Place(float u) {
    const Vec3 at = ArrowPathPoint(p0, p1, p2, u);
    const Vec3 d = ArrowPathDirection(p0, p1, p2, u);
    d3d::Quaternion spin, q;
    d3d::QuaternionRotationAxis(&spin, {0, 1, 0}, static_cast<float>(HalfTurns()) * kPi * u);
    d3d::Matrix turn;
    if (kind == 4) {
        // The blade lies flat in the flight: its face along the heading, its up as near
        // the world's up as the heading allows.
        d3d::Matrix first, second;
        // The first turn points the face along the heading but leaves the roll open. `up` and
        // `level` both stand at right angles to the heading, so the second turn only rolls the
        // blade about it.
        TurnOnto(&first, {0, 0, 1}, d);
        Vec3 up, level;
        d3d::Vec3TransformNormal(&up, {0, 1, 0}, first);
        OrthonormalizeAgainst(&level, d, {0, 1, 0});
        TurnOnto(&second, up, level);
        turn = first * second;
    } else {
        TurnOnto(&turn, {0, 1, 0}, d);
    }
    d3d::Quaternion onto;
    d3d::QuaternionRotationMatrix(&onto, turn);
    // The spin comes first, about the mesh's own y axis, and only then is that axis turned into
    // the flight. In the other order the projectile would swing round the world's vertical.
    d3d::QuaternionMultiply(&q, spin, onto);
    d3d::Matrix lift, placement;
    // The push shrinks to a fifth on the way, from 3 to 0.6 for an arrow. It is applied before the
    // scaling, so it grows with the scale.
    d3d::MatrixTranslation(&lift, 0, axis_offset * (1 - 0.8f * u), 0);
    const Vec3 scaling{scale, scale, scale};
    d3d::MatrixTransformation(&placement, nullptr, nullptr, &scaling, nullptr, &q, &at);
    world = lift * placement;
}

bool CProjectile::Update(double dt) {
    const double t = time, t0 = t - dt;
    if (Passes(t, dt, 0.01) && (kind == 1 || kind == 2)) {
        PlayEffectSE(kind == 1 ? "ef933" : "ef044", 100, 0);
        PlayEffectSE("ef037", 100, 0);
    }
    // Arrival is checked before the 0.2 s limit, so a long frame that jumps past both still gives
    // the burst.
    if (t >= flight_time && !Arrive()) return false;
    if (t >= flight_time + 0.2) return false;
    // A flight time of 0 or less is there at once.
    const auto u = static_cast<float>(flight_time > 0 ? std::min(t / flight_time, 1.0) : 1.0);
    Place(u);
    // True when this step crosses a multiple of 0.02 s, as from 0.035 to 0.045. A longer step
    // still gives one glitter, not several. It must follow Place, whose matrix it reads.
    if (kind == 1 && std::floor(t / 0.02) != std::floor(t0 / 0.02)) {
        Vec3 at;
        d3d::Vec3TransformCoord(&at, {0, 0, 0}, world);
        SpawnArrowGlitter(at, ArrowPathDirection(p0, p1, p2, u), scale);
    }
    return true;
}

bool CProjectile::Draw() {
    DrawArrowMesh(mesh.get(), world);
    if (picture) {
        Vec3 at;
        d3d::Vec3TransformCoord(&at, {0, 0, 0}, world);
        picture->current.position[0] = at.x;
        picture->current.position[1] = at.y;
        picture->current.position[2] = at.z;
        // The glow of kind 1, on layer 5, is drawn without the depth test; the guard lives only
        // for that draw. The thrown pictures on layer 0 leave the depth state as it is.
        if (picture->layer != 0) {
            RenderStateGuard depth(d3d::rs::kZEnable, 0);
            picture->DrawImmediate();
        } else {
            picture->DrawImmediate();
        }
    }
    return true;
}

}  // namespace efEffect
