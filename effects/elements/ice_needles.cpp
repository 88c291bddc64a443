/*
 * Grows ice crystals in clusters and keeps, beside them, areas whose screen rectangles stand for
 * the hit zone. Each Update first ages the areas it already holds and then adds what has fallen
 * due, so a new area takes its first step on the next call. Crystals are handed off when made and
 * carry the shatter hook with them, which needs nothing from the effect. A finished area leaves a
 * null slot in its vector; stepping, rectangle gathering and the column's build-once test all
 * count on that.
 */
#include "effects/elements/ice_needles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "effects/basic/spawn_pieces.h"
#include "effects/elements/aura_particles.h"
#include "effects/elements/element_pieces.h"
#include "effects/elements/ice_crystals.h"
#include "effects/runtime/effect_sound.h"
#include "effects/runtime/lightning.h"
#include "olib/float_utils.h"

using namespace spawn;
using elements::kTwoPi;
using elements::r;

// The argument is a fraction of a life: a needle living 0.8 s is full grown after 0.16 s, and at
// 0.05 it already has √0.25, half its size.
float EaseRiseFifth(double t) {
    return t < 0.2 ? static_cast<float>(std::sqrt(t / 0.2)) : 1.0f;
}

float EaseRiseTwoFifths(double t) {
    return t < 0.4 ? static_cast<float>(std::sqrt(t / 0.4)) : 1.0f;
}

bool IceNeedleShatterHook(CEffectModel& model, int32_t c) {
    ShatterCrystalMesh(model);
    if (c <= 0) return false;
    SpawnShatterStreaks(model, c, true);
    const Vec3 from{model.position[0], model.position[1], model.position[2]};
    const float cf = static_cast<float>(c);
    // Climb of each shard against 1 outward. With c = 1 and a draw of 0.5 the reach is 1, so two
    // shards climb 2 and two climb 1.
    static constexpr float kRise[4] = {2, 2, 1, 1};
    for (const float h : kRise) {
        const float a = (0.1f - 0.06f * r()) * cf;
        const double life = 0.4 + 0.1 * EffectRandomUnit();
        BillboardDesc desc = Desc(from, a, a, 0xC86464C8u);
        desc.rotation = r() * kTwoPi;
        auto shard = AddBillboard("ice_01", life, desc, 5);
        if (!shard) continue;
        const float b = r() * kTwoPi;
        const float reach = (0.7f + 0.6f * r()) * cf;
        PositionTo(*shard, from + Vec3{std::cos(b), h, std::sin(b)} * reach, EaseSqrt);
        Fade(*shard, 0.1f, 0.7f);
        shard->depth_test = false;
        // A random start up to 0.15 s late keeps the four from leaving together.
        shard->time = -0.15 * EffectRandomUnit();
    }
    return false;
}

namespace {

void StepHitAreas(std::vector<std::unique_ptr<CBillboard>>& areas, double dt) {
    for (auto& area : areas)
        if (area && !elements::AdvanceTracker(*area, dt)) area.reset();
}

void AppendRects(const std::vector<std::unique_ptr<CBillboard>>& areas, std::vector<ScreenRect>& rects) {
    for (const auto& area : areas) {
        if (!area) continue;
        ScreenRect rect;
        area->GetScreenRect(&rect);
        rects.push_back(rect);
    }
}

}  // namespace

