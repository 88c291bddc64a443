#include "battle/act_build/order_makers.h"

#include "battle/base/logic_serial.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/order_makers.h"
#include "battle/logic/snapshot.h"
#include "battle/unit/unit.h"

namespace quenlow::battle::act_build {

using logic::address_pair;
using logic::address_single;

std::shared_ptr<act::footer_t> make_footer_order(const unit::unit_t& unit, const unit::unit_t* second,
                                                 int32_t object_id, const std::string& text) {
    auto order = std::make_shared<act::footer_t>();
    address_pair(*order, unit, second);
    order->target = object_id;
    order->text = text;
    return order;
}

std::shared_ptr<act::actor_condition_t> make_actor_condition_order(
    const unit::unit_t& unit, const unit::unit_t* second, int32_t affected_id,
    std::vector<int32_t> condition_ids, std::vector<std::pair<int32_t, float>> passive_entries) {
    auto order = std::make_shared<act::actor_condition_t>();
    address_pair(*order, unit, second);
    order->target = affected_id;
    order->ids = std::move(condition_ids);
    order->marks = std::move(passive_entries);
    return order;
}

std::shared_ptr<act::se_speak_t> make_se_speak_order(const unit::unit_t& unit, const unit::unit_t* second,
                                                     const unit::unit_t& speaker,
                                                     std::vector<std::array<int32_t, 3>> events,
                                                     const char* cue) {
    auto order = std::make_shared<act::se_speak_t>();
    address_pair(*order, unit, second);
    order->target = speaker.id;
    order->cue = cue != nullptr ? cue : "";
    order->events = std::move(events);
    return order;
}

std::unique_ptr<act::scope_t> make_scope_order(const unit::unit_t& unit, int32_t scope_key,
                                               const std::shared_ptr<void>& token, bool flag) {
    auto order = std::make_unique<act::scope_t>();
    address_single(*order, unit, !flag);
    order->range = scope_key;
    order->token = token;
    order->chained = flag;
    return order;
}

void append_scope_order(act::order_list_t& orders, const unit::unit_t& unit, int32_t scope_key,
                        const std::shared_ptr<void>& token, bool flag) {
    orders.push_back(make_scope_order(unit, scope_key, token, flag));
}

std::unique_ptr<act::turnend_t> make_turnend_order(bool counts_as_step, bool ends_turn) {
    return std::make_unique<act::turnend_t>(counts_as_step, ends_turn);
}

std::unique_ptr<act::discard_object_t> make_discard_object(int32_t timing, std::shared_ptr<void> token) {
    auto so = std::make_unique<act::discard_object_t>();
    so->variant = timing;
    so->token = std::move(token);
    return so;
}

std::unique_ptr<act::show_log_t> new_show_log(std::string text) {
    auto so = std::make_unique<act::show_log_t>();
    so->text = std::move(text);
    so->timing = 0;
    so->logic_serial = logic_serial;
    return so;
}

act::show_log_t& add_show_log(act::action_t& action, std::string text, int32_t timing) {
    return logic::add_show_log(action, std::move(text), timing);
}

act::discard_object_t& add_discard_object(act::action_t& action, int32_t timing,
                                          std::shared_ptr<void> token) {
    auto& so = action.add<act::discard_object_t>();
    so.variant = timing;
    so.token = std::move(token);
    return so;
}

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

act::touch_ladar_so& add_touch_ladar_so(act::action_t& action, std::vector<uint32_t> cells) {
    auto& so = action.add<act::touch_ladar_so>();
    so.cells = std::move(cells);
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

act::erase_actor_t& add_erase_actor(act::action_t& action, int32_t unit_id) {
    auto& so = action.add<act::erase_actor_t>();
    so.unit = unit_id;
    so.late = false;
    return so;
}

act::erase_actors_t& add_erase_actors(act::action_t& action, std::vector<int32_t> unit_ids) {
    auto& so = action.add<act::erase_actors_t>();
    so.ids = std::move(unit_ids);
    so.flag = false;
    so.erase_effect = 0;
    return so;
}

void add_suborder(act::action_t& action, std::unique_ptr<act::suborder_t> so) {
    if (so != nullptr) action.suborders.push_back(std::move(so));
}

void add_suborder_front(act::action_t& action, std::unique_ptr<act::suborder_t> so) {
    if (so != nullptr) action.suborders.insert(action.suborders.begin(), std::move(so));
}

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

}  // namespace quenlow::battle::act_build
