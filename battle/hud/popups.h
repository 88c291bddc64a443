// Short-lived marks over the dungeon map: the word pop-up, a picture that rises from
// a cell, grows in, holds and fades during 2.5 s, and the exclamation mark, which
// squashes and stretches over a cell for 1 s with the sound "sc701".
//
// Both are HUD pictures placed each running step at the projection of their cell's
// world point (layout units of the 1280 x 720 screen); the scene core owns them and
// they remove themselves when their time is up. A cell without coordinates projects
// to NaN and draws nowhere. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/base/cells.h"
#include "engine/advancer.h"
#include "engine/suicider.h"
#include "platform/d3d/math.h"

namespace quenlow::core {
class core_t;
}
namespace quenlow::widget {
class image_box_t;
}

namespace quenlow::Interface {

// The layout point of a world point through the core's scene projection, NaN when
// the core has no projection yet.
platform::d3d::Vector2 layout_point(core::core_t& core, const platform::d3d::Vector3& world);

class pop_kotodama_t : public advancer::node_t, public suicider::node_t {
public:
    pop_kotodama_t(core::core_t& core, int32_t image_id, stratum::cell_t cell);
    void advance(const inputter::state_t& state) override;
    void update();

    core::core_t* core;
    platform::d3d::Vector3 anchor;
    double elapsed = 0.0;
    double duration = 2.5;
    std::shared_ptr<widget::image_box_t> image;
};

class pop_exclamation_t : public suicider::node_t, public advancer::node_t {
public:
    pop_exclamation_t(core::core_t& core, stratum::cell_t cell);
    void advance(const inputter::state_t& state) override;
    void update(double t);

    core::core_t* core;
    std::shared_ptr<widget::image_box_t> image;
    float base_scale = 0.25f;
    stratum::cell_t cell;
    double elapsed = 0.0;
};

// Made on the core, which owns them until they remove themselves.
std::shared_ptr<pop_kotodama_t> make_pop_kotodama(core::core_t& core, int32_t image_id, stratum::cell_t cell);
std::shared_ptr<pop_exclamation_t> make_pop_exclamation(core::core_t& core, stratum::cell_t cell);

}  // namespace quenlow::Interface
