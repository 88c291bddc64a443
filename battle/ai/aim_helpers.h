// The helpers with which the skill evaluation aims a chosen skill: the substitution
// passives that edit the candidate skill list, the tests whether a unit may be a
// target, the filters that thin a direction's target groups, the usability
// screening of one target, and the option pickers that keep the aim options hitting
// a preferred kind of unit and settle each kept option's main target.
//
// Everything runs inside one evaluation, which owns the aim context; the only
// lasting effect is the advance of the acting unit's engine_b by a random pick.
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "battle/ai/range_resolution.h"
#include "battle/logic/usability_memo.h"
#include "battle/unit/unit.h"
#include "data/passives.h"

namespace quenlow::battle {
class system_t;
}

namespace quenlow::battle::logic {

using unit_ptr_t = std::shared_ptr<unit::unit_t>;

// A real passive parameter read as a mode or an id: truncated toward zero; none for
// NaN or a value outside the 32-bit range.
std::optional<int32_t> real_param_as_int(double value);

// ---- the candidate skill list ----
// A skill entry that a substitution adds; the evaluation keeps these (at stable
// addresses) and points its candidate entries at them.
struct added_skill_t {
    info::master_entry_t entry{};
    bool extra = false;
};
using added_skills_t = std::deque<added_skill_t>;

// The visitor body for passives of effect kind 123; always false, so that every
// such passive is visited.
bool substitute_skill(uint8_t floor_type, const std::map<int32_t, unit_ptr_t>& units,
                      data::learned_skills_t& candidates, added_skills_t& added,
                      const info::passiveinf_t& passive);

// ---- the evaluation's records ----
// One aim direction with the units the skill would hit (entries may be empty).
struct aim_option_t {
    int32_t direction = 0;
    int32_t worth_count = 0;
    std::vector<unit_ptr_t> units;
};
// Per action record, the memo handed to the usability test.
using aim_memo_t = std::map<const info::skillinf_t*, usability_memo_t>;

struct aim_context_t {
    unit::unit_t* unit = nullptr;
    system_t* system = nullptr;
    const info::skillinf_t* skill = nullptr;
    std::vector<const info::skillinf_t*> actions;  // entries may be null
    aim_memo_t* memo = nullptr;
    bool screening = false;
    bool confused = false;
    unit::sight_t sight{};
    bool check_spared = false;
    // The warp locator's two bytes.
    bool warp_enabled = false;
    bool warp_armed = false;
    // The battle's floor record has byte 14 equal to 3.
    bool boss_floor = false;
    // 0 not yet worked out, 1 the reach aims at the nearest target, -1 it does not.
    int32_t nearest_cache = 0;
    // Sorted by address, so that membership is a binary search.
    std::vector<const unit::unit_t*> excluded_units;
    std::map<int32_t, unit_ptr_t> main_targets;
};

// ---- who may be a target ----
// The unit's kind-121 passives spare the other unit from the skill.
bool unit_spared_by_skill(const unit::unit_t& unit, int32_t skill_id, const unit::unit_t& other);
bool target_allowed(const aim_context_t& context, const unit::unit_t& target);
// target_allowed, and in sight unless the acting unit is blind.
bool target_allowed_in_sight(const aim_context_t& context, const unit::unit_t& target);

// ---- thinning the target groups of one direction ----
// Removes the units screened by the acting unit's passives of the kind (116, or 130
// inverted) and exactly the cells of their areas.
void screen_group_targets(const aim_context_t& context, std::vector<target_group_t>& groups, int32_t kind,
                          bool invert);
// A unit spared by a kind-121 passive: its cells join the sorted cell list; true.
bool collect_spared_unit_cells(const aim_context_t& context, cell_list_t& cells, const unit::unit_t* target);
// collect_spared_unit_cells over every group of one direction: spared units leave
// every group, and so do their cells.
void remove_spared_targets(const aim_context_t& context, std::vector<target_group_t>& groups);
// The direction from the point to the cell (or the unit's centre) is not d; a cell
// at the point has none, and an empty unit entry is always off.
bool cell_off_direction(stratum::float2_t point, int32_t dir, stratum::cell_t cell);
bool unit_off_direction(stratum::float2_t point, int32_t dir, const unit::unit_t* target);
// A blind unit's filter: what lies off the direction leaves the groups.
void remove_off_direction(const aim_context_t& context, std::vector<target_group_t>& groups, int32_t dir);

// ---- exclusion and worth ----
bool is_excluded(const aim_context_t& context, const unit::unit_t* target);
unit_ptr_t unless_excluded(const aim_context_t& context, unit_ptr_t target);
// Without screening every target; else whether some action's usability test gave a
// worth mark and none wanted another direction (true when none took part).
bool target_worthwhile(aim_context_t& context, unit::unit_t& target);
bool reach_aims_nearest(aim_context_t& context);

// ---- main targets ----
// The first candidate that is worth it, lies in the direction and is nearest.
unit_ptr_t nearest_candidate(aim_context_t& context, int32_t dir, const std::vector<unit_ptr_t>& candidates);
unit_ptr_t pick_main_target(aim_context_t& context, int32_t dir, const std::vector<unit_ptr_t>& candidates);
unit_ptr_t pick_main_target_unexcluded(aim_context_t& context, int32_t dir,
                                       std::vector<unit_ptr_t> candidates);

// ---- option pickers: the kept options, in order; main_targets rewritten ----
using aim_options_t = std::vector<aim_option_t>;
aim_options_t options_hitting_unit(aim_context_t& context, const aim_options_t& options,
                                   const unit::unit_t& w);
aim_options_t options_hitting_player(aim_context_t& context, const aim_options_t& options);
aim_options_t options_hitting_hug_partner(aim_context_t& context, const aim_options_t& options);
aim_options_t options_hitting_boss(aim_context_t& context, const aim_options_t& options);
aim_options_t options_hitting_companions(aim_context_t& context, const aim_options_t& options);
aim_options_t options_hitting_enemy_side(aim_context_t& context, const aim_options_t& options);
aim_options_t options_hitting_others(aim_context_t& context, const aim_options_t& options);
// The pickers in the order the acting unit and the skill's side code give; the
// first that keeps an option replaces the options.
void apply_option_pickers(aim_context_t& context, aim_options_t& options);

// Some companion of the party has raw HP of at least 1.
bool has_living_companion(system_t* system);

}  // namespace quenlow::battle::logic
