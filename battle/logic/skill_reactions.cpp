/*
 * Supplies the steps a skill use calls once its hits are computed: target reactions, defeat
 * bookkeeping, weapon wear, costs and item handling. They work on the shared skill_use_state_t,
 * reading its snapshots and settings and appending what happened to its order, while counters and
 * reaction skills go to the system's counter queue instead of running here. Defeats pass through
 * on_unit_defeated, whose reported_units set limits the rewards and records to one report per unit
 * and use. Random rolls draw from separate logic engines by purpose, so a change in how often one
 * is drawn alters later results. Units and items taken off the map must be held by a shared
 * pointer until the step has finished with them.
 */
#include "battle/logic/skill_reactions.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "battle/base/gauge_records.h"
#include "battle/base/item_action_records.h"
#include "battle/base/logic_serial.h"
#include "battle/base/suborder_records.h"
#include "battle/base/system.h"
#include "battle/logic/battle_states.h"
#include "battle/logic/defeat.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/order_makers.h"
#include "battle/logic/outcome_reporters.h"
#include "battle/logic/passive_visitors.h"
#include "battle/logic/services.h"
#include "battle/logic/skill_record_bits.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/turn_step.h"
#include "battle/logic/warp_follow.h"
#include "battle/stratum/area_geometry.h"
#include "battle/stratum/floor.h"
#include "battle/unit/lower_index.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_names.h"
#include "data/btConfig.h"
#include "data/companions.h"
#include "data/record_tables.h"
#include "data/run_state.h"

