/*
 * Decides whether a condition may be given and lands, puts it on the unit and writes what changed
 * into the action's order. An action first asks condition_applicable and condition_lands, then
 * calls give_condition, which goes through grant_condition for the passive itself and
 * report_condition_given for the messages. The list of condition ids taken before the grant is
 * handed along this path, because later steps tell a new condition from a renewed one by comparing
 * it with the unit's present state. Weapon wear is the exception: it lowers the player's equipment
 * and puts no passive on the unit. Chances and durations draw from separate logic engines, so
 * adding, dropping or reordering a draw changes the later results of that engine.
 */
#include "battle/logic/conditions.h"

#include <algorithm>
#include <cmath>

#include "battle/base/system.h"
#include "battle/logic/action.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/skill_use.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/texts.h"
#include "battle/unit/hold.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_names.h"
#include "data/btConfig.h"
#include "data/formulas.h"
#include "data/items.h"
#include "data/record_tables.h"
#include "data/record_types.h"
#include "olib/float_utils.h"

namespace quenlow::battle::logic {

namespace {

constexpr uint32_t kInertUnitFlag = 0x00020000;
constexpr uint32_t kReactsFlag = 0x00200000;
constexpr int32_t kConditionCaused = 0x24000001;
constexpr int32_t kConditionFixedFormCancel = kConditionDisguise;
constexpr int32_t kEquipmentKind = 7;
constexpr int32_t kTextWornItem = 101;
constexpr int32_t kWildcardId = kUnsetValue;

bool is_companion(const unit::unit_t& u) {
    return (u.flags() & unit::kTypeValet) != 0;
}
bool contains(const condition_ids_t& ids, int32_t id) {
    // Binary search, so the ids must be sorted.
    return std::binary_search(ids.begin(), ids.end(), id);
}
int32_t clamp_turns(int64_t v) {
    // The lower bound stops one short of INT32_MIN because that value is kUnsetValue, which would
    // read as "no duration given".
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX));
}
// The side a unit stands on by its party byte: player 0, companion 1, others 2.
int32_t party_side(const unit::unit_t& u) {
    if (is_player(u)) return 0;
    return is_companion(u) ? 1 : 2;
}
// A recipient belongs with the giver: the player with the player, a companion with
// a companion, else any hostile unit.
bool belongs_with(const unit::unit_t& recipient, const unit::unit_t* giver) {
    // The answer picks the duration byte in grant_condition: 48 for a unit that belongs, 49 for
    // one that does not. A null giver leaves the decision to the hostile flags.
    if (giver != nullptr && is_player(*giver)) return is_player(recipient);
    if (giver != nullptr && is_companion(*giver)) return is_companion(recipient);
    return recipient.hostile_flags() != 0;
}
// The player's equipment that the weapon wear can lower.
bool wearable(const data::item_t& item, const unit::unit_t& target) {
    // The limit is where wear stops: if the table gives 99, an item at -98 can still drop to -99,
    // and one at -99 is left alone.
    return item.kind() == kEquipmentKind && item.owner == target.data_id() &&
           item.plus_value > -config_table_get_int(9, 99);
}

struct message_entry_t {
    int32_t id;
    int32_t base;
    int32_t code;
};
// Each row holds the condition id, the line for a unit that already held it and the reaction code,
// 0 for none. The line for a newly gained condition is the next number: 0x24000006 uses 53 when
// renewed and 54 when new.
constexpr message_entry_t kConditionMessages[] = {
    {0x24000001, 38, 18}, {0x24000002, 41, 19}, {0x24000003, 44, 20}, {0x24000004, 47, 21},
    {0x24000005, 50, 0},  {0x24000006, 53, 23}, {0x24000007, 198, 0}, {0x24000008, 56, 25},
    {0x24000009, 59, 0},  {0x2400000A, 64, 0},  {0x2400000B, 73, 0},  {0x2400000C, 67, 0},
    {0x2400000D, 75, 0},  {0x2400000E, 70, 0},  {0x2400000F, 77, 0},  {0x24000010, 79, 0},
    {0x24000011, 90, 0},  {0x24000015, 61, 0},  {0x24000017, 73, 0},  {0x24000018, 77, 0},
    {0x2400001A, 220, 0}, {0x2400001B, 82, 0},  {0x2400001F, 242, 0}, {0x24000021, 245, 0},
    {0x24000022, 93, 0},  {0x24000023, 281, 0},
};

}  // namespace

