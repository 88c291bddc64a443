// Start-up of the order builders: installs the services they give the lower battle
// folders.
#pragma once

namespace quenlow::battle::act_build {

// The decision making's usability screening (ai_services().target_usability).
void install_act_build();

}  // namespace quenlow::battle::act_build
