// Passive visitors: the function objects the battle logic walks a unit's passives of
// one effect kind with (unit_t::for_each_passive_effect). A visitor answers true to
// stop the walk, which then answers true; most of them gather into what they were
// made with and never stop.
//
// Parameters are read as the passive record lays them out: four integer parameters
// (words 4 to 7, 0x80000000 unset) and three real parameters (words 8 to 10). A
// visitor keeps references to what it was made with and lives for one walk.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "olib/xorshift.h"

namespace quenlow::info {
struct passiveinf_t;
}
namespace quenlow::battle::unit {
class unit_t;
}
namespace quenlow::battle::logic {

class ai_t;

// The real parameter of a column (0 to 2).
float real_parameter(const info::passiveinf_t& passive, int32_t column);

// ---- restrictions (effect kind 25) ----
// ORs the first parameter into the bits. Continues.
struct restriction_bits_visitor_t {
    uint32_t& bits;
    bool operator()(const info::passiveinf_t& passive) const;
};
// Stops at a passive whose first parameter has bit 1: the unit may not act.
struct cannot_act_visitor_t {
    bool operator()(const info::passiveinf_t& passive) const;
};
// Clears from a category set the bits 3, 4, 5 and 8 to 11 that the first parameter
// has, and bit 1 too when asked. Continues.
struct category_clear_visitor_t {
    uint32_t& categories;
    bool with_bit1 = false;
    bool operator()(const info::passiveinf_t& passive) const;
};

// ---- ranges (effect kinds 106 and 104) ----
// For the passive of the skill: the reach range id becomes the second parameter and
// all_cells the third's truth; stops. Other passives continue.
struct reach_override_visitor_t {
    int32_t skill_id;
    int32_t& range_id;
    bool& all_cells;
    bool operator()(const info::passiveinf_t& passive) const;
};
// For the passive of the skill: the effect-area id becomes the second parameter and
// the pattern variant is set when the third is 0; stops. Other passives continue.
struct effect_area_override_visitor_t {
    int32_t skill_id;
    int32_t& area_id;
    int32_t& pattern_variant;
    bool operator()(const info::passiveinf_t& passive) const;
};

// ---- the skill executor ----
// Effect kind 126: each of the second to fourth parameters, up to the first unset
// one, that names a skill enters the map under the first parameter's upper half with
// its signed lower half as level; a skill already there keeps the larger level.
// Continues.
using skill_level_map_t = std::map<int32_t, std::map<int32_t, int32_t>>;
struct skill_level_map_visitor_t {
    skill_level_map_t& map;
    bool operator()(const info::passiveinf_t& passive) const;
};
// Effect kind 140: lists the passive when its real parameter of the column is at
// least 1, or positive and above a uniform draw from the engine. Continues.
struct chance_column_visitor_t {
    int32_t column;
    Xorshift::xorshift_t<32>& engine;
    std::vector<const info::passiveinf_t*>& chosen;
    bool operator()(const info::passiveinf_t& passive) const;
};

// ---- sets and sums ----
// Effect kind 134: every integer parameter other than 0 enters the set. Continues.
struct id_set_visitor_t {
    std::set<int32_t>& ids;
    bool operator()(const info::passiveinf_t& passive) const;
};
// Effect kind 134 on a defeat: the id 0x2400002B enters the set whatever the
// passive. Continues.
struct summon_strip_visitor_t {
    std::set<int32_t>& ids;
    bool operator()(const info::passiveinf_t& passive) const;
};
// Effect kinds 90 and 137: adds the first real parameter to the sum, unless the
// second parameter names a passive the unit holds, or the first one names a passive
// it does not hold. Continues.
struct conditional_sum_visitor_t {
    const unit::unit_t& unit;
    double& sum;
    bool operator()(const info::passiveinf_t& passive) const;
};
// The conditional sum of a unit's passives of an effect kind.
double conditional_passive_sum(const unit::unit_t& unit, int32_t kind);

// ---- the passive-effect collection (kinds 117, 87 and 122) ----
// Kind 117, the HP window: the first parameter enters the first set when the HP
// ratio is at most the first real parameter or above the second. Continues.
struct hp_window_visitor_t {
    double ratio;
    std::set<int32_t>& first;
    bool operator()(const info::passiveinf_t& passive) const;
};
// Kind 87, the held passive: when whether the unit holds the passive of the first
// parameter agrees with the third parameter being set, the second parameter enters
// the first set (fourth parameter set) or the second. Continues.
struct held_passive_visitor_t {
    const unit::unit_t& unit;
    std::set<int32_t>& first;
    std::set<int32_t>& second;
    bool operator()(const info::passiveinf_t& passive) const;
};
// Kind 122, the attacked stance of an NPC: counts at once while the attacker kinds
// of its AI record leave the gate open; otherwise by the first real parameter as a
// chance, decided once per passive in the record's seen map (drawn from engine_c).
// A counting passive's first parameter enters the first set (second parameter set)
// or the second. Continues.
struct attacked_stance_visitor_t {
    const unit::unit_t& unit;
    ai_t& ai;
    std::set<int32_t>& first;
    std::set<int32_t>& second;
    bool operator()(const info::passiveinf_t& passive) const;
};

// The skill ids a unit's passives of effect kinds 117, 87 and 122 hold back now:
// `forbidden` never, `once` when an NPC has used them (any other unit: never). The
// kind-122 stance counts only for a rank NPC.
struct passive_skill_sets_t {
    std::set<int32_t> forbidden;
    std::set<int32_t> once;
};
passive_skill_sets_t passive_skill_sets(unit::unit_t& unit);
// Whether the sets let the unit use the skill; asking marks an NPC's memory consulted.
bool passive_sets_allow(unit::unit_t& unit, const passive_skill_sets_t& sets, int32_t skill_id);

}  // namespace quenlow::battle::logic
