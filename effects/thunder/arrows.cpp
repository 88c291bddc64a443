/*
 * Flies an arrow along a curved path and surrounds it with a trail, streaks, glitter, sounds and
 * hit effects. `CArrow::Update` derives the position from the fraction of life elapsed, spawns
 * what is due and builds the world matrix that `Draw` then uses. The launchers at the end come in
 * two families: shots fly straight with a strength of 1 to 3 and add a launch flash, while lobs
 * arch over a raised middle point with strength 0. `Arrive` runs for strength 0, so the hit
 * effects belong to the lobs. The hit hooks are process-wide and may be empty, so they are tested
 * before use.
 */
#include "effects/thunder/arrows.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "effects/basic/effect_light.h"
#include "effects/basic/explode_emitters.h"
#include "effects/basic/hit_recipes.h"
#include "effects/basic/spawn_pieces.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/elements/element_pieces.h"
#include "effects/runtime/effect_device.h"
#include "effects/runtime/effect_resources.h"
#include "effects/runtime/effect_sound.h"
#include "effects/runtime/effect_view.h"
#include "effects/thunder/thunder_pieces.h"
#include "graphics/d3d_object.h"
#include "olib/float_utils.h"

using namespace spawn;
using elements::kPi;
using elements::kTwoPi;
using elements::r;
namespace d3d = platform::d3d;

namespace {

ArrowHitHooks g_hooks;

// The three weights add up to 1 for any `u`, so values a little above 1 continue the curve
// smoothly. `ArrowPathDirection` relies on that.
Vec3 Bezier(const Vec3& a, const Vec3& b, const Vec3& c, float u) {
    const float v = 1 - u;
    return a * (v * v) + b * (2 * u * v) + c * (u * u);
}

uint32_t ColourByte(float x) {
    // Clamped before the conversion, so a value out of range cannot spill into the neighbouring
    // channel when packed. Inside the range it rounds: 0.5 gives 128.
    if (x >= 1) return 255;
    if (x <= 0) return 0;
    return static_cast<uint32_t>(float_to_i32(x * 255 + 0.5f));
}

uint32_t PackColour(float alpha, const float rgb[3]) {
    return ColourByte(alpha) << 24 | ColourByte(rgb[0]) << 16 | ColourByte(rgb[1]) << 8 | ColourByte(rgb[2]);
}

Vec3 Normalised(const Vec3& v) {
    Vec3 out;
    d3d::Vec3Normalize(&out, v);
    return out;
}

}  // namespace

void SetArrowHitHooks(const ArrowHitHooks* hooks) {
    // The hooks are copied, so the caller's record need not outlive the call. Null puts back an
    // empty set.
    g_hooks = hooks ? *hooks : ArrowHitHooks{};
}

