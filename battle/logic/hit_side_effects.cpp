/*
 * Carries out what a hit sets off beyond its own damage: cured conditions, drained TP and life,
 * retaliation, and requests to release or split the victim. run_hit_side_effects works in a fixed
 * order on one attack and one victim snapshot, so later steps see the HP and passives that earlier
 * ones left. run_hit_requests only leaves unit records in the victim's snapshot, apart from
 * restarting the hit count after a split. Chances are rolled on chosen engines, so adding,
 * dropping or reordering a roll changes the results of those that follow.
 */
#include "battle/logic/hit_side_effects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "battle/logic/action_classes.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/conditions.h"
#include "battle/logic/damage.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/services.h"
#include "battle/logic/skill_use.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/stat_values.h"
#include "battle/logic/texts.h"
#include "battle/unit/hold.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_names.h"
#include "data/record_tables.h"
#include "data/record_types.h"

namespace quenlow::battle::logic {

namespace {

constexpr int32_t kConditionSleep = 0x24000002;
constexpr int32_t kTextTpDrain = 19;
constexpr int32_t kTextDamage = 23;
constexpr int32_t kTextRecovery = 26;
constexpr int32_t kTextRetaliation = 219;
constexpr int32_t kEventTpLow = 33;
constexpr int32_t kEventTpOut = 34;
constexpr int32_t kEventFellToOwnSide = 16;
constexpr int32_t kAttackType = 2;
constexpr int32_t kConditionType = 4;
constexpr uint32_t kPresentationCategory = 0x23;

// An attack whose use has a source record takes part in neither drain nor in retaliation.
bool has_source(const attack_t& a) {
    return a.use != nullptr && a.use->source_record != nullptr;
}
// The class bit of the record that counts for the attacking unit.
bool reacts(const info::unitinf_t* data) {
    return data != nullptr && (data->raw[70] & 0x20) != 0;
}
// A line of a text id naming the unit, with a number and the plain colour.
std::string amount_line(int32_t text, const unit::unit_t& u, int32_t amount) {
    return unit_number_line(text, u, amount, "[]");
}

// Chances by ascending value with how many tests each gets.
using chance_table_t = std::map<double, int32_t>;
// Runs each chance's tests in ascending order; true at the first success.
bool first_success(const chance_table_t& table, run_engine engine) {
    // With {10: 2, 30: 1} the rolls are 10, 10, 30, and the first success ends them, so the number
    // of draws taken from the engine varies.
    for (const auto& [p, count] : table)
        for (int32_t i = 0; i < count; ++i)
            if (chance_roll(engine, p)) return true;
    return false;
}

}  // namespace

std::shared_ptr<unit::unit_t> carrier_of(const unit::unit_t& u) {
    if (u.held_in.expired()) return nullptr;
    return u.held_by();
}

bool cure_conditions_on_hit(act::action_t& order, unit::unit_t& victim, unit_snapshot_t* snapshot,
                            CL_TIMING timing, const info::skillinf_t* hitting) {
    bool removed = false;
    const run_engine engine = condition_engine(victim);
    const unit::passive_list_t* list = victim.passive_list();
    if (list != nullptr && !list->empty()) {
        condition_ids_t before;
        // The id list is kept from the first removal that changed something, so it shows the state
        // before all cures. The report below can then cover them together by comparing it with the
        // final list.
        const auto remove = [&](int32_t id) {
            const unit::passive_change_t change = victim.remove_passive(id);
            if (change.changed && !removed) before = change.ids_before;
            removed = removed || change.changed;
        };
        std::map<int32_t, chance_table_t> cures;
        const int32_t side = victim.side_code();
        for (const auto& [p, count] : victim.passive_effects_of(55)) {
            // A hitting record with this bit leaves sleep in place; the other conditions can still
            // be cured.
            if (hitting != nullptr && record_bit(*hitting, 34, 4) && p->parameter(0) == kConditionSleep)
                continue;
            // Grouped by condition, then by chance: two effects of 20 for the same condition add
            // up to two separate rolls at 20, not one at 40.
            cures[p->parameter(0)][value_at(*p, side)] += count;
        }
        // The presence test comes first, so no roll is spent on a condition the victim does not
        // have.
        for (const auto& [id, table] : cures)
            if (victim.has_passive(id) && first_success(table, engine)) remove(id);
        // The disguise goes without a roll, whatever the chances above gave.
        if (victim.has_passive(kConditionDisguise)) remove(kConditionDisguise);
        if (removed) {
            if (snapshot != nullptr) snapshot->condition_changed = 1;
            apply_unit_outcome_to_orders(order, victim, before, victim.passive_id_list(), {}, 0, timing);
        }
    }

    // A carried victim may be dropped by the hit. This runs even if the victim has no passives of
    // its own, and it does not affect the return value, which speaks of the victim only.
    if (const std::shared_ptr<unit::unit_t> carrier = carrier_of(victim)) {
        chance_table_t drops;
        const int32_t side = victim.side_code();
        // The effects are the carrier's, but the victim's side picks which of their values is
        // used.
        for (const auto& [p, count] : carrier->passive_effects_of(73)) drops[value_at(*p, side)] += count;
        if (first_success(drops, engine)) {
            const unit::passive_change_t change = carrier->remove_passive(kConditionCarry);
            if (change.changed)
                apply_unit_outcome_to_orders(order, *carrier, change.ids_before, carrier->passive_id_list(),
                                             {}, 0, timing);
        }
    }
    return removed;
}

void drain_tp_on_hit(attack_t& attack, act::subject_t& act_unit, unit_snapshot_t& victim,
                     const passive_view_t& view, double damage) {
    const unit::unit_t& user = *attack.user->unit;
    const unit::unit_t& v = *victim.unit;
    // All conditions are tested before the first roll, so a hit that cannot drain leaves the
    // engine untouched. Effect 68 on the victim blocks the drain, and only a player-type victim
    // other than the attacker loses TP.
    if (!effective_class_bit(*attack.record, user) || has_source(attack) || !(damage > 0) || &v == &user ||
        !view.has_effect(53) || v.has_passive_effect(68) || (v.flags() & unit::kTypePlayer) == 0)
        return;
    int32_t sum = 0;
    // Each copy of a passive rolls by itself: two copies worth 5 drain 0, 5 or 10.
    for (const auto& [p, count] : view.effects_of(53))
        for (int32_t i = 0; i < count; ++i)
            if (chance_roll(run_engine::drain, value_at(*p, 0))) sum += p->parameter(0);
    if (sum < 1) return;
    const int32_t old_tp = unit::get_player_tp_clamped();
    // This can fall below 0, as 3 less 5 gives -2, so the test for empty below uses 0 or less.
    const int32_t new_tp = old_tp - sum;
    unit::set_player_tp(new_tp);
    note_gauge_change(act_unit, victim, kGaugeTp, old_tp, new_tp, -sum, false);
    if (attack.order != nullptr) {
        const std::string line = amount_line(kTextTpDrain, v, sum);
        if (!line.empty()) add_show_log(*attack.order, line, 4);
    }
    if (!reacts(act_unit.record)) return;
    // Events fire on crossing a mark, not on being under it: 25 to 15 crosses 20, 15 to 12 crosses
    // nothing, 12 to 9 crosses 10. Running out is tested first, so 15 to 0 reports only that.
    if (new_tp <= 0 && 0 < old_tp)
        act_unit.voice_kinds.push_back(kEventTpOut);
    else if ((new_tp <= 10 && 10 < old_tp) || (new_tp <= 20 && 20 < old_tp))
        act_unit.voice_kinds.push_back(kEventTpLow);
}

void drain_life_on_hit(attack_t& attack, act::subject_t*, unit_snapshot_t& victim, bool weapon_hit,
                       const passive_view_t& view, bool command_flag, double damage) {
    unit_snapshot_t& user_snapshot = *attack.user;
    const unit::unit_t& user = *user_snapshot.unit;
    const unit::unit_t& v = *victim.unit;
    if (!effective_class_bit(*attack.record, user) || has_source(attack) || !unit::unit_is_alive(user) ||
        (v.data() != nullptr && (v.data()->raw[70] & 0x02) != 0) || !(damage > 0) || &v == &user ||
        !view.has_effect(19))
        return;
    // One draw is taken and thrown away unless the record has this bit. Removing it would shift
    // the rolls below and the later ones on the same engine.
    if (!record_bit(*attack.record, 84, 7)) logic_engine(run_engine::drain)();
    // Enemy-form victims take their chance from column 2, the others from the column of their
    // side.
    const int32_t index = (v.flags() & unit::kTypeEnemyForm) != 0 ? 2 : v.side_code();
    double heal = 0;
    view.visit_effects(19, [&](const info::passiveinf_t& p) {
        // A nonzero parameter 0 limits the passive to weapon hits.
        if (p.parameter(0) != 0 && !weapon_hit) return false;
        double chance = value_at(p, index);
        // Parameter 2 is a percentage of the chance: 50 with a chance of 40 gives 20. Parameter 1
        // is a percentage of the damage, so 10 on 80 damage heals 8, and successful passives add
        // up.
        if (command_flag) chance = p.parameter(2) * chance / 100;
        if (chance_roll(run_engine::drain, chance)) heal += p.parameter(1) * damage / 100;
        return false;
    });
    if (!(heal > 0)) return;
    // The sum is rounded down once, with a minimum of 1: 7.9 heals 7 and 0.4 heals 1.
    const double h = std::max(1.0, std::floor(heal));
    const double before = user.current_hp();
    set_unit_hp(user_snapshot, before + h);
    note_hp_change(attack.subject_of(user), user_snapshot, before, before + h, h);
    if (attack.order != nullptr) {
        // The line reports what was healed, not what was drained.
        const auto gained =
            static_cast<int32_t>(std::max(0.0, std::trunc(user.current_hp()) - std::trunc(before)));
        const std::string line = amount_line(kTextRecovery, user, gained);
        if (!line.empty()) add_show_log(*attack.order, line, 4);
    }
}

void retaliate_on_hit(attack_t& attack, act::subject_t&, unit_snapshot_t& victim, bool, double damage) {
    const info::skillinf_t& r = *attack.record;
    unit_snapshot_t& user_snapshot = *attack.user;
    unit::unit_t& user = *user_snapshot.unit;
    unit::unit_t& v = *victim.unit;
    if (!record_bit(r, 32, 0) || record_bit(r, 33, 1) || attack.lead_record != nullptr || has_source(attack))
        return;
    if (is_npc(user) && user.get_ai()->knockout_rank > 0) return;
    act::action_t* order = attack.order;

    // The count is not used, so a stacked passive answers once per hit.
    for (const auto& [p, count] : v.passive_effects_of(46)) {
        const int32_t skill_id = p->parameter(0);
        const int32_t family = p->parameter(1);
        const int32_t text = p->parameter(2);
        const bool show_damage = p->raw[28] != 0;
        const bool names_defeater = p->raw[29] != 0;
        const bool without_damage = p->raw[30] != 0;
        const int32_t user_family = user.data() != nullptr ? user.data()->read_i32(28) : 0;
        // Family 0 answers any attacker. An attacker without a record has family 0 and so meets
        // only those passives.
        if (family != 0 && family != user_family) continue;
        if (!without_damage && !(damage > 0)) continue;
        const info::skillinf_t* head = find_skillinf(&skill_id);
        if (head == nullptr) continue;

        // The announcement: a line naming the user and one naming the victim, hidden
        // until the retaliation did something.
        std::shared_ptr<bool> user_named, victim_named, third;
        // A true flag hides its line. The lines are added now so that they stand before the damage
        // lines, and the shared flag lets the code below uncover one once the outcome is known.
        if (text != 0 && order != nullptr) {
            user_named = std::make_shared<bool>(true);
            victim_named = std::make_shared<bool>(true);
            add_show_log(*order, unit_line(text, user), 4).skip = user_named;
            add_show_log(*order, unit_line(text, v), 4).skip = victim_named;
        }
        const int32_t presentation = head->read_i32(8);
        // A number whose top byte is 0x23 is not used as an effect: 0x23000001 is refused.
        const bool presentation_valid =
            presentation != 0 && (static_cast<uint32_t>(presentation) >> 24) != kPresentationCategory;
        const bool named = !empty_text(group1_name(skill_id));
        const std::vector<const info::skillinf_t*> records = skill_action_records(*head);

        int32_t attacks = 0;
        for (const info::skillinf_t* a : records) {
            if (a->read_i32(0x1C) != kAttackType) continue;
            ++attacks;
            // The roles are reversed: the victim attacks with its own passives and the user is the
            // target. HP is read again for each record, so a second attack starts from what the
            // first one left.
            passive_view_t view(&v);
            damage_request_t q;
            q.target_hp = user.current_hp();
            q.attacker = &victim;
            q.attacker_passives = &view;
            q.target = &user_snapshot;
            q.record = a;
            const double d = compute_damage(q).damage;
            const double before = user.current_hp();
            // Negative damage raises the HP, which is why the log below can choose the recovery
            // text.
            const double after = before - d;
            set_gauge(user_snapshot, kGaugeHp, after);
            act::subject_t& user_record = attack.subject_of(user);
            note_hp_change(user_record, user_snapshot, before, after, -d);
            if (d > 0 && is_npc(v)) v.get_ai()->attacker_kinds |= user.flags();
            // The victim is noted as the defeater only when the passive asks for it.
            if (names_defeater && !unit::unit_is_alive(user)) user_snapshot.defeated_by = victim.unit;
            if (show_damage && user_record.hp && order != nullptr) {
                const double s = user_record.hp->shown_delta();
                const int32_t magnitude = user_record.hp->logged_magnitude();
                std::string line;
                // The line naming the skill needs a usable effect number, a skill name and a shown
                // change of 0 or less. In other cases the plain damage or recovery line is used.
                if (presentation_valid && named && s <= 0) {
                    if (auto m = plain_text(kTextRetaliation)) {
                        unit::append_unit_name(*m, user);
                        m->fill(kMessageNumber, number_text(magnitude).c_str(), nullptr);
                        fill_skill_name(*m, skill_id);
                        line = narrow_text(*m);
                    }
                } else {
                    line = amount_line(s <= 0 ? kTextDamage : kTextRecovery, user, magnitude);
                }
                if (!line.empty()) add_show_log(*order, line, 4);
            }
            if (d > 0 && reacts(user.data()) && !unit::unit_is_alive(user))
                user_record.voice_kinds.push_back(kEventFellToOwnSide);
        }
        if (attacks > 0 && user_named) *user_named = false;

        bool landed = false;
        // Conditions come in a second pass, after all attack records, so they meet the user with
        // the HP and passives left by the attacks.
        for (const info::skillinf_t* c : records) {
            if (c->read_i32(0x1C) != kConditionType) continue;
            skill_use_t request(head, 0, {}, 0);
            condition_t retaliation(order, &victim, &request, c, nullptr);
            // Adds a second, still hidden line naming the victim, at most once per passive, and
            // only while the announcement is hidden. If an attack has already uncovered the user's
            // line, none is added.
            const auto notice = [&] {
                if (order == nullptr || !user_named || !victim_named || !*user_named || !*victim_named ||
                    third)
                    return;
                third = std::make_shared<bool>(true);
                add_show_log(*order, unit_line(text, v), 4).skip = third;
            };
            if (retaliation.condition_compute(attack.subject_of(user), user_snapshot, true, notice))
                landed = true;
        }
        // A condition that took hold uncovers the later line if there is one, otherwise the user's
        // line. If nothing landed, that later line stays hidden.
        if (landed) {
            if (third)
                *third = false;
            else if (user_named)
                *user_named = false;
        }

        // One effect on the user stands for all attack records of this passive; conditions alone
        // do not show it.
        if (attacks > 0 && presentation_valid && order != nullptr) {
            auto& so = order->add<act::singly_so>();
            so.effect = presentation;
            so.unit_id = user.id;
            so.area = user.area();
            so.second_unit_id = user.id;
            so.second_area = user.area();
            so.value = 0;
            so.flag = 0;
        }
    }
}

void request_release_on_hit(attack_t& attack, unit_snapshot_t& victim, double damage) {
    unit::unit_t& v = *victim.unit;
    if (!(damage > 0) || !record_bit(*attack.record, 32, 0) || !unit::unit_is_alive(v) ||
        !v.has_passive_effect(49) || has_form_flag(v))
        return;
    // Measured against the maximum HP recorded in the snapshot: 30 of 120 gives 0.25.
    const double ratio = std::max(0.0, v.current_hp() / victim.recorded_max_hp);
    for (const auto& [p, count] : v.passive_effects_of(49)) {
        const double threshold = value_at(*p, 0);
        const info::unitinf_t* into = find_unitinf(p->parameter(0));
        if (!(threshold > ratio) || into == nullptr) continue;
        if (!victim.release_request) victim.release_request = std::make_unique<unit_request_t>();
        // The cast relies on the stored request having been created as a unit_request_t, as the
        // line above does.
        auto& request = static_cast<unit_request_t&>(*victim.release_request);
        // The same record goes in twice, so the request lists two units of one kind.
        request.records.push_back(into);
        request.records.push_back(into);
        // The threshold is strictly greater than the ratio here, so this is at least 0 and below
        // 1: 0.25 against 0.5 gives 0.5. The first passive that fits ends the search.
        request.ratio = ratio / threshold;
        request.passive = p;
        return;
    }
}

void request_split_on_hit(attack_t& attack, unit_snapshot_t& victim, double damage) {
    unit::unit_t& v = *victim.unit;
    if (!(damage > 0) || (attack.user->unit->flags() & unit::kTypePlayer) == 0 || !unit::unit_is_alive(v) ||
        !v.has_passive_effect(48) || !is_npc(v))
        return;
    auto ai = v.get_ai();
    const int32_t hits = ai->hit_count;
    for (const auto& [p, count] : v.passive_effects_of(48)) {
        const int32_t h = p->parameter(3);
        // Parameter 3 is the least number of hits; below it no roll is made.
        if (hits < h) continue;
        const float v1 = value_at(*p, 0);
        const float v2 = value_at(*p, 1);
        const float v3 = value_at(*p, 2);
        float chance = v2;
        // The chance moves in a line from v2 at h hits to v3 at v1 hits. With h = 2, v1 = 6, v2 =
        // 10 and v3 = 50, 4 hits give a factor of 0.5 and a chance of 30. When v1 equals h the
        // factor is 1, which avoids dividing by zero.
        if (v2 != v3) {
            const float factor = v1 == static_cast<float>(h)
                                     ? 1.0f
                                     : static_cast<float>(hits - h) / (v1 - static_cast<float>(h));
            chance = v2 + (v3 - v2) * factor;
        }
        if (!chance_roll(run_engine::split, chance)) continue;
        if (!victim.split_request) victim.split_request = std::make_unique<unit_request_t>();
        auto& request = static_cast<unit_request_t&>(*victim.split_request);
        for (int i = 0; i < 3; ++i)
            if (const info::unitinf_t* u = find_unitinf(p->parameter(i))) request.records.push_back(u);
        // The count restarts only when at least one unit record was found. Otherwise the empty
        // request is dropped, so that its presence always means there is something to split into,
        // and the next passive is tried.
        if (!request.records.empty()) {
            ai->hit_count = 0;
            return;
        }
        victim.split_request.reset();
    }
}

void run_hit_side_effects(const hit_effects_t& hit) {
    attack_t& attack = *hit.action;
    unit_snapshot_t& victim = *hit.victim;
    // Without an order there is nowhere to report to, so no condition is cured.
    if (attack.order != nullptr)
        cure_conditions_on_hit(*attack.order, *victim.unit, &victim, 0, attack.record);
    // A record with this bit stops here, after the cures but before any drain or retaliation.
    if (record_bit(*attack.record, 33, 4)) return;
    drain_tp_on_hit(attack, *hit.act_unit, victim, *hit.source_passives, hit.damage);
    if (hit.act_unit_is_subject) retaliate_on_hit(attack, *hit.act_unit, victim, hit.weapon_hit, hit.damage);
    // Life drain comes after retaliation on purpose of its alive test: a user felled by the answer
    // is not healed back.
    drain_life_on_hit(attack, hit.act_unit_is_subject ? hit.act_unit : nullptr, victim, hit.weapon_hit,
                      *hit.source_passives, hit.command_flag, hit.damage);
}

// Both requests are tried independently, so one hit can leave a release and a split request on the
// same victim.
void run_hit_requests(const hit_effects_t& hit) {
    request_release_on_hit(*hit.action, *hit.victim, hit.damage);
    request_split_on_hit(*hit.action, *hit.victim, hit.damage);
}

}  // namespace quenlow::battle::logic
