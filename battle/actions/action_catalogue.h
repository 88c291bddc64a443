// Gives the logic action classes of the catalogue their behaviour: installs the
// makers of their type codes in the action factory and their usability predicates.
// The battle system calls it when it installs its services; tests call it too.
#pragma once

namespace quenlow::battle::actions {

void install_action_catalogue();

}  // namespace quenlow::battle::actions
