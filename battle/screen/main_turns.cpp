// Readiness, the end of a battle, the turn runners with their order playback, the
// walk of several steps and the windows the controller waits for.
#include <cmath>
#include <numbers>

#include "battle/actions/turn_callbacks.h"
#include "battle/base/logic_serial.h"
#include "battle/logic/player_commands.h"
#include "battle/logic/skill_use.h"
#include "battle/screen/key_config.h"
#include "battle/screen/main.h"
#include "battle/screen/screen_services.h"
#include "battle/system/battle_auto_save.h"
#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_system.h"
#include "battle/system/battle_texts.h"
#include "battle/system/floor_setup.h"
#include "battle/system/unit_factories.h"
#include "battle/unit/unit.h"
#include "data/game_data.h"
#include "data/run_state.h"
#include "engine/process.h"
#include "graphics/di_application.h"
#include "graphics/input_state.h"
#include "olib/checked_format.h"
#include "olib/float_utils.h"
#include "olib/trace.h"

namespace quenlow::battle {

namespace {

// Passed to boost_advance once a player turn or a requested turn has been played.
constexpr double kBoostSeconds = 0.1;

// The direction 0..7 of a vector on the grid (y down), -1 for none.
int32_t direction_of(int32_t dx, int32_t dy) {
    // A zero vector has no angle to measure, so it leaves before atan2.
    if (dx == 0 && dy == 0) return -1;
    // The quarter turn makes up direction 0, and the numbers then run clockwise on the y-down
    // grid: (0,-1) gives 0, (1,0) gives 2, (-1,0) gives 6.
    double angle = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) + std::numbers::pi / 2.0;
    angle = std::fmod(angle, 2.0 * std::numbers::pi);
    // fmod keeps the sign of its input, so up-left, at minus an eighth of a turn, is lifted to
    // seven eighths and becomes 7 instead of -1.
    if (angle < 0.0) angle += 2.0 * std::numbers::pi;
    const auto step = static_cast<int32_t>(std::nearbyint(angle * 8.0 / (2.0 * std::numbers::pi)));
    // Rounding can reach 8 just short of a full turn: (-1,-10) gives about 7.87, which rounds to 8
    // and must wrap to 0.
    return wrap_into_range(step, 0, 8);
}

// A std::string must not be built from a null pointer, so a text without characters becomes the
// empty string.
std::string narrow(const counted_string_t& text) {
    return text.c_str() != nullptr ? std::string(text.c_str()) : std::string();
}

}  // namespace

// ---- readiness ----------------------------------------------------------------------------------

bool main_t::is_busy() {
    while (!open_windows.empty() && open_windows.back().expired()) open_windows.pop_back();
    // Orders still being played keep the screen busy even when no window is open.
    if (system->interface && !system->interface->driver_empty()) return true;
    // The loop above stopped at a live window or emptied the list, so looking at the size is
    // enough. Expired entries below a live one stay until it closes, which does not change the
    // answer.
    if (!open_windows.empty()) return true;
    // A scenario runs, or has not yet handed the screen back to the battle.
    if (!system->entries.empty() || system->token) return true;
    return false;
}

// Despite the name this says nothing about a player: update_readiness adds that condition. The
// deadline must lie strictly in the past.
bool main_t::is_ready() {
    const system_t& turn = *system;
    // When turn_seen is set, it must hold the system's current step count and turn number. If
    // either has moved on, the screen is not ready, whatever the windows say.
    if (turn_seen != nullptr && ((*turn_seen)[0] != turn.step_count || (*turn_seen)[1] != turn.turn_number))
        return false;
    return !is_busy() && screen_now() > deadline;
}

