/*
 * Grows rows of flames on the ground and sends sparks to a point. A row places one flame per
 * interval: an undrawn hit area it keeps and advances itself, and a smoke fountain plus swirls
 * that it launches and then forgets. The row's clock must be advanced by dt before its update,
 * since that clock decides how many flames are due. Sparks start with zero alpha, and an easing
 * then drives them towards the alpha of the requested colour.
 */
#include "effects/elements/flame_effects.h"

#include <cmath>
#include <cstdlib>

#include "effects/basic/upper_effect_hook.h"
#include "effects/elements/aura_particles.h"
#include "effects/elements/element_pieces.h"
#include "effects/runtime/billboard_variants.h"
#include "effects/runtime/effect_sound.h"
#include "olib/float_utils.h"

using namespace spawn;
using elements::kTwoPi;
using elements::r;

// The two branches meet at 1 when t is 0.25. Over a flame life of 0.8 s the hit area is therefore
// full size after 0.2 s. The input must not be negative, because of the root.
float EaseRiseQuarter(double t) {
    return t < 0.25 ? static_cast<float>(std::sqrt(4 * t)) : 1.0f;
}

// Zero at every tenth of t and 1 halfway between, as at 0.05 and 0.15, so a pulse both starts and
// ends dark.
float EaseSinePulse10(double t) {
    return static_cast<float>(std::fabs(std::sin(10 * 3.14159265358979323846 * t)));
}

namespace efEffect {

std::shared_ptr<CGroundFlame> CGroundFlame::Create(const EffectRequest& request, uint32_t colour, bool big) {
    // Widened to 64 bits so that the absolute value of the smallest 32-bit integer cannot
    // overflow. A param1 of -3 gives three flames with the direction reversed, and -100 is cut to
    // 64.
    const int64_t c = float_to_i32(request.param1);
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(std::llabs(c), kMaxFlames));
    const float d = c < 0 ? -request.angle() : request.angle();
    return NewEffect<CGroundFlame>(request.position, d, request.power, colour, n, big, request.time);
}

CGroundFlame::CGroundFlame(const Vec3& position_, float direction_, float size_, uint32_t colour_,
                           int32_t count, bool big_, double start_time)
    : CEffect(5, kGroupWorld, 1, start_time, 0),
      position(position_),
      direction(direction_),
      size(size_),
      colour(colour_),
      flame_count(count),
      big(big_) {}

// Finished areas are emptied but keep their slot, so readers of the list must expect null entries.
// Existing areas are advanced before new ones are added, because a new one gets its time set
// directly.
bool CGroundFlame::Update(double dt) {
    for (auto& area : hit_areas)
        if (area && !elements::AdvanceTracker(*area, dt)) area.reset();
    if (flames_spawned < flame_count) {
        const int64_t n = DueCount(time, dt, interval);
        for (int64_t i = 0; i < n && flames_spawned < flame_count; ++i) {
            const int32_t k = flames_spawned;
            // Flames stand 1.5 sizes apart: at size 2 and direction 1 they are at 0, 3 and 6 from
            // the start.
            const Vec3 p{position.x + direction * 1.5f * size * static_cast<float>(k), position.y + 0.3f,
                         position.z};
            BillboardDesc desc = Desc(p, size, 0, 0xFFFFFFFFu);
            desc.pivot[1] = 1;
            auto area = elements::MakeTracker(flame_life, desc, 5);
            const float g = big ? 1.2f : 1.0f;
            // The area starts with no height. At size 2 it ends 2 wide and 3 high, or 2.4 by 3.6
            // in a big row.
            SizeTo(*area, g * size, 1.5f * g * size, EaseRiseQuarter);
            // Due at 0.1·(k + 1) but timed from 0.1·k, as the row has always been.
            area->time = time - 0.1 * k;
            hit_areas.push_back(std::move(area));
            NewEffect<CFlame>(p, 1.5f * size, 3 * size, colour);
            PlayEffectSE("ef064", 100, 0);
            for (int j = 0; j < 2; ++j) {
                const float w = (0.8f + 0.4f * r()) * 2.8f * size;
                SpawnWindSwirl(p, colour, 0.8, 0.4f * w, w, 5);
                SpawnWindSwirl(p, colour, 0.8, 0.2f * w, 0.7f * w, 5);
            }
            if (big) NewUpperEffect(p, 1.2f * size, 0xC8C85032u, 1.0f, false, 5);
            // The increment also drives the loop, so it has to stay ahead of the test for a big
            // row. The extra sound plays once, with the last flame.
            if (++flames_spawned == flame_count && big) PlayEffectSE("ef063", 100, 0);
        }
    }
    // Matches the end of the last hit area: three flames give 0.2 + 0.8 = 1.0 s. The areas are
    // timed with a literal 0.1, so a changed interval needs that offset changed too. A row of no
    // flames still lasts 0.7 s.
    return time < (flame_count - 1) * interval + flame_life;
}

