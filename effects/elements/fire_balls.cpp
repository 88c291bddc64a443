/*
 * Launches balls of fire whose motion is set up once, as a path function with its parameters, and
 * given to two pieces: a tracker the effect owns and a trail the batcher draws. Both get the same
 * start, life and path, which keeps them together without any link between them. Constructors
 * settle start, size, colour and life before the tracker is built, because building it reads them.
 * An update advances the tracker first and then drops smoke at its new position.
 */
#include "effects/elements/fire_balls.h"

#include <algorithm>
#include <cmath>

#include "effects/basic/spawn_recipes.h"
#include "effects/elements/element_pieces.h"
#include "effects/elements/flame_effects.h"
#include "effects/runtime/billboard_variants.h"
#include "effects/runtime/effect_sound.h"

using namespace spawn;
using elements::kPi;
using elements::kTwoPi;
using elements::r;

namespace {

// Seconds between puffs for both ball steps; a flight of one second drops about 40.
constexpr double kPuffInterval = 0.025;
constexpr uint32_t kFireColour = 0xC8C85032u;

// Velocity is divided by the life and acceleration by its square, so a puff covers the same path
// however long it lives; at 0.4 s the factors are 2.5 and 6.25. The result is null when the piece
// could not be added, so callers test it before use.
std::shared_ptr<CBillboard> RisingSmoke(const Vec3& position, uint32_t colour, float scale, const Vec3* drift,
                                        double life, float spread, int32_t layer) {
    const float s = (0.4f + 0.2f * r()) * scale;
    auto p = AddBillboard("smoke", life, Desc(position, s, s, colour), layer);
    if (!p) return nullptr;
    const float a = r() * kTwoPi;
    const float k = spread * r();
    const Vec3 v{k * std::cos(a) * scale, 0, k * std::sin(a) * scale};
    // The negative factor pulls against the puff's own sideways spread, while the lift bends it
    // upwards. Drift is not part of v, so a caller's push is not braked.
    const float g = -1.3f - 0.3f * r();
    const float lift = (1.5f + 0.5f * r()) * scale;
    const float l = static_cast<float>(life);
    const Vec3 velocity = (drift ? v + *drift : v) * (1 / l);
    Ballistic(*p, velocity, Vec3{g * v.x, lift, g * v.z} * (1 / (l * l)), EaseLinear);
    SizeTo(*p, 2.4f * s, 2.4f * s, EaseLinear);
    Fade(*p, 0.2f, 0.6f);
    return p;
}

void PlayShotSounds() {
    PlayEffectSE("ef064", 100, 0);
    PlayEffectSE("ef063", 100, 0);
}

// One puff of a flying ball: scale 0.7..0.8 of the ball's size.
void BallPuff(const Vec3& at, uint32_t colour, float size, bool depth_test) {
    const float u = elements::Uniform(0.7f, 0.8f);
    auto puff = SpawnRisingSmoke(at, colour, u * size, nullptr, 0.4);
    // The flag is cleared or left at the piece's default; passing true does not force it on.
    if (puff && !depth_test) puff->depth_test = false;
}

void PositionArray(const Vec3& v, float out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

}  // namespace

std::shared_ptr<CBillboard> SpawnRisingSmoke(const Vec3& position, uint32_t colour, float scale,
                                             const Vec3* drift, double life) {
    return RisingSmoke(position, colour, scale, drift, life, 5.0f, 5);
}

std::shared_ptr<CBillboard> SpawnBreathSmoke(const Vec3& position, uint32_t colour, float scale, int32_t,
                                             int32_t layer, double life) {
    return RisingSmoke(position, colour, scale, nullptr, life, 2.0f, layer);
}

// The path parameters must match those of the tracker's position channel, or smoke and hit area
// part ways. The launchers ignore a false result: the ball then flies without its trail, since the
// motion lives in the tracker.
bool SpawnFireTrail(const Vec3& start, uint32_t colour, float size, double life, ChannelFn path,
                    const float* a, const float* b, bool depth_test) {
    auto trail = std::make_shared<CBBAfter>(Desc(start, size, size, colour), 5, life);
    if (!AddPiece("smoke", trail)) return false;
    trail->SetChannel(CBillboard::kPosition, path, EaseLinear, a, b);
    SizeTo(*trail, 0, 0, EaseLinear);
    Fade(*trail, 0.1f, 1.0f);
    trail->interval = 0.033;
    trail->after_life = 0.3;
    trail->depth_test = depth_test;
    return true;
}

namespace efEffect {

// The tracker, not the life member, decides when the ball ends. Puffs that fall due in one step
// share the tracker's new position: a 0.05 s step puts two on the same point, differing only in
// their random values.
bool CFireBallStep::Update(double dt) {
    if (!tracker || !elements::AdvanceTracker(*tracker, dt)) return false;
    const int64_t n = DueCount(time, dt, kPuffInterval);
    for (int64_t i = 0; i < n; ++i) BallPuff(elements::TrackerPosition(*tracker), colour, size, false);
    return true;
}

void CFireBallStep::AppendScreenRects(std::vector<ScreenRect>& rects) {
    if (tracker) rects.push_back(elements::ShrunkRect(*tracker));
}

// Start, target, life, size and colour must be set before this call.
void CFireBallStep::LaunchStraight() {
    float to[3];
    PositionArray(target, to);
    tracker = elements::MakeTracker(life, Desc(start, size, size, colour), 5);
    tracker->SetChannel(CBillboard::kPosition, TweenVec3Lerp, EaseLinear, to, nullptr);
    SpawnFireTrail(start, colour, size, life, TweenVec3Lerp, to, nullptr, false);
}

// One fraction serves as both landing point and life, which fixes the speed at 20 units a second
// for a unit direction. From height 10 along (0.6, -0.8), p lies at -6, so f is 10/16 = 0.625: the
// ball lands 7.5 units along x after 0.625 s. The target keeps start.z, so the direction is
// expected to have no z part.
void CFireBallStep::FallToGround(const Vec3& position, const Vec3& direction) {
    start = position - Vec3{0, 0, 1};
    const Vec3 p = start + direction * 20;
    // Where the line meets the ground, as a fraction of the way to p (20 units a second).
    const double f = (0.0 - start.y) / (static_cast<double>(p.y) - start.y);
    // A level line never lands: no flight at all rather than an endless one.
    if (std::isfinite(f)) {
        target = {start.x + static_cast<float>(f) * (p.x - start.x), 0, start.z};
        life = f;
        LaunchStraight();
    }
    // The sounds play even when no flight was made.
    PlayShotSounds();
}

// Normalising the aim keeps the speed independent of the length of (x, y). Size and colour are set
// first because the launch copies them into tracker and trail.
CFireBall::CFireBall(const Vec3& position, uint32_t colour_, float x, float y, double start_time, float size_)
    : CFireBallStep(5, start_time, 0) {
    size = size_;
    colour = colour_;
    Vec3 u;
    platform::d3d::Vec3Normalize(&u, Vec3{x, y, 0});
    FallToGround(position, u);
}

CFireBreath2::CFireBreath2(const Vec3& position, uint32_t colour_, float a, double start_time, float facing,
                           float size_)
    : CFireBallStep(5, start_time, 0) {
    size = size_;
    colour = colour_;
    // With a = 0.25 the angle is -45 degrees, down and to the right; a negative facing makes it
    // 225 degrees, the same slope to the left. Values between 0 and 1 aim below the horizon.
    float phi = -kPi * a;
    if (facing < 0) phi = kPi - phi;
    FallToGround(position, Vec3{std::cos(phi), std::sin(phi), 0});
}

CRotateFireBall::CRotateFireBall(const Vec3& position, int32_t, float a, double start_time, float size_)
    : CFireBallStep(5, start_time, 0) {
    life = 3.0;
    colour = kFireColour;
    start = target = position;
    size = size_;
    // The sign of a picks the turning direction, with zero counted as positive. One full turn
    // takes the 3 s life: a = 0.25 runs from π/2 to 5π/2, a = -0.25 from -π/2 to -5π/2.
    const float sigma = a >= 0 ? 1.0f : -1.0f;
    const float from[3] = {0, kTwoPi * a, 0};
    const float to[3] = {0, kTwoPi * a + kTwoPi * sigma, 5 * size};
    tracker = elements::MakeTracker(life, Desc(start, size, size, colour), 5);
    tracker->SetChannel(CBillboard::kPosition, TweenOrbit, EaseLinear, from, to);
    SpawnFireTrail(start, colour, size, life, TweenOrbit, from, to, false);
    PlayShotSounds();
}

CFireShoot::CFireShoot(const Vec3& position, uint32_t colour_, float distance, float life_, float arc_height,
                       bool ground_fire, double start_time, float d, float size_)
    : CEffect(5, kGroupWorld, 1, start_time, 0),
      life(life_ != 0 ? life_ : 1.0),
      start(position - Vec3{0, 0, 1}),
      size(size_),
      colour(colour_) {
    // Distance acts as a speed, because it is multiplied by the life: the default 20 over 0.5 s
    // puts the target 10 units away. Facing 1 gives angle 0, towards +x, and -1 gives -π, towards
    // -x.
    if (distance == 0) distance = 20;
    const float phi = (d - 1) * kPi / 2;
    target = start + Vec3{std::cos(phi), std::sin(phi), 0} * (distance * static_cast<float>(life));
    // An arcing shot comes down on the ground plane; a flat one keeps the height it started at.
    if (arc_height > 0) target.y = 0;
    float a[3];
    PositionArray(target, a);
    const float b[3] = {0, arc_height, 0};
    tracker = elements::MakeTracker(life, Desc(start, size, size, kFireColour), 5);
    tracker->SetChannel(CBillboard::kPosition, TweenVec3ArcPath, EaseLinear, a, b);
    tracker->linger_mask |= 1u << (CBillboard::kPosition + 1);
    SpawnFireTrail(start, colour, size, life, TweenVec3ArcPath, a, b, true);
    PlayShotSounds();
    if (!ground_fire) return;
    // Two rows of three flames, one per facing, at half the ball's size.
    for (float facing : {d, -d}) {
        EffectRequest request;
        request.id = 116;
        request.position = target;
        request.rotation[0] = facing;
        request.power = size / 2;
        request.param1 = 3;
        auto flame = CGroundFlame::Create(request, 0xC8643296u, false);
        // A negative time holds the row back until 0.1 s before landing: a life of 1 s gives -0.9.
        // Lives under 0.1 s start it at once.
        flame->time = -std::max(0.0, life - 0.1);
        ground_flames.push_back(std::move(flame));
    }
}

CFireShoot::~CFireShoot() = default;

// The flames are unregistered, so their clocks are advanced here, before their own update reads
// them. Once the ball has landed the effect lives on until the last row ends: with a 1 s life the
// rows start at 0.9 s and last 1.0 s, so it ends near 1.9 s.
bool CFireShoot::Update(double dt) {
    if (!tracker) return false;
    for (auto it = ground_flames.begin(); it != ground_flames.end();) {
        CGroundFlame& flame = **it;
        flame.time += dt;
        if (flame.time >= 0 && !flame.Update(dt)) {
            it = ground_flames.erase(it);
            continue;
        }
        ++it;
    }
    if (time >= life) return !ground_flames.empty();
    if (elements::AdvanceTracker(*tracker, dt)) {
        const int64_t n = DueCount(time, dt, kPuffInterval);
        for (int64_t i = 0; i < n; ++i) BallPuff(elements::TrackerPosition(*tracker), colour, size, true);
    }
    return true;
}

void CFireShoot::AppendScreenRects(std::vector<ScreenRect>& rects) {
    // The tracker outlives the flight, so the time test is what stops a landed ball from still
    // reporting a hit area.
    if (time < life && tracker) rects.push_back(elements::ShrunkRect(*tracker));
    for (const auto& flame : ground_flames)
        if (flame->time >= 0) flame->AppendScreenRects(rects);
}

}  // namespace efEffect

std::shared_ptr<efEffect::CFireShoot> LaunchFireShoot(const EffectRequest& request, uint32_t colour, bool arc,
                                                      bool ground_fire) {
    const float d = request.angle();
    for (int k = 1; k <= 4; ++k) {
        const float alpha = static_cast<float>(k) * kPi / 8;
        for (int j = 0; j < 2; ++j) {
            const float m = 2 + r();
            const float sigma = j == 0 ? -1.0f : 1.0f;
            // Eight puffs leave in mirrored pairs at 22.5, 45, 67.5 and 90 degrees. The added 0.7
            // pushes the fan towards the facing, so even the 90 degree pair moves forward.
            const Vec3 drift{(std::cos(alpha) + 0.7f) * d * m, sigma * std::sin(alpha) * m, 0};
            const float u = elements::Uniform(0.3f, 0.4f);
            auto puff = SpawnRisingSmoke(request.position, colour, u * request.power, &drift, 0.4);
            if (puff) puff->depth_test = false;
        }
    }
    // For an arc param2 is the height and a tenth of it the life: 20 means 20 units high in 2 s.
    // For a flat shot it is the life itself. A zero life becomes 1 s in the constructor.
    return NewEffect<efEffect::CFireShoot>(
        request.position, colour, request.param1, arc ? request.param2 / 10 : request.param2,
        arc ? request.param2 : 0.0f, ground_fire, request.time, d, request.power);
}

std::shared_ptr<efEffect::CFireShoot> LaunchFireShootWithFlash(const EffectRequest& request) {
    SpawnShineFlash(request.position, 0x00C86432u, 0x00C83232u, 2 * request.power, 0.5, 0);
    return LaunchFireShoot(request, kFireColour, false, false);
}
