// The toppable orders on gauges, pop-ups, log lines, speech and overlays. All of them
// return their push point but the level change, whose unit waits for its level-up.
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "battle/act/emission.h"
#include "battle/act/toppable_orders.h"
#include "battle/base/gauge_records.h"
#include "battle/base/suborder_records.h"
#include "battle/base/turn_records.h"
#include "battle/unit/unit.h"
#include "engine/driver.h"

namespace quenlow::battle::act {

namespace {

using Interface::interface_t;
using Interface::node_ptr;

constexpr int32_t kLevelUpEffect = 81;
constexpr double kCameraHold = 0.5;
constexpr double kLevelUpHold = 0.75;

// A delay of zero or less adds no node and hands back the point itself.
node_ptr after_delay(const interface_t& facade, const node_ptr& point, double delay) {
    return delay > 0.0 ? point->push(facade.wait_time(delay)) : point;
}

// Copies the entries, so the speech command owns its list and does not depend on the order's
// lifetime.
std::shared_ptr<const std::vector<Interface::voice_entry>> shared_entries(
    const std::vector<Interface::voice_entry>& entries) {
    return std::make_shared<const std::vector<Interface::voice_entry>>(entries);
}

// Everything hangs from the delayed node, but the undelayed point is returned, so later chained
// orders of the unit do not wait for the delay.
node_ptr emit_change_hp(change_hp_t& order, const interface_t& facade, node_ptr point) {
    const node_ptr n = after_delay(facade, point, order.delay);
    const hp_ex& shown = order.hp;
    // The player bit wins if both bits are set. A unit with neither bit gets only the footer
    // update below.
    if ((order.type_bits & unit::kTypePlayer) != 0)
        n->push(facade.set_pc_hp(shown.after, shown.max, false));
    else if ((order.type_bits & unit::kTypeValet) != 0)
        n->push(facade.set_valet_hp(order.target, shown.after, shown.max));
    n->push(facade.set_footer_hp(order.target, shown.after, shown.max, shown.hp_low));
    // The pop-up needs both the order's flag and a non-zero shown change; the gauges above are
    // updated either way.
    if (order.zero != 0)
        if (const int32_t delta = shown.shown_delta(); delta != 0)
            n->push(facade.pop_hp(order.area, order.target, delta, shown.total < 0.0));
    return point;
}

// Builds one chain whose end is returned, so the unit's later chained orders wait for the
// level-up. Pop-ups, the footer and the camera's return are side branches that nobody waits for.
node_ptr emit_change_lv(change_lv_t& order, const interface_t& facade, node_ptr point) {
    node_ptr tail = point;
    const bool gained = order.code > 0;
    bool camera_moved = false;
    if ((order.type_bits & unit::kTypePlayer) != 0) {
        tail = tail->push(facade.set_pc_level(order.level))
                   ->push(facade.set_pc_hp(order.raw_hp, order.max_hp, false));
        // Pushed beside the chain without moving the tail, so the pop-up does not delay the effect
        // below. A level loss sets the gauges but shows no pop-up.
        if (gained) tail->push(facade.pop_level_up(order.area, order.target, order.first != 0));
    } else if ((order.type_bits & unit::kTypeValet) != 0) {
        tail = tail->push(facade.set_valet_level(order.target, order.level))
                   ->push(facade.set_valet_hp(order.target, order.raw_hp, order.max_hp));
        if (gained) tail->push(facade.pop_level_up(order.area, order.target, order.first != 0));
    } else if (order.player_id != 0) {
        // An enemy's level-up: the camera turns to it for a moment.
        tail = tail->push(facade.end_regard())
                   ->push(facade.look_at2(0, order.area, std::nanf("")))
                   ->push(facade.wait_time(kCameraHold));
        camera_moved = true;
    }
    // Placed behind the branch above, so for an enemy the footer changes only after the camera
    // hold.
    tail->push(facade.set_footer_hp(order.target, order.raw_hp, order.max_hp, order.hp_low));
    // The tail moves past the hold, which is what makes later orders wait: 0.75 here, and with the
    // enemy's camera hold of 0.5 the waits add up to 1.25. With a player_id of 0 neither the
    // effect nor the hold is pushed.
    if (order.player_id != 0)
        tail = tail->push(facade.play_singly(kLevelUpEffect, order.area, order.target, order.area))
                   ->push(facade.wait_time(kLevelUpHold));
    // Only the enemy branch moved the camera, so only it hands the view back, and a player_id of
    // -1 leaves the camera where it is.
    if (camera_moved && order.player_id != -1) tail->push(facade.regard(order.player_id));
    return tail;
}

}  // namespace

// Binds each class to its own part. The chaining rule calls that part with a push point already
// chosen, and what the part returns decides how long later chained orders of the same units wait.
void install_gauge_order_emitters() {
    set_toppable_emitter<pop_hp_t>([](pop_hp_t& order, const interface_t& facade, node_ptr point) {
        after_delay(facade, point, order.delay)
            ->push(facade.pop_hp(order.area, order.target, order.value, order.damage));
        return point;
    });
    set_toppable_emitter<change_hp_t>(emit_change_hp);
    set_toppable_emitter<change_tp_t>([](change_tp_t& order, const interface_t& facade, node_ptr point) {
        point->push(facade.set_tp(order.tp, order.max_tp, order.unit_id));
        return point;
    });
    set_toppable_emitter<change_dp_t>([](change_dp_t& order, const interface_t& facade, node_ptr point) {
        point->push(facade.set_dp(order.dp, false));
        return point;
    });
    // Pushes nothing, but the registration still matters: without it emit_order would log the
    // class as having no emission, and the order would stay pending.
    set_toppable_emitter<change_valet_turn_t>(
        [](change_valet_turn_t&, const interface_t&, node_ptr point) { return point; });
    set_toppable_emitter<change_lv_t>(emit_change_lv);
    // The text is converted while the order is emitted; only the display waits for the delay.
    set_toppable_emitter<log_t>([](log_t& order, const interface_t& facade, node_ptr point) {
        after_delay(facade, point, order.delay)
            ->push(facade.log_guarded(order.logic_serial, counted_string_t::from_std_string(order.text), {},
                                      order.owner));
        return point;
    });
    set_toppable_emitter<singly_od>([](singly_od& order, const interface_t& facade, node_ptr point) {
        // The effect is shown at the order's unit over its recorded rectangle.
        const int32_t unit = order.targets.empty() ? order.subject : order.targets.front();
        // For this class the order's value is the delay before the effect.
        after_delay(facade, point, order.value)
            ->push(facade.play_singly(order.effect, order.rect, unit, order.rect));
        return point;
    });
    set_toppable_emitter<footer_t>([](footer_t& order, const interface_t& facade, node_ptr point) {
        point->push(facade.set_footer(order.target, counted_string_t::from_std_string(order.text)));
        return point;
    });
    // The speech command is pushed even for an empty list, unlike in the sound-and-speech order
    // below.
    set_toppable_emitter<speak_t>([](speak_t& order, const interface_t& facade, node_ptr point) {
        point->push(facade.speak(shared_entries(order.events), {}));
        return point;
    });
    // Sound and speech are siblings behind the same point, so neither waits for the other, and an
    // empty one is left out.
    set_toppable_emitter<se_speak_t>([](se_speak_t& order, const interface_t& facade, node_ptr point) {
        if (!order.cue.empty())
            point->push(facade.play_se(counted_string_t::from_std_string(order.cue), 1.0f));
        if (!order.events.empty()) point->push(facade.speak(shared_entries(order.events), {}));
        return point;
    });
    set_toppable_emitter<show_alert_t>([](show_alert_t& order, const interface_t& facade, node_ptr point) {
        point->push(facade.show_alert(order.shown, false));
        return point;
    });
    set_toppable_emitter<show_loss_t>([](show_loss_t& order, const interface_t& facade, node_ptr point) {
        point->push(facade.show_loss(order.shown, order.at_once));
        return point;
    });
    // Level and mode are handed on unchecked; the level is only narrowed to float.
    set_toppable_emitter<show_dark_t>([](show_dark_t& order, const interface_t& facade, node_ptr point) {
        point->push(facade.show_dark(static_cast<float>(order.level), order.mode));
        return point;
    });
}

}  // namespace quenlow::battle::act
