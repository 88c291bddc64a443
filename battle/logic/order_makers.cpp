/*
 * Builds presentation orders and sub-orders by filling plain records from the caller's arguments.
 * A standalone order is mostly made in two steps: an addressing helper resets its chaining state
 * and decides whom it is tied to and whether it waits, then the maker writes the payload. Log
 * lines share a filler that stamps the current logic serial. Sub-orders have no such addressing;
 * they are handed back or placed in an action, which then owns them.
 */
#include "battle/logic/order_makers.h"

#include "battle/base/logic_serial.h"
#include "battle/logic/snapshot.h"
#include "battle/unit/lower_index.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"

namespace quenlow::battle::logic {

namespace {

// Shared first step of the addressing helpers. It leaves subject, targets and the wait flag alone,
// so a helper must set those itself afterwards.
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

// Writes none of the addressing fields, so it can run before or after an address helper. It does
// set the delay to 0, so a caller that wants a delay must write it afterwards.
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
    // The address callback is called before this function returns, which is why the callers'
    // lambdas may capture their unit by reference.
    auto order = std::make_unique<act::log_t>();
    address(*order);
    fill_log(*order, std::move(text));
    return order;
}

}  // namespace

// Clearing the targets matters when an order is addressed again: ids left from a pair form would
// otherwise stand beside the new subject.
void address_single(act::toppable_t& order, const unit::object_t& unit, bool waits) {
    reset_chaining(order);
    order.subject = unit.id;
    order.targets.clear();
    order.waits_for_units = waits;
}

// The choice between the two forms is left to address_order, which receives the possibly null
// second unit; this function adds the chaining reset before it.
void address_pair(act::toppable_t& order, const unit::object_t& unit, const unit::object_t* second) {
    reset_chaining(order);
    address_order(order, unit, second);
}

void address_pair_no_wait(act::toppable_t& order, const unit::object_t& unit, const unit::object_t* second) {
    // The null case is taken here because the single form reached through address_pair waits for
    // the unit. With a second unit both functions give the same result.
    if (second == nullptr) return address_single(order, unit, false);
    address_pair(order, unit, second);
}

// The serial is read during this call, so a line made early and queued late still carries the
// serial of its making.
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
    // Must follow make_log_order, whose filler has just written a delay of 0.
    order->delay = delay;
    return order;
}

// Differs from new_text_log_order in the wait flag alone: this line does not wait, that one does.
// Neither names a unit.
std::unique_ptr<act::log_t> new_log_order(std::string text) {
    return new_line(std::move(text), [](act::log_t& order) { address_none(order, false); });
}

std::unique_ptr<act::log_t> new_unit_log_order(const unit::object_t& unit, std::string text) {
    return new_line(std::move(text), [&](act::log_t& order) { address_single(order, unit, false); });
}

std::unique_ptr<act::log_t> new_text_log_order(std::string text) {
    return new_line(std::move(text), [](act::log_t& order) { address_none(order, true); });
}

// Here `unit` and `second` decide the addressing, while `changed` is the unit whose level is
// shown; it may be a different one. Level, HP and maximum come from the arguments and are not read
// from `changed`, so the caller can show values other than the unit's present ones.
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
    // The gain is stored separately from the level reached: going from 4 to 6 is level 6 with code
    // 2.
    order->code = level_gain;
    order->area = changed.area();
    order->hp_low = footer_kind;
    // The mask drops the unit's other flags, so the order carries these two type bits and nothing
    // else.
    order->type_bits = changed.flags() & (unit::kTypePlayer | unit::kTypeValet);
    order->first = pop_flag ? 1 : 0;
    // 0 stands for no player. A caller that wants the camera to return to one fills in the id
    // afterwards, as the order-list outcome does.
    order->player_id = 0;
    return order;
}

std::shared_ptr<act::singly_od> make_singly_order(const unit::object_t& unit, const unit::object_t* second,
                                                  int32_t singly_id, const stratum::both_edge_t& rect) {
    auto order = std::make_shared<act::singly_od>();
    address_pair_no_wait(*order, unit, second);
    order->effect = singly_id;
    order->rect = rect;
    // The delay depends on the form: with a second unit the effect has 0.0, without one it has
    // 1.0. The single form does not wait for the unit here, so this value is its spacing.
    order->value = second == nullptr ? 1.0 : 0.0;
    return order;
}

