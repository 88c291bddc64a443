// The bases of the HUD panels.
//
// A panel is a draw group that owns its widgets through shared fields and lists them
// weakly as children, so that a released widget leaves the picture by itself; it is
// registered in its core's draw container at the panel draw-order key. A movable
// panel also advances each step and slides toward a resting position; the core's
// owner list holds it, and a slide may end by removing the panel from there.
// Panels that show HP, MP, TP or DP roll their number toward the real value with a
// `display_value_t`; those the loss overlay fades derive `has_update_loss_t`.
//
// Panels are made through `make_pre_shared`, whose self reference the constructors
// take. Main thread only.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>

#include "engine/advancer.h"
#include "engine/pre_shared.h"
#include "engine/suicider.h"
#include "menu/draw/group.h"
#include "platform/d3d/math.h"

namespace quenlow::core {
class core_t;
}

namespace quenlow::Interface {

// The draw-order key of the player, companion, TP, DP and floor panels.
inline constexpr draw::priority_id kPanelPriority = 0x7FFF800B;

// A rolling number: `shown` approaches `target` a little each step, fast while far
// and slower as it closes, and lands exactly on it.
struct display_value_t {
    int32_t target = std::numeric_limits<int32_t>::min();  // before the first set
    double shown = std::numeric_limits<double>::quiet_NaN();
    bool moving = false;

    // The first set shows the target at once (true). Later, `immediate` makes the next
    // approach step jump to it (true); otherwise the value rolls (false).
    bool set_display_target(int32_t value, bool immediate);
    // One step of dt seconds; true when the whole part of `shown` changed (or it
    // snapped onto the target).
    bool approach_display_value(double dt);
};

class widgets_drawer_t : public draw::has_children_t,
                         public pre_shared::enable_pre_shared_from_this<widgets_drawer_t> {
public:
    // Registers the panel (weakly) in the core's draw container; a null core registers
    // nothing.
    widgets_drawer_t(const std::shared_ptr<widgets_drawer_t>& self, core::core_t* core,
                     draw::priority_id key);

    core::core_t* scene_core() const { return core_.lock().get(); }

private:
    std::weak_ptr<core::core_t> core_;
};

// A slide in progress: where the panel is drawn now and where it goes.
struct slide_t {
    double cur_x = 0, cur_y = 0;
    double to_x = 0, to_y = 0;
    bool remove_when_done = false;
};

class movable_widgets_drawer_t : public widgets_drawer_t, public advancer::node_t, public suicider::node_t {
public:
    // At `at`, at the panel key; advanced by the core and owned by its owner list.
    movable_widgets_drawer_t(const std::shared_ptr<movable_widgets_drawer_t>& self, core::core_t* core,
                             platform::d3d::Vector2 at);

    // Immediate: the panel stands there at once (and, with removal, leaves at the next
    // step). Otherwise it slides there from where it is drawn now; a running slide
    // takes the new destination.
    void move_to(platform::d3d::Vector2 to, bool immediate, bool remove_when_done);
    // The slide step (only in running steps).
    void advance(const inputter::state_t& state) override;
    // Still owned by its core (not removed, the core not torn down).
    bool registered() const { return owner != nullptr; }

    std::unique_ptr<slide_t> slide;
    // The destination of the slide in progress, or where the panel rests.
    platform::d3d::Vector2 position{0, 0};

private:
    void translate(double x, double y);
};

// A panel whose numbers and gauges the loss overlay fades: it writes `loss_alpha`,
// then calls `update_loss`, which applies it (and the current numbers).
class has_update_loss_t {
public:
    virtual ~has_update_loss_t() = default;
    virtual void update_loss() = 0;

    double loss_alpha = 1.0;
};

// The HP panels (player and companions).
class base_hp_drawer_t : public has_update_loss_t {};

}  // namespace quenlow::Interface