const info::conditioninf_t* condition_record(int32_t id) {
    return btCondition.find(id);
}

bool has_counterpart(const info::conditioninf_t& c) {
    return c.read_i32(16) != 0 || c.read_i32(20) != 0;
}

bool same_group(const unit::unit_t& a, const unit::unit_t& b) {
    return (a.party_flags() != 0) == (b.party_flags() != 0);
}

bool has_inert_flag(const unit::unit_t& u) {
    // A unit without a data record counts as not inert.
    return u.data() != nullptr && (u.data()->unit_flags() & kInertUnitFlag) != 0;
}

int32_t duration_side(const unit::unit_t& u, const info::conditioninf_t& c) {
    const int32_t side = u.side_code();
    if (side == 1 && (c.flags51() & 0x02) != 0 && u.system != nullptr && u.system->mode == 3) return 2;
    return side;
}

run_engine condition_engine(const unit::unit_t& u) {
    return u.side_code() == 0 ? run_engine::condition_party : run_engine::condition_other;
}

bool chance_roll(run_engine engine, double p) {
    // The two certain cases return without a draw and so leave the engine's sequence where it was.
    // The negated test below also turns NaN into a failure.
    if (p >= 1) return true;
    if (!(p > 0)) return false;
    return p > logic_uniform(engine);
}

bool condition_applicable(const unit_snapshot_t& target, const info::conditioninf_t* c,
                          const unit::unit_t* acting) {
    if (c == nullptr) return false;
    // The snapshot must hold a unit; it is dereferenced without a test.
    const unit::unit_t& t = *target.unit;
    if (!unit::unit_is_alive(t)) return false;
    // Wear is settled here, ahead of the inert and flag tests: it applies to the player alone, and
    // only while at least one item can still be lowered.
    if (c->condition_id() == kConditionWeaponWear) {
        if (!is_player(t)) return false;
        for (const data::item_t& item : data::items_list().modify_entries())
            if (wearable(item, t)) return true;
        return false;
    }
    if (has_inert_flag(t)) return false;
    if ((c->flags50() & 0x04) != 0 && is_companion(t)) return false;
    if ((c->flags50() & 0x08) != 0 && t.has_passive_effect(38)) return false;
    // A carry is refused when either side is already in a hold; a null acting unit skips its half
    // of the test.
    if (c->condition_id() == kConditionCarry && (t.in_hold() || (acting != nullptr && acting->in_hold())))
        return false;
    return true;
}

