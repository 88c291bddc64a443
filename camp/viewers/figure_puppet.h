// The companion's figure: the battle actors' sprite figure of the actor record
// (`Interface::load_puppet`), drawn by the camp core at a window position and scale,
// above the menus.
#pragma once

#include <memory>

namespace quenlow::Interface {
struct actorinf_t;
}

namespace quenlow::camp {

class system_t;

// Empty unless the record is a sprite figure's.
std::shared_ptr<void> make_figure_puppet(system_t& camp, const Interface::actorinf_t& record, float x,
                                         float y, float scale);
// Puts `make_figure_puppet` into the figure holders' maker slot.
void install_figure_puppets();

}  // namespace quenlow::camp
