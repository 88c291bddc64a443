// The MP panel beside the player panel: a label, one pip per point of the maximum
// (filled for the points the player has) in a zigzag of two rows, and the MP number,
// which rolls while the pips follow at once. A pip can flash: a copy of the filled
// pip grows to four times its size and fades out over the panel.
//
// The cockpit keeps the panel for the battle; a flash belongs to the core's suicider
// list and ends itself. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/hud/widgets_drawer.h"
#include "engine/advancer.h"
#include "menu/widget/image.h"
#include "menu/widget/image_text.h"

namespace quenlow::core {
class core_t;
}

namespace quenlow::Interface {

inline constexpr draw::priority_id kMpPanelPriority = 0x7FFF800A;

class mp_drawer_t : public widgets_drawer_t, public has_update_loss_t, public advancer::node_t {
public:
    mp_drawer_t(const std::shared_ptr<mp_drawer_t>& self, core::core_t* core, int32_t value, int32_t max_mp,
                bool show);

    // The maximum counts from 0 and the value is clamped to it. Unchanged numbers only
    // retarget the roll; otherwise the pips are made again.
    void set(int32_t value, int32_t max_mp, bool immediate);
    // Makes the pips again from value and max_mp and shows label and number.
    void rebuild();
    void update_loss() override;
    void advance(const inputter::state_t& state) override;

    // Where pip `index` stands in the panel (any index, also outside the pips).
    static platform::d3d::Vector2 pip_position(int32_t index);
    // A flash of a filled pip at the position, drawn over the panel.
    static void mp_flash(core::core_t& core, const std::shared_ptr<mp_drawer_t>& parent,
                         platform::d3d::Vector2 position);

    std::shared_ptr<widget::image_box_t> label;
    std::vector<std::shared_ptr<widget::image_box_t>> pips;
    int32_t value = 0;
    int32_t max_mp = 0;
    std::shared_ptr<widget::image_text_t> mp_text;
    display_value_t mp;
};

std::shared_ptr<mp_drawer_t> make_mp_drawer(core::core_t& core, int32_t value, int32_t max_mp, bool show);

}  // namespace quenlow::Interface
