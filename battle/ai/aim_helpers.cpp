/*
 * Settles which skills, targets and directions a unit's skill use may take. Passives first rewrite
 * the candidate skills; target groups, each with units and cells, lose what passives, sparing or
 * direction rule out. Option pickers then keep the options that hit a wanted unit and note one
 * main target per direction in `main_targets`. The functions share one `aim_context_t`, which also
 * carries the sorted exclusion list, the usability memo and the cached range answer, so a context
 * belongs to one unit and one skill.
 */
#include "battle/ai/aim_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

#include "battle/ai/ai_callbacks.h"
#include "battle/ai/ai_services.h"
#include "battle/ai/cell_math.h"
#include "battle/ai/placement.h"
#include "battle/ai/reach.h"
#include "battle/ai/target_tests.h"
#include "battle/base/logic_records.h"
#include "battle/base/system.h"
#include "battle/stratum/floor.h"
#include "battle/unit/valet_walk.h"
#include "olib/float_utils.h"

namespace quenlow::battle::logic {

namespace {

constexpr int32_t kAimUnsetParam = INT32_MIN;
constexpr int32_t kSpareKind = 121;

// Zero and the unset mark both mean that the passive names no skill in this slot.
bool param_set(int32_t v) {
    return v != 0 && v != kAimUnsetParam;
}
// Bits count from the lowest bit of byte 80: bit 14 is mask 0x40 of byte 81, bit 39 is mask 0x80
// of byte 84.
bool skill_flag(const info::skillinf_t& record, int bit) {
    return ((record.raw[80 + bit / 8] >> (bit % 8)) & 1) != 0;
}
bool is_companion(const unit::unit_t& u) {
    return (u.flags() & unit::kTypeValet) != 0;
}
bool is_player(const unit::unit_t& u) {
    return (u.flags() & unit::kTypePlayer) != 0;
}
// The room is that of the area's first cell, even for a unit covering several; -1 stands for no
// system or no floor.
int32_t room_of(const unit::unit_t& u) {
    if (u.system == nullptr || u.system->floor == nullptr) return -1;
    return u.system->floor->room_index_at(u.area().begin);
}

// A target of an option picker: there, not excluded, worth it.
bool qualifies(aim_context_t& context, const unit_ptr_t& t) {
    return t && !is_excluded(context, t.get()) && target_worthwhile(context, *t);
}

// The pickers' walk: for each option the main target `choose` settles (none: the
// option is dropped).
template <class Choose>
aim_options_t keep_options(aim_context_t& context, const aim_options_t& options, Choose choose) {
    // Clearing first ties the map to this picker alone: when it keeps no option, the map stays
    // empty too.
    context.main_targets.clear();
    aim_options_t kept;
    for (const aim_option_t& option : options) {
        unit_ptr_t main = choose(option);
        if (!main) continue;
        kept.push_back(option);
        // The map has one entry per direction, so a later option of the same direction replaces
        // the earlier target.
        context.main_targets[option.direction] = std::move(main);
    }
    return kept;
}

// Removes from the group's cells every cell of the sorted list.
void remove_cells(target_group_t& group, const cell_list_t& sorted) {
    if (sorted.empty()) return;
    // The binary search below needs the list sorted in this same order, z before x; otherwise
    // cells would be missed and stay in the group.
    auto less = [](const stratum::cell_t& a, const stratum::cell_t& b) {
        return std::tie(a.z, a.x) < std::tie(b.z, b.x);
    };
    std::erase_if(group.cells, [&](const stratum::cell_t& c) {
        return std::binary_search(sorted.begin(), sorted.end(), c, less);
    });
}

}  // namespace

std::optional<int32_t> real_param_as_int(double value) {
    // The range is tested before the conversion because an out-of-range real has no valid int32
    // value. The lower bound is one below the minimum, so -2147483648.5, whose whole part still
    // fits, passes.
    if (std::isnan(value) || value >= 2147483648.0 || value <= -2147483649.0) return std::nullopt;
    return float_to_i32(value);
}

// ---- the candidate skill list ----

bool substitute_skill(uint8_t floor_type, const std::map<int32_t, unit_ptr_t>& units,
                      data::learned_skills_t& candidates, added_skills_t& added,
                      const info::passiveinf_t& passive) {
    // The passive is a rule: under a condition on `int0`, skill `int1` leaves the candidates and
    // skill `int2` joins the added ones. Either may be unset, which gives a pure removal or a pure
    // addition.
    const int32_t int0 = passive.parameter(0), int1 = passive.parameter(1);
    const int32_t int2 = passive.parameter(2), int3 = passive.parameter(3);
    // The mode is stored as a real with a margin against rounding; an unreadable one
    // is no mode.
    const std::optional<int32_t> mode = real_param_as_int(static_cast<double>(passive.read_f32(36)) + 0.1);
    if (!mode) return false;
    // A lambda, so that the units are searched only for modes 2 and 3. Empty entries of the map
    // are skipped.
    auto race_alive = [&] {
        return std::any_of(units.begin(), units.end(), [&](const auto& entry) {
            return entry.second && unit::unit_is_alive(*entry.second) && entry.second->race_id() == int0;
        });
    };
    bool holds = false;
    switch (*mode) {
        case 0:
            holds = true;
            break;
        case 1:
            // Only the low byte of the parameter counts: 258 (0x102) holds on floor type 2.
            holds = floor_type == static_cast<uint8_t>(int0 & 0xFF);
            break;
        case 2:
            holds = race_alive();
            break;
        case 3:
            holds = !race_alive();
            break;
        default:
            return false;
    }
    if (!holds) return false;
    auto names_int1 = [&](const data::learned_skill_t& c) {
        return c.entry != nullptr && c.entry->skill_id() == int1;
    };
    if (param_set(int2)) {
        // Stays true when no candidate is replaced; otherwise the new skill takes over whether any
        // of the removed ones had its flag set.
        bool extra = true;
        if (param_set(int1)) {
            // Partitioning moves the named skills to the tail intact, so their flags can still be
            // read before the erase, and the other candidates keep their order.
            const auto moved = std::stable_partition(candidates.begin(), candidates.end(),
                                                     [&](const auto& c) { return !names_int1(c); });
            if (moved != candidates.end())
                extra = std::any_of(moved, candidates.end(), [](const auto& c) { return c.flag; });
            candidates.erase(moved, candidates.end());
        }
        added_skill_t entry;
        entry.entry.write_i32(0, int2);
        const auto bits = static_cast<uint32_t>(int3);
        // One parameter packs two 16-bit numbers: 0x00030005 puts 5 at byte 4 of the entry and 3
        // at byte 6.
        const int16_t halves[2] = {static_cast<int16_t>(bits & 0xFFFF), static_cast<int16_t>(bits >> 16)};
        std::memcpy(entry.entry.raw + 4, halves, sizeof halves);
        const float weight = passive.read_f32(32);
        std::memcpy(entry.entry.raw + 8, &weight, sizeof weight);
        entry.extra = extra;
        added.push_back(entry);
    } else if (param_set(int1)) {
        std::erase_if(candidates, names_int1);
    }
    // False even after a change, so that the walk reaches further passives; each of them sees the
    // lists as the earlier ones left them.
    return false;
}

// ---- who may be a target ----

bool unit_spared_by_skill(const unit::unit_t& unit, int32_t skill_id, const unit::unit_t& other) {
    bool spared = false;
    // The walk's own result is not needed: the visitor reports through `spared`.
    unit.for_each_passive_effect(kSpareKind, spared_visitor(skill_id, other, spared));
    return spared;
}

// Expects a unit and a skill in the context. Confusion lifts the inert and player bars, but the
// companion bar of flag 0 and the sparing passives hold regardless.
bool target_allowed(const aim_context_t& context, const unit::unit_t& target) {
    const unit::unit_t& actor = *context.unit;
    if (skill_flag(*context.skill, 0) && is_companion(target)) return false;
    if (!context.confused) {
        if (!is_companion(actor)) {
            if (target.is_inert()) return false;
        } else {
            if (skill_flag(*context.skill, 14) && is_player(target)) return false;
            // A companion may otherwise aim at an inert unit; only an enabled warp forbids it.
            if (context.warp_enabled && target.is_inert()) return false;
        }
    }
    if (context.check_spared && unit_spared_by_skill(actor, context.skill->skill_id(), target)) return false;
    return true;
}

bool target_allowed_in_sight(const aim_context_t& context, const unit::unit_t& target) {
    if (!target_allowed(context, target)) return false;
    // A blind user skips the reach test, so distance and room do not limit its targets here.
    if (context.sight.blind) return true;
    return in_reach(*context.unit, target, room_of(*context.unit), margin_entry_t{context.sight.range, 0});
}

// ---- thinning the target groups ----

void screen_group_targets(const aim_context_t& context, std::vector<target_group_t>& groups, int32_t kind,
                          bool invert) {
    const int32_t skill_id = context.skill->skill_id();
    for (target_group_t& group : groups) {
        // The list is made anew for each group, so a unit dropped from one group takes no cells
        // from another.
        cell_list_t noted;
        std::erase_if(group.units, [&](const unit_ptr_t& t) {
            if (!t) return false;
            const bool matched =
                context.unit->for_each_passive_effect(kind, held_passive_visitor(skill_id, *t));
            // With `invert` false, a unit that a passive matches is dropped; with `invert` true, a
            // unit that none matches is dropped.
            if (matched == invert) return false;
            add_rect_cells(noted, t->area());
            return true;
        });
        remove_cells(group, noted);
    }
}

// Works as an erase predicate with a side effect: true means the unit goes, and its cells have
// then been added to the list.
bool collect_spared_unit_cells(const aim_context_t& context, cell_list_t& cells, const unit::unit_t* target) {
    if (target == nullptr || !unit_spared_by_skill(*context.unit, context.skill->skill_id(), *target))
        return false;
    add_rect_cells(cells, target->area());
    return true;
}

// Two passes are needed: the cells are gathered over all groups before any are removed, because a
// spared unit found in the last group may cover cells listed in the first.
void remove_spared_targets(const aim_context_t& context, std::vector<target_group_t>& groups) {
    cell_list_t cells;
    for (target_group_t& group : groups)
        std::erase_if(group.units, [&](const unit_ptr_t& t) {
            return collect_spared_unit_cells(context, cells, t.get());
        });
    for (target_group_t& group : groups) remove_cells(group, cells);
}

bool cell_off_direction(stratum::float2_t point, int32_t dir, stratum::cell_t cell) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN is unequal to zero, so a cell with an unset coordinate is not mistaken for the point
    // itself.
    const float x = cell.x == stratum::kUnsetCoord ? nan : static_cast<float>(cell.x);
    const float y = cell.z == stratum::kUnsetCoord ? nan : static_cast<float>(cell.z);
    const float dx = x - point.x, dy = y - point.z;
    // A cell exactly on the point has no angle and gets -1, which makes it off for each direction
    // from 0 to 7.
    const int32_t d =
        dx == 0.0f && dy == 0.0f ? -1 : stratum::angle_to_direction(stratum::vector2_angle(dx, dy));
    return d != dir;
}

