// Drawable nodes and the context they are drawn with.
//
// Everything a scene, panel or menu draws is a `node_t` owned by shared pointers of
// whoever made it; containers refer to nodes weakly, so a node leaves the picture by
// being released. Each frame a scene core runs two passes over its draw container
// with a default context: `prepare` (rebuild cached geometry), then `draw` (issue
// device calls). Lower priorities draw first, so higher priorities appear on top;
// within one priority the node with the larger depth draws first.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/d3d/math.h"

namespace quenlow::draw {

using priority_id = int32_t;
using matrix_ptr = std::shared_ptr<const platform::d3d::Matrix>;

// Advanced whenever any node's priority or depth changes and whenever a node is added
// to any draw list; lists re-sort at their next draw pass when it moved.
inline uint32_t order_stamp = 0;

// Blend modes: indexes into the graphics layer's table of predefined blend triples
// (modes 0 and 1 are the same ordinary alpha blending; -1 inherits).
enum blend_mode : int32_t {
    blend_inherit = -1,
    blend_default = 0,
    blend_alpha = 1,
    blend_add = 2,
    blend_darken = 3,
    blend_invert = 4,
    blend_multiply = 5,
    blend_subtract = 6,
};

// Built on the stack by each group and passed down by const reference.
struct context_t {
    matrix_ptr matrix;          // node space to screen pixels; the shared identity means none
    int32_t parent_filter = 0;  // texture filter of the enclosing group (0 at the root)
    int32_t filter = 1;         // texture filter in force here (1 point, 2 linear)
    int32_t parent_blend = -1;  // blend mode of the enclosing group (-1 at the root)
    int32_t blend = 1;          // blend mode in force here
    bool point = true;          // filter <= 1: widgets snap their screen vertices to pixels
    double alpha = 1.0;         // accumulated opacity
};

class node_t {
public:
    explicit node_t(priority_id priority = 0, float depth = 0.0f) : priority_(priority), depth_(depth) {}
    node_t(const node_t&) = delete;
    node_t& operator=(const node_t&) = delete;
    virtual ~node_t() = default;

    virtual void prepare(const context_t&) {}
    virtual void draw(const context_t& context) = 0;

    // Stores both keys and advances the order stamp when either changed.
    node_t& set_priority(priority_id priority, float depth) {
        if (priority != priority_ || depth != depth_) {
            priority_ = priority;
            depth_ = depth;
            ++order_stamp;
        }
        return *this;
    }
    priority_id priority() const { return priority_; }
    float depth() const { return depth_; }

private:
    priority_id priority_;
    float depth_;
};

// The shared identity: one static matrix that stands for "no transform", recognised
// by pointer. Never written.
const matrix_ptr& identity_matrix();

}  // namespace quenlow::draw
