// What the battle system needs of the subsystems above it: the dungeon screen's
// presentation facade, the screen controller and its factory, the game-save builder
// and the save thumbnail, and the battle's backup of models.
//
// The battle screen, the HUD and the system menus install these at start-up; tests
// install a recording fake. A slot that is not installed does nothing (a null
// facade, no controller, no save image). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "battle/base/act_records.h"
#include "battle/base/cells.h"
#include "olib/counted_string.h"

namespace quenlow::battle {

class battle_system_t;
namespace unit {
class player_unit_t;
}

// The dungeon screen's presentation facade as the battle system drives it. Every
// operation queues a command: "main" names the facade's first command container
// (actor motions, camera, markers), "sub" its second one (captions, waits, sounds).
class presentation_t {
public:
    virtual ~presentation_t() = default;

    // ---- waits and holders ----
    virtual void wait_time(double seconds) = 0;
    // Runs the function on the first frame on which the driver has nothing running.
    virtual void wait_drive(std::function<void()> function) = 0;
    // Releases the held object once everything queued before it in "sub" ran.
    virtual void discard(std::shared_ptr<void> held) = 0;
    // Whether the driver has no running command.
    virtual bool driver_empty() = 0;
    // Advances the driver by seconds at once.
    virtual void advance_driver(double seconds) = 0;
    // Plays the orders at once through one emission context.
    virtual void emit_orders(const act::order_list_t& orders) = 0;

    // ---- the opening ----
    // Shows the text as a caption while the owner lives ("sub").
    virtual void show_caption(const std::string& text, std::weak_ptr<void> owner) = 0;
    virtual void show_alert(bool on) = 0;
    // Opens the radar in a mode (made once per screen).
    virtual void open_radar(int32_t mode) = 0;
    // A camera regard on the focused actor ("sub").
    virtual void regard_focus() = 0;
    // Marks exactly the actors of these units.
    virtual void set_markers(const std::set<int32_t>& unit_ids) = 0;

    // ---- the cockpit at a floor start ----
    struct panel_values_t {
        int32_t unit_record = 0;  // the player's unit record id
        double hp = 0, hp_max = 0;
        int32_t mp = 0, mp_max = 0;
        int32_t tp = 0, tp_max = 0;
        double dp = 0, dp_max = 0;
        int32_t floor_number = 0;  // the low 16 bits of the floor kind word
    };
    virtual void make_player_panels(const panel_values_t& values) = 0;
    // "main": the marker word, then the markers' update.
    virtual void set_marker_value(uint32_t value) = 0;
    // "sub": the MP panel's real value, the flash of one pip and a sound.
    virtual void set_mp(int32_t mp, int32_t mp_max) = 0;
    virtual void flash_mp_pip(int32_t index) = 0;
    virtual void play_se(const char* name, float volume) = 0;
    // "main": the DP panel (animated) and the companion panels' arrangement.
    virtual void set_dp(int32_t dp) = 0;
    virtual void relocate_valets() = 0;
};

// The controller of the dungeon screen as the battle system sees it.
class controller_t {
public:
    virtual ~controller_t() = default;
    // The controller waits for the player's command (skipping must not speed it up).
    virtual bool waiting_for_command() = 0;
};

struct battle_services_t {
    // Makes the facade of a new battle (null: none).
    std::function<std::unique_ptr<presentation_t>(battle_system_t& system)> make_presentation;
    // Makes the screen controller for the battle and its player and hands it to the
    // battle's core, which owns it; the battle keeps only a weak reference.
    std::function<std::shared_ptr<controller_t>(battle_system_t& system,
                                                std::shared_ptr<unit::player_unit_t> player)>
        make_controller;
    // Dismisses every operation guide of the dungeon screen at once.
    std::function<void()> dismiss_operation_guides;
    // Rebuilds the save-point image with its header kept (no slot written), and asks
    // for a new save thumbnail.
    std::function<void()> build_save_point_image;
    // The save point is live outside a battle (false when not installed).
    std::function<bool()> save_point_flag;
    // ---- the floors' field loader ----
    // Builds the floor of the battle from its field's map at a cell; false when it
    // cannot (false when not installed).
    std::function<bool(battle_system_t& system, stratum::cell_t cell)> build_floor_at;
    // Loads the floor's field files into the battle's 3D layer (nothing when not
    // installed); the name has been checked.
    std::function<bool(battle_system_t& system, const counted_string_t& field_name, int32_t field_mode,
                       bool field_flag)>
        load_field_files;

    // Records the surviving companions of an ending battle and hands its actors'
    // models to the scripts.
    std::function<void(battle_system_t& system)> on_battle_destroyed;
};

inline battle_services_t& battle_services() {
    static battle_services_t services;
    return services;
}

}  // namespace quenlow::battle