namespace {
bool point_off_direction(stratum::float2_t point, int32_t dir, stratum::float2_t p) {
    const float dx = p.x - point.x, dy = p.z - point.z;
    const int32_t d =
        dx == 0.0f && dy == 0.0f ? -1 : stratum::angle_to_direction(stratum::vector2_angle(dx, dy));
    return d != dir;
}
}  // namespace

// A unit is judged by the centre of its area, and a null one counts as off.
bool unit_off_direction(stratum::float2_t point, int32_t dir, const unit::unit_t* target) {
    return target == nullptr || point_off_direction(point, dir, stratum::grid_area_center(target->area()));
}

void remove_off_direction(const aim_context_t& context, std::vector<target_group_t>& groups, int32_t dir) {
    const stratum::float2_t c = stratum::grid_area_center(context.unit->area());
    for (target_group_t& group : groups) {
        // Cells and units are judged separately, so a large unit can be dropped while some of its
        // cells stay, or the reverse.
        std::erase_if(group.cells,
                      [&](const stratum::cell_t& cell) { return cell_off_direction(c, dir, cell); });
        std::erase_if(group.units, [&](const unit_ptr_t& t) { return unit_off_direction(c, dir, t.get()); });
    }
}

// ---- exclusion and worth ----

bool is_excluded(const aim_context_t& context, const unit::unit_t* target) {
    // The list must be sorted by address with the same `std::less`, or the search can miss an
    // excluded unit.
    return std::binary_search(context.excluded_units.begin(), context.excluded_units.end(), target,
                              std::less<const unit::unit_t*>());
}

