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
#include <vector>

#include "battle/base/cells.h"
#include "olib/counted_string.h"

namespace quenlow::Interface {

class implement_t;

// The newest darkness's light as the actors' draw sees it: while `active`, `slot` is
// its light slot and `base_ambient` the scene's ambient without the darkness.
struct dark_light_t {
    bool active = false;
    int32_t slot = -1;
    uint32_t base_ambient = 0;
};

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
    virtual dark_light_t dark_light() const { return {}; }

    // ---- screen overlays
    // The scope of the size lasts while any owner that asked for it lives; `visible`
    // shows a new scope at once instead of fading it in.
    virtual void show_scope(int32_t /*size_class*/, std::weak_ptr<void> /*owner*/, bool /*visible*/) {}
    // Fades the panels' numbers out (on) or back in (off) and hides the footers' gauges.
    virtual void set_loss(bool /*on*/, bool /*at_once*/) {}
    // The blinking alert with its alarm sound, until switched off.
    virtual void set_alert(bool /*on*/) {}
    // The miasma picture at the opacity of the level.
    virtual void set_miasma(int32_t /*level*/, bool /*at_once*/) {}
    // The radar's ring counter of a marker kind goes back to 0 (no radar: nothing).
    virtual void reset_radar_count(int32_t /*kind*/) {}
    // Marks the floor cells (y * width + x) on the radar map and redraws them.
    virtual void touch_radar(const std::vector<uint32_t>& /*cells*/) {}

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
    // The exclamation mark over a cell, and a word pop-up of a HUD image over a cell.
    virtual void pop_exclamation(const stratum::cell_t& /*cell*/) {}
    virtual void pop_kotodama(const stratum::cell_t& /*cell*/, int32_t /*image*/) {}
};

using cockpit_maker_t = std::function<std::shared_ptr<cockpit_i>(implement_t& implement)>;
cockpit_maker_t& cockpit_maker();

}  // namespace quenlow::Interface