namespace efEffect {

// The count is held to at least 1 because SpawnCluster divides by it. lean_axis is (dx, 3, 0)
// normalised: dx = 1 gives about (0.32, 0.95, 0).
CIceNeedle::CIceNeedle(const Vec3& position_, int32_t count, bool register_now, double start_time, float dx_,
                       float size_)
    : CEffect(5, kGroupWorld, 1, start_time, register_now ? 5 : 0),
      position(position_),
      dx(dx_),
      size(size_),
      cluster_count(count < 1 ? 1 : count) {
    for (const char* name : {"ice_00", "cross_00", "wind_00"}) holder.PreloadTexture(name);
    platform::d3d::Vec3Normalize(&lean_axis, Vec3{dx, 3, 0});
}

void CIceNeedle::SpawnCluster(int32_t k) {
    const double t = time;
    const float n = static_cast<float>(cluster_count);
    // Widths grow along the row and the last cluster has exactly `size`: for three clusters, k =
    // 0, 1, 2 gives 4/6, 5/6 and 6/6 of it.
    const float w = size * (n + static_cast<float>(k) + 1) / (2 * n);
    // The gaps widen with w; a dx of 0 puts every cluster on one spot.
    const float x = position.x + 1.5f * dx * w * static_cast<float>(k);
    const Vec3 p{x, position.y + 0.3f, position.z};
    // The age the cluster would have had it started right on its step: t = 0.40 and k = 2 gives
    // 0.04. Area and crystals both take it, so they grow in step however late the frame came.
    const double t0 = t - step_interval * k;

    BillboardDesc desc = Desc(dx != 0 ? Vec3{x + 0.8f * dx * w, p.y, p.z} : p, w, 0, 0xFFFFFFFFu);
    desc.pivot[1] = 1;
    auto area = elements::MakeTracker(needle_life, desc, 5);
    SizeTo(*area, (dx != 0 ? 2.1f : 1.5f) * w, 3.45f * w, EaseRiseFifth);
    area->time = t0;
    hit_areas.push_back(std::move(area));

    const float h = 3 * w;
    struct Needle {
        float x_factor, length;
    };
    const Needle needles[5] = {{0, 2.3f * h}, {-1, 1.5f * h}, {1, 1.5f * h}, {-2, h}, {2, h}};
    // Turns the fan by -0.3·dx radians in the x-y plane, which tips it towards +x for a positive
    // dx. With dx 0 all five axes come out as (0, 1, 0).
    const float theta = -0.3f * dx;
    const float cs = std::cos(theta), sn = std::sin(theta);
    for (const Needle& needle : needles) {
        const float ax = needle.x_factor * lean_axis.x, ay = lean_axis.y;
        const Vec3 axis{ax * cs - ay * sn, ax * sn + ay * cs, 0};
        IceCrystalSpec spec;
        spec.position = p;
        spec.width = w;
        spec.length = needle.length;
        spec.life = needle_life;
        // Points at a variable of this loop pass, so the address is good only until the pass ends.
        spec.axis = &axis;
        // A narrow crystal breaks without debris: w = 0.4 gives floor(0.8) = 0, which the hook
        // answers with no streaks or shards; w = 1.2 gives 2.
        spec.shatter_radius = static_cast<int32_t>(static_cast<uint32_t>(float_to_i64(std::floor(2 * w))));
        spec.scale_ease = EaseRiseFifth;
        spec.end = IceNeedleShatterHook;
        if (auto crystal = MakeIceCrystal(spec)) crystal->time = t0;
    }
    for (const uint32_t colour : {0xA0643296u, 0xA06464C8u}) {
        auto glow = AddBillboard("ball_02", needle_life, Desc(p, 1.4f * w, 1.4f * w, colour), 5);
        if (!glow) continue;
        Fade(*glow, 0.1f, 0.9f);
        glow->depth_test = false;
    }
    // One draw sizes both swirls, so they keep their proportion to each other.
    const float g = (0.8f + 0.4f * r()) * 2.8f * w;
    SpawnWindSwirl(p, 0xB4FFFFFFu, needle_life, 0.4f * g, g, 2);
    SpawnWindSwirl(p, 0xB4FFFFFFu, needle_life, 0.2f * g, 0.7f * g, 2);
    PlayEffectSE("ef051", 100, 0);
}

bool CIceNeedle::Update(double dt) {
    StepHitAreas(hit_areas, dt);
    const double t = time;
    if (clusters_spawned < cluster_count) {
        int64_t steps = DueCount(t, dt, step_interval);
        // The first cluster does not wait for a step to fall due.
        if (clusters_spawned == 0 && steps == 0) steps = 1;
        for (int64_t i = 0; i < steps && clusters_spawned < cluster_count; ++i)
            SpawnCluster(clusters_spawned++);
    }
    // Asked every frame from 0.8 s on: the repeat guard lets it start again and again.
    if (t >= needle_life) PlayEffectSE("ef095", 100, 0);
    // Runs until the last cluster's life is over: three clusters give 0.8 + 2 × 0.18 = 1.16 s.
    return t < needle_life + (cluster_count - 1) * step_interval;
}

void CIceNeedle::AppendScreenRects(std::vector<ScreenRect>& rects) {
    AppendRects(hit_areas, rects);
}

CIceSpecial::CIceSpecial(const Vec3& top_, float height_, float width_unit_, double start_time)
    : CEffect(5, kGroupWorld, 1, start_time, 0), top(top_), height(height_), width_unit(width_unit_) {}

bool CIceSpecial::Update(double dt) {
    StepHitAreas(hit_areas, dt);
    // Works as a build-once flag. The slot stays after its area is reset, so the vector is never
    // empty again; erasing finished slots would let a second area be built.
    if (hit_areas.empty()) {
        BillboardDesc desc = Desc(top + Vec3{0, 0.3f, 0}, 1.5f * width_unit, 0, 0xFFFFFFFFu);
        // The sign is opposite to the needle clusters' because this area hangs from the column's
        // top instead of standing on its foot.
        desc.pivot[1] = -1;
        auto area = elements::MakeTracker(life, desc, 5);
        SizeTo(*area, 3 * width_unit, height / 2, EaseRiseTwoFifths);
        hit_areas.push_back(std::move(area));
    }
    return time < life;
}

void CIceSpecial::AppendScreenRects(std::vector<ScreenRect>& rects) {
    AppendRects(hit_areas, rects);
}

}  // namespace efEffect