std::unique_ptr<act::singly_od> new_singly_order(const unit::object_t& unit, int32_t singly_id,
                                                 const stratum::both_edge_t& rect, double delay) {
    auto order = std::make_unique<act::singly_od>();
    // This one waits for its unit, unlike the single form of make_singly_order, and the caller's
    // delay comes on top.
    address_single(*order, unit, true);
    order->effect = singly_id;
    order->rect = rect;
    order->value = delay;
    return order;
}

// The token is type-erased shared ownership. It moves into the order, which keeps the object
// behind it alive for as long as the order holds its reference.
std::unique_ptr<act::discard_t> new_discard_order(const unit::object_t& unit, std::shared_ptr<void> token) {
    auto order = std::make_unique<act::discard_t>();
    address_single(*order, unit, true);
    order->tokens.push_back(std::move(token));
    return order;
}

// The display record is copied as given; before, after and total are not checked against the HP of
// `changed`. Area and type bits, by contrast, are read from the unit now, so later movement does
// not alter the order.
std::shared_ptr<act::change_hp_t> make_change_hp_order(const unit::object_t& unit,
                                                       const unit::object_t* second,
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
                                                 const unit::unit_t& changed, int32_t amount,
                                                 bool zero_as_damage, double delay) {
    auto order = std::make_shared<act::pop_hp_t>();
    address_pair(*order, unit, second);
    order->target = changed.id;
    order->value = amount;
    order->area = changed.area();
    // Stored whatever the amount is; it has meaning for an amount of 0, which has no sign to tell
    // damage from healing.
    order->damage = zero_as_damage;
    order->delay = delay;
    return order;
}

// Takes a bare object id, not a unit, so the object under which the text stands need not be at
// hand.
std::shared_ptr<act::footer_t> make_footer_order(const unit::object_t& unit, const unit::object_t* second,
                                                 int32_t object_id, const std::string& text) {
    auto order = std::make_shared<act::footer_t>();
    address_pair(*order, unit, second);
    order->target = object_id;
    order->text = text;
    return order;
}

// Both lists are moved in without sorting or filtering, so the condition ids must already be
// sorted when they are passed.
std::shared_ptr<act::actor_condition_t> make_actor_condition_order(
    const unit::object_t& unit, const unit::object_t* second, int32_t affected_id,
    std::vector<int32_t> condition_ids, std::vector<std::pair<int32_t, float>> passive_entries) {
    auto order = std::make_shared<act::actor_condition_t>();
    address_pair(*order, unit, second);
    order->target = affected_id;
    order->ids = std::move(condition_ids);
    order->marks = std::move(passive_entries);
    return order;
}

std::shared_ptr<act::se_speak_t> make_se_speak_order(const unit::object_t& unit, const unit::object_t* second,
                                                     const unit::object_t& speaker,
                                                     std::vector<std::array<int32_t, 3>> events,
                                                     const char* cue) {
    auto order = std::make_shared<act::se_speak_t>();
    address_pair(*order, unit, second);
    order->target = speaker.id;
    // The null test comes first so that a null pointer is never assigned as text; the events are
    // kept even when there is no cue.
    order->cue = cue != nullptr ? cue : "";
    order->events = std::move(events);
    return order;
}

void add_del_unit_actor_orders(system_t& system, act::order_list_t& orders) {
    // The ids are taken once, before the loop, and leave the index by that, so each removal is
    // announced by a single order. Three removed objects give three orders; none gives no order.
    for (const int32_t id : unit::take_removed_object_ids(system)) {
        auto order = std::make_shared<act::del_unit_actor_t>();
        address_none(*order, true);
        order->target = id;
        orders.push_back(std::move(order));
    }
}

std::unique_ptr<act::scope_t> make_scope_order(const unit::object_t& unit, int32_t scope_key,
                                               const std::shared_ptr<void>& token, bool flag) {
    auto order = std::make_unique<act::scope_t>();
    // The flag works both ways: set, the order does not wait and is marked chained; clear, it
    // waits and is not chained.
    address_single(*order, unit, !flag);
    order->range = scope_key;
    // The token is copied, so the caller keeps its own share and the scope stays alive until both
    // have let go.
    order->token = token;
    order->chained = flag;
    return order;
}

void append_scope_order(act::order_list_t& orders, const unit::object_t& unit, int32_t scope_key,
                        const std::shared_ptr<void>& token, bool flag) {
    orders.push_back(make_scope_order(unit, scope_key, token, flag));
}