namespace efEffect {

CArrow::CArrow(const Vec3& p0_, const Vec3& p1_, const Vec3& p2_, float s, float w, float f, int32_t k,
               int32_t x, bool blue_, double d)
    : CEffect(w > 0 || k >= 1 ? 5 : 0, kGroupWorld, 1, 0.0, 1),
      life(d),
      p0(p0_),
      p1(p1_),
      p2(p2_),
      size(s),
      trail_width(w),
      streak_length(f),
      blue(blue_),
      strength(k),
      hit_kind(x) {
    // A blue arrow has neither mesh nor glow and shows through its trail and spawned pieces;
    // `DrawArrowMesh` and `Draw` accept the null pointers.
    if (!blue) {
        LoadEffectMesh(mesh, "arrow01", "arrow");
        if (k >= 1) {
            glow = elements::MakeTracker(d, Desc(p0, 1.5f * s, 1.5f * s, 0xFF6464C8u), 5);
            LoadEffectTexture(glow->texture, "ball_02");
        }
    }
    // The trail's sizes follow its half width `w`, and its child pieces live half as long again as
    // the flight: a life of 0.4 gives 0.6. The arrow owns the trail and has to step and draw it
    // itself.
    if (w > 0) {
        thunder::TrailLook look;
        look.half_width = w;
        look.texture = blue ? "beam_00" : "beam_02";
        look.u0 = blue ? 0.0f : 0.75f;
        look.child_size = 4 * w;
        look.child_colour = blue ? 0xFF6464C8u : 0xFF969632u;
        look.child_life = 1.5 * d;
        beam = thunder::MakeOwnedTrail(look, p0);
    }
}

CArrow::~CArrow() = default;

Vec3 CArrow::PathPoint(float f) const {
    return ArrowPathPoint(p0, p1, p2, f);
}

Vec3 CArrow::PathDirection(float f) const {
    return ArrowPathDirection(p0, p1, p2, f);
}

Vec3 CArrow::ArrowPosition() const {
    Vec3 out;
    d3d::Vec3TransformCoord(&out, Vec3{0, 0, 0}, world);
    return out;
}

void CArrow::Arrive() {
    // The slash hit replaces the effects below instead of adding to them, and without a hook
    // nothing is shown.
    if (slash_hit) {
        if (g_hooks.slash_hit)
            g_hooks.slash_hit(p2, 3 * size, FLT_MAX, FLT_MAX, 3.0f, 6 * size, true, 4, 0, true);
        return;
    }
    const float s = size;
    // The three tests build on one another: kind 3 runs all three blocks, kind 1 just the first,
    // kind 0 none. They use `p2` and not the current position, so the hit sits on the target even
    // when a long step overshoots.
    if (hit_kind >= 1) {
        SpawnSmallHitFlash(p2, blue ? 0xDC3232C8u : 0xDCC85032u, 4 * s, 0);
        SpawnBallBurst3D(p2, blue ? 0x8C6464C8u : 0x8CC86432u, 0.15f, 4.4f * s, 8, 0.6, 0);
        SpawnHitSparksFlat(p2, blue ? 0xF03232C8u : 0xF0C85032u, 4.8f * s, 12, 0.5f, 0.8, 0);
        SpawnDoubleRing(p2, 0x506464C8u, 4 * s, 0);
        PlayEffectSE("sb023", 100, 0);
    }
    if (hit_kind >= 2) {
        SpawnArrowSparks(p2, blue ? 0xC86464C8u : 0xC8C86432u, 4 * s);
        NewEffect<CExplode>(p2 + Vec3{0, s, 0}, 0.0f, false, blue ? 0xDC3232C8u : 0xC8C85032u, 1, true, 0.1,
                            2.5f * s, 0.0f);
        SpawnPrimitive("circle_04", p2, 0.6, 15 * s, 0xC86464C8u, 5);
        PlayEffectSE("ef060", 100, 0);
    }
    if (hit_kind >= 3) {
        if (g_hooks.rotate_hit) g_hooks.rotate_hit(p2, 7 * s, blue ? 0xC887CDEBu : 0xC8FF6446u, 0.3);
        PlayEffectSE("ef803", 100, 0);
    }
}

bool CArrow::Update(double dt) {
    // `p` is the time before this step. A test of the form `t >= x && p < x` holds in the one step
    // that passes x, so sounds and arrival fire once as time moves forward.
    const double t = time, p = t - dt;
    if (t >= 0.01 && p < 0.01) {
        // Sounds add up with strength: 1 plays two, 2 plays four and 3 plays seven. Strength 0 has
        // a pair of its own.
        if (strength >= 1) {
            PlayEffectSE("ef933", 100, 0);
            PlayEffectSE("ef037", 100, 0);
            if (strength >= 2) PlayEffectSE("ef044", 100, 0), PlayEffectSE("ef048", 100, 0);
            if (strength >= 3)
                for (const char* name : {"ef082", "ef703", "ef931"}) PlayEffectSE(name, 100, 0);
        } else if (strength == 0) {
            PlayEffectSE("ef044", 100, 0);
            PlayEffectSE("ef037", 100, 0);
        }
    }
    // Has to stay ahead of the returns below, or a step long enough to pass `life + 0.2` would end
    // the arrow without its hit effects.
    if (strength == 0 && t >= life && p < life) Arrive();
    if (beam && !beam->spent()) {
        beam->time += dt;
        beam->Update(dt);
    }
    if (beam && beam->spent()) return false;
    // The arrow remains for 0.2 after arriving, unless its trail is spent earlier.
    if (t >= life + 0.2) return false;

    if (beam) {
        const int64_t n = DueCount(t, dt, 0.03);
        for (int64_t k = 0; k < n; ++k) {
            // Points are placed at their own times within the step, 0.03 apart, so the spacing on
            // the path does not depend on the frame rate. From `p` = 0.30, three due points fall
            // at 0.30, 0.33 and 0.36. Times past `life` are held at the target.
            const double tk = p + 0.03 * k;
            const auto f = static_cast<float>(std::min(1.0, tk / life));
            const Vec3 at = PathPoint(f);
            beam->AddPoint(at);
            // Streaks stop 0.03 before the end of the flight, and a streak length of 0 turns them
            // and the rings off.
            if (streak_length > 0 && tk + 0.03 < life) {
                const Vec3 d = PathDirection(f);
                const float colour[4] = {blue ? 50 / 255.0f : 200 / 255.0f, blue ? 50 / 255.0f : 80 / 255.0f,
                                         blue ? 200 / 255.0f : 50 / 255.0f, 200 / 255.0f};
                for (int i = 0; i < 3; ++i) SpawnArrowStreak(at, d, colour, 2 * trail_width, streak_length);
                if (strength >= 3) {
                    // The alpha of 0 is a filler, since `SpawnArrowRing` sets both alphas itself.
                    const float ring_colour[4] = {colour[0], colour[1], colour[2], 0};
                    SpawnArrowRing(at, d, ring_colour, streak_length);
                }
            }
        }
    }
    const auto f = static_cast<float>(std::min(1.0, t / life));
    const Vec3 at = PathPoint(f);
    // Follows the fixed points above, so the trail reaches up to where the arrow is now and not
    // just to the last point added.
    if (beam) beam->MoveHead(at);
    const Vec3 d = PathDirection(f);

    d3d::Matrix lift, turn, placement;
    // This shift happens before scaling and turning, so it runs along the arrow's own axis. It
    // shrinks from 3 to 0.6 times `size` over the flight. `ArrowPosition` includes it, so glow and
    // glitter sit ahead of the path point.
    d3d::MatrixTranslation(&lift, 0, 3 * (1 - 0.8f * f), 0);
    // The truncation gives a whole number of half turns for the flight: a life of 0.5 makes 32, or
    // 16 full turns. The spin rate thus stays near 64 half turns per unit of time for different
    // lives.
    const float spin_angle = static_cast<float>(float_to_i32(std::trunc(64 * life))) * kPi * f;
    d3d::Quaternion spin, onto, q;
    d3d::QuaternionRotationAxis(&spin, Vec3{0, 1, 0}, spin_angle);
    TurnOnto(&turn, Vec3{0, 1, 0}, d);
    d3d::QuaternionRotationMatrix(&onto, turn);
    // Spins about the y axis first and then turns that axis onto the flight direction. In the
    // other order the arrow would swing around the world's y axis.
    d3d::QuaternionMultiply(&q, spin, onto);
    const Vec3 scaling{size, size, size};
    d3d::MatrixTransformation(&placement, nullptr, nullptr, &scaling, nullptr, &q, &at);
    world = lift * placement;

    // Gives at most one glitter per step, however many 0.02 boundaries were passed. It needs the
    // `world` set just above, from which `ArrowPosition` reads.
    if (strength >= 1 && std::floor(t / 0.02) != std::floor(p / 0.02))
        SpawnArrowGlitter(ArrowPosition(), d, size);
    return true;
}

bool CArrow::Draw() {
    if (beam && !beam->spent()) beam->Draw();
    DrawArrowMesh(mesh.get(), world);
    if (glow) {
        const Vec3 at = ArrowPosition();
        // The glow is moved here rather than stepped in `Update`, so it takes the position of the
        // latest world matrix. The guard limits the disabled depth test to this one draw.
        glow->current.position[0] = at.x;
        glow->current.position[1] = at.y;
        glow->current.position[2] = at.z;
        RenderStateGuard depth(d3d::rs::kZEnable, 0);
        glow->DrawImmediate();
    }
    return true;
}

}  // namespace efEffect

