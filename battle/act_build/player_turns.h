// The player's turns as the battle screen asks for them: a skill use built from
// the menu and the normal attack, each run through the turn step with the command
// that carries it out. A double use shows its two strikes as one continued motion.
//
// Beside them stand the orders that take the actors of removed floor objects away
// and the defeat of every enemy behind the screen's debug command "win".
//
// install_player_turns() puts the two turns into the screen controller's services.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/base/act_records.h"

namespace quenlow::info {
struct skillinf_t;
}

namespace quenlow::battle {
class system_t;
namespace unit {
class unit_t;
}
namespace logic {
struct skill_use_t;
struct skill_use_flags_t;
}  // namespace logic

namespace act_build {

// The player's command ids of a use; walking and turning in place have their own.
inline constexpr int32_t kUseWithoutRecord = 0x10000080;
// The motion of a plain strike and those of a double use's first (joined and not)
// and second strikes.
inline constexpr int32_t kPlainStrikeMotion = 0x23000001;
inline constexpr int32_t kJoinedFirstStrikeMotion = 0x23020000;
inline constexpr int32_t kFirstStrikeMotion = 0x23020001;
inline constexpr int32_t kSecondStrikeMotion = 0x23020002;

// The record a use runs: its display record when set, else its skill record.
const info::skillinf_t* use_record(const logic::skill_use_t& use);
// Whether the use strikes twice.
bool is_double_use(const unit::unit_t& unit, const info::skillinf_t& record);

// One strike of a use through the skill executor: the preset use flags (null: the
// executor's own) and the strike byte (bit 0 the use line and costs, bit 1 a last
// or only strike, bit 2 a strike of a double use); non-zero when it took place.
using strike_t = std::function<int32_t(act::order_list_t& orders, std::shared_ptr<act::action_t>& action,
                                       const logic::skill_use_flags_t* flags, uint8_t strike)>;
// The two strikes of a double use with the motions of a continued strike; true
// when the first took place.
bool run_double_use(unit::unit_t& unit, logic::skill_use_t& use, act::order_list_t& orders,
                    std::shared_ptr<act::action_t>& action, const strike_t& strike);

// One use; true when the executor reports that it took place.
struct single_use_command_t {
    unit::unit_t& unit;
    logic::skill_use_t& use;
    bool operator()(act::order_list_t& orders, std::shared_ptr<act::action_t>& action, int32_t& flick) const;
};

// Two strikes of the use; true when the first took place. The second runs while
// the unit stands and the battle is undecided.
struct double_use_command_t {
    unit::unit_t& unit;
    logic::skill_use_t& use;
    bool operator()(act::order_list_t& orders, std::shared_ptr<act::action_t>& action, int32_t& flick) const;
};

// The turn of a use; raises the logic serial once without a record, twice with one.
act::order_list_t player_use_turn(unit::unit_t& unit, bool followers_only, logic::skill_use_t& use);
// The turn of the normal attack; one more rise of the logic serial.
act::order_list_t player_attack_turn(unit::unit_t& unit, bool followers_only);

// Defeats every enemy: the ordinary ones (side bit 1 clear) first, then the rest,
// each group in id order.
act::order_list_t make_massacre_orders(system_t& system);

void install_player_turns();

}  // namespace act_build
}  // namespace quenlow::battle