// Works out two levels and acts only when one changes. Idle means the window takes input and
// nothing is running; ready also needs an active player. A lost battle is therefore idle but not
// ready, which check_battle_end relies on.
void main_t::update_readiness(inputter::state_t& frame) {
    const bool idle_candidate = frame.window_active && frame.accepts_input && is_ready();
    bool ready_candidate = idle_candidate && has_active_player(*system);
    // A click still held by the menus when the screen would become ready is theirs:
    // readiness waits one step and the click is dropped.
    if (ready_candidate && !ready && screen_services().take_tracked_press &&
        screen_services().take_tracked_press())
        ready_candidate = false;
    if (idle != idle_candidate) {
        idle = idle_candidate;
        if (idle) {
            // The wheel baseline is moved to the current total on becoming idle, so turns of the
            // wheel made while busy are not left as a difference. Another kind of cursor leaves
            // the baseline as it was.
            const auto* direction = dynamic_cast<const input_info::input_direction_t*>(frame.cursor);
            if (direction != nullptr) wheel_position = direction->wheel_total;
        }
    }
    if (ready != ready_candidate) {
        ready = ready_candidate;
        if (ready)
            WriteTraceLine("the dungeon waits for a command (turn %d)",
                           static_cast<int>(system->turn_number));
        // Leftovers of the previous turn are cleared once, on the change to ready. Doing this on
        // later calls too would wipe a request or a target cell set while the screen waits.
        if (ready) {
            last_input_time = 0.0;
            turn_pressed = {};
            pending_request.reset();
            target_cursor_cell.x = stratum::kUnsetCoord;
            for (int32_t action = 1; action <= 5; ++action)
                if (auto* binding = key_config->binding_of(action)) binding->settle(device_mask());
            // Without an application or device state the pointer is null, and the test below then
            // treats the button as released.
            const DIApplicationState* s =
                DIApplication::current != nullptr ? DIApplication::current->DeviceState() : nullptr;
            // While the button is still held, the kind of the last turn survives the change to
            // ready.
            if (s == nullptr || !s->mouse_down(0)) last_turn_kind = kTurnNone;
            // The voice is tried once for this controller, at the first moment a command could be
            // given.
            if (first_ready) {
                first_ready = false;
                play_arrival_voice();
            }
        }
    }
    // Refreshed on each call, not just when readiness changes.
    no_result = data::get_result_section().result == -1;
}

void main_t::play_arrival_voice() {
    // How the battle was entered is the floor it stands on: its kind and its id. The
    // run remembers it with the game, so that a reload does not speak again.
    data::dungeon_section_t& run = data::get_dungeon_section();
    std::vector<std::array<int32_t, 3>> voices;
    auto collect = [&voices](const std::vector<unit::event_entry_t>& entries) {
        for (const unit::event_entry_t& e : entries) voices.push_back({e.unit_id, e.zero, e.kind});
    };
    // A floor of kind 3 speaks once for its id. If that id is already remembered, the pending flag
    // below is tried, as on other floors.
    if (floor_kind_of(system->floor_info.kind_word) == 3 &&
        run.get().last_voiced_battle != system->floor_info.floor_id) {
        // The floor is marked before the units are searched, so it counts as voiced even if no
        // unit there has an entry.
        run.modify().last_voiced_battle = system->floor_info.floor_id;
        // The bosses that speak when the player arrives.
        for (const auto& [id, u] : system->units)
            if (u && u->data() != nullptr && (u->data()->unit_flags() & 0x20u) != 0 &&
                (u->hostile_flags() & 0x02u) != 0)
                collect(u->event_entries(1));
    } else if (run.get().arrival_voice_pending) {
        // Cleared before the entries are collected, so an empty list uses up the request as well.
        run.modify().arrival_voice_pending = false;
        collect(player_event_entries(*system, 1));
    }
    if (!voices.empty()) screen_voice(voices);
}

void main_t::check_battle_end(inputter::state_t& frame) {
    // update_readiness overwrites ready, so the old value is kept to recognise the step on which
    // the screen becomes ready.
    const bool was_ready = ready;
    update_readiness(frame);
    // Defeat waits for idle, so the orders of the fatal turn have finished playing before the box
    // opens.
    if (defeat_pending && idle && !ready && !has_active_player(*system)) {
        player_lost(frame);
        if (ended()) return;
    }
    auto& counter = system->state.win_event;
    // A counter above 1 is examined on any ready step, a counter of 1 only when the screen has
    // just become ready. If floor_cleared finds an enemy it turns 2 into 1, so the units are not
    // scanned again until a later return to ready.
    if (counter != 0 && ready && (!was_ready || counter > 1)) {
        floor_cleared();
        if (ended()) return;
        // Clearing the floor can schedule an event, so readiness is taken again before the caller
        // uses it.
        update_readiness(frame);
    }
}