void DrawArrowMesh(D3DObject* object, const d3d::Matrix& world) {
    if (!object) return;
    object->world_matrix = world;
    // Marks the frames as changed before `UpdateTransform`, so that the new world matrix is
    // carried into them.
    object->flags |= D3DObject::kFramesChanged;
    object->UpdateTransform(0);
    RenderStateGuard lighting(d3d::rs::kLighting, 0);
    object->Render();
}

Vec3 ArrowPathPoint(const Vec3& p0, const Vec3& p1, const Vec3& p2, float f) {
    // Two curves meet at `p1`, with control points a quarter of the whole span before and behind
    // it, so the direction does not break there. For (0,0), (5,4), (10,0) the first control point
    // is (2.5,4), and f = 0.25 gives (2.5,3). With `p1` midway between the ends, the path is a
    // straight line at even speed.
    const Vec3 k = (p2 - p0) * 0.25f;
    return f < 0.5f ? Bezier(p0, p1 - k, p1, 2 * f) : Bezier(p1, p1 + k, p2, 2 * f - 1);
}

Vec3 ArrowPathDirection(const Vec3& p0, const Vec3& p1, const Vec3& p2, float f) {
    const Vec3 k = (p2 - p0) * 0.25f;
    const bool first = f < 0.5f;
    const float u = first ? 2 * f : 2 * f - 1;
    const Vec3 a = first ? p0 : p1, b = first ? p1 - k : p1 + k, c = first ? p1 : p2;
    // Takes the difference to a point 0.1 further along the same half. At f = 1 that point lies
    // beyond the curve's end, so the direction still exists on arrival.
    return Normalised(Bezier(a, b, c, u + 0.1f) - Bezier(a, b, c, u));
}

