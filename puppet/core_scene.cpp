// The scene service over a scene core and its 3D layer.
#include "puppet/core_scene.h"

#include "engine/core.h"
#include "puppet/articulated/render_context.h"

namespace quenlow::puppet {

std::shared_ptr<core_scene_t> core_scene_t::attach(core::core_t& core, int32_t layer) {
    auto scene = std::make_shared<core_scene_t>();
    scene->core_ = &core;
    scene->layer = layer;
    // A dynamic_cast of a null pointer gives null, so a core without a 3D layer still yields a
    // scene: layer_ stays null, and steps still reach the core.
    if (auto* has_3d = dynamic_cast<core::has_3d_t*>(core.has_3d)) {
        scene->layer_ = &has_3d->layer();
        scene->layer_->add_rendered(scene);
    }
    return scene;
}

void core_scene_t::add_step(const std::shared_ptr<advancer::node_t>& node) {
    if (node && core_) core_->advancers.add(node);
}

void core_scene_t::add_shadow_batch(const std::shared_ptr<core::ROUND_SHADOW::shadow_t>& batch) {
    if (!batch) return;
    // Kept before the layer check, so the scene holds the batch until it is destroyed, even when
    // there is no 3D layer to pass it to.
    batches_.push_back(batch);
    if (layer_) layer_->add_shadow(batch);
}

void core_scene_t::render() {
    articulated::ViewSnapshot view;
    view.Capture();
    list_.draw({&view}, std::vector<int32_t>(std::begin(kPasses), std::end(kPasses)));
}

}  // namespace quenlow::puppet
