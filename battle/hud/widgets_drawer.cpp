/*
 * Moves numbers and panels toward their targets in steps that shrink with the distance left, so
 * both start fast and settle gently. Each step reports or redraws only when a whole number is
 * crossed, and the last stretch below one unit is closed by a snap. Constructors register a panel
 * with its core, which then drives `advance`; `move_to` only records where to go.
 */
#include "battle/hud/widgets_drawer.h"

#include <algorithm>
#include <cmath>

#include "engine/core.h"

namespace quenlow::Interface {

// ---- display_value_t ----------------------------------------------------------------------

bool display_value_t::set_display_target(int32_t value, bool immediate) {
    target = value;
    // NaN marks a value never set, and there is nothing to roll from yet.
    if (std::isnan(shown)) {
        shown = value;
        moving = false;
        return true;
    }
    if (immediate) {
        // The next step snaps and reports the change.
        shown = value;
        moving = true;
        return true;
    }
    // Compared with the shown value, not the old target, so a new target equal to what is shown
    // stops the roll.
    moving = static_cast<double>(target) != shown;
    return false;
}

bool display_value_t::approach_display_value(double dt) {
    if (!moving) return false;
    const double d = static_cast<double>(target) - shown;
    const double distance = std::fabs(d);
    // Also the path of an immediate set: its distance is 0, so this step reports the change.
    if (distance < 1.0) {
        shown = target;
        moving = false;
        return true;
    }
    // The cap at `distance` prevents overshooting on a long step. With 16 to go and dt = 1/60,
    // 16^0.75 = 8, and 8 × 15 / 60 moves the value by 2.
    const double step = std::min(distance, std::pow(distance, 0.75) * dt * 15.0);
    const double old = shown;
    shown += d < 0 ? -step : step;
    return std::trunc(old) != std::trunc(shown);
}

// ---- widgets_drawer_t -----------------------------------------------------------------------

widgets_drawer_t::widgets_drawer_t(const std::shared_ptr<widgets_drawer_t>& self, core::core_t* core,
                                   draw::priority_id key)
    : draw::has_children_t(key, 0.0f) {
    if (!core) return;
    core_ = core->_weak_this;
    core->draw_nodes.add(std::shared_ptr<draw::node_t>(self));
}

// ---- movable_widgets_drawer_t -------------------------------------------------------------------

movable_widgets_drawer_t::movable_widgets_drawer_t(const std::shared_ptr<movable_widgets_drawer_t>& self,
                                                   core::core_t* core, platform::d3d::Vector2 at)
    : widgets_drawer_t(self, core, kPanelPriority), position(at) {
    // The offset is set before the null check, so a panel without a core still stands at its start
    // position.
    translate(at.x, at.y);
    if (!core) return;
    core->advancers.add(std::shared_ptr<advancer::node_t>(self));
    core->adopt(std::shared_ptr<suicider::node_t>(self));
}

void movable_widgets_drawer_t::translate(double x, double y) {
    bone = draw::make_offset_matrix(static_cast<float>(x), static_cast<float>(y));
}

void movable_widgets_drawer_t::move_to(platform::d3d::Vector2 to, bool immediate, bool remove_when_done) {
    if (immediate) {
        position = to;
        translate(to.x, to.y);
        if (remove_when_done)
            slide = std::make_unique<slide_t>(slide_t{to.x, to.y, to.x, to.y, true});
        else
            slide.reset();
        return;
    }
    // A slide already heading there runs on unchanged. A removal must pass even from the same
    // spot, since only a finishing slide removes the panel.
    if (to.x == position.x && to.y == position.y && !remove_when_done) return;
    // The current point is kept, so a redirected panel turns from where it is drawn and does not
    // jump.
    if (slide) {
        slide->to_x = to.x;
        slide->to_y = to.y;
        slide->remove_when_done = remove_when_done;
    } else {
        slide = std::make_unique<slide_t>(slide_t{position.x, position.y, to.x, to.y, remove_when_done});
    }
    // Updated at once, before the panel arrives, so later calls compare against the destination.
    position = to;
}

void movable_widgets_drawer_t::advance(const inputter::state_t& state) {
    if (!state.running || !slide) return;
    slide_t& s = *slide;
    const double dx = s.to_x - s.cur_x, dy = s.to_y - s.cur_y;
    if (std::sqrt(dx * dx + dy * dy) > 1.0) {
        const double dt = state.step;
        // An ease-out per axis: quick at first, slower as it closes.
        auto approach = [dt](double& cur, double d) {
            // With 144 to go on an axis and dt = 1/60, the step is 12 × 50 / 60 = 10.
            const double step = std::min(std::fabs(d), std::sqrt(std::fabs(d)) * dt * 50.0);
            cur += d < 0 ? -step : step;
        };
        const double old_x = s.cur_x, old_y = s.cur_y;
        approach(s.cur_x, dx);
        approach(s.cur_y, dy);
        if (std::trunc(old_x) != std::trunc(s.cur_x) || std::trunc(old_y) != std::trunc(s.cur_y))
            translate(s.cur_x, s.cur_y);
        return;
    }
    translate(s.to_x, s.to_y);
    // Read before the reset, which destroys the slide that `s` refers to.
    const bool remove = s.remove_when_done;
    slide.reset();
    if (remove && registered()) suicide();
}

}  // namespace quenlow::Interface
