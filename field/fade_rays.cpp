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

}  // namespace quenlow::field
