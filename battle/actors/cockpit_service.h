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

#include "olib/counted_string.h"

namespace quenlow::Interface {

class implement_t;

// A companion panel's place in the column: panels sort by trailing (false first), then
// rank (an unbound -1 last).
struct valet_order_t {
    int32_t rank = -1;
    bool trailing = false;
};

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

    // ---- the status panels (each does nothing while its panel is missing)
    // MP value and maximum: the pips follow at once, the number rolls unless immediate.
    virtual void set_mp(int32_t /*value*/, int32_t /*max_mp*/, bool /*immediate*/) {}
    // A flash over the MP pip of the index.
    virtual void flash_mp_pip(int32_t /*index*/) {}
    // TP out of its maximum, shown as a rolling percentage.
    virtual void set_tp(int32_t /*tp*/, int32_t /*tp_max*/) {}
    // The DP value, kept for the DP panel even while it is not shown.
    virtual void set_dp(int32_t /*dp*/, bool /*at_once*/) {}
    // A caption shown while its owner lives (a null text shows nothing).
    virtual void show_caption(const counted_string_t& /*text*/, std::weak_ptr<void> /*owner*/,
                              bool /*at_once*/) {}

    // ---- the player and companion panels, as the facade's commands change them
    // (nothing by default). A command that finds no panel does nothing.
    // A change of HP or maximum rolls the number and gauge, or jumps at once.
    virtual void set_pc_hp(double /*hp*/, double /*max_hp*/, bool /*at_once*/) {}
    virtual void set_pc_level(int32_t /*level*/) {}
    // The player panel shows the face of this btActor record.
    virtual void set_pc_face(int32_t /*unit*/) {}
    // A panel for the companion (or new values for its panel), bound to the unit.
    virtual void add_valet(int32_t /*unit*/, int32_t /*valet*/, int32_t /*level*/, double /*hp*/,
                           double /*max_hp*/, valet_order_t /*order*/) {}
    // Every companion panel jumps to its row now.
    virtual void relocate_valets_now() {}
    virtual void set_valet_hp(int32_t /*unit*/, double /*hp*/, double /*max_hp*/) {}
    virtual void set_valet_hp_by_valet(int32_t /*valet*/, double /*hp*/, double /*max_hp*/) {}
    virtual void set_valet_level(int32_t /*unit*/, int32_t /*level*/) {}
    virtual void set_valet_level_by_valet(int32_t /*valet*/, int32_t /*level*/) {}
};

using cockpit_maker_t = std::function<std::shared_ptr<cockpit_i>(implement_t& implement)>;
cockpit_maker_t& cockpit_maker();

}  // namespace quenlow::Interface
