// The one-call makers of the small presentation orders the logic hands back: log
// lines, level changes, companion turn changes, single effects and discards. Every
// part of the battle that builds one of these orders calls its maker here.
//
// Addressing of an order made for a unit and an optional second unit:
//   pair form (second given):   subject 0, targets {first id, second id}, no wait;
//   single form (no second):    subject the unit's id, no targets, waits for the unit;
// some makers use the single form without waiting, or no addressing at all. Every
// made order starts with follows_last false, barrier scope 0, no context, pending.
// Log lines carry the logic serial current when they are made.
//
// Makers named make_ hand back a shared order, new_ an owning pointer; the caller
// appends it to its list. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "battle/base/act_records.h"
#include "battle/base/cells.h"
#include "battle/base/suborder_records.h"
#include "battle/base/turn_records.h"

namespace quenlow::battle::unit {
class object_t;
class unit_t;
}  // namespace quenlow::battle::unit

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
std::shared_ptr<act::change_valet_turn_t> make_change_valet_turn_order(const unit::object_t& unit,
                                                                       const unit::object_t* second,
                                                                       int32_t unit_id, int32_t value_a,
                                                                       int32_t value_b);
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
std::shared_ptr<act::change_hp_t> make_change_hp_order(const unit::object_t& unit, const unit::object_t* second,
                                                       const unit::unit_t& changed, const act::hp_ex& display,
                                                       bool with_pop, double delay);
// One amount of that change popped over `changed`; a zero pops as damage when asked.
std::shared_ptr<act::pop_hp_t> make_pop_hp_order(const unit::object_t& unit, const unit::object_t* second,
                                                 const unit::unit_t& changed, int32_t amount, bool zero_as_damage,
                                                 double delay);

}  // namespace quenlow::battle::logic
