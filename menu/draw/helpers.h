// Small drawing helpers every widget uses: transforming a point by the context,
// the half-pixel offset of pre-transformed vertices, alpha scaling, and the scopes
// that set a texture filter or a blend mode and restore what they found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "menu/draw/node.h"
#include "platform/d3d/types.h"

namespace quenlow::graphic {

class draw_device_i;

// Pre-transformed vertices: position and colour (20 bytes), and with texture
// coordinates (28 bytes).
struct flat_vertex_t {
    float x, y, z, rhw;
    uint32_t color;
};
struct flat_tex_vertex_t {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};

// The point transformed by the context matrix (a plain copy for the identity).
platform::d3d::Vector2 transform_point(const draw::context_t& context, const platform::d3d::Vector2& point);

// Direct3D 9 pixel centres are integers: moves each vertex by -0.5 in x and y.
void half_pixel_offset(flat_vertex_t* vertices, std::size_t count);
void half_pixel_offset(flat_tex_vertex_t* vertices, std::size_t count);

// The colour with its alpha byte multiplied by node alpha × context alpha (truncated,
// clamped to 0..255); unchanged when the factor is exactly 1.
uint32_t scale_alpha(const draw::context_t& context, uint32_t color, double node_alpha);

// Sets sampler 0's magnification and minification filters; restores each state whose
// read succeeded.
class filter_scope_t {
public:
    explicit filter_scope_t(uint32_t filter);
    filter_scope_t(const filter_scope_t&) = delete;
    filter_scope_t& operator=(const filter_scope_t&) = delete;
    ~filter_scope_t();

private:
    draw_device_i* device_;
    uint32_t mag_ = 0, min_ = 0;
    bool mag_ok_ = false, min_ok_ = false;
};

// Captures SRCBLEND, DESTBLEND and BLENDOP and, when that succeeded, sets the
// predefined blend mode; restores the captured triple at the end.
class blend_scope_t {
public:
    explicit blend_scope_t(int32_t mode);
    blend_scope_t(const blend_scope_t&) = delete;
    blend_scope_t& operator=(const blend_scope_t&) = delete;
    ~blend_scope_t();

private:
    draw_device_i* device_;
    uint32_t saved_[3] = {};
    bool captured_ = false;
};

// The predefined blend triples (source factor, destination factor, operation) by mode.
struct blend_triple_t {
    uint32_t src, dest, op;
};
// Null for a mode outside 0..6.
const blend_triple_t* blend_preset(int32_t mode);

}  // namespace quenlow::graphic
