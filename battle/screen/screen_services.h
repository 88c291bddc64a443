// What the dungeon screen's controller needs of the subsystems above it and of the
// clock and the sound: the player's attack and command turns of the order builders,
// the HUD's boxes, history, radar, captions and actor commands, the camp opened
// over the dungeon, the dungeon data interface's menu skill and the save point.
//
// The order builders, the HUD, the camp and the start-up install these; tests
// install recording fakes. A slot that is not installed answers the neutral value
// beside it (no window, no orders, mode 1). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/base/act_records.h"
#include "battle/base/cells.h"
#include "battle/base/interface.h"
#include "battle/logic/turn_step.h"

struct DIApplicationState;

namespace quenlow::info {
struct skillinf_t;
}
namespace quenlow::inputter {
struct state_t;
}

namespace quenlow::battle {

class battle_system_t;
class main_t;
namespace unit {
class player_unit_t;
class ltrap_t;
}  // namespace unit
namespace logic {
struct skill_use_t;
}

struct screen_services_t {
    // ---- clock and sound ----
    // Seconds of the program clock (GetTimeSeconds when not installed).
    std::function<double()> now;
    // Plays an interface sound by name (the sound cache when not installed).
    std::function<void(const char* name, float volume)> play_sound;
    // Plays one of the voices ({speaker, variant, category}) at random (the voice
    // layer when not installed).
    std::function<void(const std::vector<std::array<int32_t, 3>>& voices)> play_random_voice;

    // ---- turns ----
    // One turn step (the skill logic's when not installed).
    std::function<act::order_list_t(unit::unit_t& unit, const logic::turn_command& command, bool repeat,
                                    bool continuation)>
        turn_step;
    // The player's normal-attack turn and its command turn of the order builders;
    // both advance the logic serial themselves (no orders when not installed).
    std::function<act::order_list_t(unit::player_unit_t& player, bool repeat)> player_attack_turn;
    std::function<act::order_list_t(unit::player_unit_t& player, bool repeat, logic::skill_use_t& use)>
        player_command_turn;
    // Plays orders through one emission context (the battle's facade when not installed).
    std::function<void(battle_system_t& system, const act::order_list_t& orders)> emit_orders;
    // The once-per-turn update of the battle when the turn serial moved (nothing).
    std::function<void(battle_system_t& system)> once_per_turn;
    // The player's marker update and floor-standing check after an equipment change:
    // the orders they produce (none).
    std::function<act::order_list_t(battle_system_t& system)> floor_state_orders;

    // ---- windows of the HUD; each answers the window, empty when none opened ----
    std::function<std::shared_ptr<void>(const std::string& text)> notice_box;
    // A yes/no box, default yes; the answer is called once with true for yes.
    std::function<std::shared_ptr<void>(const std::string& text, const std::string& second,
                                        std::function<void(bool yes)> answer)>
        query_box;
    // The message history scrolled by a direction; on_close runs when it closes.
    std::function<std::shared_ptr<void>(int32_t direction, std::function<void()> on_close)> open_log_history;
    std::function<std::shared_ptr<void>()> show_manual;
    // The camp opened from the dungeon with a command and its parameter.
    std::function<std::shared_ptr<void>(int32_t command, int32_t parameter)> open_camp;

    // ---- the HUD's commands ----
    // The radar's mode (1 when no radar exists), opening it in a mode, hiding it.
    std::function<int32_t()> radar_mode;
    std::function<void(int32_t mode)> open_radar;
    std::function<void()> hide_radar;
    // The player's actor turns, behind its running commands (first container).
    std::function<void(int32_t unit, int32_t dir)> turn_actor;
    // A unit's actor turns and is placed at a cell (second container).
    std::function<void(int32_t unit, int32_t dir, stratum::cell_t cell)> relocate_actor;
    // A caption shown while its owner lives (second container).
    std::function<void(const std::string& text, std::weak_ptr<void> owner)> show_caption;
    // Behind every running command of the first container: a wait, then the script
    // event "win_event", then `after` (may be empty).
    std::function<void(double wait, std::function<void()> after)> schedule_win_event;
    // The walk token hides the unit footers while it lives (second container).
    std::function<void(std::shared_ptr<int32_t> token)> register_walk_token;
    // Resets every actor's per-step motion behind the running commands.
    std::function<void()> reset_actor_motion;
    // A log line chained behind the node (the root container for none), skipped at run
    // time while the skip flag is set; answers the new node.
    std::function<Interface::node_ptr(const Interface::node_ptr& head, uint64_t serial,
                                      const std::string& line, std::weak_ptr<bool> skip)>
        log_guarded;
    // Between turns: the exclamation over a cell and a unit's condition icons (second
    // container); a log line under a serial.
    std::function<void(stratum::cell_t cell)> pop_exclamation;
    std::function<void(int32_t unit, const std::vector<int32_t>& conditions)> set_conditions;
    std::function<void(uint64_t serial, const std::string& line)> log;
    // The player's input indicator stays shown while a registered object lives.
    std::function<void(std::weak_ptr<void> object)> register_input_indicator;
    // A timed wait chained behind the node.
    std::function<Interface::node_ptr(const Interface::node_ptr& head, double seconds)> wait_after;
    // The shell's mouse press tracking: true when it holds a press, which it then
    // forgets (false when not installed).
    std::function<bool()> take_tracked_press;

    // ---- the floor objects after a turn ----
    // The presentation facade of the running battle (null when none or not installed).
    std::function<const Interface::interface_t*()> facade;
    // The actors' marker update (nothing).
    std::function<void()> update_markers;
    // Ages the entries erased actors left behind by one turn (nothing).
    std::function<void()> age_residua;
    // The per-turn refresh of the units: its orders (none).
    std::function<act::order_list_t(battle_system_t& system)> refresh_units;
    // The unit's reaction motion played through the action sequence builder; the
    // node the device's further presentation follows (null: none, when not installed).
    std::function<Interface::node_ptr(unit::unit_t& unit, int32_t motion)> reaction_motion;
    // The drop motion of a unit leaving through an exit (null when not installed).
    std::function<Interface::node_ptr(int32_t unit)> drop_motion;
    // Runs the device's skill from its cell on the unit; the run's result and its
    // orders (0 and none when not installed).
    std::function<int32_t(unit::ltrap_t& device, const info::skillinf_t& skill, unit::unit_t& unit,
                          act::order_list_t& orders)>
        run_device_skill;

    // ---- the dungeon data interface ----
    // Runs a skill chosen by a shortcut as a free action or the player's turn;
    // `run_player_command` with the request when not installed.
    std::function<void(main_t& controller, unit::player_unit_t& player, const info::skillinf_t& record,
                       inputter::state_t& frame)>
        run_menu_skill;
};

screen_services_t& screen_services();
// The battle interface when the HUD is installed, else null.
const Interface::interface_t* screen_facade();
// The input devices' state of the running application, or null without one.
const DIApplicationState* screen_input_state();

// The program clock as the controller reads it.
double screen_now();
void screen_sound(const char* name, float volume = 1.0f);
// One of the voices ({speaker, variant, category}) at random.
void screen_voice(const std::vector<std::array<int32_t, 3>>& voices);

}  // namespace quenlow::battle
