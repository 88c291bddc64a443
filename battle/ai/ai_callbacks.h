// The small function objects that the decision making hands to the walkers of the
// units, the floor and the turn: passive visitors (true stops the walk), a floor
// object filter and the extra-cell visitor of the
// ranges. Each captures its inputs by reference where it is made and lives only for
// the call that receives it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "battle/ai/aim_helpers.h"
#include "battle/ai/range_table.h"
#include "data/passives.h"

namespace quenlow::battle::unit {
class lower_t;
class enemy_unit_t;
class player_unit_t;
}  // namespace quenlow::battle::unit

namespace quenlow::battle::logic {

using lower_filter_t = std::function<bool(const unit::lower_t& object)>;

// ---- passive visitors of the skill evaluation and the think ----
// Effect kind 52: stops (the enemy keeps away) for a passive whose first parameter
// is 0, or, for an enemy that is no boss, while it carries an item or decided money.
data::passive_predicate_t keeps_away_visitor(const unit::enemy_unit_t& enemy);
// Effect kinds 116 and 130: a passive for the skill whose condition on the target
// holds (the target holds the first parameter's passive exactly when the third
// parameter is set).
data::passive_predicate_t held_passive_visitor(int32_t skill_id, const unit::unit_t& target);
// Effect kind 121: a passive for the skill that names the other unit's data id among
// its further parameters sets `spared` and stops.
data::passive_predicate_t spared_visitor(int32_t skill_id, const unit::unit_t& other, bool& spared);
// Effect kinds 116 and 130: the passive is for the skill.
data::passive_predicate_t skill_passive_visitor(int32_t skill_id);
// Effect kind 141: gathers the first parameters; never stops.
data::passive_predicate_t first_param_collector(std::set<int32_t>& ids);
// Effect kind 123: substitute_skill with the captures.
data::passive_predicate_t substitute_skill_visitor(uint8_t floor_type,
                                                   const std::map<int32_t, unit_ptr_t>& units,
                                                   data::learned_skills_t& candidates, added_skills_t& added);

// ---- the ranges ----
// Effect kind 59: when the filter accepts the first parameter, the cells of the
// range named by the fourth, laid out for the direction, join the list; stops when
// there were any.
data::passive_predicate_t extra_cells_visitor(const std::array<int32_t, 3>& filter, int32_t dir,
                                              cell_list_t& cells);

// ---- floor objects ----
// False for a trap still hidden; every other floor object counts.
lower_filter_t visible_object_filter();

// ---- the player's commands ----

}  // namespace quenlow::battle::logic
