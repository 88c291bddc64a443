// The loss overlay: while on it fades the numbers of the HUD panels out over 0.5 s
// (through their loss factor) and keeps the HP gauges of the actors' footers hidden;
// switched off, it fades the numbers back in and removes itself. The cockpit holds
// it weakly. Main thread only.
#pragma once

#include <memory>

#include "engine/advancer.h"
#include "engine/suicider.h"

namespace quenlow::Interface {

class cockpit_t;

class loss_t : public advancer::node_t, public suicider::node_t {
public:
    explicit loss_t(std::weak_ptr<cockpit_t> cockpit);
    void advance(const inputter::state_t& state) override;
    // On takes a token (once) and hides the footers' gauges while it lives; off drops
    // it. `at_once` lets the next step finish the fade.
    void set(bool on, bool at_once);
    // Writes `factor` into every live panel whose loss factor differs, and has it
    // re-apply its numbers.
    void apply();

    std::weak_ptr<cockpit_t> cockpit;
    double factor = 1.0;  // 1 shows the panels' numbers, 0 hides them
    std::shared_ptr<int> token;
};

// Makes a loss overlay registered in the cockpit's core (advancer and owner lists).
std::shared_ptr<loss_t> make_loss(cockpit_t& cockpit);

}  // namespace quenlow::Interface
