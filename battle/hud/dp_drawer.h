// The DP panel above the companion panels: a title, up to three stacked gauge boxes of
// three segments each (one box per third of the DP maximum; older boxes step back to
// the right and shrink) and the DP as a rolling percentage. It slides in from the
// left while companion panels are shown and slides out, ending itself, when they are
// gone; a positive hide timer hides it after that many seconds.
//
// Owned by the core's suicider list; the cockpit keeps it weakly. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "battle/hud/dp_drawer_base.h"
#include "battle/hud/widgets_drawer.h"
#include "menu/widget/image.h"
#include "menu/widget/image_text.h"

namespace quenlow::core {
class core_t;
}

namespace quenlow::Interface {

class dp_drawer_t : public dp_drawer_base_t {
public:
    dp_drawer_t(const std::shared_ptr<dp_drawer_t>& self, core::core_t* core, double loss_alpha);

    // The greatest DP: the stage size is a third of it and each box's three segments
    // share the stage's range. Made with the greatest DP cost of the deviltry lists.
    void set_maximum(int32_t dp_max);
    // Clamps to [0, dp_max] and rolls (or jumps) there.
    void set_dp(int32_t dp, bool at_once) override;
    // Slides in to stay (while owned by the core).
    void show(bool at_once) override;
    // Slides out and ends itself on arrival.
    void hide(bool at_once) override;
    // Lays out and fades the boxes, segments and number for the shown value.
    void refresh();
    void update_loss() override;
    void advance(const inputter::state_t& state) override;

    // Which box stands in front for a shown value: 0 to 2 (0 while dp_max is below 3).
    int32_t stage_of(int32_t shown) const;

    display_value_t level;
    int32_t dp_max = 0;
    int32_t stage_size = 0;
    int32_t percent_base = 100;
    std::shared_ptr<widget::image_box_t> title_box;
    std::array<std::shared_ptr<widget::image_box_t>, 3> stage_boxes;
    std::array<std::shared_ptr<widget::image_gauge_t>, 9> segments;
    std::shared_ptr<widget::image_text_t> number_text;
};

std::shared_ptr<dp_drawer_t> make_dp_drawer(core::core_t& core, double loss_alpha);
// Puts `make_dp_drawer` in place for the companion panels.
void install_dp_drawer();

}  // namespace quenlow::Interface
