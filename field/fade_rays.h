// The wall fade's quick test, in two halves for a box asked of many rays: the box of a
// mesh placed in the world by its matrix (found once while the box and its place stay
// put), then a ray against it. Also the fade's rays as they stand, with a number that
// says whether any of them moved. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d/math.h"

namespace quenlow::field {

// A box placed in the world: the axis-aligned box that holds it.
struct fade_world_box_t {
    bool usable = false;  // an affine, well-conditioned matrix: otherwise no ray is clear of it
    float centre[3] = {}, extent[3] = {};
    float scale = 1;  // the largest of 1, the extents and the centre's coordinates
};
fade_world_box_t FadeWorldBox(const platform::d3d::Matrix& world, const float box_min[3],
                              const float box_max[3]);
// A half-line from `from` through `to`, made ready for many boxes.
struct fade_ray_t {
    float origin[3] = {}, direction[3] = {}, inverse[3] = {};
    float scale = 0;  // the largest of the origin's coordinates, in magnitude
};
fade_ray_t FadeRay(const platform::d3d::Vector3& from, const platform::d3d::Vector3& to);
// True when the ray passes clear of the box by a margin far above rounding, so that
// the test in the mesh's own space would find no hit.
bool RayClearOfWorldBox(const fade_ray_t& ray, const fade_world_box_t& box);

// Many boxes placed in the world, column by column, for one ray asked of all of them
// in one pass: each box also as the reach of the quick test's margins around it, and
// the space all of them take, so that the pass finds the few boxes near the ray's part
// inside that space (one comparison per axis each, no branch) and tests only those.
struct fade_box_columns_t {
    std::vector<float> centre[3], extent[3], scale;
    std::vector<uint8_t> usable;
    std::vector<float> reach_lo[3], reach_hi[3];
    // Around every usable box's reach (it only grows: a box that went may still be inside).
    float space_lo[3] = {}, space_hi[3] = {};
    bool space_known = false;
    bool unbounded = false;  // a usable box reaches past what a float holds
    size_t size() const { return scale.size(); }
    void push_back(const fade_world_box_t& box);
    void set(size_t i, const fade_world_box_t& box);
    fade_world_box_t get(size_t i) const;
};
// clear[i]: whether the ray passes clear of box i, as RayClearOfWorldBox answers it.
void RayClearOfWorldBoxes(const fade_ray_t& ray, const fade_box_columns_t& boxes, uint8_t* clear);

// The fade's rays: their starts (the focus first, then the figures), the eye, a number
// that changes whenever one of them does (0 without a camera), and for each ray an id
// that changes only when that ray does, so an answer found for a figure that stood
// still is kept while another moves.
struct fade_rays_t {
    uint64_t generation = 0;
    platform::d3d::Vector3 eye{};
    std::vector<platform::d3d::Vector3> starts;
    std::vector<fade_ray_t> rays;  // from each start through the eye
    std::vector<uint64_t> ids;     // never 0
};

}  // namespace quenlow::field
