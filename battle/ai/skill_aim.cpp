/*
 * Takes one candidate skill from its gates to its execution. aim_and_use builds one option (a
 * direction and the units it would hit) for each facing tried, strikes options out step by step,
 * and hands the front one to execute_ai_use. The options vector carries the result from step to
 * step, and once it is empty the attempt ends with a default outcome. The aim_context_t is filled
 * early and shared with the screening and picking calls, so a field such as excluded_units or
 * screening must be set before the pickers run. Helpers in the unnamed namespace thin groups,
 * count worth and find units to exclude.
 */
#include "battle/ai/skill_aim.h"

#include <algorithm>
#include <map>
#include <set>

#include "battle/ai/ai_callbacks.h"
#include "battle/ai/ai_services.h"
#include "battle/ai/ai_use.h"
#include "battle/ai/cell_math.h"
#include "battle/ai/placement.h"
#include "battle/ai/range_resolution.h"
#include "battle/ai/skill_choice.h"
#include "battle/ai/special_ranges.h"
#include "battle/ai/target_tests.h"
#include "battle/ai/usability.h"
#include "battle/base/system.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/warp_follow.h"
#include "battle/unit/complete_resist.h"
#include "battle/unit/unit.h"
#include "data/formulas.h"
#include "data/record_tables.h"

