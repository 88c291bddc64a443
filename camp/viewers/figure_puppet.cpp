/*
 * Turns an actor record into a sprite puppet by passing its id, place and scale to
 * `Interface::load_puppet`, and stores that function in the shared maker slot.
 */
#include "camp/viewers/figure_puppet.h"

#include "battle/actors/actor_record.h"
#include "battle/actors/sprite_puppet.h"
#include "camp/core/system.h"
#include "camp/viewers/valet_panels.h"

namespace quenlow::camp {

namespace figure_puppet_local {

// Above every menu window and balloon of the camp.
constexpr draw::priority_id kFigurePriority = 0x7FFF800F;

}  // namespace figure_puppet_local

std::shared_ptr<void> make_figure_puppet(system_t& camp, const Interface::actorinf_t& record, float x,
                                         float y, float scale) {
    // A local wrapper around the caller's record, used here just to get the id for the loader.
    const Interface::actor_record_t actor{&record};
    return Interface::load_puppet(camp, actor.id(), platform::d3d::Vector2{x, y}, scale,
                                  figure_puppet_local::kFigurePriority, 1.0);
}

void install_figure_puppets() {
    // Running this twice is harmless: the slot gets the same function again.
    figure_puppet_maker() = make_figure_puppet;
}

}  // namespace quenlow::camp
