/*
 * Walks a list of shared unit pointers once and keeps the best entry met so far. The comparison
 * ranks by three keys in turn, and a later key counts only when the earlier ones are equal. A null
 * entry never displaces a unit.
 */
#include "battle/act_build/candidates.h"

#include "battle/act_build/geometry.h"
#include "battle/stratum/grid.h"
#include "battle/unit/unit.h"

namespace quenlow::battle::act_build {

namespace candidates_local {

bool toward_reference(const unit::unit_t& unit, const candidate_context_t& context) {
    const stratum::float2_t centre = stratum::grid_area_center(unit.area());
    return vector_to_dir8(centre.x - context.point.x, centre.z - context.point.z) == context.direction;
}

// Whether c is a better choice than the best so far.
bool better(const unit::unit_t& c, const unit::unit_t& best, const candidate_context_t& context) {
    // Without a test both results are false, so the choice passes on to direction and distance.
    const bool c_passes = context.passes && context.passes(c);
    const bool best_passes = context.passes && context.passes(best);
    if (c_passes != best_passes) return c_passes;
    const bool c_toward = toward_reference(c, context), best_toward = toward_reference(best, context);
    if (c_toward != best_toward) return c_toward;
    return area_distance(context.area, c.area()) < area_distance(context.area, best.area());
}

}  // namespace candidates_local

candidate_iterator choose_candidate(candidate_iterator first, candidate_iterator last,
                                    const candidate_context_t& context) {
    candidate_iterator best = first;
    for (candidate_iterator it = first; it != last; ++it) {
        if (it == best || !*it) continue;
        // A null first entry gives way to the first unit found. If every entry is null, first
        // itself comes back, so the caller must still check the pointer.
        if (!*best || candidates_local::better(**it, **best, context)) best = it;
    }
    return best;
}

}  // namespace quenlow::battle::act_build