// Works in a fixed order: settle the turns, note the ids held before, add the passive, then remove
// what the new condition displaces. The removals happen only if the passive list reported a
// change, so a grant without effect costs the unit nothing.
grant_result_t grant_condition(unit::unit_t& u, const info::conditioninf_t& c, int32_t grade, int32_t turns,
                               int32_t bonus, const unit::unit_t* giver) {
    grant_result_t result;
    const int32_t id = c.condition_id();
    // The table starts at byte 24 with 12 bytes a grade and 4 a side, each side holding two 16-bit
    // bounds. Grade 1 for side 1 is at 24 + 12 + 4 = 40. A bound of 0x7FFF means unlimited.
    if (turns == kUnsetValue) {
        // Only grades 0 and 1 exist; anything else reads grade 1 rather than the flags.
        const size_t offset =
            24 + 12 * static_cast<size_t>(grade == 0 ? 0 : 1) + 4 * static_cast<size_t>(duration_side(u, c));
        const auto read = [&](size_t at) {
            const int32_t v = c.read_i16(at);
            return v >= 0x7FFF ? kUnlimitedTurns : v;
        };
        const int32_t first = read(offset);
        const int32_t second = read(offset + 2);
        // The record may hold its bounds in either order, while the draw gets the lower one first.
        // Equal bounds take no draw.
        const int32_t lo = std::min(first, second);
        const int32_t hi = std::max(first, second);
        turns = lo == hi ? lo : Xorshift::uniform_int<int32_t>(logic_engine(run_engine::duration), lo, hi);
    }
    // Flag 0x20 exempts a condition from these adjustments. The bonus cannot push the turns below
    // 1, and the group byte is added after that floor: 10 turns with bonus -12 give 1, a group
    // byte of 2 makes 3, and blindness on anyone but the player doubles it to 6. The sum is kept
    // in 64 bits so that additions to an unlimited duration are clamped instead of overflowing.
    if ((c.flags50() & 0x20) == 0 && turns > 0) {
        int64_t t = turns;
        if (bonus != 0) t = std::max<int64_t>(1, t + bonus);
        t += static_cast<int8_t>(c.raw[belongs_with(u, giver) ? 48 : 49]);
        if (id == kConditionBlind && !is_player(u)) t *= 2;
        turns = clamp_turns(t);
    }
    if (turns > 0 && is_companion(u) && u.get_ai()->excluded() != 0) turns -= 1;

    // Must be taken before the grant; the callers' reports compare against it.
    result.before = u.passive_id_list();
    result.added = u.grant_passive(id, turns).changed;
    if (result.added) {
        if (is_player(u) && giver != nullptr && (id == kConditionCaused || id == kConditionCarry) &&
            logic_services().note_condition_cause)
            logic_services().note_condition_cause(id == kConditionCaused ? 0 : 1, giver->data_id(),
                                                  giver->party_flags());
        // Bytes 4, 8 and 12 name up to three conditions that this one cancels, 0 meaning no entry.
        for (size_t at : {4u, 8u, 12u})
            if (const int32_t cancelled = c.read_i32(at); cancelled != 0) u.remove_passive(cancelled);
        if ((c.flags50() & 0x10) != 0 && u.has_passive_effect(38)) u.remove_passive(kWildcardId);
        if ((c.flags51() & 0x04) != 0) u.remove_passive(kConditionFixedFormCancel);
    }
    const bool had = contains(result.before, id);
    // Asked of the unit again, since the removals above may have altered its conditions after the
    // grant.
    const bool has = u.has_passive(id);
    if (id == kConditionConfusion && had != has)
        note_moved_object(std::static_pointer_cast<unit::object_t>(u.shared_from_this()));
    // Only a carry that has just begun sets the facing; give_condition uses it to turn the
    // carrier.
    if (id == kConditionCarry && !had && has && u.hug) result.facing = u.hug->dir;
    return result;
}

condition_message_t condition_message(const unit::unit_t& u, const info::conditioninf_t& c, bool announce,
                                      bool has_now, bool had_before) {
    condition_message_t out;
    // A condition the unit does not hold now, or one without a table row, gives an empty text and
    // code 0.
    if (!has_now) return out;
    const int32_t id = c.condition_id();
    for (const message_entry_t& e : kConditionMessages) {
        if (e.id != id) continue;
        out.text = unit_line(e.base + (had_before ? 0 : 1), u);
        // A renewed condition brings no reaction unless the caller asks for it with announce.
        out.code = had_before && !announce ? 0 : e.code;
        break;
    }
    return out;
}

void report_condition_given(act::action_t& order, act::subject_t& subject, unit_snapshot_t& recipient,
                            const info::conditioninf_t& c, const condition_ids_t& before, bool announce) {
    unit::unit_t& u = *recipient.unit;
    const int32_t id = c.condition_id();
    const condition_ids_t after = u.passive_id_list();
    const bool has = contains(after, id);
    const bool had = contains(before, id);
    if (id == kConditionConfusion && has && !had) {
        // A draw equal to the present direction is replaced by 7, so the unit turns away from
        // where it faced without a second draw: facing 3, a drawn 3 becomes 7 and the other draws
        // stand.
        int32_t d = Xorshift::uniform_int<int32_t>(logic_engine(run_engine::direction), 0, 6);
        if (d == u.dir()) d = 7;
        u.set_dir(d);
        subject.facing = d;
    }
    excluded_ids_t excluded;
    if (has) {
        const condition_message_t m = condition_message(u, c, announce, has, had);
        if (!m.text.empty()) {
            add_show_log(order, m.text, 4);
            // The condition and the three it cancels are excluded from the outcome report only
            // when its own line was logged.
            excluded = {id, c.read_i32(4), c.read_i32(8), c.read_i32(12)};
        }
        if (m.code != 0 && subject.record != nullptr && (subject.record->unit_flags() & kReactsFlag) != 0)
            subject.alt_voice_kinds.push_back(m.code);
    }
    recipient.condition_changed = 1;
    // The outcome is reported even when the condition did not take hold, so other changes between
    // the two lists still show.
    apply_unit_outcome_to_orders(order, u, before, after, excluded);
}

