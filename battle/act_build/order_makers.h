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
using logic::make_delayed_log_order;
using logic::make_log_order;
using logic::make_pop_hp_order;
using logic::make_singly_order;
using logic::new_discard_order;
using logic::new_log_order;
using logic::new_singly_order;
using logic::new_text_log_order;
using logic::new_unit_log_order;

using logic::add_change_aura_so;
using logic::add_discard_object;
using logic::add_erase_actors;
using logic::add_footer_so;
using logic::add_shake_so;
using logic::add_show_alert_so;
using logic::add_suborder;
using logic::add_suborder_front;
using logic::append_scope_order;
using logic::copy_pre_unit;
using logic::make_actor_condition_order;
using logic::make_combine_suborder;
using logic::make_discard_object;
using logic::make_footer_order;
using logic::make_scope_order;
using logic::make_se_speak_order;
using logic::make_turnend_order;
using logic::new_show_log;

// A line at timing point 0..8 (0 at once).
act::show_log_t& add_show_log(act::action_t& action, std::string text, int32_t timing);

}  // namespace quenlow::battle::act_build
