/*
 * Changes unit levels, binds or frees equipment and appraises items. For each action is_hit
 * screens the target and compute applies the effect and logs it; the curse and appraise versions
 * of compute call is_hit themselves and rely on hit_memo to get the same answer twice. For those
 * two, a NaN chance in the record selects a mode that treats all matching items, while a number
 * selects one random item and rolls for it.
 */
#include "battle/actions/level_curse.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "battle/actions/catalogue_helpers.h"
#include "battle/actions/item_lines.h"
#include "battle/logic/action_factory.h"
#include "battle/logic/action_predicates.h"
#include "battle/logic/conditions.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/skill_use.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/texts.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_names.h"
#include "data/items.h"
#include "data/record_types.h"

namespace quenlow::battle::actions {

namespace {

using logic::unit_snapshot_t;

constexpr int32_t kTextLevelUp = 3;
constexpr int32_t kTextLevelDown = 4;
constexpr int32_t kTextBound = 105;
constexpr int32_t kTextFreedOne = 106;
constexpr int32_t kTextFreed = 107;
constexpr int32_t kTextAppraised = 131;
constexpr int32_t kTextNothingBound = 188;
constexpr int32_t kTextFreeFailed = 189;
constexpr int32_t kTextNothingToAppraise = 190;
constexpr int32_t kTextAppraiseFailed = 191;
constexpr int32_t kBindShieldKind = 107;
constexpr int32_t kCurseTiming = 4;
constexpr int32_t kLevelTiming = 8;

bool is_nan(float f) {
    return std::isnan(f);
}

// The record holds three consecutive four-byte changes, one per rank class: class 2 reads offset
// 40.
int32_t delta_by_rank(const info::skillinf_t& record, const unit::unit_t& unit) {
    return record.read_i32(32 + 4 * rank_class(unit));
}

void curse_log(logic::action_t& action, std::string line) {
    if (action.order != nullptr) logic::add_show_log(*action.order, std::move(line), kCurseTiming);
}

// The roll of curse and appraise: p NaN or at least 1 hits, at most 0 misses, else a
// draw from the hit engine the target's record selects.
bool roll_hit(float p, const logic::unit_snapshot_t& target) {
    // NaN needs its own test: comparisons with it are false, so it would otherwise reach the draw
    // and miss. Certain results use up no random number. With p = 0.25, draws below 0.25 hit.
    if (is_nan(p) || p >= 1.0f) return true;
    if (p <= 0.0f) return false;
    return p > logic::logic_uniform(logic::hit_engine_of(target));
}

// One roll per unit is kept in the action, so asking again neither changes the outcome nor takes
// another number from the engine.
int32_t memoised_roll(logic::has_is_hit_t& mix, float p, const logic::unit_snapshot_t& target) {
    const unit::unit_t* key = target.unit.get();
    if (auto it = mix.hit_memo.find(key); it != mix.hit_memo.end()) return it->second;
    const int32_t value = roll_hit(p, target) ? logic::kHitMemoHit : logic::kHitMemoMissed;
    mix.hit_memo[key] = value;
    return value;
}

// An entry an appraisal may settle: an empty record, or a trait that is (or is now
// decided to be) false.
bool may_appraise(data::item_t& item) {
    // The item is taken by mutable reference because asking whether it is identified can itself
    // decide the trait.
    return item.id == 0 || !item.is_identified();
}

// Unlike any_appraisable this asks about the whole list, so open traits are settled throughout. It
// returns indices into the list, which must not be resized while they are in use.
std::vector<size_t> appraisable(std::vector<data::item_t>& items) {
    std::vector<size_t> found;
    for (size_t i = 0; i < items.size(); ++i)
        if (may_appraise(items[i])) found.push_back(i);
    return found;
}

// Whether some entry may still be appraised; the walk stops at the first, and only the
// entries it passed have their trait settled.
bool any_appraisable(std::vector<data::item_t>& items) {
    return std::any_of(items.begin(), items.end(), may_appraise);
}

// The count must be at least 1, or the upper bound falls below the lower one; callers return on an
// empty list first. A count of 3 draws from 0 to 2.
size_t pick(size_t count) {
    return static_cast<size_t>(Xorshift::uniform_int<int32_t>(logic::logic_engine(logic::run_engine::pick), 0,
                                                              static_cast<int32_t>(count) - 1));
}

}  // namespace

int32_t rank_class(const unit::unit_t& unit) {
    const uint8_t rank = unit.hostile_flags();
    // Bit 0x02 wins over the others: flags 0x03 give 2, 0x01 gives 1 and 0 gives 0.
    if ((rank & 0x02) != 0) return 2;
    return rank != 0 ? 1 : 0;
}

logic::level_change_t level_change(unit::unit_t& unit, int32_t delta) {
    const double old_max = unit.nominal_max_hp();
    const double old_hp = unit.current_hp();
    // The sum is made in 64 bits so that a large change cannot overflow. Level 3 with a change of
    // -5 gives -2, which is raised to 1.
    const int64_t wanted = static_cast<int64_t>(unit.level()) + delta;
    logic::level_change_t change;
    change.result = unit.set_level(static_cast<int32_t>(std::clamp<int64_t>(wanted, 1, INT32_MAX)));
    if (change.result.code == info::level_unchanged) return change;
    change.changed = true;
    // Current HP rises by the whole points the maximum gained: from 100.6 to 112.3 is 112 - 100 =
    // 12. Both old values have to be read before set_level, and a smaller maximum adds nothing
    // here.
    const double growth = std::floor(unit.nominal_max_hp()) - std::floor(old_max);
    if (growth >= 1.0) unit.set_hp(old_hp + growth, false);
    if (auto message =
            logic::plain_text(change.result.code == info::level_down ? kTextLevelDown : kTextLevelUp)) {
        unit::append_unit_name(*message, unit);
        change.message = logic::narrow_text(*message);
    }
    return change;
}

bool level_action_t::is_hit(unit_snapshot_t& target) {
    unit::unit_t& t = *target.unit;
    if (t.is_inert() || is_player(t)) return false;
    const int32_t delta = delta_by_rank(*record, t);
    if (delta == 0) return false;
    if (delta < 0 && t.level() <= 1) return false;
    if (delta > 0 && t.level() >= t.max_level()) return false;
    // No chance is rolled: a unit without a memo entry gets 0 and is hit, and only an entry that
    // is already nonzero makes it miss.
    return hit_memo.try_emplace(&t, 0).first->second == 0;
}

bool level_action_t::compute(act::subject_t& subject, unit_snapshot_t& target) {
    unit::unit_t& t = *target.unit;
    if (subject.hit_level < 2 || !unit::unit_is_alive(t) || t.is_inert() || is_player(t)) return false;
    const logic::level_change_t change = level_change(t, delta_by_rank(*record, t));
    if (change.changed && order != nullptr) {
        // Comes after level_change, so the HP reported includes the points gained with the level.
        logic::add_show_levelup(*order, t, change.result.code, t.current_hp(), false);
        logic::add_show_log(*order, change.message, kLevelTiming);
    }
    return true;
}

bool curse_action_t::is_hit(unit_snapshot_t& target) {
    const unit::unit_t& t = *target.unit;
    if (!unit::unit_is_alive(t) || logic::has_inert_flag(t)) return false;
    // The shield stops binding only; equipment can still be freed.
    if (record->read_i32(32) != 0 && t.has_passive_effect(kBindShieldKind)) return false;
    const float p = record->read_f32(52);
    if (!is_nan(p)) {
        // Without a bound, equipped item on anyone there is nothing to free, so it misses before a
        // roll is made or remembered.
        const auto& items = data::items_list().entries();
        if (std::none_of(items.begin(), items.end(),
                         [](const data::item_t& i) { return i.is_equipped_and_bound(); }))
            return false;
    }
    return memoised_roll(*this, p, target) == logic::kHitMemoHit;
}

bool curse_action_t::compute(act::subject_t& subject, unit_snapshot_t& target) {
    const unit::unit_t& t = *target.unit;
    const bool bind = record->read_i32(32) != 0;
    if (is_nan(record->read_f32(52))) {
        if (subject.hit_level < 2 || !is_hit(target)) return false;
        for (data::item_t& item : data::items_list().modify_entries()) {
            if (!item.is_equipment() || item.owner != t.data_id()) continue;
            // Only the bound bit changes; the item's other flags are kept.
            item.flags = bind ? item.flags | data::kItemBound : item.flags & ~data::kItemBound;
        }
        curse_log(*this, logic::unit_line(bind ? kTextBound : kTextFreed, t));
        if (linked(*this)) subject.voice_kinds.push_back(kCueLinked);
        return true;
    }

    std::vector<data::item_t>& items = data::items_list().modify_entries();
    auto bound_of = [&](bool users_own) {
        std::vector<size_t> found;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].is_equipped_and_bound() && (!users_own || items[i].owner == user->unit->data_id()))
                found.push_back(i);
        return found;
    };
    // The user's own bound items come first; those of others are considered only when the user has
    // none.
    std::vector<size_t> candidates = bound_of(true);
    if (candidates.empty()) candidates = bound_of(false);
    if (candidates.empty()) {
        curse_log(*this, plain_line(kTextNothingBound));
        return false;
    }
    // The item is picked before the hit is tested because the failure line names it too, so a miss
    // also uses a number from the pick engine.
    data::item_t& item = items[candidates[pick(candidates.size())]];
    if (subject.hit_level >= 2 && is_hit(target)) {
        item.flags &= ~data::kItemBound;
        curse_log(*this, item_line(kTextFreedOne, item));
        if (linked(*this)) subject.voice_kinds.push_back(kCueLinked);
        return true;
    }
    curse_log(*this, item_line(kTextFreeFailed, item));
    return false;
}

