/*
 * Builds jagged ribbons on the CPU and draws them through ScreenStrip as runs of point pairs.
 * Rebuild samples a smooth curve into base_points when the segment count changes and writes
 * freshly displaced copies into jittered, which is what Draw reads, so a strip has to be rebuilt
 * before it can show. The two bolt classes do this in their constructors through BuildBolt; their
 * Update then sets either the fade or the visible window and lets Regenerate supply the flicker.
 * CThunderBall makes its bolts and sparks as separate effects with lifetimes of their own.
 */
#include "effects/runtime/lightning.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "battle/stratum/rogue_random.h"
#include "effects/runtime/billboard.h"
#include "effects/runtime/effect_random.h"
#include "effects/runtime/effect_resources.h"
#include "effects/runtime/effect_view.h"
#include "effects/runtime/screen_strip.h"
#include "olib/float_utils.h"

namespace {

namespace d3d = platform::d3d;
using d3d::Vector3;

// A quadratic piece from a through control b to c.
Vector3 Bezier(const Vector3& a, const Vector3& b, const Vector3& c, float u) {
    return a + (b - a) * (2 * u) + (a - b * 2 + c) * (u * u);
}

// The number of whole periods p in t, in its low 32 bits.
uint32_t Periods(double t, double p) {
    // The result is only compared for inequality, so losing the high bits does no harm. Flooring
    // first makes negative times round down as well.
    return static_cast<uint32_t>(float_to_i64(std::floor(t / p)));
}

uint32_t WithAlpha(uint32_t argb, uint32_t alpha) {
    return (argb & 0x00FFFFFFu) | (alpha << 24);
}

}  // namespace

// ---- the strip ----------------------------------------------------------------------------

CEffectThunder::CEffectThunder(const Vector3& start_, const Vector3& middle_, const Vector3& end_,
                               float half_width_, float jitter_, float regeneration_)
    : CEffect(5, kGroupWorld, 1, 0.0, 1),
      start(start_),
      middle(middle_),
      end(end_),
      half_width(half_width_),
      jitter(jitter_),
      regeneration(regeneration_) {}

bool CEffectThunder::Rebuild() {
    // Both point arrays hold kMaxSegments + 1 entries and the loops reach index n, so this bound
    // keeps them inside.
    segments = std::clamp(segments, 1, kMaxSegments);
    const int32_t n = segments;
    // The curve is cached by count alone. Moving start, middle or end later leaves the inner
    // points on the old curve unless built_count is changed too.
    if (built_count != n) {
        built_count = n;
        // The two pieces use controls at middle - k and middle + k, so they meet at the middle
        // point with the same tangent and show no kink. With n = 4, point 2 is exactly the middle.
        const Vector3 k = (end - start) * 0.25f;
        for (int32_t i = 0; i <= n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n);
            base_points[i] = t < 0.5f ? Bezier(start, middle - k, middle, 2 * t)
                                      : Bezier(middle, middle + k, end, 2 * t - 1);
        }
    }
    // Offsets start from base_points, not from the last jittered shape, so the bolt does not drift
    // away over many rebuilds.
    for (int32_t i = 1; i < n; ++i) {
        const Vector3 d = RandomUnitDirection();
        jittered[i] = base_points[i] + d * (EffectRandomFloat() * jitter);
    }
    jittered[0] = start;
    jittered[n] = end;
    const float slide = EffectRandomFloat();
    // Both v values move by the same amount, which keeps their difference, the texture step per
    // segment in Draw.
    uv[1] += slide;
    uv[3] += slide;
    return true;
}

void CEffectThunder::Regenerate(double dt) {
    // A period of 0 switches this off and also avoids dividing by zero. With period 0.03, a step
    // of 0.02 ending at time 0.07 goes from period 1 to 2 and rebuilds; a step across several
    // periods rebuilds once.
    if (regeneration != 0 && Periods(time - dt, regeneration) != Periods(time, regeneration)) Rebuild();
}

bool CEffectThunder::Update(double dt) {
    Regenerate(dt);
    return true;
}

void CEffectThunder::BuildBolt(float jitter_or_0, int32_t segments_or_0) {
    const float length = d3d::Vec3Length(start - middle) + d3d::Vec3Length(end - middle);
    // A zero width or an endless length has no sensible bolt: no jitter, one segment,
    // nothing drawn (the division must not reach an integer conversion).
    const float default_jitter = length * half_width / 10;
    jitter = jitter_or_0 != 0 ? jitter_or_0 : (std::isfinite(default_jitter) ? default_jitter : 0.0f);
    // Aims at segments five half widths long: length 100 with half width 2 gives 10 segments, and
    // a default jitter of 20.
    const float per_segment = length / half_width / 5;
    segments =
        segments_or_0 != 0 ? segments_or_0 : (std::isfinite(per_segment) ? float_to_i32(per_segment) : 0);
    // Taken before Rebuild clamps the count. A count of 0 therefore leaves an empty window
    // although one segment is built, and Draw trims a value above 32.
    last_drawn = segments;
    Rebuild();
}

