#include "battle/actions/action_catalogue.h"

#include "battle/actions/gauge_actions.h"

namespace quenlow::battle::actions {

void install_action_catalogue() {
    install_gauge_actions();
}

}  // namespace quenlow::battle::actions
