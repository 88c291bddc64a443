// The one walk over the battle's companion registry (system_t::companions), in
// registry order, that tolerates companions disappearing while it runs. Every
// battle folder that looks at all companions goes through it.
//
// A walk skips an entry whose companion no longer exists; only the outermost walk
// erases such entries, so that a walk started inside another never changes the
// registry under it. The depth is restored however a walk ends, also by an exception
// out of a visitor. A visitor must not register or erase companions. Main thread
// only, one battle at a time.
#pragma once

#include <cstdint>
#include <functional>

namespace quenlow::battle {
class system_t;
namespace unit {
class valet_unit_t;
}
}  // namespace quenlow::battle

namespace quenlow::battle::logic {

// Visits every existing companion; a true answer of the visitor stops the walk,
// which then answers true.
bool for_each_valet(system_t& system, const std::function<bool(unit::valet_unit_t& valet)>& visit);
// The number of walks under way (0 when none).
int32_t valet_walk_depth();

}  // namespace quenlow::battle::logic