bool CEffectThunder::Draw() {
    const int32_t n = segments;
    if (n <= 0 || built_count != n) return false;
    first_drawn = std::max(0, std::min(first_drawn, last_drawn));
    // Reached when the window lies past the last point or last_drawn is negative. The window is
    // made empty, and the strip still counts as drawn.
    if (first_drawn > std::min(n, last_drawn)) {
        last_drawn = first_drawn;
        return true;
    }
    last_drawn = std::min(last_drawn, n);
    if (last_drawn <= first_drawn || texture.missing) return true;

    SetStripTexture(texture.get());
    RenderStateGuard depth(d3d::rs::kZEnable, depth_test ? 1 : 0);
    ScreenStrip strip(jittered, n + 1);
    const float half_px = strip.pixel_scale() * half_width;
    const float dv = uv[3] - uv[1];
    float v = uv[1];
    int32_t run = 0;
    for (int32_t i = first_drawn; i <= last_drawn; ++i) {
        // A clipped point ends the current run, so no quad spans it; the next usable point starts
        // a new run at pair 0.
        if (strip.point(i).clipped) {
            strip.DrawRun(run);
            run = 0;
            continue;
        }
        const uint32_t specular = strip.Specular(i);
        // The pinch follows the window, not the whole strip, so the moving ends of a CLightningRun
        // are pointed too.
        if (tapered_ends && (i == first_drawn || i == last_drawn))
            strip.PinchedPair(i, run, end_colour, specular, (uv[0] + uv[2]) / 2, v);
        else
            strip.WidePair(i, n, run, half_px, colour, specular, uv[0], uv[2], v);
        v += dv;
        ++run;
    }
    strip.DrawRun(run);
    return true;
}

// ---- bolts -----------------------------------------------------------------------------------

CLightningVolt::CLightningVolt(const Vector3& start_, const Vector3& middle_, const Vector3& end_,
                               float half_width_, float jitter_, int32_t segments_, double life_)
    : CEffectThunder(start_, middle_, end_, half_width_, 0, 0.03f), life(life_) {
    BuildBolt(jitter_, segments_);
}

bool CLightningVolt::Update(double dt) {
    Regenerate(dt);
    if (time > life) return false;
    // Loaded on update rather than in the constructor, so a creator can assign another texture
    // first, as CThunderBall does for bolts that are not blue.
    if (!texture) LoadEffectTexture(texture, category == 6 ? "thunder_10" : "thunder_00");
    // Fades linearly: a fifth of the way through its life the bolt has alpha 0.8 * 255 = 204. The
    // life test above keeps the factor from going negative.
    const uint32_t alpha = float_to_u32((1 - time / life) * 255) & 0xFF;
    colour = WithAlpha(colour, alpha);
    end_colour = WithAlpha(end_colour, alpha);
    // The last fifth of its life the bolt keeps its shape.
    if (time / life > 0.8) regeneration = 0;
    return true;
}

CLightningRun::CLightningRun(const Vector3& start_, float tail_, const Vector3& middle_, const Vector3& end_,
                             float half_width_, float jitter_, int32_t segments_, double life_)
    : CEffectThunder(start_, middle_, end_, half_width_, 0, 0.03f), life(life_), tail(tail_) {
    BuildBolt(jitter_, segments_);
    tapered_ends = true;
}

std::shared_ptr<CLightningRun> CLightningRun::Create(const char* texture_name, const Vector3& start,
                                                     float tail, const Vector3& middle, const Vector3& end,
                                                     float half_width, float jitter, int32_t segments,
                                                     double life) {
    auto run = NewEffect<CLightningRun>(start, tail, middle, end, half_width, jitter, segments, life);
    LoadEffectTexture(run->texture, texture_name);
    return run;
}

bool CLightningRun::Update(double dt) {
    if (time > life) return false;
    // g runs from 0 to 1 + tail so that the window can leave the far end completely. With tail 0.5
    // and 20 segments, half the life gives g = 0.75 and points 5 to 15; at the end both limits are
    // 20 and nothing is drawn.
    const double g = time / life * (1 + static_cast<double>(tail));
    const int32_t n = segments;
    first_drawn = std::clamp(float_to_i32((g - tail) * n), 0, n);
    last_drawn = std::clamp(float_to_i32(g * n), 0, n);
    Regenerate(dt);
    return true;
}

