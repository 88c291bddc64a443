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

namespace quenlow::battle::unit {
class unit_t;
}

namespace quenlow::battle::act_build {

// ---- addressing ----
// Pair form with a second unit, else the single form.
void address_pair(act::toppable_t& order, const unit::unit_t& unit, const unit::unit_t* second);
// Pair form with a second unit, else the single form without waiting.
void address_pair_no_wait(act::toppable_t& order, const unit::unit_t& unit, const unit::unit_t* second);

// ---- log orders ----
std::shared_ptr<act::log_t> make_log_order(const unit::unit_t& unit, const unit::unit_t* second,
                                           const std::string& text);
std::shared_ptr<act::log_t> make_delayed_log_order(const unit::unit_t& unit, const unit::unit_t* second,
                                                   const std::string& text, double delay);
// No addressing, no wait.
std::unique_ptr<act::log_t> new_log_order(const std::string& text);
// The unit's own line that does not wait for it.
std::unique_ptr<act::log_t> new_unit_log_order(const unit::unit_t& unit, const std::string& text);
// No addressing, waiting (for nobody in particular).
std::unique_ptr<act::log_t> new_text_log_order(const std::string& text);

// ---- gauges, effects and tokens ----
// The level change of `changed`, shown for the unit pair: its level, HP and maximum
// as given, its rectangle, its player and companion bits, the footer kind as the
// change's code and the pop flag as its first-time flag.
std::shared_ptr<act::change_lv_t> make_change_lv_order(const unit::unit_t& unit, const unit::unit_t* second,
                                                       const unit::unit_t& changed, int32_t level, double hp,
                                                       double max_hp, int32_t footer_kind, bool pop_flag);
std::shared_ptr<act::change_valet_turn_t> make_change_valet_turn_order(const unit::unit_t& unit,
                                                                       const unit::unit_t* second,
                                                                       int32_t unit_id, int32_t value_a,
                                                                       int32_t value_b);
// A single effect over a rectangle: the pair form without delay, or the single form
// without waiting and a delay of 1 s.
std::shared_ptr<act::singly_od> make_singly_order(const unit::unit_t& unit, const unit::unit_t* second,
                                                  int32_t singly_id, const stratum::both_edge_t& rect);
// The single form with the caller's delay.
std::unique_ptr<act::singly_od> new_singly_order(const unit::unit_t& unit, int32_t singly_id,
                                                 const stratum::both_edge_t& rect, double delay);
std::unique_ptr<act::discard_t> new_discard_order(const unit::unit_t& unit, std::shared_ptr<void> token);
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
