// The NPC turn that the turn step runs for each companion and enemy the schedule lets
// act: the unit thinks, the turn bytes of its AI record take what it did, and the
// units that moved are reported. install_think_service puts it into the turn step's
// slot; the battle system calls it with its other services.
#pragma once

#include <cstdint>

#include "battle/logic/turn_step.h"

namespace quenlow::battle::logic {

// flag: the unit may use skills (false on the repeat after an answer of 2); may_move:
// it may move (false for a woken unit, which answers where it stands);
// countered: a counter use already ran in this step (read by companions); the
// units that moved are reported into the command's action when there is one.
npc_turn_result_t run_npc_turn(act::order_list_t& orders, unit::unit_t& npc, int32_t think_mode, int32_t pass,
                               bool flag, bool may_move, bool countered, act::action_t* action);

void install_think_service();

}  // namespace quenlow::battle::logic
