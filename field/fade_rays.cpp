#include "field/fade_rays.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quenlow::field {

namespace d3d = platform::d3d;

fade_world_box_t FadeWorldBox(const d3d::Matrix& world, const float box_min[3], const float box_max[3]) {
    fade_world_box_t box;
    const auto& w = world.m;
    if (w[0][3] != 0 || w[1][3] != 0 || w[2][3] != 0 || w[3][3] != 1) return box;
    // Single precision throughout: a floor asks this of every piece every frame, and
    // the margins below are far above its rounding.
    float stretch2 = 0;  // the linear part's Frobenius norm, squared: no direction grows more
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) stretch2 += w[r][k] * w[r][k];
    const float det = w[0][0] * (w[1][1] * w[2][2] - w[1][2] * w[2][1]) -
                      w[0][1] * (w[1][0] * w[2][2] - w[1][2] * w[2][0]) +
                      w[0][2] * (w[1][0] * w[2][1] - w[1][1] * w[2][0]);
    // A well-conditioned matrix only: the mesh-space test's rounding then stays far
    // inside the margin below.
    if (!std::isfinite(stretch2) || !(det * det > 1e-6f * stretch2 * stretch2 * stretch2)) return box;
    // The box in world space lies inside this axis-aligned one.
    const float half[3] = {(box_max[0] - box_min[0]) * 0.5f, (box_max[1] - box_min[1]) * 0.5f,
                           (box_max[2] - box_min[2]) * 0.5f};
    const float mid[3] = {(box_max[0] + box_min[0]) * 0.5f, (box_max[1] + box_min[1]) * 0.5f,
                          (box_max[2] + box_min[2]) * 0.5f};
    for (int k = 0; k < 3; ++k) {
        box.centre[k] = mid[0] * w[0][k] + mid[1] * w[1][k] + mid[2] * w[2][k] + w[3][k];
        box.extent[k] =
            half[0] * std::fabs(w[0][k]) + half[1] * std::fabs(w[1][k]) + half[2] * std::fabs(w[2][k]);
        box.scale = std::max({box.scale, box.extent[k], std::fabs(box.centre[k])});
    }
    box.usable = true;
    return box;
}