unit_ptr_t unless_excluded(const aim_context_t& context, unit_ptr_t target) {
    if (!target || is_excluded(context, target.get())) return nullptr;
    return target;
}

bool target_worthwhile(aim_context_t& context, unit::unit_t& target) {
    // Without screening each target counts and no test is run.
    if (!context.screening) return true;
    const auto& test = ai_services().target_usability;
    bool any = false, worth = false;
    std::set<int32_t> dirs;
    // Serves this one call when the context brings no memo; the answers are then not kept for the
    // next target.
    aim_memo_t fallback;
    aim_memo_t& memo = context.memo != nullptr ? *context.memo : fallback;
    for (const info::skillinf_t* action : context.actions) {
        if (action == nullptr || !test) continue;
        if (test(*context.unit, target, *action, memo[action], worth, dirs)) any = true;
    }
    // A target counts when no action took part, or when one answered with worth and none was
    // usable. The answers are pooled: if one action sets `worth` and another adds direction 2 to
    // `dirs`, the result is false.
    return !any || (worth && dirs.empty());
}

bool reach_aims_nearest(aim_context_t& context) {
    // The cache has three states: 0 not asked yet, 1 yes, -1 no. A range that is not found is
    // cached as no, so the lookup runs once per context.
    if (context.nearest_cache == 0) {
        range_key_t key;
        key.id = context.skill->read_i32(12);
        const int32_t width = context.unit->area().end.x - context.unit->area().begin.x;
        const rangeinf_t* range = find_range(key, width);
        context.nearest_cache = range != nullptr && (range->flags & kRangeNearestTarget) != 0 ? 1 : -1;
    }
    return context.nearest_cache > 0;
}

