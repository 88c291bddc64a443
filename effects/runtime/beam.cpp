/*
 * Keeps a trail of ageing points and draws it as a ribbon, with child glows at its head. AddPoint
 * and MoveHead fill parallel arrays of ages, positions and texture coordinates, oldest point first
 * and `last` the newest. Update ages and scrolls them and steps the children; Draw builds the
 * strip from them. The beam's `time` also drives the children and the early fade, so it has to
 * advance along with Update.
 */
#include "effects/runtime/beam.h"

#include <algorithm>
#include <cstring>

#include "effects/runtime/effect_device.h"
#include "effects/runtime/effect_view.h"
#include "effects/runtime/screen_strip.h"
#include "olib/float_utils.h"

namespace d3d = platform::d3d;

CEffectBeam::CEffectBeam(uint32_t colour_, bool fade_by_alpha_, double fade_time_, float half_width_,
                         float scroll_speed_)
    : CEffect(5, kGroupWorld, 1, 0.0, 1),
      colour(colour_),
      half_width(half_width_),
      fade_time(fade_time_),
      scroll_speed(scroll_speed_),
      fade_by_alpha(fade_by_alpha_) {}

CEffectBeam::~CEffectBeam() = default;

// Continues from the previous point's v, scrolling included, so the pattern joins without a jump.
// With half_width 0.5 and u from 0 to 1, a point 3 units on gets v + 3. Needs i of at least 1.
float CEffectBeam::VAfter(int32_t i) const {
    return v[i - 1] + d3d::Vec3Length(points[i] - points[i - 1]) * (u1 - u0) / (2 * half_width);
}

void CEffectBeam::AddPoint(const d3d::Vector3& p) {
    // A full trail shifts down by one and `last` stays at 128; the kept points carry their v
    // along, so their texture does not slide.
    if (last == kMaxPoints - 1) {
        std::memmove(ages, ages + 1, sizeof(double) * (kMaxPoints - 1));
        std::memmove(points, points + 1, sizeof(d3d::Vector3) * (kMaxPoints - 1));
        std::memmove(v, v + 1, sizeof(float) * (kMaxPoints - 1));
    } else {
        ++last;
        if (last == 0) {
            spent_points = false;
            ages[0] = 0;
            points[0] = p;
            v[0] = 0;
            return;
        }
    }
    ages[last] = 0;
    points[last] = p;
    v[last] = VAfter(last);
}

void CEffectBeam::MoveHead(const d3d::Vector3& p) {
    if (last < 0) return;
    points[last] = p;
    if (last > 0) v[last] = VAfter(last);
}

void CEffectBeam::AddChild(std::unique_ptr<CBillboard> child) {
    children.push_back(std::move(child));
}

bool CEffectBeam::Update(double dt) {
    if (last >= 0) {
        // Counted before this step's ageing, so a point that crosses fade_time now counts as
        // expired on the next step.
        int32_t expired = 0;
        for (int32_t i = 0; i <= last; ++i) {
            if (ages[i] >= fade_time) {
                ++expired;
                continue;
            }
            ages[i] += dt;
            v[i] += static_cast<float>(scroll_speed * dt);
        }
        spent_points = expired == last + 1;
    }
    size_t ended_before = 0;
    for (auto& child : children) {
        if (!child) {
            ++ended_before;
            continue;
        }
        // Children run on the beam's clock, not one of their own.
        child->time = time;
        if (!child->Update(dt)) child.reset();
    }
    if (!children.empty() && ended_before == children.size()) children.clear();
    return !spent();
}

uint32_t CEffectBeam::PointColour(int32_t i) const {
    if (!fade_by_alpha) return colour;
    double a;
    // In a young beam the alpha rises from the tail; both formulas agree when time reaches
    // fade_time. With fade_time 2 in an older beam, ages 0.5 and 1.5 give full and half alpha,
    // because a is doubled and capped at 1.
    if (time < fade_time)
        a = (time - ages[i]) / fade_time;
    else
        a = ages[i] < fade_time ? 1 - ages[i] / fade_time : 0;
    const uint32_t alpha = float_to_u32(static_cast<double>(colour >> 24) * std::min(1.0, 2 * a)) & 0xFF;
    return (colour & 0x00FFFFFFu) | (alpha << 24);
}

bool CEffectBeam::Draw() {
    if (last < 0) return true;
    if (last > 0 && !texture.missing) {
        SetStripTexture(texture.get());
        // The whole ribbon, every run of it, keeps the beam's own depth test.
        RenderStateGuard depth(d3d::rs::kZEnable, depth_test ? 1 : 0);
        ScreenStrip strip(points, last + 1);
        const float half_px = strip.pixel_scale() * half_width;
        int32_t run = 0;
        for (int32_t i = 0; i <= last; ++i) {
            // A clipped point ends the run and the next usable one starts again at pair 0, so no
            // ribbon spans the gap.
            if (strip.point(i).clipped) {
                strip.DrawRun(run);
                run = 0;
                continue;
            }
            const float narrowing =
                fade_by_alpha ? 1.0f : static_cast<float>(std::max(0.0, 1 - ages[i] / fade_time));
            strip.WidePair(i, last, run, half_px * narrowing, PointColour(i), strip.Specular(i), u0, u1,
                           v[i]);
            ++run;
        }
        strip.DrawRun(run);
    }
    DrawChildren();
    return true;
}

void CEffectBeam::DrawChildren() {
    RenderStateGuard depth(d3d::rs::kZEnable, depth_test ? 1 : 0);
    const d3d::Vector3& head = points[last];
    for (auto& child : children) {
        if (!child) continue;
        child->current.position[0] = head.x;
        child->current.position[1] = head.y;
        child->current.position[2] = head.z;
        child->DrawImmediate();
        TextureStageStateGuard bright(d3d::tss::kColorOp, d3d::top::kModulate4x);
        const float saved[2] = {child->current.size[0], child->current.size[1]};
        child->current.size[0] *= 0.75f;
        child->current.size[1] *= 0.75f;
        child->DrawImmediate();
        // Without this the child would shrink by another quarter on each draw, unless its size
        // channel rewrote it.
        child->current.size[0] = saved[0];
        child->current.size[1] = saved[1];
    }
}
