// What a puppet needs of the scene it is drawn in: the render-node interface of the
// scene's render list (a draw each frame, then one call per special pass, sorted by a
// depth key), and the scene service through which a puppet joins the step and render
// lists and hands its shadows to the scene's shadow batch.
//
// The 3D layer owns the real render list; `render::list_t` is the list as the puppets
// need it, usable by any scene (and by tests) that draws puppets itself.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/advancer.h"

namespace quenlow::core::ROUND_SHADOW {
class shadow_t;
}
namespace quenlow::articulated {
struct ViewSnapshot;
}

namespace quenlow::render {

// What a node draws with: the frame's view (null: nodes take it from the device).
struct draw_context_t {
    const articulated::ViewSnapshot* view = nullptr;
};

// A special pass: 1 main, 3 and 6 the fog-free sprite modes, 5 the late pass.
struct pass_t {
    int32_t kind = 1;
    bool force_main = false;  // articulated parts draw their main draw in pass 1 anyway
};

class node_t {
public:
    virtual ~node_t() = default;
    virtual void draw(const draw_context_t& context) = 0;
    virtual void draw_pass(const pass_t& pass) = 0;

    float depth_key = 1.0f;  // projected depth; larger is farther
    // Lies on the floor (an item, a trap): at the same depth it is drawn before the
    // figures standing there, so that they are never hidden by what lies at their feet.
    bool on_floor = false;
};

// Nodes drawn farthest first, floor nodes before others at the same depth, re-sorted
// only when a depth key changed (the resort counter moved). The list refers to them weakly: a node lives
// while its owner holds it.
class list_t {
public:
    void add(const std::shared_ptr<node_t>& node);
    void count_resort() { ++resort_; }
    // Draws every node, then runs each pass kind in `passes` over every node.
    void draw(const draw_context_t& context, const std::vector<int32_t>& passes = {});
    size_t size() const { return nodes_.size(); }

private:
    std::vector<std::weak_ptr<node_t>> nodes_;
    uint32_t resort_ = 0;
    uint32_t sorted_at_ = 0xFFFFFFFFu;
};

}  // namespace quenlow::render

namespace quenlow::puppet {

// The scene a puppet lives in. The scene's lists refer to their nodes weakly, so a
// puppet lives while its owner's handle does and leaves the lists when it goes.
class scene_i {
public:
    virtual ~scene_i() = default;
    virtual void add_step(const std::shared_ptr<advancer::node_t>& node) = 0;
    virtual void add_render(const std::shared_ptr<render::node_t>& node) = 0;
    // Counts one change of a depth key, so that the render list re-sorts.
    virtual void count_resort() = 0;
    // Registers the scene's shadow batch (drawn once per frame, then emptied).
    virtual void add_shadow_batch(const std::shared_ptr<core::ROUND_SHADOW::shadow_t>& batch) = 0;
};

}  // namespace quenlow::puppet
