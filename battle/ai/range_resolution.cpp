/*
 * Works out which cells and units a skill or item reaches and splits them into target groups.
 * resolve_range makes one resolver_t per call, whose run chooses the range key, collects candidate
 * cells, fixes an aim from the range's flags and then builds groups by the effect's id. These
 * steps share the candidate list and the aim, so their order counts. Units are looked up by
 * units_in_cells, which walks the placed units near the cells and applies the side and hit tests.
 */
#include "battle/ai/range_resolution.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

#include "battle/logic/passive_visitors.h"
#include "battle/ai/cell_math.h"
#include "battle/ai/range_filter.h"
#include "battle/ai/reach.h"
#include "battle/ai/special_ranges.h"
#include "battle/ai/target_tests.h"
#include "battle/base/system.h"
#include "battle/stratum/area_geometry.h"
#include "battle/stratum/floor.h"
#include "battle/unit/placed_units.h"
#include "battle/unit/unit.h"
#include "data/run_state.h"

namespace quenlow::battle::logic {
namespace {

using stratum::both_edge_t;
using stratum::cell_t;
using unit_list_t = std::vector<std::shared_ptr<unit::unit_t>>;

// The first cell nearest to (or farthest from) a point.
cell_t extreme_cell(const cell_list_t& cells, stratum::float2_t centre, bool farthest) {
    // The list must not be empty. The strict comparisons keep the earliest cell on a tie, so the
    // order of the list decides between equals.
    cell_t best = cells.front();
    float best_d = squared_distance(best, centre);
    for (const cell_t& c : cells) {
        const float d = squared_distance(c, centre);
        if (farthest ? d > best_d : d < best_d) {
            best = c;
            best_d = d;
        }
    }
    return best;
}

// Holds the state of a single resolution. It keeps references to the record and the user, which
// must outlive it, and run moves the results out, so an object serves for one run.
class resolver_t {
public:
    resolver_t(const info::skillinf_t& record, const unit::unit_t& user, bool line_check, bool any_side,
               bool keep_empty)
        : record_(record),
          user_(user),
          line_check_(line_check),
          any_side_(any_side),
          keep_empty_(keep_empty),
          centre_(stratum::grid_area_center(user.area())) {}

    range_result_t run(const range_key_t& caller_key, int32_t dir, bool restrict_to_attack,
                       const range_effect_t& effect);

private:
    range_key_t reach_key(const range_key_t& caller_key) const;
    void candidates_of(const range_key_t& key, int32_t dir);
    void aim_nearest(int32_t dir, int32_t effect_id);
    both_edge_t default_aim() const;
    target_group_t aim_group(const both_edge_t& aim) const { return {aim, rect_cells(aim), {}}; }
    unit_list_t units_on(const cell_list_t& cells) const {
        // Once the strike check has failed, groups built through here still list their cells but
        // hold no units.
        if (struck_nobody_) return {};
        return units_in_cells(user_, any_side_, record_, line_check_, cells, false);
    }
    void unit_groups(const unit_list_t& units, const both_edge_t* must_overlap);
    void pattern_groups(const cell_list_t& pattern, int32_t reach_id);
    void scatter_groups(const cell_list_t& pattern, int32_t effect_id, int32_t reach_id, int32_t dir);

    const info::skillinf_t& record_;
    const unit::unit_t& user_;
    bool line_check_;
    bool any_side_;
    bool keep_empty_;
    stratum::float2_t centre_;

