/*
 * Picks the skill a unit uses on its turn and has it carried out. choose_action copies the learned
 * skills, adds and removes entries by passives and state, mixes their order, then tries them one
 * at a time: a chance draw first, then aim_and_use, until one succeeds or the list runs out. Its
 * own draws go to copies of the unit's two engines, which are moved on by one step only after a
 * success. List entries are pointers, and those made here live in `added`, which must outlast the
 * list. The public record tests and follow_up_skill also serve the aiming code.
 */
#include "battle/ai/skill_choice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <utility>

#include "battle/ai/ai_callbacks.h"
#include "battle/ai/ai_services.h"
#include "battle/ai/cell_math.h"
#include "battle/ai/range_table.h"
#include "battle/ai/reach.h"
#include "battle/ai/skill_aim.h"
#include "battle/ai/target_tests.h"
#include "battle/ai/unit_step.h"
#include "battle/ai/weighted_kind.h"
#include "battle/base/logic_records.h"
#include "battle/base/system.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/passive_visitors.h"
#include "battle/logic/warp_follow.h"
#include "battle/stratum/area_geometry.h"
#include "battle/unit/record_ranges.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_walk.h"
#include "data/formulas.h"
#include "data/record_tables.h"

namespace quenlow::battle::logic {

namespace {

constexpr int32_t kUnset = INT32_MIN;
constexpr int32_t kChoiceAttackType = 2;
constexpr int32_t kRepairType = 3;
constexpr int32_t kGroupType = 40;
constexpr int32_t kFollowUpType = 50;

int32_t choice_type_of(const info::skillinf_t& r) {
    return r.read_i32(28);
}
// An entry without a record behind it reads as id 0, which the code below treats as "no skill".
int32_t id_of(const data::learned_skill_t& c) {
    return c.entry != nullptr ? c.entry->skill_id() : 0;
}
float weight_of(const info::master_entry_t& e) {
    return e.read_f32(8);
}
// The first record of the entry's skill, or null (also for no entry).
const info::skillinf_t* first_record(const data::learned_skill_t& c) {
    return c.entry != nullptr ? find_skillinf_by_value(c.entry->skill_id()) : nullptr;
}
bool is_boss(const unit::unit_t& u) {
    return (u.flags() & unit::kTypeRankEnemy) != 0;
}
bool is_npc_unit(const unit::unit_t& u) {
    return dynamic_cast<const unit::npc_unit_t*>(&u) != nullptr;
}
uint8_t data_byte(const unit::unit_t& u, size_t offset) {
    return u.data() != nullptr ? u.data()->raw[offset] : 0;
}
// The entries whose id is in the set leave the list.
void remove_ids(data::learned_skills_t& list, const std::set<int32_t>& ids) {
    if (ids.empty()) return;
    std::erase_if(list, [&](const data::learned_skill_t& c) { return ids.count(id_of(c)) != 0; });
}

// Once-only skills: an NPC notices them and loses the ones it has used; any other
// unit loses them all.
void remove_once_only(unit::unit_t& unit, data::learned_skills_t& list, const std::set<int32_t>& once) {
    if (is_npc_unit(unit)) {
        const std::shared_ptr<ai_t> ai = unit.get_ai();
        ai->noticed = true;
        // Both conditions are needed: the skill is marked once-only and the NPC's noticed_ids
        // already holds it. A once-only skill not yet in there stays available.
        std::erase_if(list, [&](const data::learned_skill_t& c) {
            const int32_t id = id_of(c);
            return once.count(id) != 0 && ai->noticed_ids.count(id) != 0;
        });
    } else {
        remove_ids(list, once);
    }
}

// Substitution passives (effect kind 123): their added records join the list.
void substitute(unit::unit_t& unit, data::learned_skills_t& list, added_skills_t& added) {
    if (!unit.has_passive_effect(123)) return;
    static const std::map<int32_t, unit_ptr_t> kNoUnits;
    const auto& units = unit.system != nullptr ? unit.system->units.map() : kNoUnits;
    const uint8_t floor_type = ai_services().floor_type ? ai_services().floor_type() : 0;
    // The visitor is handed the list itself, so the new records are appended only after the visit;
    // `before` keeps records already in `added` from being listed twice.
    const size_t before = added.size();
    unit.for_each_passive_effect(123, substitute_skill_visitor(floor_type, units, list, added));
    // The list keeps pointers into `added`, which may still grow in expand_group. Its container
    // must therefore leave existing elements in place on push_back.
    for (size_t i = before; i < added.size(); ++i) list.push_back({&added[i].entry, added[i].extra});
}

// The opening skill (effect kind 98): a skill of the list that the first turn may
// open with, drawn on a copy of engine_d.
int32_t opening_skill(unit::unit_t& unit, const data::learned_skills_t& list, const ai_t& ai) {
    const uint32_t turn = unit.system != nullptr ? unit.system->turn_number : 0;
    // Turn 0, also used when there is no system, and turn 1 both count as the opening.
    if (turn > 1 || !unit.has_passive_effect(98)) return 0;
    Xorshift::xorshift_t<64> d = ai.engine_d;
    for (const auto& [record, count] : unit.passive_effects_of(98)) {
        (void)count;
        const int32_t s = record->parameter(0);
        if (s == 0) continue;
        // A skill the unit does not have in its list right now is passed over without a draw.
        if (std::none_of(list.begin(), list.end(), [&](const auto& c) { return id_of(c) == s; })) continue;
        // The first passive whose draw succeeds decides. The copy moves on between passives, so
        // each has its own draw, while the unit's engine stays where it was.
        if (data::xorshift64_chance(d, logic::real_parameter(*record, 0))) return s;
    }
    return 0;
}

// The reach gate: somebody the unit may use skills on stands within the margin.
bool reach_gate(const unit::unit_t& unit, const unit::unit_t* player, const warpable_t& warp, int32_t reach) {
    const stratum::both_edge_t g = grown_rect(unit.area(), reach);
    // A hostile unit looks for the player or a valet. On the other side only a valet that is not
    // following a warp is tested, against living hostile units that are not inert; everyone else
    // passes.
    if (unit.hostile_flags() != 0)
        return (player != nullptr && stratum::areas_overlap(player->area(), g)) ||
               (unit.system != nullptr && unit::any_valet_near_area(*unit.system, unit, std::max(reach, 0)));
    if (warp.following != 0 || (unit.flags() & unit::kTypeValet) == 0 || unit.system == nullptr) return true;
    for (const auto& [id, other] : unit.system->units)
        if (other && other->hostile_flags() != 0 && unit::unit_is_alive(*other) && !other->is_inert() &&
            stratum::areas_overlap(other->area(), g))
            return true;
    return false;
}

// Group expansion (data byte 69 bit 7): the first group skill (type 40) becomes its
// up to four member skills, weighted by its factors.
void expand_group(data::learned_skills_t& list, added_skills_t& added) {
    const auto it = std::find_if(list.begin(), list.end(), [](const data::learned_skill_t& c) {
        const info::skillinf_t* r = first_record(c);
        return r != nullptr && choice_type_of(*r) == kGroupType;
    });
    if (it == list.end()) return;
    // The entry is copied and its record looked up before the erase, which invalidates the
    // iterator.
    const info::master_entry_t replaced = *it->entry;
    const info::skillinf_t& r = *first_record(*it);
    list.erase(it);
    for (size_t k = 0; k < 4; ++k) {
        // Member ids lie four bytes apart from offset 32 and their factors from offset 52, so the
        // third member (k = 2) reads 40 and 60. An id of 0 or INT32_MIN marks an empty place.
        const int32_t id = r.read_i32(32 + 4 * k);
        if (id == 0 || id == kUnset) continue;
        const float factor = r.read_f32(52 + 4 * k);
        // A NaN factor means "no factor": with a group weight of 50, a factor of 0.5 gives 25 and
        // NaN leaves 50.
        const float weight = std::isnan(factor) ? weight_of(replaced) : weight_of(replaced) * factor;
        added_skill_t entry;
        // The member starts as a full copy of the group's entry; only the id at offset 0 and the
        // weight at offset 8 are replaced.
        entry.entry = replaced;
        entry.entry.write_i32(0, id);
        std::memcpy(entry.entry.raw + 8, &weight, sizeof weight);
        entry.extra = true;
        added.push_back(entry);
        list.push_back({&added.back().entry, true});
    }
}

// A boss's entries certain to be drawn go to the front (two-ended exchange).
void bosses_certain_first(data::learned_skills_t& list) {
    // Certain means a weight of at least 100 and a record without flag 39.
    const auto certain = [](const data::learned_skill_t& c) {
        const info::skillinf_t* r = first_record(c);
        return c.entry != nullptr && weight_of(*c.entry) >= 100.0f && r != nullptr && !skill_flag_bit(*r, 39);
    };
    if (list.empty()) return;
    size_t front = 0, back = list.size() - 1;
    for (;;) {
        while (front < list.size() && certain(list[front])) ++front;
        while (back > 0 && !certain(list[back])) --back;
        // `back` stops at 0 without a test of that entry, hence the extra check. With B and D
        // certain, a B c D becomes D B c a: the certain ones lead, but the order within both parts
        // may change.
        if (front >= back || front >= list.size() || !certain(list[back])) return;
        std::swap(list[front], list[back]);
        ++front;
        --back;
    }
}

// The chance of a candidate: its weight and the passives that change it.
double candidate_chance(unit::unit_t& unit, const info::master_entry_t& entry,
                        const info::skillinf_t& record) {
    const int32_t skill = entry.skill_id();
    // The weight is in percent, so 35 becomes 0.35. Each matching passive then adds its value
    // times its count: two of 0.05 make it 0.45.
    double p = static_cast<double>(weight_of(entry)) / 100.0;
    for (const auto& [passive, count] : unit.passive_effects_of(103))
        if (passive->parameter(0) == skill)
            p += static_cast<double>(static_cast<float>(count) * logic::real_parameter(*passive, 0));
    const uint32_t turn = unit.system != nullptr ? unit.system->turn_number : 0;
    // Adds 0.25 but lifts no chance above 0.75, and never lowers one that is already higher: 0.3
    // becomes 0.55, 0.6 becomes 0.75, and 0.9 stays 0.9.
    if (is_boss(unit) && turn <= 2 && unit.kind27_tri_state() != 0 && unit.get_log()->extra_action() != 0)
        p = std::min(p + 0.25, std::max(p, 0.75));
    if (unit.held_by() && skill_flag_bit(record, 60)) p *= 2.0;
    // The factor stays 1 unless a passive of kind 93 applies to what the skill does.
    uint32_t m = 1;
    if (unit.has_passive_effect(93)) {
        bool a = false, b = false;
        for (const info::skillinf_t* r : skill_action_records(record)) {
            if (r == nullptr) continue;
            const int32_t type = choice_type_of(*r);
            // Sorts the skill into two classes, and it may be in both. For attacks, bit 1 of field
            // 32 decides; for type 3 records, field 36 equal to 2 or 4. In neither class, the
            // passives are not consulted.
            if (type == kChoiceAttackType) ((r->read_i32(32) & 2) == 0 ? a : b) = true;
            if (type == kRepairType && r->read_i32(36) == 2) a = true;
            if (type == kRepairType && r->read_i32(36) == 4) b = true;
            if (a && b) break;
        }
        if (a || b) {
            bool first = true;
            for (const auto& [passive, count] : unit.passive_effects_of(93)) {
                (void)count;
                const int32_t named = passive->parameter(0);
                if (named != 0 && !unit.has_passive(named)) continue;
                // The first passive that applies resets the factor to 0, so that the passives can
                // also push it below 1. With parameters of 0 for the skill's class the chance ends
                // at 0; with 2 and 3 from two passives the larger, 3, counts.
                if (first) m = 0, first = false;
                if (a) m = std::max(m, static_cast<uint32_t>(passive->parameter(1)));
                if (b) m = std::max(m, static_cast<uint32_t>(passive->parameter(2)));
            }
        }
    }
    return static_cast<double>(m) * p;
}

// The first entry with a skill and a record that passes the test, or the end.
template <class Test>
data::learned_skills_t::iterator first_entry(data::learned_skills_t& list, Test test) {
    // Entries without an id or a record are stepped over, so an iterator other than the end has a
    // record and first_record on it is not null.
    return std::find_if(list.begin(), list.end(), [&](const data::learned_skill_t& c) {
        if (id_of(c) == 0) return false;
        const info::skillinf_t* r = first_record(c);
        return r != nullptr && test(*r);
    });
}

}  // namespace

// ---- skill records ----

bool skill_flag_bit(const info::skillinf_t& record, int32_t bit) {
    // Flags are packed from byte 80 on, lowest bit first: bit 44 is bit 4 of byte 85. The bit
    // number is not checked and must not be negative.
    return ((record.raw[80 + bit / 8] >> (bit % 8)) & 1) != 0;
}
bool targets_allies(const info::skillinf_t& record) {
    return skill_flag_bit(record, 36);
}
bool targets_foes(const info::skillinf_t& record) {
    return skill_flag_bit(record, 37);
}
bool is_reserve_skill(const info::skillinf_t& record) {
    return skill_flag_bit(record, 39) || skill_flag_bit(record, 6);
}

// ---- helpers ----

void skill_restrictions(unit::unit_t& unit, data::learned_skills_t& candidates) {
    std::set<int32_t> forbidden, once;
    const double max_hp = unit.max_hp();
    // The share of health left, such as 50 of 200 giving 0.25, which the passives of kind 117 are
    // asked about.
    const double h = unit.hp_capped(max_hp) / max_hp;
    unit.for_each_passive_effect(117, logic::hp_window_visitor_t{h, forbidden});
    unit.for_each_passive_effect(87, logic::held_passive_visitor_t{unit, forbidden, once});
    if (is_boss(unit) && is_npc_unit(unit)) {
        const std::shared_ptr<ai_t> ai = unit.get_ai();
        unit.for_each_passive_effect(122, logic::attacked_stance_visitor_t{unit, *ai, forbidden, once});
    }
    // Forbidden skills go for every unit; once-only ones go through the milder rule for NPCs. Both
    // sets are filled by all visitors first, so the order of the passives does not matter to the
    // removal.
    remove_ids(candidates, forbidden);
    remove_once_only(unit, candidates, once);
}

// Kind 1 means "use it" and has weight p, kind 0 the rest. p must lie between 0 and 1, or one
// weight turns negative; choose_action calls this only for values strictly inside. The history
// passed in carries over from draw to draw.
bool plan_draw(kind_history_t& plan, Xorshift::xorshift_t<64>& engine, double p) {
    std::vector<weighted_kind_t> outcomes{{p, 1}, {1.0 - p, 0}};
    constexpr char kNotUsed = 0;
    return choose_weighted_kind(plan, engine, outcomes, &kNotUsed) == 1;
}

// Only the first record of type 50 counts. It names up to two skills: if both have records, an
// even draw decides, otherwise the one that exists is taken, or null. If the first id is the skill
// itself, there is no follow-up, whatever the second says. The draw uses the unit's real engine_c,
// so calling this twice may give two answers.
const info::skillinf_t* follow_up_skill(const info::skillinf_t& record, unit::unit_t& unit) {
    const info::skillinf_t* link = nullptr;
    for (const info::skillinf_t* r : skill_action_records(record))
        if (r != nullptr && choice_type_of(*r) == kFollowUpType) {
            link = r;
            break;
        }
    if (link == nullptr) return nullptr;
    const int32_t id0 = link->read_i32(32), id1 = link->read_i32(36);
    if (id0 == record.skill_id()) return nullptr;
    const info::skillinf_t* r0 = find_skillinf_by_value(id0);
    if (id1 != 0)
        if (const info::skillinf_t* r1 = find_skillinf_by_value(id1)) {
            if (r0 == nullptr) return r1;
            return data::xorshift64_chance(unit.get_ai()->engine_c, 0.5) ? r1 : r0;
        }
    return r0;
}

// ---- choose_action ----

int32_t choose_action(act::order_list_t& orders, result_list_t* result_slot, unit::unit_t& unit,
                      unit::unit_t* player, int32_t mode, warpable_t& warp, bool blind, int32_t eval_mode) {
    // 1, 2: a follow context that cannot follow ends here; a warp puts the unit on
    // its transit cell for the rest of the evaluation.
    if (warp.unbound == 0 && !warp.can_follow(unit)) return 0;
    const std::shared_ptr<warping_t> warping = warp.warp();
    const std::shared_ptr<ai_t> ai = unit.get_ai();
    const bool confused = unit.has_passive_effect(26);
    const bool boss = is_boss(unit);

    // 4 to 10: the candidate list.
    data::learned_skills_t list = unit.skill_list().entries;
    // Reach is measured over everything the unit has learned, before any filter, so the gate below
    // may let a unit through whose long-range skill is dropped later.
    std::vector<int32_t> ids;
    ids.reserve(list.size());
    for (const auto& c : list) ids.push_back(id_of(c));
    const int32_t reach = skill_reach(ids, unit);
    warp.filter_candidates(unit, list);
    added_skills_t added;
    substitute(unit, list, added);
    const int32_t opening = opening_skill(unit, list, *ai);
    if (boss && unit.has_passive_effect(141)) {
        std::set<int32_t> once;
        unit.for_each_passive_effect(141, first_param_collector(once));
        remove_once_only(unit, list, once);
    }
    skill_restrictions(unit, list);
    if ((unit.flags() & unit::kTypeValet) != 0 && unit.system != nullptr)
        if (const auto active = unit.system->get_active_player(); active && !active->identified_units.empty())
            std::erase_if(list, [](const data::learned_skill_t& c) {
                if (c.entry == nullptr) return true;
                for (const info::skillinf_t& r : unit::skillinf_equal_range(c.entry->skill_id()))
                    if (choice_type_of(r) == kChoiceAttackType) return true;
                return false;
            });

    // 11: nobody within reach, no skill.
    if ((data_byte(unit, 69) & 0x40) == 0 && reach != std::numeric_limits<int32_t>::max() && opening == 0 &&
        !reach_gate(unit, player, warp, reach))
        return 0;

    // 12 to 17: the copies of the engines, the order of the list and its thinning.
    Xorshift::xorshift_t<64> ec = ai->engine_c;
    Xorshift::xorshift_t<64> ed = ai->engine_d;
    if ((data_byte(unit, 69) & 0x80) != 0) {
        expand_group(list, added);
        // Expansion brings in ids that have not been through the earlier filters; some may lack a
        // record or be ruled out by the warp.
        std::erase_if(list, [](const data::learned_skill_t& c) { return first_record(c) == nullptr; });
        warp.filter_candidates(unit, list);
    }
    // Two bits of the engine state choose the order: 0 keeps it, 2 reverses it, 1 and 3 shuffle.
    // Reading the state does not advance it, so only a shuffle uses up draws here.
    switch ((ec.x >> 32) & 3) {
        case 0:
            break;
        case 2:
            std::reverse(list.begin(), list.end());
            break;
        default:
            Xorshift::shuffle_targets(list.begin(), list.end(), ec);
    }
    // This has to follow the shuffle, which would scatter the certain entries again.
    if (boss) bosses_certain_first(list);
    if (eval_mode != 2)
        std::erase_if(list, [](const data::learned_skill_t& c) {
            const info::skillinf_t* r = first_record(c);
            if (r == nullptr) return true;
            // Written as "not greater than zero" so that a NaN weight is dropped as well. Skills
            // with flag 39 stay whatever their weight, since they are taken without a chance draw.
            return !(weight_of(*c.entry) > 0.0f) && !skill_flag_bit(*r, 39);
        });
    // eval_mode doubles as the smallest list size at which the shunned skill is left out: with 2,
    // a unit with a single entry may repeat it.
    if (static_cast<int64_t>(list.size()) >= eval_mode && ai->shunned_skill != 0) {
        const int32_t shunned = ai->shunned_skill;
        std::erase_if(list, [&](const data::learned_skill_t& c) { return id_of(c) == shunned; });
        // One time in five a unit that is no boss forgets the shunned skill. It is already out of
        // this list, so that takes effect at a later evaluation.
        if (!boss && data::xorshift64_chance(ec, 0.2)) ai->shunned_skill = 0;
    }

    // 18: the directions, in the order they are tried.
    std::vector<int32_t> dirs;
    if (warp.following != 0) {
        dirs.push_back(warp.transit_place.dir);
    } else if (blind) {
        dirs.push_back(unit.dir());
    } else {
        dirs = {0, 1, 2, 3, 4, 5, 6, 7};
        Xorshift::shuffle_targets(dirs.begin(), dirs.end(), ec);
        // A party unit tries its present facing first. The swap matters because equally good
        // options are settled by their order.
        if (unit.party_flags() != 0) {
            const auto it = std::find(dirs.begin(), dirs.end(), unit.dir());
            if (it != dirs.end()) std::swap(*it, dirs.front());
        }
    }

    aim_memo_t memo;
    aim_request_t request;
    request.orders = &orders;
    request.result_slot = result_slot;
    request.unit = &unit;
    request.mode = mode;
    request.warp = &warp;
    request.blind = blind;
    request.directions = &dirs;
    request.confused = confused;
    request.ec = &ec;
    request.warping = warping;
    request.memo = &memo;
    // A boss shuns whatever it used last, unless it is a reserve skill or has bit 0 of byte 76
    // set. For other units foe skills are exempt too, so they shun only the remaining kinds.
    request.on_success = [&](const info::skillinf_t& record) {
        ai->shunned_skill =
            is_reserve_skill(record) || (record.raw[76] & 1) != 0 || (!boss && targets_foes(record))
                ? 0
                : record.skill_id();
    };

    // 19 to 24: the selection loop.
    while (!list.empty()) {
        auto c = blind ? first_entry(list,
                                     [](const info::skillinf_t& r) {
                                         return targets_foes(r) && !is_reserve_skill(r) &&
                                                choice_type_of(r) == kChoiceAttackType;
                                     })
                       : first_entry(list, [](const info::skillinf_t& r) {
                             return targets_allies(r) && !is_reserve_skill(r);
                         });
        if (!blind && c == list.end())
            c = first_entry(
                list, [](const info::skillinf_t& r) { return targets_foes(r) && !is_reserve_skill(r); });
        bool fallback = c == list.end();
        // The opening skill needs no further draw, having won its own already.
        if (!fallback && id_of(*c) != opening) {
            const info::skillinf_t& record = *first_record(*c);
            const double p2 = candidate_chance(unit, *c->entry, record);
            bool chosen = false;
            // A boss's uncertain skills are drawn against a history kept in its AI, created at the
            // first need. Chances at or beyond 0 and 1 take the plain draw, since plan_draw cannot
            // weigh them.
            if (boss && p2 > 0.0 && p2 < 1.0) {
                if (!ai->plan) ai->plan = std::make_unique<kind_history_t>();
                chosen = plan_draw(*ai->plan, ed, p2);
            } else {
                chosen = data::xorshift64_chance(ed, p2);
            }
            if (!chosen) {
                list.erase(c);
                continue;
            }
        }
        // A skill with flag 4 gives way to a reserve skill if the normal attack already reaches a
        // unit. The entry itself stays in the list, so it comes up again if the reserve skill
        // cannot be aimed.
        if (!fallback && !blind && skill_flag_bit(*first_record(*c), 4)) {
            const unit::sight_t sight = unit.sight();
            const margin_entry_t margin{sight.range, sight.blind ? 1 : 0};
            if (first_unit_in_attack_reach(unit, 8, true, &margin, is_carrying(unit))) fallback = true;
        }
        if (fallback) {
            c = first_entry(list,
                            [](const info::skillinf_t& r) { return targets_foes(r) && is_reserve_skill(r); });
            // Without a reserve skill the evaluation ends here, even if other entries remain.
            if (c == list.end()) return 0;
        }
        request.entry = c->entry;
        const aim_outcome_t outcome = aim_and_use(request);
        if (!outcome.success) {
            list.erase(c);
            continue;
        }
        // One step for each engine gives the next evaluation fresh copies to draw on.
        ai->engine_c.discard(1);
        ai->engine_d.discard(1);
        return outcome.result;
    }
    return 0;
}

}  // namespace quenlow::battle::logic
