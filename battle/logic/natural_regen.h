// Natural regeneration and drain: a unit's fractions of a hit point gather in its
// `general` value, in units of which btConfig integer 98 make one hit point (ten
// thousand by default); the turn start takes whole points out of it later.
//
// A regeneration that follows a drain (or the reverse) starts from zero instead of
// paying back the other's fraction.
#pragma once

#include <cstdint>

namespace quenlow::battle {
namespace unit {
class unit_t;
}

namespace logic {

// Adds the unit's regeneration for a turn (by level and maximum HP, raised by the
// passives of effect kind 92); returns the amount added.
int32_t accumulate_natural_regen(unit::unit_t& unit, double max_hp);
// Adds a drain of the given strength; returns the amount added (0 or negative).
int32_t accumulate_hp_drain(unit::unit_t& unit, double max_hp, double factor);

}  // namespace logic
}  // namespace quenlow::battle
