// The puppets' effect service over the effect dispatcher: effect parts start their
// number's effect and steer it while their figure shows; smoke events puff grey smoke.
#pragma once

namespace quenlow::effects {

// Installs the service the puppets reach (once is enough; later calls change nothing).
void InstallPuppetEffects();

}  // namespace quenlow::effects
