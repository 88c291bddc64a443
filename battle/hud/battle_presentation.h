// The battle system's view of the dungeon screen's presentation, over the real facade.
//
// `install_battle_presentation` puts the makers in place at start-up: each battle then
// gets a facade (with its implement object and cockpit) over its own scene core.
// Actor operations are queued on the facade's main container, in call order, so that
// what follows a new actor finds it. Operations whose panels, camera or radar the
// facade does not offer yet do nothing.
#pragma once

#include <memory>

#include "battle/system/battle_services.h"

namespace quenlow::Interface {

class facade_t;
class unit_actor_init_t;

void install_battle_presentation();
// The controller's slots that queue through the running battle's facade (installed by
// `install_battle_presentation`).
void install_controller_commands();
// The footers' HP numbers roll up as the panels' numbers do (installed by
// `install_battle_presentation`).
void install_footer_roll();

// The facade of the current battle, null without a battle or with another presentation.
facade_t* current_facade();

// The facade's creation record of an object's actor description.
std::shared_ptr<unit_actor_init_t> make_unit_actor_init(const battle::actor_description_t& description);

// The presentation of one battle over the facade (which it owns).
std::unique_ptr<battle::presentation_t> make_battle_presentation(std::unique_ptr<facade_t> facade);

}  // namespace quenlow::Interface
