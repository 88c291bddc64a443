#include "battle/actions/action_catalogue.h"

#include "battle/actions/capture_actions.h"
#include "battle/actions/gauge_actions.h"
#include "battle/actions/walk_dash.h"
#include "battle/actions/withdrawal.h"

namespace quenlow::battle::actions {

void install_action_catalogue() {
    install_gauge_actions();
    install_capture_actions();
    install_withdrawal();
    install_walk_dash();
}

}  // namespace quenlow::battle::actions
