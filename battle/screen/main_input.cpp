// The player's input read into decisions (the command of a turn, a direction to turn
// to, the menu, shortcut and skill keys) and the commands that run them.
#include <cmath>
#include <optional>

#include "battle/ai/placement.h"
#include "battle/ai/reach.h"
#include "battle/ai/usability.h"
#include "battle/base/logic_serial.h"
#include "battle/logic/skill_use.h"
#include "battle/screen/cursor_pick.h"
#include "battle/screen/key_config.h"
#include "battle/screen/main.h"
#include "battle/screen/menu_commands.h"
#include "battle/screen/screen_services.h"
#include "battle/stratum/grid.h"
#include "battle/system/battle_system.h"
#include "battle/system/battle_texts.h"
#include "battle/system/floor_setup.h"
#include "battle/unit/record_ranges.h"
#include "battle/unit/unit.h"
#include "data/game_data.h"
#include "data/record_tables.h"
#include "engine/core.h"
#include "graphics/di_application.h"
#include "graphics/input_state.h"

namespace quenlow::battle {

namespace {

constexpr double kHoverWindow = 0.05;  // two direction keys pressed within it make one diagonal step
// Seconds that must have passed since the last step or turn before a direction still held may turn
// the player; a fresh press does not wait.
constexpr double kHeldRequestDelay = 0.1;
constexpr int32_t kBumpAnyUnitPassive = 133;
// Indexed by key binding: binding 11 gives the first id, 13 the third.
constexpr int32_t kSkillShortcutIds[3] = {0x10000050, 0x10000051, 0x10000052};
constexpr int32_t kNoFaceNextPassive = 0x24000006;

// Shared by every controller: when a direction request may first step.
double hover_deadline = 0.0;

// Null when the frame carries no cursor or one of another type; callers must test the result,
// mostly through request_active.
const input_info::tracker_t* step_request(const inputter::state_t& frame) {
    const auto* direction = dynamic_cast<const input_info::input_direction_t*>(frame.cursor);
    return direction != nullptr ? &direction->combined : nullptr;
}

const input_info::tracker_t* turn_request(const inputter::state_t& frame) {
    const auto* direction = dynamic_cast<const input_info::input_direction_t*>(frame.cursor);
    return direction != nullptr ? &direction->right_stick : nullptr;
}

bool request_active(const input_info::tracker_t* request) {
    return request != nullptr && request->event != input_info::kEventNone && request->dir8 != -1;
}

// Odd directions are the diagonals, so under the lock 3 passes and 4 does not. A direction of -1
// has its low bit set and would pass too, so callers rule it out first.
bool diagonal_allowed(bool diagonal_held, int32_t dir) {
    return !diagonal_held || (dir & 1) != 0;
}

// The walk test: no blocking state, not held, hugging or carrying.
bool may_walk(unit::player_unit_t& player) {
    return logic::can_act(player) && !player.carried_unit();
}

bool may_attack(unit::player_unit_t& player) {
    return logic::action_block_code_ex(player) == 0;
}

// The direction of the next unit to face, clockwise from one step past the facing,
// by filter kind (foes first); with units in every direction, the nearest to the cell
// in front; -1 when none.
int32_t next_target_direction(const unit::player_unit_t& player) {
    // The first kind with a unit in some direction decides; later kinds are then not looked at.
    for (const uint32_t kind : {8u, 7u, 1u}) {
        std::vector<std::pair<int32_t, logic::unit_ptr_t>> found;
        // Facing 6, the directions are tried as 7, 0, 1 and so on, with 6 itself last. A unit
        // already faced is therefore chosen only when no other direction has one, and repeated
        // presses go round the units.
        for (int32_t k = 1; k <= 8; ++k) {
            const int32_t dir = (player.dir() + k) % 8;
            if (logic::unit_ptr_t unit = logic::first_unit_in_direction(player, kind, dir, nullptr))
                found.emplace_back(dir, std::move(unit));
        }
        if (found.empty()) continue;
        if (found.size() < 8) return found.front().first;
        int32_t best = -1;
        double best_distance = 0.0;
        for (const auto& [dir, unit] : found) {
            // Each unit is measured against the cell next to the player in its own direction, not
            // against the one cell the player faces. On equal distances the earlier direction in
            // clockwise order stays.
            const stratum::cell_t& step = stratum::direction_offset(dir);
            const stratum::float2_t centre = stratum::grid_area_center(unit->area());
            const double dx = centre.x - static_cast<double>(player.area().begin.x + step.x);
            const double dz = centre.z - static_cast<double>(player.area().begin.z + step.z);
            const double distance = std::sqrt(dx * dx + dz * dz);
            if (best == -1 || distance < best_distance) {
                best = dir;
                best_distance = distance;
            }
        }
        return best;
    }
    return -1;
}

}  // namespace

// ---- key readers --------------------------------------------------------------------------------

press_t main_t::read_menu_key(const inputter::state_t& frame, bool read_now) {
    // The key readers have two modes: with `read_now` they read the devices, without it they take
    // the latched press. The readiness test comes before take(), because take() empties the latch;
    // a press made while the screen is busy stays there and can still act within its 0.3 s.
    if (!read_now) {
        if (!ready || !no_result || !frame.input_allowed) return {};
        return latch_menu.take(screen_now());
    }
    const DIApplicationState* s = screen_input_state();
    constexpr uint32_t kEscape = 0x01;
    const bool extra =
        s != nullptr && (s->key_triggered(kEscape) || (cursor.in_window && s->mouse_triggered(1)));
    const auto [fired, on_release] = key_config->binding_of(6)->tap(device_mask(), extra);
    if (!fired) return {};
    // While the player is turning in place the key is still read, but the press comes back as not
    // fired.
    return {0, !turn_held, on_release};
}

press_t main_t::read_shortcut_key(const inputter::state_t& frame, bool read_now) {
    if (!read_now) {
        if (!ready || !no_result || !frame.input_allowed) return {};
        return latch_shortcut.take(screen_now());
    }
    using data::KEYCFG::kDeviceKeyboard;
    press_t found;
    // The loop does not stop at the first hit, since each binding has to be armed with its own
    // result in this step. The lowest slot wins: slots 3 and 5 pressed together give id 3.
    for (int32_t i = 0; i < 10; ++i) {
        auto& binding = key_config->shortcuts[i];
        const auto [fired, overlap] = binding.tap_device(kDeviceKeyboard, true);
        binding.arm(kDeviceKeyboard, true, fired);
        if (fired && found.id == 0) found = {i + 1, true, overlap};
    }
    if (found.id != 0) return found;
    const uint32_t triggers =
        DIApplication::current != nullptr ? DIApplication::current->GetPadTriggers() : 0;
    // Pad shortcuts need a trigger value of exactly 1 or 2 and are reached only when no keyboard
    // shortcut fired. Value 1 selects ids 1 to 5 and value 2 ids 6 to 10: with value 2, button 3
    // gives 5 + 3 + 1 = 9, and button 4 or 5 gives 10.
    if (triggers != 1 && triggers != 2) return {};
    const DIApplicationState* s = screen_input_state();
    if (s == nullptr) return {};
    const int32_t base = triggers == 1 ? 0 : 5;
    for (uint32_t button = 0; button < 4; ++button)
        if (s->pad_triggered(button)) return {base + static_cast<int32_t>(button) + 1, true, false};
    if (s->pad_triggered(4) || s->pad_triggered(5)) return {base + 5, true, false};
    return {};
}

press_t main_t::read_skill_key(const inputter::state_t& frame, bool read_now) {
    if (!read_now) {
        if (!ready || !no_result || !frame.input_allowed) return {};
        return latch_skill.take(screen_now());
    }
    // The first binding that fires ends the search, so the later ones are not tapped in that step.
    for (int32_t i = 0; i < 3; ++i) {
        const auto [fired, on_release] = key_config->binding_of(11 + i)->tap(device_mask(), false);
        if (fired) return {kSkillShortcutIds[i], true, on_release};
    }
    return {};
}

// ---- the command of a turn ----------------------------------------------------------------------

bool main_t::hidden_unit_ahead(unit::player_unit_t& player, int32_t dir) {
    // Keeps -1 and other values outside 0..7 away from the offset lookup.
    if (dir < 0 || dir > 7) return false;
    const stratum::cell_t& step = stratum::direction_offset(dir);
    const stratum::cell_t front{player.area().begin.x + step.x, player.area().begin.z + step.z};
    // With this passive a visible unit in front counts as well; without it only a hidden one does.
    const bool any_unit = player.has_passive_effect(kBumpAnyUnitPassive);
    for (const auto& [id, other] : system->units) {
        if (!other || other.get() == &player) continue;
        if (!any_unit && !other->is_actor_hidden()) continue;
        const auto& r = other->area();
        // The end of an area is exclusive: one from 4 to 6 covers the cells 4 and 5.
        if (front.x >= r.begin.x && front.x < r.end.x && front.z >= r.begin.z && front.z < r.end.z)
            return true;
    }
    return false;
}

void main_t::note_step_tap(const inputter::state_t& frame, double now) {
    const input_info::tracker_t* request = step_request(frame);
    if (!request_active(request)) {
        // Only the first step without keys stamps the time. Stamping again on later steps would
        // keep the tap fresh for ever.
        if (step_tap.armed && !step_tap.released) {
            step_tap.released = true;
            step_tap.time = now;
        }
        return;
    }
    // A new press replaces an older tap, used or not, so at most one step is owed.
    if (request->event == input_info::kEventPressed) {
        step_tap = {true, false, 0.0, *request};
        return;
    }
    // Keys let go one at a time after a diagonal leave its straight halves: the
    // diagonal is what was pressed. Any other change is a new direction.
    const bool straight_half = (step_tap.request.dir8 & 1) != 0 && (request->dir8 & 1) == 0;
    // A tap already used stays used while its keys are held. Going from direction 1 to 2 keeps the
    // diagonal 1, because 2 is what remains when one key goes up first; going from 0 to 1 stores
    // the 1, so a second key pressed a little later makes the step diagonal.
    if (!step_tap.armed || step_tap.released || straight_half) return;
    step_tap.request = *request;
    // Used after its keys are up, it counts as fresh, as a press does.
    step_tap.request.event = input_info::kEventPressed;
}

command_t main_t::read_command(inputter::state_t& frame) {
    const double now = screen_now();
    const input_info::tracker_t* request = step_request(frame);
    if (request_active(request)) {
        // Set once, on the first step that sees the direction. With a press at 10.00 and a frame
        // of 0.016 s the held key may step after 10.066, which leaves time for the second key of a
        // diagonal.
        if (hover_deadline == 0.0) hover_deadline = now + kHoverWindow + frame.step;
    } else {
        hover_deadline = 0.0;
    }
    // Tested only after the diagonal window was updated, so the window also runs while the screen
    // is busy and a key held through that time can step at once.
    if (!ready || !no_result || !frame.input_allowed) return {};

    const data::KEYCFG::device_mask_t mask = device_mask();
    const press_t act = latch_act.take(now);
    // The latch catches a single press and the held test makes the key repeat. Either one goes
    // before directions and the mouse.
    if (act.fired || key_config->binding2.held(mask, false)) {
        const bool stay =
            key_config->binding1.held(mask, false) || key_config->binding_of(3)->held(mask, false);
        return stay ? command_t{kCommandStay, -1} : command_t{kCommandAttack, -1};
    }

    const auto walker = player();
    // A held press steps once the diagonal window has passed; a press let go before
    // it could step steps now, while it is fresh. Either way it is used up.
    std::optional<input_info::tracker_t> taken;
    if (request_active(request)) {
        // Until the window has passed nothing is taken, and the mouse below is still read in this
        // step.
        if (now > hover_deadline) taken = *request;
    } else if (step_tap.armed && step_tap.released && now - step_tap.time <= latch_t::kLifetime) {
        taken = step_tap.request;
    }
    if (turn_held) step_tap = {};  // the keys turn the player in place instead
    if (!turn_held && taken && walker) {
        step_tap = {};
        // The request is read from the copy from here on: `step_tap` has just been emptied, and
        // after a released tap the frame's own request is not active.
        request = &*taken;
        const int32_t dir = logic::resolve_move_direction(*walker, request->dir8, request->angle);
        if (dir != -1 && diagonal_allowed(diagonal_held, dir)) {
            keys_take_over();
            return {kCommandStep, dir};
        }
        // The step is not possible, but a unit that counts for bumping is in the way: the press
        // costs a stay instead of a step. The pending request is dropped so that the same press
        // does not also turn the player.
        if (hidden_unit_ahead(*walker, request->dir8)) {
            key_config->binding_of(3)->set_overlap_state(-1, 2);
            key_config->binding1.set_overlap_state(-1, 2);
            pending_request.reset();
            keys_take_over();
            return {kCommandStay, request->dir8};
        }
        // A direction that cannot be stepped is left for read_direction, which can turn the player
        // towards it.
        if (diagonal_allowed(diagonal_held, request->dir8))
            pending_request = std::make_unique<input_info::tracker_t>(*request);
    }

    // The click leaves the latch even when the test below refuses it, so it cannot attack on a
    // later step. The returns above leave it latched.
    const press_t click = latch_click.take(now);
    // A hold that has been stepping or staying does not change into an attack; only no turn yet,
    // or an attack before it, lets the click through.
    if (click.fired && (last_turn_kind == kTurnNone || last_turn_kind == kCommandAttack) && walker &&
        ((target_valid && !target_is_player) || (!target_valid && turn_held))) {
        // The blow goes where the target look points, not where the player faced.
        if (!no_target_look && !target_markers.empty() && !(target_rect == walker->area())) {
            // The turn comes first because the attack command carries -1 and so strikes along the
            // facing. When the target gives no direction, the present facing is kept.
            const int32_t dir = direction_to_target(walker->area(), target_rect);
            if (dir != -1) turn_in_place(dir, true);
        }
        return {kCommandAttack, -1};
    }

    const DIApplicationState* s = screen_input_state();
    if (s == nullptr || !s->mouse_down(0)) {
        // Letting the button go ends the chain of turns one hold makes; until then the kind of the
        // last turn limits what the hold may do next.
        last_turn_kind = kTurnNone;
        return {};
    }
    // A chain has to begin with a press inside the window; a button already down when it comes in
    // starts nothing.
    if (last_turn_kind == kTurnNone && !(s->mouse_triggered(0) && cursor.in_window)) return {};
    if (!walker) return {};
    // Pressing on the player stays, and holding there repeats it. A walk whose cursor ends up on
    // the player gets no command, so it does not run on into stay turns.
    if (target_valid && target_is_player)
        return last_turn_kind == kTurnNone || last_turn_kind == kCommandStay ? command_t{kCommandStay, -1}
                                                                             : command_t{};
    if (cursor.direction == -1 || turn_held) return {};
    if (last_turn_kind == kTurnNone || last_turn_kind == kCommandStep || last_turn_kind == kTurnRequested) {
        const int32_t dir = logic::resolve_move_direction(*walker, cursor.direction, cursor.angle);
        if (dir != -1 && diagonal_allowed(diagonal_held, dir)) {
            core::enter_mouse_mode();
            return {kCommandStep, dir};
        }
        if (hidden_unit_ahead(*walker, cursor.direction)) return {kCommandStay, -1};
        return {};
    }
    // A hold that began as a stay goes on only while such a unit is in front, and does not turn
    // into a step when the way becomes free.
    if (last_turn_kind == kCommandStay && hidden_unit_ahead(*walker, cursor.direction))
        return {kCommandStay, -1};
    return {};
}

void main_t::keys_take_over() {
    core::leave_mouse_mode();
    target_cursor_cell.x = stratum::kUnsetCoord;
}

// ---- a direction to turn to ---------------------------------------------------------------------

std::pair<int32_t, bool> main_t::read_direction(inputter::state_t& frame) {
    // Emptied before the readiness test, so a press that arrives while the screen is busy is lost,
    // not carried out later. The cursor point below is also updated first, so that movement during
    // that time is not taken for a new one.
    const press_t face_next = std::exchange(turn_pressed, {});
    const auto previous = cursor.previous_screen;
    cursor.previous_screen = cursor.screen;
    if (!ready || !no_result) return {-1, false};

    const double now = screen_now();
    auto convert = [&](const input_info::tracker_t* request, bool ignore_lock) {
        if (request == nullptr || request->event == input_info::kEventNone || request->dir8 == -1) return -1;
        // A fresh press passes at once. With the last step or turn at 4.00, a held direction is
        // refused at 4.08 and accepted at 4.11, which sets the pace of turning under a held key.
        if (request->event != input_info::kEventPressed && !(now - last_input_time > kHeldRequestDelay))
            return -1;
        if (!ignore_lock && !diagonal_allowed(diagonal_held, request->dir8)) return -1;
        keys_take_over();
        return request->dir8;
    };
    if (frame.input_allowed) {
        if (turn_held) {
            const int32_t dir = convert(step_request(frame), false);
            if (dir != -1) {
                // The direct request has answered, so an older pending one must not turn the
                // player again on the next step.
                pending_request.reset();
                return {dir, false};
            }
        }
        if (pending_request) {
            // Moving it out gives the request one chance: if the delay or the diagonal lock
            // refuses it now, it is gone.
            const auto request = std::move(pending_request);
            const int32_t dir = convert(request.get(), false);
            if (dir != -1) return {dir, false};
        }
        // This request ignores the diagonal lock, so it can also turn the player to a straight
        // direction while the lock is held.
        const int32_t dir = convert(turn_request(frame), true);
        if (dir != -1) return {dir, false};
    }

    if (face_next.fired) {
        const auto turner = player();
        if (turner && !turner->has_passive(kNoFaceNextPassive)) {
            const int32_t dir = next_target_direction(*turner);
            if (dir != -1) {
                keys_take_over();
                return {dir, false};
            }
        }
    }

    // Written as a negated equality because an unset point is NaN and equals nothing: the first
    // real point after an unset one counts as movement.
    const bool moved = !(cursor.screen[0] == previous[0]) || !(cursor.screen[1] == previous[1]);
    // The mouse turns the player only when it has moved. A resting cursor would otherwise undo a
    // turn made by key.
    if (cursor.direction != -1 && moved && core::in_mouse_mode() && no_target_look &&
        diagonal_allowed(diagonal_held, cursor.direction))
        return {cursor.direction, true};
    return {-1, false};
}

// ---- commands -----------------------------------------------------------------------------------

bool main_t::execute_command(inputter::state_t& frame, const command_t& command) {
    const auto walker = player();
    if (!walker) return false;
    const bool repeat = walker->kind27_flag();
    switch (command.kind) {
        case kCommandStep: {
            // A refused step gives a notice and a sound and returns false without running a turn
            // or setting `input_taken`.
            if (!may_walk(*walker)) {
                constexpr int32_t kBlockedText = 184, kBlockedTextAlt = 185;
                const int32_t id = walker->has_passive(0x24000007) ? kBlockedTextAlt : kBlockedText;
                if (screen_services().notice_box) {
                    // Building a std::string from a null pointer is undefined, so a null text
                    // becomes an empty one.
                    const std::string text = get_bt_text(0, id).c_str() ? get_bt_text(0, id).c_str() : "";
                    open_windows.push_back(screen_services().notice_box(text));
                }
                screen_sound("se001");
                return false;
            }
            // Restarts the 0.1 s wait of read_direction, so a key still held does not turn the
            // player straight after the step.
            last_input_time = screen_now();
            pending_request.reset();
            // The token is made once and then kept by the battle system; later steps register the
            // same one again.
            if (!system->walk_token) system->walk_token = std::make_shared<int32_t>(0);
            if (screen_services().register_walk_token)
                screen_services().register_walk_token(system->walk_token);
            run_move_turn(*walker, repeat, frame, command.direction);
            break;
        }
        case kCommandStay:
            run_stay_turn(*walker, repeat, frame, command.direction);
            break;
        case kCommandAttack:
            // Refused without notice or sound. A stay has no such test.
            if (!may_attack(*walker)) return false;
            run_attack_turn(*walker, repeat, frame);
            break;
        default:
            return false;
    }
    input_taken = true;
    return true;
}

void main_t::turn_in_place(int32_t dir, bool clear_cursor) {
    // Stamped even when the player already faces that way, so a held direction waits out the delay
    // again each time.
    last_input_time = screen_now();
    pending_request.reset();
    const auto turner = player();
    if (turner && turner->dir() != dir) {
        turner->set_dir(dir);
        if (screen_services().turn_actor) screen_services().turn_actor(turner->id, dir);
        if (clear_cursor) target_cursor_cell.x = stratum::kUnsetCoord;
        refresh_facing_overlay();
    }
    saved_cursor_position = cursor.screen;
}

bool main_t::use_skill_shortcut(inputter::state_t& frame, int32_t skill_id) {
    const auto records = unit::skillinf_equal_range(skill_id);
    // Only the first record of the id is used; an id without records falls through to the refusal
    // sound.
    const info::skillinf_t* record = records.empty() ? nullptr : records.begin();
    if (record != nullptr) {
        // The dungeon data interface made for the use advances the serial.
        ++logic_serial;
        const auto user = player();
        // The same test as the skill menu's inside the dungeon.
        if (user && can_use_skill(*system, record)) {
            if (screen_services().run_menu_skill) {
                screen_services().run_menu_skill(*this, *user, *record, frame);
            } else {
                logic::skill_use_t use(record, 0, {}, 0);
                run_player_command(*user, user->kind27_flag(), frame, use);
            }
            input_taken = true;
            // read_command and the latch readers give nothing once this is 0, so the same frame
            // cannot run a second command after the skill.
            frame.input_allowed = 0;
            return true;
        }
    }
    screen_sound("se003");
    return false;
}

void main_t::open_camp_menu(inputter::state_t& frame) {
    if (!screen_services().open_camp) return;
    const std::shared_ptr<void> window = screen_services().open_camp(1, 0);
    if (!window) return;
    if (screen_services().show_caption) {
        // Entry 7 exists only with at least eight values; with fewer the caption is looked up for
        // id 0.
        const auto& values = data::get_ivalues();
        screen_services().show_caption(btl_get_floor_name(values.size() > 7 ? values[7] : 0), window);
    }
    open_window(frame, window);
}

}  // namespace quenlow::battle