// ---- main targets ----

unit_ptr_t nearest_candidate(aim_context_t& context, int32_t dir, const std::vector<unit_ptr_t>& candidates) {
    const stratum::float2_t c = stratum::grid_area_center(context.unit->area());
    unit_ptr_t best;
    std::tuple<int32_t, int32_t, int32_t> best_key{};
    for (const unit_ptr_t& t : candidates) {
        if (!t) continue;
        // Keys compare from left to right, the smallest winning: worth first, then direction, then
        // distance. A worthwhile target off the direction at distance 5, (0, 1, 5), beats a
        // worthless one in line at distance 1, (1, 0, 1).
        const std::tuple<int32_t, int32_t, int32_t> key{
            target_worthwhile(context, *t) ? 0 : 1, unit_off_direction(c, dir, t.get()) ? 1 : 0,
            logic::area_distance(context.unit->area(), t->area())};
        // The strict comparison leaves a tie with the earlier candidate, so the result depends on
        // the list's order.
        if (!best || key < best_key) {
            best = t;
            best_key = key;
        }
    }
    return best;
}

unit_ptr_t pick_main_target(aim_context_t& context, int32_t dir, const std::vector<unit_ptr_t>& candidates) {
    if (candidates.empty()) return nullptr;
    // A lone candidate is returned without a draw, so the unit's random engine does not advance.
    if (candidates.size() == 1) return candidates.front();
    if (!context.confused && !context.sight.blind &&
        (is_companion(*context.unit) || reach_aims_nearest(context))) {
        unit_ptr_t c = nearest_candidate(context, dir, candidates);
        // When the nearest candidate is the user itself, the choice falls through to the draw,
        // which can still return the user.
        if (c && c.get() != context.unit) return c;
    }
    // The draw advances the unit's own `engine_b`, so adding or skipping a call here shifts the
    // numbers that later draws get.
    Xorshift::xorshift_t<64>& engine = context.unit->get_ai()->engine_b;
    const uint32_t draw = engine();
    return candidates[draw % candidates.size()];
}