namespace quenlow::battle::logic {

namespace {

// dead_reason_of tests for this value first and answers reason 6, whatever the skill or the
// defeater.
constexpr int32_t kUnsetDoa = INT32_MIN;  // a defeat without any reward
constexpr int32_t kSkillWithoutRewards = 0x1000002B;
constexpr int32_t kCounterKind = 90;
constexpr int32_t kReactionKind = 140;
constexpr int32_t kAlarmKind = 126;
constexpr int32_t kNoTpCostKind = 68;
constexpr int32_t kNoWearKind = 12;
constexpr int32_t kWearKind = 102;
constexpr int32_t kDarknessKind = 131;
constexpr int32_t kReactionLine = 153;
constexpr int32_t kAlarmLine = 288;
constexpr int32_t kEventTpOut = 34;
constexpr int32_t kEventTpLow = 33;
constexpr size_t kRememberedCells = 4;

// Float value number i (0, 1 or 2) of a passive record.
float value_of(const info::passiveinf_t& p, int32_t i) {
    // The three floats lie at bytes 32, 36 and 40. The reaction sort uses the user's side number
    // as this index, so each side has its own ordering value.
    return p.read_f32(32 + 4 * static_cast<size_t>(i));
}

// Only zero against nonzero counts: two units with different nonzero party flags are on the same
// side.
bool on_different_sides(const unit::unit_t& a, const unit::unit_t& b) {
    return (a.party_flags() == 0) != (b.party_flags() == 0);
}

// The unit must already be owned by a shared pointer, since the result shares that ownership
// instead of starting a new one.
std::shared_ptr<unit::unit_t> shared_unit(unit::unit_t& unit) {
    return std::static_pointer_cast<unit::unit_t>(unit.shared_from_this());
}

// The request shares ownership of both units, so it stays usable if one leaves the map before the
// queue is worked off. A null skill with message 0 is how react asks for the plain counter attack.
void queue_counter(system_t* system, unit::unit_t& actor, unit::unit_t& target, const info::skillinf_t* skill,
                   int32_t message) {
    if (system == nullptr) return;
    auto request = std::make_unique<counter_request_t>();
    request->actor = shared_unit(actor);
    request->target = shared_unit(target);
    request->skill = skill;
    request->message = message;
    system->counter_queue.push_back(std::move(request));
}

// Searches from the back because a unit can have several entries in one order; the newest is the
// one wanted. The answer points into the order's own list, and is null when the unit has no entry.
act::subject_t* latest_subject(act::action_t& order, int32_t id) {
    for (auto it = order.subjects.rbegin(); it != order.subjects.rend(); ++it)
        if (it->id == id) return &*it;
    return nullptr;
}

// Areas are half-open, so end - 1 is the last covered cell. With a covering x 2 to 4 (cells 2 and
// 3) and b beginning at 6, dx is 6 - 3 = 3. Overlapping areas give 0 and touching ones give 1.
int32_t chebyshev(const stratum::both_edge_t& a, const stratum::both_edge_t& b) {
    const int32_t dx = std::max({0, a.begin.x - (b.end.x - 1), b.begin.x - (a.end.x - 1)});
    const int32_t dz = std::max({0, a.begin.z - (b.end.z - 1), b.begin.z - (a.end.z - 1)});
    return std::max(dx, dz);
}

// Answers -1 when there is no system or floor; visibility_class reads -1 as standing in no room,
// so that value must not be matched as if it were a shared room.
int32_t room_of(const system_t* system, stratum::cell_t cell) {
    if (system == nullptr || system->floor == nullptr) return -1;
    return stratum::floor_cells_t{system->floor}.room_index_at(cell);
}

// The reaction skill of a kind-140 entry passes the AI's skill memory test.
bool memory_allows(unit::unit_t& target, const info::passiveinf_t& entry) {
    // Zero sets no condition, a positive id must be among the noticed ids, and a negative one must
    // be absent: -7 passes while 7 has not been noticed. A unit without an AI has noticed nothing,
    // so negative ids pass for it. With an AI, the noticed mark is set even when the test then
    // fails.
    const int32_t wanted = entry.parameter(1);
    if (wanted == 0) return true;
    std::shared_ptr<ai_t> ai =
        dynamic_cast<unit::npc_unit_t*>(&target) != nullptr ? target.get_ai() : nullptr;
    if (!ai) return wanted < 0;
    ai->noticed = true;
    return wanted > 0 ? ai->noticed_ids.count(wanted) != 0 : ai->noticed_ids.count(-wanted) == 0;
}

// Queues at most one reaction skill. The shared engine advances by one step while the shuffle
// draws from a copy taken beforehand, so the number of candidates does not shift the shared
// sequence.
void try_reaction_skills(skill_use_state_t& s, unit::unit_t& target) {
    Xorshift::xorshift_t<32>& generator = logic_engine(run_engine::reaction);
    Xorshift::xorshift_t<32> copy = generator;
    generator();
    // Side 0 is a player, and the others get 1 or 2 by bit 0x02 of their hostile flags. The number
    // picks both the chance column and the sort value.
    const unit::unit_t& user = *s.user;
    const int32_t side =
        (user.party_flags() & unit::kTypePlayer) != 0 ? 0 : 1 + ((user.hostile_flags() >> 1) & 1);

    std::vector<const info::passiveinf_t*> candidates;
    target.for_each_passive_effect(kReactionKind, chance_column_visitor_t{side, copy, candidates});
    if (logic_services().collect_reaction_candidates)
        logic_services().collect_reaction_candidates(target, candidates);
    // Shuffling before a stable sort puts entries of equal value in random order, while lower
    // values still come first. An unstable sort, or a shuffle afterwards, would lose one of the
    // two.
    Xorshift::shuffle_targets(candidates.begin(), candidates.end(), copy);
    std::stable_sort(candidates.begin(), candidates.end(), [side](const auto* a, const auto* b) {
        return value_of(*a, side) < value_of(*b, side);
    });

    // The first entry that can be queued ends the search; entries failing the memory test, naming
    // an unknown skill or having no fitting target bit fall through to the next.
    for (const info::passiveinf_t* entry : candidates) {
        if (!memory_allows(target, *entry)) continue;
        const int32_t skill_id = entry->parameter(0);
        const info::skillinf_t* skill = find_skillinf(&skill_id);
        if (skill == nullptr) continue;
        // The bit for opponents wins over the bit for the unit itself, but needs the user on the
        // other side. A skill with both bits, set off by a unit of the same side, is therefore
        // used on the reacting unit.
        if (bit(skill, 0x54, 5) && on_different_sides(user, target))
            queue_counter(s.system, target, *s.user, skill, kReactionLine);
        else if (bit(skill, 0x54, 4))
            queue_counter(s.system, target, target, skill, kReactionLine);
        else
            continue;
        // A nonzero third parameter makes the reaction cost the target its removable passives. The
        // ids from before the removal are compared with the current list to report the loss in the
        // running order.
        if (entry->parameter(2) != 0) {
            const unit::passive_change_t change = target.remove_removable_passives();
            if (change.changed)
                for (const auto& snapshot : s.snapshots)
                    if (snapshot->unit.get() == &target) {
                        report_target_outcome(*s.order, *snapshot, change.ids_before,
                                              target.passive_id_list(), {});
                        break;
                    }
        }
        return;
    }
}

// The alarm skills of one NPC by visibility class (the key): skill id to its largest
// distance, in table order.
skill_level_map_t alarm_table_of(const unit::unit_t& npc) {
    skill_level_map_t table;
    npc.for_each_passive_effect(kAlarmKind, skill_level_map_visitor_t{table});
    return table;
}

// Class 0 is an NPC within the player's sight range or in the same room, 1 an NPC outside both
// while the player stands in a room, and 2 the rest, including when there is no active player. A
// player in a corridor who sees the NPC still gives 0. Rooms are judged by the first cell of each
// area.
int32_t visibility_class(const system_t* system, const unit::unit_t& npc) {
    const auto player = system != nullptr ? system->get_active_player() : nullptr;
    if (player) {
        const unit::sight_t sight = player->sight();
        const bool in_sight = chebyshev(player->area(), npc.area()) <= sight.range;
        const int32_t player_room = room_of(system, player->area().begin);
        if (in_sight || (player_room != -1 && player_room == room_of(system, npc.area().begin))) return 0;
        if (player_room != -1) return 1;
    }
    return 2;
}

// Where a unit's hit points are stored as whole values for the costs.
struct gauges_t {
    // The player's gauges with their maxima, in the whole numbers that the consumption records
    // show.
    int32_t mp = 0, max_mp = 0, tp = 0, max_tp = 0, dp = 0, max_dp = 0;
};

// mp is capped at its maximum, and dp is kept as a float elsewhere, so the cast drops its
// fraction: 12.7 is shown and charged as 12.
gauges_t current_gauges() {
    gauges_t g;
    g.max_mp = unit::get_player_max_mp();
    g.mp = std::min(unit::get_player_mp_raw(), g.max_mp);
    g.max_tp = config_table_get_int(3, 1);
    g.tp = unit::get_player_tp_clamped();
    g.max_dp = static_cast<int32_t>(unit::get_player_max_dp());
    g.dp = static_cast<int32_t>(unit::get_player_dp());
    return g;
}

// Adds nothing unless the change crossed a threshold, so callers may pass equal values when no TP
// was charged.
void add_tp_events(act::show_consumed_t& shown, const unit::unit_t& unit, int32_t old_tp, int32_t new_tp) {
    const int32_t kind = tp_event_kind(old_tp, new_tp);
    if (kind == 0) return;
    for (const unit::event_entry_t& e : unit.event_entries(kind))
        shown.events.push_back({e.unit_id, e.zero, e.kind});
}

// Charges the party's TP; answers {old, new}.
std::pair<int32_t, int32_t> charge_tp(int32_t cost) {
    // The stored value is clamped to 0..max before the charge, but the difference is not: 5 less a
    // cost of 8 gives -3, which tp_event_kind counts as run out.
    const int32_t max = config_table_get_int(3, 1);
    const int32_t current = std::clamp(unit::get_player_tp(), 0, std::max(max, 0));
    const int32_t now = current - cost;
    unit::set_player_tp(now);
    return {current, now};
}

}  // namespace

// ---- small rules ----

int32_t tp_event_kind(int32_t old_tp, int32_t new_tp) {
    // Reports the crossing and not the level, so staying low does not repeat the event. From 25 to
    // 15 crosses 20 and is low, 15 to 12 crosses nothing, 5 to 0 is out, and 0 to 0 is nothing.
    // Running out is tested first, so 25 to 0 gives that event alone.
    if (old_tp > 0 && new_tp <= 0) return kEventTpOut;
    if ((old_tp > 10 && new_tp <= 10 && new_tp > 0) || (old_tp > 20 && new_tp <= 20 && new_tp > 10))
        return kEventTpLow;
    return 0;
}

// Answers how many of n items break. For n of 0 it returns before touching the engine; otherwise
// the engine moves one step however many draws the copy makes.
int32_t roll_break_count(int32_t n) {
    if (n == 0) return 0;
    Xorshift::xorshift_t<32>& generator = logic_engine(run_engine::breakage);
    Xorshift::xorshift_t<32> copy = generator;
    generator();
    const double p = config_table_get_double(210, 0.0);
    // A chance of 1 or more needs no draw, and the negated form also turns a value that is not a
    // number into no breakage.
    if (!(p >= 1.0 || (p > 0.0 && Xorshift::canonical_double(copy) < p))) return 0;
    if (n <= 1) return 1;
    // Config entries 211 to 213 weigh the counts 1 to 3, and weights of zero or less are left out.
    // If none remains, one item breaks.
    std::vector<std::pair<int32_t, int32_t>> weights;
    for (int32_t count = 1; count <= 3; ++count) {
        const int32_t w = config_table_get_int(210 + static_cast<uint32_t>(count), 0);
        if (w > 0) weights.emplace_back(count, w);
    }
    int64_t sum = 0;
    for (const auto& [count, w] : weights) sum += w;
    if (sum <= 0) return 1;
    // With weights 5, 3 and 2 the pick runs from 0 to 9. A pick of 6 is not below 5, becomes 1,
    // and is below 3, so the count is 2, then capped at n.
    int64_t pick = Xorshift::uniform_int<int64_t>(copy, 0, sum - 1);
    for (const auto& [count, w] : weights) {
        if (pick < w) return std::min(count, n);
        pick -= w;
    }
    return 1;
}

// ---- defeats ----

void on_unit_defeated(skill_use_state_t& s, unit::unit_t* defeater, unit::unit_t& defeated, int32_t reason) {
    // The rank mark, the reveal and the removal from the map happen on each call; what follows
    // runs once per unit and use. Erasing drops the map's share of the unit, so the caller must
    // hold another one for the reference to stay valid.
    if ((defeated.hostile_flags() & 0x02) != 0) s.rank_unit_removed = true;
    reveal_unit_to_action(*s.order, defeated);
    if (s.system != nullptr) s.system->units.erase(defeated.id);
    if (!s.reported_units.insert(defeated.id).second) return;
    if (auto* player = dynamic_cast<unit::player_unit_t*>(&defeated)) {
        record_player_defeat(defeater, *player, reason, nullptr);
    } else if (auto* valet = dynamic_cast<unit::valet_unit_t*>(&defeated)) {
        // Read before the leave is recorded, so the answer cannot depend on what that call does to
        // the valet's passives.
        const bool kept_dark = valet->has_passive_effect(kDarknessKind);
        record_companion_leave(*valet);
        if (kept_dark && s.system != nullptr) end_darkness_in_action(*s.system, *s.order);
    } else if (dynamic_cast<unit::enemy_unit_t*>(&defeated) != nullptr) {
        defeat_rewards_to_action(*s.order, defeater, defeated, s.display, reason, s.warp ? 1 : 0);
    }
}

namespace {

// The tests run in order of precedence: 6 for a fall with the unset value, then 5 for a use with a
// source record, a defeater carrying the data flag or the one special skill, then 2 when a unit is
// noted as the defeater and 0 otherwise. A null defeater is accepted.
int32_t dead_reason_of(const skill_use_state_t& s, const unit::unit_t* defeater, int32_t doa, bool by_unit) {
    if (doa == kUnsetDoa) return 6;
    if (s.use->source_record != nullptr ||
        (defeater != nullptr && defeater->data() != nullptr && (defeater->data()->raw[0x45] & 0x40) != 0) ||
        (s.skill != nullptr && s.skill->skill_id() == kSkillWithoutRewards))
        return 5;
    return by_unit ? 2 : 0;
}

}  // namespace

bool reaction_steps_t::report_defeat(skill_use_state_t& s, act::subject_t& subject, unit::unit_t* defeater,
                                     unit_snapshot_t& defeated) {
    // Zero means the unit is still standing, and false tells the caller that nothing was reported.
    // The reason is written into the subject first, then handed on to the defeat handling.
    const int32_t doa = subject.fell;
    if (doa == 0) return false;
    subject.death_reason = dead_reason_of(s, defeater, doa, defeated.defeated_by != nullptr);
    on_unit_defeated(s, defeater, *defeated.unit, subject.death_reason);
    return true;
}

// Reports falls by unit id, for the subject and for the units met along its push, with the user as
// the defeater.
void reaction_steps_t::report_after_pass_defeats(skill_use_state_t& s, act::subject_t& subject,
                                                 unit_snapshot_t&) {
    if (s.system == nullptr) return;
    // A record whose unit is still on the map and fell: its reason, then the defeat.
    auto report = [&](int32_t id, int32_t fell, auto&& set_reason) {
        if (fell == 0) return;
        // A unit reported earlier has already been erased from the map, so the lookup skips it and
        // its first reason stays as it was.
        const auto it = s.system->units.find(id);
        if (it == s.system->units.end() || !it->second) return;
        // This copy keeps the unit alive while on_unit_defeated erases the map's entry.
        const std::shared_ptr<unit::unit_t> unit = it->second;
        // Passing false rules out reason 2 here, leaving 0, 5 or 6.
        const int32_t reason = dead_reason_of(s, s.user.get(), fell, false);
        set_reason(reason);
        on_unit_defeated(s, s.user.get(), *unit, reason);
    };
    report(subject.id, subject.fell, [&](int32_t reason) { subject.death_reason = reason; });
    // The units the subject's push ran into, in chain order: the subject's own crash,
    // then each pile-up's crash into the next unit and the crash it suffered itself.
    auto report_crash = [&](act::crash_record_t* crash) {
        if (crash != nullptr)
            report(crash->id, crash->fell, [&](int32_t reason) { crash->defeat_kind = reason; });
    };
    report_crash(subject.pre_subject_t::crash.get());
    for (act::pileup_t* node = subject.next.get(); node != nullptr; node = node->next.get()) {
        // A pile-up node has a crash in each of two bases, so the qualified names choose which is
        // meant: first the hit on the next unit, then the one the node suffered.
        report_crash(node->pre_subject_t::crash.get());
        report_crash(node->crash_timing_t::crash.get());
    }
}

void reaction_steps_t::report_user_defeat(skill_use_state_t& s) {
    act::action_t& order = *s.order;
    // Zero means the user did not fall. With any other value user_snapshot must be set, because
    // the reason is read from it.
    if (order.user_dead_value == 0) return;
    unit::unit_t* defeater = s.user_defeater.get();
    order.user_dead_reason =
        dead_reason_of(s, defeater, order.user_dead_value, s.user_snapshot->defeated_by != nullptr);
    // The user's own entry shows the fall: it carries the reason too.
    if (act::subject_t* own = latest_subject(order, s.user->id); own != nullptr && own->fell != 0)
        own->death_reason = order.user_dead_reason;
    on_unit_defeated(s, defeater, *s.user, order.user_dead_reason);
}

// ---- reactions ----

void reaction_steps_t::react(skill_use_state_t& s, unit_snapshot_t& t) {
    unit::unit_t& target = *t.unit;
    const act::subject_t* subject = latest_subject(*s.order, target.id);
    // Where the hit step found it: a target moved by this use's compute never answers,
    // however its move was recorded.
    if (subject == nullptr || subject->area_before != target.area()) return;
    // The counter attack comes first and, once queued, rules out the reaction skills. A sum of 1
    // or more succeeds without a draw and a sum of 0 fails without one, so the reaction engine
    // moves only for real chances.
    if (target.has_passive_effect(kCounterKind)) {
        const double p = conditional_passive_sum(target, kCounterKind);
        if (p >= 1.0 || (p > 0.0 && logic_uniform(run_engine::reaction) < p)) {
            queue_counter(s.system, target, *s.user, nullptr, 0);
            return;
        }
    }
    // Reaction skills need actual damage and a unit with hostile bit 0x02; a hit for 0 sets off
    // none.
    if ((target.hostile_flags() & 0x02) != 0 && t.damage_total > 0.0 &&
        target.has_passive_effect(kReactionKind))
        try_reaction_skills(s, target);
}

void reaction_steps_t::alarm(skill_use_state_t& s, unit_snapshot_t& t) {
    system_t* system = s.system;
    if (system == nullptr) return;
    unit::unit_t& user = *s.user;
    const auto turn = static_cast<int32_t>(system->turn_number);
    // One alarm stands per turn. A new turn or an attack across sides replaces it, while a use
    // within one side leaves the current alarm in place: if unit 5 strikes an opponent in turn 12,
    // the record is turn 12, unit 5.
    if (system->alarm.turn != turn || on_different_sides(user, *t.unit)) system->alarm = {turn, user.id};
    const alarm_record_t current = system->alarm;
    // Copied: a queued counter changes nothing here, but a unit may leave the map.
    std::vector<std::shared_ptr<unit::unit_t>> units;
    for (const auto& [id, u] : system->units) units.push_back(u);
    for (const auto& u : units) {
        if (dynamic_cast<unit::npc_unit_t*>(u.get()) == nullptr) continue;
        // The user is marked as having answered its own alarm, so it does not react to it later.
        if (u.get() == &user) {
            const auto ai = u->get_ai();
            ai->alarm_turn = current.turn;
            ai->alarm_unit = current.unit_id;
            continue;
        }
        if (!unit::unit_is_alive(*u) || !u->has_passive_effect(kAlarmKind)) continue;
        const skill_level_map_t table = alarm_table_of(*u);
        // No entry for the current visibility class leaves the candidates empty, and the NPC does
        // nothing.
        const auto of_class = table.find(visibility_class(system, *u));
        const int32_t distance = chebyshev(user.area(), u->area());
        std::vector<const info::skillinf_t*> candidates;
        if (of_class != table.end())
            for (const auto& [id, reach] : of_class->second) {
                // Reach is measured to the user and not to the unit that was hit: a reach of 4
                // fails at distance 5 and a reach of 5 passes.
                if (reach < distance) continue;
                const info::skillinf_t* skill = find_skillinf_by_value(id);
                // An empty service sets no restriction.
                const auto& allowed = turn_services().skill_allowed_by_passives;
                if (skill == nullptr || (allowed && !allowed(*u, *skill))) continue;
                candidates.push_back(skill);
            }
        // The stored turn and unit id limit an NPC to one answer per alarm. An NPC without
        // candidates is not marked, so it can still answer the same alarm on a later call, for
        // instance after the user has come closer.
        const auto ai = u->get_ai();
        if (candidates.empty() || (ai->alarm_turn == current.turn && ai->alarm_unit == current.unit_id))
            continue;
        ai->alarm_turn = current.turn;
        ai->alarm_unit = current.unit_id;
        // The draw comes from the NPC's own engine and after the tests above, so units that do not
        // answer keep their sequence. The list is known not to be empty, which makes the remainder
        // a valid index.
        const uint64_t draw = [&] {
            ai->engine_a();
            return ai->engine_a.x;
        }();
        queue_counter(system, *u, *u, candidates[draw % candidates.size()], kAlarmLine);
    }
}

// The target must have an AI, since its memory is used without a test.
void reaction_steps_t::remember_cells(skill_use_state_t& s, unit_snapshot_t& t) {
    const auto ai = t.unit->get_ai();
    cell_memory_t& memory = ai->pending_cells;
    if (memory.empty()) {
        memory.assign(s.hidden_user_cells.begin(), s.hidden_user_cells.end());
    } else {
        // A cell seen again moves to the back, so the oldest sighting is dropped first. Memory 1,
        // 2, 3, 4 with new cells 2 and 9 becomes 1, 3, 4, 2, 9 and is cut to 3, 4, 2, 9.
        for (const int32_t cell : s.hidden_user_cells) {
            memory.erase(std::remove(memory.begin(), memory.end(), cell), memory.end());
            memory.push_back(cell);
        }
    }
    while (memory.size() > kRememberedCells) memory.pop_front();
}

// ---- the weapon ----

int32_t reaction_steps_t::wear_check(skill_use_state_t& s) {
    // Wear needs a living player using a weapon skill directly: a carried item, a source id, the
    // protecting passive or a missing display bit each end the check with 0.
    const unit::unit_t& user = *s.user_snapshot->unit;
    if ((user.party_flags() & unit::kTypePlayer) == 0 || s.use->carries_item() || s.use->source_id != 0 ||
        !unit::unit_is_alive(user) || user.has_passive_effect(kNoWearKind) || !bit(s.display, 0x53, 1))
        return 0;
    const int32_t index = data::items_list().find_equipped_weapon(user.data_id());
    // The serial advances before the service is asked, even when none is installed and the answer
    // is 0.
    ++logic_serial;
    if (!logic_services().weapon_wear || !logic_services().weapon_wear(index)) return 0;
    // Targets that deflected nothing are passed over, and the first one whose passive succeeds
    // settles the answer. A value of 1 or more needs no draw from the wear engine.
    for (const unit_snapshot_t* t : s.targets) {
        if (t->deflected == 0) continue;
        const bool worn = t->unit->for_each_passive_effect(kWearKind, [](const info::passiveinf_t& p) {
            const float v = p.value();
            return v >= 1.0f || (v > 0.0f && logic_uniform(run_engine::wear) < v);
        });
        if (worn) return 1;
    }
    return 0;
}

// ---- follow-ups ----

namespace {

// The cells from the user toward a one-cell focus on its row, column or diagonal,
// one step at a time, short of the focus.
std::vector<stratum::cell_t> straight_path(stratum::cell_t from, stratum::cell_t to) {
    // The two cells must satisfy on_line, otherwise the diagonal steps would miss the focus. From
    // (2,2) to (5,5) n is 3, giving (3,3) and (4,4); neighbouring cells give an empty path.
    const int32_t dx = to.x - from.x, dz = to.z - from.z;
    const int32_t n = std::max(std::abs(dx), std::abs(dz));
    const stratum::cell_t step{(dx > 0) - (dx < 0), (dz > 0) - (dz < 0)};
    std::vector<stratum::cell_t> cells;
    for (int32_t k = 1; k < n; ++k) cells.push_back({from.x + k * step.x, from.z + k * step.z});
    return cells;
}

// Every cell met walking from the user's world position toward each path cell in
// steps of a twentieth of a cell (0.25 world units).
std::vector<stratum::cell_t> walked_path(const stratum::both_edge_t& user,
                                         const std::vector<stratum::cell_t>& toward) {
    constexpr float kStep = 0.25f;
    const stratum::world3_t start = stratum::grid_area_center_world(user);
    // Cells repeat here, because many samples fall into the same one; show_path removes the
    // repeats.
    std::vector<stratum::cell_t> cells;
    for (const stratum::cell_t target : toward) {
        const stratum::world3_t end = stratum::cell_to_world3(target);
        const float dx = end.x - start.x, dz = end.z - start.z;
        const float length = stratum::vector_length(dx, dz);
        // A path cell at the start point has no direction, and dividing by its length must be
        // avoided, so it is left out altogether.
        if (!(length > 0.0f)) continue;
        // A distance of 5 world units gives 20 samples, the tenth at t = 0.5. Rounding down can
        // stop short of the end, so the cell itself is added after the loop.
        const auto steps = static_cast<int32_t>(std::floor(length / kStep));
        for (int32_t i = 1; i <= steps; ++i) {
            const float t = kStep * static_cast<float>(i) / length;
            const float x = start.x + dx * t, z = start.z + dz * t;
            cells.push_back(
                stratum::float2_to_cell({stratum::world_to_grid_axis(x, stratum::grid_width, false),
                                         stratum::world_to_grid_axis(z, stratum::grid_height, true)}));
        }
        cells.push_back(target);
    }
    return cells;
}

bool on_line(stratum::cell_t a, stratum::cell_t b) {
    const int32_t dx = std::abs(b.x - a.x), dz = std::abs(b.z - a.z);
    return dx == 0 || dz == 0 || dx == dz;
}

// The path of a shot, its hidden traps revealed, shown as a footer of the use.
void show_path(skill_use_state_t& s) {
    act::action_t& order = *s.order;
    if (!bit(s.display, 0x56, 4) || order.focus_cells.empty()) return;
    // A thrown floor item shows its path only when it reached somebody with hit mode 2.
    if (type_of(s.skill) == kItemUseType && !s.use->floor_item.expired() &&
        (order.subjects.empty() || s.hit_mode != 2))
        return;
    const unit::unit_t& user = *s.user;
    const stratum::both_edge_t& focus = order.focus_area;
    std::vector<stratum::cell_t> path = order.focus_cells;
    // Adjacent shots and other display types keep the order's focus cells as their path.
    if (!stratum::areas_adjacent(user.area(), focus) && type_of(s.display) == 2 && bit(s.display, 0x22, 6)) {
        const bool one_cell_focus = stratum::is_single_cell(focus);
        // The exact cell walk needs a one-cell user and a single focus cell in line; wider or
        // skewed shots are sampled instead.
        if (user.size == 1 && path.size() == 1 && one_cell_focus && path.front() == focus.begin &&
            on_line(user.area().begin, focus.begin))
            path = straight_path(user.area().begin, focus.begin);
        else
            path = walked_path(user.area(), path);
    }
    // Focus cells and repeats are dropped while the order of flight is kept, which matters for the
    // trap that is marked as first.
    std::vector<stratum::cell_t> kept;
    for (const stratum::cell_t cell : path) {
        const bool in_focus = cell.x >= focus.begin.x && cell.x < focus.end.x && cell.z >= focus.begin.z &&
                              cell.z < focus.end.z;
        if (!in_focus && std::find(kept.begin(), kept.end(), cell) == kept.end()) kept.push_back(cell);
    }
    if (s.system != nullptr && s.system->lower_index != nullptr) {
        bool first = true;
        for (const stratum::cell_t cell : kept)
            for (const auto& object :
                 s.system->lower_index->objects_at_cell(stratum::cell_to_grid_no(cell))) {
                auto* trap = dynamic_cast<unit::ltrap_t*>(object.get());
                if (trap == nullptr || trap->ext == 0) continue;
                // Clearing the mark before recording makes a trap appear once; later shots over
                // the same cell skip it.
                trap->ext = 0;
                auto& ignite = order.add<act::ignite_actor_t>();
                ignite.object_id = trap->id;
                ignite.shown = true;
                ignite.first = first;
                first = false;
            }
    }
    // The path is moved out last, since the trap search still reads it.
    add_footer_so(order, 0, {}).path = std::move(kept);
}

}  // namespace

void reaction_steps_t::player_followups(skill_use_state_t& s) {
    show_path(s);
    // Identification of the item used.
    if (s.use->item_id == 0) return;
    const bool item_use = type_of(s.skill) == kItemUseType;
    // A committed skill that is not an item use identifies its item even when it reached nobody,
    // but a thrown item must have reached somebody.
    if (!((s.committed && !item_use) || !s.order->subjects.empty())) return;
    auto identify = [&](unit::litem_t& item) {
        // Skipping identified items prevents a second record when the used item is met again in
        // the floor search below.
        if (item.item.is_identified()) return;
        item.item.set_identified(true);
        auto& so = s.order->add<act::identify_so>();
        so.object_id = item.id;
        const counted_string_t name = item.display_name();
        so.name = name.c_str() != nullptr ? name.c_str() : "";
    };
    if (const auto item = s.use->floor_item.lock()) identify(*item);
    const int32_t id = s.use->item_id;
    // State 2 counts as known. Without the hook the kind is taken as unknown, so the
    // identification goes ahead.
    const bool known =
        data::item_hooks::identification_state && data::item_hooks::identification_state(id) == 2;
    if (known || find_unitinf(id) == nullptr) return;
    data::identify_item_id(id);
    // The kind is known from now on: so is every item of it lying on the floor.
    if (s.system == nullptr || s.system->lower_index == nullptr) return;
    s.system->lower_index->reindex();
    for (const auto& entry : s.system->lower_index->entries)
        if (auto* item = dynamic_cast<unit::litem_t*>(entry.object.get());
            item != nullptr && item->item.id == id)
            identify(*item);
}

void reaction_steps_t::item_line_and_throw(skill_use_state_t& s) {
    // The local shared pointer keeps the item alive through the index removals below.
    const std::shared_ptr<unit::litem_t> item = s.use->floor_item.lock();
    if (!item) return;
    if (s.item_line_text != 0)
        if (auto message = plain_text(s.item_line_text)) {
            message->fill_text(kMessageStr, item->display_name(), nullptr);
            message->fill(kMessageNumber, std::to_string(item->item.stack).c_str(), nullptr);
            unit::append_unit_name(*message, *s.user);
            add_show_log(*s.order, narrow_text(*message), 0);
        }
    if (type_of(s.skill) != kItemUseType) return;

    act::thrown_item_t flight;
    flight.object_id = item->id;
    flight.charged = s.user->has_passive_effect(128);
    // The flight starts where the user stands after the use, not where the use began.
    const stratum::float2_t a = stratum::grid_area_center(s.order->user.area_after);
    const stratum::float2_t b = stratum::grid_area_center(s.order->focus_area);
    // Centres are rounded to whole cells; under the default rounding mode halves go to the even
    // number, so both 3.5 and 4.5 become 4.
    flight.from =
        stratum::cell_t{static_cast<int32_t>(std::nearbyint(a.x)), static_cast<int32_t>(std::nearbyint(a.z))};
    flight.to =
        stratum::cell_t{static_cast<int32_t>(std::nearbyint(b.x)), static_cast<int32_t>(std::nearbyint(b.z))};
    // Measured to the focus, before a landing cell can replace the end of the flight. The rate
    // further down uses the final end instead.
    flight.distance = std::hypot(static_cast<double>(flight.to.x - flight.from.x),
                                 static_cast<double>(flight.to.z - flight.from.z));
    flight.arc = s.skill->read_f32(0x34);
    flight.speed = s.skill->read_f32(0x38);

    bool landed = false, broken = false;
    const bool missed = s.order->subjects.empty() || s.hit_mode == 1;
    if (missed && s.system != nullptr) {
        const auto placeable = [&](stratum::cell_t c) {
            return s.system->can_place_rect(stratum::one_cell_area(c), item->data());
        };
        std::optional<stratum::cell_t> landing;
        // The focus cell is tried first, unless the item already lies there, then a free cell near
        // it, and last the thrower's own cell.
        if (flight.to != item->cell() && placeable(flight.to))
            landing = flight.to;
        else if (logic_services().find_placeable_cell_near)
            landing = logic_services().find_placeable_cell_near(flight.to, s.user->dir(), item->data());
        if (!landing && placeable(flight.from)) landing = flight.from;
        if (landing) {
            const int32_t kind = item->data() != nullptr ? item->data()->kind() : 0;
            const bool breakable = item->data() != nullptr && item->data()->item_class() == 0x21000061 &&
                                   kind >= 6 && kind <= 10;
            // The roll is made only for breakable kinds with a place to land, so other throws do
            // not advance the breakage engine.
            if (breakable && roll_break_count(1) == 1) {
                broken = true;
            } else {
                landed = true;
                flight.to = *landing;
            }
        }
    }
    // The guard keeps the divisor above zero. A span of 3 cells against a value of 6 gives a rate
    // of 0.5, and longer spans are capped at 1.
    if (s.skill->read_f32(0x34) > 0.01f && s.skill->read_i32(0x20) > 0) {
        const int32_t span =
            std::max(std::abs(flight.to.x - flight.from.x), std::abs(flight.to.z - flight.from.z));
        flight.rate = std::min(1.0, static_cast<double>(span) / s.skill->read_i32(0x20));
    }
    if (landed) {
        flight.mode = 1;
        unit::lower_index_t* index = s.system != nullptr ? s.system->lower_index : nullptr;
        // The item leaves the index under its old cell, and is added again once its coordinates
        // have changed.
        if (index != nullptr) index->remove_object(item->id);
        item->x = flight.to.x;
        item->z = flight.to.z;
        if (index != nullptr) index->add(item);
    } else {
        // Mode 3 is broken, 2 reached a target and 1 missed. A miss that found no landing cell
        // ends here too, and the item leaves the floor.
        flight.mode = broken ? 3 : (missed ? 1 : 2);
        if (broken)
            if (auto message = plain_text(303)) {
                message->fill_text(kMessageStr, item->display_name(), nullptr);
                flight.log_line = narrow_text(*message);
            }
        if (s.system != nullptr && s.system->lower_index != nullptr)
            s.system->lower_index->remove_object(item->id);
    }
    s.order->add<act::thrown_item_so>().flight = std::move(flight);
}

void reaction_steps_t::charge_costs(skill_use_state_t& s) {
    act::action_t& order = *s.order;
    // With the display bit set, costs wait until the use state reaches 2; without it they are
    // charged in any state.
    if (!(order.use_state >= 2 || !bit(s.display, 0x56, 6))) return;
    // Both order flags 0x01 and 0x04 must be set to waive the costs; one alone does not.
    if ((s.order_flags & 0x05) == 0x05) return;
    const info::skillinf_t* A = s.skill;
    unit::unit_t& user = *s.user;
    // Read as a signed byte, so 0xFF is -1 and counts as no cost.
    const auto tp_cost = static_cast<int8_t>(A->raw[5]);

    // A companion's skill draws on the same TP as the player's, and it is the active player's
    // passive that waives it. Its mp and dp costs are not charged.
    if (s.user_is_companion) {
        const auto player = s.system != nullptr ? s.system->get_active_player() : nullptr;
        if (tp_cost > 0 && !(player && player->has_passive_effect(kNoTpCostKind))) {
            const auto [old_tp, new_tp] = charge_tp(tp_cost);
            auto& shown = order.add<act::show_consumed_t>();
            const gauges_t g = current_gauges();
            shown = {};
            shown.unit_id = user.id;
            shown.mp = g.mp, shown.max_mp = g.max_mp, shown.dp = g.dp, shown.max_dp = g.max_dp;
            shown.tp = new_tp, shown.max_tp = g.max_tp;
            add_tp_events(shown, user, old_tp, new_tp);
        }
    }
    // Stands before the player-only return, so that companions leave their warp marks as well.
    if (bit(A, 0x54, 5) && bit(A, 0x51, 3)) {
        const auto cell = static_cast<uint32_t>(stratum::cell_to_grid_no(user.area().begin));
        if (s.user_is_player)
            record_player_warp_mark(data::get_dung2_record(), cell, user.dir());
        else if (s.user_is_companion)
            record_valet_warp_mark(data::get_dung2_record(), user.race_id(), cell, user.dir());
    }
    if (!s.user_is_player) return;

    const uint32_t options = unit::battle_option_word(s.system);
    int32_t mp_cost = static_cast<int8_t>(A->raw[4]);
    // A cost of 127 means all current mp, but at least 1: with 40 mp it is 40, and with none it is
    // 1.
    if (mp_cost == 127) mp_cost = std::max(1, unit::get_player_mp());
    const bool mp = mp_cost > 0 && (options & kOptionNoMpCost) == 0;
    const bool tp = tp_cost > 0 && (options & kOptionNoTpCost) == 0;
    const int32_t dp_cost = A->read_i16(6);
    const bool dp = dp_cost > 0 && !bit(A, 0x50, 5);
    // No consumption record is added when the skill costs nothing.
    if (!(mp || tp || dp)) return;
    gauges_t g = current_gauges();
    if (mp) {
        g.mp = g.mp - mp_cost;
        unit::set_player_mp(g.mp);
    }
    if (dp) {
        // dp is written back as a whole number, so 12.7 with a cost of 5 becomes 7.
        g.dp = std::clamp(g.dp - dp_cost, 0, std::max(g.max_dp, 0));
        unit::set_player_dp(static_cast<float>(g.dp));
    }
    // With the waiving passive both values stay equal: the record is still shown, but it carries
    // no TP event.
    int32_t old_tp = g.tp, new_tp = g.tp;
    if (tp && !user.has_passive_effect(kNoTpCostKind)) {
        std::tie(old_tp, new_tp) = charge_tp(tp_cost);
        g.tp = new_tp;
    }
    auto& shown = order.add<act::show_consumed_t>();
    shown.unit_id = user.id;
    shown.mp = g.mp, shown.max_mp = g.max_mp, shown.tp = g.tp, shown.max_tp = g.max_tp;
    shown.dp = g.dp, shown.max_dp = g.max_dp;
    add_tp_events(shown, user, old_tp, new_tp);
}

void reaction_steps_t::consume_item(skill_use_state_t& s) {
    skill_use_t& use = *s.use;
    if (use.item_id == 0) return;
    // INT32_MIN marks an item that does not come from the bag; any other index selects the bag
    // branch.
    if (use.bag_index != INT32_MIN) {
        data::item_list_t& list = data::items_list();
        const int32_t n = list.size();
        auto usable = [&](int32_t i) {
            const data::item_t* item = list.at(i);
            // An entry with both bits of 0x21 set and an owner is not to be used up; either bit
            // alone does not protect it.
            return item != nullptr && item->id == use.item_id &&
                   !((item->flags & 0x21u) == 0x21u && item->owner != 0);
        };
        // The index is only a starting point, since the list may have shifted. With index 5 and
        // the sole match at 3, the first loop finds nothing and the second finds 3. When neither
        // does, nothing is consumed.
        int32_t found = -1;
        for (int32_t i = std::max(use.bag_index, 0); i < n && found < 0; ++i)
            if (usable(i)) found = i;
        for (int32_t i = 0; i < n && found < 0; ++i)
            if (usable(i)) found = i;
        if (found >= 0) list.use_one(found, false);
        return;
    }
    const std::shared_ptr<unit::litem_t> item = use.floor_item.lock();
    // Thrown items have been dealt with in item_line_and_throw, and must not be used up a second
    // time.
    if (!item || type_of(s.skill) == kItemUseType) return;
    // A stack of 3 becomes 2 and stays on the floor; the last one is taken out of the index and
    // shown as discarded.
    if (item->item.stack > 1) {
        --item->item.stack;
        return;
    }
    if (s.system != nullptr && s.system->lower_index != nullptr)
        s.system->lower_index->remove_object(item->id);
    add_discard_object(*s.order, 2, item);
}

void reaction_steps_t::warp_bookkeeping(skill_use_state_t& s) {
    if (!s.warp) return;
    // Counts for any user, while the marks below concern NPCs alone.
    s.warp->record_use();
    if (dynamic_cast<unit::npc_unit_t*>(s.user.get()) == nullptr) return;
    const auto partner = s.warp->partner_unit();
    if (!partner) return;
    const data::dung2_record_t& marks = data::get_dung2_record();
    // The NPC stores the present counter of its partner's mark, the player's or the valet's, so a
    // later comparison can tell whether a newer mark was made.
    const auto ai = s.user->get_ai();
    if ((partner->party_flags() & unit::kTypePlayer) != 0)
        ai->player_warp_mark = player_warp_mark(marks).counter;
    else if ((partner->party_flags() & unit::kTypeValet) != 0)
        ai->valet_warp_mark = valet_warp_counter(marks);
}

// Replaces whatever steps were installed before, so it has to run before the first use that should
// have reactions and costs.
void install_reaction_steps() {
    install_skill_use_steps(std::make_unique<reaction_steps_t>());
}

}  // namespace quenlow::battle::logic
