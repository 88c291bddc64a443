/*
 * Raises and lowers the units' gauges and judges beforehand whether a repair is worth trying.
 * Repair and down read the old value through the target's snapshot, work out the fresh one, write
 * it only where gauge_writable allows and note the change in the subject. The log lines are built
 * from what was noted, so they must come after it. The TP action instead runs once after all
 * targets and touches only the active player. repair_usability turns the emptiness of a gauge into
 * a chance and rolls it on an engine kept in the user's ai_t.
 */
#include "battle/actions/gauge_actions.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "battle/actions/catalogue_helpers.h"
#include "battle/base/logic_records.h"
#include "battle/base/system.h"
#include "battle/logic/action_factory.h"
#include "battle/logic/action_predicates.h"
#include "battle/logic/conditions.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/skill_use.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/stat_values.h"
#include "battle/logic/texts.h"
#include "battle/unit/unit.h"
#include "data/btConfig.h"
#include "data/formulas.h"
#include "data/passives.h"
#include "data/record_types.h"
#include "olib/float_utils.h"

namespace quenlow::battle::actions {

namespace {

using logic::unit_snapshot_t;

constexpr int32_t kFullGauge = 27;
constexpr int32_t kTextHpLoss = 23;
constexpr int32_t kTextHpGain = 26;
constexpr int32_t kTextMpLoss = 29;
constexpr int32_t kTextMpGain = 30;
constexpr int32_t kTextTpGain = 18;
constexpr int32_t kTextTpLoss = 19;
constexpr int32_t kGaugeLogTiming = 4;

constexpr int32_t kCueLowHp = 15;
constexpr int32_t kCueTpLow = 33;
constexpr int32_t kCueTpOut = 34;
constexpr int32_t kCueHealedByAlly = 37;

constexpr int32_t kBonusKind = 115;
constexpr int32_t kReductionKind = 45;
constexpr int32_t kTpImmunityKind = 68;

// The user's kind-115 bonus {add, mul} for the record's stat kind.
std::pair<double, double> heal_bonus(const unit::unit_t& user, const info::skillinf_t& record) {
    const int32_t stat = record.read_i32(36);
    const bool item_use = (record.raw[85] & 0x04) != 0;
    double add = 0.0, mul = 0.0;
    user.for_each_passive_effect(kBonusKind, [&](const info::passiveinf_t& p) {
        const int32_t selector = p.parameter(0);
        // An effect whose second parameter is 1 counts only for records with the item flag.
        if (p.parameter(1) == 1 && !item_use) return false;
        // Selectors 1, 2 and 3 stand for stat kinds 2, 3 and 4. The values are assigned, not
        // summed, so of several matching effects a later one replaces an earlier one.
        if ((selector == 1 && stat == 2) || (selector == 2 && stat == 3) || (selector == 3 && stat == 4)) {
            add = p.read_f32(32);
            mul = p.read_f32(36);
        }
        return false;
    });
    return {add, mul};
}

// The HP display's line of the subject (none without one).
void log_hp_display(logic::action_t& action, const act::subject_t& subject, const unit::unit_t& target) {
    if (!subject.hp || action.order == nullptr) return;
    // The sign picks the text, and a change of 0 uses the gain line.
    const double d = subject.hp->shown_delta();
    logic::add_show_log(*action.order,
                        logic::unit_number_line(d >= 0 ? kTextHpGain : kTextHpLoss, target,
                                                subject.hp->logged_magnitude(), "[]"),
                        kGaugeLogTiming);
}

}  // namespace

// Tells whether a gauge write may reach this unit. Kinds outside the four gauges are refused, so
// the callers skip both the write and the note for them.
bool gauge_writable(const unit::unit_t& target, int32_t kind) {
    switch (kind) {
        case logic::kGaugeHp:
            return true;
        case logic::kGaugeMp:
        case logic::kGaugeDp:
            return is_player(target);
        case logic::kGaugeTp:
            return is_player(target) || is_valet(target);
        default:
            return false;
    }
}

bool repair_action_t::compute(act::subject_t& subject, unit_snapshot_t& target) {
    if (subject.hit_level < 2) return false;
    unit::unit_t& t = *target.unit;
    if (!unit::unit_is_alive(t) || logic::has_inert_flag(t)) return false;
    const int32_t kind = record->read_i32(32);
    const int32_t stat = record->read_i32(36);

    double amount;
    if (stat != kFullGauge) {
        const double base = stat_value_of_user(target, stat, 0.0);
        // With a base of 50 and parameters 0.5, 10 and 2 this gives (25 + 10) * 2 = 70. A bonus of
        // add 5 and mul 0.1 then makes it 7 + 5 + 70 = 82.
        amount = (base * record->read_f32(52) + record->read_f32(56)) * record->read_f32(60);
        if (amount > 0 && user->unit->has_passive_effect(kBonusKind)) {
            const auto [add, mul] = heal_bonus(*user->unit, *record);
            amount = amount * mul + add + amount;
        }
    } else {
        amount = stat_value_or_maximum(target, stat, kind, 0.0);
    }
    // Written as a negated test so that a NaN also becomes 1. The minimum applies before the
    // reduction below, which may still take the amount under 1.
    if (!(amount >= 1.0)) amount = 1.0;

    bool reduced = false;
    if (kind == logic::kGaugeHp && t.has_passive_effect(kReductionKind)) {
        double s = 0.0;
        // The factors of all kind-45 effects are summed, not multiplied: one of 0.5 halves the
        // amount, two of 0.5 leave it unchanged. A sum of 0 is ignored, and a negative sum would
        // turn the repair into a loss, which the cues below allow for.
        for (const auto& [p, count] : t.passive_effects_of(kReductionKind)) s += count * p->read_f32(32);
        if (s != 0.0) {
            amount *= s;
            reduced = true;
        }
    }
    // A full repair that nothing reduced keeps its fraction; other amounts are cut toward zero, so
    // 12.9 becomes 12.
    const bool whole = stat == kFullGauge && !reduced;
    if (!whole) amount = std::trunc(amount);
    const double old = stat_value_of_user(target, kind, 0.0);
    // The lower bound is 0, or the whole amount for an unreduced full repair. An old value of 30
    // with an amount of -50 gives 0.
    const double fresh = std::max(old + amount, whole ? amount : 0.0);
    // A gauge no write reaches (another unit's MP, a side's own value) changes nothing
    // and shows no change, but the target still counts as reached.
    if (gauge_writable(t, kind)) {
        set_gauge(target, kind, fresh);
        logic::note_gauge_change(subject, target, kind, old, fresh, amount, false);
    }

    if (order != nullptr) {
        log_hp_display(*this, subject, t);
        if (const auto& g = subject.gauges) {
            // A zero sum is logged only for the record's own gauge, so a repair that changed
            // nothing still gets its line while untouched gauges stay silent.
            if (g->mp.sum != 0 || kind == logic::kGaugeMp)
                logic::add_show_log(*order,
                                    logic::unit_number_line(g->mp.sum >= 0 ? kTextMpGain : kTextMpLoss, t,
                                                            std::abs(g->mp.sum), "[]"),
                                    kGaugeLogTiming);
            if (g->tp.sum != 0 || kind == logic::kGaugeTp)
                logic::add_show_log(*order,
                                    logic::unit_number_line(g->tp.sum >= 0 ? kTextTpGain : kTextTpLoss, t,
                                                            std::abs(g->tp.sum), "[]"),
                                    kGaugeLogTiming);
        }
    }

    // Cues need a target that speaks and an order with flag 0x01.
    if (speaks(t) && order != nullptr && (order->flags & 0x01) != 0) {
        const unit::unit_t& u = *user->unit;
        if (amount >= 0) {
            // Healing oneself or a unit of the other side gives no cue, nor does a healer whose
            // kind is not 1.
            if (same_side(u, t) && &u != &t && u.data() != nullptr && u.data()->kind() == 1)
                subject.voice_kinds.push_back(kCueHealedByAlly);
        } else if ((record->raw[81] & 0x20) == 0) {
            subject.voice_kinds.push_back(kCueLoss);
            // Asked again here because the write above may have killed the target.
            if (!unit::unit_is_alive(t)) {
                subject.voice_kinds.push_back(same_side(u, t) ? kCueFellSameSide : kCueFellOtherSide);
            } else {
                const double max = t.max_hp();
                // The cue marks the drop past 20 percent, not the low state itself. With a maximum
                // of 200, going from 50 to 38 (25 to 19 percent) gives it; going on from 38 to 20
                // does not.
                if (max > 0 && std::trunc(fresh / max * 100) <= 20 && std::trunc(old / max * 100) > 20)
                    subject.voice_kinds.push_back(kCueLowHp);
            }
        }
    }
    return true;
}

bool down_mtg_action_t::compute(act::subject_t& subject, unit_snapshot_t& target) {
    unit::unit_t& t = *target.unit;
    if (subject.hit_level < 2 || !unit::unit_is_alive(t) || logic::has_inert_flag(t)) return false;
    const int32_t kind = record->read_i32(32);
    const unit::unit_t& u = *user->unit;
    // Kind 12 is tested against the user and the TP gauge against the target, here and in the
    // difficulty test below. Both refuse before anything has changed.
    if (kind == 12 && u.has_passive_effect(kTpImmunityKind)) return false;
    if (kind == logic::kGaugeTp && t.has_passive_effect(kTpImmunityKind)) return false;
    if (system != nullptr && system->difficulty != nullptr && (system->difficulty->raw[120] & 0x20) != 0) {
        if (kind == 12 && is_player(u)) return false;
        if (kind == logic::kGaugeTp && is_player(t)) return false;
    }
    const double amount = record->read_f32(52);
    const double old = stat_value_of_user(target, kind, 0.0);
    // Not limited to 0, unlike in repair: 5 less 8 gives -3, which is why the cue test below asks
    // for n <= 0. The note gets the negated amount because it expects a signed change.
    const double fresh = old - amount;
    if (gauge_writable(t, kind)) {
        set_gauge(target, kind, fresh);
        logic::note_gauge_change(subject, target, kind, old, fresh, -amount, false);
    }
    log_hp_display(*this, subject, t);

    if (kind == logic::kGaugeTp && speaks(t)) {
        const double n = std::trunc(fresh), o = std::trunc(old);
        const bool linked = use != nullptr && use->source_record != nullptr;
        // At most one cue is given. Reaching 0 comes first, then a drop past 20 or 10: 21 to 20
        // and 11 to 10 give the low cue, 20 to 15 does not. A linked use at 0 repeats the out cue,
        // and its own cue is left for when neither of the others applies.
        if (n <= 0 && (o > 0 || linked))
            subject.voice_kinds.push_back(kCueTpOut);
        else if ((n <= 10 && o > 10) || (n <= 20 && o > 20))
            subject.voice_kinds.push_back(kCueTpLow);
        else if (linked)
            subject.voice_kinds.push_back(kCueLinked);
    }
    target.condition_changed = 1;
    return true;
}

void add_tp_action_t::after_compute(const logic::target_list_t& targets, int32_t) {
    if (system == nullptr || order == nullptr) return;
    const auto player = system->get_active_player();
    if (!player) return;
    // At least one target must have taken damage. The amount is given once, however many were hit.
    if (std::none_of(targets.begin(), targets.end(),
                     [](const unit_snapshot_t* t) { return t != nullptr && t->damage_total != 0.0; }))
        return;
    // The player need not be among the targets, so its snapshot and subject are fetched here.
    unit_snapshot_t& record_of_player = target_snapshot_of(player);
    act::subject_t& subject = subject_of(*player);
    const int32_t amount = record->read_i32(32);
    const double old = stat_value_of_user(record_of_player, logic::kGaugeTp, 0.0);
    // A negative parameter takes TP away, but not below 0.
    const double fresh = std::max(old + amount, 0.0);
    set_gauge(record_of_player, logic::kGaugeTp, fresh);
    logic::note_gauge_change(subject, record_of_player, logic::kGaugeTp, old, fresh, amount, false);
    // The line shows the noted sum and not the record's amount; without gauges in the subject it
    // shows 0.
    const int32_t delta = subject.gauges ? subject.gauges->tp.sum : 0;
    logic::add_show_log(
        *order,
        logic::unit_number_line(delta >= 0 ? kTextTpGain : kTextTpLoss, *player, std::abs(delta), "[]"),
        kGaugeLogTiming);
}

int32_t repair_usability(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                         int32_t) {
    if (candidate.is_inert()) return 2;
    const int32_t kind = record.read_i32(32);
    const bool player_exists = user.system != nullptr && user.system->get_active_player() != nullptr;
    double ratio;
    // A maximum of 0 counts as a full gauge instead of dividing by zero.
    auto fill = [](double value, double max) { return max > 0 ? value / max : 1.0; };
    switch (kind) {
        case 10:
            ratio = fill(user.raw_hp(), user.max_hp());
            break;
        case logic::kGaugeHp:
            ratio = fill(candidate.raw_hp(), candidate.max_hp());
            break;
        case 11:
        case 12:
        case logic::kGaugeMp:
        case logic::kGaugeTp: {
            // These four kinds all take their ratio from the player's own MP or TP, so without an
            // active player there is nothing to judge.
            if (!player_exists) return 2;
            // For the MP and TP gauges, a user that is not an enemy may only pick the player as
            // candidate.
            if ((kind == logic::kGaugeMp || kind == logic::kGaugeTp) && !is_enemy(user) &&
                !is_player(candidate))
                return 2;
            const bool mp = kind == 11 || kind == logic::kGaugeMp;
            ratio = mp ? fill(unit::get_player_mp(), unit::get_player_max_mp())
                       : fill(unit::get_player_tp_clamped(), config_table_get_int(3, 1));
            break;
        }
        default:
            return 2;
    }
    ratio = std::clamp(ratio, 0.0, 1.0);
    // A gauge filled beyond this share, 0.9 by default, is not worth a repair.
    if (ratio > config_table_get_double(33, 0.9)) return 2;
    // Units with a kind-45 effect are passed over, because that effect scales what an HP repair
    // gives.
    if ((kind == 10 && user.has_passive_effect(kReductionKind)) ||
        (kind == logic::kGaugeHp && candidate.has_passive_effect(kReductionKind)))
        return 2;
    const double lo = config_table_get_double(35, 0.0), hi = config_table_get_double(36, 1.0);
    // The emptier the gauge, the higher the chance. With the defaults (0, 1 and exponent 1.5) a
    // ratio of 0.75 gives 0.25 to the power 1.5, so p = 0.125.
    const double t = std::pow(1.0 - ratio, config_table_get_double(34, 1.5));
    // The bounds are sorted first because the configured ends may come in falling order, and
    // std::clamp requires the lower one first.
    const double p = std::clamp(lo + (hi - lo) * t, std::min(lo, hi), std::max(lo, hi));
    logic::ai_t& ai = *user.get_ai();
    // Built from the user's seeds on the first roll and then kept, so later checks continue the
    // same sequence instead of repeating its first draw.
    if (!ai.override_engine) {
        ai.override_engine = std::make_unique<Xorshift::xorshift_t<64>>(user.seeds);
        ai.override_engine->discard(3);
    }
    return data::xorshift64_chance(*ai.override_engine, p) ? 0 : 2;
}

void install_gauge_actions() {
    logic::install_action_maker(3, make_action<repair_action_t>);
    logic::install_action_maker(26, make_action<down_mtg_action_t>);
    logic::install_action_maker(58, make_action<add_tp_action_t>);
    logic::install_action_predicate(3, repair_usability);
}

}  // namespace quenlow::battle::actions
