// The miasma overlay: a picture at the layout's centre whose opacity rolls toward
// the level's value from the battle configuration (id 52 the number of levels, id
// 54 + 3 × level the opacity, 0 to 1). Made by the first request, it lives until the
// scene core is torn down. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/hud/widgets_drawer.h"
#include "engine/advancer.h"
#include "engine/suicider.h"

namespace quenlow::core {
class core_t;
}
namespace quenlow::widget {
class image_box_t;
}

namespace quenlow::Interface {

class miasma_t : public suicider::node_t, public advancer::node_t {
public:
    static constexpr int32_t kImage = 1301;
    static constexpr int32_t kDrawOrder = 3;

    void advance(const inputter::state_t& state) override;
    // A level outside 0 .. count − 2 (negative ones included) takes the last level.
    void set_level(int32_t level, bool at_once);
    // The picture's alpha from the shown opacity.
    void apply();

    display_value_t opacity;  // 0 to 255
    bool animating = false;
    std::shared_ptr<widget::image_box_t> picture;
};

std::shared_ptr<miasma_t> make_miasma(core::core_t& core);

}  // namespace quenlow::Interface
