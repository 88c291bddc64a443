/*
 * Produces breath as timed lines of smoke, and a burst as a falling ball that splits into eight.
 * The fan launcher creates its breath pieces up front and delays the later ones with negative
 * start times, so nothing has to schedule them. A burst has two phases, told apart by whether the
 * main ball exists: its landing creates the children, and the burst ends when the last child does.
 * Trackers carry the motion in both phases and must be advanced by the burst, while the trails run
 * in the batcher.
 */
#include "effects/elements/fire_breath.h"

#include <algorithm>
#include <cmath>

#include "battle/stratum/rogue_random.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/elements/element_pieces.h"
#include "effects/elements/fire_balls.h"
#include "effects/runtime/effect_sound.h"
#include "olib/float_utils.h"

using namespace spawn;
using elements::kPi;

namespace {

// Elements are numbered from 1, hence the index shift. The third colour has alpha 0xA0 where the
// others have 0xC8.
uint32_t BreathColour(int32_t element) {
    static constexpr uint32_t kColours[6] = {0xC8C85032u, 0xC86464C8u, 0xA064FA14u,
                                             0xC8969632u, 0xC8643296u, 0xC8C86432u};
    return element >= 1 && element <= 6 ? kColours[element - 1] : kColours[0];
}

// D turned about the vertical axis by θ, as the device's y rotation turns row vectors.
Vec3 TurnAboutY(const Vec3& d, float theta) {
    // Height and length are preserved: at 90 degrees (1, 0, 0) becomes (0, 0, -1).
    const float c = std::cos(theta), s = std::sin(theta);
    return {d.x * c + d.z * s, d.y, -d.x * s + d.z * c};
}

float Length(const Vec3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

void Puff(const Vec3& at, uint32_t colour, float size) {
    const float u = elements::Uniform(0.7f, 0.8f);
    auto puff = SpawnRisingSmoke(at, colour, u * size, nullptr, 0.4);
    if (puff) puff->depth_test = false;
}

}  // namespace

namespace efEffect {

// The life must be above zero, because the update divides by it.
CFireBreath::CFireBreath(double life_, const Vec3& from_, const Vec3& to_, float size_, uint32_t colour_,
                         bool high_layer_, double start_time)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, start_time, 1),
      life(life_),
      from(from_),
      to(to_),
      size(size_),
      colour(colour_),
      high_layer(high_layer_) {}

bool CFireBreath::Update(double dt) {
    const int64_t n = DueCount(time, dt, 0.01);
    for (int64_t i = 0; i < n; ++i) {
        // The time already includes dt, so counting starts from the beginning of the step. Each
        // puff gets its own instant, which keeps the line evenly filled on long frames: with time
        // 0.05, dt 0.03 and life 0.1, three puffs sit at 0.2, 0.3 and 0.4 of the way, with size
        // factors 0.36, 0.44 and 0.52.
        const double t = (time - dt) + 0.01 * static_cast<double>(i);
        const float u = static_cast<float>(t / life);
        const Vec3 p = from + (to - from) * u;
        const float w = elements::Uniform(0.7f, 0.8f);
        SpawnBreathSmoke(p, colour, (0.2f + 0.8f * u) * w * size, 0, high_layer ? 3 : 5, 0.4);
    }
    return time < life;
}

CFireBurst::CFireBurst(const Vec3& position_, float size_, uint32_t colour_, float angle_, double start_time)
    : CEffect(5, kGroupWorld, 1, start_time, 0),
      position(position_),
      size(size_),
      colour(colour_),
      angle(angle_) {}

bool CFireBurst::Update(double dt) {
    // Pieces spawned during this update must join the burst's own group, so the global flag
    // follows the group mask. The destructor lowers it on every return path.
    struct InterfaceScope {
        explicit InterfaceScope(bool on) { InterfaceEffectFlag = on; }
        ~InterfaceScope() { InterfaceEffectFlag = false; }
    } scope((group_mask & kGroupInterface) != 0);

    // Remembered before the landing, so children born in this step are not also advanced by its
    // dt.
    const bool had_main_ball = main_ball != nullptr;
    if (main_ball && !elements::AdvanceTracker(*main_ball, dt)) {
        const Vec3 at = elements::TrackerPosition(*main_ball);
        SpawnWaveCylinderNoDepth(at, 0x8CFFFFFFu, colour, 6 * size, 1.0f, 0.7);
        // A coin flip turns the whole star by 22.5 degrees. The balls stay 45 degrees apart and
        // cover 30 units in 1.5 s, 20 a second.
        const float offset = quenlow::ROGUE::global_uniform_int(0, 0x7FFFFFFF) % 2 == 0 ? kPi / 8 : 0.0f;
        children.clear();
        for (int i = 0; i < 8; ++i)
            children.push_back(SpawnFireProjectile(at, colour, static_cast<float>(i) * kPi / 4 + offset, 30,
                                                   0, 1.5, 0.3f * size));
        for (const char* name : {"ef060", "ef061", "ef064", "ef063"}) PlayEffectSE(name, 100, 0);
        // Released last, after its final position has been read; from here on the puffs below
        // follow the children.
        main_ball.reset();
    }
    if (!had_main_ball) {
        // The predicate does the stepping as well as the test, so it must run once per child and
        // step.
        std::erase_if(children, [dt](std::unique_ptr<CBillboard>& child) {
            return !child || !elements::AdvanceTracker(*child, dt);
        });
        if (children.empty()) return false;
    }
    const int64_t n = DueCount(time, dt, 0.025);
    for (int64_t i = 0; i < n; ++i) {
        if (main_ball) {
            Puff(elements::TrackerPosition(*main_ball), colour, size);
        } else {
            for (const auto& child : children) Puff(elements::TrackerPosition(*child), colour, size);
        }
    }
    return true;
}

void CFireBurst::AppendScreenRects(std::vector<ScreenRect>& rects) {
    if (main_ball) rects.push_back(elements::ShrunkRect(*main_ball));
    for (const auto& child : children) rects.push_back(elements::ShrunkRect(*child));
}

}  // namespace efEffect

