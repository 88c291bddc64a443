/*
 * Builds short-lived hits out of cylinders, cones, billboards and rings, and runs the effect
 * classes that keep adding such pieces over time. The free functions spawn their pieces and
 * return; a delay is either a negative start clock on the piece or an argument passed on to the
 * helper that makes it. The effect classes spawn an opening burst in the constructor, and the
 * streaming ones then add pieces by fixed ticks in Update, where returning false ends the effect
 * while its pieces live out their own lives. The crush also draws its own mesh: Draw sets off its
 * fragments and ring, and the ring flag lets Update run the animation clock, so both must be
 * called for it to play through.
 */
#include "effects/classes/impact_hits.h"

#include <algorithm>
#include <cmath>

#include "effects/basic/explode_emitters.h"
#include "effects/basic/hit_recipes.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/model_pieces.h"
#include "effects/classes/upper_hits.h"
#include "effects/runtime/effect_sound.h"
#include "effects/runtime/effect_view.h"
#include "graphics/d3d_object.h"

namespace effect_classes {

namespace impact_hits_local {

// The impact cone: a wide top ring trailing behind the start (negative y scales) and
// the base ring leading, turned onto D. Null when its grid cannot be built.
std::shared_ptr<CEffectModel> ImpactCone(double life, const Vec3& start, const Vec3& scale, float base_radius,
                                         const Vec3& to, const Vec3& scale_to, const Vec3& d) {
    // A base radius of 0 closes the leading ring to a point. The returned cone is already running,
    // so callers use the pointer only to push its clock back or to learn that the build failed.
    CylinderCard card;
    card.life = life;
    card.position = start;
    card.scale = scale;
    card.colour_a = card.colour_b = 0xFFFF6446u;
    card.uv[2] = 3;
    card.slices = 32;
    card.top_radius = 1.2f;
    card.bottom_radius = base_radius;
    auto cone = NewCylinderModel(card);
    if (!cone) return nullptr;
    const float target[3] = {to.x, to.y, to.z};
    // Position and scale share one ease, so the cone reaches its end place and its end size
    // together.
    cone->SetChannel(CEffectModel::kPosition, TweenVec3Lerp, EaseSqrt, target, nullptr);
    ModelScaleTo(*cone, scale_to, EaseSqrt);
    ModelFade(*cone, 0.1f, 0.7f);
    ModelGradient(*cone, 0xFFE6B4u, 0xC83232u);
    SetModelStartAlphas(*cone, 0, 150);
    AlignModel(*cone, d);
    return cone;
}

}  // namespace impact_hits_local

std::shared_ptr<CPrimitive> SpawnWindQuad(float rotation, uint32_t colour, const Vec3* up, double life,
                                          const Vec3& position, float start_size, float end_size) {
    BillboardDesc desc = spawn::Desc(position, start_size, start_size, colour);
    desc.rotation = rotation;
    // The alignment flag follows from whether `up` was given; the fallback vector only fills the
    // argument.
    auto quad = spawn::AddPrimitive("wind_00", life, desc, 5, up != nullptr, up ? *up : Vec3{0, 1, 0});
    if (!quad) return nullptr;
    spawn::SizeTo(*quad, end_size, end_size, EaseSquare);
    spawn::Fade(*quad, 0.3f, 0.7f);
    quad->depth_test = true;
    return quad;
}

// The cylinders start with no width and with their final height, so only x and z grow. A rotate
// hit of size 9 passes width 12.6 and gets cylinders 1.35 tall.
void SpawnSpinningCylinders(const Vec3& p, uint32_t colour, float height, float width) {
    for (const float spin : {0.9424779f, -0.9424779f}) {
        CylinderCard card;
        card.life = 0.6;
        card.position = p;
        card.scale = {0, 0.15f * height, 0};
        card.colour_a = card.colour_b = colour;
        card.uv[1] = 0.01f;
        card.uv[2] = 6;
        card.slices = 32;
        card.top_radius = 1.2f;
        card.bottom_radius = 0.65f;
        card.texture = "effect01";
        auto cylinder = NewCylinderModel(card);
        // One cylinder failing to build does not cost the other.
        if (!cylinder) continue;
        ModelScaleTo(*cylinder, {width, 0.15f * height, width}, EaseLinear);
        ModelFade(*cylinder, 0, 0.35f);
        cylinder->SetChannel(CEffectModel::kRotation, TweenScalarVelocity, EaseLinear, &spin, nullptr);
        SetModelStartAlphas(*cylinder, 0xFF, 0x32);
    }
}

std::shared_ptr<CEffect> SpawnRotateHit(const Vec3& position) {
    PlayEach({"ef073", "ef810"});
    return NewEffect<efEffect::CRotateHit>(position, 0xC8C83232u, 0.3, 9.0f);
}

// Sixteen bursts make two rounds of the eight points, each 0.02 s after the one before: burst 8 is
// back at the first point after 0.16 s and burst 15 starts at 0.3 s, just as the rotate hit stops
// laying swirls.
std::shared_ptr<CEffect> SpawnRotateHitAround(const Vec3& position) {
    static constexpr float kAround[8][2] = {{5, 0},  {5, -5}, {0, -5}, {-5, -5},
                                            {-5, 0}, {-5, 5}, {0, 5},  {5, 5}};
    for (int i = 0; i < 16; ++i) {
        const auto& o = kAround[i % 8];
        SpawnGlowRings(position + Vec3{o[0], 0, o[1]}, false, 3, 6, 0.3, -0.02 * i);
    }
    PlayEach({"ef060", "ef061", "ef073", "ef810"});
    return NewEffect<efEffect::CRotateHit>(position, 0xC86464C8u, 0.3, 12.0f);
}

bool SpawnGlowRings(const Vec3& p, bool depth_test, float s, float h, double life, double start_clock) {
    // Each piece that was made passes through here, since pieces run on their own clocks: one left
    // out would ignore the delay and the depth flag.
    auto settle = [&](CBillboard& piece) {
        piece.depth_test = depth_test;
        piece.time = start_clock;
    };
    BillboardDesc pillar_desc = spawn::Desc(p, 2 * s, 0, 0x64C86432u);
    pillar_desc.pivot[1] = 1;
    if (auto pillar = spawn::AddBillboard("ball_05", life, pillar_desc, 5)) {
        // The width shrinks to 0 while the height grows from 0 to `h`, so the pillar thins out as
        // it shoots up.
        spawn::SizeTo(*pillar, 0, h, EaseRoot4);
        spawn::Fade(*pillar, 0, 0.7f);
        settle(*pillar);
    }
    if (auto ring = SpawnPrimitive("circle_02", p, 1.2 * life, 1.7f * s, 0xFFC89664u, 5)) settle(*ring);
    for (int i = 0; i < 8; ++i) {
        const float w = U(0.1f, 0.5f) * s;
        // Alpha falls in 140 to 254, so the sum cannot overflow the colour's top byte.
        const uint32_t alpha = 140 + xorshift128_next() % 115;
        const double spark_life = 0.8 + 0.4 * R01();
        auto spark =
            spawn::AddBillboard("ball_02", spark_life, spawn::Desc(p, w, w, WithAlpha(0xC86432u, alpha)), 5);
        if (!spark) continue;
        // Each random draw has its own statement, which fixes their order; inside one argument
        // list the order would be left to the compiler.
        const float e = U(0, 1) * kTwoPi;
        const float a = U(0, 1) * kTwoPi;
        const Vec3 v = DirectionFromAngles(a, e);
        const float k = 5 - 4 * U(0, 1);
        const float m = (1 + U(0, 1)) * h / 18;
        // `h` is measured against 18: at 18 the lift is 20 to 40, at 6 it is about 6.7 to 13.3.
        // The `k` share of the vertical speed does not shrink with `h`, so low bursts scatter
        // relatively more.
        const float q = (20 + 20 * U(0, 1)) * h / 18;
        spawn::Ballistic(*spark, {k * m * v.x, q + k * v.y, k * m * v.z}, {0, -10, 0}, EaseLinear);
        spawn::Fade(*spark, 0, 0.7f);
        settle(*spark);
    }
    if (auto ring = SpawnPrimitive("circle_04", p, 1.1 * life, 1.2f * s, 0x64C89664u, 5)) settle(*ring);
    return true;
}

// With `n` 3, `k` is 2 and the points with |x| + |z| up to 2 remain: 13 bursts. An `n` of 1 gives
// the centre alone and 0 gives nothing. Power 10 spaces the points 5 apart.
void SpawnGlowRingGrid(const Vec3& p, int32_t n, float power, double d0) {
    const float u = power / 10;
    const int32_t k = n - 1;
    for (int32_t x = -k; x <= k; ++x)
        for (int32_t z = -k; z <= k; ++z) {
            if (std::abs(x) + std::abs(z) > k) continue;
            // The loop's `x` steps along world z and `z` along world x; the clock depends on `x`,
            // so the sweep runs along world z. With `d0` 0, row -2 starts 0.04 s into its life and
            // row 2 waits 0.04 s.
            const Vec3 at = p + Vec3{5 * static_cast<float>(z) * u, 0, 5 * static_cast<float>(x) * u};
            SpawnGlowRings(at, false, 4 * u, 8 * u, 0.3, -0.02 * x - d0);
        }
}

void SpawnGlowRingHit(const Vec3& p, float power) {
    SpawnGlowRingGrid(p, 3, power, 0);
    NewEffect<efEffect::CRotateHit>(p, 0xC8C85032u, 0.3, 1.2f * power);
    PlayEach({"ef060", "ef061", "ef073", "ef810"});
}

void SpawnDownHitRings(const Vec3& p, float s) {
    // The default has to be filled in before `q`, the ring radii and the closing hit are derived
    // from it.
    if (s == 0) s = 6;
    const float q = 0.7f * s;
    auto burst = [](const Vec3& at, float size, double delay) {
        SpawnHitBurst(at, 0xA0C85032u, size, 0, 0xDCC85032u, 1.2f, true, delay);
        SpawnBallBurst3D(at, 0x8CC86432u, 0.15f, 1.1f * size, 8, 0.6, delay);
        SpawnHitSparksFlat(at, 0xF0C85032u, 1.2f * size, 12, 0.5f, 0.8, delay);
        SpawnRingFlash(at, 0xDCC85032u, size, 2, 1.0f, delay);
    };
    for (int j = 1; j <= 3; ++j) {
        // The middle ring is turned by π/8, half the π/4 step between points, so its bursts stand
        // in the gaps of its neighbours. The rings follow at 0.15, 0.3 and 0.45 s, which with the
        // centre makes 25 bursts.
        const float phase = static_cast<float>((j - 1) % 2) * 0.3926991f;
        const float radius = static_cast<float>(j) * s;
        for (int i = 0; i < 8; ++i) {
            const float phi = static_cast<float>(i) * kPi / 4 + phase;
            burst(p + Vec3{std::cos(phi), 0, std::sin(phi)} * radius, q, 0.15 * j);
        }
    }
    burst(p, s, 0);
    // Half the scale goes on, and `CDownHitEx` streams streaks only from 2.5 up: the default 6
    // gives 3 and gets them, a scale below 5 does not.
    NewEffect<efEffect::CDownHitEx>(p, 0.5f * s);
}

void SpawnThrustCones(const Vec3& p, const Vec3& direction, double delay) {
    Vec3 d;
    // The direction may have any non-zero length; the distances 7.5 and 30 below rely on it being
    // made a unit vector here.
    platform::d3d::Vec3Normalize(&d, direction);
    for (int i = 0; i < 2; ++i)
        if (auto cone = impact_hits_local::ImpactCone(0.25, p + d * 7.5f, {4.5f, -7.5f, 4.5f}, 0,
                                                      p + d * 30.0f, {0, -30, 0}, d))
            cone->time = -(delay + 0.1 * i);
    PlayEffectSE("ef044", 100, delay);
}

void SpawnConeRotateHit(const Vec3& p, float a) {
    PlayEach({"ef073", "ef810", "ef703"});
    // Angle 0 points along +z and a quarter turn along +x; the direction always lies level.
    const Vec3 d{std::sin(a), 0, std::cos(a)};
    for (int i = 0; i < 4; ++i)
        if (auto cone = impact_hits_local::ImpactCone(0.3, p + d * 6.0f, {0, -24, 0}, 0, p + d * 18.0f,
                                                      {3.6000001f, -6, 3.6000001f}, d))
            cone->time = -0.08 * i;
    PlayEffectSE("ef044", 100, 0);
    NewEffect<efEffect::CRotateHit>(p, 0xC8C83232u, 0.3, 12.0f);
}

}  // namespace effect_classes