void main_t::player_lost(inputter::state_t& frame) {
    // Dropped first, so that later checks do not open a second box for the same defeat.
    defeat_pending = false;
    if (system->state.finish_asap) {
        suicide();
        return;
    }
    // The template comes from the data files: it goes through the checked formatter.
    std::string text;
    const std::string name = narrow(get_bt_text(1, data::get_ivalue(0)));
    const char* format = get_bt_text(0, 40).c_str();
    // A missing or mismatched template leaves the text empty, and the box is still opened.
    if (format == nullptr || !checked_format(text, format, "s", name.c_str())) text.clear();
    const std::shared_ptr<void> box =
        open_review_box(text, narrow(get_bt_text(0, 41)),
                        make_end_controller_callback(std::static_pointer_cast<battle_system_t>(
                            static_cast<core::core_t*>(system)->_weak_this.lock())));
    // Without a box nothing would call the end callback, so the controller is ended directly.
    if (!box) {
        suicide();
        return;
    }
    // open_review_box does not add the box to this list. The entry is what keeps the screen busy
    // while the box lives.
    open_windows.push_back(box);
    const int32_t mode = screen_services().radar_mode ? screen_services().radar_mode() : 1;
    if (screen_services().open_radar) screen_services().open_radar(mode);
    if (screen_services().hide_radar) screen_services().hide_radar();
    system->end_holder.reset();
    // The box is listed and still held by this function, so this call takes idle and ready down at
    // once.
    update_readiness(frame);
}

void main_t::floor_cleared() {
    auto& counter = system->state.win_event;
    for (const auto& [id, unit] : system->units) {
        // One unit with a hostile flag is enough to keep the floor uncleared; the counter is left
        // at 1 for the next return to ready.
        if (unit && unit->hostile_flags() != 0) {
            counter = 1;
            return;
        }
    }
    // Zero stops check_battle_end from scheduling the same victory again.
    counter = 0;
    const bool asap = system->state.finish_asap;
    // Stays empty unless the battle is to finish at once; then the event comes after 2.0 instead
    // of 0.0 and its callback ends the controller.
    std::function<void()> after;
    if (asap) {
        after = make_end_controller_callback(
            std::static_pointer_cast<battle_system_t>(static_cast<core::core_t*>(system)->_weak_this.lock()));
    }
    if (screen_services().schedule_win_event) screen_services().schedule_win_event(asap ? 2.0 : 0.0, after);
}

// Asks a question, and on yes shows the log history before on_done runs. On no, or when the
// history cannot be opened, on_done runs straight away. A null result means no box was opened and
// on_done was not called, so the caller must deal with that.
std::shared_ptr<void> main_t::open_review_box(const std::string& text, const std::string& second,
                                              std::function<void()> on_done, review_open_t on_review_open) {
    if (!screen_services().query_box) return nullptr;
    // The answer can arrive after the controller is gone. The history then still opens, but is not
    // tracked.
    const std::weak_ptr<main_t> weak = self_;
    // The copies of the closure share one function object. It is emptied before it is called, so
    // on_done runs at most once even if it is reached twice.
    auto done = std::make_shared<std::function<void()>>(std::move(on_done));
    auto answer = [weak, done, on_review_open](bool yes) {
        const auto run_done = [done] {
            if (*done) std::exchange(*done, {})();
        };
        if (yes && screen_services().open_log_history) {
            const std::shared_ptr<void> history = screen_services().open_log_history(0, run_done);
            const auto controller = weak.lock();
            if (history) {
                // The listener hears of both windows: the box when it opens and the history that
                // follows it.
                if (on_review_open) on_review_open(history);
                if (controller) controller->track_window(history);
                return;
            }
        }
        run_done();
    };
    std::shared_ptr<void> box = screen_services().query_box(text, second, std::move(answer));
    if (box) {
        screen_sound("se001");
        if (const auto& step = static_cast<core::core_t*>(system)->state) core::weak_queue_push(*step, box);
        if (on_review_open) on_review_open(box);
    }
    return box;
}