bool appraise_action_t::is_hit(unit_snapshot_t& target) {
    const unit::unit_t& t = *target.unit;
    if (!unit::unit_is_alive(t) || logic::has_inert_flag(t)) return false;
    const float p = record->read_f32(52);
    // Asking may settle traits, which is why the entries are opened for modification even in a
    // test.
    if (!is_nan(p) && !any_appraisable(data::items_list().modify_entries())) return false;
    return memoised_roll(*this, p, target) == logic::kHitMemoHit;
}

bool appraise_action_t::compute(act::subject_t& subject, unit_snapshot_t& target) {
    if (is_nan(record->read_f32(52))) {
        if (subject.hit_level < 2 || !is_hit(target)) return false;
        for (data::item_t& item : data::items_list().modify_entries()) {
            // Only entries with an id that are already identified are passed over, the reverse of
            // may_appraise.
            if (item.id != 0 && item.is_identified()) continue;
            item.set_identified(true);
            curse_log(*this, item_line(kTextAppraised, item));
        }
        return true;
    }
    std::vector<data::item_t>& items = data::items_list().modify_entries();
    const std::vector<size_t> candidates = appraisable(items);
    if (candidates.empty()) {
        curse_log(*this, plain_line(kTextNothingToAppraise));
        return false;
    }
    // Picked before the hit test, so a miss also uses up a pick, although the failure line names
    // no item.
    data::item_t& item = items[candidates[pick(candidates.size())]];
    if (subject.hit_level >= 2 && is_hit(target)) {
        item.set_identified(true);
        curse_log(*this, item_line(kTextAppraised, item));
        return true;
    }
    curse_log(*this, plain_line(kTextAppraiseFailed));
    return false;
}

// For the player, freeing gives 0 at once, while binding gives 0 only if at least one owned piece
// of equipment is still unbound. Among the others a valet gives 2.
int32_t curse_usability(unit::unit_t&, unit::unit_t& candidate, const info::skillinf_t& record, int32_t) {
    if (is_player(candidate)) {
        if (record.read_i32(32) == 0) return 0;
        for (const data::item_t& item : data::items_list().entries())
            if (item.is_equipment() && item.owner == candidate.data_id() && !item.is_bound()) return 0;
        return 2;
    }
    return is_valet(candidate) ? 2 : 0;
}

void install_level_curse_actions() {
    logic::install_action_maker(8, make_action<level_action_t>);
    logic::install_action_maker(9, make_action<curse_action_t>);
    logic::install_action_maker(36, make_action<appraise_action_t>);
    logic::install_action_predicate(9, curse_usability);
    // level_change is also handed out as a service, so it returns its message instead of logging
    // it and needs no action or order.
    logic::logic_services().change_unit_level = level_change;
}

}  // namespace quenlow::battle::actions
