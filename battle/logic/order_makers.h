// The one-call makers of the small presentation orders the logic hands back (log
// lines, level changes, companion turn changes, single effects, discards, footers,
// condition icons, cues, scopes and turn ends), of the sub-orders handed back, and
// the appenders of an action's sub-orders. Every part of the battle that builds one
// of these calls its maker here.
//
// Addressing of an order made for a unit and an optional second unit:
//   pair form (second given):   subject 0, targets {first id, second id}, no wait;
//   single form (no second):    subject the unit's id, no targets, waits for the unit;
// some makers use the single form without waiting, or no addressing at all. Every
// made order starts with follows_last false, barrier scope 0, no context, pending.
// Log lines carry the logic serial current when they are made.
//
// Makers named make_ hand back a shared order (or an owned sub-order), new_ an owning
// pointer; the caller appends it to its list. Appenders (add_) append to the action's
// sub-orders and hand back the new sub-order. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/base/act_records.h"
#include "battle/base/cells.h"
#include "battle/base/item_action_records.h"
#include "battle/base/sight_records.h"
#include "battle/base/suborder_records.h"
#include "battle/base/turn_records.h"
#include "battle/unit/discard_suborders.h"

namespace quenlow::battle {
class system_t;
namespace unit {
class object_t;
class unit_t;
}  // namespace unit
}  // namespace quenlow::battle

namespace quenlow::battle::logic {

// ---- addressing ----
// Pair form with a second unit, else the single form.
void address_pair(act::toppable_t& order, const unit::object_t& unit, const unit::object_t* second);
// The unit's own form, waiting for it or not.
void address_single(act::toppable_t& order, const unit::object_t& unit, bool waits);
// Pair form with a second unit, else the single form without waiting.
void address_pair_no_wait(act::toppable_t& order, const unit::object_t& unit, const unit::object_t* second);

// ---- log orders ----
std::shared_ptr<act::log_t> make_log_order(const unit::object_t& unit, const unit::object_t* second,
                                           std::string text);
std::shared_ptr<act::log_t> make_delayed_log_order(const unit::object_t& unit, const unit::object_t* second,
                                                   std::string text, double delay);
// No addressing, no wait.
std::unique_ptr<act::log_t> new_log_order(std::string text);
// The unit's own line that does not wait for it.
std::unique_ptr<act::log_t> new_unit_log_order(const unit::object_t& unit, std::string text);
// No addressing, waiting for everything queued before it.
std::unique_ptr<act::log_t> new_text_log_order(std::string text);

// ---- gauges, effects and tokens ----
// The level change of `changed`, shown for the unit pair: its level, HP and maximum
// as given, its rectangle, its player and companion bits, the footer kind, the pop
// flag and the levels gained (the pop-up shows only for a gain); no camera work.
std::shared_ptr<act::change_lv_t> make_change_lv_order(const unit::object_t& unit,
                                                       const unit::object_t* second,
                                                       const unit::unit_t& changed, int32_t level, double hp,
                                                       double max_hp, int32_t footer_kind, bool pop_flag,
                                                       int32_t level_gain);
// A single effect over a rectangle: the pair form without delay, or the single form
// without waiting and a delay of 1 s.
std::shared_ptr<act::singly_od> make_singly_order(const unit::object_t& unit, const unit::object_t* second,
                                                  int32_t singly_id, const stratum::both_edge_t& rect);
// The single form with the caller's delay.
std::unique_ptr<act::singly_od> new_singly_order(const unit::object_t& unit, int32_t singly_id,
                                                 const stratum::both_edge_t& rect, double delay);
std::unique_ptr<act::discard_t> new_discard_order(const unit::object_t& unit, std::shared_ptr<void> token);

// ---- HP changes ----
// The HP change of `changed`, shown for the unit pair: the display as given, its
// rectangle, its player and companion bits, whether it pops up itself, the delay.
std::shared_ptr<act::change_hp_t> make_change_hp_order(const unit::object_t& unit,
                                                       const unit::object_t* second,
                                                       const unit::unit_t& changed, const act::hp_ex& display,
                                                       bool with_pop, double delay);
// One amount of that change popped over `changed`; a zero pops as damage when asked.
std::shared_ptr<act::pop_hp_t> make_pop_hp_order(const unit::object_t& unit, const unit::object_t* second,
                                                 const unit::unit_t& changed, int32_t amount,
                                                 bool zero_as_damage, double delay);

// ---- footers, condition icons and cues ----
// The text under the object `object_id`, shown for the unit pair.
std::shared_ptr<act::footer_t> make_footer_order(const unit::object_t& unit, const unit::object_t* second,
                                                 int32_t object_id, const std::string& text);
// The condition icons of `affected_id`: its sorted condition ids and passive marks.
std::shared_ptr<act::actor_condition_t> make_actor_condition_order(
    const unit::object_t& unit, const unit::object_t* second, int32_t affected_id,
    std::vector<int32_t> condition_ids, std::vector<std::pair<int32_t, float>> passive_entries);
// A cue and the speaker's event entries; a null cue text gives no cue.
std::shared_ptr<act::se_speak_t> make_se_speak_order(const unit::object_t& unit, const unit::object_t* second,
                                                     const unit::object_t& speaker,
                                                     std::vector<std::array<int32_t, 3>> events,
                                                     const char* cue);

// One del_unit_actor_t per removed floor object (taken out of the floor-object
// index), no addressing, waiting for everything queued before it.
void add_del_unit_actor_orders(system_t& system, act::order_list_t& orders);

// ---- scopes and turn ends ----
// A distance scope order of the unit: it starts at once when the flag is set, else
// it waits for the unit's running commands.
std::unique_ptr<act::scope_t> make_scope_order(const unit::object_t& unit, int32_t scope_key,
                                               const std::shared_ptr<void>& token, bool flag);
void append_scope_order(act::order_list_t& orders, const unit::object_t& unit, int32_t scope_key,
                        const std::shared_ptr<void>& token, bool flag);
std::unique_ptr<act::turnend_t> make_turnend_order(bool counts_as_step, bool ends_turn);

// ---- sub-orders handed back ----
using unit::make_discard_object;
// The opening line of a use, shown at once.
std::unique_ptr<act::show_log_t> new_show_log(std::string text);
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

// ---- appenders of an action: each appends one sub-order and hands it back ----
using unit::add_discard_object;
act::shake_so& add_shake_so(act::action_t& action, double x, double y, bool late, double lead);
act::show_alert_so& add_show_alert_so(act::action_t& action, bool on);
act::footer_so& add_footer_so(act::action_t& action, int32_t unit_id, const std::string& text);
// The aura is {kind, scale}.
act::change_aura_so& add_change_aura_so(act::action_t& action, int32_t unit_id,
                                        std::pair<int32_t, float> aura, bool on);
// The list form: the actors of these ids.
act::erase_actors_t& add_erase_actors(act::action_t& action, std::vector<int32_t> unit_ids);
// The single form: one unit's actor, its replacements shown while `held` lives.
act::erase_actors_t& add_erase_actors(act::action_t& action, int32_t unit_id,
                                      const std::shared_ptr<int32_t>& held, bool late);
// Appends at the end; a null sub-order appends nothing.
void add_suborder(act::action_t& action, std::unique_ptr<act::suborder_t> so);
// Inserts before every other sub-order; a null sub-order inserts nothing.
void add_suborder_front(act::action_t& action, std::unique_ptr<act::suborder_t> so);

}  // namespace quenlow::battle::logic
