#include "battle/logic/order_makers.h"

#include "battle/base/logic_serial.h"
#include "battle/logic/snapshot.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"

namespace quenlow::battle::logic {

namespace {

void reset_chaining(act::toppable_t& order) {
    order.follows_last = false;
    order.barrier_scope = 0;
    order.context = nullptr;
    order.pending = true;
}

// No addressing; waits as asked.
void address_none(act::toppable_t& order, bool waits) {
    reset_chaining(order);
    order.subject = 0;
    order.targets.clear();
    order.waits_for_units = waits;
}

template <class Log>
void fill_log(Log& order, std::string text) {
    order.logic_serial = logic_serial;
    order.text = std::move(text);
    order.owner.reset();
    order.delay = 0.0;
}

// An owned log order addressed by the caller.
template <class Address>
std::unique_ptr<act::log_t> new_line(std::string text, Address address) {
    auto order = std::make_unique<act::log_t>();
    address(*order);
    fill_log(*order, std::move(text));
    return order;
}

}  // namespace

void address_single(act::toppable_t& order, const unit::object_t& unit, bool waits) {
    reset_chaining(order);
    order.subject = unit.id;
    order.targets.clear();
    order.waits_for_units = waits;
}

void address_pair(act::toppable_t& order, const unit::object_t& unit, const unit::object_t* second) {
    reset_chaining(order);
    address_order(order, unit, second);
}

void address_pair_no_wait(act::toppable_t& order, const unit::object_t& unit, const unit::object_t* second) {
    if (second == nullptr) return address_single(order, unit, false);
    address_pair(order, unit, second);
}

std::shared_ptr<act::log_t> make_log_order(const unit::object_t& unit, const unit::object_t* second,
                                           std::string text) {
    auto order = std::make_shared<act::log_t>();
    address_pair(*order, unit, second);
    fill_log(*order, std::move(text));
    return order;
}

std::shared_ptr<act::log_t> make_delayed_log_order(const unit::object_t& unit, const unit::object_t* second,
                                                   std::string text, double delay) {
    auto order = make_log_order(unit, second, std::move(text));
    order->delay = delay;
    return order;
}

std::unique_ptr<act::log_t> new_log_order(std::string text) {
    return new_line(std::move(text), [](act::log_t& order) { address_none(order, false); });
}

std::unique_ptr<act::log_t> new_unit_log_order(const unit::object_t& unit, std::string text) {
    return new_line(std::move(text), [&](act::log_t& order) { address_single(order, unit, false); });
}

std::unique_ptr<act::log_t> new_text_log_order(std::string text) {
    return new_line(std::move(text), [](act::log_t& order) { address_none(order, true); });
}

std::shared_ptr<act::change_lv_t> make_change_lv_order(const unit::object_t& unit,
                                                       const unit::object_t* second,
                                                       const unit::unit_t& changed, int32_t level, double hp,
                                                       double max_hp, int32_t footer_kind, bool pop_flag,
                                                       int32_t level_gain) {
    auto order = std::make_shared<act::change_lv_t>();
    address_pair(*order, unit, second);
    order->target = changed.id;
    order->level = level;
    order->raw_hp = hp;
    order->max_hp = max_hp;
    order->code = level_gain;
    order->area = changed.area();
    order->hp_low = footer_kind;
    order->type_bits = changed.flags() & (unit::kTypePlayer | unit::kTypeValet);
    order->first = pop_flag ? 1 : 0;
    order->player_id = 0;
    return order;
}

std::shared_ptr<act::change_valet_turn_t> make_change_valet_turn_order(const unit::object_t& unit,
                                                                       const unit::object_t* second,
                                                                       int32_t unit_id, int32_t value_a,
                                                                       int32_t value_b) {
    auto order = std::make_shared<act::change_valet_turn_t>();
    address_pair(*order, unit, second);
    order->unit = unit_id;
    order->value_a = value_a;
    order->value_b = value_b;
    return order;
}

std::shared_ptr<act::singly_od> make_singly_order(const unit::object_t& unit, const unit::object_t* second,
                                                  int32_t singly_id, const stratum::both_edge_t& rect) {
    auto order = std::make_shared<act::singly_od>();
    address_pair_no_wait(*order, unit, second);
    order->effect = singly_id;
    order->rect = rect;
    order->value = second == nullptr ? 1.0 : 0.0;
    return order;
}

std::unique_ptr<act::singly_od> new_singly_order(const unit::object_t& unit, int32_t singly_id,
                                                 const stratum::both_edge_t& rect, double delay) {
    auto order = std::make_unique<act::singly_od>();
    address_single(*order, unit, true);
    order->effect = singly_id;
    order->rect = rect;
    order->value = delay;
    return order;
}

std::unique_ptr<act::discard_t> new_discard_order(const unit::object_t& unit, std::shared_ptr<void> token) {
    auto order = std::make_unique<act::discard_t>();
    address_single(*order, unit, true);
    order->tokens.push_back(std::move(token));
    return order;
}

std::shared_ptr<act::change_hp_t> make_change_hp_order(const unit::object_t& unit, const unit::object_t* second,
                                                       const unit::unit_t& changed, const act::hp_ex& display,
                                                       bool with_pop, double delay) {
    auto order = std::make_shared<act::change_hp_t>();
    address_pair(*order, unit, second);
    order->target = changed.id;
    order->hp = display;
    order->area = changed.area();
    order->type_bits = changed.flags() & (unit::kTypePlayer | unit::kTypeValet);
    order->zero = with_pop ? 1 : 0;
    order->delay = delay;
    return order;
}

std::shared_ptr<act::pop_hp_t> make_pop_hp_order(const unit::object_t& unit, const unit::object_t* second,
                                                 const unit::unit_t& changed, int32_t amount, bool zero_as_damage,
                                                 double delay) {
    auto order = std::make_shared<act::pop_hp_t>();
    address_pair(*order, unit, second);
    order->target = changed.id;
    order->value = amount;
    order->area = changed.area();
    order->damage = zero_as_damage;
    order->delay = delay;
    return order;
}

}  // namespace quenlow::battle::logic
