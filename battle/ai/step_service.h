// The action catalogue's unit-step slot, filled with the AI's one-cell step: the
// player's step command runs it.
#pragma once

namespace quenlow::battle::logic {

// Installs move_step as the action catalogue's unit step.
void install_step_service();

}  // namespace quenlow::battle::logic