namespace efEffect {

namespace ec = effect_classes;

// ---- rotate hit ---------------------------------------------------------------------------------

CRotateHit::CRotateHit(const ec::Vec3& at, uint32_t colour_, double duration_, float size_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      position(at),
      size(size_),
      colour(colour_),
      duration(duration_) {
    // `colour` tints these cylinders alone; the swirls laid by Update are white.
    ec::SpawnSpinningCylinders(position, colour, size, 1.4f * size);
}

bool CRotateHit::Update(double dt) {
    static const ec::Vec3 kUp{0, 1, 0};
    // A long frame yields several ticks and a short one perhaps none, so the density of swirls
    // does not hang on the frame rate.
    for (int64_t n = ec::Ticks(time, dt, 0.025); n > 0; --n) {
        const uint32_t g = xorshift128_next();
        const double life = 0.35 + 0.15000000000000002 * ec::R01();
        // The end size is 0.8 to 1.7 times `size`: 7.2 to 15.3 for a size of 9.
        const float z = (0.90000004f * ec::U(0, 1) + 0.8f) * size;
        const float rotation = ec::U(0, 1) * ec::kTwoPi;
        // Alpha is 100 to 149 over white. `kUp` serves twice, as the normal that lays the quad
        // flat and as a lift of 1 above the ground. Swirls live 0.35 to 0.5 s and so outlast the
        // effect.
        ec::SpawnWindQuad(rotation, (100 + g % 50) * 0x1000000u + 0xFFFFFFu, &kUp, life, position + kUp, 1,
                          z);
    }
    return duration > time;
}

// ---- wave impact --------------------------------------------------------------------------------

CWaveImpact::CWaveImpact(const ec::Vec3& at, float size_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd), position(at), size(size_) {
    // The count runs one ahead of the waves sent: after this first wave it stands at 2, and the
    // next tick makes it 3, which meets `wave_count`. A limit of 3 therefore means two waves.
    waves_made = 1;
    Wave();
    ++waves_made;
}

CWaveImpact::~CWaveImpact() {
    holder.Clear();
}

void CWaveImpact::Wave() {
    // The fields are read per wave, so changing them after construction affects later waves only;
    // the first has already gone out with the defaults.
    SpawnWaveCylinder(position, colour_a, colour_b, size, 1.0f, wave_life);
}

bool CWaveImpact::Update(double dt) {
    // A period of 0 sends no further wave, and this update then never ends the effect.
    if (wave_period == 0) return true;
    for (int64_t n = ec::Ticks(time, dt, wave_period); n > 0; --n) {
        Wave();
        if (++waves_made >= wave_count) return false;
    }
    return true;
}

// ---- down hit -----------------------------------------------------------------------------------

CDownHitEx::CDownHitEx(const ec::Vec3& at, float size_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd), position(at), size(size_) {
    const float b = size;
    SpawnWaveCylinder(position, 0xA06464C8u, 0xC8C85032u, 13 * b, 1.0f, 0.9);
    NewEffect<CExplode>(ec::Vec3{position.x, position.y + 0.7f * b, position.z}, 1.6f * (1.4f * b), false,
                        0x00C85032u, -1, true, 1.0, 1.4f * b, 0.0f);
    ec::SpawnUpperFountain(position, 0xC86432u, b);
    ec::PlayEach({"ef073", "ef060", "ef061"});
    // The same threshold of 2.5 decides in Update whether streaks follow; keep the two alike.
    if (b >= 2.5f) ec::PlayEach({"ef803", "ef078b"});
}

bool CDownHitEx::Update(double dt) {
    const float b = size;
    if (b < 2.5f) return false;
    // `time - dt` is the start of the frame, so a frame that straddles 0.25 s still emits all its
    // ticks.
    if (time - dt < 0.25) {
        for (int64_t k = ec::Ticks(time, dt, 0.01); k > 0; --k) {
            const double life = 0.4 + 0.09999999999999998 * ec::R01();
            // `n` lies between 2.56 and 4.16 and feeds both length and speed, so longer streaks
            // tend to fly faster.
            const float n = (0.99999988f * ec::U(0, 1) + 1.6f) * 1.6f;
            const float r = ec::U(0, 1);
            const auto r2 = static_cast<float>(static_cast<double>(r) * r);
            // Squaring `r` favours short streaks. At size 3 the length runs from about 2.4 to 6.6,
            // and the width is 1 to 10 % of it.
            const float l = (0.3f * r2 + 0.45f) * n * 0.7f * b;
            const float width = (0.09f * ec::U(0, 1) + 0.01f) * l;
            const uint32_t alpha = 160 + xorshift128_next() % 80;
            const float c = (3 * ec::U(0, 1) + 3) * n;
            const float theta = ec::U(0, 1) * ec::kTwoPi;
            // A sideways part of 1 against 5 to 10 upward makes the flight steep, leaning outward.
            // The start point uses the same `theta`, so each streak leaves the circle of radius
            // `b` away from its centre.
            const ec::Vec3 up{std::cos(theta), 5 + 5 * ec::U(0, 1), std::sin(theta)};
            ec::Vec3 v;
            platform::d3d::Vec3Normalize(&v, up);
            SpawnGlowStreak(position + ec::Vec3{std::cos(theta), 0, std::sin(theta)} * b,
                            ec::WithAlpha(0xC84146u, alpha), width, l, v, c, life);
        }
    }
    return time < 0.5;
}

// ---- directed impact ----------------------------------------------------------------------------

CDirImpact::CDirImpact(const ec::Vec3& at, const ec::Vec3& d, float s)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd), position(at), direction(d), size(s) {
    // `direction` is used as given, so its length scales the offsets and it should be a unit
    // vector. The lead cone then travels from 0.5 to 2 times `s` while narrowing to a needle.
    ec::impact_hits_local::ImpactCone(0.56, position + direction * (0.5f * s),
                                      {0.3f * s, -0.5f * s, 0.3f * s}, 0, position + direction * (2 * s),
                                      {0, -2 * s, 0}, direction);
    ec::PlayEach({"ef073", "ef044"});
}

bool CDirImpact::Update(double dt) {
    const float s = size;
    for (int64_t n = ec::Ticks(time, dt, 0.04); n > 0; --n) {
        const auto k = static_cast<float>(cones_made);
        // The cones march outward from 0.25 to 1.125 times `s`, while `g` shrinks them from full
        // size to 5/12.
        const float c = (k + 2) * s / 8;
        const ec::Vec3 q = position + direction * c;
        const float g = (12 - k) / 12;
        // Each cone starts 0.4 × `s` ahead of its place and draws back to it while widening
        // sixfold. A cone that cannot be built ends the effect early.
        if (!ec::impact_hits_local::ImpactCone(0.4, q + direction * (0.4f * s),
                                               {0.2f * s * g, -8 * g, 0.2f * s * g}, 0.6f, q,
                                               {1.2f * s * g, -2 * g, 1.2f * s * g}, direction))
            return false;
        // Checked inside the loop, so a long frame cannot make a ninth cone.
        if (++cones_made >= 8) return false;
    }
    return true;
}

// ---- crush --------------------------------------------------------------------------------------

CCrush::CCrush(const ec::Vec3& at, const ec::Vec3& size_, double delay)
    : CEffect(0, kGroupWorld, 1, -delay, ec::kListAdd),
      position(at),
      size(size_),
      yaw(ec::U(0, ec::kTwoPi)),
      sink(-2 * size_.y) {
    const ec::Vec3 q = position + ec::Vec3{0, 1, 0};
    // The circle and the tubes run on clocks of their own, so the delay given to the crush itself
    // has to be repeated on each.
    if (auto ground = SpawnPrimitive("circle_18", q, 1.5, 5 * size.x, 0xF0C86432u, 5))
        ec::Delay(*ground, delay);
    for (int i = 0; i < 3; ++i) {
        const float phi = ec::U(0, ec::kTwoPi);
        const float w = 9 * size.x;
        // With a spread of 1 the tubes start from 9, 7.2 and 5.4 and grow to half that in height,
        // all to the same width of 3.
        const float hi = static_cast<float>(5 - i) / 5 * w;
        auto tube = ec::NewCylinderModel(ec::FlameTubeCard(q, hi, phi, 0x64C85032u, i));
        if (!tube) continue;
        tube->time = -delay;
        // Without culling the inner wall of a tube shows as well as the outer one.
        tube->cull = false;
        ec::SetModelStartAlphas(*tube, 0, 0x64);
        ec::ModelScaleTo(*tube, {w / 3, hi / 2, w / 3}, EaseRoot4);
        const float turn = phi + ec::kPi / 20;
        tube->SetChannel(CEffectModel::kRotation, TweenScalarLerp, EaseLinear, &turn, nullptr);
        const float in_end = 0.2f, out_start = 0.6f;
        tube->SetChannel(CEffectModel::kAlpha, TweenScalarFadeInOut, EaseSquare, &in_end, &out_start);
    }
}

bool CCrush::Update(double dt) {
    if (ec::Passes(time, dt, 0.01) && sound_flag != 0) ec::PlayEach({"ef073", "ef060"});
    // The ring flag is set in Draw, so the clock stays at 0 until the ring has flashed.
    if (mesh && ring_made) animation_clock += dt;
    // Ends here too: a crush whose pass is never drawn would otherwise hold its mesh for ever.
    if (time >= rise + 2.3) mesh.reset();
    // The constructor leaves `mesh` empty; the creator has to set it before the first update, or
    // the crush ends there.
    return static_cast<bool>(mesh);
}

void CCrush::Fragments(int32_t count, float speed_base) {
    const float sx = size.x;
    for (int32_t i = 0; i < count; ++i) {
        const float a = ec::U(0, ec::kTwoPi);
        const float r = ec::U(0, 1) * sx;
        const float q = (ec::U(0, 1) * 0.35f + 0.15f) * sx;
        const uint32_t x = xorshift128_next();
        const double life = ec::R01() * 0.4 + 0.8;
        const float b = ec::U(0, ec::kTwoPi);
        // A point in a disc of radius `sx` is shifted by 1.6 × `sx` in a second random direction,
        // so fragments start 0.6 to 2.6 times `sx` from the centre.
        const ec::Vec3 start = position + ec::Vec3{r * std::cos(a) + 1.6f * sx * std::cos(b), 1,
                                                   r * std::sin(a) + 1.6f * sx * std::sin(b)};
        auto fragment = spawn::AddBillboard(
            "ball_02", life, spawn::Desc(start, q, q, ec::WithAlpha(0xC86432u, x % 115 + 140)), 5);
        if (!fragment) continue;
        const float e = ec::U(0, ec::kTwoPi);
        const float g = ec::U(0, ec::kTwoPi);
        const ec::Vec3 v = DirectionFromAngles(g, e);
        const float k = 1.8f - ec::U(0, 1) * 1.4f;
        const float m = ec::U(1, 2);
        // The upward speed is one to two times `speed_base`, scaled by the spread: 6 to 12 for the
        // first throw and 8 to 16 for the second at a spread of 1. The pull of -30 is not scaled.
        const float n = ec::U(0, 1) * speed_base + speed_base;
        spawn::Ballistic(*fragment, {k * v.x * m * sx, (n + k * v.y) * sx, k * v.z * m * sx}, {0, -30, 0},
                         EaseLinear);
        spawn::Fade(*fragment, 0, 0.7f);
    }
}

bool CCrush::Draw() {
    // The sum equals the 2.3 s used in Update, and the fade below reaches 0 at that moment; change
    // them together.
    if (time >= rise + 1.5 + 0.8) {
        mesh.reset();
        return false;
    }
    D3DObject* object = mesh.get();
    if (!object) return false;
    // `rise` is a divisor and must stay above 0.
    const auto u = static_cast<float>(std::min(1.0, time / rise));
    // The mesh rises ever faster: from 2.6 heights below the position at time 0, through 2.1
    // halfway, to 0.6 at the end, where it stays partly sunk.
    object->position = {position.x, position.y + (1 - u * u) * sink - 0.6f * size.y, position.z};
    object->scale = size * 1.2f;
    object->rotation_y = yaw;
    object->flags |= D3DObject::kPlacementChanged;
    // The flags make the fragments and the ring happen once, however many frames follow. A crush
    // that is not drawn makes neither.
    if (!fragments_made && time >= rise) {
        fragments_made = true;
        Fragments(24, 6);
    }
    if (!ring_made && time >= rise + 0.8) {
        ring_made = true;
        SpawnPrimitive("circle_11", position + ec::Vec3{0, 1, 0}, 0.7, 8 * size.x, 0xC8C86432u, 5);
        Fragments(12, 8);
        if (sound_flag != 0) ec::PlayEach({"ef060", "ef061"});
    }
    // Track 0 is chosen once; the transform then moves on by what the clock gained.
    double step = 0;
    if (object->animation_count > 0) {
        if (!animation_set_) {
            object->SetAnimation(0, 0);
            animation_set_ = true;
        }
        const double clock = ring_made ? animation_clock : 0;
        // Only the gain since the last drawn pass is applied: a clock of 0.10 after a shown 0.08
        // steps 0.02. A second draw without an update in between steps 0, and undrawn frames are
        // caught up.
        step = std::max(0.0, clock - shown_clock_);
        shown_clock_ = std::max(shown_clock_, clock);
    }
    // Runs after the placement is written, and also for a mesh without animations, with a step of
    // 0.
    object->UpdateTransform(step);
    namespace d3d = platform::d3d;
    // The meshes carry no lights of their own, as the arrows'.
    RenderStateGuard lighting(d3d::rs::kLighting, 0);
    if (time < rise + 1.0 + 0.8) {
        object->SetFrameAlpha(object->root_frame(), 255);
        object->Render();
    } else {
        // The fade takes half a second from `rise` + 1.8. With a rise of 0.15, time 2.2 gives 0.5
        // and an alpha of 127.
        const double fade = std::clamp(1 - 2 * (time - (rise + 1.8)), 0.0, 1.0);
        object->SetFrameAlpha(object->root_frame(), static_cast<int32_t>(fade * 255));
        RenderStateGuard blend(d3d::rs::kAlphaBlendEnable, 1);
        // With the alpha test on, faint pixels could be dropped before the fade is done. Depth
        // writes are off so that the half-transparent rock does not hide what is drawn behind it
        // later.
        RenderStateGuard test(d3d::rs::kAlphaTestEnable, 0);
        RenderStateGuard source(d3d::rs::kSrcBlend, d3d::blend::kSrcAlpha);
        RenderStateGuard destination(d3d::rs::kDestBlend, d3d::blend::kInvSrcAlpha);
        RenderStateGuard depth_write(d3d::rs::kZWriteEnable, 0);
        object->Render();
    }
    return true;
}

}  // namespace efEffect