    // Stays null for the ranges candidates_of fills by itself and for a key with no table entry,
    // so run tests it before reading flags.
    const rangeinf_t* reach_ = nullptr;
    // The candidate cells. Later steps reorder, cut or replace this list, and what remains becomes
    // the result's candidates.
    cell_list_t c_;
    both_edge_t aim_{};
    // True once aim_ is final: default_aim then returns it unchanged, and pattern_groups lays its
    // pattern on the aim's cells instead of the candidates.
    bool aimed_ = false;
    bool struck_nobody_ = false;
    range_result_t result_;
};

range_key_t resolver_t::reach_key(const range_key_t& caller_key) const {
    // A caller's key with a nonzero id wins outright. Passive effects of kind 106 are visited only
    // for a key built from the record, not for a caller's key or the normal attack.
    if (caller_key.id != 0) return caller_key;
    const int32_t reach_id = record_.read_i32(12);
    if (reach_id == kRangeNormalAttack) return normal_attack_key(user_);
    range_key_t key{reach_id, user_.passive_effects_of(86), false};
    const int32_t skill_id = record_.read_i32(0);
    user_.for_each_passive_effect(106, logic::reach_override_visitor_t{skill_id, key.id, key.all_cells});
    return key;
}

// The ranges named in the switch fill c_ directly and return with reach_ still null, so no range
// flags apply to them. Other ids go through the range table and the floor filter.
void resolver_t::candidates_of(const range_key_t& key, int32_t dir) {
    const system_t* system = user_.system;
    auto add_unit_cells = [this](const unit::unit_t& u) {
        const cell_list_t cells = rect_cells(u.area());
        c_.insert(c_.end(), cells.begin(), cells.end());
    };
    switch (key.id) {
        case kRangeWholeFloor:
        case kRangeWholeFloorButSelf: {
            // Without a floor the candidates stay empty, and the later steps fall back on the
            // user's own area.
            if (system == nullptr || system->floor == nullptr || system->floor->rogue == nullptr) return;
            const ROGUE::CRogueMap& map = *system->floor->rogue;
            // Walking row by row gives (row, column) order without a sort.
            for (int32_t z = 0; z < map.cell_rows; ++z)
                for (int32_t x = 0; x < map.cell_cols; ++x)
                    if (map.cell_at(x, z)->floor != 0 &&
                        !(key.id == kRangeWholeFloorButSelf && rect_contains(user_.area(), {x, z})))
                        c_.push_back({x, z});
            return;
        }
        case kRangeMarkedCells: {
            // Only numbers of the current grid name cells.
            for (const int32_t n : data::get_dungeon_section().get().marked_cells)
                if (n >= 0 && static_cast<uint32_t>(n) < stratum::grid_cell_count)
                    c_.push_back(stratum::grid_no_to_cell(static_cast<stratum::grid_no>(n)));
            sort_cells(c_);
            return;
        }
        case kRangeRegisteredUnits:
        case kRangePlayerAndRegistered:
        case kRangeLivingRegistered: {
            if (system == nullptr) return;
            if (key.id == kRangePlayerAndRegistered)
                if (const auto player = system->get_active_player()) add_unit_cells(*player);
            // The registered units are weak references, so one that no longer exists is skipped.
            for (const auto& weak : system->registered_units)
                if (const auto u = weak.lock())
                    if (key.id != kRangeLivingRegistered || unit::unit_is_alive(*u)) add_unit_cells(*u);
            sort_cells(c_);
            return;
        }
        default:
            break;
    }
    // The table is searched by the width of the user's footprint: an area from x 5 to end 7 is 2
    // wide.
    reach_ = find_range(key, user_.area().end.x - user_.area().begin.x);
    if (reach_ == nullptr) return;
    result_.direction_free = reach_->offsets != nullptr && !reach_->offsets->table;
    // Variant 1 is used when the key does not ask for all cells and the user may attack along
    // lines only.
    const int32_t variant = key.all_cells ? 0 : (attack_lines_only(user_, &record_) ? 1 : 0);
    c_ = filter_range_cells(range_cells_for_direction(reach_, variant, dir), reach_, system, &user_,
                            user_.area(), is_carrying(user_) ? 1 : 0, 1);
}

// Aims at the unit nearest to the user's centre, or at the nearest cell when no unit is found,
// then narrows the aim to one cell. It reads reach_ without a test, so it may run only after the
// table lookup succeeded.
void resolver_t::aim_nearest(int32_t dir, int32_t effect_id) {
    result_.nearest_mode = true;
    // The aim stays the user's own area, as run set it.
    if (c_.empty()) return;
    aimed_ = keep_empty_;
    // The strike flag is passed as block_flag, which widens the sides looked at. The nearest unit
    // may therefore be one the skill cannot hit, which the test further down settles.
    const unit_list_t units =
        units_in_cells(user_, any_side_, record_, line_check_, c_, (reach_->flags & kRangeStrikeCheck) != 0);
    if (units.empty()) {
        aim_ = stratum::one_cell_area(extreme_cell(c_, centre_, false));
    } else {
        // The plain pointer is good for as long as units holds its reference. Equal distances keep
        // the unit listed first.
        const unit::unit_t* chosen = units.front().get();
        float best = squared_distance(stratum::grid_area_center(chosen->area()), centre_);
        for (const auto& u : units)
            if (const float d = squared_distance(stratum::grid_area_center(u->area()), centre_); d < best) {
                best = d;
                chosen = u.get();
            }
        aim_ = chosen->area();
        // The two bits above the low four of byte 84 are the side code for this test: 0x60 >> 4 is
        // 6, and 6 & 3 is 2.
        if ((reach_->flags & kRangeStrikeCheck) != 0 && !any_side_ &&
            !can_hit_on_cells(user_, *chosen, (record_.raw[84] >> 4) & 3u, line_check_, c_)) {
            // The aim stays on the unit in the way, but units_on finds nobody from here on.
            struck_nobody_ = true;
            aimed_ = true;
        }
    }
    // A user without data counts as volume 1.
    const int32_t volume = user_.data() != nullptr ? user_.data()->read_i32(16) : 1;
    if (volume == 1) {
        const cell_t step = stratum::direction_offset(dir);
        // Follows the facing from the user's top-left cell for at most 20 cells, its own included,
        // and takes the first one inside the aim. From (3,3) with step (1,0), an aim of x 5 to 7
        // and z 2 to 4 is met at i = 2, in cell (5,3).
        for (int32_t i = 0; i < 20; ++i) {
            const cell_t c{user_.area().begin.x + i * step.x, user_.area().begin.z + i * step.z};
            if (rect_contains(aim_, c)) {
                aim_ = stratum::one_cell_area(c);
                // A first-hit effect fixes the aim even when empty groups are not kept, so
                // default_aim returns this cell instead of choosing among the candidates.
                if (effect_id == kRangeFirstHit) aimed_ = true;
                return;
            }
        }
    }
    // Reached when the facing line misses the aim or the user's volume is not 1.
    aim_ = stratum::one_cell_area(extreme_cell(rect_cells(aim_), centre_, false));
    if (effect_id == kRangeFirstHit) aimed_ = true;
}

// Takes the fixed aim, then a lone candidate, then the unchanged aim_ if there are no candidates.
// Otherwise one of the cells at the extreme distance is drawn.
both_edge_t resolver_t::default_aim() const {
    if (aimed_) return aim_;
    if (c_.size() == 1) return stratum::one_cell_area(c_.front());
    if (c_.empty()) return aim_;
    const bool farthest = result_.nearest_mode || result_.until_blocked_mode;
    const cell_t best = extreme_cell(c_, centre_, farthest);
    const float best_d = squared_distance(best, centre_);
    cell_list_t ties;
    // Both distances come from the same function and centre, so the exact comparison finds best
    // itself as well as its ties, and the list is never empty.
    for (const cell_t& c : c_)
        if (squared_distance(c, centre_) == best_d) ties.push_back(c);
    if (ties.size() == 1) return stratum::one_cell_area(ties.front());
    Xorshift::xorshift128_engine_t engine;
    const auto pick = Xorshift::uniform_int<int32_t>(engine, 0, static_cast<int32_t>(ties.size()) - 1);
    return stratum::one_cell_area(ties[static_cast<size_t>(pick)]);
}

// One group per unit (a held unit whose top-left cell lies in a listed carrier's
// rectangle joins the carrier's group); with must_overlap, only units overlapping it.
void resolver_t::unit_groups(const unit_list_t& units, const both_edge_t* must_overlap) {
    // Groups from this index on belong to this call, each founded by one unit. That makes
    // units.front() valid below and keeps the carrier search and the empty test off older groups.
    const size_t first = result_.groups.size();
    for (const auto& u : units) {
        if (must_overlap != nullptr && !stratum::areas_overlap(u->area(), *must_overlap)) continue;
        bool joined = false;
        // The carrier must come earlier in units than the unit it holds; otherwise the held unit
        // gets its own group.
        if (const auto holder = u->held_by())
            for (size_t g = first; g < result_.groups.size() && !joined; ++g) {
                target_group_t& group = result_.groups[g];
                if (group.units.front() == holder && rect_contains(holder->area(), u->area().begin)) {
                    group.units.push_back(u);
                    joined = true;
                }
            }
        if (!joined) result_.groups.push_back({u->area(), rect_cells(u->area()), {u}});
    }
    if (result_.groups.size() == first && keep_empty_) result_.groups.push_back(aim_group(default_aim()));
}

// Lays the effect's pattern on each point and makes one group per point. The points are the cells
// of a fixed aim, or all candidates when there is none.
void resolver_t::pattern_groups(const cell_list_t& pattern, int32_t reach_id) {
    if (pattern.empty()) {
        if (keep_empty_) result_.groups.push_back(aim_group(default_aim()));
        return;
    }
    const cell_list_t points = aimed_ ? rect_cells(aim_) : c_;
    for (const cell_t& p : points) {
        target_group_t group{stratum::one_cell_area(p), {}, {}};
        for (const cell_t& o : pattern) group.cells.push_back(offset_cell(o, p));
        group.units = units_on(group.cells);
        // When empty groups are not wanted, a point stays only if one of the units found covers
        // the point itself. A pattern that meets a unit just beside the point is dropped, except
        // for the single-cell reach.
        if (!keep_empty_ && reach_id != kRangeSingleCell &&
            std::none_of(group.units.begin(), group.units.end(),
                         [&](const auto& u) { return rect_contains(u->area(), p); }))
            continue;
        result_.groups.push_back(std::move(group));
    }
    // No point is skipped while keep_empty_ is set, so this runs when there were no points at all.
    // The pattern is then laid on each cell of the default aim and gathered into one group.
    if (result_.groups.empty() && keep_empty_) {
        const both_edge_t aim = default_aim();
        target_group_t group{aim, {}, {}};
        for (const cell_t& p : rect_cells(aim))
            for (const cell_t& o : pattern) group.cells.push_back(offset_cell(o, p));
        group.units = units_on(group.cells);
        result_.groups.push_back(std::move(group));
    }
}

// Makes separate groups over the candidates instead of settling on one aim. The reaches listed
// first use each candidate; for others a candidate must lie in the facing direction as seen from
// the user's centre.
void resolver_t::scatter_groups(const cell_list_t& pattern, int32_t effect_id, int32_t reach_id,
                                int32_t dir) {
    const bool all_points = reach_id == kRangeWholeFloor || reach_id == kRangeWholeFloorButSelf ||
                            reach_id == kRangeRegisteredUnits || reach_id == kRangeAroundEach ||
                            reach_id == kRangePlayerAndRegistered || reach_id == kRangeLivingRegistered;
    cell_list_t points;
    for (const cell_t& c : c_)
        if (all_points ||
            stratum::angle_to_direction(stratum::vector2_angle(static_cast<float>(c.x) - centre_.x,
                                                               static_cast<float>(c.z) - centre_.z)) == dir)
            points.push_back(c);
    // These effects take one unit per point, the first that units_on returns, and a point without
    // a unit makes no group. The pattern effects below keep their group even when it has no units.
    if (effect_id == 0 || effect_id == kRangeSingleCell || effect_id == kRangeFirstHit) {
        for (const cell_t& p : points) {
            const unit_list_t units = units_on({p});
            if (!units.empty())
                result_.groups.push_back(
                    {units.front()->area(), rect_cells(units.front()->area()), {units.front()}});
        }
        return;
    }
    for (const cell_t& p : points) {
        target_group_t group{stratum::one_cell_area(p), {}, {}};
        for (const cell_t& o : pattern) group.cells.push_back(offset_cell(o, p));
        group.units = units_on(group.cells);
        result_.groups.push_back(std::move(group));
    }
}

// The aim must be settled before the groups are built, and c_ may be handed over only after the
// last group has read it.
range_result_t resolver_t::run(const range_key_t& caller_key, int32_t dir, bool restrict_to_attack,
                               const range_effect_t& effect) {
    const range_key_t key = reach_key(caller_key);
    const bool scatter = keep_empty_ && any_side_ && user_.has_passive_effect(26);
    // Starting from the user's area gives each later fallback a rectangle to use.
    aim_ = user_.area();
    candidates_of(key, dir);

    if (reach_ != nullptr) {
        // The three flags exclude one another in this order: nearest target, until blocked,
        // farthest cell.
        if ((reach_->flags & kRangeNearestTarget) != 0) {
            aim_nearest(dir, effect.id);
        } else if ((reach_->flags & kRangeUntilBlocked) != 0) {
            result_.until_blocked_mode = true;
            if (!c_.empty()) {
                // The stable sort leaves cells at equal distance in the order the filter gave
                // them.
                std::stable_sort(c_.begin(), c_.end(), [this](const cell_t& a, const cell_t& b) {
                    return squared_distance(a, centre_) < squared_distance(b, centre_);
                });
                const auto blocked = std::find_if(c_.begin(), c_.end(), [this](const cell_t& c) {
                    return !range_floor_cell(user_.system, c).passable;
                });
                // Cuts at the first impassable cell. If the second of three cells blocks, the
                // first alone remains and becomes the aim; if the first blocks, none remain and
                // the aim stays on the user.
                c_.erase(blocked, c_.end());
                if (!c_.empty()) {
                    aim_ = stratum::one_cell_area(c_.back());
                    aimed_ = true;
                    c_ = {c_.back()};
                }
            }
        } else if ((reach_->flags & kRangeFarthestCell) != 0 && !c_.empty()) {
            aim_ = stratum::one_cell_area(extreme_cell(c_, centre_, true));
            aimed_ = true;
        }
    }

    int32_t effect_id = effect.id;
    int32_t pattern_variant = 0;
    const int32_t skill_id = record_.read_i32(0);
    // The visitor gets local copies since effect is const, and it must run before the switch that
    // reads them.
    user_.for_each_passive_effect(
        104, logic::effect_area_override_visitor_t{skill_id, effect_id, pattern_variant});

    switch (effect_id) {
        case kRangeWholeFloor: {
            // The limit to the user's attack cells applies only together with the line check.
            if (restrict_to_attack && line_check_) {
                const cell_list_t attack = attack_cells_in_direction(user_, dir);
                std::erase_if(c_, [&](const cell_t& c) {
                    return std::find(attack.begin(), attack.end(), c) == attack.end();
                });
            }
            result_.groups.push_back({aim_, c_, units_on(c_)});
            break;
        }
        case kRangeAroundEach: {
            cell_list_t cells;
            for (const cell_t& c : c_) {
                // Each candidate adds itself and its eight neighbours, so a lone candidate makes
                // nine cells.
                cells.push_back(c);
                for (int32_t d = 0; d < 8; ++d) cells.push_back(offset_cell(c, stratum::direction_offset(d)));
            }
            sort_cells(cells);
            // The units must be found before cells is moved into the group.
            unit_list_t units = units_on(cells);
            if ((record_.raw[72] & 0x02) != 0)
                std::erase_if(units, [](const auto& u) { return (u->flags() & unit::kTypePlayer) != 0; });
            result_.groups.push_back({aim_, std::move(cells), std::move(units)});
            break;
        }
        case kRangeRandomCell:
        case kRangeRandomUnitCell: {
            // Sorting first makes the pick independent of the order in which the candidates were
            // collected.
            sort_cells(c_);
            // Narrows the draw to cells under units. Inert units count only when there are no
            // others, and with no units the candidates stay as they were.
            if (effect_id == kRangeRandomUnitCell && c_.size() > 1) {
                const unit_list_t units = units_on(c_);
                cell_list_t cells;
                for (const auto& u : units)
                    if (!u->is_inert()) {
                        const cell_list_t own = rect_cells(u->area());
                        cells.insert(cells.end(), own.begin(), own.end());
                    }
                if (cells.empty())
                    for (const auto& u : units) {
                        const cell_list_t own = rect_cells(u->area());
                        cells.insert(cells.end(), own.begin(), own.end());
                    }
                sort_cells(cells);
                if (!cells.empty()) c_ = std::move(cells);
            }
            if (c_.size() > 1) {
                // The draw uses a local engine made from the caller's const effect.
                Xorshift::xorshift_t<64> engine = effect.engine;
                const auto pick =
                    Xorshift::uniform_int<int32_t>(engine, 0, static_cast<int32_t>(c_.size()) - 1);
                // Brings the picked cell to the front and keeps the others in order: with pick 2,
                // A B C D becomes C A B D.
                std::rotate(c_.begin(), c_.begin() + pick, c_.begin() + pick + 1);
            }
            // The picked cell is the aim, but the group still covers all remaining cells.
            if (!c_.empty()) result_.groups.push_back({stratum::one_cell_area(c_.front()), c_, units_on(c_)});
            break;
        }
        default: {
            // The extra cells of effect kind 59 come from the passive visitors, which
            // are not part of this resolution yet.
            const bool simple = effect_id == 0 || effect_id == kRangeSingleCell;
            // Id 0 uses the single-cell pattern. A first hit needs none, since it goes by the
            // units overlapping the aim.
            const cell_list_t pattern =
                effect_id == kRangeFirstHit
                    ? cell_list_t{}
                    : range_cells_of_id(simple ? kRangeSingleCell : effect_id, pattern_variant, dir);
            // Scattering gives way when the range already aimed by nearest target or until
            // blocked.
            if (scatter && !result_.nearest_mode && !result_.until_blocked_mode) {
                scatter_groups(pattern, effect_id, key.id, dir);
            } else if (effect_id == kRangeFirstHit) {
                // The units are looked up over all candidates, then limited to those overlapping
                // the aim.
                const both_edge_t aim = default_aim();
                unit_groups(units_on(c_), &aim);
            } else if (!simple) {
                pattern_groups(pattern, key.id);
            } else {
                unit_groups(units_on(c_), nullptr);
            }
            break;
        }
    }

    // Catches the branches that added nothing, such as a random pick with no cells, so a caller
    // that keeps empties gets at least one group.
    if (result_.groups.empty() && keep_empty_) result_.groups.push_back({aim_, {}, {}});
    result_.candidates = std::move(c_);
    // A member is not moved on return by itself, so the explicit move avoids a copy.
    return std::move(result_);
}

}  // namespace

range_result_t resolve_range(const info::skillinf_t& record, const range_key_t& key, bool line_check,
                             const unit::unit_t& user, int32_t dir, bool keep_empty, bool any_side,
                             bool restrict_to_attack, const range_effect_t& effect) {
    resolver_t resolver(record, user, line_check, any_side, keep_empty);
    return resolver.run(key, dir, restrict_to_attack, effect);
}

// The item's effect comes from its record through the id alias. Empty groups are kept and any_side
// is off, so items never scatter.
range_result_t resolve_item_range(const info::skillinf_t& record, const unit::unit_t& user, int32_t dir) {
    range_effect_t effect;
    effect.id = item_id_alias(record.read_i32(16));
    return resolve_range(record, range_key_t{}, record_line_check(record), user, dir, true, false, true,
                         effect);
}

unit_list_t units_in_cells(const unit::unit_t& user, bool any_side, const info::skillinf_t& record,
                           bool line_check, const cell_list_t& cells, bool block_flag) {
    unit_list_t units;
    // A user outside a battle system meets no units.
    if (user.system == nullptr) return units;
    const uint32_t code = record_side_code(record);
    // With any_side, code 2 takes its own path below: whoever can be hit counts, except the user.
    const bool everybody_but_user = any_side && code == 2;
    // Other nonzero codes widen to 3 when any_side or block_flag is set: code 1 becomes 3, while
    // code 0 stays 0.
    const uint32_t used = code != 0 && (any_side || block_flag) ? 3u : code;
    // Only the units near the cells' box are met, in the map's order, and one off
    // the cells' bounds is passed before its other tests, none of which changes
    // anything or moves a unit (so the placed list stays valid through the walk).
    const cell_lookup_t lookup(cells);
    if (lookup.empty()) return units;
    std::vector<const unit::placed_unit_t*> near;
    unit::placed_units_near(user.system->units, lookup.low(), lookup.high(), near);
    for (const unit::placed_unit_t* entry : near) {
        // The bounds test is a cheap first pass; the exact cell tests follow for the units that
        // remain.
        if (!lookup.may_meet(entry->area)) continue;
        const unit::unit_t& u = *entry->unit;
        if (!unit::unit_is_alive(u)) continue;
        if (everybody_but_user) {
            if (&u != &user && can_hit_on_cells(user, u, 3, line_check, lookup))
                units.push_back(*entry->held);
        } else if (can_target(user, u, used) && target_in_cells(user, u.area(), line_check, lookup)) {
            units.push_back(*entry->held);
        }
    }
    return units;
}

std::vector<int32_t> cells_to_indices(const cell_list_t& cells) {
    std::vector<int32_t> indices;
    indices.reserve(cells.size());
    // The numbers are sorted by value, and a cell listed twice gives its number twice.
    for (const cell_t& c : cells) indices.push_back(static_cast<int32_t>(stratum::cell_to_grid_no(c)));
    std::sort(indices.begin(), indices.end());
    return indices;
}

}  // namespace quenlow::battle::logic
