/*
 * Resolves an attack record against one target at a time. attack_t::call asks is_hit, gets the
 * damage from compute_damage and passes it to apply_damage, which writes the HP, the log lines,
 * the reaction events and the side effects. A reflected blow takes the same path with victim and
 * source exchanged. The hit memo of the action, the flags on the target's snapshot and the order
 * carry results from one blow to the next. before_compute stands apart and only queues a visual
 * effect chosen by the user's passives.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "battle/base/system.h"
#include "battle/logic/action_classes.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/damage.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/hit_side_effects.h"
#include "battle/logic/services.h"
#include "battle/logic/skill_use.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/stat_values.h"
#include "battle/logic/texts.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_names.h"
#include "data/formulas.h"
#include "data/items.h"
#include "data/record_tables.h"
#include "data/record_types.h"

namespace quenlow::battle::logic {

namespace {

constexpr int32_t kTextLethal = 21;
constexpr int32_t kTextCritical = 22;
constexpr int32_t kTextDamage = 23;
constexpr int32_t kTextRecovery = 26;
constexpr int32_t kTextLethalItem = 240;
constexpr int32_t kEventUse = 12;
constexpr int32_t kEventLowHp = 15;
constexpr int32_t kEventFellToOwnSide = 16;
constexpr int32_t kEventFellToOtherSide = 17;

// A knock-out unit falls to 1 HP instead of dying.
bool is_knockout_unit(const unit::unit_t& u) {
    return u.data() != nullptr && (u.data()->raw[69] & 0x40) != 0;
}
// The cast cuts off the fraction: 41 of 200 HP is 20.5 and counts as 20. The maximum must not be
// zero.
int32_t hp_percent(double hp, double max_hp) {
    return static_cast<int32_t>(hp * 100.0 / max_hp);
}

// The evasion chance test: the engine is drawn from only strictly between 0 and 1.
bool evasion_chance(double p) {
    // Written as a negated test so that NaN also counts as no chance. Sure outcomes draw no number
    // and so leave the evasion engine's sequence untouched.
    if (!(p > 0)) return false;
    if (p >= 1) return true;
    return p > logic_uniform(run_engine::evasion);
}

}  // namespace

bool attack_t::is_hit(unit_snapshot_t& target) {
    // Tested before the memo, so a target deflected or evaded earlier in the use stays missed even
    // if the memo holds a hit.
    if (target.deflected != 0 || target.evaded != 0) return false;
    const unit::unit_t* key = target.unit.get();
    // Each unit is rolled for once per action object; later blows reuse the answer, where 0 is a
    // hit.
    if (const auto it = hit_memo.find(key); it != hit_memo.end()) return it->second == 0;
    const int32_t r = evasion_roll(target);
    hit_memo[key] = r;
    return r == 0;
}

// Returns 0 for a hit and 1 for a miss. The order of the tests decides: a dead target is missed
// even by a record that never misses, and such a record ignores deflection and evasion.
int32_t attack_t::evasion_roll(unit_snapshot_t& target) {
    const unit::unit_t& t = *target.unit;
    const auto& r = *record;
    if (!unit::unit_is_alive(t)) return 1;
    if (record_bit(r, 33, 3)) return 0;
    if (target.deflected != 0 || target.evaded != 0) return 1;
    // A use that has a source record skips the deflection passive altogether.
    const bool has_source = use != nullptr && use->source_record != nullptr;
    if (!has_source && t.has_passive_effect(36)) {
        // Set as soon as the passive is met, even if the blow then gets through because the
        // reflection answer is 2 or bit 0 of byte 32 is clear.
        target.deflection_seen = 1;
        if (reflection_of(target) != 2 && record_bit(r, 32, 0)) {
            target.deflected = 1;
            return 1;
        }
    }
    if (t.has_passive_effect(105)) {
        // The chances add up over all passives and over both class bits. A count of 2 with values
        // 0.1 and 0.2 gives 0.2 for bit 0 alone and 0.6 when both bits are set.
        double s = 0;
        for (const auto& [p, count] : t.passive_effects_of(105)) {
            if (record_bit(r, 32, 0)) s += static_cast<double>(static_cast<float>(count) * p->read_f32(32));
            if (record_bit(r, 32, 1)) s += static_cast<double>(static_cast<float>(count) * p->read_f32(36));
        }
        if (evasion_chance(s)) {
            target.evaded = 1;
            return 1;
        }
    }
    // A signed percentage: 30 misses with chance 0.3, 100 or more misses without a draw, and a
    // negative value never misses. This miss sets no evaded flag on the target.
    const int32_t evasion = static_cast<int8_t>(r.raw[41]);
    if (evasion != 0 && evasion_chance(evasion / 100.0)) return 1;
    return 0;
}

bool attack_t::call(act::subject_t& subject, unit_snapshot_t& target, const target_list_t& targets) {
    const auto& r = *record;
    unit::unit_t& t = *target.unit;
    // The level test comes first, so a subject below level 2 costs no evasion roll.
    if (subject.hit_level < 2 || !is_hit(target)) {
        // A deflected blow also asks for the weapon-wear check at the end of the use.
        if (order != nullptr && target.deflected != 0) order->deflection_flag = order->wear_check = 1;
        if (order != nullptr && target.evaded != 0) order->evasion_flag = 1;
        return false;
    }
    // An NPC that already has a knock-out rank is not struck again, except by itself.
    if (is_knockout_unit(t) && &t != user->unit.get() && is_npc(t) && t.get_ai()->knockout_rank != 0)
        return false;

    // Both amounts are read before any damage; apply_damage subtracts from the one it is given.
    const double user_hp = capped_amount(*user);
    const double target_hp = capped_amount(target);
    double total = 0;
    bool weapon_hit = false;
    passive_view_t view(user->unit.get());
    const bool reflected = reflection_of(target) != 0;
    const data::item_t* item = use != nullptr ? use->item.get() : nullptr;
    const info::unitinf_t* source_record = use != nullptr ? use->source_record : nullptr;
    const bool command_flag = order != nullptr && (order->order_flags & 0x04) != 0;

    damage_request_t q;
    q.target_hp = target_hp;
    q.target = &target;
    q.record = record;
    q.lead_record = lead_record;
    q.thrown_item = item;
    q.source_record = source_record;
    q.action = this;
    q.reflected = reflected;

    // The joint attack: companions next to the target strike instead of the user.
    bool joint = false;
    int32_t joined = 0;
    if (record_bit(r, 33, 4)) {
        for (unit_snapshot_t* c : targets) {
            const unit::unit_t& cu = *c->unit;
            // Only companions among the use's own targets can join, and the struck unit never
            // joins against itself.
            if ((cu.flags() & unit::kTypeValet) == 0 || cu.id == t.id) continue;
            const int32_t dx = std::abs(cu.area().begin.x - t.area().begin.x);
            const int32_t dz = std::abs(cu.area().begin.z - t.area().begin.z);
            // Corner distance must be exactly 1, diagonals included. For a target at (5, 5) a
            // companion at (6, 4) joins, while one at (7, 5) or on the same cell does not.
            if (std::max(dx, dz) != 1) continue;
            joint = true;
            ++joined;
            // Lives for this pass only; the request points at it, so each pass has to set the
            // pointer again.
            passive_view_t companion_view(&cu);
            q.attacker = c;
            q.attacker_passives = &companion_view;
            // The command flag and the subject are left unset in the request for these blows; only
            // the solo strike fills them in.
            const damage_result_t d = compute_damage(q);
            if (d.weapon_hit) weapon_hit = true;
            total += d.damage;
        }
    }
    // The companions that strike together are the combined attack's participants.
    if (order != nullptr && joined > order->participants) order->participants = joined;
    // With no companion next to the target the user strikes alone, even for a joint record.
    if (!joint) {
        q.command_flag = command_flag;
        q.attacker = user;
        q.attacker_passives = &view;
        q.subject = &subject;
        const damage_result_t d = compute_damage(q);
        total = d.damage;
        weapon_hit = d.weapon_hit;
        if (d.lethal && record_bit(r, 33, 7) && item != nullptr && item->id != 0 && order != nullptr) {
            if (auto message = plain_text(kTextLethalItem)) {
                unit::append_unit_name(*message, t);
                fill_name(*message, item->id);
                add_show_log(*order, narrow_text(*message), 4);
            }
        }
    }
    if (total > 0 && is_npc(t)) {
        auto ai = t.get_ai();
        // The count stops at the largest int32 instead of overflowing. It goes up for the target
        // even when the blow is reflected.
        if (ai->hit_count != INT32_MAX) ++ai->hit_count;
    }

    if (reflected) {
        subject.reflected = 1;
        passive_view_t target_view(&t);
        // The blow lands in the user's own subject, with the target as source and the target's
        // passives in force. The lethal mark and the hit level still come from the target's
        // subject.
        act::subject_t& own = subject_of(*user->unit);
        apply_damage(own, *user, target, target_view, user_hp, total, weapon_hit, subject.lethal != 0,
                     subject.hit_level >= 3, command_flag, true);
        // The user's own record shows the blow; the use reports the user's defeat from
        // the order, with this target as the one that defeated it.
        if (own.fell != 0 && order != nullptr && order->user_dead_value == 0) order->user_dead_value = own.fell;
    } else {
        apply_damage(subject, target, *user, view, target_hp, total, weapon_hit, subject.lethal != 0,
                     subject.hit_level >= 3, command_flag, false);
    }
    // True means the blow landed, even if its damage was 0.
    return true;
}

// Negative damage is a recovery. The HP is written before the lines, events and side effects,
// which look at the victim's state after the blow.
bool attack_t::apply_damage(act::subject_t& act_unit, unit_snapshot_t& victim, unit_snapshot_t& source,
                            passive_view_t& source_passives, double victim_hp, double damage, bool weapon_hit,
                            bool lethal, bool critical, bool command_flag, bool reflected) {
    unit::unit_t& v = *victim.unit;
    unit::unit_t& s = *source.unit;
    victim.damage_total += damage;
    double now = victim_hp - damage;
    bool spared = false;

    // Knock-out units stay at 1 HP and are queued; one that hurt itself just falls.
    if (is_knockout_unit(v) && now < 1) {
        // Leaves before the gauge is written: only the fall is marked, with no HP change, line or
        // event.
        if (&s == &v) {
            act_unit.fell = 1;
            return true;
        }
        // With 30 HP and 45 damage, now goes from -15 to 1, while the HP note below still receives
        // the full -45.
        spared = true;
        now = 1;
        if (system != nullptr) {
            // The queue is created by the first unit that needs it.
            if (!system->knockout_queue) system->knockout_queue = std::make_unique<std::deque<int32_t>>();
            system->knockout_queue->push_back(v.id);
        }
        if (is_npc(v)) {
            auto ai = v.get_ai();
            if (!is_npc(s)) {
                ai->knockout_rank = 1;
            } else {
                // A unit downed by an NPC ranks one behind it, and the lowest rank is kept. A
                // source of rank 2 gives 3 to a victim without a rank, but a victim that already
                // has 2 stays at 2.
                const int32_t rank = std::max(1, s.get_ai()->knockout_rank + 1);
                ai->knockout_rank = ai->knockout_rank == 0 ? rank : std::min(ai->knockout_rank, rank);
            }
        }
    }

    set_gauge(victim, kGaugeHp, now);
    note_hp_change(act_unit, victim, victim_hp, now, -damage);
    // Anything below 1 counts as fallen, so half a point of HP does not keep a unit up. A spared
    // unit is at exactly 1 and passes.
    if (now < 1) act_unit.fell = 1;
    if (spared && act_unit.hp) act_unit.spared = 1;
    if (damage > 0 && is_npc(v)) v.get_ai()->attacker_kinds |= s.flags();

    if (order != nullptr && reflected) {
        // One line for each reflector and place: the same unit gets another line only if its area
        // has changed since.
        auto& seen = order->rare_to_write().reflectors;
        const bool known = std::any_of(seen.begin(), seen.end(), [&](const auto& e) {
            return e.first == s.id && e.second.begin.x == s.area().begin.x &&
                   e.second.begin.z == s.area().begin.z && e.second.end.x == s.area().end.x &&
                   e.second.end.z == s.area().end.z;
        });
        if (!known) {
            seen.emplace_back(s.id, s.area());
            const bool named = !empty_text(group1_name(record->skill_id()));
            if (auto message = plain_text(named ? kTextReflectedSkill : kTextReflected)) {
                if (named) fill_skill_name(*message, record->skill_id());
                unit::append_unit_name(*message, s);
                add_show_log(*order, narrow_text(*message), 3);
            }
        }
    }

    // The damage lines: only the last of a use is shown for a unit.
    const bool both_quiet = s.data() != nullptr && v.data() != nullptr && (s.data()->raw[70] & 0x02) != 0 &&
                            (v.data()->raw[70] & 0x02) != 0;
    // No line appears without an HP report, or when source and victim both have bit 0x02 of byte
    // 70.
    if (order != nullptr && act_unit.hp && !both_quiet) {
        const double d = act_unit.hp->shown_delta();
        // All lines of this blow share one flag, so setting it later hides them together.
        auto flag = std::make_shared<bool>(false);
        const auto add_line = [&](std::string text) { add_show_log(*order, std::move(text), 4).skip = flag; };
        if (lethal) {
            if (auto m = plain_text(kTextLethal)) add_line(narrow_text(*m));
        } else if (critical) {
            if (auto m = plain_text(kTextCritical)) add_line(narrow_text(*m));
        }
        // A shown change of exactly 0 is worded as damage.
        if (auto m = plain_text(d <= 0 ? kTextDamage : kTextRecovery)) {
            unit::append_unit_name(*m, v);
            m->fill(kMessageNumber, number_text(act_unit.hp->logged_magnitude()).c_str(), nullptr);
            m->fill(kMessageColour, "[]", nullptr);
            add_line(narrow_text(*m));
        }
        // Hides the previous blow's lines, then leaves this blow's flag for the next one. After
        // three blows the first two flags are true and only the third blow's lines remain.
        if (victim.damage_line_flag) *victim.damage_line_flag = true;
        victim.damage_line_flag = flag;
    }
    // Pending lines follow the damage line. They are cleared below even without an order, so they
    // never reach a later use.
    if (order != nullptr) {
        for (std::string& line : victim.pending_lines) add_show_log(*order, std::move(line), 4);
    }
    victim.pending_lines.clear();

    // Reaction events of the actor.
    if (damage > 0 && act_unit.record != nullptr && (act_unit.record->raw[70] & 0x20) != 0 &&
        !record_bit(*record, 81, 5)) {
        victim.keep_for_source = 1;
        auto& events = act_unit.voice_kinds;
        if (order != nullptr && (order->order_flags & 0x01) != 0) events.push_back(kEventUse);
        if (!unit::unit_is_alive(v)) {
            // Two units are on the same side when both have party flags or neither has.
            events.push_back((s.party_flags() == 0) == (v.party_flags() == 0) ? kEventFellToOwnSide
                                                                              : kEventFellToOtherSide);
        } else if (victim.recorded_max_hp > 0 && hp_percent(now, victim.recorded_max_hp) <= 20 &&
                   hp_percent(victim_hp, victim.recorded_max_hp) > 20) {
            // Sent only by the blow that crosses the mark. With a maximum of 200, going from 50 to
            // 41 is 25 to 20 percent and sends it; going on from 41 to 30 does not.
            events.push_back(kEventLowHp);
        }
    }

    hit_effects_t hit{this,       &act_unit,    !reflected, &victim, &source_passives,
                      weapon_hit, command_flag, damage};
    run_hit_side_effects(hit);

    // A unit hurt below a kind-81 ratio turns into another.
    if (damage > 0 && unit::unit_is_alive(v) && v.has_passive_effect(81)) {
        // Reads the unit's HP again, after the side effects, instead of using the amount computed
        // above.
        const double ratio = v.current_hp() / victim.recorded_max_hp;
        for (const auto& [p, count] : v.passive_effects_of(81)) {
            if (!(p->read_f32(32) >= ratio)) continue;
            const info::unitinf_t* into = find_unitinf(p->parameter(0));
            // An id without a unit record still leaves a request holding null; a later passive
            // that matches replaces it, and the first one found ends the search.
            victim.transform_request = std::make_unique<transform_request_t>(into);
            if (into != nullptr) break;
        }
    }
    // Runs last, when the transform request has already been set.
    run_hit_requests(hit);
    return true;
}

// Returns true on every path, so it never stops the attack. An action with a lead record queues no
// effect here.
bool attack_t::before_compute(const target_list_t&) {
    if (lead_record != nullptr) return true;
    unit::unit_t& u = *user->unit;
    if (!u.has_passive_effect(58) && !u.has_passive_effect(59)) return true;
    data::item_list_t& items = data::items_list();
    std::array<int32_t, 3> equipped{};
    for (int32_t slot = 0; slot < 3; ++slot) {
        const data::item_t* item = items.at(items.find_equipped(u.data_id(), slot));
        // An empty slot counts as id 0 in the filter match.
        equipped[static_cast<size_t>(slot)] = item != nullptr ? item->id : 0;
    }
    int32_t id = 0;
    double value = 0;
    // The break below leaves the inner loop only. The first match of each kind is taken, and one
    // of kind 59 replaces that of kind 58.
    for (int32_t kind : {58, 59}) {
        for (const auto& [p, count] : u.passive_effects_of(kind)) {
            // The fraction is cut off, so a value of 0.7 becomes 0 and the passive is skipped.
            const auto whole = static_cast<int32_t>(p->read_f32(32));
            if (whole == 0) continue;
            const std::array<int32_t, 3> filter{p->parameter(0), p->parameter(1), p->parameter(2)};
            // A filter of three zeros accepts any equipment.
            if (filter != std::array<int32_t, 3>{} && !data::triple_filter_match(equipped, filter)) continue;
            id = whole;
            const float v = p->read_f32(36);
            value = std::isnan(v) ? 0.0 : v;
            break;
        }
    }
    if (order == nullptr || id == 0) return true;
    // The sign selects the kind of order: 12 queues a singly_so with effect 12, while -12 queues
    // an effect_so with effect 12 that also carries the unit's facing.
    if (id > 0) {
        auto& so = order->add<act::singly_so>();
        so.effect = id;
        so.unit_id = u.id;
        so.area = u.area();
        so.second_unit_id = u.id;
        so.second_area = u.area();
        so.value = value;
    } else {
        auto& so = order->add<act::effect_so>();
        so.effect = -id;
        so.dir = u.dir();
        so.area = u.area();
        so.unit_id = u.id;
        so.second_dir = u.dir();
        so.second_area = u.area();
        so.second_unit_id = u.id;
        so.value = value;
    }
    return true;
}

}  // namespace quenlow::battle::logic
