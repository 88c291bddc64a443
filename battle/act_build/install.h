// Start-up of the order builders: installs the services they give the lower battle
// folders.
#pragma once

namespace quenlow::battle::act_build {

// Everything below, the NPCs' turn order and the player's turns of the screen.
void install_act_build();
// The logic's scope flushes (logic::scope_builders()).
void install_scope_builders();

}  // namespace quenlow::battle::act_build
