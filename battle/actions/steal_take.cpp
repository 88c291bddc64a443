/*
 * Moves items and money between the party and enemies, for steal (type 37) and take (type 62).
 * Both start with a hit test that asks whether the thief has room and whether the target has
 * something to lose. Compute then settles the target's side, and take_item_into or take_money_into
 * books the gain with the thief and logs it. The party's side is the run's item list and money
 * value, an enemy's side its status. The usability predicates ask the same two questions without
 * the memo.
 */
#include "battle/actions/steal_take.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "battle/actions/action_services.h"
#include "battle/actions/catalogue_helpers.h"
#include "battle/base/logic_records.h"
#include "battle/base/system.h"
#include "battle/logic/action_factory.h"
#include "battle/logic/action_predicates.h"
#include "battle/logic/floor_filters.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/moved_units.h"
#include "battle/logic/services.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/texts.h"
#include "battle/unit/unit_names.h"
#include "data/btConfig.h"
#include "data/drop_tables.h"
#include "data/formulas.h"
#include "data/game_data.h"
#include "data/item_ops.h"
#include "data/items.h"
#include "data/record_tables.h"

namespace quenlow::battle::actions {

namespace {

constexpr int32_t kTextStolenFromParty = 111;
constexpr int32_t kTextStolen = 195;
constexpr int32_t kTextStealFailed = 225;
constexpr int32_t kTextPartyGained = 272;
constexpr int32_t kTextEnemyGained = 273;
constexpr int32_t kTextTakeFailed = 274;
constexpr int32_t kLogTiming = 4;
constexpr int32_t kMoneyValue = 3;
constexpr int32_t kMoneyClass = 0x21000060;
constexpr int32_t kImmuneKind = 12;
constexpr int32_t kCooldown = 10;

// Read from the config table at each call, with 99999999 as the fallback, and returned in 64 bits
// so that sums compared with it do not wrap.
int64_t money_cap() {
    return config_table_get_int(8, 99999999);
}
int32_t party_money() {
    return data::get_ivalue(kMoneyValue);
}
bool is_money_thief(const info::unitinf_t* thief) {
    return thief != nullptr && (thief->raw[72] & 0x02) != 0;
}
bool is_boss(const unit::unit_t& u) {
    return (u.flags() & unit::kTypeRankEnemy) != 0;
}
// Null for a unit that is not an enemy, which callers use to tell the sides apart. It gives a
// writable enemy even from a const unit, so the query functions must take care to change nothing
// through it.
unit::enemy_unit_t* as_enemy(const unit::unit_t& u) {
    return dynamic_cast<unit::enemy_unit_t*>(const_cast<unit::unit_t*>(&u));
}
// The amount of the take record's cost rule at a level.
int32_t take_rule(const info::skillinf_t& record, int32_t level) {
    return data::cost_rule_value({record.read_i32(32), record.read_i32(36), record.read_f32(52)}, level);
}
// Whether the thief takes the item: the loot filter of the thief's record (a thief
// without one is no money thief).
bool takes_item(const info::unitinf_t* thief, const data::item_t& item) {
    // A thief without a record takes anything that has item data.
    return thief != nullptr ? logic::loot_filter_t{*thief}(item) : item.info != nullptr;
}
void raise_cooldown(unit::unit_t& thief) {
    // The cooldown is raised, not reset: a longer one that is already running stays.
    if (auto ai = thief.get_ai()) ai->steal_cooldown = std::max(ai->steal_cooldown, kCooldown);
}

// Steal weights of the belongings by item class (0: never taken).
int32_t class_weight(int32_t item_class) {
    // The weights count per entry, whatever the size of its stack. One entry of class 0x21000040
    // beside one of 0x21000062 is drawn at 10/11, the other at 1/11.
    switch (item_class) {
        case 0x21000020:
        case 0x21000021:
        case 0x21000022:
        case 0x21000023:
        case 0x21000024:
        case 0x21000050:
            return 3;
        case 0x21000030:
            return 6;
        case 0x21000040:
        case 0x21000061:
        case 0x21000063:
            return 10;
        case kMoneyClass:
            return 20;
        case 0x21000062:
            return 1;
        default:
            return 0;
    }
}

// The classes an item made from the drop table is drawn from, equally likely.
constexpr int32_t kDrawnClasses[13] = {0x21000020, 0x21000021, 0x21000022, 0x21000023, 0x21000024,
                                       0x21000030, 0x21000030, 0x21000040, 0x21000060, 0x21000061,
                                       0x21000061, 0x21000062, 0x21000062};

// The index is the caller's own number, a place in the belongings or in a record list, so it stays
// valid when the candidates are shuffled.
struct weighted_t {
    int32_t index;
    double weight;
};

// Shuffles the candidates with the steal engine, then picks one by weight; the
// index of the chosen entry.
int32_t shuffled_weighted_pick(std::vector<weighted_t>& candidates) {
    // The list must not be empty, because the last line reads its final entry; both callers test
    // for that first.
    Xorshift::xorshift_t<32>& engine = logic::logic_engine(logic::run_engine::steal);
    Xorshift::shuffle_targets(candidates.begin(), candidates.end(), engine);
    double total = 0.0;
    for (const weighted_t& c : candidates) total += c.weight;
    // The draw lies between 0 and the total, and the weights are taken off in turn. For weights 3,
    // 6 and 1 in this order and a draw of 0.5, r starts at 5; the 3 is not above it and leaves 2;
    // the 6 is above 2, so the second entry wins.
    double r = Xorshift::canonical_double(engine) * total;
    for (const weighted_t& c : candidates) {
        if (c.weight > r) return c.index;
        r -= c.weight;
    }
    // With positive weights this is reached only when rounding leaves a small rest.
    return candidates.back().index;
}

// A new item of the id as the floor would make it.
data::item_t make_floor_item(int32_t id, int32_t kind) {
    // Kinds 7 to 9 go to the equipment service when there is one; the fallback is a plain item
    // without an owner.
    if (kind >= 7 && kind <= 9) {
        if (const auto& make = action_services().floor_equipment) return make(id);
        data::item_t item = data::item_t::make(id, 0);
        item.owner = 0;
        return item;
    }
    data::item_t item = data::item_t::make(id, 0);
    // An initial stack of zero would give an item with nothing in it, hence at least one.
    if (item.info != nullptr) item.stack = std::max(1, data::item_stack_init(*item.info));
    // Drawn from the battle generator, so this roll does not move the steal engine.
    item.roll_identified(logic::battle_generator());
    return item;
}

// An item from the floor's drop table of a class drawn at random (empty: none).
data::item_t item_from_drop_table() {
    Xorshift::xorshift_t<32>& engine = logic::logic_engine(logic::run_engine::steal);
    // Indices 0 to 12 cover all 13 entries of the table. A class listed twice, such as 0x21000030,
    // comes up at 2/13, the others at 1/13.
    const int32_t item_class = kDrawnClasses[Xorshift::uniform_int<uint32_t>(engine, 0, 12)];
    const int32_t floor = logic::logic_services().floor_level ? logic::logic_services().floor_level() : 0;
    std::vector<weighted_t> candidates;
    std::vector<const info::unitinf_t*> records;
    for (const info::droppedinf_t* d = drop_table_begin(); d != nullptr && d != drop_table_end(); ++d) {
        const int32_t id = d->key();
        const uint32_t category = static_cast<uint32_t>(id) >> 24;
        if (id < 0 || category == 0x00 || category == 0x01 || category == 0x26 || category == 0x29 ||
            category == 0x2a)
            continue;
        const double weight = drop_weight_for_floor(d, floor);
        const info::unitinf_t* info = find_unitinf(id);
        // The negated comparison also turns away a weight that is not a number, which would spoil
        // the total in the pick. Kinds outside 6 to 11 are no items here.
        if (!(weight > 0.0) || info == nullptr || info->kind() < 6 || info->kind() > 11 ||
            info->item_class() != item_class)
            continue;
        // The candidate holds its place in the filtered record list, not in the drop table, and
        // the two lists grow together.
        candidates.push_back({static_cast<int32_t>(records.size()), weight});
        records.push_back(info);
    }
    // Nothing of the drawn class on this floor: the empty item tells the caller to look elsewhere.
    // No second class is drawn.
    if (candidates.empty()) return {};
    const info::unitinf_t* info = records[static_cast<size_t>(shuffled_weighted_pick(candidates))];
    return make_floor_item(info->game_id(), info->kind());
}

// The hidden trait of loot entering the belongings: decided now, and known when
// the run has identified the item.
void settle_trait(data::item_t& item) {
    // Called for its effect on the item; the answer is not used.
    item.is_identified();
    if (data::item_hooks::identification_state && data::item_hooks::identification_state(item.id) == 2)
        item.set_identified(true);
}

void log_item(logic::action_t& action, int32_t text, const data::item_t& item) {
    if (action.order == nullptr) return;
    auto message = logic::plain_text(text);
    if (!message) return;
    unit::item_display_name_with_count(*message, item);
    logic::add_show_log(*action.order, logic::narrow_text(*message), kLogTiming);
}

void log_thief(logic::action_t& action, int32_t text) {
    if (action.order != nullptr)
        logic::add_show_log(*action.order, logic::unit_line(text, *action.user->unit), kLogTiming);
}

// The hit memo shared by both thieves: a target they cannot rob is a miss that is
// not remembered; otherwise the first answer stands for the whole use.
template <class CanHold, class Has>
bool memo_hit(logic::has_is_hit_t& memo, const unit::unit_t& target, CanHold can_hold, Has has) {
    // Room is asked at each call because it can change within one use: an ordinary enemy that has
    // just robbed one target carries something and has no room for the next.
    if (!can_hold()) return false;
    if (auto it = memo.hit_memo.find(&target); it != memo.hit_memo.end()) return it->second == 0;
    const bool hit = has();
    // In the memo 0 stands for a hit and 1 for a miss.
    memo.hit_memo[&target] = hit ? 0 : 1;
    return hit;
}

}  // namespace

// Whether the thief has room, whatever the target owns. The party needs a free slot in its list,
// an ordinary enemy must be carrying nothing, and a boss may carry any number. A player is refused
// as thief, and a valet or an inert unit as target.
bool steal_can_hold(const unit::unit_t& user, const unit::unit_t& target) {
    if (target.is_inert() || is_player(user) || is_valet(target)) return false;
    if (is_party(user)) {
        data::item_list_t& items = data::items_list();
        return static_cast<uint32_t>(items.size()) < static_cast<uint32_t>(items.capacity());
    }
    if (const unit::enemy_unit_t* enemy = as_enemy(user))
        return is_boss(user) || enemy->status().carried.empty();
    return true;
}

bool steal_has_loot(const unit::unit_t& target, const info::unitinf_t* thief) {
    const bool money_thief = is_money_thief(thief);
    const auto acceptable = [&](const data::item_t& item) { return takes_item(thief, item); };
    if (is_party(target)) {
        // Equipment that is worn and bound is no loot. The same test stands in steal_from_party,
        // and the two must agree, or a hit could find nothing to pick.
        for (const data::item_t& item : data::items_list().entries())
            if (acceptable(item) && !item.is_equipped_and_bound()) return true;
        return false;
    }
    if (const unit::enemy_unit_t* enemy = as_enemy(target)) {
        if (money_thief && !(target.ai() && target.ai()->stolen_from)) return true;
        return std::any_of(enemy->status().carried.begin(), enemy->status().carried.end(), acceptable);
    }
    return false;
}

// How much more money the unit can hold: the party up to the cap, an enemy up to INT32_MAX. The
// floor at 0 covers a purse above the cap. A unit on neither side gets 0, which take_can_hold
// reads as unable to take.
int32_t money_room(const unit::unit_t& unit) {
    if (is_party(unit)) return static_cast<int32_t>(std::max<int64_t>(money_cap() - party_money(), 0));
    if (const unit::enemy_unit_t* enemy = as_enemy(unit)) {
        const unit::enemy_status_t& s = enemy->status();
        const int64_t money = s.take_amount_set ? s.take_amount : 0;
        return static_cast<int32_t>(std::max<int64_t>(INT32_MAX - money, 0));
    }
    return 0;
}

bool take_can_hold(const unit::unit_t& user, const unit::unit_t& target) {
    if (target.is_inert() || is_player(user) || is_valet(target)) return false;
    if (money_room(user) == 0) return false;
    // An enemy that already holds a set amount above zero takes nothing more while it has it.
    if (const unit::enemy_unit_t* enemy = as_enemy(user))
        if (enemy->status().take_amount_set && enemy->status().take_amount > 0) return false;
    return true;
}

bool take_has_money(const unit::unit_t& target, const info::skillinf_t& record) {
    // The record's rule comes first: at a level where it gives zero or less, even a rich target is
    // a miss.
    if (take_rule(record, target.current_level()) <= 0) return false;
    if (is_party(target)) return party_money() > 0;
    if (const unit::enemy_unit_t* enemy = as_enemy(target)) return enemy->take_amount_value(record) > 0;
    return false;
}

// ---- hand-overs ----

bool take_item_into(logic::action_t& action, logic::unit_snapshot_t& target, data::item_t item,
                    int32_t message) {
    if (item.id == 0) return false;
    unit::unit_t& thief = *action.user->unit;
    if (is_party(thief)) {
        data::item_list_t& items = data::items_list();
        // Both tests come before anything is written, so a refusal changes nothing here. Equipment
        // that still has an owner is refused, which is why steal_from_party clears the owner
        // beforehand.
        if ((item.is_equipment() && item.owner != 0) || items.check_add(item) != 0) return false;
        // Settled before the item is added, so that the belongings receive it in its final state
        // and the log line shows the same.
        settle_trait(item);
        items.add(item);
        target.item_changed = 1;
        log_item(action, kTextStolen, item);
        return true;
    }
    unit::enemy_unit_t* enemy = as_enemy(thief);
    if (enemy == nullptr) return false;
    if (item.is_equipment()) item.owner = 0;
    // Put in front, so whoever robs this enemy next meets the latest loot first: steal_from_enemy
    // searches from the front.
    enemy->status().carried.push_front(item);
    // What the enemy carries has changed, so its document is marked as out of date.
    enemy->status().document_current = false;
    target.item_changed = 1;
    log_item(action, message, item);
    raise_cooldown(thief);
    return true;
}

bool take_money_into(logic::action_t& action, logic::unit_snapshot_t& target, int32_t amount) {
    if (amount <= 0) return false;
    unit::unit_t& thief = *action.user->unit;
    int32_t gained = 0;
    int32_t text = 0;
    if (is_party(thief)) {
        const int32_t money = party_money();
        // Added in 64 bits: a purse near the top must not wrap before the cap.
        const int64_t now = std::min<int64_t>(money_cap(), int64_t{std::max(money, 0)} + amount);
        // With a cap of 99999999, a purse of 99999900 and 500 coming in, now is the cap and 99 are
        // gained. A purse at or above the cap gains nothing and is left as it is.
        if (now - money <= 0) return false;
        // A negative purse is counted from zero above, so the difference can exceed the amount and
        // even INT32_MAX.
        gained = static_cast<int32_t>(std::min<int64_t>(now - money, INT32_MAX));
        data::set_ivalue(kMoneyValue, static_cast<int32_t>(now));
        text = kTextPartyGained;
    } else if (unit::enemy_unit_t* enemy = as_enemy(thief)) {
        // The message shows what this call returns, not the amount that was asked for.
        gained = enemy->take_amount_add(amount);
        if (gained <= 0) return false;
        raise_cooldown(thief);
        text = kTextEnemyGained;
    } else {
        return false;
    }
    target.money_changed = 1;
    if (action.order != nullptr)
        if (auto message = logic::plain_text(text)) {
            message->fill(kMessageNumber, logic::number_text(gained).c_str(), nullptr);
            logic::add_show_log(*action.order, logic::narrow_text(*message), kLogTiming);
        }
    return true;
}

// ---- steal ----

bool steal_action_t::is_hit(logic::unit_snapshot_t& target) {
    const unit::unit_t& t = *target.unit;
    const unit::unit_t& u = *user->unit;
    return memo_hit(
        *this, t, [&] { return steal_can_hold(u, t); }, [&] { return steal_has_loot(t, u.data()); });
}

bool steal_action_t::compute(act::subject_t& subject, logic::unit_snapshot_t& target) {
    // Asked again for each target: the memo keeps the answer about loot, but the thief's room is
    // tested afresh.
    if (subject.hit_level < 2 || !is_hit(target)) return false;
    if (is_party(*target.unit)) return steal_from_party(target);
    if (is_enemy(*target.unit)) return steal_from_enemy(target);
    return false;
}

bool steal_action_t::steal_from_party(logic::unit_snapshot_t& target) {
    auto fail = [&] {
        log_thief(*this, kTextStealFailed);
        return false;
    };
    // Immunity is no part of the hit test or the predicate, so an immune target can be chosen and
    // hit; the protection shows here, as a failed theft with its log line.
    if (target.unit->has_passive_effect(kImmuneKind)) return fail();
    data::item_list_t& items = data::items_list();
    std::vector<data::item_t>& entries = items.modify_entries();
    const bool money_thief = is_money_thief(user->unit->data());
    std::vector<weighted_t> candidates;
    for (size_t i = 0; i < entries.size(); ++i) {
        const data::item_t& item = entries[i];
        if (item.is_equipped_and_bound()) continue;
        int32_t weight;
        // A money thief weighs the money class alone, all its entries alike. For other thieves
        // equipment with an owner counts 20: beside one entry of class 0x21000040 at 10 and one of
        // 0x21000062 at 1, it goes at 20/31.
        if (money_thief)
            weight = item.info != nullptr && item.info->item_class() == kMoneyClass ? 1 : 0;
        else if (item.is_equipment() && item.owner != 0)
            weight = 20;
        else
            weight = item.info != nullptr ? class_weight(item.info->item_class()) : 0;
        if (weight > 0) candidates.push_back({static_cast<int32_t>(i), static_cast<double>(weight)});
    }
    if (candidates.empty()) return fail();
    const size_t index = static_cast<size_t>(shuffled_weighted_pick(candidates));

    // A copy, because the entry itself is about to shrink or go. One piece is taken from a stack,
    // and equipment loses its owner.
    data::item_t loot = entries[index];
    if (loot.is_equipment())
        loot.owner = 0;
    else
        loot.stack = 1;
    // A party thief whose belongings refuse the loot leaves it where it was.
    if (is_party(*user->unit) && items.check_add(loot) != 0) return fail();
    // A larger stack just loses one piece. Equipment and last pieces leave the list, and are
    // unequipped first, while the entry still exists.
    if (!entries[index].is_equipment() && entries[index].stack > 1) {
        --entries[index].stack;
    } else {
        entries[index].unequip();
        items.erase(static_cast<int32_t>(index));
    }
    if (!take_item_into(*this, target, loot, kTextStolenFromParty)) return fail();
    // What the player stands in may depend on what it carries.
    if ((target.unit->flags() & unit::kTypePlayer) != 0 && order != nullptr)
        logic::update_cover_state_in_action(*order, *target.unit);
    return true;
}

bool steal_action_t::steal_from_enemy(logic::unit_snapshot_t& target) {
    unit::enemy_unit_t* victim = as_enemy(*target.unit);
    if (victim == nullptr) return false;
    const info::unitinf_t* thief = user->unit->data();
    const bool money_thief = is_money_thief(thief);
    // A party thief's belongings must take the loot whole (a full list still takes
    // a stack that merges into stacks below their limit); an item that does not fit
    // stays with its owner.
    auto fits = [&](const data::item_t& item) {
        return !is_party(*user->unit) || data::items_list().check_add(item) == 0;
    };
    std::deque<data::item_t>& carried = victim->status().carried;
    // Three sources are tried in turn, each while there is no loot yet: what the victim carries,
    // the drop table, then the configured pool. The last two are closed to a money thief.
    data::item_t loot;
    bool refused = false;
    const auto found = std::find_if(carried.begin(), carried.end(),
                                    [&](const data::item_t& item) { return takes_item(thief, item); });
    if (found != carried.end()) {
        // Copied before the erase, which makes the iterator invalid.
        loot = *found;
        if (fits(loot)) {
            carried.erase(found);
            victim->status().document_current = false;
        } else {
            // The loot keeps its id, so the draws below are skipped and no substitute is made for
            // an item that did not fit.
            refused = true;
        }
    }
    // The chance test stands last in the condition, so the steal engine moves only when a draw is
    // due. The fallback chance is 0.1. A passed test can still yield an empty item, and then the
    // pool below is tried.
    if (loot.id == 0 && !money_thief &&
        data::chance_test(logic::logic_engine(logic::run_engine::steal), config_table_get_double(83, 0.1)))
        loot = item_from_drop_table();
    if (loot.id == 0 && !money_thief) {
        const int32_t id = data::pick_config_weighted(logic::battle_generator(), false);
        const info::unitinf_t* info = find_unitinf(id);
        // The pool may name an id without a record or of a kind that is no item; the loot then
        // stays empty and the steal ends without a message.
        if (info != nullptr && info->kind() >= 6 && info->kind() <= 11) {
            loot = data::item_t::make(id, 0);
            if (!loot.is_equipment()) loot.stack = 1;
        }
    }
    if (loot.id == 0) return false;
    // Set before the fit test, so an attempt that turned up loot marks the target even when the
    // loot is refused.
    if (auto ai = target.unit->get_ai()) ai->stolen_from = true;
    // For drawn loot this is the first fit test; a carried item has already been through it.
    if (refused || !fits(loot)) return false;
    return take_item_into(*this, target, loot, kTextStolen);
}

int32_t steal_usability(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t&,
                        int32_t previous) {
    // Gives 0 when the thief has room and the candidate has loot. Otherwise the answer is 1, or 2
    // for a boss whose previous value was already 1.
    if (steal_can_hold(user, candidate) && steal_has_loot(candidate, user.data())) return 0;
    return is_boss(user) && previous == 1 ? 2 : 1;
}

// ---- take ----

bool take_action_t::is_hit(logic::unit_snapshot_t& target) {
    const unit::unit_t& t = *target.unit;
    const unit::unit_t& u = *user->unit;
    return memo_hit(
        *this, t, [&] { return take_can_hold(u, t); }, [&] { return take_has_money(t, *record); });
}

bool take_action_t::compute(act::subject_t& subject, logic::unit_snapshot_t& target) {
    if (subject.hit_level < 2 || !is_hit(target)) return false;
    unit::unit_t& t = *target.unit;
    auto fail = [&] {
        log_thief(*this, kTextTakeFailed);
        return false;
    };
    if (is_party(t)) {
        if (t.has_passive_effect(kImmuneKind)) return fail();
        const int32_t money = party_money();
        // No more than the purse holds: a rule amount of 300 against 120 in the purse takes 120.
        const int32_t amount = std::min(take_rule(*record, t.current_level()), money);
        if (!take_money_into(*this, target, amount)) return fail();
        // Written after the hand-over has succeeded, so a refused one leaves the purse as it was.
        data::set_ivalue(kMoneyValue, money - amount);
        return true;
    }
    if (unit::enemy_unit_t* enemy = as_enemy(t)) {
        // The thief's room is passed as the limit, so that the enemy does not spend money the
        // thief could not hold.
        const int32_t amount = enemy->take_amount_spend(*record, money_room(*user->unit));
        if (!take_money_into(*this, target, amount)) return fail();
        return true;
    }
    return fail();
}

int32_t take_usability(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record, int32_t) {
    // The same questions as the hit test, asked without the memo: 0 when both hold, 1 otherwise.
    // The previous value plays no part here, unlike in steal_usability.
    return take_can_hold(user, candidate) && take_has_money(candidate, record) ? 0 : 1;
}

void install_steal_take() {
    logic::install_action_maker(37, make_action<steal_action_t>);
    logic::install_action_maker(62, make_action<take_action_t>);
    // The predicates are registered under the same type numbers as the makers; a changed number
    // must be changed in both places.
    logic::install_action_predicate(37, steal_usability);
    logic::install_action_predicate(62, take_usability);
}

}  // namespace quenlow::battle::actions