// ---- turns --------------------------------------------------------------------------------------

void main_t::play_orders(act::order_list_t orders) {
    // The turn has already been calculated when its orders arrive here, and the save is taken
    // before they are handed on for playback.
    battle_auto_save(false, true, false);
    after_turn_step = 0;
    emit_orders(std::move(orders));
}

void main_t::emit_orders(act::order_list_t orders) {
    // A registered service takes the list as it is, null entries included. The interface is the
    // fallback and gets the list with nulls removed; with neither, the orders are dropped.
    if (screen_services().emit_orders) {
        screen_services().emit_orders(*system, orders);
    } else if (system->interface) {
        orders.erase(std::remove(orders.begin(), orders.end(), nullptr), orders.end());
        system->interface->emit_orders(orders);
    }
}

void main_t::finish_turn(act::order_list_t orders, int32_t kind, inputter::state_t& frame) {
    WriteTraceLine("the player's turn (kind %d)", static_cast<int>(kind));
    play_orders(std::move(orders));
    // Stored before after_turn, whose readiness check may reset it to kTurnNone.
    last_turn_kind = kind;
    after_turn(frame, false);
    system->boost_advance(kBoostSeconds);
}

static act::order_list_t run_turn_step(unit::unit_t& unit, const logic::turn_command& command, bool repeat,
                                       bool continuation) {
    // A registered service replaces the battle's own turn step entirely.
    if (screen_services().turn_step) return screen_services().turn_step(unit, command, repeat, continuation);
    return logic::battle_turn_step(unit, command, repeat, continuation);
}

void main_t::run_move_turn(unit::player_unit_t& player, bool repeat, inputter::state_t& frame, int32_t dir) {
    logic::reset_all_player_use_state(*system);
    // Raised before the turn runs, so that log lines which copy logic_serial while the turn is
    // worked out carry the new number.
    ++logic_serial;
    act::order_list_t orders = run_turn_step(player, actions::step_command_t{player, dir}, repeat, false);
    finish_turn(std::move(orders), kCommandStep, frame);
}

void main_t::run_stay_turn(unit::player_unit_t& player, bool repeat, inputter::state_t& frame, int32_t dir) {
    logic::reset_all_player_use_state(*system);
    ++logic_serial;
    act::order_list_t orders = run_turn_step(player, actions::stay_command_t{player, dir}, repeat, false);
    finish_turn(std::move(orders), kCommandStay, frame);
}

void main_t::run_attack_turn(unit::player_unit_t& player, bool repeat, inputter::state_t& frame) {
    logic::reset_all_player_use_state(*system);
    act::order_list_t orders;
    // Without the service the list stays empty, yet the turn is still finished, saved and checked
    // for the end of the battle.
    if (screen_services().player_attack_turn) orders = screen_services().player_attack_turn(player, repeat);
    finish_turn(std::move(orders), kCommandAttack, frame);
}

void main_t::run_player_command(unit::player_unit_t& player, bool repeat, inputter::state_t& frame,
                                logic::skill_use_t& use) {
    logic::reset_all_player_use_state(*system);
    act::order_list_t orders;
    if (screen_services().player_command_turn)
        orders = screen_services().player_command_turn(player, repeat, use);
    finish_turn(std::move(orders), kTurnMenuCommand, frame);
}

