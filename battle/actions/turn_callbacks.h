// The callbacks of the turn: the player's order collectors, which the battle screen
// hands to the turn step as its command (logic::turn_command), and the follow-up
// test of passives of effect kind 127, through which a unit takes its turn at once
// after an action that concerns it.
//
// A collector lives for one turn step and keeps references to what it was made
// with. install_turn_callbacks() puts the follow-up test into the turn step's
// services; the battle system calls it when it starts.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/base/act_records.h"

namespace quenlow::info {
struct passiveinf_t;
}
namespace quenlow::battle::unit {
class unit_t;
}

namespace quenlow::battle::actions {

// The player's last command as the decision making reads it.
inline constexpr int32_t kStepCommandSkill = 0x10000081;
inline constexpr int32_t kStayCommandSkill = 0x10000082;
// The directions a step command accepts: 0 to 7, and 8 for a step in place.
inline constexpr int32_t kStepInPlace = 8;

// A command that does nothing.
struct no_command_t {
    bool operator()(act::order_list_t&, std::shared_ptr<act::action_t>&, int32_t&) const { return false; }
};

// The player's two turn commands answer false: the turn step then takes no last
// actor from them, so the companions' turn starts are shown on their own.
//
// The player stays on its cell: its last command becomes the stay command and a
// still_t order with the value is appended.
struct stay_command_t {
    unit::unit_t& player;
    int32_t value = 0;
    bool operator()(act::order_list_t& orders, std::shared_ptr<act::action_t>& action, int32_t& flick) const;
};

// The player steps towards dir: its last command becomes the step command, and for a
// direction 0 to 8 the unit step runs (think mode 0, no avoidance, confusion
// allowed), its order going into the list.
struct step_command_t {
    unit::unit_t& player;
    int32_t dir = 0;
    bool operator()(act::order_list_t& orders, std::shared_ptr<act::action_t>& action, int32_t& flick) const;
};

// Effect kind 127. The first parameter's bits ask for a target of the action order:
// bit 0 of the unit's side, bit 1 of the other side (a side: whether the low byte of
// the type word is set), bit 2 the unit itself. When an asked-for target is among
// the order's subjects, true (stop) when the order's skill is one of the next three
// parameters.
struct follow_up_visitor_t {
    const unit::unit_t& unit;
    const act::action_t& action;
    bool operator()(const info::passiveinf_t& passive) const;
};

// The turn step's follow-up test over the unit's kind-127 passives.
bool follows_up(const unit::unit_t& unit, const act::action_t& action);

// Installs follows_up into the turn step's services.
void install_turn_callbacks();

}  // namespace quenlow::battle::actions