void LaunchFireBreathFan(const Vec3& from, const Vec3& to, float size, int32_t element, double duration) {
    const uint32_t colour = BreathColour(element);
    const Vec3 d = to - from;
    // A duration of 1.0 gives five pieces per stream, started at 0 to -0.8; a very short one still
    // gives one.
    const int32_t n = std::max(1, float_to_i32(duration / 0.2));
    for (int i = 0; i < 5; ++i) {
        // The streams point -36, -18, 0, 18 and 36 degrees from the aim. Smoke runs at 100 units a
        // second, so a 20 unit stream takes 0.2 s, just until its next piece starts.
        const Vec3 di = TurnAboutY(d, static_cast<float>(i - 2) * kPi / 10);
        for (int32_t j = 0; j < n; ++j)
            NewEffect<efEffect::CFireBreath>(Length(di) / 100, from, from + di, size, colour, true, -0.2 * j);
    }
    PlayEffectSE("ef064", 100, 0);
    PlayEffectSE("ef063", 100, 0);
}

// The owner has to advance the returned tracker.
std::unique_ptr<CBillboard> SpawnFireProjectile(const Vec3& start, uint32_t colour, float angle,
                                                float distance, int32_t, double life, float size) {
    const Vec3 target = start + Vec3{std::cos(angle), std::sin(angle), 0} * distance;
    const float to[3] = {target.x, target.y, target.z};
    auto tracker = elements::MakeTracker(life, Desc(start, size, size, colour), 5);
    tracker->SetChannel(CBillboard::kPosition, TweenVec3Lerp, EaseLinear, to, nullptr);
    SpawnFireTrail(start, colour, size, life, TweenVec3Lerp, to, nullptr, false);
    return tracker;
}

std::shared_ptr<efEffect::CFireBurst> LaunchFireBurst(const EffectRequest& request, uint32_t colour) {
    // Raised before the burst and its trail are made, and lowered before returning so that later
    // effects are unaffected.
    InterfaceEffectFlag = request.param2 != 0;
    float phi = -kPi * request.param1;
    if (request.angle() < 0) phi = kPi - phi;
    auto burst = NewEffect<efEffect::CFireBurst>(request.position - Vec3{0, 0, 1}, request.power, colour, phi,
                                                 request.time);
    const float h = request.position.y;
    // The life depends on height alone, a fall of 18 units a second at any angle. The distance is
    // the slanted path: height 18 at 45 degrees gives about 25.5 units in 1 s.
    const double life = std::fabs(h / 18);
    const double distance =
        std::sqrt(std::pow(h * std::fabs(std::cos(phi) / std::sin(phi)), 2.0) + double{h} * h);
    // A level aim never reaches the ground: no main ball, so the burst ends at once.
    if (std::isfinite(distance))
        burst->main_ball = SpawnFireProjectile(burst->position, colour, phi, static_cast<float>(distance), 0,
                                               life, request.power);
    PlayEffectSE("ef064", 100, 0);
    PlayEffectSE("ef063", 100, 0);
    InterfaceEffectFlag = false;
    return burst;
}
