// The controller of the dungeon screen (`battle::main_t`).
//
// One exists while a battle's floor is shown and the player may act. The battle
// system makes it through its factory (`make_main`) and keeps only a weak
// reference; the battle core owns it through its suicider container and hands it
// each sub-step's input frame through its input container (`on_input`). Each step
// it keeps the battle's key bindings installed, latches presses made while the
// screen is busy, plays a walk of several steps, decides whether the player may act
// (readiness) and notices the end of the battle, and turns keys, mouse and pad into
// one command that runs one turn and plays its orders.
//
// It computes no battle rules: turns come from the turn step, their presentation
// from the order builders and the HUD, reached through screen_services(). Once it
// has ended itself (`suicide`) it does no more work in that step. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/base/act_records.h"
#include "battle/base/cells.h"
#include "battle/screen/floor_objects.h"
#include "battle/system/battle_services.h"
#include "engine/inputter.h"
#include "engine/suicider.h"
#include "graphics/input_direction.h"

namespace quenlow::data::KEYCFG {
struct key_config_t;
struct device_mask_t;
}  // namespace quenlow::data::KEYCFG

namespace quenlow::info {
struct skillinf_t;
}

namespace quenlow::battle {

class battle_system_t;
namespace unit {
class unit_t;
class player_unit_t;
class ltrap_t;
}  // namespace unit
class lower_notes_t;
namespace logic {
struct skill_use_t;
}

// The player's command of one turn: kind 0 none, 1 step, 2 stay, 3 normal attack;
// a direction 0..7 (a step's) or -1 (keep the facing).
struct command_t {
    int32_t kind = 0;
    int32_t direction = -1;
    friend bool operator==(const command_t&, const command_t&) = default;
};
inline constexpr int32_t kCommandNone = 0;
inline constexpr int32_t kCommandStep = 1;
inline constexpr int32_t kCommandStay = 2;
inline constexpr int32_t kCommandAttack = 3;

// Kinds of the last turn run.
inline constexpr int32_t kTurnNone = 0;
inline constexpr int32_t kTurnMenuCommand = 4;
inline constexpr int32_t kTurnRequested = 5;

// A press found while reading keys: {id (shortcuts and skills), fired, on release}.
struct press_t {
    int32_t id = 0;
    bool fired = false;
    bool on_release = false;
};

// A press remembered for a short while, so that a key pressed just before the screen
// becomes ready still acts.
struct latch_t {
    static constexpr double kLifetime = 0.3;
    double time = std::numeric_limits<double>::lowest();
    press_t value;

