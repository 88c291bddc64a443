// The process-wide count of battle logic steps. Every caller of the turn step
// increments it first; log orders are stamped with it. Main thread only.
#pragma once

#include <cstdint>

namespace quenlow::battle {

inline uint64_t logic_serial = 0;

}  // namespace quenlow::battle
