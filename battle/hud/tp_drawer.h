// The panels at the top right corner: the TP panel (a frame with the TP as a rolling
// percentage, invisible until its first update) and, under it, the floor panel (a
// frame with the floor number, fixed once made: a new floor gets a new panel).
//
// The cockpit keeps both for the battle. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/hud/widgets_drawer.h"
#include "engine/advancer.h"
#include "menu/widget/image.h"
#include "menu/widget/image_text.h"

namespace quenlow::core {
class core_t;
}

namespace quenlow::Interface {

// TP as a whole percentage: 0 only when empty, 100 only when full, 1 to 99 between
// (rounded half to even).
int32_t tp_percentage(int32_t tp, int32_t tp_max);

class tp_drawer_t : public widgets_drawer_t, public advancer::node_t, public has_update_loss_t {
public:
    tp_drawer_t(const std::shared_ptr<tp_drawer_t>& self, core::core_t* core, int32_t tp, int32_t tp_max,
                bool visible);

    // Retargets the rolling percentage; true when the percentage changed.
    bool set_value(int32_t tp, int32_t tp_max);
    // Shows the frame and gives the number the loss alpha (the first call shows the panel).
    void update_loss() override;
    void advance(const inputter::state_t& state) override;

    std::shared_ptr<widget::image_box_t> frame_box;
    std::shared_ptr<widget::image_text_t> number_text;
    display_value_t percent;
};

class floor_drawer_t : public widgets_drawer_t {
public:
    floor_drawer_t(const std::shared_ptr<floor_drawer_t>& self, core::core_t* core, int32_t floor,
                   bool visible);

    std::shared_ptr<widget::image_box_t> frame_box;
    std::shared_ptr<widget::image_text_t> number_text;
    int32_t floor = 1;  // at least 1
};

std::shared_ptr<tp_drawer_t> make_tp_drawer(core::core_t& core, int32_t tp, int32_t tp_max, bool visible);
std::shared_ptr<floor_drawer_t> make_floor_drawer(core::core_t& core, int32_t floor, bool visible);

}  // namespace quenlow::Interface
