// The services that the lower battle folders leave to the battle system: the range
// resolution, the logic records' writers, the alternate forms, warps, the sight
// updates, and the queries of the decision making and the skill logic about the
// running battle. The battle system installs them whenever a battle is made; what
// a later subsystem provides stays empty until that subsystem installs it.
#pragma once

namespace quenlow::battle {

// Installing again replaces the same functions; main thread only.
void install_battle_system_services();

}  // namespace quenlow::battle
