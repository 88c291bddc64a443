// The one-call makers of the logic's presentation orders and the appenders of an
// action's sub-orders.
//
// Addressing of a toppable order made for a unit and an optional second unit:
//   pair form (second given):   subject 0, targets {first id, second id}, no wait;
//   single form (no second):    subject the unit's id, no targets, waits for the unit;
// some makers use the single form without waiting, or no addressing at all. Every
// made order starts with follows_last false, barrier scope 0, no context, pending.
// Log lines carry the logic serial current when they are made. Texts passed by
// value and then moved are taken over; a const reference is copied.
//
// Makers named make_ hand back a shared order, new_ an owning pointer; the caller
// appends it to its list. Appenders (add_) append to the action's sub-orders and hand
// back the new sub-order. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/base/act_records.h"
#include "battle/base/item_action_records.h"
#include "battle/base/sight_records.h"
#include "battle/base/suborder_records.h"
#include "battle/base/turn_records.h"
#include "battle/logic/order_makers.h"

namespace quenlow::battle::unit {
class unit_t;
}

namespace quenlow::battle::act_build {

// The makers of the orders the logic builds too: one maker each, the logic's.
using logic::address_pair;
using logic::address_pair_no_wait;
using logic::make_change_hp_order;
using logic::make_change_lv_order;
using logic::make_change_valet_turn_order;
using logic::make_delayed_log_order;
using logic::make_log_order;
using logic::make_pop_hp_order;
using logic::make_singly_order;
using logic::new_discard_order;
using logic::new_log_order;
using logic::new_singly_order;
using logic::new_text_log_order;
using logic::new_unit_log_order;

std::shared_ptr<act::footer_t> make_footer_order(const unit::unit_t& unit, const unit::unit_t* second,
                                                 int32_t object_id, const std::string& text);
std::shared_ptr<act::actor_condition_t> make_actor_condition_order(
    const unit::unit_t& unit, const unit::unit_t* second, int32_t affected_id,
    std::vector<int32_t> condition_ids, std::vector<std::pair<int32_t, float>> passive_entries);
// A null cue text gives no cue.
std::shared_ptr<act::se_speak_t> make_se_speak_order(const unit::unit_t& unit, const unit::unit_t* second,
                                                     const unit::unit_t& speaker,
                                                     std::vector<std::array<int32_t, 3>> events,
                                                     const char* cue);

// ---- scopes and turn ends ----
// A distance scope order of the unit: it starts at once when the flag is set, else
// it waits for the unit's running commands.
std::unique_ptr<act::scope_t> make_scope_order(const unit::unit_t& unit, int32_t scope_key,
                                               const std::shared_ptr<void>& token, bool flag);
void append_scope_order(act::order_list_t& orders, const unit::unit_t& unit, int32_t scope_key,
                        const std::shared_ptr<void>& token, bool flag);
std::unique_ptr<act::turnend_t> make_turnend_order(bool counts_as_step, bool ends_turn);

// ---- sub-orders handed back ----
std::unique_ptr<act::discard_object_t> make_discard_object(int32_t timing, std::shared_ptr<void> token);
// The opening line of a use, shown at once.
std::unique_ptr<act::show_log_t> new_show_log(std::string text);

// ---- the combine action's sub-order and act unit copies ----
// The combine of the unit that acts (its id, its race, the direction toward the
// other unit) with the other unit (its facing, id and race): the value, the held
// token and the landing record are taken over; a null landing erases both actors.
std::unique_ptr<act::combine_t> make_combine_suborder(int32_t unit_a, int32_t race_a, int32_t direction,
                                                      int32_t facing_b, int32_t unit_b, int32_t race_b,
                                                      int32_t value, std::shared_ptr<int32_t> held,
                                                      std::unique_ptr<act::gather_move_t> landing);
// A new plain act unit with the identity of the given one: id, race, record, kind
// flags, the voice block and the hidden flag.
std::unique_ptr<act::detail::pre_unit_t> copy_pre_unit(const act::detail::pre_unit_t& unit);

// ---- appenders of an action ----
// A line at timing point 0..8 (0 at once).
act::show_log_t& add_show_log(act::action_t& action, std::string text, int32_t timing);
act::discard_object_t& add_discard_object(act::action_t& action, int32_t timing, std::shared_ptr<void> token);
act::shake_so& add_shake_so(act::action_t& action, double x, double y, bool late, double lead);
act::show_alert_so& add_show_alert_so(act::action_t& action, bool on);
act::touch_ladar_so& add_touch_ladar_so(act::action_t& action, std::vector<uint32_t> cells);
act::footer_so& add_footer_so(act::action_t& action, int32_t unit_id, const std::string& text);
act::change_aura_so& add_change_aura_so(act::action_t& action, int32_t unit_id,
                                        std::pair<int32_t, float> aura, bool on);
act::erase_actor_t& add_erase_actor(act::action_t& action, int32_t unit_id);
act::erase_actors_t& add_erase_actors(act::action_t& action, std::vector<int32_t> unit_ids);
// Appends at the end; a null sub-order appends nothing.
void add_suborder(act::action_t& action, std::unique_ptr<act::suborder_t> so);
// Inserts before every other sub-order; a null sub-order inserts nothing.
void add_suborder_front(act::action_t& action, std::unique_ptr<act::suborder_t> so);

}  // namespace quenlow::battle::act_build
