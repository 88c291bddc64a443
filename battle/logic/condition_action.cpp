// The condition action of type 4.
#include <algorithm>
#include <cmath>

#include "battle/logic/action_helpers.h"
#include "battle/logic/condition_actions.h"
#include "battle/logic/conditions.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/skill_use.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/texts.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_names.h"
#include "data/btConfig.h"
#include "data/record_types.h"
#include "olib/float_utils.h"
#include "olib/xorshift.h"

namespace quenlow::battle::logic {

namespace {

constexpr int32_t kEventConditionUse = 12;
constexpr uint32_t kReactsFlag = 0x00200000;

// The target stands next to the user: one of its edge columns and one of its edge
// rows lie within the user's rectangle widened by one.
bool next_to(const unit::unit_t& user, const unit::unit_t& target) {
    // Areas are half-open: end is one past the last cell. A user with begin.x 3 and end.x 5 covers
    // columns 3 and 4, so columns 2 to 5 pass, which is why a.end.x is used as it is while b.end.x
    // needs the - 1. Diagonal neighbours and overlapping units pass too.
    const auto& a = user.area();
    const auto& b = target.area();
    const auto within = [](int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; };
    const bool column =
        within(b.begin.x, a.begin.x - 1, a.end.x) || within(b.end.x - 1, a.begin.x - 1, a.end.x);
    const bool row = within(b.begin.z, a.begin.z - 1, a.end.z) || within(b.end.z - 1, a.begin.z - 1, a.end.z);
    return column && row;
}

}  // namespace

// Answers 1 for a chance of 100 or more, 0 for a success and -1 for a failure. Chances are
// fractions, so 1.0 is already certain. With neither chance set, the answer is 0 without a draw.
int32_t condition_t::roll_chance(const unit_snapshot_t& target, const info::conditioninf_t& c) {
    const float near_chance = record->read_f32(52);
    const float far_chance = record->read_f32(56);
    if (std::isnan(near_chance) && std::isnan(far_chance)) return 0;
    double p;
    // NaN marks a chance that is not set, and a lone chance applies at any distance. With 0.8 near
    // and 0.3 far, an adjacent target gets 0.8 and one further off 0.3.
    if (std::isnan(near_chance))
        p = far_chance;
    else if (std::isnan(far_chance) || next_to(*user->unit, *target.unit))
        p = near_chance;
    else
        p = far_chance;
    // Tested before the passives are added, so only the record's own chance can give 1, never a
    // raised one.
    if (p >= 100.0) return 1;
    const unit::unit_t& acting = *user->unit;
    if (acting.has_passive_effect(100)) {
        // Each passive adds its share of the starting chance, so they sum instead of compounding:
        // 0.4 with two values of 1.5 gives 0.4 + 0.2 + 0.2 = 0.8, not 0.9. An unset parameter
        // matches any condition, and a value of 0 is passed over instead of taking the whole
        // chance away.
        const double p0 = p;
        for (const auto& [passive, count] : acting.passive_effects_of(100)) {
            const int32_t named = passive->parameter(0);
            const double v = passive->read_f32(32);
            if ((named == kUnsetValue || named == c.condition_id()) && v != 0) p += (v - 1) * p0;
        }
    }
    // Only chances strictly between 0 and 1 draw a number; settled ones leave the engine
    // untouched, which keeps the sequence of draws the same.
    if (p >= 1.0) return 0;
    if (p <= 0) return -1;
    return p > logic_uniform(condition_engine(*target.unit)) ? 0 : -1;
}

bool condition_t::condition_hit_memo(const unit_snapshot_t& target, const info::conditioninf_t* c,
                                     bool forced) {
    // Asked again on each call, before the memo, because applicability is not remembered. A null c
    // must be refused here, since *c is read below.
    if (!condition_applicable(target, c, user != nullptr ? user->unit.get() : nullptr)) return false;
    const unit::unit_t* key = target.unit.get();
    // The memo is keyed by unit alone, 0 for landed and 1 for missed. The first roll for a unit
    // therefore also answers later calls, whatever condition or forced value they bring, and
    // is_hit and condition_compute agree.
    if (const auto it = hit_memo.find(key); it != hit_memo.end()) return it->second == 0;
    const bool lands = condition_lands(target, *c, forced);
    hit_memo[key] = lands ? 0 : 1;
    return lands;
}

bool condition_t::is_hit(unit_snapshot_t& target) {
    const info::conditioninf_t* c = condition_record(record->read_i32(32));
    // A condition that will be turned back counts as a hit without a roll here; condition_compute
    // rolls it against the user instead.
    if (c != nullptr && has_counterpart(*c) && reflection_of(target) != 0)
        return condition_applicable(target, c, user->unit.get());
    return condition_hit_memo(target, c, false);
}

bool condition_t::compute(act::subject_t& subject, unit_snapshot_t& target) {
    return condition_compute(subject, target, subject.hit_level >= 2, {});
}

bool condition_t::condition_compute(act::subject_t& subject, unit_snapshot_t& target, bool hit,
                                    const std::function<void()>& notice) {
    // Stored on every call, even when empty, so that reflection_notice can't run the callback of
    // an earlier target.
    notice_ = notice;
    const unit::unit_t& t = *target.unit;
    if (!hit || !unit::unit_is_alive(t) || has_inert_flag(t)) return false;
    const info::conditioninf_t* c = condition_record(record->read_i32(32));
    if (c == nullptr || !has_counterpart(*c) || reflection_of(target) == 0) {
        if (!condition_hit_memo(target, c, false)) return false;
        return apply_conditions(subject, target, *user, {c}, nullptr);
    }
    std::vector<const info::conditioninf_t*> kept;
    // Offsets 16 and 20 name up to two conditions that come back on the user. An id of 0 is an
    // empty slot, and the condition's own id reuses c without a lookup.
    for (size_t at : {16u, 20u}) {
        const int32_t id = c->read_i32(at);
        if (id == 0) continue;
        const info::conditioninf_t* counterpart = id == c->condition_id() ? c : condition_record(id);
        if (counterpart != nullptr && condition_hit_memo(*user, counterpart, true))
            kept.push_back(counterpart);
    }
    // A reflection that puts nothing on the user is still marked and reported, though the result
    // is false.
    if (kept.empty()) {
        reflection_notice(subject, t);
        return false;
    }
    // The roles swap: the user receives, the target gives, and the target's subject goes along to
    // be marked as reflecting.
    return apply_conditions(subject_of(*user->unit), *user, target, kept, &subject);
}

bool condition_t::apply_conditions(act::subject_t& subject, unit_snapshot_t& recipient,
                                   unit_snapshot_t& giver,
                                   const std::vector<const info::conditioninf_t*>& conditions,
                                   act::subject_t* reflecting) {
    if (conditions.empty()) return false;
    const bool from_source = use != nullptr && use->source_record != nullptr;
    // Only the first condition's flag is looked at, so at most one voice kind is added per call.
    if (((record->raw[85] & 0x10) != 0 || from_source) && (conditions.front()->flags51() & 0x01) != 0 &&
        (record->raw[81] & 0x20) == 0 && subject.record != nullptr &&
        (subject.record->unit_flags() & kReactsFlag) != 0 && order != nullptr && (order->flags & 0x01) != 0)
        subject.voice_kinds.push_back(kEventConditionUse);

    bool any = false;
    const int32_t skill_id = record->skill_id();
    for (const info::conditioninf_t* c : conditions) {
        const int32_t side = duration_side(*recipient.unit, *c);
        // The side picks one of the durations at 36, 40 and 44. It must stay within 0 to 2, as
        // offset 48 holds a separate value passed to give_condition.
        int32_t turns = record->read_i32(36 + 4 * static_cast<size_t>(side));
        const float extra = record->read_f32(60);
        // An unset duration must stay unset, so the random extra is added only to a real one.
        if (turns != kUnsetValue && !std::isnan(extra)) {
            const int32_t n = float_to_i32(extra);
            if (n > 0) {
                // Summed in 64 bits so that a large duration can't wrap: 2147483647 plus 2 stays
                // 2147483647.
                const int64_t sum =
                    int64_t{turns} + Xorshift::uniform_int<int32_t>(logic_engine(run_engine::duration), 0, n);
                turns = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN + 1, INT32_MAX));
            }
        }
        int64_t bonus = 0;
        // The bonus comes from the giver, which in a reflection is the target. Parameters of 10
        // and 5 for this skill make 15, clamped to 32 bits only at the call.
        giver.unit->for_each_passive_effect(111, [&](const info::passiveinf_t& p) {
            if (p.parameter(0) == skill_id) bonus += p.parameter(1);
            return false;
        });
        std::string line;
        const int32_t line_id = float_to_i32(record->read_f32(64));
        if (from_source && line_id != 0)
            if (auto m = plain_text(line_id)) {
                unit::append_unit_name(*m, *recipient.unit);
                // The source by its record: its id names an object, not a kind.
                fill_name(*m, use->source_record->read_i32(0));
                line = narrow_text(*m);
            }
        // Comes before give_condition so that the reflection is logged ahead of the condition. The
        // repeat for a second condition adds no second log line, as the unit is already among the
        // reflectors.
        if (reflecting != nullptr) reflection_notice(*reflecting, *giver.unit);
        const give_result_t given = give_condition(
            subject, recipient, *c, record->read_i32(48), turns,
            static_cast<int32_t>(std::clamp<int64_t>(bonus, INT32_MIN, INT32_MAX)), true, line, {});
        // A refused condition leaves both the result and the countdown as they were.
        if (given.given) {
            any = true;
            if (c->condition_id() == kConditionInForm &&
                dynamic_cast<unit::npc_unit_t*>(recipient.unit.get()))
                recipient.unit->get_ai()->countdown = config_table_get_int(163, 12);
        }
    }
    return any;
}

void condition_t::reflection_notice(act::subject_t& reflecting, const unit::unit_t& u) {
    reflecting.reflected = 1;
    // The mark above is set even without an order, but the log and the callback both need one.
    if (order == nullptr) return;
    auto& seen = order->rare_to_write().reflectors;
    // Each unit is logged once per order, by id, together with its area at the first reflection.
    const bool known = std::any_of(seen.begin(), seen.end(), [&](const auto& e) { return e.first == u.id; });
    if (!known) {
        seen.emplace_back(u.id, u.area());
        const int32_t skill_id = record->skill_id();
        const bool named = !empty_text(group1_name(skill_id));
        if (auto m = plain_text(named ? kTextReflectedSkill : kTextReflected)) {
            if (named) fill_skill_name(*m, skill_id);
            unit::append_unit_name(*m, u);
            add_show_log(*order, narrow_text(*m), notice_ ? 4 : 3);
        }
    }
    // Runs for known reflectors too, since only the log line is limited to once.
    if (notice_) notice_();
}

}  // namespace quenlow::battle::logic