fade_ray_t FadeRay(const d3d::Vector3& from, const d3d::Vector3& to) {
    fade_ray_t ray;
    const float o[3] = {from.x, from.y, from.z}, d[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
    for (int k = 0; k < 3; ++k) {
        ray.origin[k] = o[k];
        ray.direction[k] = d[k];
        ray.inverse[k] = d[k] == 0 ? 0 : 1 / d[k];
        ray.scale = std::max(ray.scale, std::fabs(o[k]));
    }
    return ray;
}

bool RayClearOfWorldBox(const fade_ray_t& ray, const fade_world_box_t& box) {
    if (!box.usable) return false;
    const float scale = std::max(box.scale, ray.scale);
    float t_lower = 0, t_upper = std::numeric_limits<float>::infinity();
    for (int k = 0; k < 3; ++k) {
        const float margin = box.extent[k] * 1e-3f + scale * 1e-4f;
        const float lo = box.centre[k] - box.extent[k] - margin, hi = box.centre[k] + box.extent[k] + margin;
        const float o = ray.origin[k];
        if (ray.direction[k] == 0) {
            if (o < lo || o > hi) return true;
            continue;
        }
        float t0 = (lo - o) * ray.inverse[k], t1 = (hi - o) * ray.inverse[k];
        if (t0 > t1) std::swap(t0, t1);
        t_lower = std::max(t_lower, t0);
        t_upper = std::min(t_upper, t1);
        if (!(t_lower <= t_upper)) return true;
    }
    return false;
}

void fade_box_columns_t::push_back(const fade_world_box_t& box) {
    for (int k = 0; k < 3; ++k) {
        centre[k].push_back(0);
        extent[k].push_back(0);
        reach_lo[k].push_back(0);
        reach_hi[k].push_back(0);
    }
    scale.push_back(0);
    usable.push_back(0);
    set(size() - 1, box);
}

void fade_box_columns_t::set(size_t i, const fade_world_box_t& box) {
    for (int k = 0; k < 3; ++k) {
        centre[k][i] = box.centre[k];
        extent[k][i] = box.extent[k];
    }
    scale[i] = box.scale;
    usable[i] = box.usable;
    for (int k = 0; k < 3; ++k) {
        // The quick test's margin, but for the ray's own part of it (added to the ray's
        // side by the pass).
        const float reach = box.extent[k] + box.extent[k] * 1e-3f + box.scale * 1e-4f;
        reach_lo[k][i] = box.centre[k] - reach;
        reach_hi[k][i] = box.centre[k] + reach;
    }
    bool finite = true;
    for (int k = 0; k < 3; ++k)
        finite = finite && std::isfinite(reach_lo[k][i]) && std::isfinite(reach_hi[k][i]);
    if (!box.usable) return;
    if (!finite) {
        unbounded = true;
        return;
    }
    for (int k = 0; k < 3; ++k) {
        space_lo[k] = space_known ? std::min(space_lo[k], reach_lo[k][i]) : reach_lo[k][i];
        space_hi[k] = space_known ? std::max(space_hi[k], reach_hi[k][i]) : reach_hi[k][i];
    }
    space_known = true;
}

fade_world_box_t fade_box_columns_t::get(size_t i) const {
    fade_world_box_t box;
    for (int k = 0; k < 3; ++k) {
        box.centre[k] = centre[k][i];
        box.extent[k] = extent[k][i];
    }
    box.scale = scale[i];
    box.usable = usable[i] != 0;
    return box;
}

namespace {

// Whether the quick test could find the ray meeting a box whose reach is [lo, hi]: the
// box's reach against the ray's part inside the boxes' space, both widened by far more
// than the rounding of either test. Only a box that may be met is tested.
struct ray_part_t {
    bool everywhere = false;  // the part could not be bounded: every box is tested
    bool nowhere = false;     // the ray passes clear of the whole space
    float lo[3] = {}, hi[3] = {};
};

ray_part_t ray_part(const fade_ray_t& ray, const fade_box_columns_t& boxes) {
    ray_part_t part;
    float size = std::max(1.0f, ray.scale);
    for (int k = 0; k < 3; ++k)
        size = std::max({size, std::fabs(boxes.space_lo[k]), std::fabs(boxes.space_hi[k])});
    if (!boxes.space_known || boxes.unbounded || !std::isfinite(size) || size > 1e30f) {
        part.everywhere = true;
        return part;
    }
    // The ray's share of the margins, and room for rounding far above either test's.
    const float widen = ray.scale * 1e-4f + size * 1e-4f + 1e-6f;
    float t_lower = 0, t_upper = std::numeric_limits<float>::infinity();
    for (int k = 0; k < 3; ++k) {
        const float lo = boxes.space_lo[k] - widen, hi = boxes.space_hi[k] + widen, o = ray.origin[k];
        if (ray.direction[k] == 0 || !std::isfinite(ray.inverse[k])) {
            if (ray.direction[k] == 0 && (o < lo || o > hi)) {
                part.nowhere = true;
                return part;
            }
            if (ray.direction[k] != 0) {
                part.everywhere = true;
                return part;
            }
            continue;
        }
        float t0 = (lo - o) * ray.inverse[k], t1 = (hi - o) * ray.inverse[k];
        if (t0 > t1) std::swap(t0, t1);
        t_lower = std::max(t_lower, t0);
        t_upper = std::min(t_upper, t1);
    }
    if (!(t_lower <= t_upper)) {
        part.nowhere = true;
        return part;
    }
    for (int k = 0; k < 3; ++k) {
        const float o = ray.origin[k], d = ray.direction[k];
        // A ray along every axis is a point; otherwise some axis bounds the part.
        const float a = d == 0 ? o : o + d * t_lower;
        const float b = d == 0 ? o : o + d * (std::isfinite(t_upper) ? t_upper : t_lower);
        if (!std::isfinite(a) || !std::isfinite(b)) {
            part.everywhere = true;
            return part;
        }
        part.lo[k] = std::min(a, b) - widen;
        part.hi[k] = std::max(a, b) + widen;
    }
    return part;
}

}  // namespace

void RayClearOfWorldBoxes(const fade_ray_t& ray, const fade_box_columns_t& boxes, uint8_t* clear) {
    const size_t n = boxes.size();
    const ray_part_t part = ray_part(ray, boxes);
    if (part.everywhere) {
        for (size_t i = 0; i < n; ++i) clear[i] = RayClearOfWorldBox(ray, boxes.get(i));
        return;
    }
    if (part.nowhere) {
        // Outside the space of every usable box by far more than any margin.
        for (size_t i = 0; i < n; ++i) clear[i] = boxes.usable[i];
        return;
    }
    // 1 where the box's reach misses the ray's part (a usable box only); the columns
    // are read through plain pointers, which the answers' bytes cannot alias.
    const float *__restrict lo0 = boxes.reach_lo[0].data(), *__restrict lo1 = boxes.reach_lo[1].data(),
                            *__restrict lo2 = boxes.reach_lo[2].data();
    const float *__restrict hi0 = boxes.reach_hi[0].data(), *__restrict hi1 = boxes.reach_hi[1].data(),
                            *__restrict hi2 = boxes.reach_hi[2].data();
    const uint8_t* __restrict usable = boxes.usable.data();
    uint8_t* __restrict out = clear;
    const float from0 = part.lo[0], from1 = part.lo[1], from2 = part.lo[2];
    const float to0 = part.hi[0], to1 = part.hi[1], to2 = part.hi[2];
    for (size_t i = 0; i < n; ++i) {
        const bool apart = (hi0[i] < from0) | (lo0[i] > to0) | (hi1[i] < from1) | (lo1[i] > to1) |
                           (hi2[i] < from2) | (lo2[i] > to2);
        out[i] = usable[i] & static_cast<uint8_t>(apart);
    }
    for (size_t i = 0; i < n; ++i)
        if (!out[i] && usable[i]) out[i] = RayClearOfWorldBox(ray, boxes.get(i));
}

}  // namespace quenlow::field
