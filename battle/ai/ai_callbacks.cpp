/*
 * Builds the closures that the passive and floor object walks run on each entry. A verdict leaves
 * in two ways: through the returned bool, or through a captured reference such as `spared`, `ids`,
 * `added` or `cells`. The closures hold plain references to units, filters and lists, so these
 * must outlive the walk. The substitute visitor only forwards to `substitute_skill`, where the
 * rule itself stands.
 */
#include "battle/ai/ai_callbacks.h"

#include "battle/ai/unit_step.h"
#include "battle/base/logic_records.h"
#include "battle/unit/unit.h"
#include "data/formulas.h"

namespace quenlow::battle::logic {

namespace {

constexpr int32_t kUnsetParam = INT32_MIN;

// An unset slot therefore compares as id 0, so in `spared_visitor` it matches a unit whose data id
// is 0.
int32_t unset_as_zero(int32_t v) {
    return v == kUnsetParam ? 0 : v;
}

}  // namespace

data::passive_predicate_t keeps_away_visitor(const unit::enemy_unit_t& enemy) {
    return [&enemy](const info::passiveinf_t& passive) {
        if (passive.parameter(0) == 0) return true;
        if ((enemy.flags() & unit::kTypeRankEnemy) != 0) return false;
        const unit::enemy_status_t& status = enemy.status();
        if (!status.carried.empty()) return true;
        return status.take_amount_set && status.take_amount > 0;
    };
}

data::passive_predicate_t held_passive_visitor(int32_t skill_id, const unit::unit_t& target) {
    return [skill_id, &target](const info::passiveinf_t& passive) {
        if (passive.parameter(1) != skill_id) return false;
        // Both sides are bools, so the third parameter picks the wanted state: parameters (40, 7,
        // 0) match skill 7 on a target without passive 40, and (40, 7, 1) on one that has it.
        return target.has_passive(passive.parameter(0)) == (passive.parameter(2) != 0);
    };
}

data::passive_predicate_t spared_visitor(int32_t skill_id, const unit::unit_t& other, bool& spared) {
    return [skill_id, &other, &spared](const info::passiveinf_t& passive) {
        if (passive.parameter(0) != skill_id) return false;
        const int32_t id = other.data_id();
        bool match = false;
        for (int i = 1; i <= 3 && !match; ++i) match = unset_as_zero(passive.parameter(i)) == id;
        // Ids stored as reals: an unreadable one names nobody.
        for (size_t offset = 32; offset <= 40 && !match; offset += 4)
            match = real_param_as_int(passive.read_f32(offset)) == id;
        // The flag is only raised here, so the caller has to start it at false.
        if (match) spared = true;
        return match;
    };
}

data::passive_predicate_t skill_passive_visitor(int32_t skill_id) {
    return [skill_id](const info::passiveinf_t& passive) { return passive.parameter(1) == skill_id; };
}

data::passive_predicate_t first_param_collector(std::set<int32_t>& ids) {
    return [&ids](const info::passiveinf_t& passive) {
        ids.insert(passive.parameter(0));
        return false;
    };
}

data::passive_predicate_t substitute_skill_visitor(uint8_t floor_type,
                                                   const std::map<int32_t, unit_ptr_t>& units,
                                                   data::learned_skills_t& candidates,
                                                   added_skills_t& added) {
    return [floor_type, &units, &candidates, &added](const info::passiveinf_t& passive) {
        return substitute_skill(floor_type, units, candidates, added, passive);
    };
}

data::passive_predicate_t extra_cells_visitor(const std::array<int32_t, 3>& filter, int32_t dir,
                                              cell_list_t& cells) {
    return [&filter, dir, &cells](const info::passiveinf_t& passive) {
        // The one parameter fills all three places of the filter's value.
        const std::array<int32_t, 3> value{passive.parameter(0), passive.parameter(0), passive.parameter(0)};
        if (!data::triple_filter_match(value, filter)) return false;
        cell_list_t extra = range_cells_of_id(passive.parameter(3), 0, dir);
        // A range without cells lets the walk go on to the next passive.
        if (extra.empty()) return false;
        // Appending neither sorts nor drops duplicates, so a cell already in the list can appear
        // twice.
        if (cells.empty())
            cells = std::move(extra);
        else
            cells.insert(cells.end(), extra.begin(), extra.end());
        return true;
    };
}

lower_filter_t visible_object_filter() {
    return [](const unit::lower_t& object) {
        const auto* trap = dynamic_cast<const unit::ltrap_t*>(&object);
        return trap == nullptr || trap->ext == 0;
    };
}

}  // namespace quenlow::battle::logic
