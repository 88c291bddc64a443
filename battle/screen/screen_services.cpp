// The controller's service slots with their neutral answers, and the installation of
// the controller's factory and of the questions the battle and the AI ask of it.
#include "battle/screen/screen_services.h"

#include "battle/actions/action_services.h"
#include "battle/ai/ai_services.h"
#include "battle/logic/player_commands.h"
#include "battle/logic/turn_starts.h"
#include "battle/screen/floor_turn_state.h"
#include "battle/screen/main.h"
#include "battle/screen/menu_commands.h"
#include "battle/system/active_player.h"
#include "battle/system/battle_system.h"
#include "battle/unit/hidden.h"
#include "battle/unit/object.h"
#include "graphics/di_application.h"
#include "olib/time_utils.h"
#include "sound/sound_cache.h"
#include "sound/voices.h"

namespace quenlow::battle {

screen_services_t& screen_services() {
    static screen_services_t services;
    return services;
}

const Interface::interface_t* screen_facade() {
    return screen_services().facade ? screen_services().facade() : nullptr;
}

const DIApplicationState* screen_input_state() {
    return DIApplication::current != nullptr ? DIApplication::current->DeviceState() : nullptr;
}

double screen_now() {
    return screen_services().now ? screen_services().now() : GetTimeSeconds();
}

namespace screen_services_local {

void play_from_sound_cache(const char* name, float volume) {
    sound::play(name, volume, 0.0f);
}

void play_from_voice_layer(const std::vector<std::array<int32_t, 3>>& voices) {
    std::vector<sound::voice_t> keys;
    for (const auto& v : voices) keys.push_back({v[0], v[1], v[2]});
    sound::play_random_voice(keys, 1.0f, 0.0f);
}

}  // namespace screen_services_local

void screen_sound(const char* name, float volume) {
    if (screen_services().play_sound) {
        screen_services().play_sound(name, volume);
        return;
    }
    screen_services_local::play_from_sound_cache(name, volume);
}

void screen_voice(const std::vector<std::array<int32_t, 3>>& voices) {
    if (screen_services().play_random_voice) {
        screen_services().play_random_voice(voices);
        return;
    }
    screen_services_local::play_from_voice_layer(voices);
}

void install_screen_services() {
    // The controller's clock, sounds and turns; the action catalogue keeps time by the
    // controller's clock.
    screen_services().now = GetTimeSeconds;
    screen_services().play_sound = screen_services_local::play_from_sound_cache;
    screen_services().play_random_voice = screen_services_local::play_from_voice_layer;
    screen_services().turn_step = logic::battle_turn_step;
    actions::action_services().now = screen_now;
    battle_services().make_controller = [](battle_system_t& system, std::shared_ptr<unit::player_unit_t>) {
        return std::static_pointer_cast<controller_t>(make_main(system));
    };
    // A direction request the controller keeps for its next reading.
    logic::turn_services().has_pending_record = [] {
        battle_system_t* system = battle_system();
        const auto controller =
            system != nullptr ? std::dynamic_pointer_cast<main_t>(system->main.lock()) : nullptr;
        return controller != nullptr && controller->pending_request != nullptr;
    };
    unit::hidden_services().is_end_condition_met = [] {
        battle_system_t* system = battle_system();
        return system != nullptr && is_end_condition_met(*system);
    };
    logic::ai_services().screen_has_pending = [] {
        battle_system_t* system = battle_system();
        return system != nullptr && is_walking(*system);
    };
    screen_services().once_per_turn = [](battle_system_t& system) { check_miasma(system, false); };
    screen_services().floor_state_orders = player_floor_state_orders;
    // The end-turn refresh opens the next turn: the player's turn start, and the
    // companions' and enemies' turn starts made due.
    screen_services().refresh_units = [](battle_system_t& system) { return logic::begin_turn(system); };
    // A trap's skill is used from the trap's cell on behalf of the trap.
    screen_services().run_device_skill = [](unit::ltrap_t& device, const info::skillinf_t& skill,
                                            unit::unit_t& unit, act::order_list_t& orders) {
        return logic::execute_source_use(orders, unit, device.id, device.data(), &skill, 1);
    };
    // The unit move's pick-up; in a battle without a controller nothing is taken and
    // the move stops.
    logic::turn_services().pick_up_at_cell = [](unit::unit_t& unit) {
        logic::pick_up_result_t result;
        battle_system_t* system = battle_system();
        if (system == nullptr) return result;
        const auto controller = std::dynamic_pointer_cast<main_t>(system->main.lock());
        if (!controller) {
            result.stop = true;
            return result;
        }
        auto_pick_up_t picked = controller->auto_pick_up(unit);
        result.left = std::move(picked.left);
        result.picked = std::move(picked.picked);
        result.stop = picked.blocked;
        return result;
    };
    install_menu_commands();
}

}  // namespace quenlow::battle