void CGroundFlame::AppendScreenRects(std::vector<ScreenRect>& rects) {
    for (const auto& area : hit_areas) {
        if (!area) continue;
        ScreenRect rect;
        area->GetScreenRect(&rect);
        rects.push_back(rect);
    }
}

CFlame::CFlame(const Vec3& position_, float smoke_scale_, float smoke_lift_, uint32_t colour_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, 1),
      position(position_),
      smoke_scale(smoke_scale_),
      smoke_lift(smoke_lift_),
      colour(colour_) {}

// About 13 puffs over 0.4 s, each living another 0.4 s, so smoke can be seen for up to 0.8 s.
bool CFlame::Update(double dt) {
    const int64_t n = DueCount(time, dt, smoke_interval);
    for (int64_t i = 0; i < n; ++i) SpawnFlameSmoke(position, colour, smoke_scale, smoke_lift, smoke_life);
    return time < duration;
}

}  // namespace efEffect

std::shared_ptr<CBillboard> SpawnFlameSmoke(const Vec3& position, uint32_t colour, float scale, float lift,
                                            double life) {
    const float s = (0.4f + 0.2f * r()) * scale;
    auto p = AddBillboard("smoke_00", life, Desc(position, s, s, colour), 5);
    if (!p) return nullptr;
    const float a = r() * kTwoPi;
    const float k = 5 * r();
    const Vec3 v{k * std::cos(a) * scale, 0, k * std::sin(a) * scale};
    const float g = -1.3f - 0.3f * r();
    const float lift_y = (2 + 0.5f * r()) * scale;
    const Vec3 d = RandomUnitDirection();
    const float l = static_cast<float>(life);
    // Of the random direction only x and z are used, so every puff leaves with the same upward
    // speed: a lift of 3 over 0.4 s gives 6 units a second.
    const Vec3 velocity{(d.x * scale + v.x) / l, 0.8f * lift / l, (d.z * scale + v.z) / l};
    const Vec3 acceleration = Vec3{g * v.x, lift_y, g * v.z} * (1 / (l * l));
    Ballistic(*p, velocity, acceleration, EaseLinear);
    SizeTo(*p, 2.4f * s, 2.4f * s, EaseLinear);
    Fade(*p, 0.2f, 0.6f);
    return p;
}

namespace {

// A spark flying to the target whose alpha runs from 0 to the colour's along `alpha_ease`.
std::shared_ptr<CBillboard> SparkToTarget(std::shared_ptr<CBillboard> piece, const char* texture,
                                          const Vec3* target, uint32_t colour, EaseFn alpha_ease) {
    auto p = AddPiece(texture, std::move(piece));
    if (!p) return nullptr;
    // Without a target the spark stays where it started.
    if (target) PositionTo(*p, *target, EaseSqrt);
    // An alpha byte of 0x80 becomes 128/255, about 0.5.
    const float alpha = static_cast<float>(colour >> 24) / 255.0f;
    p->SetChannel(CBillboard::kAlpha, TweenScalarLerp, alpha_ease, &alpha, nullptr);
    return p;
}

}  // namespace

// The mask strips the alpha from the starting colour, while the full colour is passed on to supply
// the final alpha.
std::shared_ptr<CBillboard> SpawnFlickerSpark(const Vec3& start, const Vec3* target, uint32_t colour, int32_t,
                                              double life, float size) {
    return SparkToTarget(std::make_shared<CBillboard>(life, Desc(start, size, size, colour & 0x00FFFFFFu), 5),
                         "ball_02", target, colour, EaseRandomFlicker);
}

std::shared_ptr<CBillboard> SpawnPulseStreak(const Vec3& start, const Vec3* target, uint32_t colour, int32_t,
                                             double life, float size) {
    auto streak = std::make_shared<CBBAfter>(Desc(start, size, size, colour & 0x00FFFFFFu), 5, life);
    // After-images get the same life as the streak itself.
    streak->after_life = life;
    auto p = SparkToTarget(streak, "cross_00", target, colour, EaseSinePulse10);
    if (p) p->depth_test = false;
    return p;
}