namespace quenlow::battle::logic {

namespace {

constexpr int32_t kAttackType = 2;
constexpr int32_t kConditionType = 4;

int32_t type_of(const info::skillinf_t& r) {
    return r.read_i32(28);
}
bool is_companion(const unit::unit_t& u) {
    return (u.flags() & unit::kTypeValet) != 0;
}
// A unit without data counts as not having the bit, so the gates and the sight filter below apply
// to it.
bool data_byte69_bit6(const unit::unit_t& u) {
    return u.data() != nullptr && (u.data()->raw[69] & 0x40) != 0;
}

// The direction from one rectangle's centre to another's; -1 when they coincide.
int32_t direction_between(const stratum::both_edge_t& from, const stratum::both_edge_t& to) {
    const stratum::float2_t a = stratum::grid_area_center(from);
    const stratum::float2_t b = stratum::grid_area_center(to);
    const float dx = b.x - a.x, dz = b.z - a.z;
    if (dx == 0.0f && dz == 0.0f) return -1;
    return stratum::angle_to_direction(stratum::vector2_angle(dx, dz));
}

// The units of a group, without its empty entries.
size_t present_units(const target_group_t& g) {
    // Target groups may hold null entries, so units.size() can be larger than the number of units
    // really there.
    return static_cast<size_t>(
        std::count_if(g.units.begin(), g.units.end(), [](const unit_ptr_t& u) { return !!u; }));
}

bool holds_unit(const target_group_t& g, const unit::unit_t* u) {
    return std::any_of(g.units.begin(), g.units.end(), [&](const unit_ptr_t& t) { return t.get() == u; });
}

// Keeps only the cells inside the rectangle (inside: true) or outside it.
void keep_cells(target_group_t& g, const stratum::both_edge_t& rect, bool inside) {
    // A cell goes when its containment differs from `inside`: with inside false the cells under
    // the rectangle are removed, with true all the others.
    std::erase_if(g.cells, [&](const stratum::cell_t& c) { return rect_contains(rect, c) != inside; });
}

// The units sorted by id, the empty ones and duplicates gone: a fixed order that does
// not depend on where the units live in memory.
void sort_by_identity(std::vector<unit_ptr_t>& units) {
    // The empty entries have to go first, because the comparison below reads the id through the
    // pointer.
    std::erase_if(units, [](const unit_ptr_t& u) { return !u; });
    std::sort(units.begin(), units.end(),
              [](const unit_ptr_t& a, const unit_ptr_t& b) { return a->id < b->id; });
    // unique only drops neighbours. Copies of one pointer share an id, so the sort has already put
    // them side by side.
    units.erase(std::unique(units.begin(), units.end()), units.end());
}

// The usability screening of one action record over the options: each option's
// units are asked with the unit turned to the option's direction.
bool options_usability(unit::unit_t& unit, aim_options_t& options, const info::skillinf_t& record,
                       usability_memo_t& memo, std::set<int32_t>& directions) {
    // Flag 44 must be set and flag 53 clear for a record to be screened. False means "no verdict",
    // not "worthless": if no record gives a verdict, aim_and_use drops no option for lack of
    // worth.
    if (!skill_flag_bit(record, 44) || skill_flag_bit(record, 53)) return false;
    const auto& test = ai_services().target_usability;
    if (!test) return false;
    // The test is asked with the unit facing each option's direction, so the real facing is kept
    // here and put back after the loop.
    const int32_t facing = unit.dir();
    bool any = false;
    for (aim_option_t& option : options) {
        unit.set_dir(option.direction);
        for (const unit_ptr_t& t : option.units) {
            if (!t) continue;
            bool worth = false;
            // Two answers come back: a false return means the test says nothing about this unit,
            // while `worth` is its verdict. Worth adds up over the action records, so one unit
            // found worthwhile by two records raises the count by 2.
            if (!test(unit, *t, record, memo, worth, directions)) continue;
            any = true;
            if (worth) ++option.worth_count;
        }
    }
    unit.set_dir(facing);
    return any;
}

// Step 9: the units whose kind the unit's family knows to shrug the skill off.
std::vector<const unit::unit_t*> family_excluded(unit::unit_t& unit, const info::skillinf_t& rec,
                                                 const std::vector<const info::skillinf_t*>& actions,
                                                 const aim_options_t& options, bool blind, bool confused) {
    auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit);
    unit::complete_resist_passives_t* family = npc != nullptr ? npc->complete_resist() : nullptr;
    // Only an NPC with a resist family can exclude anyone. Blindness, confusion or flag 39 on the
    // skill turn the exclusion off, and an empty list is returned.
    if (family == nullptr || blind || confused || skill_flag_bit(rec, 39)) return {};
    bool has_attack = false;
    for (const info::skillinf_t* a : actions) {
        if (a == nullptr) continue;
        const int32_t type = type_of(*a);
        if (!targets_foes(*a)) return {};
        // Field 68 equal to -1 disqualifies an attack record: it falls to the next test, where
        // type 2 is not type 4, and the whole exclusion is abandoned. Only foe-targeting attack
        // and condition records may be present.
        if (type == kAttackType && a->read_i32(68) != -1) {
            has_attack = true;
        } else if (type != kConditionType) {
            return {};
        }
    }
    std::vector<unit_ptr_t> all;
    for (const aim_option_t& option : options)
        all.insert(all.end(), option.units.begin(), option.units.end());
    sort_by_identity(all);
    // The attack kind comes from the skill's own record, not from the action records; -2 stands
    // for the unit's data_word1.
    const int32_t kind = rec.read_i32(68) == -2 ? unit.data_word1() : rec.read_i32(68);
    // Worked out once per side, with the first unit of that side that has an entry.
    std::map<int32_t, bool> verdicts;
    std::vector<const unit::unit_t*> kept;
    for (const unit_ptr_t& t : all) {
        const auto* entry = family->get(t->data_id());
        if (entry == nullptr) continue;
        const int32_t side = t->side_code();
        // The id order of `all` decides which unit settles a side's verdict. Later units of that
        // side reuse it even when their data_id differs, provided they have an entry of their own.
        auto it = verdicts.find(side);
        if (it == verdicts.end()) {
            bool known = true;
            // Each condition id must be in the set at the side's index, and the attack kind in the
            // set three places further on. For side 1 these are sets 1 and 4. One missing id makes
            // the verdict false.
            for (const info::skillinf_t* a : actions)
                if (a != nullptr && type_of(*a) == kConditionType &&
                    (*entry)[static_cast<size_t>(side)].count(a->read_i32(32)) == 0)
                    known = false;
            if (has_attack && (*entry)[3 + static_cast<size_t>(side)].count(kind) == 0) known = false;
            it = verdicts.emplace(side, known).first;
        }
        if (it->second) kept.push_back(t.get());
    }
    // The result is ordered by address, unlike the id order above; std::less gives a total order
    // even for unrelated pointers, which plain < does not promise.
    std::sort(kept.begin(), kept.end(), std::less<const unit::unit_t*>());
    return kept;
}

}  // namespace