// Takes the list by value, so the caller's copy keeps the excluded units. Removing them can leave
// a single candidate, which then needs no draw.
unit_ptr_t pick_main_target_unexcluded(aim_context_t& context, int32_t dir,
                                       std::vector<unit_ptr_t> candidates) {
    if (!context.excluded_units.empty())
        std::erase_if(candidates, [&](const unit_ptr_t& t) { return is_excluded(context, t.get()); });
    return pick_main_target(context, dir, candidates);
}

// ---- option pickers ----

aim_options_t options_hitting_unit(aim_context_t& context, const aim_options_t& options,
                                   const unit::unit_t& w) {
    // Exclusion is not tested here; `options_hitting_hug_partner` does that before calling.
    return keep_options(context, options, [&](const aim_option_t& option) -> unit_ptr_t {
        for (const unit_ptr_t& t : option.units)
            if (t.get() == &w && target_worthwhile(context, *t)) return t;
        return nullptr;
    });
}

aim_options_t options_hitting_player(aim_context_t& context, const aim_options_t& options) {
    const std::shared_ptr<unit::player_unit_t> player =
        context.system != nullptr ? context.system->get_active_player() : nullptr;
    // Returns without touching `main_targets`, unlike the pickers that go through `keep_options`.
    if (!player) return {};
    return options_hitting_unit(context, options, *player);
}

aim_options_t options_hitting_hug_partner(aim_context_t& context, const aim_options_t& options) {
    // The carried unit takes precedence; the holder is tried only when no option hits the carried
    // one.
    if (const unit_ptr_t carried = unless_excluded(context, context.unit->carried_unit())) {
        aim_options_t kept = options_hitting_unit(context, options, *carried);
        if (!kept.empty()) return kept;
    }
    if (const unit_ptr_t holder = unless_excluded(context, context.unit->held_by()))
        return options_hitting_unit(context, options, *holder);
    return {};
}

aim_options_t options_hitting_boss(aim_context_t& context, const aim_options_t& options) {
    return keep_options(context, options, [&](const aim_option_t& option) -> unit_ptr_t {
        // Takes the first fitting unit in the option's order, with neither a distance test nor a
        // draw.
        for (const unit_ptr_t& t : option.units)
            if (t && (t->flags() & unit::kTypeRankEnemy) != 0 && qualifies(context, t)) return t;
        return nullptr;
    });
}