std::shared_ptr<efEffect::CIceNeedle> LaunchIceNeedle(const EffectRequest& request) {
    const int64_t c = float_to_i32(request.param1);
    // Negated in 64 bits, since -INT32_MIN does not fit an int32_t, then held to INT32_MAX. A
    // param1 of -3.7 gives c = -3: three clusters and a dx of -angle().
    const auto count = static_cast<int32_t>(std::min<int64_t>(c < 0 ? -c : c, INT32_MAX));
    const float dx = c < 0 ? -request.angle() : request.angle();
    return NewEffect<efEffect::CIceNeedle>(request.position, count, false, request.time, dx, request.power);
}

std::shared_ptr<efEffect::CIceSpecial> LaunchIceSpecial(const EffectRequest& request) {
    const Vec3 p = request.position;
    const float s = request.power;
    const float s1 = 1.5f * s, s2 = 2.25f * s;
    for (int i = 0; i < 6; ++i) {
        // For s = 1 the rows stand 30, 24, 18, 12, 6 and 0 above the position.
        const float y = p.y + static_cast<float>(5 - i) / 5 * 30 * s;
        struct Cluster {
            float x, dx, size;
        };
        const Cluster clusters[3] = {{p.x + s2, 1, s1}, {p.x - s2, -1, s1}, {p.x, 0, s2}};
        for (const Cluster& c : clusters) {
            auto needle = NewEffect<efEffect::CIceNeedle>(Vec3{c.x, y, p.z}, 1, true, 0.0, c.dx, c.size);
            // Each lower row starts 0.04 s later, the last at -0.2, so its 0.8 s life is over by
            // 1.0 s, within the carrier's 1.2 s.
            needle->time = -0.04 * i;
        }
    }
    return NewEffect<efEffect::CIceSpecial>(Vec3{p.x, p.y + 52.5f * s, p.z}, 52.5f * s, s2, request.time);
}
