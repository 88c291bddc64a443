/*
 * Turns a player's skill use or normal attack into a list of orders by handing the turn step a
 * command object that runs the skill executor. The normal attack is wrapped as a skill use and
 * takes the same path, which chooses between one strike and two. A double use runs the executor
 * twice and then rewrites the motions of the orders it added, so that the strikes join up. The
 * debug defeat of all enemies works without the turn step and edits the unit map directly.
 */
#include "battle/act_build/player_turns.h"

#include <algorithm>

#include "battle/actions/turn_callbacks.h"
#include "battle/base/logic_records.h"
#include "battle/base/logic_serial.h"
#include "battle/base/system.h"
#include "battle/base/turn_records.h"
#include "battle/logic/defeat.h"
#include "battle/logic/order_makers.h"
#include "battle/logic/skill_executor.h"
#include "battle/logic/skill_use.h"
#include "battle/logic/turn_step.h"
#include "battle/screen/debug_console.h"
#include "battle/screen/screen_services.h"
#include "battle/system/battle_system.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "data/game_data.h"
#include "data/record_types.h"

namespace quenlow::battle::act_build {

namespace {

constexpr int32_t kDoubleUsePassive = 64;
constexpr int32_t kOrdinaryDefeat = 6;
constexpr int32_t kRankDefeat = 0;

// What the executor is told of a strike: bit 0 the use line and costs, bit 1 a
// last (or only) strike, bit 2 a strike of a double use.
constexpr uint8_t kSingleUse = 0x03;
constexpr uint8_t kFirstStrike = 0x05;
// Bit 0 is set in the first strike (0x05) but not in the second (0x06), so the use line and costs
// come once per double use.
constexpr uint8_t kSecondStrike = 0x06;

// The unit must have a pc, since the pointer is used unchecked. Both commands call this before
// their first strike, so the record is set even when the strike then fails.
void set_command_record(unit::unit_t& unit, const logic::skill_use_t& use) {
    const info::skillinf_t* record = use_record(use);
    const auto pc = unit.get_pc();
    pc->last_command_skill = record != nullptr ? record->read_i32(0) : kUseWithoutRecord;
    pc->last_command_arg = 0;
    pc->last_command_kind = 0;
}

// `wear_out` receives the weapon-wear answer: 1 asks the turn step for the reverse
// weapon use.
int32_t run_strike(act::order_list_t& orders, std::shared_ptr<act::action_t>& action, unit::unit_t& unit,
                   logic::skill_use_t& use, const logic::skill_use_flags_t* flags, uint8_t strike,
                   int32_t* wear_out = nullptr) {
    return logic::execute_skill(orders, &action, unit, 0, use, flags, 1, 0, wear_out, strike, nullptr,
                                nullptr, nullptr, 0, 0);
}

// The one order a strike added, when it is this unit's plain strike; else null.
act::action_t* plain_strike_added(act::order_list_t& orders, size_t length_before, const unit::unit_t& unit) {
    // A strike that added no order or several is left alone. The size test also guarantees that
    // back() has an element to return.
    if (orders.size() != length_before + 1) return nullptr;
    auto* action = dynamic_cast<act::action_t*>(orders.back().get());
    if (action == nullptr || action->user.id != unit.id || action->motion_id != kPlainStrikeMotion)
        return nullptr;
    return action;
}

// A result of -1 is read as a battle still open.
bool battle_undecided() {
    return data::get_result_section().result == -1;
}

}  // namespace

const info::skillinf_t* use_record(const logic::skill_use_t& use) {
    return use.display_record != nullptr ? use.display_record : use.skill_record;
}

// Bit 7 of byte 0x52 makes the use strike twice for any unit; bit 7 of byte 0x54 does so only for
// a unit with the double-use passive.
bool is_double_use(const unit::unit_t& unit, const info::skillinf_t& record) {
    if ((record.raw[0x52] & 0x80) != 0) return true;
    return (record.raw[0x54] & 0x80) != 0 && unit.has_passive_effect(kDoubleUsePassive);
}

bool single_use_command_t::operator()(act::order_list_t& orders, std::shared_ptr<act::action_t>& action,
                                      int32_t& flick) const {
    set_command_record(unit, use);
    // The executor's wear answer goes straight into flick, where the turn step reads it.
    return run_strike(orders, action, unit, use, nullptr, kSingleUse, &flick) != 0;
}

bool run_double_use(unit::unit_t& unit, logic::skill_use_t& use, act::order_list_t& orders,
                    std::shared_ptr<act::action_t>& action, const strike_t& strike) {
    // The length is taken before the strike so that plain_strike_added can tell what the strike
    // appended.
    const size_t first_length = orders.size();
    if (strike(orders, action, nullptr, kFirstStrike) == 0) return false;
    bool joined = false;
    if (act::action_t* first = plain_strike_added(orders, first_length, unit)) {
        const info::skillinf_t* info = first->display_record;
        // Both record bits must be set for the joined motion; an order without a display record
        // gets the ordinary first-strike motion.
        const bool continued =
            info != nullptr && (info->raw[0x55] & 0x01) != 0 && (info->raw[0x56] & 0x08) != 0;
        first->motion_id = continued ? kJoinedFirstStrikeMotion : kFirstStrikeMotion;
        joined = true;
    }
    // The first strike may have felled the unit or ended the battle. The use still took place, so
    // the answer is true without a second strike.
    if (unit.raw_hp() < 1.0 || !battle_undecided()) return true;
    // Built only now, so the flags are taken from the unit as the first strike left it.
    logic::skill_use_flags_t flags = logic::skill_use_flags_t::init(unit, use);
    flags.bytes[1] = 0;
    const size_t second_length = orders.size();
    // The result is ignored, because the first strike already decided that the use took place.
    strike(orders, action, &flags, kSecondStrike);
    // The second motion is changed only if the first was, so a second-strike motion never follows
    // an unchanged first one.
    if (joined) {
        if (act::action_t* second = plain_strike_added(orders, second_length, unit))
            second->motion_id = kSecondStrikeMotion;
    }
    return true;
}

// The last parameter stays untouched: run_strike gets no wear_out here, so a double use reports no
// weapon wear through it.
bool double_use_command_t::operator()(act::order_list_t& orders, std::shared_ptr<act::action_t>& action,
                                      int32_t&) const {
    set_command_record(unit, use);
    return run_double_use(unit, use, orders, action,
                          [this](act::order_list_t& list, std::shared_ptr<act::action_t>& slot,
                                 const logic::skill_use_flags_t* flags, uint8_t strike) {
                              return run_strike(list, slot, unit, use, flags, strike);
                          });
}

act::order_list_t player_use_turn(unit::unit_t& unit, bool followers_only, logic::skill_use_t& use) {
    ++logic_serial;
    const info::skillinf_t* record = use_record(use);
    // Without a record the turn step still runs, with a command that does nothing.
    if (record == nullptr)
        return logic::battle_turn_step(unit, actions::no_command_t{}, followers_only, false);
    const bool twice = is_double_use(unit, *record);
    ++logic_serial;
    // The command holds unit and use by reference, so both must outlive the turn step.
    if (twice) return logic::battle_turn_step(unit, double_use_command_t{unit, use}, followers_only, false);
    return logic::battle_turn_step(unit, single_use_command_t{unit, use}, followers_only, false);
}

act::order_list_t player_attack_turn(unit::unit_t& unit, bool followers_only) {
    // Adds to the rises in player_use_turn: three in all when the built use has a record, one when
    // the unit has no attack skill.
    ++logic_serial;
    const info::skillinf_t* attack = unit.normal_attack().skill;
    if (attack == nullptr)
        return logic::battle_turn_step(unit, actions::no_command_t{}, followers_only, false);
    // The use lives in this frame and the command only refers to it, so no command may be kept
    // beyond this call.
    logic::skill_use_t use(attack, 0, {}, 1);
    return player_use_turn(unit, followers_only, use);
}

act::order_list_t make_massacre_orders(system_t& system) {
    act::order_list_t orders;
    logic::add_del_unit_actor_orders(system, orders);
    const auto defeater = system.get_active_player();
    for (const bool ranked : {false, true}) {
        // The search restarts from the beginning after each defeat, so no map iterator is held
        // across the calls below, which may change the units.
        for (;;) {
            const auto it =
                std::find_if(system.units.begin(), system.units.end(), [ranked](const auto& entry) {
                    const auto& u = entry.second;
                    return dynamic_cast<unit::enemy_unit_t*>(u.get()) != nullptr &&
                           ((u->hostile_flags() & 0x02) != 0) == ranked;
                });
            if (it == system.units.end()) break;
            const std::shared_ptr<unit::unit_t> enemy = it->second;  // held while it leaves the map
            // Removing the enemy before its defeat is handled leaves one match fewer each round,
            // which lets the loop end.
            system.units.erase(it);
            // The death animation is queued first, so it stands in the list ahead of whatever the
            // reveal and the defeat append.
            auto dead = std::make_shared<act::dead_anime_t>();
            dead->waits_for_units = false;
            dead->target = enemy->id;
            orders.push_back(std::move(dead));
            logic::reveal_unit(orders, *enemy);
            logic::handle_unit_defeat(orders, defeater.get(), *enemy, ranked ? kRankDefeat : kOrdinaryDefeat,
                                      0, nullptr, 0, false);
        }
    }
    return orders;
}

// The screen's repeat flag is passed on as followers_only in both turns.
void install_player_turns() {
    screen_services_t& screen = screen_services();
    screen.player_attack_turn = [](unit::player_unit_t& player, bool repeat) {
        return player_attack_turn(player, repeat);
    };
    screen.player_command_turn = [](unit::player_unit_t& player, bool repeat, logic::skill_use_t& use) {
        return player_use_turn(player, repeat, use);
    };
    // The console's "win" defeats every enemy on the floor.
    console_services().massacre_orders = [](battle_system_t& system) { return make_massacre_orders(system); };
}

}  // namespace quenlow::battle::act_build
