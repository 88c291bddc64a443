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
#include <vector>

#include "battle/base/act_records.h"
#include "battle/base/cells.h"
#include "olib/counted_string.h"

namespace quenlow {
class tagged_writer_t;
class tagged_node_t;
}  // namespace quenlow
namespace quenlow::Interface {
class interface_t;
}

namespace quenlow::battle {

class battle_system_t;
namespace unit {
class player_unit_t;
}

// What the presentation is told of a new actor: the object, its look and where it
// stands. Kinds: 13 the player, 12 a companion, 0 a plain unit, 9 to 11 bosses by
// size, 8 a mutant, 7 and 6 enemies; floor objects 2 items, 5 marked objects, 1, 4
// and 3 traps by kind, 0 others.
struct actor_description_t {
    int32_t unit_id = 0;
    int32_t appearance = 0;  // the race whose figure is drawn
    int32_t actor_kind = 0;
    int32_t record_word = 0;
    uint64_t floor_seed = 0;
    float scale = 1.0f;
    uint8_t shown = 0;
    uint8_t fade = 0;
    int32_t aura_kind = 0;
    float aura_scale = 1.0f;
    stratum::cell_t cell{};
    int32_t direction = 0;
    uint8_t record_flag = 0;
    uint8_t enemy_flag = 0;
    bool lies_on_floor = false;  // a floor object: drawn beneath the figures on its cell
};

// A companion's cockpit panel.
struct valet_panel_t {
    int32_t unit_id = 0;
    int32_t record_id = 0;
    int32_t level = 0;
    double hp = 0, hp_max = 0;
    int32_t order = 0;
    bool order_flag = false;
};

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
    // The new floor comes up out of black over the seconds (nothing by default).
    virtual void fade_in_floor(double /*seconds*/) {}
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
        int32_t level = 0;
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

    // ---- actors of the battle's objects ("main"; nothing by default) ----
    // A new actor; flag 0 while the battle is being set up (the root container), 1 in
    // a restore, 2 afterwards (the container of the moment).
    virtual void add_actor(const actor_description_t&, int32_t /*flag*/) {}
    // A new actor hidden at once, and kept off the radar, while the holder lives
    // (detail: the hide command's byte), both following the actor's own command;
    // `second` queues them in "sub" instead.
    virtual void add_hidden_actor(const actor_description_t& description, int32_t flag,
                                  std::weak_ptr<void> holder, uint8_t detail, bool /*second*/) {
        add_actor(description, flag);
        hide_actor_while(description.unit_id, std::move(holder), detail);
    }
    virtual void erase_actor(int32_t /*unit_id*/) {}
    virtual void preload_actor(int32_t /*race*/) {}
    // Hides the actor while the holder lives (detail: the hide command's byte).
    virtual void hide_actor_while(int32_t /*unit_id*/, std::weak_ptr<void> /*holder*/, uint8_t /*detail*/) {}
    virtual void show_actor(int32_t /*unit_id*/, std::weak_ptr<void> /*holder*/) {}
    virtual void set_actor_visible(int32_t /*unit_id*/, bool /*shown*/) {}
    virtual void modify_actor(int32_t /*unit_id*/, int32_t /*look*/, float /*scale*/, bool /*flag*/) {}
    virtual void set_footer(int32_t /*unit_id*/, const std::string& /*text*/) {}
    virtual void set_footer_value(int32_t /*unit_id*/, const std::string& /*name*/, bool /*boss*/,
                                  double /*hp_max*/, double /*hp*/) {}
    virtual void set_conditions(int32_t /*unit_id*/, const std::vector<int32_t>& /*ids*/,
                                const std::vector<int32_t>& /*raw*/) {}
    virtual void change_aura(int32_t /*unit_id*/, int32_t /*kind*/, bool /*on*/, float /*scale*/) {}
    virtual void fast_forward_auras() {}
    virtual void set_focus(int32_t /*unit_id*/) {}
    virtual void voice(int32_t /*race*/) {}
    virtual void hug_actor(int32_t /*carrier*/, int32_t /*carried*/) {}
    virtual void end_hug_of(int32_t /*unit_id*/) {}

    // ---- the party's panels ("main"; nothing by default) ----
    virtual void set_pc_gauge_value(int32_t /*race*/) {}
    virtual void set_pc_hp(double /*hp*/, double /*hp_max*/, bool /*animate*/) {}
    virtual void set_tp(int32_t /*tp*/, int32_t /*tp_max*/, int32_t /*unit_id*/) {}
    virtual void add_valet_cockpit(const valet_panel_t&) {}
    // The floor's miasma overlay at a stage.
    virtual void set_miasma(int32_t /*stage*/, bool /*restoring*/) {}
    // A log line stamped with the logic serial ("sub").
    virtual void log(const std::string& /*text*/, uint64_t /*serial*/) {}

    // ---- the battle backup (nothing by default) ----
    // Writes "marker" (the key and the bytes of a document of its own listing the
    // marked units' ids) into the backup's object scope; false when it wrote nothing.
    virtual bool write_marker(tagged_writer_t& /*scope*/) { return false; }
    // The marked ids that a backup's "marker" holds (old ids); the facade's own set
    // starts empty again.
    virtual std::set<int32_t> read_marker(const tagged_node_t& /*root*/) { return {}; }
    // Stops time again on the root container; `keep` receives the presentation's
    // handle of the stop.
    virtual void restore_the_world(std::function<void(std::shared_ptr<void>)> /*keep*/) {}
    // ---- the facade's own commands ----
    // The facade itself, for presentation that chains its commands (null: none).
    virtual const Interface::interface_t* commands() const { return nullptr; }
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
    // ---- the game-save builder ----
    // Rebuilds the save-point image (no slot written). Without a title the image's
    // header is kept; a title beginning with "*" keeps the image's title, and an
    // empty label takes the running script's (nothing when not installed).
    std::function<void(const char* title, const char* label)> build_game_save;
    // Asks for the save thumbnail to be taken from the screen again (nothing).
    std::function<void()> request_save_snapshot;
    // The label the save-point image's header holds now ("" when not installed).
    std::function<std::string()> save_point_label;
    // The save point is live outside a battle (false when not installed).
    std::function<bool()> save_point_flag;
    // Allows or forbids the save point (the floor tester's console; nothing).
    std::function<void(bool on)> set_save_point_flag;
    // ---- the floors' field loader ----
    // Builds the floor of the battle from its field's map at a cell; false when it
    // cannot (false when not installed).
    std::function<bool(battle_system_t& system, stratum::cell_t cell)> build_floor_at;
    // Loads the floor's field files into the battle's 3D layer (nothing when not
    // installed); the name has been checked.
    std::function<bool(battle_system_t& system, const counted_string_t& field_name, int32_t field_mode,
                       bool field_flag)>
        load_field_files;

    // ---- the party ----
    // A camp process is open over the battle (false when not installed).
    std::function<bool()> camp_open;
    // Tells the open camp the new active player (nothing when not installed).
    std::function<void(int32_t id)> notify_active_player;
};

inline battle_services_t& battle_services() {
    static battle_services_t services;
    return services;
}

}  // namespace quenlow::battle
