/*
 * Reads the parameters of a unit's passives and turns them into bits, overrides, maps, sums and
 * skill sets. The visitors write through references, so their targets must be initialised before
 * the walk and outlive it. Returning false lets the walk go on to the next passive, which the
 * gathering visitors rely on; the two override visitors and the cannot-act test can end it early.
 * For skill use, passive_skill_sets runs three such walks into two sets, and passive_sets_allow
 * then checks a skill id against them.
 */
#include "battle/logic/passive_visitors.h"

#include <algorithm>

#include "battle/base/logic_records.h"
#include "battle/logic/summon_candidates.h"
#include "battle/unit/unit.h"
#include "data/formulas.h"
#include "data/record_tables.h"

namespace quenlow::battle::logic {

namespace {

constexpr int32_t kUnset = INT32_MIN;
constexpr int32_t kSummonStripId = 0x2400002B;

}  // namespace

float real_parameter(const info::passiveinf_t& passive, int32_t column) {
    // Word 8 starts at byte 32, so column 2 reads byte 40. The clamp keeps the read inside the
    // three real parameters: a column of 5 also reads byte 40.
    return passive.read_f32(32 + 4 * static_cast<size_t>(std::clamp(column, 0, 2)));
}

// ---- restrictions ----

bool restriction_bits_visitor_t::operator()(const info::passiveinf_t& passive) const {
    bits |= static_cast<uint32_t>(passive.parameter(0));
    return false;
}

bool cannot_act_visitor_t::operator()(const info::passiveinf_t& passive) const {
    return (static_cast<uint32_t>(passive.parameter(0)) & 0x2) != 0;
}

bool category_clear_visitor_t::operator()(const info::passiveinf_t& passive) const {
    // With a parameter of 0x0A the narrow mask clears just bit 3, while the wide one clears bits 1
    // and 3. Bits outside the mask survive whatever the parameter holds.
    const uint32_t mask = with_bit1 ? 0x0F3Au : 0x0F38u;
    categories &= ~(static_cast<uint32_t>(passive.parameter(0)) & mask);
    return false;
}

// ---- ranges ----

bool reach_override_visitor_t::operator()(const info::passiveinf_t& passive) const {
    // The first passive that names the skill wins. Without a match the outputs keep the values the
    // caller put there, so those serve as the defaults.
    if (passive.parameter(0) != skill_id) return false;
    range_id = passive.parameter(1);
    all_cells = passive.parameter(2) != 0;
    return true;
}

bool effect_area_override_visitor_t::operator()(const info::passiveinf_t& passive) const {
    if (passive.parameter(0) != skill_id) return false;
    area_id = passive.parameter(1);
    pattern_variant = passive.parameter(2) == 0 ? 1 : 0;
    return true;
}

// ---- the skill executor ----

bool skill_level_map_visitor_t::operator()(const info::passiveinf_t& passive) const {
    // Shifting as unsigned keeps the key between 0 and 65535, while the cast to int16_t gives the
    // level its sign: 0x0005FFFF is key 5 with level -1.
    const uint32_t first = static_cast<uint32_t>(passive.parameter(0));
    const auto key = static_cast<int32_t>(first >> 16);
    const auto level = static_cast<int32_t>(static_cast<int16_t>(first & 0xFFFF));
    for (int32_t i = 1; i < 4; ++i) {
        const int32_t id = passive.parameter(i);
        if (id == kUnset) break;
        // An id without a skill record is skipped, but the later parameters are still read; an
        // unset one ends the loop instead.
        if (find_skillinf_by_value(id) == nullptr) continue;
        auto [it, added] = map[key].try_emplace(id, level);
        if (!added) it->second = std::max(it->second, level);
    }
    return false;
}

bool chance_column_visitor_t::operator()(const info::passiveinf_t& passive) const {
    // The list holds pointers to the visited passives, not copies, so it must not be used after
    // those records are gone.
    if (data::chance_test(engine, real_parameter(passive, column))) chosen.push_back(&passive);
    return false;
}

// ---- sets and sums ----

bool id_set_visitor_t::operator()(const info::passiveinf_t& passive) const {
    collect_record_ids(ids, passive.raw);
    return false;
}

bool summon_strip_visitor_t::operator()(const info::passiveinf_t&) const {
    ids.insert(kSummonStripId);
    return false;
}

bool conditional_sum_visitor_t::operator()(const info::passiveinf_t& passive) const {
    // An id of 0 means no condition. With 0 as the second parameter and 7 as the first, the amount
    // is added just when the unit holds passive 7.
    const int32_t excluded = passive.parameter(1);
    const int32_t required = passive.parameter(0);
    if (excluded != 0 && unit.has_passive(excluded)) return false;
    if (required != 0 && !unit.has_passive(required)) return false;
    sum += real_parameter(passive, 0);
    return false;
}

double conditional_passive_sum(const unit::unit_t& unit, int32_t kind) {
    double sum = 0.0;
    unit.for_each_passive_effect(kind, conditional_sum_visitor_t{unit, sum});
    return sum;
}

// ---- the passive-effect collection ----

bool hp_window_visitor_t::operator()(const info::passiveinf_t& passive) const {
    // The allowed window excludes its lower end and includes its upper one. For 0.25 to 0.5, a
    // ratio of 0.25 puts the id in the set and 0.5 does not.
    if (ratio <= real_parameter(passive, 0) || ratio > real_parameter(passive, 1))
        first.insert(passive.parameter(0));
    return false;
}

bool held_passive_visitor_t::operator()(const info::passiveinf_t& passive) const {
    const bool held = unit.has_passive(passive.parameter(0));
    if (held != (passive.parameter(2) != 0)) return false;
    (passive.parameter(3) != 0 ? first : second).insert(passive.parameter(1));
    return false;
}

bool attacked_stance_visitor_t::operator()(const info::passiveinf_t& passive) const {
    // A party unit looks at the upper byte of the kinds, another unit at the lower byte, or at bit
    // 0 alone when the third parameter is set. Kinds of 0x0002 thus close the gate for a third
    // parameter of 0 and leave it open for any other.
    const uint32_t kinds = ai.attacker_kinds;
    bool open = false;
    if (unit.party_flags() != 0)
        open = (kinds & 0xFF00u) == 0;
    else if (passive.parameter(2) == 0)
        open = (kinds & 0x00FFu) == 0;
    else
        open = (kinds & 0x1u) == 0;

    bool counts = open;
    if (!open) {
        const float x = real_parameter(passive, 0);
        if (x > 0.0f) {
            const auto key = static_cast<uint32_t>(passive.parameter(0));
            // The result is remembered under the first parameter, a failed draw included, so later
            // calls do not roll again and passives sharing that id share the result.
            const auto it = ai.seen_map.find(key);
            if (it != ai.seen_map.end()) {
                counts = it->second != 0;
            } else {
                counts = data::xorshift64_chance(ai.engine_c, x);
                ai.seen_map[key] = counts ? 1 : 0;
            }
        }
    }
    if (counts) (passive.parameter(1) != 0 ? first : second).insert(passive.parameter(0));
    return false;
}

passive_skill_sets_t passive_skill_sets(unit::unit_t& unit) {
    passive_skill_sets_t sets;
    // The maximum HP is worked out just when a kind-117 passive is there to need it.
    if (unit.has_passive_effect(117)) {
        const double max_hp = unit.max_hp();
        unit.for_each_passive_effect(117,
                                     hp_window_visitor_t{unit.hp_capped(max_hp) / max_hp, sets.forbidden});
    }
    if (unit.has_passive_effect(87))
        unit.for_each_passive_effect(87, held_passive_visitor_t{unit, sets.forbidden, sets.once});
    if ((unit.flags() & unit::kTypeRankEnemy) != 0 && unit.has_passive_effect(122) &&
        dynamic_cast<unit::npc_unit_t*>(&unit) != nullptr) {
        // The local pointer keeps the AI record alive while the visitor holds a reference to it.
        const std::shared_ptr<ai_t> ai = unit.get_ai();
        unit.for_each_passive_effect(122, attacked_stance_visitor_t{unit, *ai, sets.forbidden, sets.once});
    }
    return sets;
}

bool passive_sets_allow(unit::unit_t& unit, const passive_skill_sets_t& sets, int32_t skill_id) {
    // A forbidden skill is refused before the AI record is touched, so such a question does not
    // set noticed.
    if (sets.forbidden.count(skill_id) != 0) return false;
    if (dynamic_cast<unit::npc_unit_t*>(&unit) == nullptr) return sets.once.count(skill_id) == 0;
    const std::shared_ptr<ai_t> ai = unit.get_ai();
    ai->noticed = true;
    return sets.once.count(skill_id) == 0 || ai->noticed_ids.count(skill_id) == 0;
}

}  // namespace quenlow::battle::logic
