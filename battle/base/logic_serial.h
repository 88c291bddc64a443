// The process-wide count of battle logic steps. Every caller of the turn step
// increments it first; log orders are stamped with it. Main thread only.
#pragma once

#include <cstdint>

namespace quenlow::battle {

inline uint64_t logic_serial = 0;

// Bumped whenever the companion roster or a companion changes (cached lists of
// the roster compare it).
inline uint32_t companion_serial = 0;
// Set while the floor refuses summons and captures.
inline uint8_t summon_forbidden = 0;

}  // namespace quenlow::battle
