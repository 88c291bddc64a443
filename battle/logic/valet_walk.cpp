/*
 * Visits the living companions under a shared depth counter, by which a walk knows whether it is
 * the outermost and may erase expired entries.
 */
#include "battle/logic/valet_walk.h"

#include <memory>

#include "battle/base/system.h"
#include "battle/unit/unit.h"

namespace quenlow::battle::logic {

namespace {

int32_t walk_depth = 0;

struct depth_guard_t {
    depth_guard_t() { ++walk_depth; }
    ~depth_guard_t() { --walk_depth; }
    depth_guard_t(const depth_guard_t&) = delete;
    depth_guard_t& operator=(const depth_guard_t&) = delete;
};

}  // namespace

bool for_each_valet(system_t& system, const std::function<bool(unit::valet_unit_t& valet)>& visit) {
    // Must be read before the guard raises the counter; afterwards it would be false for every
    // walk.
    const bool outermost = walk_depth == 0;
    const depth_guard_t guard;
    auto& registry = system.companions;
    for (auto it = registry.begin(); it != registry.end();) {
        // The locked pointer keeps the companion alive until its visit returns.
        if (const std::shared_ptr<unit::valet_unit_t> valet = it->second.lock()) {
            if (visit(*valet)) return true;
            ++it;
        } else if (outermost) {
            it = registry.erase(it);
        } else {
            ++it;
        }
    }
    return false;
}

int32_t valet_walk_depth() {
    return walk_depth;
}

}  // namespace quenlow::battle::logic
