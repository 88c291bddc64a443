// The companion's figure as the battle's actors make it: a puppet of the actor record
// joined to a puppet scene on the camp core (its animation steps with the camp) and
// drawn flat at a window position and scale, above the menus.
#pragma once

#include <memory>

namespace quenlow::Interface {
struct actorinf_t;
}

namespace quenlow::camp {

class system_t;

// Empty when the record gives no figure (a missing picture file).
std::shared_ptr<void> make_figure_puppet(system_t& camp, const Interface::actorinf_t& record, float x,
                                         float y, float scale);
// Puts `make_figure_puppet` into the figure holders' maker slot.
void install_figure_puppets();

}  // namespace quenlow::camp
