// The services that the lower battle folders leave to the battle system: the range
// resolution, the logic records' writers, the alternate forms, warps, the sight
// updates, and the queries of the decision making and the skill logic about the
// running battle. The battle system installs them whenever a battle is made; what
// a later subsystem provides stays empty until that subsystem installs it.
#pragma once

namespace quenlow::battle {

// Installing again replaces the same functions; main thread only.
void install_battle_system_services();
// The decision making's placement tests as the action catalogue's placement slots
// (part of the above; tests of the catalogue install it alone).
void install_placement_services();

}  // namespace quenlow::battle
