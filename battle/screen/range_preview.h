// What the floor shows while a skill, an item or a throw is highlighted in a menu
// opened in the dungeon: the cells of its range around the player (orange, with the
// cells it would act on in yellow), the objects it would reach, for skills that act
// along the facing an arrow of their reach, and a marker on the player's own cell.
//
// The menus keep a preview while the row stays highlighted; the drawing lives as
// long as the preview's shared drawables. Without an active player every preview is
// empty. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/base/cells.h"
#include "data/camp_io.h"

namespace quenlow::info {
struct skillinf_t;
}

namespace quenlow::battle {

class battle_system_t;

inline constexpr uint32_t kPreviewOrange = 0xFFFF8000u;
inline constexpr uint32_t kPreviewYellow = 0xFFFFFF00u;

// {area marker, orange cells, yellow cells, object markers}, then the direction arrow
// of show_range_preview when it has one; no drawables for an empty preview.
using range_preview_t = camp::io_t::range_preview_t;

// The arrow of a skill acting along the facing: its reach in cells, its two points
// in world units and its scale; `reaches_below` for the southern facings.
struct preview_arrow_t {
    float reach = 0.0f;
    std::array<float, 3> start{};
    std::array<float, 3> end{};
    float scale = 0.0f;
    bool reaches_below = false;
};
// The arrow of the record from the cell facing dir (0..7).
preview_arrow_t preview_arrow(const info::skillinf_t& record, stratum::cell_t cell, int32_t dir);

// What the preview needs of the presentation above the screen.
struct preview_services_t {
    // The direction arrow from start to end in world units (none when not installed).
    std::function<std::shared_ptr<void>(const std::array<float, 3>& start, const std::array<float, 3>& end,
                                        float scale)>
        make_arrow;
};
preview_services_t& preview_services();

// A marker on the active player's cell (null without one).
std::shared_ptr<void> make_foot_marker(battle_system_t& system);
// The range of the skill from the player; `item` is the btSkill record of the item
// concerned (may be null). show_range_preview sets the nearest target cell apart and
// adds the arrow.
range_preview_t get_range_preview(battle_system_t& system, const info::skillinf_t* skill,
                                  const info::skillinf_t* item);
range_preview_t show_range_preview(battle_system_t& system, const info::skillinf_t* skill,
                                   const info::skillinf_t* item);

}  // namespace quenlow::battle