// Skips the addressing helpers; the order's state comes from its constructor.
std::unique_ptr<act::turnend_t> make_turnend_order(bool counts_as_step, bool ends_turn) {
    return std::make_unique<act::turnend_t>(counts_as_step, ends_turn);
}

std::unique_ptr<act::show_log_t> new_show_log(std::string text) {
    auto so = std::make_unique<act::show_log_t>();
    so->text = std::move(text);
    so->timing = 0;
    so->logic_serial = logic_serial;
    return so;
}

// The acting unit goes into the partner fields and the other unit into the target fields. Six
// neighbouring arguments are plain int32_t, so a swapped pair compiles silently: the direction
// belongs to unit_a, the facing to unit_b and stands before its id.
std::unique_ptr<act::combine_t> make_combine_suborder(int32_t unit_a, int32_t race_a, int32_t direction,
                                                      int32_t facing_b, int32_t unit_b, int32_t race_b,
                                                      int32_t value, std::shared_ptr<int32_t> held,
                                                      std::unique_ptr<act::gather_move_t> landing) {
    auto so = std::make_unique<act::combine_t>();
    so->partner_id = unit_a;
    so->partner_race = race_a;
    so->partner_direction = direction;
    so->target_direction = facing_b;
    so->target_id = unit_b;
    so->target_race = race_b;
    so->value = value;
    so->token = std::move(held);
    so->moves = std::move(landing);
    return so;
}

// Copies field by field into the base type, so whatever a more derived unit holds beyond these six
// fields is left at its default. A new identity field must be added here too.
std::unique_ptr<act::detail::pre_unit_t> copy_pre_unit(const act::detail::pre_unit_t& unit) {
    auto copy = std::make_unique<act::detail::pre_unit_t>();
    copy->id = unit.id;
    copy->race = unit.race;
    copy->record = unit.record;
    copy->kind_flags = unit.kind_flags;
    copy->blocks_events = unit.blocks_events;
    copy->hidden = unit.hidden;
    return copy;
}

// The reference handed back is to the sub-order inside the action, so it must not be used once the
// action or that sub-order is gone.
act::shake_so& add_shake_so(act::action_t& action, double x, double y, bool late, double lead) {
    auto& so = action.add<act::shake_so>();
    so.x = x;
    so.y = y;
    so.late = late;
    so.lead = lead;
    return so;
}

act::show_alert_so& add_show_alert_so(act::action_t& action, bool on) {
    auto& so = action.add<act::show_alert_so>();
    so.on = on;
    return so;
}

act::footer_so& add_footer_so(act::action_t& action, int32_t unit_id, const std::string& text) {
    auto& so = action.add<act::footer_so>();
    so.unit = unit_id;
    so.text = text;
    return so;
}

act::change_aura_so& add_change_aura_so(act::action_t& action, int32_t unit_id,
                                        std::pair<int32_t, float> aura, bool on) {
    auto& so = action.add<act::change_aura_so>();
    so.unit_id = unit_id;
    so.kind = aura.first;
    so.scale = aura.second;
    so.on = on;
    return so;
}

// The list and single forms fill the same type: this one sets `ids` and leaves `unit_id` and
// `token` at their defaults, the other does the reverse.
act::erase_actors_t& add_erase_actors(act::action_t& action, std::vector<int32_t> unit_ids) {
    auto& so = action.add<act::erase_actors_t>();
    so.ids = std::move(unit_ids);
    so.flag = false;
    so.erase_effect = 0;
    return so;
}

act::erase_actors_t& add_erase_actors(act::action_t& action, int32_t unit_id,
                                      const std::shared_ptr<int32_t>& held, bool late) {
    auto& so = action.add<act::erase_actors_t>();
    so.unit_id = unit_id;
    so.token = held;
    so.flag = late;
    so.erase_effect = 0;
    return so;
}

void add_suborder(act::action_t& action, std::unique_ptr<act::suborder_t> so) {
    if (so != nullptr) action.suborders.push_back(std::move(so));
}

void add_suborder_front(act::action_t& action, std::unique_ptr<act::suborder_t> so) {
    // Each call goes before the earlier ones: inserting A and then B at the front leaves B, A.
    if (so != nullptr) action.suborders.insert(action.suborders.begin(), std::move(so));
}

}  // namespace quenlow::battle::logic
