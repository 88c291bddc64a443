/*
 * Fills the logic's service tables with this folder's functions, so that the lower folders can
 * call them without including this one. The tables are reached by reference and changed in place,
 * so the installation has to run before anything calls through the entries set here.
 */
#include "battle/act_build/install.h"

#include "battle/act_build/player_turns.h"
#include "battle/act_build/scope_flushes.h"
#include "battle/act_build/turn_order.h"
#include "battle/act_build/usability.h"
#include "battle/ai/ai_services.h"
#include "battle/ai/reach.h"
#include "battle/ai/usability.h"
#include "battle/logic/sight_scope.h"
#include "battle/logic/turn_step.h"

namespace quenlow::battle::act_build {

void install_scope_builders() {
    logic::scope_builders_t& builders = logic::scope_builders();
    builders.flush_orders = flush_scope_orders;
    builders.flush_group_orders = flush_scope_group_orders;
    builders.flush_basic_orders = flush_scope_orders_basic;
    // The shared int32_t token converts to the shared void pointer that new_scope_so takes.
    builders.new_scope_so = [](int32_t range, const std::shared_ptr<int32_t>& token, bool flag) {
        return new_scope_so(range, token, flag);
    };
}

void install_act_build() {
    logic::ai_services().target_usability = ai_action_usable;
    install_scope_builders();
    logic::turn_services_t& turn = logic::turn_services();
    turn.sort_to_act_list = sort_to_act_list;
    // Each call makes a fresh memory, owned by whoever asked for it.
    turn.make_to_act_memory = [] { return std::make_unique<enemy_to_act_memory_t>(); };
    // The aim of a queued reaction.
    turn.skill_allowed_by_passives = [](unit::unit_t& user, const info::skillinf_t& skill) {
        return logic::skill_allowed_by_passives(user, skill);
    };
    // The service takes the skill before the target, the reach test the target before the skill;
    // the lambda swaps them.
    turn.skill_reaches_unit = [](unit::unit_t& user, const info::skillinf_t& skill, unit::unit_t& target,
                                 int32_t dir) {
        return logic::can_hit_by_skill_in_direction(user, target, skill, dir);
    };
    install_player_turns();
}

}  // namespace quenlow::battle::act_build
