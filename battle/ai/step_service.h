// The AI's services of the turn: the action catalogue's unit-step slot, filled with
// the AI's one-cell step that the player's step command runs, and the turn step's
// NPC slot, filled with the NPC turn that runs the think.
#pragma once

namespace quenlow::battle::logic {

// Installs move_step as the action catalogue's unit step and run_npc_turn as the
// turn step's NPC turn.
void install_step_service();

}  // namespace quenlow::battle::logic
