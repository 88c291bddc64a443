// The two steps of a warp: while a skill is worked out the warped unit waits at its
// transit place, and when the use has ended the executor completes the warp at the
// final place, taking care of a unit that is held or holds another.
//
// Made through the skill logic's warp slot (install_warp_service); main thread only.
#pragma once

#include <memory>

#include "battle/base/logic_records.h"

namespace quenlow::battle::logic {

// Puts a still existing unit's square at the cell (its own size) with the facing
// (a value outside 0..7 keeps the unit's own); nothing for a vanished one.
void place_unit(const std::weak_ptr<unit::unit_t>& unit, stratum::cell_t cell, int32_t dir);

class warp_placement_t : public warping_t {
public:
    using warping_t::warping_t;

    // Puts the unit at the transit place.
    void place() override;
    // A held unit lands on its holder's top-left cell facing from the final cell
    // towards the holder's centre; a holder at its hold's recorded cell; any other
    // unit at the final place (without one it stays at its transit place). The unit
    // reference is cleared.
    void complete() override;
};

// A placement whose unit waits at its transit place (what the skill logic's slot makes).
std::shared_ptr<warping_t> make_warp_placement(warping_t::spot_t final_place, warping_t::spot_t transit_place,
                                               std::weak_ptr<unit::unit_t> anchor,
                                               std::weak_ptr<unit::unit_t> unit);

// Installs make_warp_placement as the skill logic's warp slot.
void install_warp_service();

}  // namespace quenlow::battle::logic
