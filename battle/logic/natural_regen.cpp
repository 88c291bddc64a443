/*
 * Turns btConfig rates, level and maximum HP into a signed amount per turn and gathers it in the
 * unit's `general`. Regeneration and drain both go through one sign rule; hit points are not
 * touched here.
 */
#include "battle/logic/natural_regen.h"

#include <algorithm>

#include "battle/unit/unit.h"
#include "data/btConfig.h"
#include "data/record_types.h"
#include "olib/float_utils.h"

namespace quenlow::battle::logic {

namespace {

// The sign rule: an amount against the accumulated sign starts from zero.
void add_to_general(unit::unit_t& unit, int32_t n) {
    // A value of -3000 followed by +500 ends at 500, not -2500; an amount of 0 resets nothing.
    if ((n < 0 && unit.general > 0) || (n > 0 && unit.general < 0)) unit.general = 0;
    unit.general = static_cast<int32_t>(static_cast<int64_t>(unit.general) + n);
}

}  // namespace

int32_t accumulate_natural_regen(unit::unit_t& unit, double max_hp) {
    const double per_level = config_table_get_double(96, 1.0);
    // With the fallback values, level 10 gives 0.5 * (200 - 10) = 95 per maximum hit point; above
    // level 200 this is negative and is cut to 0 below.
    const double base = config_table_get_double(97, 0.5) *
                        (static_cast<double>(config_table_get_int(95, 200)) - per_level * unit.level());
    // Each kind-92 record counts once, however many times it is held.
    double sum = 0.0;
    for (const auto& [record, count] : unit.passive_effects_of(92)) {
        const double factor = record->read_f32(32);
        if (factor > 0) sum += factor;
    }
    const int32_t n = float_to_i32(std::max(base, 0.0) * max_hp * (1.0 + sum));
    add_to_general(unit, n);
    return n;
}

int32_t accumulate_hp_drain(unit::unit_t& unit, double max_hp, double factor) {
    // With the fallback rate, 100 maximum HP and factor 1 give -5000.
    const int32_t n = float_to_i32(config_table_get_double(90, 0.05) * max_hp * -1000.0 * factor);
    add_to_general(unit, n);
    return n;
}

}  // namespace quenlow::battle::logic
