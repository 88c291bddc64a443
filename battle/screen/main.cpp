// The controller's life and its step: construction and registration, the key
// bindings, the input latches, the walk and the turn catch-up, and the order of the
// per-step handlers.
#include "battle/screen/main.h"

#include <algorithm>

#include "battle/actions/summons.h"
#include "battle/base/logic_serial.h"
#include "battle/screen/cursor_pick.h"
#include "battle/screen/key_config.h"
#include "battle/screen/screen_services.h"
#include "battle/screen/youkon_kotodama.h"
#include "battle/system/battle_auto_save.h"
#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_system.h"
#include "battle/unit/unit.h"
#include "data/game_data.h"
#include "engine/debugdraw.h"
#include "engine/pre_shared.h"
#include "engine/process.h"
#include "graphics/di_application.h"
#include "graphics/input_state.h"
#include "graphics/shell_services.h"

namespace quenlow::battle {

using data::KEYCFG::device_mask_t;

namespace {

bool mouse_pressed(uint32_t button) {
    const DIApplicationState* s = screen_input_state();
    return s != nullptr && s->mouse_triggered(button);
}

// Like mouse_pressed, this reads the input state directly, without the key configuration or its
// device mask.
bool key_pressed(uint32_t key) {
    const DIApplicationState* s = screen_input_state();
    return s != nullptr && s->key_triggered(key);
}

// Entries of the controller's binding stacks: one handle each; the skip-key stack of
// the shell is kept in step with the third.
struct binding_stack_t {
    // Handles start at 1 so that 0 can mean "not installed" in the controller. A new one is the
    // last plus 1, so the list stays ascending and free of duplicates: with 1 and 2 present,
    // withdrawing 1 leaves 2 and the next is 3.
    std::vector<int32_t> handles;
    int32_t install() {
        const int32_t handle = handles.empty() ? 1 : handles.back() + 1;
        handles.push_back(handle);
        return handle;
    }
    // The position of the handle, or -1.
    int32_t withdraw(int32_t handle) {
        // The position is found before the erase because the caller needs it to remove the
        // matching entry of the shell's skip-key stack.
        const auto it = std::find(handles.begin(), handles.end(), handle);
        if (it == handles.end()) return -1;
        const auto at = static_cast<int32_t>(it - handles.begin());
        handles.erase(it);
        return at;
    }
};
// These stacks are shared by all controllers of the process, so a controller may withdraw an entry
// that is not the last.
binding_stack_t direction_stack, alt_direction_stack, skip_stack;

constexpr uint32_t kDirectionOwnerBase = 0x4254'0000u;  // owner ids of the controller's direction sets

}  // namespace

// ---- life ---------------------------------------------------------------------------------------

main_t::main_t(const std::shared_ptr<main_t>& self, battle_system_t& owner_system,
               std::array<uint32_t, 2>* seen)
    : key_config(&data::KEYCFG::get_key_config()), system(&owner_system), turn_seen(seen), self_(self) {
    // The controller registers itself while still under construction, which needs a shared pointer
    // to exist already; make_main therefore builds it through make_pre_shared and passes that
    // pointer in.
    owner_system.inputters.add(std::static_pointer_cast<inputter::node_t>(self));
    // Any earlier owner is left first, so that the battle system can adopt the node.
    if (suicider::node_t::owner != nullptr) suicider::node_t::detach();
    owner_system.adopt(std::static_pointer_cast<suicider::node_t>(self));
    // The battle runs while its controller lives: once it has ended, the core finishes.
    owner_system.keep_alive(std::weak_ptr<main_t>(self));
    debug_text_handles = register_cursor_texts(*this);
    opening_notice();
}

main_t::~main_t() {
    // Harmless after on_suicide, since withdraw_bindings skips each handle that is already 0.
    withdraw_bindings();
}

void main_t::on_suicide(bool) {
    // The bindings go as soon as the controller ends, not when it is destroyed, because another
    // shared pointer, such as the one on_input keeps, may hold the object longer.
    withdraw_bindings();
    walk.reset();
}

std::shared_ptr<main_t> make_main(battle_system_t& system) {
    // The seen-turn counters are passed as a pointer into the battle's state, so that state must
    // outlive the controller's use of them.
    return make_pre_shared<main_t>(system, &system.state.turn.seen_turns);
}

std::function<void()> make_end_controller_callback(std::weak_ptr<battle_system_t> weak_system) {
    // The callback holds the battle weakly and so does not prolong its life. It does nothing when
    // the battle is gone or its main object is not this controller type.
    return [weak_system] {
        const auto held_system = weak_system.lock();
        if (!held_system) return;
        const auto controller = std::dynamic_pointer_cast<main_t>(held_system->main.lock());
        if (controller) controller->suicide();
    };
}

std::shared_ptr<unit::player_unit_t> main_t::player() const {
    return system->get_active_player();
}

device_mask_t main_t::device_mask() const {
    // While the debug overlay's text shows and its key is held, typed keys are the
    // overlay's words, not the player's commands.
    const auto overlay =
        std::static_pointer_cast<debugdraw::debug_t>(static_cast<core::core_t*>(system)->debug);
    // A false mask switches off the pad together with the keyboard.
    return device_mask_t::from(!(overlay && overlay->text_showing()));
}

bool main_t::waiting_for_command() {
    return ready || is_ready();
}

// ---- key bindings -------------------------------------------------------------------------------

void main_t::install_bindings(const inputter::state_t& frame) {
    // Runs at every step. Losing the top place or the input withdraws all three bindings, and
    // regaining it installs them anew, with the key configuration as it stands then.
    if (!frame.is_top || !frame.accepts_input) {
        withdraw_bindings();
        return;
    }
    if (direction_binding_handle != 0 && alt_direction_binding_handle != 0 && skip_binding_handle != 0)
        return;
    // The overlaps are rebuilt only when a binding is missing, before any of this step's key tests
    // read them.
    key_config->clear_overlaps();
    key_config->build_overlaps();
    auto make_keys = [this](int set) {
        const uint32_t word = key_config->directions_word(set);
        auto keys = std::make_shared<input_info::direction_keys_t>();
        // The word holds one key per byte, lowest first: 0x04030201 gives the keys 1, 2, 3 and 4.
        for (int i = 0; i < 4; ++i) (*keys)[i] = (word >> (8 * i)) & 0xFF;
        return keys;
    };
    if (direction_binding_handle == 0) {
        direction_binding_handle = direction_stack.install();
        direction_keys_ = make_keys(0);
        // The owner id is the base plus the handle, so handle 3 is 0x42540003. Withdrawal must
        // compute the same id to find the entry.
        input_info::InsertDirectionKeys(input_info::direction_map_t::orthogonal,
                                        kDirectionOwnerBase + static_cast<uint32_t>(direction_binding_handle),
                                        direction_keys_);
    }
    if (alt_direction_binding_handle == 0) {
        alt_direction_binding_handle = alt_direction_stack.install();
        // The second set is only kept in the controller; unlike the first, it is not inserted into
        // the direction map here.
        alt_direction_keys_ = make_keys(1);
    }
    if (skip_binding_handle == 0) {
        skip_binding_handle = skip_stack.install();
        // Pushed at the end just as the handle was, so an entry has the same position in both
        // stacks. Withdrawal by position relies on this.
        app::skip_key_stack.push_back(
            {key_config->binding1.key, static_cast<int8_t>(key_config->binding1.pad)});
    }
}

void main_t::withdraw_bindings() {
    if (direction_binding_handle != 0) {
        direction_stack.withdraw(direction_binding_handle);
        // The removal has to come before the handle is zeroed, because the owner id is derived
        // from it.
        input_info::RemoveDirectionKeys(
            input_info::direction_map_t::orthogonal,
            kDirectionOwnerBase + static_cast<uint32_t>(direction_binding_handle));
        direction_binding_handle = 0;
        direction_keys_.reset();
    }
    if (alt_direction_binding_handle != 0) {
        alt_direction_stack.withdraw(alt_direction_binding_handle);
        alt_direction_binding_handle = 0;
        alt_direction_keys_.reset();
    }
    if (skip_binding_handle != 0) {
        const int32_t at = skip_stack.withdraw(skip_binding_handle);
        // The position is checked against the shell's own stack, which other code can reach and
        // which may be shorter.
        if (at >= 0 && static_cast<size_t>(at) < app::skip_key_stack.size())
            app::skip_key_stack.erase(app::skip_key_stack.begin() + at);
        skip_binding_handle = 0;
    }
}

// ---- latches ------------------------------------------------------------------------------------

void main_t::latch_input(const inputter::state_t& frame) {
    const bool scenario_idle = system->entries.empty() && !system->token;
    // Presses are latched only with no window open, no scenario entry or token pending, and input
    // accepted.
    if (open_windows.empty() && scenario_idle && frame.accepts_input) {
        // Once nothing is busy, the mark of an already used press is dropped and releases count
        // again.
        if (!is_busy()) input_taken = false;
        const double now = screen_now();
        auto store = [&](latch_t& latch, const press_t& press) {
            if (!press.fired && press.id == 0) return;
            // A press reported on release while the input is marked as taken is the end of a hold
            // that has already acted. It is swallowed once and the mark is cleared, so the next
            // one is stored.
            if (press.on_release && input_taken) {
                input_taken = false;
                return;
            }
            latch.store(press, now);
            any_latched = true;
        };
        if (key_config->binding2.pressed(device_mask())) store(latch_act, {0, true, false});
        if (mouse_pressed(0) && cursor.in_window) store(latch_click, {0, true, false});
        store(latch_menu, read_menu_key(frame, true));
        store(latch_shortcut, read_shortcut_key(frame, true));
        store(latch_skill, read_skill_key(frame, true));
        note_step_tap(frame, now);
    } else {
        // Latched presses are thrown away here, so a key pressed before a window opened does not
        // act after it closes. The flag saves clearing the five latches again at each step.
        step_tap = {};
        if (any_latched) {
            for (latch_t* latch : {&latch_click, &latch_act, &latch_menu, &latch_shortcut, &latch_skill})
                latch->value = {};
            any_latched = false;
        }
    }
}

// ---- the step -----------------------------------------------------------------------------------

void main_t::on_input(inputter::state_t& frame) {
    // The step may end the controller; it stays alive until the step is over.
    const std::shared_ptr<main_t> keep = self_.lock();
    // The test is repeated after the calls below that can end the controller, so nothing more is
    // done for a battle that is over.
    if (ended()) return;

    // The bindings come first, because latching tests keys against the overlaps built there.
    install_bindings(frame);
    latch_input(frame);

    // A unit that left with a summon-on-leaving passive is replaced now.
    {
        act::order_list_t orders;
        if (actions::serve_pending_summon(*system, orders)) play_orders(std::move(orders));
    }

    // A walk in progress has the step to itself: turn catch-up and the pending youkon and kotodama
    // wait until it is over.
    if (walk) {
        run_walk_step(frame);
    } else if (frame.accepts_input) {
        catch_up_turns();
        if (frame.window_active && is_ready()) {
            // The kotodama is played only if no youkon was played or the controller is still ready
            // after it, so the two do not start on top of each other.
            if (!play_pending_youkon(*system) || is_ready()) play_pending_kotodama(*system);
            system->unseen_enemies.clear();
        }
    }
    if (ended()) return;

    show_alert();
    check_battle_end(frame);
    if (ended()) return;
    update_cursor(*this, frame);

    if (ready) {
        system->walk_token.reset();
        if (system->state.miasma_checked_turn != system->condition_advance_count) {
            // The count is stored before the service runs, so the service is called once per
            // advance of the count, however many steps the player takes to decide.
            system->state.miasma_checked_turn = system->condition_advance_count;
            if (screen_services().once_per_turn) screen_services().once_per_turn(*system);
        }
        update_hidden_enemies();
        update_condition_icons(frame);
        if (ended()) return;
        if (run_debug_command(frame)) return;
        // A result of -1 means the battle is undecided; any other value ends the controller.
        if (data::get_result_section().result != -1) {
            suicide();
            return;
        }
    }

    // The modifiers are refreshed before the command and the direction are read, so turn_held and
    // diagonal_held belong to this step.
    read_modifiers(frame);
    update_mouse_target(*this);

    bool handled = false;
    const command_t command = read_command(frame);
    if (command.kind != kCommandNone) handled = execute_command(frame, command);
    if (ended()) return;
    const press_t skill = read_skill_key(frame, false);
    // The call stands left of the "or", so it runs even when a command was already handled.
    if (skill.id != 0) handled = use_skill_shortcut(frame, skill.id) || handled;
    if (ended()) return;

    // The pending save waits for a ready step in which no command or skill was handled.
    if (autosave_pending && ready && !handled) {
        battle_auto_save(true, true, false);
        if (const auto& step = static_cast<core::core_t*>(system)->state) step->fresh = true;
        if (screen_services().reset_actor_motion) screen_services().reset_actor_motion();
    }

    if (read_menu_key(frame, false).fired) open_camp_menu(frame);
    if (ended()) return;
    const press_t shortcut = read_shortcut_key(frame, false);
    if (shortcut.id != 0 && screen_services().open_camp) {
        // Shortcut ids count from 1, with 0 for none, while the camp service counts from 0: id 3
        // opens entry 2.
        open_window(frame, screen_services().open_camp(10, shortcut.id - 1));
    }
    if (ended()) return;
    message_history(frame);
    screen_keys(frame);
    if (ended()) return;

    // Turning in place comes after the commands and windows, each of which may already have ended
    // the step. A direction of -1 means none.
    const auto [dir, from_mouse] = read_direction(frame);
    if (dir != -1) turn_in_place(dir, from_mouse);
    refresh_target_markers(*this);

    update_overlays();
    update_front_hint(handled || !ready);
}

void main_t::catch_up_turns() {
    // The after-turn pass runs while floor objects are pending, and again while the
    // shown turn lags behind the battle's and nothing is playing. The bound only
    // guards against a turn step that never advances the counters.
    const system_t& turn = *system;
    // Being busy holds back only the passes for a lagging turn; pending floor objects are served
    // regardless. Without the counters there is no lag to catch up. As an example, seen values of
    // 4 and 2 against a battle at 5 and 2 ask for another pass.
    auto behind = [&] {
        return turn_seen != nullptr &&
               ((*turn_seen)[0] != turn.step_count || (*turn_seen)[1] != turn.turn_number) && !is_busy();
    };
    for (int guard = 0; guard < 256 && (lowers || behind()); ++guard) {
        after_turn_pass();
        if (ended()) return;
    }
}

void main_t::read_modifiers(const inputter::state_t& frame) {
    const device_mask_t mask = device_mask();
    const auto* direction = dynamic_cast<const input_info::input_direction_t*>(frame.cursor);
    // A cursor that is not a direction input has no right stick, so it counts as idle and the keys
    // decide.
    const bool turn_request_idle =
        direction == nullptr || direction->right_stick.event == input_info::kEventNone;
    data::KEYCFG::overlapable_t* turn_head = key_config->binding_of(5);
    // Action 5 has two copies. The one from binding_of tells whether the key is held, and the tail
    // copy, reached directly by index, tells of the press.
    data::KEYCFG::overlapable_t* turn_tail = &key_config->fixed[3];  // the tail copy of 5
    const DIApplicationState* s = screen_input_state();
    const bool fourth_held = s != nullptr && s->mouse_down(3);
    if (turn_request_idle) {
        // The head is tested first, so its overlaps are updated even when the mouse button already
        // answers.
        turn_held = turn_head->held(mask, false) || fourth_held;
        turn_pressed = {};
        if (turn_held) {
            // A press counts only while turning is held, either from the tail binding or from
            // mouse button 3, the fourth one.
            if (turn_tail->pressed(mask) || mouse_pressed(3)) turn_pressed = {0, true, false};
        }
    } else {
        // Right stick activity holds the turn mode by itself but never reports a press.
        turn_held = true;
        turn_pressed = {};
    }
    diagonal_held = key_config->binding_of(4)->held(mask, false);
}

void main_t::message_history(inputter::state_t& frame) {
    if (!idle || !frame.input_allowed) return;
    const auto* direction = dynamic_cast<const input_info::input_direction_t*>(frame.cursor);
    int32_t scroll = 0;
    if (direction != nullptr) {
        // The wheel total is compared with the last one seen, and only the sign of the change
        // matters: from 120 to 360 is still a single step of -1.
        if (direction->wheel_total > wheel_position) scroll = -1;
        if (direction->wheel_total < wheel_position) scroll = 1;
        wheel_position = direction->wheel_total;
    }
    // Both taps are called at each pass, since tap also arms the overlaps that fire on release. If
    // both fire they cancel out and no window opens.
    if (key_config->binding_of(9)->tap(device_mask(), false).first) scroll -= 1;
    if (key_config->binding_of(10)->tap(device_mask(), false).first) scroll += 1;
    if (scroll != 0 && screen_services().open_log_history)
        open_window(frame, screen_services().open_log_history(scroll, {}));
}

void main_t::screen_keys(inputter::state_t& frame) {
    if (!ready || !no_result || !frame.input_allowed) return;
    constexpr uint32_t kF2 = 0x3C;
    if (key_pressed(kF2) && screen_services().show_manual)
        open_window(frame, screen_services().show_manual());
    // The manual window may have ended the controller or taken the input, so both are checked
    // again before the radar keys.
    if (ended() || !frame.input_allowed) return;
    // Mouse button 2 and action 8 step forward, action 7 steps back; a sum of 0 leaves the radar
    // alone.
    int32_t sum = mouse_pressed(2) ? 1 : 0;
    if (key_config->binding_of(7)->tap(device_mask(), false).first) sum -= 1;
    if (key_config->binding_of(8)->tap(device_mask(), false).first) sum += 1;
    if (sum == 0) return;
    const auto& values = data::get_ivalues();
    // A missing or zero value counts as mode 2.
    int32_t mode = values.size() <= 5 || values[5] == 0 ? 2 : values[5];
    const int32_t old_mode = mode;
    // Indexed by the current mode, with entry 0 unused. Up runs 1, 2, 3 and back to 1; down runs
    // 1, 3, 2 and back to 1.
    static constexpr int32_t kUp[4] = {0, 2, 3, 1};
    static constexpr int32_t kDown[4] = {0, 3, 1, 2};
    // Only the sign of the sum counts, so button and key together still move one mode. A mode
    // outside 1 to 3 is kept, as the tables have no entry for it.
    if (mode >= 1 && mode <= 3) mode = sum > 0 ? kUp[mode] : kDown[mode];
    data::set_ivalue(5, mode);
    if (screen_services().open_radar) screen_services().open_radar(mode);
    // The radar is asked which mode it really shows, which need not be the one requested. Without
    // that service 1 is assumed.
    const int32_t shown = screen_services().radar_mode ? screen_services().radar_mode() : 1;
    // Only a shown mode that differs from the old one leads to the after-turn work and a save.
    // Marking the input as taken then lets latch_input swallow a release that follows while the
    // controller is still busy.
    if (shown != old_mode) {
        after_turn(frame, true);
        battle_auto_save(true, true, false);
        input_taken = true;
    }
}

// ---- services -----------------------------------------------------------------------------------

bool is_end_condition_met(battle_system_t& system) {
    // The answer is whether the controller is ready for a command; it is false when the controller
    // is gone or the main object has another type.
    const auto controller = std::dynamic_pointer_cast<main_t>(system.main.lock());
    return controller && controller->is_ready();
}

bool is_walking(battle_system_t& system) {
    const auto controller = std::dynamic_pointer_cast<main_t>(system.main.lock());
    // True from the moment a walk object exists until it is reset, including steps in which the
    // unit does not move.
    return controller && controller->walk != nullptr;
}

bool has_active_player(battle_system_t& system) {
    return system.get_active_player() != nullptr;
}

}  // namespace quenlow::battle