// Apart from result_slot, warping, on_success and orders, which are only passed on or tested, the
// request's pointers are read without a null check. A default outcome (success false, result 0)
// makes choose_action drop the entry and go on to the next one.
aim_outcome_t aim_and_use(const aim_request_t& request) {
    unit::unit_t& unit = *request.unit;
    const warpable_t& warp = *request.warp;
    const bool blind = request.blind;
    const bool confused = request.confused;

    // 1, 2: the record and the gates.
    const info::skillinf_t* found = find_skillinf_by_value(request.entry->skill_id());
    if (found == nullptr) return {};
    const info::skillinf_t& rec = *found;
    const int32_t skill_id = rec.skill_id();
    // Byte 69 bit 6 of the unit's data lifts all three gates, and later the sight filter on the
    // groups. Otherwise a bound follow context admits only foe skills without flag 9, and a blind
    // unit only attack skills.
    if (!data_byte69_bit6(unit)) {
        if (warp.unbound == 0 && (!targets_foes(rec) || skill_flag_bit(rec, 9))) return {};
        if (!skill_allowed_by_passives(unit, rec)) return {};
        if (blind && type_of(rec) != kAttackType) return {};
    }

    // 3: the context of the aim helpers.
    aim_context_t context;
    context.unit = &unit;
    context.system = unit.system;
    context.skill = &rec;
    context.memo = request.memo;
    context.confused = confused;
    context.sight = unit.sight();
    context.check_spared = !confused && !context.sight.blind && unit.has_passive_effect(121);
    context.warp_enabled = warp.unbound != 0;
    context.warp_armed = warp.following != 0;
    context.boss_floor = ai_services().boss_floor && ai_services().boss_floor();
    const bool screen116 = unit.for_each_passive_effect(116, skill_passive_visitor(skill_id));
    const bool screen130 = unit.for_each_passive_effect(130, skill_passive_visitor(skill_id));
    // With flag 62 an option that hits nobody is still a valid one, so the checks for empty and
    // worthless options below let it through.
    const bool keep_empty = skill_flag_bit(rec, 62);

    // 4: a reserve skill first aims at the unit carried.
    aim_options_t options;
    unit_ptr_t carried;
    if (!confused && is_reserve_skill(rec))
        if (unit_ptr_t t = unit.carried_unit(); t && target_allowed(context, *t)) {
            const bool opposite = (unit.party_flags() != 0 && t->hostile_flags() != 0) ||
                                  (unit.hostile_flags() != 0 && t->party_flags() != 0);
            if (opposite) {
                // -1 means there is no direction, from equal areas or coinciding centres; the unit
                // then keeps its own facing. A blind unit takes the carried target only if that
                // lies straight ahead.
                int32_t d = t->area() == unit.area() ? -1 : direction_between(unit.area(), t->area());
                if (d == -1) d = unit.dir();
                if (!blind || d == unit.dir()) {
                    options.push_back({d, 0, {t}});
                    carried = t;
                }
            }
        }

    // 5: the options by direction.
    bool stopped_free = false;
    if (!carried) {
        // For aiming, a missing or random range is widened to the whole floor. Only this local id
        // changes; the record keeps its own.
        int32_t effect_id = rec.read_i32(16);
        if (effect_id == 0 || effect_id == kRangeRandomCell || effect_id == kRangeRandomUnitCell)
            effect_id = kRangeWholeFloor;
        for (const int32_t d : *request.directions) {
            range_effect_t effect;
            effect.id = effect_id;
            range_result_t range = resolve_range_ex(rec, unit, d, keep_empty, confused, effect);
            std::vector<target_group_t>& groups = range.groups;
            if (blind) remove_off_direction(context, groups, d);
            // Flag 14 keeps a companion's skill off the active player: the player's cells and the
            // player both leave every group.
            if (skill_flag_bit(rec, 14) && is_companion(unit) && unit.system != nullptr)
                if (const auto player = unit.system->get_active_player())
                    for (target_group_t& g : groups) {
                        keep_cells(g, player->area(), false);
                        std::erase_if(g.units, [&](const unit_ptr_t& t) { return !t || t == player; });
                    }
            if (context.check_spared) remove_spared_targets(context, groups);
            // Worked out after the removals above, so a target already struck out does not count
            // as somebody else.
            const bool others = std::any_of(groups.begin(), groups.end(), [&](const target_group_t& g) {
                return std::any_of(g.units.begin(), g.units.end(),
                                   [&](const unit_ptr_t& t) { return t && t->id != unit.id; });
            });
            // With flag 15 the user leaves the target groups only if someone else is in them; when
            // alone it stays, and the flag 20 branch may then run.
            if (skill_flag_bit(rec, 15) && others) {
                for (target_group_t& g : groups) {
                    keep_cells(g, unit.area(), false);
                    std::erase_if(g.units, [&](const unit_ptr_t& t) { return !t || t->id == unit.id; });
                }
            } else if (skill_flag_bit(rec, 20)) {
                bool found_p = false;
                double p = 0.0;
                for (const auto& [passive, count] : unit.passive_effects_of(99)) {
                    (void)count;
                    if (passive->parameter(0) != skill_id) continue;
                    const double v = passive->value();
                    // Among several passives naming this skill the lowest value wins: 0.5 and 0.3
                    // give a chance of 0.3.
                    if (!found_p || v < p) p = v;
                    found_p = true;
                }
                // The order of the conditions matters for the random sequence: the engine is drawn
                // on only if a passive matched, and before asking whether the user is in a group.
                // A hit narrows every group to the user alone. This runs once per direction tried.
                if (found_p && data::xorshift64_chance(*request.ec, p) &&
                    std::any_of(groups.begin(), groups.end(),
                                [&](const target_group_t& g) { return holds_unit(g, &unit); }))
                    for (target_group_t& g : groups) {
                        keep_cells(g, unit.area(), true);
                        std::erase_if(g.units, [&](const unit_ptr_t& t) { return t.get() != &unit; });
                    }
            }
            if (screen116) screen_group_targets(context, groups, 116, false);
            if (screen130) screen_group_targets(context, groups, 130, true);
            if (skill_flag_bit(rec, 58))
                for (target_group_t& g : groups) {
                    // Flag 58 needs at least one unit in the group that neither carries nor is
                    // held. A failing group is emptied but stays in the vector, so the group count
                    // tested below does not change.
                    const bool any_free = std::any_of(
                        g.units.begin(), g.units.end(),
                        [](const unit_ptr_t& t) { return t && !t->carried_unit() && !t->held_by(); });
                    if (!any_free) {
                        g.units.clear();
                        g.cells.clear();
                    }
                }
            // Empty groups pass here and are settled later by keep_empty. A lone unit is judged
            // directly. With several, only those standing on the group's cells are judged, and one
            // allowed unit saves the whole group: of three units with two on the cells, one
            // allowed is enough to keep all three.
            if (!data_byte69_bit6(unit))
                std::erase_if(groups, [&](const target_group_t& g) {
                    const size_t n = present_units(g);
                    if (n == 0) return false;
                    if (n == 1) {
                        const auto it = std::find_if(g.units.begin(), g.units.end(),
                                                     [](const unit_ptr_t& t) { return !!t; });
                        return !target_allowed_in_sight(context, **it);
                    }
                    bool standing = false, allowed = false;
                    for (const unit_ptr_t& t : g.units) {
                        if (!t) continue;
                        const bool on_cells = std::any_of(
                            g.cells.begin(), g.cells.end(),
                            [&](const stratum::cell_t& c) { return rect_contains(t->area(), c); });
                        if (!on_cells) continue;
                        standing = true;
                        if (target_allowed_in_sight(context, *t)) allowed = true;
                    }
                    return standing && !allowed;
                });
            // Each direction yields at most one option. Several groups are merged into one list
            // without duplicates, so a unit covered by two groups counts once when options are
            // compared by size. No groups at all yields nothing, even with keep_empty.
            if (groups.size() == 1) {
                if (!groups.front().units.empty() || keep_empty)
                    options.push_back({d, 0, groups.front().units});
            } else if (groups.size() > 1) {
                std::vector<unit_ptr_t> all;
                for (const target_group_t& g : groups) all.insert(all.end(), g.units.begin(), g.units.end());
                sort_by_identity(all);
                if (!all.empty() || keep_empty) options.push_back({d, 0, std::move(all)});
            }
            // When the range does not depend on facing, one option is enough: it takes the unit's
            // present facing and the other directions are skipped. While no option exists yet, the
            // loop goes on.
            if (range.direction_free && !options.empty()) {
                options.back().direction = unit.dir();
                stopped_free = true;
                break;
            }
        }
    }

    // 6: a warp keeps its transit facing, a blind unit its own.
    if (warp.following != 0)
        std::erase_if(options, [&](const aim_option_t& o) { return o.direction != warp.transit_place.dir; });
    if (blind) std::erase_if(options, [&](const aim_option_t& o) { return o.direction != unit.dir(); });
    if (options.empty()) return {};

    // 7, 8: the usability screening.
    const std::vector<const info::skillinf_t*> actions = skill_action_records(rec);
    bool screening = false;
    std::set<int32_t> wanted;
    // Every action record is run, since each adds to the worth counts. The memo is kept per record
    // and belongs to the caller, so it outlives this candidate.
    for (const info::skillinf_t* a : actions)
        if (a != nullptr && options_usability(unit, options, *a, (*request.memo)[a], wanted))
            screening = true;
    // A direction the test has entered in the set loses all the worth counted for it, so the
    // filter below drops it unless keep_empty is set.
    for (aim_option_t& option : options)
        if (wanted.count(option.direction) != 0) option.worth_count = 0;

    // 9, 10: the family's knowledge and the worth.
    context.excluded_units = family_excluded(unit, rec, actions, options, blind, confused);
    if (screening && !keep_empty) {
        std::erase_if(options, [](const aim_option_t& o) { return o.worth_count < 1; });
        if (options.empty()) return {};
    }

    // 11, 12: the pickers, then the options that reach the most.
    context.actions = actions;
    context.screening = screening;
    context.main_targets.clear();
    apply_option_pickers(context, options);
    // For no area, a single cell or a first hit, the number of units says nothing, so only empty
    // options go. Otherwise the largest count wins: sizes 2, 3, 3 leave the two threes, and the
    // stable sort keeps them in their earlier order, which decides the one used.
    if (options.size() > 1) {
        const int32_t area = rec.read_i32(16);
        if (area == 0 || area == kRangeSingleCell || area == kRangeFirstHit) {
            std::erase_if(options, [](const aim_option_t& o) { return o.units.empty(); });
        } else {
            std::stable_sort(
                options.begin(), options.end(),
                [](const aim_option_t& a, const aim_option_t& b) { return a.units.size() > b.units.size(); });
            const size_t most = options.front().units.size();
            std::erase_if(options, [&](const aim_option_t& o) { return o.units.size() != most; });
        }
    }
    if (options.empty()) return {};

    // 13, 14: the first option and its main target.
    aim_option_t& f = options.front();
    // A direction-free option was stored under the unit's own facing. If the pickers named a main
    // target, the option is moved to the direction of that target, and the map entry with it,
    // since the lookup before the use goes by direction. The direction may become -1 here.
    if (stopped_free)
        if (const auto it = context.main_targets.find(f.direction);
            it != context.main_targets.end() && it->second) {
            const unit_ptr_t t = it->second;
            const int32_t d = direction_between(unit.area(), t->area());
            context.main_targets[d] = t;
            f.direction = d;
        }
    const auto among = [&](const unit_ptr_t& t) {
        return t && std::find(f.units.begin(), f.units.end(), t) != f.units.end();
    };
    if (!confused && !skill_flag_bit(rec, 0) && f.units.size() > 1) {
        bool settle = true;
        const unit_ptr_t player =
            unit.system != nullptr ? unit_ptr_t(unit.system->get_active_player()) : nullptr;
        // A hostile unit with the active player among its targets either aims at the player or, if
        // reach_aims_nearest says no, leaves the main target as the pickers set it, possibly none.
        if (unit.hostile_flags() != 0 && among(player)) {
            if (reach_aims_nearest(context))
                context.main_targets[f.direction] = player;
            else
                settle = false;
        }
        // A main target that is missing or no longer in the option's list is replaced. Looking it
        // up with [] may add a null entry, which `among` treats as not found.
        if (settle && !among(context.main_targets[f.direction]))
            context.main_targets[f.direction] =
                context.excluded_units.empty() ? pick_main_target(context, f.direction, f.units)
                                               : pick_main_target_unexcluded(context, f.direction, f.units);
    }

    // 15: the use, then its follow-ups.
    const int32_t d = f.direction;
    // -1 means the target shares the unit's centre, so there is nothing to turn to.
    const bool turned = d != -1 && d != unit.dir();
    if (turned) unit.set_dir(d);
    const auto main = context.main_targets.find(d);
    skill_use_t use(&rec, 0, main != context.main_targets.end() ? main->second : nullptr, 0);
    // A chain ends at a skill it has used already, so that data naming each other
    // cannot loop while the unit lives.
    std::set<int32_t> visited{skill_id};
    const auto next_of = [&](const info::skillinf_t& r) -> const info::skillinf_t* {
        const info::skillinf_t* n = follow_up_skill(r, unit);
        return n != nullptr && visited.count(n->skill_id()) == 0 ? n : nullptr;
    };
    // Flag 1 is asked only of the first skill; later links need just a follow-up record. The next
    // skill is looked up before the use because the chain pair has to say whether this use is the
    // last: three skills give {true, false}, {false, false}, {false, true}.
    const info::skillinf_t* next = skill_flag_bit(rec, 1) ? next_of(rec) : nullptr;
    ai_use_request_t first;
    first.orders = request.orders;
    first.result_slot = request.result_slot;
    first.unit = &unit;
    first.turned = turned;
    first.use = &use;
    first.keep_empty = keep_empty;
    first.extra_action = request.mode == 2;
    first.chain = {true, next == nullptr};
    first.memo = request.memo;
    first.carried_target = carried;
    first.warping = request.warping;
    first.screen116 = screen116 ? 1 : -1;
    first.screen130 = screen130 ? 1 : -1;
    const int32_t r = execute_ai_use(first);
    // A result of 0 is a failed use: on_success does not run and no follow-up is tried.
    if (r == 0) return {};
    if (request.on_success) request.on_success(rec);
    // A use may cost the unit its life, so this is asked again before each follow-up. Follow-ups
    // start without a main target, and their results are not looked at; the caller gets the first
    // use's result.
    while (next != nullptr && unit::unit_is_alive(unit)) {
        const info::skillinf_t* cur = next;
        visited.insert(cur->skill_id());
        next = next_of(*cur);
        skill_use_t follow(cur, 0, {}, 0);
        const skill_use_flags_t flags = skill_use_flags_t::init(unit, follow);
        ai_use_request_t more;
        more.orders = request.orders;
        more.result_slot = request.result_slot;
        more.unit = &unit;
        more.use = &follow;
        more.use_flags = &flags;
        more.keep_empty = skill_flag_bit(*cur, 62);
        more.chain = {false, next == nullptr};
        more.memo = request.memo;
        more.carried_target = carried;
        execute_ai_use(more);
    }
    return {true, r};
}

}  // namespace quenlow::battle::logic