aim_options_t options_hitting_companions(aim_context_t& context, const aim_options_t& options) {
    if (!has_living_companion(context.system)) {
        // This early return bypasses `keep_options`, so it has to empty the map itself.
        context.main_targets.clear();
        return {};
    }
    return keep_options(context, options, [&](const aim_option_t& option) -> unit_ptr_t {
        std::vector<unit_ptr_t> candidates;
        int32_t first_distance = 0;
        for (const unit_ptr_t& t : option.units) {
            if (!t || !is_companion(*t) || !qualifies(context, t)) continue;
            const int32_t d = logic::area_distance(context.unit->area(), t->area());
            // The first qualifying companion sets the distance, and only those equally far join
            // it: distances 2, 2, 3 leave the first two to choose from.
            if (candidates.empty()) first_distance = d;
            if (d == first_distance) candidates.push_back(t);
        }
        return pick_main_target(context, option.direction, candidates);
    });
}

aim_options_t options_hitting_enemy_side(aim_context_t& context, const aim_options_t& options) {
    return keep_options(context, options, [&](const aim_option_t& option) -> unit_ptr_t {
        std::vector<unit_ptr_t> candidates;
        for (const unit_ptr_t& t : option.units)
            if (t && t->hostile_flags() != 0 && !t->is_inert() && qualifies(context, t))
                candidates.push_back(t);
        return pick_main_target(context, option.direction, candidates);
    });
}

aim_options_t options_hitting_others(aim_context_t& context, const aim_options_t& options) {
    return keep_options(context, options, [&](const aim_option_t& option) -> unit_ptr_t {
        std::vector<unit_ptr_t> candidates;
        // Any side will do; only the user itself is left out.
        for (const unit_ptr_t& t : option.units)
            if (t && t.get() != context.unit && qualifies(context, t)) candidates.push_back(t);
        return pick_main_target(context, option.direction, candidates);
    });
}

// The chain lists pickers by preference, and the first that keeps an option decides. Each chain
// ends with a picker built on `keep_options`, so if all fail, `main_targets` is empty.
void apply_option_pickers(aim_context_t& context, aim_options_t& options) {
    const info::skillinf_t& skill = *context.skill;
    const bool at_foes = (record_side_code(skill) & 2u) != 0;
    using picker_t = aim_options_t (*)(aim_context_t&, const aim_options_t&);
    std::vector<picker_t> chain;
    const bool companion = is_companion(*context.unit);
    // A companion striking at foes looks for a boss first, though only on a boss floor, then for
    // any hostile unit.
    if (companion && at_foes) {
        if (context.boss_floor) chain.push_back(&options_hitting_boss);
        chain.push_back(&options_hitting_enemy_side);
    } else if (companion || at_foes) {
        chain.push_back(&options_hitting_hug_partner);
        // Flag 14 bars the player only to companions, as in `target_allowed`, so other units still
        // get this picker.
        if (!companion || !skill_flag(skill, 14)) chain.push_back(&options_hitting_player);
        if (!skill_flag(skill, 0)) chain.push_back(&options_hitting_companions);
        chain.push_back(&options_hitting_enemy_side);
    } else {
        chain.push_back(&options_hitting_others);
    }
    for (picker_t picker : chain) {
        aim_options_t kept = picker(context, options);
        if (!kept.empty()) {
            // The map already belongs to the kept options, since the picker that filled it was the
            // last to run.
            options = std::move(kept);
            return;
        }
    }
    // Nothing kept: a unit aiming at foes gives up the skill, with two exceptions.
    if (!at_foes || options.empty()) return;
    // A companion keeps its options only with an armed warp and flag 39; another unit needs bit 6
    // of byte 69 in its data record, and one without a record gives up.
    const bool keep = companion
                          ? context.warp_armed && skill_flag(skill, 39)
                          : context.unit->data() != nullptr && (context.unit->data()->raw[69] & 0x40) != 0;
    if (!keep) options.clear();
}

bool has_living_companion(system_t* system) {
    // Without a system the answer is false, so the companions' picker then offers nothing.
    return system != nullptr && unit::for_each_valet(*system, [](unit::valet_unit_t& valet) {
               return unit::unit_is_alive(valet);
           });
}

}  // namespace quenlow::battle::logic
