// What the logic and the orders' emission ask of the battle's view (installed by
// `install_battle_presentation`): whether a world point shows in the battle view,
// and the creation of a unit's actor behind a node.
#pragma once

#include "battle/base/interface.h"
#include "platform/d3d/types.h"

namespace quenlow::core {
class has_3d_t;
}
namespace quenlow::battle::unit {
class unit_t;
}

namespace quenlow::Interface {

class facade_t;

// The point, projected with the scene's last viewport and matrices, lies inside the
// view rectangle (left and top inclusive); false before the scene drew a view.
bool world_point_in_view(core::has_3d_t& scene, const platform::d3d::Vector3& point,
                         const platform::d3d::Rect& view);
// The creation of the unit's actor, made from the unit's present data, pushed behind
// the node, then its condition icons (nothing without a running battle).
void push_unit_actor(const facade_t& facade, const node_ptr& node, battle::unit::unit_t& unit);
void install_battle_view_services();

}  // namespace quenlow::Interface
