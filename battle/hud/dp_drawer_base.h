// What the companion panels need of the DP panel.
//
// The DP panel stands above the companion panels while any of them is shown; the
// relocation of the companion panels makes it, shows it and hides it through this
// base. The DP panel's own class derives it and installs its maker in
// `dp_drawer_maker` at start-up (tests install a fake). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "battle/hud/widgets_drawer.h"

namespace quenlow::Interface {

class dp_drawer_base_t : public movable_widgets_drawer_t, public has_update_loss_t {
public:
    dp_drawer_base_t(const std::shared_ptr<dp_drawer_base_t>& self, core::core_t* core,
                     platform::d3d::Vector2 at)
        : movable_widgets_drawer_t(self, core, at) {}

    // Shown without a time limit (hide_timer -1); slides into its row, or jumps there.
    virtual void show(bool at_once) = 0;
    // hide_timer 0; slides out to the left and removes itself on arrival.
    virtual void hide(bool at_once) = 0;
    // The DP value, clamped to the panel's range; rolls unless at_once.
    virtual void set_dp(int32_t dp, bool at_once) = 0;

    // Negative: shown without a limit; positive: seconds until it hides itself.
    double hide_timer = 0.0;
};

// Makes the DP panel with the loss overlay's current factor; null when none is installed.
using dp_drawer_maker_t =
    std::function<std::shared_ptr<dp_drawer_base_t>(core::core_t* core, double loss_alpha)>;
dp_drawer_maker_t& dp_drawer_maker();

}  // namespace quenlow::Interface
