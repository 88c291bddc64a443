// What the logic and the orders' emission ask of the battle's view: whether a world
// point shows in it, and the creation of a unit's actor behind a node of a chain.
#include "battle/hud/battle_view_services.h"

#include "battle/actors/facade.h"
#include "battle/base/emission_service.h"
#include "battle/hud/battle_presentation.h"
#include "battle/hud/screen_layout.h"
#include "battle/logic/services.h"
#include "battle/system/actor_descriptions.h"
#include "battle/system/battle_system.h"
#include "battle/unit/unit.h"
#include "engine/has_3d.h"
#include "platform/d3d/math.h"

namespace quenlow::Interface {

// The combined view and projection matrix fills one matrix argument and the other two are null, so
// the point must already be in world space.
bool world_point_in_view(core::has_3d_t& scene, const platform::d3d::Vector3& point,
                         const platform::d3d::Rect& view) {
    const auto& projection = scene.layer().scene_projection();
    if (!projection.projection_known) return false;
    platform::d3d::Vector3 screen;
    platform::d3d::Vec3Project(&screen, point, &projection.viewport, nullptr, nullptr,
                               &projection.view_projection);
    // With left 0 and right 800, x = 0 and x = 799.5 are inside and x = 800 is outside, so views
    // side by side never both claim a point.
    return screen.x >= static_cast<float>(view.left) && screen.x < static_cast<float>(view.right) &&
           screen.y >= static_cast<float>(view.top) && screen.y < static_cast<float>(view.bottom);
}

// Builds a chain of up to three links: the given node, the creation, the condition icons.
void push_unit_actor(const facade_t& facade, const node_ptr& node, battle::unit::unit_t& unit) {
    const battle::battle_system_t* system = battle::battle_system();
    if (system == nullptr || !node) return;
    const node_ptr created =
        node->push(facade.add_actor(make_unit_actor_init(battle::describe_unit_actor(*system, unit))));
    std::vector<int32_t> conditions = unit.display_condition_ids();
    // Pushed behind the creation, not behind `node`, because the icons need the actor to exist. A
    // unit without conditions gets no extra node.
    if (!conditions.empty()) created->push(facade.set_conditions(unit.id, std::move(conditions)));
}

void install_battle_view_services() {
    battle::logic::logic_services().world_point_visible = [](float x, float y, float z) {
        battle::battle_system_t* system = battle::battle_system();
        return system != nullptr && world_point_in_view(*system, {x, y, z}, view_rect());
    };
    battle::act::emission_services().push_unit_actor = [](const interface_t& facade, const node_ptr& node,
                                                          battle::unit::unit_t& unit) {
        // Emission knows the general interface alone; an object that is no `facade_t` casts to
        // null and the request is ignored.
        if (const auto* real = dynamic_cast<const facade_t*>(&facade)) push_unit_actor(*real, node, unit);
    };
}

}  // namespace quenlow::Interface