// ---- the giving action ----

bool base_add_condition_t::condition_lands(const unit_snapshot_t& target, const info::conditioninf_t& c,
                                           bool forced) {
    // A forced condition skips resistance and immunity altogether and fails only on a negative
    // roll_chance.
    if (forced) return roll_chance(target, c) >= 0;
    const unit::unit_t& t = *target.unit;
    const int32_t id = c.condition_id();
    const size_t side_offset = 32 + 4 * static_cast<size_t>(t.side_code());
    double r = 0;
    bool immune = false;
    // Sums the matching resistances from the column of the target's side. A wildcard passive
    // matches only conditions with flag 0x80. One value of 1 or more means immunity and ends the
    // walk.
    t.for_each_passive_effect(3, [&](const info::passiveinf_t& p) {
        const int32_t named = p.parameter(0);
        if (named != id && !(named == kWildcardId && (c.flags50() & 0x80) != 0)) return false;
        const float v = p.read_f32(side_offset);
        r += static_cast<double>(v);
        immune = v >= 1.0f;
        return immune;
    });
    if (immune) return false;

    // A condition the player already holds may be refused again.
    if (is_player(t) && ((c.flags51() & 0x01) != 0 || (c.flags50() & 0x88) != 0) &&
        id != kConditionWeaponWear && t.has_passive(id) &&
        chance_roll(condition_engine(t), config_table_get_double(39, 0.0)))
        return false;

    // A positive result lands and a negative one fails outright; 0 leaves it to the resistance
    // sum. Immunity was settled above and so beats a positive result, whereas two resistances of
    // 0.6 do not.
    const int32_t v = roll_chance(target, c);
    if (v != 0) return v > 0;
    const unit::unit_t* acting = user != nullptr ? user->unit.get() : nullptr;
    // The user's kind-100 passives weaken the resistance. Each takes its share from the original
    // sum r0, not from what is left: with r0 at 0.4, a value of 4 takes 3 * 0.4 / 4 = 0.3 and
    // leaves 0.1, and two values of 2 leave nothing.
    if (r > 0 && acting != nullptr && acting->has_passive_effect(100)) {
        const double r0 = r;
        for (const auto& [p, count] : acting->passive_effects_of(100)) {
            const int32_t named = p->parameter(0);
            const double pv = p->read_f32(32);
            if ((named == kWildcardId || named == id) && pv != 0) r -= (pv - 1) * r0 / pv;
        }
    }
    // The sum is the chance to resist, hence the negation: 0.3 lets the condition land about seven
    // times in ten.
    return !chance_roll(condition_engine(t), r);
}