    void store(const press_t& press, double now) {
        value = press;
        time = now;
    }
    // The press when it was stored at most 0.3 s ago, else nothing; empty afterwards.
    press_t take(double now) {
        const press_t held = value;
        value = {};
        return now - time > kLifetime ? press_t{} : held;
    }
};

// A direction press that has not stepped yet. Its keys may be let go before it could
// step (a tap shorter than the diagonal window, which at a low frame rate is a single
// frame, or one made while the screen was busy): it is then kept for as long as a
// latch, so that every tap steps once.
struct step_tap_t {
    bool armed = false;     // a press seen that no step, stay or turn has used
    bool released = false;  // its keys are up again
    double time = 0.0;      // when they were let go
    input_info::tracker_t request;
};

// The walk of several steps a skill hands to the controller.
struct walk_t {
    int32_t remaining = 0;
    stratum::cell_t last_cell{};
    // Units to be shown at a new cell, by unit id.
    std::map<int32_t, stratum::cell_t> relocations;
};

// The attack-range hint shown a moment after the screen became ready: armed at
// `time` (0: not armed; the largest double: shown for `direction`).
struct front_hint_t {
    double time = 0.0;
    int32_t direction = -1;
    std::shared_ptr<void> marker;
};

// A rectangle the player entered during a walk.
struct trail_entry_t {
    stratum::both_edge_t area{};
    bool stopped = false;
};

// What command reading knows of the mouse (the cursor record): the cursor's screen
// point, the floor point and cell under it, the direction and angle from the player
// towards it, and whether it lies in the window. Unset points are NaN. Filled once
// per step by update_cursor (cursor_pick.h).
struct cursor_t {
    static constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();
    std::array<float, 2> screen{kUnset, kUnset};
    std::array<float, 3> world{kUnset, kUnset, kUnset};
    std::array<float, 2> grid{kUnset, kUnset};
    stratum::cell_t cell{stratum::kUnsetCoord, stratum::kUnsetCoord};
    std::array<float, 2> player_centre{kUnset, kUnset};
    std::array<float, 2> offset{kUnset, kUnset};
    std::array<int32_t, 2> offset_cells{0, 0};
    float angle = kUnset;
    int32_t direction = -1;
    std::array<float, 2> previous_screen{kUnset, kUnset};
    bool captured = false;
    bool in_window = false;
};

class main_t : public suicider::node_t,
               public suicider::has_on_suicide,
               public inputter::node_t,
               public controller_t {
public:
    main_t(const std::shared_ptr<main_t>& self, battle_system_t& system, std::array<uint32_t, 2>* turn_seen);
    ~main_t() override;
    main_t(const main_t&) = delete;
    main_t& operator=(const main_t&) = delete;

    // ---- the core's calls ----
    void on_input(inputter::state_t& frame) override;
    void on_suicide(bool owner_ends) override;
    bool waiting_for_command() override;

    // ---- readiness and the end of the battle ----
    bool is_busy();
    bool is_ready();
    void update_readiness(inputter::state_t& frame);
    void check_battle_end(inputter::state_t& frame);
    // The controller has ended itself (or its core let it go).
    bool ended() const { return owner == nullptr; }

    // ---- turns ----
    void run_move_turn(unit::player_unit_t& player, bool repeat, inputter::state_t& frame, int32_t dir);
    void run_stay_turn(unit::player_unit_t& player, bool repeat, inputter::state_t& frame, int32_t dir);
    void run_attack_turn(unit::player_unit_t& player, bool repeat, inputter::state_t& frame);
    void run_player_command(unit::player_unit_t& player, bool repeat, inputter::state_t& frame,
                            logic::skill_use_t& use);
    void run_scripted_turn(unit::player_unit_t& player, bool repeat, bool catch_up);
    void after_turn(inputter::state_t& frame, bool play_sound);
    bool track_window(const std::weak_ptr<void>& window);
    bool open_window(inputter::state_t& frame, const std::weak_ptr<void>& window);
    // Hands a walk of several steps to the controller.
    void start_walk(std::unique_ptr<walk_t> walk_record) { walk = std::move(walk_record); }

    // ---- commands ----
    bool execute_command(inputter::state_t& frame, const command_t& command);
    void turn_in_place(int32_t dir, bool clear_cursor);
    bool use_skill_shortcut(inputter::state_t& frame, int32_t skill_id);
    void open_camp_menu(inputter::state_t& frame);
    // The floor tester's console (debug_console.h); true when it ended the controller.
    bool run_debug_command(inputter::state_t& frame);
    // The confirm-and-review box: a yes opens the message history first; `on_done`
    // runs exactly once either way. `on_review_open` is told of the box when it opens
    // and of the history window when a yes opens it.
    using review_open_t = std::function<void(const std::shared_ptr<void>& window)>;
    std::shared_ptr<void> open_review_box(const std::string& text, const std::string& second,
                                          std::function<void()> on_done, review_open_t on_review_open = {});

    // ---- between turns ----
    // The exclamation over the player when an alert is pending and none is shown.
    void show_alert();
    // Hidden enemies decide again whether they stay hidden (once per enemy turn).
    void update_hidden_enemies();
    // Queues the shown units' condition icons 0.25 s after the turn serial moved.
    void update_condition_icons(const inputter::state_t& frame);
    // The grid and diagonal overlay while the diagonal lock is held, the grid and
    // facing overlay while turning in place.
    void update_overlays();
    void refresh_facing_overlay();
    void update_front_hint(bool nothing_to_show);

    // ---- the floor objects after a turn (after_turn_pass.cpp, devices.cpp) ----
    // One step of the after-turn pass: collect, act on one object, end the turn, mark
    // the save point.
    void after_turn_pass();
    void end_turn_step();
    // Takes the item into the inventory; its message lines replace the batch's lines.
    lower_result_t pick_up_item(unit::litem_t& item, lower_notes_t& notes);
    // The pick-up the unit move runs at each cell the unit enters.
    auto_pick_up_t auto_pick_up(unit::unit_t& unit);
    // The live entries, by record kind in descending order.
    std::vector<lower_entry_t> make_pending_lowers(const std::vector<lower_entry_t>& entries);
    // Sets the device off under the unit; its message lines go into the batch.
    lower_result_t activate_device(unit::ltrap_t& device, unit::unit_t* unit, lower_notes_t& notes);
    // The portal's question (a box, or the confirm-and-review box of an exit); the
    // window, empty when none opened and the portal finished at once.
    std::weak_ptr<void> ask_portal(unit::ltrap_t& device, unit::unit_t* unit, int32_t device_kind,
                                   lower_notes_t& notes);

    // ---- input readers ----
    press_t read_menu_key(const inputter::state_t& frame, bool read_now);
    press_t read_shortcut_key(const inputter::state_t& frame, bool read_now);
    press_t read_skill_key(const inputter::state_t& frame, bool read_now);
    command_t read_command(inputter::state_t& frame);
    // {direction or -1, from the mouse}.
    std::pair<int32_t, bool> read_direction(inputter::state_t& frame);
    // A step or turn by key or pad: the mouse is out of use, and its target is found
    // anew once it is used again.
    void keys_take_over();

    // ---- fields ----
    data::KEYCFG::key_config_t* key_config;
    battle_system_t* system;
    std::array<uint32_t, 2>* turn_seen;
    std::vector<std::weak_ptr<void>> open_windows;
    int64_t wheel_position = 0;
    double last_input_time = 0.0;
    std::unique_ptr<input_info::tracker_t> pending_request;
    bool idle = false;
    bool ready = false;
    bool no_result = true;
    bool defeat_pending = true;
    // The arrival voice is still to play at the first ready step of this battle.
    bool first_ready = true;
    int32_t last_turn_kind = kTurnNone;
    int32_t after_turn_step = 0;
    cursor_t cursor;
    bool target_valid = false;
    bool target_is_player = false;
    bool no_target_look = true;
    stratum::cell_t target_cursor_cell{stratum::kUnsetCoord, stratum::kUnsetCoord};
    stratum::both_edge_t target_rect{};
    std::vector<std::shared_ptr<void>> target_markers;
    std::vector<std::shared_ptr<void>> debug_text_handles;
    std::array<float, 2> saved_cursor_position{-1.0f, -1.0f};
    bool turn_held = false;
    press_t turn_pressed;
    bool diagonal_held = false;
    std::vector<trail_entry_t> trail;
    std::shared_ptr<lowers_t> lowers;
    front_hint_t front_hint;
    // {grid lines, diagonal or facing marker}; empty while not shown.
    std::array<std::shared_ptr<void>, 2> grid_overlay, facing_overlay;
    double icon_time = 0.0;  // input time summed since the turn serial moved
    bool any_latched = false;
    bool input_taken = false;
    latch_t latch_click, latch_act, latch_menu, latch_shortcut, latch_skill;
    step_tap_t step_tap;
    double deadline = 0.0;
    int32_t direction_binding_handle = 0;
    int32_t alt_direction_binding_handle = 0;
    int32_t skip_binding_handle = 0;
    std::unique_ptr<walk_t> walk;

private:
    void install_bindings(const inputter::state_t& frame);
    void withdraw_bindings();
    void latch_input(const inputter::state_t& frame);
    // Keeps the direction press of this step in `step_tap`.
    void note_step_tap(const inputter::state_t& frame, double now);
    void run_walk_step(inputter::state_t& frame);
    void catch_up_turns();
    void read_modifiers(const inputter::state_t& frame);
    void message_history(inputter::state_t& frame);
    void screen_keys(inputter::state_t& frame);
    // Marks the save point due and plays the orders of a turn.
    void play_orders(act::order_list_t orders);
    // Plays orders at once through one emission context.
    void emit_orders(act::order_list_t orders);
    void finish_turn(act::order_list_t orders, int32_t kind, inputter::state_t& frame);
    void player_lost(inputter::state_t& frame);
    void play_arrival_voice();
    void floor_cleared();
    // Whether a unit that counts for bumping stands in the cell in front of the player.
    bool hidden_unit_ahead(unit::player_unit_t& player, int32_t dir);
    std::shared_ptr<unit::player_unit_t> player() const;
    data::KEYCFG::device_mask_t device_mask() const;
    void opening_notice();
    // The overlay pair over the player: the grid lines and the second mark.
    std::array<std::shared_ptr<void>, 2> make_overlay(bool facing);

    std::weak_ptr<main_t> self_;
    // Direction sets installed in the direction-key stacks.
    std::shared_ptr<input_info::direction_keys_t> direction_keys_;
    std::shared_ptr<input_info::direction_keys_t> alt_direction_keys_;
};

// Makes the controller of a battle (the pre-shared scheme) and registers it with the
// battle core's input and suicider containers.
std::shared_ptr<main_t> make_main(battle_system_t& system);

// A callback that lets the battle's controller end itself, when both still exist.
std::function<void()> make_end_controller_callback(std::weak_ptr<battle_system_t> system);

// Installs the controller's factory and the questions the battle and the AI ask of it.
void install_screen_services();

// The battle system's questions about its controller.
bool is_end_condition_met(battle_system_t& system);
bool is_walking(battle_system_t& system);
bool has_active_player(battle_system_t& system);

}  // namespace quenlow::battle
