/*
 * Puts the AI's one-cell step into the action catalogue and has the think service install itself.
 */
#include "battle/ai/step_service.h"

#include "battle/actions/action_services.h"
#include "battle/ai/think_service.h"
#include "battle/ai/unit_step.h"

namespace quenlow::battle::logic {

void install_step_service() {
    actions::action_services().move_step = move_step;
    install_think_service();
}

}  // namespace quenlow::battle::logic
