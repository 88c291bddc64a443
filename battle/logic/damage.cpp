/*
 * Works out one hit as a single double that passes through a fixed chain of stages: a base value,
 * the lethal and critical tests, several multiplier stages, the element, the difficulty,
 * truncation and last the overrides for kills and survival. compute_damage drives the chain and
 * calls lethal_test before critical_test, so a lethal blow makes no critical draw. Bonuses inside
 * one stage are added together, while the stages multiply each other. The attacker's passives are
 * mostly read through a passive view, which a thrown item's base replaces part way, so the later
 * stages then see the item's passives. Besides returning its result, the chain marks the request's
 * subject and may queue text lines on the target snapshot.
 */
#include "battle/logic/damage.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "battle/base/system.h"
#include "battle/logic/action.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/services.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/stat_values.h"
#include "battle/logic/texts.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_names.h"
#include "data/btConfig.h"
#include "data/formulas.h"
#include "data/items.h"
#include "data/record_tables.h"
#include "data/record_types.h"
#include "olib/start_globals.h"

namespace quenlow::battle::logic {

// ---- the passive view ----

bool passive_view_t::has_effect(int32_t kind) const {
    // A map, once set, replaces the unit completely: the unit's own passives are not consulted as
    // a fallback.
    if (map_) return data::passive_maps_have_kind(kind, *map_, nullptr);
    return unit_ != nullptr && unit_->has_passive_effect(kind);
}

std::map<const info::passiveinf_t*, int32_t> passive_view_t::effects_of(int32_t kind) const {
    if (!map_)
        return unit_ ? unit_->passive_effects_of(kind) : std::map<const info::passiveinf_t*, int32_t>{};
    // The counts are narrowed to 32 bits so that both sources give the same map type.
    std::map<const info::passiveinf_t*, int32_t> out;
    for (const auto& [record, count] : data::passive_map_collect_effects(kind, *map_))
        out[record] = static_cast<int32_t>(count);
    return out;
}

bool passive_view_t::visit_effects(int32_t kind, const data::passive_predicate_t& predicate) const {
    if (map_) return data::passive_map_visit_effects(kind, *map_, predicate);
    return unit_ != nullptr && unit_->for_each_passive_effect(kind, predicate);
}

namespace {

// Marks a passive parameter that was left out. Being the most negative integer, it also satisfies
// any "below zero" comparison.
constexpr int32_t kUnset = static_cast<int32_t>(0x80000000u);
constexpr double kLargestFloat = 3.4028234663852886e38;
// A floor for a divisor, which keeps a zero or negative sum from reaching the division.
constexpr double kSmallestNormal = 2.2250738585072014e-308;
// The next double after 1. Subtracted from the target's HP, it leaves at least 1 after rounding.
constexpr double kOneAndAnUlp = 1.0000000000000002;
constexpr int32_t kSubstituteFamily = 0x28000001;

using effect_map_t = std::map<const info::passiveinf_t*, int32_t>;

// Bytes above 127 come out negative, so 200 reads as -56.
int32_t signed_byte(const info::skillinf_t& r, size_t offset) {
    return static_cast<int8_t>(r.raw[offset]);
}

// Value 1, 2 or 3 of a passive record.
// count × value: the product in single precision.
double counted(int32_t count, float value) {
    return static_cast<double>(static_cast<float>(count) * value);
}

// Zero means no family, and the callers test for it before comparing.
int32_t data_family(const unit::unit_t& u) {
    return u.data() ? u.data()->read_i32(28) : 0;
}
// Kind 30 hides the record's family behind the substitute. Code that must see the real family,
// such as the lethal test and the nullifying step, calls data_family instead.
int32_t family(const unit::unit_t& u) {
    return u.has_passive_effect(30) ? kSubstituteFamily : data_family(u);
}

// U holds the condition of id, or for the unset id any condition flagged in byte 50.
bool holds_condition(const unit::unit_t& u, int32_t id) {
    if (id != kUnset) return u.has_passive(id);
    const auto* list = u.passive_list();
    if (!list) return false;
    // With the unset id, one flagged condition is enough; entries that carry no condition record
    // are passed over.
    return std::any_of(list->begin(), list->end(), [](const auto& entry) {
        return entry.second.condition != nullptr && (entry.second.condition->flags50() & 0x08) != 0;
    });
}
bool passive_list_empty(const unit::unit_t& u) {
    const auto* list = u.passive_list();
    return list == nullptr || list->empty();
}

// The strongest values: the smallest negative plus the largest non-negative.
struct strongest_t {
    double negative = 0.0;
    double positive = 0.0;
    bool has_negative = false;
    bool has_positive = false;
    void add(double v) {
        if (v < 0) {
            negative = has_negative ? std::min(negative, v) : v;
            has_negative = true;
        } else {
            positive = has_positive ? std::max(positive, v) : v;
            has_positive = true;
        }
    }
    double sum() const { return negative + positive; }
};

// Draws from the engine only for a chance strictly between 0 and 1. Certain and impossible
// outcomes, and NaN, leave the engine where it was, so a changed chance can also change how many
// numbers are drawn.
bool chance(run_engine which, double p) {
    if (p >= 1.0) return true;
    if (!(p > 0.0)) return false;
    return data::chance_test(logic_engine(which), p);
}
void discard_draw(run_engine which) {
    logic_engine(which)();
}

// The chance of the critical or lethal percentage on their shared scale.
double percentage_chance(const info::skillinf_t& r, int32_t own) {
    const int32_t critical = signed_byte(r, 40);
    const int32_t evasion = signed_byte(r, 41);
    const int32_t lethal = signed_byte(r, 42);
    if (critical + evasion + lethal < 100) return own / 100.0;
    return own / std::max(kSmallestNormal, static_cast<double>(critical + lethal));
}

double config_double(uint32_t id, double fallback) {
    return config_table_get_double(id, fallback);
}

// The rules are tried from strongest to weakest and the first that applies decides: exclusions,
// the record's family, its own percentage, the configured chance, then the attacker's passives.
// Only the passives need class_bit.
bool lethal_test(const damage_request_t& q, const unit::unit_t& t, bool class_bit) {
    const auto& r = *q.record;
    // These records get their damage from the target's maximum HP in step 12, so they take no
    // lethal roll.
    if (record_bit(r, 33, 3)) return false;
    if (has_form_flag(t) || (t.flags() & unit::kTypeRankEnemy) != 0 || q.source_record != nullptr)
        return false;
    const int32_t special = r.read_i32(36);
    const int32_t t_family = data_family(t);
    // A family match kills without a draw. The zero test keeps a target without family from
    // matching a record without one.
    if (record_bit(r, 33, 0) && t_family != 0 && t_family == special) return true;
    // Any non-zero percentage settles the matter, even a negative one, which fails; the passives
    // below are then not asked.
    if (signed_byte(r, 42) != 0) return chance(run_engine::lethal, percentage_chance(r, signed_byte(r, 42)));
    if (record_bit(r, 33, 7)) return chance(run_engine::lethal, config_double(62, 0.0));
    if (!class_bit) return false;
    if (t_family != 0) {
        for (const auto& [p, count] : q.attacker_passives->effects_of(71))
            if (p->parameter(0) == t_family) return true;
    }
    if (!q.attacker_passives->has_effect(20) || t.has_passive_effect(80)) return false;
    // Moves the engine on by one number before the real rolls. Removing it would shift the later
    // lethal draws.
    if (!record_bit(r, 84, 7)) discard_draw(run_engine::lethal);
    const int32_t side = q.target->side;
    for (const auto& [p, count] : q.attacker_passives->effects_of(20)) {
        double chance_of = value_at(*p, side);
        if (q.command_flag) chance_of *= static_cast<double>(static_cast<float>(config_double(63, 1.0)));
        if (!(chance_of > 0)) continue;
        // Every unit of count rolls on its own until one succeeds: a count of 2 at 0.3 gives 1 -
        // 0.7 × 0.7 = 0.51 in total.
        for (int32_t i = 0; i < count; ++i)
            if (chance(run_engine::lethal, chance_of)) return true;
    }
    return false;
}

// One of the two modifier closures: damage × (1 + k) + add from the last matching
// entry.
void apply_modifier(double& damage, const effect_map_t& effects, bool filter_class_one) {
    const info::passiveinf_t* last = nullptr;
    for (const auto& [p, count] : effects) {
        if (filter_class_one && p->parameter(0) == 1) continue;
        last = p;
    }
    if (!last) return;
    const double add = last->read_f32(32);
    const double k = last->read_f32(36);
    damage = damage * (1 + k) + add;
}

// Resistances fall into three groups by parameter 1. With 0.1 from zero entries, -0.25 from
// negative ones and 0.4 from positive ones, r is -0.15 + 1.25 × 0.4 = 0.35 and the factor 0.65. A
// total above 1 + k makes the factor negative.
double resist_factor(const damage_request_t& q, int32_t element, const unit::unit_t& t) {
    const int32_t side = q.target->side;
    double pos = 0, r = 0, neg = 0;
    for (const auto& [p, count] : t.passive_effects_of(5)) {
        // An unset parameter 0 resists every element.
        if (p->parameter(0) != element && p->parameter(0) != kUnset) continue;
        const double v = counted(count, value_at(*p, side));
        if (p->parameter(1) > 0) {
            pos += v;
        } else if (p->parameter(1) == 0) {
            // Negative entries, which include an unset parameter 1, count in r and also rescale
            // the positive group through neg.
            r += v;
        } else {
            r += v;
            neg += v;
        }
    }
    if (pos != 0) r = r + (1 - neg) * pos;
    double k = 0;
    if (q.lead_record == nullptr && q.source_record == nullptr) {
        for (const auto& [p, count] : q.attacker_passives->effects_of(4))
            if (p->parameter(0) == element) k += counted(count, value_at(*p, side));
    }
    return 1 + k - r;
}

// Rounds toward zero and keeps the sign: 12.9 gives 12 and -12.9 gives -12. The magnitude is
// capped at 2^31 before the cast, since converting a larger double to int32_t is undefined.
double truncate_damage(double d) {
    const double magnitude = std::fabs(d);
    double whole =
        magnitude >= 2147483648.0 ? 2147483648.0 : static_cast<double>(static_cast<int32_t>(magnitude));
    return d < 0 ? -whole : whole;
}

}  // namespace

// Since the loop also steps past an exact power, 1000 leads to 10000 and a whole v stays below the
// result; 0 gives just under 1. The loop ends only once the power exceeds v, so v must be finite.
double lethal_damage_of(double v) {
    // Powers of ten by repeated multiplication are exact up to 10^22, which covers every
    // damage value a 32-bit field can hold.
    double power = 1.0;
    while (power <= v) power *= 10.0;
    return std::nextafter(power, -std::numeric_limits<double>::infinity());
}

// The player's weapon names the target's family among those it nullifies: one line
// per such passive, shown after the damage line.
void report_weapon_nullifies(const unit::unit_t& player, const unit::unit_t& t, int32_t t_data_family,
                             unit_snapshot_t& target) {
    data::item_list_t& items = data::items_list();
    const data::item_t* weapon = items.at(items.find_equipped_weapon(player.data_id()));
    if (weapon == nullptr) return;
    const data::passive_map_t granted = weapon->granted_passives(player.data_id(), false);
    // The map may hold several passives under kind 67, so the whole range is walked.
    const auto [first, last] = granted.equal_range(67);
    for (auto it = first; it != last; ++it) {
        const info::passiveinf_t* p = it->second.first.record;
        if (p == nullptr || p->parameter(0) != t_data_family) continue;
        auto message = plain_text(223);
        if (!message) continue;
        fill_name(*message, weapon->id);
        unit::append_unit_name(*message, t);
        target.pending_lines.push_back(narrow_text(*message));
    }
}

// Reads the attacker unit's passives directly, not the request's view, so a thrown item's passives
// have no say here. Unlike the lethal test it has no early successes: everything is gathered into
// one chance p, then rolled once.
bool critical_test(const damage_request_t& q, bool weapon_hit) {
    const auto& r = *q.record;
    const unit::unit_t& u = *q.attacker->unit;
    const unit::unit_t& t = *q.target->unit;
    if (q.source_record != nullptr) return false;
    // A use with a lead record can be critical only when the attacker holds kind 129.
    if (q.action != nullptr && q.action->lead_record != nullptr && !u.has_passive_effect(129)) return false;
    const bool class_bit = effective_class_bit(r, u);
    double p = 0;
    // The record's own percentage takes precedence over the kind-21 passives, whose largest value
    // counts rather than their sum.
    if (signed_byte(r, 40) != 0) {
        p = percentage_chance(r, signed_byte(r, 40));
    } else if (class_bit) {
        const bool form = has_form_flag(t);
        const int32_t side = q.target->side;
        for (const auto& [rec, count] : u.passive_effects_of(21)) {
            // A non-zero parameter 0 restricts the passive to weapon hits.
            if (rec->parameter(0) != 0 && !weapon_hit) continue;
            double v = 0;
            if (form) {
                // Targets with a form flag use parameter 1, in ten-thousandths: 2500 gives 0.25.
                // Without it the passive does nothing against them.
                if (rec->parameter(1) == kUnset) continue;
                v = rec->parameter(1) / 10000.0;
            } else {
                v = value_at(*rec, side);
            }
            p = std::max(p, v);
        }
    }
    if (p > 0) {
        // Each kind-83 passive of the target is a ceiling, so the lowest one wins.
        for (const auto& [rec, count] : t.passive_effects_of(83))
            p = std::min(p, static_cast<double>(rec->value()));
    }
    if (!class_bit && !(p > 0)) return false;
    // With class_bit set this number is used up even when p is 0, which keeps the engine in step
    // for hits that had no chance.
    if (!record_bit(r, 84, 7)) discard_draw(run_engine::critical);
    return chance(run_engine::critical, p);
}

// The record, both snapshots with their units, and the passive view must be set, as they are used
// unchecked. The subject, action, lead record, thrown item and source record may each be null, and
// that switches parts of the formula off.
damage_result_t compute_damage(const damage_request_t& q) {
    damage_result_t out;
    const auto& r = *q.record;
    unit_snapshot_t& attacker = *q.attacker;
    unit_snapshot_t& target = *q.target;
    const unit::unit_t& u = *attacker.unit;
    const unit::unit_t& t = *target.unit;
    passive_view_t& view = *q.attacker_passives;
    const int32_t side = target.side;
    const bool class_bit = effective_class_bit(r, u);
    const bool no_lead_or_source = q.lead_record == nullptr && q.source_record == nullptr;
    const float multiplier = r.read_f32(52);
    const float addend = r.read_f32(56);
    int32_t element = r.read_i32(68);
    // Here -2 stands for the attacker's own element. The thrown-item and source bases below have
    // no such unit to ask and turn it into -1, which the element steps ignore.
    if (element == -2) element = u.element();

    // ---- step 1: the base ----
    double damage = 0;
    bool mercy_blocks = false;
    const info::unitinf_t* item_info = q.thrown_item ? q.thrown_item->info : nullptr;
    if (record_bit(r, 33, 5) && q.lead_record != nullptr && item_info != nullptr) {
        data::stat_quad_t values{};
        q.thrown_item->add_equipment_stats(values, attacker.base_stats, nullptr);
        const int32_t kind = item_info->kind();
        double v = 0;
        if (kind == 7 && (item_info->stack_limit_field() & 0x10) != 0) {
            v = values[3];
        } else if (is_kind_6_or_unflagged_7(*item_info)) {
            v = values[1];
        } else if (kind == 8) {
            v = values[2];
        }
        // The addend goes in before the multiplier here, unlike in the stat base: value 10, addend
        // 5 and multiplier 2 give 30, not 25.
        damage = (v + addend) * multiplier;
        element = item_info->read_i32(4);
        if (element == -2) element = -1;
        out.weapon_hit = true;
        // From here on the view answers with the item's passives. The view belongs to the caller,
        // so it stays replaced after the return.
        view.replace_map(q.thrown_item->granted_passives(u.data() ? u.data()->game_id() : 0, true));
    } else if (record_bit(r, 33, 3)) {
        damage = kLargestFloat;
    } else if (record_bit(r, 32, 4)) {
        damage = addend;
    } else {
        // When several of these bits are set, the first in this order picks the stat.
        int32_t code = 2;
        if (record_bit(r, 33, 4)) {
            code = 28;
        } else if (record_bit(r, 32, 2)) {
            code = 19;
        } else if (record_bit(r, 32, 3)) {
            code = 23;
        } else if (record_bit(r, 32, 1)) {
            code = 4;
        }
        double v = 0;
        if (q.source_record != nullptr) {
            // A source that is no unit takes its stats from the floor's level, at least 1. Only
            // codes 2 and 4 have a stat there; the others start from 0.
            const int32_t level =
                std::max(1, logic_services().floor_level ? logic_services().floor_level() : 0);
            const auto stats = data::compute_stat_doubles(level, false, false, false, *q.source_record);
            v = code == 2 ? stats[1] : code == 4 ? stats[3] : 0.0;
            if (r.read_i32(68) == -2) element = -1;
        } else {
            v = stat_value(attacker, target, code, 0.0);
            if (is_player(u) && code == 2) {
                double s2 = 0, s1 = 0;
                for (const auto& [p, count] : view.effects_of(61)) {
                    s2 += counted(count, value_at(*p, 1));
                    s1 += counted(count, value_at(*p, 0));
                }
                // The rate flips its sign for a negative stat so that a bonus still raises it: -10
                // with 0.5 becomes -5, where a plain product would give -15. The flat part s1
                // comes after and is not scaled.
                if (s2 != 0) v = v * (1 + (v < 0 ? -s2 : s2));
                if (s1 != 0) v = v + s1;
            }
            if (record_bit(r, 34, 2) && is_player(u))
                v = v * std::max(1.0, static_cast<double>(unit::get_player_mp()));
        }
        mercy_blocks = record_bit(r, 32, 6) && !view.has_effect(37);
        // A stat of 20 with multiplier 1.5 and addend 5 gives 35, or plain 20 when mercy_blocks
        // holds. That flag later also skips the record's factor and keeps the target alive.
        damage = mercy_blocks ? v : v * multiplier + addend;
        out.weapon_hit = record_bit(r, 84, 7);
    }

    // ---- step 2: the lethal test ----
    bool lethal = false;
    if (q.subject != nullptr) {
        lethal = lethal_test(q, t, class_bit);
        q.subject->lethal = lethal ? 1 : 0;
    }

    // ---- step 3: the critical test or the defence ----
    bool critical = false;
    // hit_level is written through the subject, hence the null test here.
    if (!lethal && q.subject != nullptr && q.action != nullptr) critical = critical_test(q, out.weapon_hit);
    if (critical) {
        // A critical hit gets a flat bonus and also escapes the defence in the other branch.
        q.subject->hit_level = 3;
        damage = damage + config_double(141, 0.0);
    } else if (!record_bit(r, 32, 7) && q.lead_record == nullptr) {
        damage = damage - 0.5 * stat_value(attacker, target, 16, 0.0);
    }
    // The multipliers below need a positive start, so a strong defence leaves 1 and not a negative
    // number.
    damage = std::max(1.0, damage);

    // ---- step 4: the first multiplier stage ----
    double m = 1;
    const int32_t t_family = family(t);
    const int32_t special = r.read_i32(36);
    if (class_bit && view.has_effect(57) && t_family != 0) {
        for (const auto& [p, count] : view.effects_of(57))
            if (p->parameter(0) == t_family) m += counted(count, value_at(*p, 1));
    }
    if (record_bit(r, 34, 5) && special != 0 && special == t_family) m += config_double(68, 0.0);
    if (no_lead_or_source) {
        if (class_bit && !passive_list_empty(u)) {
            // The value counts once per passive whatever its count, and only while the attacker
            // holds the named condition.
            for (const auto& [p, count] : view.effects_of(63))
                if (holds_condition(u, p->parameter(0))) m += value_at(*p, side);
        }
        strongest_t strongest;
        for (const auto& [p, count] : view.effects_of(6)) {
            // An unset parameter 1 fits every skill; a set one must equal this record's skill id.
            const bool skill_matches = p->parameter(1) == kUnset || p->parameter(1) == r.skill_id();
            const bool class_matches = (p->parameter(0) == 1 && record_bit(r, 32, 0)) ||
                                       (p->parameter(0) == 3 && record_bit(r, 32, 1));
            if (skill_matches && class_matches) strongest.add(value_at(*p, 1));
        }
        m += strongest.sum();
    }
    {
        strongest_t strongest;
        for (const auto& [p, count] : t.passive_effects_of(7)) strongest.add(value_at(*p, 1));
        m += strongest.sum();
    }
    if (critical) m += config_double(140, 0.0);
    if (!mercy_blocks) {
        const float f = r.read_f32(60);
        // A factor below 1 scales the whole sum, one above adds its surplus: with m at 1.5, f 0.8
        // gives 1.2 and f 1.5 gives 2.0.
        m = f < 1 ? f * m : m + (f - 1);
    }
    damage = std::max(1.0, m * damage);

    // ---- step 5: the second stage ----
    if (q.source_record == nullptr) {
        double m2 = 1;
        const int32_t u_id = u.data() ? u.data()->game_id() : 0;
        for (const auto& [p, count] : t.passive_effects_of(31)) {
            for (int i = 0; i < 4; ++i) {
                if (p->parameter(i) == u_id) {
                    m2 += counted(count, value_at(*p, 1));
                    // An id listed twice in one record counts once.
                    break;
                }
            }
        }
        // The floor is 0 here, not 1, so a kind-31 total of -1 cancels the hit.
        damage = std::max(0.0, m2 * damage);
    }

    // ---- step 6: the element ----
    const bool resistible = element >= 0 && element <= 2;
    // Reflected hits skip the resistances, though step 10 still applies to them.
    if (!q.reflected && resistible) damage = damage * resist_factor(q, element, t);

    // ---- step 7: the third stage ----
    {
        double m3 = 1;
        if (no_lead_or_source) {
            for (const auto& [p, count] : view.effects_of(8))
                if (p->parameter(0) != 1 || out.weapon_hit) m3 += counted(count, value_at(*p, 1));
        }
        for (const auto& [p, count] : t.passive_effects_of(9)) m3 += counted(count, value_at(*p, 1));
        if (!passive_list_empty(t)) {
            for (const auto& [p, count] : t.passive_effects_of(72))
                if (holds_condition(t, p->parameter(0))) m3 += value_at(*p, side);
        }
        if (q.source_record == nullptr) {
            // Kind 79 works only while its holder's log has a positive standing_state. The
            // attacker's side uses value 0, the target's value 1.
            const auto aura = [](const unit::unit_t& who) {
                return who.log != nullptr && who.log->standing_state > 0;
            };
            if (view.has_effect(79) && aura(u)) {
                strongest_t s;
                for (const auto& [p, count] : view.effects_of(79)) s.add(counted(count, value_at(*p, 0)));
                m3 += s.sum();
            }
            if (t.has_passive_effect(79) && aura(t)) {
                strongest_t s;
                for (const auto& [p, count] : t.passive_effects_of(79))
                    s.add(counted(count, value_at(*p, 1)));
                m3 += s.sum();
            }
        }
        // There is no floor at this stage, so the damage may be zero or negative; the steps that
        // need a positive value test for it.
        damage = m3 * damage;
    }

    // ---- step 8: class and unit modifiers ----
    const bool class_one = (r.raw[85] & 0x0C) == 0x0C;
    if (damage > 0) {
        if (record_bit(r, 32, 0)) {
            apply_modifier(damage, view.effects_of(96), !class_one);
        } else if (record_bit(r, 32, 1)) {
            apply_modifier(damage, view.effects_of(97), !class_one);
        }
    }
    if (damage > 0 && t.held_by() != nullptr) apply_modifier(damage, t.passive_effects_of(75), false);
    if (damage > 0) {
        if (record_bit(r, 32, 0)) {
            apply_modifier(damage, t.passive_effects_of(88), false);
        } else if (record_bit(r, 32, 1)) {
            apply_modifier(damage, t.passive_effects_of(89), false);
        }
    }
    if (damage > 0) {
        double f = 1;
        if (record_bit(r, 34, 1)) {
            const auto* list = u.passive_list();
            if (list && std::any_of(list->begin(), list->end(), [](const auto& e) {
                    return e.second.condition != nullptr && (e.second.condition->flags51() & 0x10) != 0;
                }))
                f = 2;
        }
        // Halving after a doubling brings f back to 1 and the damage stays as it was.
        if (record_bit(r, 33, 2)) f = f * 0.5;
        if (f != 1) damage = damage * f;
    }

    // ---- step 9: the difficulty ----
    const info::difficultyinf_t* difficulty = u.system != nullptr ? u.system->difficulty : nullptr;
    const uint32_t option_word = difficulty ? static_cast<uint32_t>(difficulty->read_i32(120)) : 0;
    if (difficulty != nullptr) {
        const double factor = difficulty->read_f32(t.hostile_flags() == 0 ? 12 : 16);
        // A factor above 1 applies to every target, while kind 101 refuses one below 1. An applied
        // factor leaves at least 1.
        if (factor > 1 || (factor < 1 && !t.has_passive_effect(101))) damage = std::max(1.0, factor * damage);
    }

    // ---- step 10: the element multiplier ----
    if (damage > 0 && resistible) {
        double s = 0;
        for (const auto& [p, count] : t.passive_effects_of(44))
            if (p->parameter(0) == element) s += counted(count, value_at(*p, 0));
        // The sum is itself the multiplier, not a bonus on top of 1: entries of 0.5 and 1.5 double
        // the damage. A sum of 0 means no change.
        if (s != 0) damage = damage * s;
    }

    // ---- step 11: the integer ----
    damage = truncate_damage(damage);
    if (record_bit(r, 33, 6)) damage = 1;
    out.lethal = lethal;

    // ---- step 12: lethal blows and certain defeat ----
    if (lethal) {
        // With damage 30 against a maximum HP of 240 this gives just under 1000, so the number
        // shown by a kill has one digit more than the largest of the three.
        damage = lethal_damage_of(std::max({damage, target.recorded_max_hp, q.target_hp}));
    } else if (record_bit(r, 33, 3)) {
        const double a = target.recorded_max_hp;
        // For a maximum HP of 120 this is the double just below 121.
        damage = std::max(a, std::nextafter(std::floor(a + 1), 0.0));
    }

    // ---- step 13: survival ----
    if (mercy_blocks || record_bit(r, 34, 0) ||
        ((option_word & kOptionPartyKeepsOneHp) != 0 && t.party_flags() != 0)) {
        // Runs after the lethal override and so limits that too: 80 damage against 50 HP becomes
        // 49 and leaves 1.
        if (q.target_hp - damage < 1) damage = q.target_hp - kOneAndAnUlp;
    }
    if ((option_word & kOptionPartyTakesOne) != 0 && damage > 1 && t.party_flags() != 0 &&
        !t.has_passive_effect(101))
        damage = 1;

    // ---- step 14: no damage ----
    if (record_bit(r, 32, 5)) {
        out.damage = 0;
        return out;
    }

    // ---- step 15: the nullifying family ----
    const int32_t t_data_family = data_family(t);
    if (damage > 0 && class_bit && t_data_family != 0) {
        // Uses the real family, not the kind-30 substitute. It clears the damage of a lethal blow
        // too, while out.lethal stays set.
        for (const auto& [p, count] : view.effects_of(67)) {
            if (p->parameter(0) == t_data_family) {
                damage = 0;
                break;
            }
        }
    }
    if (is_player(u)) report_weapon_nullifies(u, t, t_data_family, target);
    out.damage = damage;
    return out;
}

}  // namespace quenlow::battle::logic
