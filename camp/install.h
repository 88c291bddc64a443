// What the camp installs at start-up: the dungeon opens the camp through it, and the
// active player's change reaches the open camp.
#pragma once

namespace quenlow::camp {

void install_camp();

}  // namespace quenlow::camp
