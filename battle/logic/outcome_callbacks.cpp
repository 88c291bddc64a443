// The two standard callback sets of the unit outcome: sub-orders of the skill being
// played, and standalone orders of an order list.
#include <memory>

#include "battle/base/logic_serial.h"
#include "battle/base/system.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/moved_units.h"
#include "battle/logic/order_makers.h"
#include "battle/logic/outcome_reporters.h"
#include "battle/logic/services.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/unit_outcome.h"
#include "battle/unit/unit.h"

namespace quenlow::battle::logic {

namespace {

// Shared by both callback sets, since this event produces nothing to show in either of them.
void ignore_spare(bool) {}

}  // namespace

// The callbacks capture the action and the unit by reference, so the set must not be kept beyond
// this call. Each event becomes one or more sub-orders of the same action, in the order in which
// apply_unit_outcome raises them.
void apply_unit_outcome_to_orders(act::action_t& order, unit::unit_t& unit, const condition_ids_t& before,
                                  const condition_ids_t& after, const excluded_ids_t& excluded,
                                  uint8_t text_offset, CL_TIMING default_timing) {
    outcome_callbacks_t callbacks;
    callbacks.message = [&](std::string& text, CL_TIMING timing, bool) {
        // Passes the message's own timing along with the caller's default, leaving the choice
        // between them to add_timed_log.
        add_timed_log(order, text, timing, default_timing);
    };
    callbacks.spare = ignore_spare;
    callbacks.footer = [&](int32_t race_id, float scale, bool in_form, bool disguise_only,
                           Interface::marker marker, act::footer_value_t& value) {
        report_footer_to_action(order, unit, race_id, scale, in_form, disguise_only, marker, value);
    };
    callbacks.moved = [&](bool) {
        // shared_from_this needs a unit already owned by a shared_ptr; for one on the stack it
        // throws.
        note_moved_object(std::static_pointer_cast<unit::object_t>(unit.shared_from_this()));
    };
    callbacks.carry = [&](unit::unit_t& carried, bool ended) {
        report_carry_to_action(order, carried, ended);
    };
    callbacks.cover = [&](bool covered) {
        add_change_aura_so(order, unit.id, {kCoverAura, unit.actor_scale_factor()}, covered);
    };
    // This set never withdraws a unit and answers false; the order-list set below asks the
    // withdrawal services instead.
    callbacks.doom_ended = [] { return false; };
    callbacks.level = [&](info::level_result_t result, std::string& text) {
        add_show_levelup(order, unit, result.code, unit.current_hp(), true);
        // The level-up is appended first so that its line follows it, and an empty text adds no
        // line.
        if (!text.empty()) add_show_log(order, text, 8);
    };
    apply_unit_outcome(unit, before, after, excluded, text_offset, callbacks);
}

void apply_unit_outcome_to_order_list(act::order_list_t& orders, unit::unit_t& unit,
                                      const condition_ids_t& before, const condition_ids_t& after,
                                      const excluded_ids_t& excluded,
                                      const std::shared_ptr<unit::unit_t>& subject) {
    // May be null, meaning nobody caused the outcome. The raw pointer stays good because the
    // caller's shared_ptr outlives the call.
    unit::unit_t* const by = subject.get();
    // Addressing happens last and replaces what a maker set, so a line from new_text_log_order
    // ends up tied to the unit here. Chaining fields are not reset, so this is meant for freshly
    // made orders.
    auto push = [&](std::shared_ptr<act::toppable_t> order) {
        address_order(*order, unit, by);
        orders.push_back(std::move(order));
    };
    auto aura_order = [&](int32_t kind, bool on) {
        auto aura = std::make_shared<act::change_aura_t>();
        aura->target = unit.id;
        aura->kind = kind;
        aura->scale = unit.actor_scale_factor();
        aura->on = on;
        return aura;
    };
    outcome_callbacks_t callbacks;
    callbacks.message = [&](std::string& text, CL_TIMING, bool emphasis) {
        // All conditions must hold: an emphasised line about a hostile unit, caused by a party
        // member. If the cause is null or outside the party, the line takes the normal push.
        if (emphasis && unit.hostile_flags() != 0 && by != nullptr && by->party_flags() != 0) {
            // Addressed to the pair but still chained to the unit's commands.
            auto log = new_text_log_order(text);
            log->targets = make_unit_id_list(unit, *by);
            log->subject = 0;
            log->waits_for_units = 1;
            orders.push_back(std::move(log));
            return;
        }
        push(new_text_log_order(text));
    };
    callbacks.spare = ignore_spare;
    callbacks.footer = [&](int32_t race_id, float scale, bool in_form, bool disguise_only,
                           Interface::marker marker, act::footer_value_t& value) {
        auto hp = std::make_shared<act::change_hp_t>();
        hp->target = unit.id;
        // Before and after are equal and the total is 0, so a unit at 30 HP gives 30 to 30: the
        // gauge is refreshed with the current maximum without showing a change.
        hp->hp.before = hp->hp.after = unit.raw_hp();
        hp->hp.max = unit.max_hp();
        hp->hp.total = 0.0;
        hp->hp.hp_low = unit.is_hp_low();
        hp->area = unit.area();
        hp->type_bits = unit.flags() & (unit::kTypePlayer | unit::kTypeValet);
        push(hp);
        auto look = std::make_shared<act::modify_actor_t>();
        look->target = unit.id;
        look->area = unit.area();
        look->race_id = race_id;
        look->scale = scale;
        look->in_form = in_form;
        look->disguise_only = disguise_only;
        look->marker = marker;
        look->value = value;
        push(look);
        // Comes third, after the gauge and the new look, so the aura is switched once the order
        // for the changed actor is already in the list.
        push(aura_order(kFormAura, in_form));
    };
    callbacks.moved = [&](bool) {
        auto* player = dynamic_cast<unit::player_unit_t*>(&unit);
        // Sight is updated for the player's unit alone, and just when the service is installed;
        // other units moving add no orders here.
        if (player == nullptr || !logic_services().update_sight_and_hidden_npcs) return;
        const stratum::cell_t cell = unit.area().begin;
        logic_services().update_sight_and_hidden_npcs(orders, *player, cell, cell, false, true);
    };
    callbacks.carry = [&](unit::unit_t& carried, bool ended) {
        if (dynamic_cast<unit::npc_unit_t*>(&carried) != nullptr &&
            logic_services().update_npc_position_to_orders)
            logic_services().update_npc_position_to_orders(orders, carried, carried.area().begin, true);
        // The carried NPC's position is updated whether or not the carry ended; the release order
        // below is for an ended one.
        if (!ended) return;
        auto end = std::make_shared<act::end_hug_t>();
        end->target = carried.id;
        end->x = carried.area().begin.x;
        // The order is flat: the cell's z goes into its y.
        end->y = carried.area().begin.z;
        end->dir = carried.dir();
        push(end);
    };
    callbacks.cover = [&](bool covered) { push(aura_order(kCoverAura, covered)); };
    // A unit whose doom ran out is withdrawn by the catalogue, without a context.
    callbacks.doom_ended = [&] {
        const logic_services_t& services = logic_services();
        // The result tells whether the unit was withdrawn. A missing service, or a unit that is
        // neither companion nor enemy, gives false.
        if (dynamic_cast<unit::valet_unit_t*>(&unit) != nullptr)
            return services.withdraw_companion ? services.withdraw_companion(orders, by, unit, 0) : false;
        if (dynamic_cast<unit::enemy_unit_t*>(&unit) != nullptr)
            return services.withdraw_enemy ? services.withdraw_enemy(orders, by, unit, 0) : false;
        return false;
    };
    callbacks.level = [&](info::level_result_t result, std::string& text) {
        // A unit may have no system, and a system no active player; either way the player id stays
        // 0.
        const auto player = unit.system != nullptr ? unit.system->get_active_player() : nullptr;
        auto change = make_change_lv_order(unit, by, unit, unit.level(), unit.current_hp(), unit.max_hp(),
                                           unit.is_hp_low() ? 1 : 0, true, result.code);
        change->player_id = player ? player->id : 0;  // the camera returns to the player afterwards
        // Appended directly, not through push, because make_change_lv_order has already addressed
        // it to the same pair. The text line follows even when it is empty, unlike in the action
        // set.
        orders.push_back(std::move(change));
        push(new_text_log_order(text));
    };
    apply_unit_outcome(unit, before, after, excluded, 0, callbacks);
}

}  // namespace quenlow::battle::logic
