// The further condition actions: inflict, greed, bad condition, hug condition,
// refresh, balloon and copy.
#include "battle/logic/condition_actions.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "battle/base/system.h"
#include "battle/logic/conditions.h"
#include "battle/logic/outcome_reporters.h"
#include "battle/logic/skill_use.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/texts.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_names.h"
#include "data/items.h"
#include "data/passives.h"
#include "data/record_types.h"
#include "olib/xorshift.h"

namespace quenlow::battle::logic {

namespace {

constexpr int32_t kTextBadCondition = 268;
constexpr int32_t kTextBadConditions = 269;
constexpr int32_t kConditionNameKind = 6;

// What every per-target step of these actions asks first.
bool entry_tests(const act::subject_t& subject, const unit_snapshot_t& target) {
    // A hit level below 2 counts as not hit for these actions.
    return subject.hit_level >= 2 && unit::unit_is_alive(*target.unit) && !has_inert_flag(*target.unit);
}
bool has_source(const skill_use_t* use) {
    return use != nullptr && use->source_record != nullptr;
}
// The record allows copying it to a unit of the same group or of the other one.
bool copyable(const info::conditioninf_t& c, bool same) {
    return (c.flags51() & (same ? 0x20 : 0x40)) != 0;
}
bool refreshable(const unit::unit_t& u, const info::skillinf_t& record) {
    const int32_t id = record.read_i32(32);
    // A named passive only has to be held. With no id, at least one held passive must have bit 0
    // set at offset 44.
    if (id != kUnsetValue) return u.has_passive(id);
    const unit::passive_list_t* list = u.passive_list();
    if (list == nullptr) return false;
    return std::any_of(list->begin(), list->end(), [](const auto& e) {
        return e.second.record != nullptr && (e.second.record->read_u32(44) & 1u) != 0;
    });
}

// The conditions (first parameter) and grades (second) of the unit's passives of a
// kind, once per holding, in order; ids without a record are left out.
std::vector<std::pair<const info::conditioninf_t*, int32_t>> passive_gifts(const unit::unit_t& u,
                                                                           int32_t kind) {
    // The gifts are gathered before anything is given, so the callers loop over a list of their
    // own and not over passives that giving a condition may change.
    std::vector<std::pair<const info::conditioninf_t*, int32_t>> gifts;
    u.for_each_passive_effect(kind, [&](const info::passiveinf_t& p) {
        if (const info::conditioninf_t* c = condition_record(p.parameter(0)))
            gifts.emplace_back(c, p.parameter(1));
        return false;
    });
    return gifts;
}

}  // namespace

// ---- inflict_t ----

void inflict_t::copy_params(const info::passiveinf_t& p) {
    for (size_t i = 0; i < 4; ++i) passive_params[i] = p.parameter(static_cast<int>(i));
    // Slots 4 to 6 keep the raw bits of three floats at 32, 36 and 40, one per side; roll_chance
    // turns them back into floats.
    for (size_t i = 0; i < 3; ++i) passive_params[4 + i] = p.read_i32(32 + 4 * i);
}

// Uses whatever copy_params stored last, so copy_params must run for a passive before its roll.
// The side code has to be 0 to 2: side 1 reads slot 5, which came from offset 36.
int32_t inflict_t::roll_chance(const unit_snapshot_t& target, const info::conditioninf_t&) {
    const auto side = static_cast<size_t>(target.unit->side_code());
    const double p = std::bit_cast<float>(passive_params[4 + side]);
    if (p >= 100.0) return 1;
    if (p >= 1.0) return 0;
    // Written as a negation so that NaN, which fails every comparison, ends as a miss here.
    if (!(p > 0)) return -1;
    return p > logic_uniform(condition_engine(*target.unit)) ? 0 : -1;
}

bool inflict_t::compute(act::subject_t& subject, unit_snapshot_t& target) {
    if (!entry_tests(subject, target) || has_source(use)) return false;
    std::map<const info::passiveinf_t*, int32_t> entries;
    const data::item_t* item = use != nullptr ? use->item.get() : nullptr;
    // With a lead record and an item of kind 6 or 7, the item's passives replace the user's; the
    // two sets are not merged.
    if (lead_record != nullptr && item != nullptr && (item->kind() == 6 || item->kind() == 7)) {
        for (const auto& [p, count] : data::passive_map_collect_effects(2, item->record_passives()))
            entries.emplace(p, static_cast<int32_t>(count));
    } else {
        entries = user->unit->passive_effects_of(2);
    }
    bool result = false;
    for (const auto& [p, count] : entries) {
        // Must precede condition_lands, or the roll would use the chances of the previous passive.
        copy_params(*p);
        const info::conditioninf_t* c = condition_record(p->parameter(0));
        if (!condition_applicable(target, c, user->unit.get())) continue;
        // Inflicted conditions are never turned back: the target keeps them off.
        if (has_counterpart(*c) && reflection_of(target) != 0) continue;
        // Each holding is one more try, and the first success ends them. With a count of 3, a miss
        // followed by a condition that is given leaves the third try unused.
        for (int32_t attempt = 0; attempt < count; ++attempt) {
            if (condition_lands(target, *c, false) &&
                give_condition_quiet(subject, target, *c, kUnsetValue, p->parameter(1), true).given) {
                result = true;
                break;
            }
        }
    }
    // Offset 32 only decides whether the target is marked as changed; the result is returned
    // either way.
    if (result && record->read_i32(32) != 0) target.condition_changed = 1;
    return result;
}

// Here the user is giver and recipient at once: its passives of kind 62 are tried on itself before
// the targets are computed. The answer is true even when nothing lands.
bool inflict_t::before_compute(const target_list_t&) {
    unit::unit_t& u = *user->unit;
    if (!u.has_passive_effect(62)) return true;
    for (const auto& [p, count] : u.passive_effects_of(62)) {
        const info::conditioninf_t* c = condition_record(p->parameter(0));
        if (!condition_applicable(*user, c, &u)) continue;
        copy_params(*p);
        if (!condition_lands(*user, *c, false)) continue;
        if (give_condition_quiet(subject_of(u), *user, *c, kUnsetValue, 0, false).given)
            user->condition_changed = 1;
    }
    return true;
}

// ---- greed_t ----

bool greed_t::compute(act::subject_t& subject, unit_snapshot_t& target) {
    if (!entry_tests(subject, target) || has_source(use)) return false;
    if (!target.unit->has_passive_effect(78)) return false;
    std::vector<const info::conditioninf_t*> list;
    // Up to three conditions are candidates. Ids without a record drop out before the shuffle, so
    // they can't take a place in the order.
    for (size_t at : {36u, 40u, 44u})
        if (const info::conditioninf_t* c = condition_record(record->read_i32(at))) list.push_back(c);
    auto& engine = logic_engine(run_engine::duration);
    Xorshift::shuffle_targets(list.begin(), list.end(), engine);
    const int32_t turns = record->read_i32(32);
    // There is no chance roll: the first condition accepted in shuffled order wins. If C, A, B
    // comes up and C is refused, A is given and B is never tried.
    for (const info::conditioninf_t* c : list) {
        if (give_condition_quiet(subject, target, *c, turns, 0, true).given) {
            target.condition_changed = 1;
            return true;
        }
    }
    return false;
}

// ---- bad_condition_t ----

void bad_condition_t::after_compute(const target_list_t& targets, int32_t) {
    const auto react = [&](unit_snapshot_t& snapshot) {
        unit::unit_t& u = *snapshot.unit;
        // Reacts only when the snapshot recorded a bad condition and the unit holds a passive of
        // kind 114, so untouched units pass through unchanged.
        if (snapshot.bad_condition_id == 0 || !u.has_passive_effect(114)) return;
        act::subject_t& subject = subject_of(u);
        std::string line;
        // The wording follows the number of bad conditions, singular for one or fewer, but the
        // name filled in is that of the single recorded id.
        if (auto m = plain_text(snapshot.bad_condition_count <= 1 ? kTextBadCondition : kTextBadConditions)) {
            unit::append_unit_name(*m, u);
            m->fill_text(kConditionNameKind, group1_name(snapshot.bad_condition_id), nullptr);
            line = narrow_text(*m);
        }
        bool given = false;
        for (const auto& [c, grade] : passive_gifts(u, 114)) {
            // The line goes with each attempt until one succeeds, and later gifts get an empty
            // string. The text is thus tied to the first condition given, even if earlier ones
            // were refused.
            if (give_condition(subject, snapshot, *c, grade, kUnsetValue, 0, true,
                               given ? std::string() : line, {})
                    .given)
                given = true;
        }
        if (given && order != nullptr) {
            // The mark is cleared because the change is emitted right here; without an order it
            // stays as it was.
            snapshot.condition_changed = 0;
            emit_actor_condition(*order, u, 0);
        }
    };
    react(*user);
    for (size_t i = 0; i < targets.size(); ++i) react(*targets[i]);
}

// ---- hug_condition_t ----

void hug_condition_t::after_compute(const target_list_t&, int32_t) {
    unit::unit_t& u = *user->unit;
    // Needs both a hug started in this use and a passive of kind 120 on the user; the targets play
    // no part.
    if (user->started_hug == 0 || !u.has_passive_effect(120)) return;
    act::subject_t& subject = subject_of(u);
    bool given = false;
    for (const auto& [c, grade] : passive_gifts(u, 120)) {
        if (!give_condition(subject, *user, *c, grade, kUnsetValue, 0, true, {}, {}).given) continue;
        // A user that was not hit has level 0 and is raised to 2 once a condition is given. Any
        // other level is kept.
        if (subject.hit_level == 0) subject.hit_level = 2;
        given = true;
    }
    if (given && order != nullptr) {
        user->condition_changed = 0;
        emit_actor_condition(*order, u, 0);
    }
}

// ---- refresh_t ----

bool refresh_t::refreshable(const unit::unit_t& u) const {
    return logic::refreshable(u, *record);
}

// With show false, the change is only marked on the snapshot; with show true, it is emitted at
// once and the mark is cleared. compute uses the first way, after_compute the second.
void refresh_t::refresh_unit(unit_snapshot_t& target, bool show) {
    unit::unit_t& u = *target.unit;
    const int32_t id = record->read_i32(32);
    const unit::passive_change_t change =
        id != kUnsetValue ? u.remove_passive(id) : u.remove_removable_passives();
    // When nothing was removed, neither the mark nor a report is made.
    if (!change.changed) return;
    target.condition_changed = 1;
    if (order == nullptr) return;
    // The ids from before the removal are passed beside the current ones, so this has to come
    // after the passives are gone.
    apply_unit_outcome_to_orders(*order, u, change.ids_before, u.passive_id_list(), {}, 0, 0);
    if (show) {
        target.condition_changed = 0;
        emit_actor_condition(*order, u, 0);
    }
}

bool refresh_t::compute(act::subject_t& subject, unit_snapshot_t& target) {
    // Records with either group flag are left to after_compute, which goes through the battle's
    // units once; working here as well would refresh per target.
    if (record->read_i32(36) != 0 || record->read_i32(40) != 0) return false;
    if (!entry_tests(subject, target)) return false;
    refresh_unit(target, false);
    return true;
}

void refresh_t::after_compute(const target_list_t&, int32_t) {
    const bool own = record->read_i32(36) != 0;
    const bool other = record->read_i32(40) != 0;
    if ((!own && !other) || system == nullptr) return;
    // A copy: reporting an outcome may change the map.
    std::vector<std::shared_ptr<unit::unit_t>> units;
    for (const auto& [id, u] : system->units)
        if (u) units.push_back(u);
    for (const std::shared_ptr<unit::unit_t>& u : units) {
        // Filtering comes before target_snapshot_of, so a snapshot is requested only for units
        // that have something to remove.
        if (!unit::unit_is_alive(*u) || has_inert_flag(*u) || !refreshable(*u)) continue;
        // With both flags set, every group passes and same_group isn't asked. With only own set,
        // units of the user's group pass and the others are skipped.
        if (!(own && other) && !(same_group(*user->unit, *u) ? own : other)) continue;
        refresh_unit(target_snapshot_of(u), true);
    }
}

// ---- balloon_t ----

bool balloon_t::compute(act::subject_t&, unit_snapshot_t& target) {
    // Without an order there is nothing to emit, yet the action still counts as done.
    if (order == nullptr) return true;
    target.condition_changed = 0;
    emit_actor_condition(*order, *target.unit, 0);
    // Offset 32 extends the display to the user, whose mark is cleared in the same way.
    if (record->read_i32(32) != 0) {
        user->condition_changed = 0;
        emit_actor_condition(*order, *user->unit, 0);
    }
    return true;
}

// ---- copy_conditions_t ----

bool copy_conditions_t::compute(act::subject_t& subject, unit_snapshot_t& target) {
    if (!entry_tests(subject, target) || has_source(use) || target.unit == user->unit) return false;
    unit::unit_t& t = *target.unit;
    const bool same = same_group(*user->unit, t);
    // Taken before the target's list is written, because report_condition_given is handed the ids
    // held before the copy.
    const condition_ids_t before = t.passive_id_list();
    const unit::passive_list_t* from = user->unit->passive_list();
    unit::passive_list_t* to = t.passive_list_for_write();
    std::vector<int32_t> copied;
    if (from != nullptr && to != nullptr) {
        // Walks a copy of the entries, so that writes to the target's list can't disturb the loop.
        const std::vector<std::pair<int32_t, data::timed_passive_t>> entries(from->begin(), from->end());
        for (const auto& [kind, entry] : entries) {
            // Passives that don't come from a condition have no condition record and are never
            // copied.
            if (entry.record == nullptr || entry.condition == nullptr || !copyable(*entry.condition, same))
                continue;
            // Conditions do not stack: the longer of a held and a copied duration stays.
            const auto [lo, hi] = to->equal_range(kind);
            const auto id = entry.id;  // a structured binding cannot be captured everywhere
            auto held = std::find_if(lo, hi, [id](const auto& e) { return e.second.id == id; });
            if (held == hi)
                to->emplace(kind, entry);
            else if (held->second.turns < entry.turns)
                held->second = entry;
            copied.push_back(entry.id);
        }
    }
    // One condition can bring several passives and so appear several times. Sorting puts equal ids
    // side by side, as unique needs: 7, 3, 7 becomes 3, 7, and each is reported once.
    std::sort(copied.begin(), copied.end());
    copied.erase(std::unique(copied.begin(), copied.end()), copied.end());
    if (order != nullptr)
        for (int32_t id : copied)
            if (const info::conditioninf_t* c = condition_record(id))
                report_condition_given(*order, subject, target, *c, before, true);
    return true;
}

// ---- usability ----

int32_t refresh_usability(const unit::unit_t&, const unit::unit_t& target, const info::skillinf_t& record) {
    // Records with a group flag answer 2 for any target, as compute does nothing per target for
    // them. Otherwise 0 means the target has something to remove.
    if (record.read_i32(36) != 0 || record.read_i32(40) != 0) return 2;
    if (target.is_inert()) return 2;
    return refreshable(target, record) ? 0 : 2;
}

int32_t copy_conditions_usability(const unit::unit_t& user, const unit::unit_t& target) {
    const unit::passive_list_t* list = user.passive_list();
    if (list == nullptr) return 2;
    const bool same = same_group(user, target);
    // One copyable condition that the target lacks is enough for 0. A target that already holds
    // them all gets 2, whatever the remaining turns.
    for (const auto& [kind, entry] : *list)
        if (entry.record != nullptr && entry.condition != nullptr && copyable(*entry.condition, same) &&
            !target.has_passive(entry.id))
            return 0;
    return 2;
}

}  // namespace quenlow::battle::logic
