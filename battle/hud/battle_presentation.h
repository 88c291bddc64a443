// The battle system's view of the dungeon screen's presentation, over the real facade.
//
// `install_battle_presentation` puts the makers in place at start-up: each battle then
// gets a facade (with its implement object and cockpit) over its own scene core.
// Operations whose panels, camera or radar are not part of the HUD yet do nothing.
#pragma once

namespace quenlow::Interface {

void install_battle_presentation();

}  // namespace quenlow::Interface
