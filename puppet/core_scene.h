// Puppets in a scene core: the scene service over a core_t. Steps go to the core's
// per-frame list, drawing to a render list (both refer to puppets weakly) that the
// core's 3D layer draws as one of its rendered layers (the main pass and the special
// passes in order), and the shadow batch to the 3D layer's shadow pass.
//
// Make it with `core_scene_t::attach(core, layer)` and keep the handle for as long as
// the scene shows puppets. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/has_3d.h"
#include "puppet/render_node.h"

namespace quenlow::core {
class core_t;
}

namespace quenlow::puppet {

class core_scene_t : public scene_i,
                     public core::rendered_t,
                     public std::enable_shared_from_this<core_scene_t> {
public:
    // The passes run after the main draw of every puppet.
    static constexpr int32_t kPasses[4] = {1, 3, 5, 6};

    // A scene on the core; drawn in `layer` of the core's 3D layer when it has one.
    static std::shared_ptr<core_scene_t> attach(core::core_t& core, int32_t layer = 1);

    void add_step(const std::shared_ptr<advancer::node_t>& node) override;
    void add_render(const std::shared_ptr<render::node_t>& node) override { list_.add(node); }
    void count_resort() override { list_.count_resort(); }
    void add_shadow_batch(const std::shared_ptr<core::ROUND_SHADOW::shadow_t>& batch) override;
    void render() override;

    render::list_t& list() { return list_; }

private:
    core::core_t* core_ = nullptr;
    core::has_3d_t::implement_t* layer_ = nullptr;
    std::vector<std::shared_ptr<core::ROUND_SHADOW::shadow_t>> batches_;
    render::list_t list_;
};

}  // namespace quenlow::puppet
