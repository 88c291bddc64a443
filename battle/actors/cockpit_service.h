// What the implement object needs of the HUD's cockpit.
//
// The HUD stands above the actors: it implements the cockpit and installs its maker
// at start-up; without one the implement object has no cockpit and the log commands
// do nothing. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>

#include "battle/base/cells.h"
#include "olib/counted_string.h"

namespace quenlow::Interface {

class implement_t;

class cockpit_i {
public:
    virtual ~cockpit_i() = default;
    // Files a line in the history and shows it in the log window.
    virtual void add_log(uint64_t serial, const counted_string_t& text, std::weak_ptr<void> guard) = 0;
    // The history as plain text, one "serial: text" line each, in serial order.
    virtual void log_history_text(std::ostream& out) = 0;
    // A companion panel of the unit leaves (none: nothing).
    virtual void remove_valet_cockpit(int32_t unit, bool at_once) = 0;
    // Records the requester's darkness level under its key (0 or less withdraws it);
    // the strongest level darkens the scene.
    virtual void show_dark(float /*level*/, int32_t /*key*/) {}
    // The exclamation mark over a cell, and a word pop-up of a HUD image over a cell.
    virtual void pop_exclamation(const stratum::cell_t& /*cell*/) {}
    virtual void pop_kotodama(const stratum::cell_t& /*cell*/, int32_t /*image*/) {}
};

using cockpit_maker_t = std::function<std::shared_ptr<cockpit_i>(implement_t& implement)>;
cockpit_maker_t& cockpit_maker();

}  // namespace quenlow::Interface
