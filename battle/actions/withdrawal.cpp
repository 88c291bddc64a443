/*
 * Takes units out of play at HP 0 without a killer. The act path makes each listed unit a subject
 * of one running order and then clears its slot in the list. The list path appends a log order and
 * a leave effect, then goes on to plain hiding for a companion or to the defeat procedure for an
 * enemy. Where a list of units is handled, a carry is undone first, because its outcome is worked
 * out from the passive ids before and after the hold condition goes.
 */
#include "battle/actions/withdrawal.h"

#include <algorithm>
#include <optional>
#include <set>

#include "battle/actions/action_services.h"
#include "battle/actions/catalogue_helpers.h"
#include "battle/base/system.h"
#include "battle/base/turn_records.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/battle_states.h"
#include "battle/logic/defeat.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/order_makers.h"
#include "battle/logic/passive_visitors.h"
#include "battle/logic/services.h"
#include "battle/logic/texts.h"
#include "battle/logic/unit_outcome.h"
#include "battle/unit/unit.h"
#include "data/record_types.h"

namespace quenlow::battle::actions {

namespace {

constexpr int32_t kSummonOnLeaving = 134;
constexpr int32_t kTextCompanionLeaves = 289;
constexpr int32_t kTextEnemyLeaves = 290;
constexpr int32_t kEffectLeave = 31;
constexpr int32_t kDefeatWithdrawn = 3;

// Either link is enough: a hug object, or a held_in reference that has not expired.
bool in_carry(const unit::unit_t& u) {
    return u.hug != nullptr || !u.held_in.expired();
}

// Removes the hold condition of a unit in a carry relation; the passive ids before
// when something went.
std::optional<std::vector<int32_t>> drop_hold(unit::unit_t& u) {
    // Both callers skip the outcome orders on nullopt, so a unit outside a carry, or one whose
    // hold condition was not removed, adds nothing.
    if (!in_carry(u)) return std::nullopt;
    unit::passive_change_t change = u.remove_passive(kHoldCondition);
    if (!change.changed) return std::nullopt;
    return change.ids_before;
}

void erase_from_map(system_t* system, const unit::unit_t& u) {
    if (system == nullptr) return;
    // The pointer is compared as well as the id, so another unit registered under the same id
    // stays. Erasing drops the map's reference; callers go on using the unit, so it must be held
    // by another shared_ptr.
    auto it = system->units.find(u.id);
    if (it != system->units.end() && it->second.get() == &u) system->units.erase(it);
}

// The unit is queued for refresh (with its holder) and an NPC shows again.
void reveal_in_act(act::action_t& order, unit::unit_t& u) {
    logic::note_moved_object(std::static_pointer_cast<unit::object_t>(u.shared_from_this()));
    if (auto holder = u.held_by()) logic::note_moved_object(holder);
    if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&u); npc != nullptr && npc->hidden != 0)
        npc->emit_show_suborders(order, false);
}
void reveal_in_orders(act::order_list_t& orders, unit::unit_t& u, unit::unit_t* subject) {
    logic::note_moved_object(std::static_pointer_cast<unit::object_t>(u.shared_from_this()));
    if (auto holder = u.held_by()) logic::note_moved_object(holder);
    if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&u); npc != nullptr && npc->hidden != 0)
        npc->emit_show_orders(orders, false, subject);
}

// Steps 1 to 4 of the order forms, up to the leave effect.
void leave_orders(act::order_list_t& orders, unit::unit_t* concerned, unit::unit_t& u, int32_t text) {
    u.set_hp(0.0, false);
    erase_from_map(u.system, u);
    reveal_in_orders(orders, u, concerned);
    orders.push_back(logic::make_log_order(u, concerned, logic::unit_line(text, u)));
    auto effect = std::make_shared<act::singly_od>();
    if (concerned != nullptr) effect->subject = concerned->id;
    effect->effect = kEffectLeave;
    effect->targets = {u.id};
    effect->rect = u.area();
    orders.push_back(effect);
}

}  // namespace

