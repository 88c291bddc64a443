/*
 * Drives one factor between 1 and 0 and copies it to the cockpit's panels. The token's presence
 * sets the direction: set creates or drops it, and advance moves the factor toward 0 or 1 from
 * wherever it stands, so a plain switch in mid-fade makes no jump. Back at 1, the object ends
 * itself.
 */
#include "battle/hud/loss.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/actors/footer_gauges.h"
#include "battle/hud/cockpit.h"
#include "battle/hud/widgets_drawer.h"
#include "engine/core.h"

namespace quenlow::Interface {

loss_t::loss_t(std::weak_ptr<cockpit_t> owner) : cockpit(std::move(owner)) {}

void loss_t::set(bool on, bool at_once) {
    if (!on) {
        token.reset();  // the footers see the holder gone on their next pass
    } else if (!token) {
        token = std::make_shared<int>(0);
        auto c = cockpit.lock();
        if (c && c->implement && footer_gauge_suppression())
            footer_gauge_suppression()(*c->implement, std::weak_ptr<void>(token));
    }
    // Stops just short of the end value, because advance finishes a fade, and removes the object
    // when off, only while the factor still has some way to go.
    if (at_once) factor = on ? std::numeric_limits<double>::denorm_min() : std::nextafter(1.0, 0.0);
    apply();
}

void loss_t::apply() {
    auto c = cockpit.lock();
    if (!c) return;
    for (const std::shared_ptr<has_update_loss_t>& panel : c->loss_panels()) {
        if (panel->loss_alpha == factor) continue;
        panel->loss_alpha = factor;
        panel->update_loss();
    }
}

void loss_t::advance(const inputter::state_t& state) {
    if (!state.running) return;
    const double dt = state.step;
    if (token) {
        if (factor > 0.0) {
            factor = std::max(0.0, factor - 2.0 * dt);
            apply();
        }
        return;
    }
    if (factor < 1.0) {
        factor += 2.0 * dt;
        if (factor >= 1.0) {
            factor = 1.0;
            // The panels get exactly 1 before the object goes.
            apply();
            suicide();
            return;
        }
        apply();
    }
}

std::shared_ptr<loss_t> make_loss(cockpit_t& cockpit) {
    auto loss = make_pre_shared<loss_t>(cockpit.weak_from_this());
    if (cockpit.core) {
        cockpit.core->advancers.add(std::static_pointer_cast<advancer::node_t>(loss));
        cockpit.core->adopt(loss);
    }
    return loss;
}

}  // namespace quenlow::Interface
