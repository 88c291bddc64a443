// What the camp installs at start-up: the dungeon and the scripts open the camp
// through it, the active player's change reaches the open camp, and the new-game
// reset ends it.
#pragma once

namespace quenlow::camp {

void install_camp();
// The new-game reset ends a running camp (before whatever else it released).
void release_camp_on_reset();

}  // namespace quenlow::camp