void strip_summon_on_death(unit::unit_t& u) {
    if (!u.has_passive_effect(kSummonOnLeaving)) return;
    // The ids are gathered first and removed after the visit, so the passives do not change while
    // they are being walked. The set makes an id found twice be removed once.
    std::set<int32_t> ids;
    u.for_each_passive_effect(kSummonOnLeaving, logic::summon_strip_visitor_t{ids});
    for (const int32_t id : ids) u.remove_passive(id);
}

void withdraw_companions_in_act(system_t& system, act::action_t& order,
                                std::vector<std::shared_ptr<unit::unit_t>>& units, bool quiet) {
    for (std::shared_ptr<unit::unit_t>& entry : units) {
        if (!entry) continue;
        unit::unit_t& u = *entry;
        auto found = std::find_if(order.subjects.begin(), order.subjects.end(),
                                  [&](const act::subject_t& s) { return s.id == u.id; });
        // A unit that is already a subject keeps its entry instead of being listed twice.
        act::subject_t& subject =
            found != order.subjects.end() ? *found : logic::append_subject(order.subjects, u);
        // State 1 leaves the unit in play and its list entry set; 0 becomes 2, and other values
        // stay as they are.
        if (subject.hit_level == 1) continue;
        if (subject.hit_level == 0) subject.hit_level = 2;
        // Must run before clear_passives: with the hold condition already cleared, drop_hold would
        // find no change and the end of the carry would go unreported.
        if (auto before = drop_hold(u))
            logic::apply_unit_outcome_to_orders(order, u, *before, u.passive_id_list(), {}, 1, 0);
        u.clear_passives();
        subject.capture = 3;
        erase_from_map(&system, u);
        strip_summon_on_death(u);
        u.set_hp(0.0, false);
        erase_from_map(u.system, u);
        if (!quiet) logic::add_show_log(order, logic::unit_line(kTextCompanionLeaves, u), 3);
        reveal_in_act(order, u);
        // Comes last, because u refers to the object this entry holds. The empty slot makes a
        // later pass over the list skip it.
        entry.reset();
    }
}

bool withdraw_companion_orders(act::order_list_t& orders, unit::unit_t* concerned, unit::unit_t& u,
                               int32_t /*context: the hiding order keeps none*/) {
    // Runs before leave_orders, so the summon-on-leaving passives are stripped before HP is set to
    // 0.
    strip_summon_on_death(u);
    leave_orders(orders, concerned, u, kTextCompanionLeaves);
    logic::emit_dead_to_hide(orders, u, concerned, kDefeatWithdrawn);
    if (u.system != nullptr) logic::end_darkness(*u.system, orders, concerned, false);
    return true;
}

bool withdraw_enemy_orders(act::order_list_t& orders, unit::unit_t* concerned, unit::unit_t& u,
                           int32_t context) {
    // Nothing is stripped here, unlike for a companion: the defeat procedure gets the unit with
    // its passives as they are.
    leave_orders(orders, concerned, u, kTextEnemyLeaves);
    // The defeat procedure without a killer or a subject: rewards, drops, hiding.
    logic::handle_unit_defeat(orders, nullptr, u, kDefeatWithdrawn, context, {}, kDefeatWithdrawn, true);
    if (u.system != nullptr) logic::end_darkness(*u.system, orders, concerned, false);
    return true;
}

void withdraw_companions_orders(act::order_list_t& orders, unit::unit_t* concerned,
                                std::vector<std::shared_ptr<unit::unit_t>>& units, int32_t context) {
    // Unlike the act form, this leaves the entries set. The outcome of a dropped hold is appended
    // ahead of that unit's own leave orders.
    for (const std::shared_ptr<unit::unit_t>& entry : units) {
        if (!entry) continue;
        if (auto before = drop_hold(*entry)) {
            std::shared_ptr<unit::unit_t> subject;
            if (concerned != nullptr)
                subject = std::static_pointer_cast<unit::unit_t>(concerned->shared_from_this());
            logic::apply_unit_outcome_to_order_list(orders, *entry, *before, entry->passive_id_list(), {},
                                                    subject);
        }
        withdraw_companion_orders(orders, concerned, *entry, context);
    }
}

// Only the two single-unit order forms get a slot.
void install_withdrawal() {
    logic::logic_services().withdraw_companion = withdraw_companion_orders;
    logic::logic_services().withdraw_enemy = withdraw_enemy_orders;
}

}  // namespace quenlow::battle::actions