// Runs a turn in which the player does nothing. It bypasses finish_turn: no input is blocked and
// the end of the battle is not checked here.
void main_t::run_scripted_turn(unit::player_unit_t& player, bool repeat, bool catch_up) {
    logic::reset_all_player_use_state(*system);
    ++logic_serial;
    // Adds no orders and returns false, so the step is left with what happens without a player
    // action.
    const logic::turn_command nothing = [](act::order_list_t&, std::shared_ptr<act::action_t>&, int32_t&) {
        return false;
    };
    play_orders(run_turn_step(player, nothing, repeat, catch_up));
    last_turn_kind = kTurnRequested;
    if (const auto& step = static_cast<core::core_t*>(system)->state) step->fresh = true;
    system->boost_advance(kBoostSeconds);
}

void main_t::after_turn(inputter::state_t& frame, bool play_sound) {
    // The end check may end the controller; its callers still return through it.
    const std::shared_ptr<main_t> keep = self_.lock();
    if (play_sound) screen_sound("se001");
    // Withdrawn before the end check, so the rest of this frame starts from blocked input.
    frame.input_allowed = 0;
    check_battle_end(frame);
}

// For a window that costs nothing in turn handling. It is held weakly, so its owner decides when
// it closes and is_busy notices afterwards.
bool main_t::track_window(const std::weak_ptr<void>& window) {
    if (window.expired()) return false;
    if (const auto& step = static_cast<core::core_t*>(system)->state) core::weak_queue_push(*step, window);
    open_windows.push_back(window);
    screen_sound("se001");
    return true;
}

bool main_t::open_window(inputter::state_t& frame, const std::weak_ptr<void>& window) {
    if (window.expired()) return false;
    if (const auto& step = static_cast<core::core_t*>(system)->state) core::weak_queue_push(*step, window);
    open_windows.push_back(window);
    // The window is listed first, so the check inside sees a busy screen and starts neither the
    // defeat nor the victory.
    after_turn(frame, true);
    input_taken = true;
    return true;
}

// ---- the walk -----------------------------------------------------------------------------------

void main_t::run_walk_step(inputter::state_t& frame) {
    // Plays at most one step of the walk per call and needs walk to be set. The end check comes
    // first, because the previous step may have decided the battle.
    check_battle_end(frame);
    if (ended()) return;
    // The walk keeps its state and waits until the previous step has finished playing.
    if (!frame.window_active || !frame.accepts_input || !is_ready()) return;
    // Displaced units are moved before the first step, and the list is cleared so that this
    // happens once.
    if (!walk->relocations.empty()) {
        for (const auto& [id, cell] : walk->relocations) {
            const auto it = system->units.find(id);
            if (it == system->units.end() || !it->second) continue;
            unit::unit_t& moved = *it->second;
            // The direction is taken from the old corner to the new one, so it must be read before
            // set_area.
            const int32_t dir = direction_of(cell.x - moved.area().begin.x, cell.z - moved.area().begin.z);
            moved.set_dir(dir);
            // The size is kept: an area from (4,4) to (6,6) sent to (10,3) ends at (12,5).
            const int32_t w = moved.area().end.x - moved.area().begin.x;
            const int32_t h = moved.area().end.z - moved.area().begin.z;
            moved.set_area({cell, {cell.x + w, cell.z + h}});
            if (screen_services().relocate_actor) screen_services().relocate_actor(id, dir, cell);
        }
        walk->relocations.clear();
    }
    const auto walker = player();
    if (walk->remaining > 0 && walker) {
        // With remaining at 3, three calls run a move turn and the fourth drops the walk.
        --walk->remaining;
        // A step that did not move the walker adds no second entry for the same cell to the trail.
        if (walker->area().begin != walk->last_cell) {
            walk->last_cell = walker->area().begin;
            trail.push_back({walker->area(), false});
        }
        last_input_time = screen_now();
        pending_request.reset();
        const bool repeat = walker->kind27_flag();
        // The walk has no direction of its own: each step follows the way the walker faces at that
        // moment.
        run_move_turn(*walker, repeat, frame, walker->dir());
        return;
    }
    // Reached when the steps are used up, or early when there is no player to move.
    walk.reset();
}

}  // namespace quenlow::battle
