#include "battle/actions/turn_callbacks.h"

#include "battle/actions/action_services.h"
#include "battle/base/system.h"
#include "battle/logic/turn_step.h"
#include "battle/unit/unit.h"
#include "data/record_types.h"

namespace quenlow::battle::actions {

namespace {

void set_last_command(unit::unit_t& player, int32_t skill) {
    const auto pc = player.get_pc();
    pc->last_command_skill = skill;
    pc->last_command_arg = 0;
    pc->last_command_kind = 0;
}

// The side of a unit: the party's (its low type byte set) or not.
bool party_side(const unit::unit_t& unit) {
    return unit.party_flags() != 0;
}

}  // namespace

bool stay_command_t::operator()(act::order_list_t& orders, std::shared_ptr<act::action_t>&, int32_t&) const {
    set_last_command(player, kStayCommandSkill);
    auto order = std::make_shared<act::still_t>();
    order->unit_id = player.id;
    order->value = value;
    orders.push_back(std::move(order));
    return false;
}

bool step_command_t::operator()(act::order_list_t& orders, std::shared_ptr<act::action_t>&, int32_t&) const {
    set_last_command(player, kStepCommandSkill);
    // Direction 8 steps in place; the unit step keeps it away from its direction
    // tables (no move, the facing kept).
    if (dir >= 0 && dir <= kStepInPlace && action_services().move_step)
        action_services().move_step(orders, player, 0, 0, dir, false);
    return false;
}

bool follow_up_visitor_t::operator()(const info::passiveinf_t& passive) const {
    const uint32_t asked = static_cast<uint32_t>(passive.parameter(0));
    const bool own_side = party_side(unit);
    bool found = false;
    for (const act::subject_t& subject : action.subjects) {
        if ((asked & 0x4) != 0 && subject.id == unit.id) {
            found = true;
            break;
        }
        if ((asked & 0x3) == 0) continue;
        // The side the target had when the use took it in: a target the use defeated
        // has left the map by now and still counts.
        const bool same = ((subject.kind_flags & 0xFFu) != 0) == own_side;
        if (((asked & 0x1) != 0 && same) || ((asked & 0x2) != 0 && !same)) {
            found = true;
            break;
        }
    }
    if (!found || action.display_record == nullptr) return false;
    const int32_t skill = action.display_record->read_i32(0);
    return passive.parameter(1) == skill || passive.parameter(2) == skill || passive.parameter(3) == skill;
}

bool follows_up(const unit::unit_t& unit, const act::action_t& action) {
    return unit.for_each_passive_effect(127, follow_up_visitor_t{unit, action});
}

void install_turn_callbacks() {
    logic::turn_services().follows_up = [](unit::unit_t& unit, const act::action_t& action) {
        return follows_up(unit, action);
    };
}

}  // namespace quenlow::battle::actions