void SpawnArrowGlitter(const Vec3& at, const Vec3& d, float s) {
    auto ball = AddBillboard("ball_02", 0.7, Desc(at, 1.2f * s, 1.2f * s, 0xC86464C8u), 5);
    if (ball) {
        SizeTo(*ball, 0, 0, EaseLinear);
        ball->depth_test = false;
    }
    for (int i = 0; i < 2; ++i) {
        const double cross_life = 0.8 + 0.2 * r();
        const float cs = (0.3f + 0.3f * r()) * s;
        auto cross = AddBillboard("cross_00", cross_life, Desc(at, cs, cs, 0xC86464C8u), 5);
        if (!cross) continue;
        const float a = kTwoPi * r();
        const float m = 8 - 4 * r();
        // The crosses keep part of the arrow's motion and scatter around it: `r()` at 0.5 gives a
        // sideways speed of 6 with no vertical part, both times `s`. The gravity is not scaled by
        // `s`.
        const Vec3 v = d * (6 * s) + Vec3{m * std::cos(a), 8 * r() - 4, m * std::sin(a)} * s;
        Ballistic(*cross, v, Vec3{0, -30, 0}, EaseLinear);
        const float zero = 0;
        cross->SetChannel(CBillboard::kAlpha, TweenScalarLerp, EaseRandomFlicker, &zero, nullptr);
        cross->depth_test = false;
    }
}

std::shared_ptr<CPrimitive> SpawnArrowStreak(const Vec3& p, const Vec3& d, const float colour[4], float w,
                                             float length_unit) {
    const double life = 0.35 * (0.4 + 0.2 * EffectRandomUnit());
    const float width = (0.02f + 0.04f * r()) * length_unit;
    const float length = (0.8f + 0.8f * r()) * length_unit;
    const float k = 0.7f + 0.2f * r();
    d3d::Matrix mt;
    TurnOnto(&mt, Vec3{0, 1, 0}, d);
    const float a = kTwoPi * r();
    const float rho = k * w;
    Vec3 ring;
    // Picks a point on a circle around the path, perpendicular to the flight. In the arrow's frame
    // y runs along `d`, so x and z span that circle.
    d3d::Vec3TransformNormal(&ring, Vec3{std::cos(a), 0, std::sin(a)}, mt);
    const Vec3 q = p + ring * rho;
    const float alpha = 0.6f + 0.4f * r();
    auto streak = AddPrimitive("effect06", life, Desc(q, width, length, PackColour(alpha, colour)), 5);
    if (!streak) return nullptr;
    Vec3 back;
    // The streak ends further out, at 1.25 times its starting radius, and behind the arrow. With a
    // length unit of 4 and `r()` at 0.5 it falls back by 10. The same angle is used for both
    // points, so it does not circle the path.
    d3d::Vec3TransformNormal(
        &back, Vec3{1.25f * rho * std::cos(a), -(2 + r()) * length_unit, 1.25f * rho * std::sin(a)}, mt);
    const Vec3 target = p + back;
    PositionTo(*streak, target, EaseLinear);
    Fade(*streak, 0.2f, 0.8f);
    // The long side follows the line of travel, from the start `q` to the target.
    streak->up = Normalised(target - q);
    streak->align = true;
    streak->face_camera = true;
    return streak;
}