// ---- the ball -----------------------------------------------------------------------------------

CThunderBall::CThunderBall(const Vector3& centre_, float size_, float width_scale_, bool blue_, double life_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, 1),
      life(life_),
      centre(centre_),
      size(size_),
      width_scale(width_scale_),
      scale(size_ / 18),
      blue(blue_) {}

std::shared_ptr<CThunderBall> CThunderBall::Create(const Vector3& centre, float size, float width_scale,
                                                   bool blue, double life) {
    return NewEffect<CThunderBall>(centre, size, width_scale, blue, life);
}

bool CThunderBall::Update(double dt) {
    constexpr double kTick = 0.015;
    // Counts the tick boundaries crossed in this step, so the bolt rate does not depend on the
    // frame rate. A step of 0.03 ending at time 0.05 goes from tick 1 to 3 and makes two bolts.
    const int64_t ticks =
        float_to_i64(std::floor(time / kTick)) - float_to_i64(std::floor((time - dt) / kTick));
    const auto bolt_limit = static_cast<uint32_t>(std::max(0, float_to_i32(life * 35)));
    for (int64_t k = 0; k < ticks; ++k) {
        const float half = (0.6f + 0.4f * EffectRandomFloat()) * scale * width_scale;
        const float jitter = (1.8f + 0.4f * EffectRandomFloat()) * scale;
        const int32_t count = 5 + quenlow::ROGUE::global_uniform_int(0, INT_MAX) % 4;
        // The reach grows with the fourth root of the time.
        const double e = std::sqrt(std::sqrt((time - dt + 0.03 * static_cast<double>(k)) / (life / 2)));
        // The constructor sets scale to size / 18, so the reach grows with the square of the size:
        // 18 for size 18, 72 for size 36.
        const Vector3 to = centre + RandomUnitDirection() * (size * scale * static_cast<float>(e));
        const Vector3 mid = (centre + to) * 0.5f;
        auto bolt = NewEffect<CLightningVolt>(centre, mid, to, half, jitter, count, 0.7);
        bolt->tapered_ends = true;
        bolt->depth_test = false;
        if (!blue) LoadEffectTexture(bolt->texture, "thunder_04");

        for (int spark = 0; sparks_on && spark < 2; ++spark) {
            const double spark_life = 0.5 + 0.3 * EffectRandomUnit();
            const float spark_size = (0.8f + 1.6f * EffectRandomFloat()) * scale;
            const float distance = (1 + 16 * EffectRandomFloat()) * scale;
            BillboardDesc desc;
            const float uv[4] = {0, 0, 1, 1};
            desc.Set(centre, spark_size, spark_size, blue ? 0xFF6464C8u : 0xFFC86432u, uv, 0);
            auto b = AddPrimitiveWithTexture("ball_02", std::make_shared<CBillboard>(spark_life, desc, 5));
            if (!b) continue;
            const Vector3 away = centre + RandomUnitDirection() * distance;
            const float target[3] = {away.x, away.y, away.z};
            const float in_end[1] = {0}, out_start[1] = {1};
            b->SetChannel(CBillboard::kPosition, TweenVec3Lerp, EaseSqrt, target, nullptr);
            b->SetChannel(CBillboard::kAlpha, TweenScalarFadeInOut, EaseRandomFlicker, in_end, out_start);
            b->depth_test = false;
        }
        // Checked after a bolt is made, so a life of 0 still throws one. With life 2 the limit is
        // 70 bolts, spent after about 1.05 s, well before the life is over.
        if (++bolts_made >= bolt_limit) return false;
    }
    return true;
}

// ---- easing curves ---------------------------------------------------------------------------

float EaseRampHalfHoldTo85(double t) {
    if (t < 0.5) return static_cast<float>(2 * t);
    // Falls from 1 at 0.85 to 0 at 1, passing 0.5 at 0.925. Nothing is clamped, so t above 1 gives
    // a negative value.
    if (t > 0.85) return static_cast<float>((1 - t) / 0.15);
    return 1.0f;
}

float EaseRampTwentiethHoldTo90(double t) {
    if (t < 0.05) return static_cast<float>(t / 0.05);
    if (t > 0.9) return static_cast<float>((1 - t) / 0.1);
    return 1.0f;
}

float EaseRiseThreeTwentieths(double t) {
    // The root makes the rise steep at first: t = 0.0375 already gives 0.5. A negative t would
    // give NaN.
    return t < 0.15 ? static_cast<float>(std::sqrt(t / 0.15)) : 1.0f;
}
