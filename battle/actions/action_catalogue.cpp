#include "battle/actions/action_catalogue.h"

#include "battle/actions/call_family.h"
#include "battle/actions/call_variants.h"
#include "battle/actions/capture_actions.h"
#include "battle/actions/combine.h"
#include "battle/actions/detection.h"
#include "battle/actions/gauge_actions.h"
#include "battle/actions/global_states.h"
#include "battle/actions/item_actions.h"
#include "battle/actions/item_drops.h"
#include "battle/actions/knockback.h"
#include "battle/actions/level_curse.h"
#include "battle/actions/removal.h"
#include "battle/actions/small_actions.h"
#include "battle/actions/steal_take.h"
#include "battle/actions/summons.h"
#include "battle/actions/swap_reposition.h"
#include "battle/actions/trap_laying.h"
#include "battle/actions/walk_dash.h"
#include "battle/actions/warp_oust.h"
#include "battle/actions/withdrawal.h"
#include "battle/logic/action_factory.h"
#include "battle/logic/action_predicates.h"

namespace quenlow::battle::actions {

void install_action_catalogue() {
    // Each battle installs over the skill logic's own makers and predicates.
    logic::reset_action_makers();
    logic::reset_action_predicates();
    install_gauge_actions();
    install_capture_actions();
    install_withdrawal();
    install_walk_dash();
    // Items, states and the small actions.
    install_level_curse_actions();
    install_item_actions();
    install_detection_actions();
    install_removal_actions();
    install_small_actions();
    install_combine_action();
    // Warps, thieves and knock-backs.
    install_steal_take();
    install_warp_oust();
    install_knockback();
    // Summons, calls, floor-wide states, drops and traps.
    install_call_family();
    install_global_states();
    install_summons();
    install_item_drops();
    install_trap_laying();
    // The call family's variants, the swap and the companions' formation.
    install_call_variants();
    install_swap_reposition();
}

}  // namespace quenlow::battle::actions