std::shared_ptr<CEffectModel> SpawnArrowRing(const Vec3& p, const Vec3& d, const float colour[4],
                                             float length) {
    const float a = kTwoPi * r();
    const uint32_t c = PackColour(colour[3], colour);
    const ModelDesc desc = elements::MakeModelDesc(p, Vec3{0, length, 0}, a, c, c, {0, 0.98f, 3, 0});
    auto model = NewEffect<CEffectModel>(0.225, desc, 5);
    if (!model->model.BuildCylinder(20, 1.0f, 0.9f)) {
        // `NewEffect` has already registered the model, so a failed build must take it out again
        // before returning null.
        model->Unregister();
        return nullptr;
    }
    LoadEffectTexture(model->texture, "effect09");
    const float full[3] = {0.5f * length, 3 * length, 0.5f * length};
    model->SetChannel(CEffectModel::kScale, TweenVec3Lerp, EaseSqrt, full, nullptr);
    const float in_end = 0.35f, out_start = 0.4f;
    model->SetChannel(CEffectModel::kAlpha, TweenScalarFadeInOut, EaseLinear, &in_end, &out_start);
    const float first[4] = {1, 1, 1, 0};
    const float last[4] = {30 / 255.0f, 145 / 255.0f, 1, 0};
    model->model.SetColorGradient(first, last, EaseLinear);
    // The incoming alpha is replaced here, 150 at the first colour and 100 at the last. The
    // current colours are separate fields, so they are given the same values below.
    model->start.first_colour = WithAlpha(model->start.first_colour, 150);
    model->start.last_colour = WithAlpha(model->start.last_colour, 100);
    model->first_colour = model->start.first_colour;
    model->last_colour = model->start.last_colour;
    model->axis = d;
    model->align_axis = true;
    return model;
}