give_result_t base_add_condition_t::give_condition(act::subject_t& subject, unit_snapshot_t& recipient,
                                                   const info::conditioninf_t& c, int32_t grade,
                                                   int32_t turns, int32_t bonus, bool announce,
                                                   const std::string& first_line,
                                                   const std::string& second_line) {
    give_result_t result{true, false};
    unit::unit_t& u = *recipient.unit;
    const int32_t id = c.condition_id();
    if (id == kConditionWeaponWear) {
        if (!is_player(u)) return result;
        for (data::item_t& item : data::items_list().modify_entries()) {
            // The loop does not stop at the first match: each item that can still be lowered loses
            // one level and gets its own line.
            if (!wearable(item, u)) continue;
            if (order != nullptr)
                if (auto m = plain_text(kTextWornItem)) {
                    // The item as the player knows it, with the level it had before.
                    m->fill_text(kMessageItem, data::item_display_name(item, 0, 5, 10, 3, 8, true, true, false),
                                 "[ffff40]");
                    add_show_log(*order, narrow_text(*m), 4);
                }
            item.plus_value -= 1;
            u.drop_battle_caches();
            result.given = true;
        }
        return result;
    }

    unit::unit_t* acting = user != nullptr ? user->unit.get() : nullptr;
    const grant_result_t grant = grant_condition(u, c, grade, turns, bonus, acting);
    result.given = grant.added;
    if (result.given) {
        if (id == kConditionCarry && user != nullptr) user->started_hug = 1;
        // For flag 0x10 the snapshot keeps the lowest id and a count, 0 standing for none yet:
        // 0x24000008 followed by 0x24000003 leaves 0x24000003 with a count of 2.
        if ((c.flags51() & 0x10) != 0) {
            if (recipient.bad_condition_id == 0 || recipient.bad_condition_id > id)
                recipient.bad_condition_id = id;
            ++recipient.bad_condition_count;
        }
    }
    if (dynamic_cast<unit::npc_unit_t*>(&u) != nullptr) {
        const bool newly = !contains(grant.before, id) && u.has_passive(id);
        // A blinded NPC loses the cell it was heading for.
        if (newly && id == kConditionBlind) u.get_ai()->target_cell = 0xFFFFFFFFu;
        // A mark given by a unit of the same side also sets the NPC's acted flag; units that are
        // neither player nor companion count as one side here.
        if (newly && id == kConditionMark && acting != nullptr && party_side(*acting) == party_side(u))
            u.get_ai()->acted_this_turn = 1;
    }
    // Without an order the changes above stand and nothing is reported.
    if (order == nullptr) return result;
    // The first line is logged whether or not the condition took hold, the second only if it did.
    if (!first_line.empty()) add_show_log(*order, first_line, 4);
    if (!second_line.empty() && result.given) add_show_log(*order, second_line, 4);

    if (grant.facing != -1 && acting != nullptr) {
        acting->set_dir(grant.facing);
        const bool listed = std::any_of(order->subjects.begin(), order->subjects.end(),
                                        [&](const act::subject_t& s) { return s.id == u.id; });
        // A carried unit that is already a subject of the order gets its update among the order's
        // moves; otherwise the user's own area is refreshed.
        if (listed)
            carry_update(order, order->rare_to_write().moves, u);
        else
            order->user.area_after = acting->area();
        // The direction is flagged only when it differs from the one in the order.
        if (order->user.direction != acting->dir()) {
            order->user.direction = acting->dir();
            order->user_dir_changed = 1;
        }
        auto& hug = order->add<act::begin_hug_so>();
        hug.unit = acting->id;
        hug.partner = u.id;
        hug.hug_flag = false;
    }
    report_condition_given(*order, subject, recipient, c, grant.before, announce);
    if (result.given) recipient.keep_for_source = 1;
    return result;
}

give_result_t base_add_condition_t::give_condition_quiet(act::subject_t& subject, unit_snapshot_t& recipient,
                                                         const info::conditioninf_t& c, int32_t turns,
                                                         int32_t bonus, bool announce) {
    // Quiet refers to the two extra lines, which are left empty; the condition's own message is
    // still reported. The grade is fixed at 0.
    return give_condition(subject, recipient, c, 0, turns, bonus, announce, {}, {});
}

// ---- usability ----

int32_t condition_usability(const unit::unit_t& user, const unit::unit_t& target,
                            const info::skillinf_t& record) {
    const int32_t id = record.read_i32(32);
    // Giving it again to a unit that holds it counts as not worthwhile, though the grant itself
    // could renew it.
    if (target.is_inert() || target.has_passive(id)) return 2;
    // For a target of the other group immunity is not looked at, so the answer stays 0 even if the
    // condition cannot land.
    if (!same_group(user, target)) return 0;
    const info::conditioninf_t* c = condition_record(id);
    if (c == nullptr) return 0;
    const size_t side_offset = 32 + 4 * static_cast<size_t>(target.side_code());
    // The walk stops at the first passive that alone gives full resistance, the same immunity rule
    // as in condition_lands; partial resistances are not summed and do not lower the answer.
    const bool immune = target.for_each_passive_effect(3, [&](const info::passiveinf_t& p) {
        const int32_t named = p.parameter(0);
        const bool matches = named == id || (named == kWildcardId && (c->flags50() & 0x80) != 0);
        return matches && p.read_f32(side_offset) >= 1.0f;
    });
    return immune ? 2 : 0;
}

}  // namespace quenlow::battle::logic
