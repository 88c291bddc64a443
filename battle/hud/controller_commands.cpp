// What the dungeon screen's controller queues through the running battle's facade:
// actor turns and placements, the win event, log lines and waits in its chains, the
// notice and query boxes, the message history, the radar's modes, the reaction motions
// of devices, the residua's ageing and the holders that show footer texts or hide
// footer gauges.
//
// Every slot looks the facade up when called and does nothing (or answers empty)
// without a battle over the real presentation.
#include <memory>
#include <utility>

#include "battle/act/action_sequence.h"
#include "battle/act/emit_context.h"
#include "battle/actors/facade.h"
#include "battle/actors/footer.h"
#include "battle/hud/battle_presentation.h"
#include "battle/hud/cockpit.h"
#include "battle/hud/radar.h"
#include "battle/hud/message_box.h"
#include "battle/logic/action_helpers.h"
#include "battle/screen/screen_services.h"
#include "battle/system/battle_system.h"
#include "battle/unit/unit.h"

namespace quenlow::Interface {

namespace {

// The chain behind `head`, or the first container when there is none.
node_ptr push_behind(facade_t& f, const node_ptr& head, node_ptr node) {
    return head ? head->push(std::move(node)) : f.get_main_container()->push(std::move(node));
}

std::shared_ptr<cockpit_t> current_cockpit() {
    facade_t* f = current_facade();
    return f != nullptr ? std::dynamic_pointer_cast<cockpit_t>(f->implement->cockpit) : nullptr;
}

}  // namespace

void install_controller_commands() {
    auto& slots = battle::screen_services();
    slots.emit_orders = [](battle::battle_system_t& system, const battle::act::order_list_t& orders) {
        if (system.interface) system.interface->emit_orders(orders);
    };
    slots.turn_actor = [](int32_t unit, int32_t dir) {
        if (facade_t* f = current_facade())
            f->push_after_actor(unit)->push(f->set_direction(unit, dir, false, false));
    };
    slots.relocate_actor = [](int32_t unit, int32_t dir, stratum::cell_t cell) {
        if (facade_t* f = current_facade())
            f->get_sub_container()
                ->push(f->set_direction(unit, dir, false, false))
                ->push(f->place_at_cell(unit, cell));
    };
    slots.schedule_win_event = [](double wait, std::function<void()> after) {
        if (facade_t* f = current_facade())
            f->get_main_container()
                ->after_all()
                ->push(f->wait_time(wait))
                ->push(f->push_order(counted_string_t::from_cstr("win_event"), {}, std::move(after)));
    };
    slots.reset_actor_motion = [] {
        if (facade_t* f = current_facade())
            f->get_main_container()->after_all()->push(f->reset_actor_motion());
    };
    // The controller's lines carry no guard of their own; the skip flag decides when
    // the line's turn comes.
    slots.log_guarded = [](const node_ptr& head, uint64_t serial, const std::string& line,
                           std::weak_ptr<bool> skip) -> node_ptr {
        facade_t* f = current_facade();
        if (f == nullptr) return head;
        return push_behind(*f, head,
                           f->log_guarded(serial, counted_string_t::from_std_string(line), skip.lock(), {}));
    };
    slots.wait_after = [](const node_ptr& head, double seconds) -> node_ptr {
        facade_t* f = current_facade();
        return f != nullptr ? push_behind(*f, head, f->wait_time(seconds)) : head;
    };
    slots.notice_box = [](const std::string& text) -> std::shared_ptr<void> {
        facade_t* f = current_facade();
        if (f == nullptr || f->core == nullptr) return nullptr;
        return make_notice_msgbox(*f->core, text, nullptr).lock();
    };
    slots.query_box = [](const std::string& text, const std::string& yes_label,
                         std::function<void(bool)> answer) -> std::shared_ptr<void> {
        facade_t* f = current_facade();
        if (f == nullptr || f->core == nullptr) return nullptr;
        return make_query_msgbox(*f->core, text, yes_label, std::move(answer), true).lock();
    };
    slots.open_log_history = [](int32_t direction, std::function<void()> on_close) -> std::shared_ptr<void> {
        auto cockpit = current_cockpit();
        if (!cockpit) return nullptr;
        return cockpit->open_log_history(direction, std::move(on_close)).lock();
    };
    slots.radar_mode = []() -> int32_t {
        auto cockpit = current_cockpit();
        return cockpit && cockpit->radar ? cockpit->radar->mode : 1;
    };
    slots.open_radar = [](int32_t mode) {
        if (auto cockpit = current_cockpit()) cockpit->open_radar(mode);
    };
    // The battle is over: the radar stays as it is and neither moves nor draws again.
    slots.hide_radar = [] {
        if (auto cockpit = current_cockpit(); cockpit && cockpit->radar) cockpit->radar->closed = true;
    };
    // While the walk token lives the gauges of kinds 12 and 13 stay hidden.
    // The command keeps the token until it runs, so that a short walk still registers.
    slots.register_walk_token = [](std::shared_ptr<int32_t> token) {
        facade_t* f = current_facade();
        if (f == nullptr) return;
        std::weak_ptr<void> holder = token;
        f->get_sub_container()->push(f->make_suppress_footer_gauges_command(std::move(holder), std::move(token)));
    };
    // The footers' texts show while the object lives.
    slots.register_input_indicator = [](std::weak_ptr<void> object) {
        footer_t::request_show(std::move(object));
    };
    slots.show_caption = [](const std::string& text, std::weak_ptr<void> owner) {
        if (facade_t* f = current_facade())
            f->get_sub_container()->push(
                f->show_caption(counted_string_t::from_std_string(text), std::move(owner), false));
    };
    slots.age_residua = [] {
        if (facade_t* f = current_facade()) f->implement->age_residua();
    };
    // The unit's reaction plays as an action of its own with the device's motion.
    slots.reaction_motion = [](battle::unit::unit_t& unit, int32_t motion) -> node_ptr {
        facade_t* f = current_facade();
        if (f == nullptr) return nullptr;
        battle::act::user_t user;
        battle::logic::fill_act_user(user, unit, false, false);
        auto action =
            std::make_shared<battle::act::action_t>(std::move(user), false, nullptr, 0, nullptr, nullptr);
        battle::logic::fill_action_record(*action, nullptr);
        action->motion_id = motion;
        battle::act::emit_context_t context(f);
        return battle::act::build_sequence(*action, context);
    };
}

}  // namespace quenlow::Interface