void SpawnArrowSparks(const Vec3& position, uint32_t colour, float s) {
    for (int i = 0; i < 24; ++i) {
        const double life = 0.3 + 0.2 * r();
        const float z = 0.7f * (0.3f + 0.4f * r());
        const uint32_t alpha = 128 + xorshift128_next() % 127;
        auto spark = AddBillboard("ball_03", life, Desc(position, z, z, WithAlpha(colour, alpha)), 5);
        if (!spark) continue;
        const float dist = (0.6f + 0.6f * r()) * s;
        const Vec3 e = RandomUnitDirection();
        // The absolute value sends the sparks upward from the hit, and the factors 3 and 0.6
        // stretch the burst five times as far in height as sideways.
        PositionTo(*spark, position + Vec3{0.6f * dist * e.x, std::fabs(3 * dist * e.y), 0.6f * dist * e.z},
                   EaseSqrt);
        Fade(*spark, 0.2f, 0.8f);
        // Clears the alpha of the current colour and leaves the start colour as it is, so the
        // spark begins invisible and the fade brings it in.
        spark->current.colour &= 0x00FFFFFFu;
        spark->depth_test = false;
    }
    // Unpacks the ARGB colour to the range 0 to 1, so 0xC8 becomes about 0.78. One light serves
    // the whole burst.
    const d3d::ColorValue light{
        static_cast<float>((colour >> 16) & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
        static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>(colour >> 24) / 255.0f};
    CreateAutoLight(position, light, 3 * s, 0.05, 0.3, 0.2);
}

namespace {

struct ShotKind {
    int32_t strength;
    float width, streak, hit, ring;  // width and streak are per unit of size
};

std::shared_ptr<efEffect::CArrow> Shot(const ShotKind& kind, const Vec3& from, const Vec3& to, float s,
                                       bool blue, double life) {
    // The plain midpoint makes the flight straight. The hit kind is 0, so a shot shows no impact
    // of its own.
    auto arrow = NewEffect<efEffect::CArrow>(from, (from + to) * 0.5f, to, s, kind.width * s, kind.streak * s,
                                             kind.strength, 0, blue, life);
    const uint32_t colour = blue ? 0x646464C8u : 0x64C86432u;
    for (int i = 0; i < 4; ++i) {
        BillboardDesc desc = Desc(from, 0, 0, colour);
        desc.rotation = kTwoPi * r();
        auto flash = AddBillboard("hit1", 0.2, desc, 5);
        if (!flash) continue;
        SizeTo(*flash, kind.hit, kind.hit, EaseSqrt);
        Fade(*flash, 0, 0.7f);
        flash->depth_test = false;
    }
    const Vec3 d = Normalised(to - from);
    // The second ring starts at time -0.08 and so runs that much behind the first. Ring and flash
    // sizes come from the kind alone and do not grow with `s`.
    for (int i = 0; i < 2; ++i)
        if (auto ring = SpawnPrimitiveMoving("circle_11", from, 0.4, kind.ring, colour, &d))
            ring->time = -0.08 * i;
    SpawnPrimitiveMoving("circle_04", from, 0.4, 2 * kind.ring, 0x64FFFFFFu, &d);
    return arrow;
}

std::shared_ptr<efEffect::CArrow> Lob(int32_t kind, float width, float streak, const Vec3& from,
                                      const Vec3& to, float h, float s, bool slash_hit, double life) {
    // The path passes through its middle point, so `h` is the height above the straight line
    // halfway through the flight. Strength 0 is what lets `Arrive` run for `kind`.
    auto arrow = NewEffect<efEffect::CArrow>(from, (from + to) * 0.5f + Vec3{0, h, 0}, to, s, width * s,
                                             streak * s, 0, kind, false, life);
    // Setting the flag after construction is early enough, because `Arrive` reads it when the
    // flight ends.
    if (arrow) arrow->slash_hit = slash_hit;
    return arrow;
}

}  // namespace

std::shared_ptr<efEffect::CArrow> LaunchArrowShot1(const Vec3& from, const Vec3& to, float s, bool blue,
                                                   double life) {
    // The values are strength, width, streak, flash size and ring size. A streak of 0 leaves this
    // shot with its trail alone, without streaks.
    return Shot({1, 0.7f, 0, 4, 10}, from, to, s, blue, life);
}
std::shared_ptr<efEffect::CArrow> LaunchArrowShot2(const Vec3& from, const Vec3& to, float s, bool blue,
                                                   double life) {
    return Shot({2, 0.7f, 4, 6, 15}, from, to, s, blue, life);
}
std::shared_ptr<efEffect::CArrow> LaunchArrowShot3(const Vec3& from, const Vec3& to, float s, bool blue,
                                                   double life) {
    // Strength 3 with a streak above 0 is the combination that also spawns rings along the path.
    return Shot({3, 2.1f, 6, 8, 20}, from, to, s, blue, life);
}
std::shared_ptr<efEffect::CArrow> LaunchArrowLob1(const Vec3& from, const Vec3& to, float h, float s,
                                                  double life) {
    return Lob(1, 0.2f, 0, from, to, h, s, false, life);
}
std::shared_ptr<efEffect::CArrow> LaunchArrowLob2(const Vec3& from, const Vec3& to, float h, float s,
                                                  double life) {
    return Lob(2, 0.3f, 0, from, to, h, s, false, life);
}
std::shared_ptr<efEffect::CArrow> LaunchArrowLob3(const Vec3& from, const Vec3& to, float h, float s,
                                                  bool slash_hit, double life) {
    return Lob(3, 0.4f, 3, from, to, h, s, slash_hit, life);
}
