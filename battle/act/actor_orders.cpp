// The toppable orders on actors and visibility.
#include <cfloat>
#include <memory>
#include <utility>

#include "battle/act/actor_pose.h"
#include "battle/act/emission.h"
#include "battle/act/toppable_orders.h"
#include "battle/base/emission_service.h"
#include "battle/base/gauge_records.h"
#include "battle/base/sight_records.h"
#include "battle/base/suborder_records.h"
#include "battle/base/turn_records.h"
#include "battle/unit/unit.h"
#include "engine/driver.h"

namespace quenlow::battle::act {

namespace {

using Interface::interface_t;
using Interface::node_ptr;

// Turns order records into facade commands pushed behind a node, with one emitter registered per
// order type. An emitter receives the point to push behind and returns a node. Returning the point
// itself leaves its commands as a side branch, while returning the last pushed node makes whatever
// is chained next follow them. That choice sets the pacing, so changing a return value changes
// what waits for what. Some emitters also read or rewrite the emission context that the order
// carries, namely its pending join and its camera focus.
constexpr int32_t kFlashRecord = 25;
constexpr int32_t kMirrorEffect = 46;
constexpr double kMirrorHold = 0.5;
constexpr double kFallHeight = 10.0;
constexpr int32_t kLandingEffect = 41;
constexpr int32_t kModifyEffects[] = {40, 41, 42, 43};
constexpr double kModifyHold = 0.5;
constexpr double kModifyAfter = 0.3;

// Returns the node of the release, so what is chained next comes after it. The list is taken by
// const reference and the order's own vector is not emptied here.
node_ptr emit_discard_all(const interface_t& facade, const node_ptr& point,
                          const std::vector<std::shared_ptr<void>>& objects) {
    return point->push(facade.discard_all(objects));
}

// After an action that queued a warp, the pending join starts in the main container
// and the next focus waits for it and for this order's point.
node_ptr emit_on_enemy(on_enemy_t& order, const interface_t& facade, node_ptr point) {
    // Three things must hold: a context, a queued warp and a pending join. Otherwise the point
    // goes back unchanged and the context is not touched.
    emit_context_t* context = order.context;
    if (context == nullptr || !context->warp_queued || !context->join_all) return point;
    // Moving the join out leaves the context without one until the new stopper is stored at the
    // end, so no early return belongs in between.
    node_ptr join = std::move(context->join_all);
    facade.get_main_container()->push(join);
    // The join started once in the main container; behind the point only a watch of it.
    auto watch = make_pre_shared<driver::stopper_t>();
    watch->watch(join);
    node_ptr tail = point->push(std::move(watch));
    auto next = make_pre_shared<driver::stopper_t>();
    // The tail sits behind the point and watches the join, so watching the tail alone covers both.
    // This stopper is not pushed here; it is left in the context as the next pending join.
    next->watch(tail);
    context->join_all = std::move(next);
    return tail;
}

node_ptr emit_mirror(mirror_t& order, const interface_t& facade, node_ptr point) {
    // Drops the focus built up by earlier orders and makes the target the main focus. Without a
    // context only the sound, the effect and the hold are emitted.
    if (emit_context_t* context = order.context; context != nullptr) {
        context->focus_mode = 0;
        context->focus_tag = 0;
        context->focus_start.reset();
        context->focused_units.clear();
        context->focus_on_main = order.target;
    }
    point->push(facade.play_se_cstr("ef906", 1.0f));
    point->push(facade.play_singly(kMirrorEffect, order.area, order.target, order.area));
    // Sound and effect are side branches of the point; only this hold of 0.5 is returned, so the
    // next command waits for the hold and not for the effect to finish.
    return point->push(facade.wait_time(kMirrorHold));
}

node_ptr emit_add_unit_actor(add_unit_actor_t& order, const interface_t& facade, node_ptr point) {
    if (!order.unit) return point;
    unit::unit_t& unit = *order.unit;
    // The pose must be set before the actor is pushed and must last to the end of the function,
    // because the landing effect below reads the unit's area again and needs the recorded cell.
    pose_scope_t pose(unit, order.cell.x, order.cell.z, order.dir);
    if (const auto& push = emission_services().push_unit_actor) push(facade, point, unit);
    // Flag 1 is the entrance from above: the actor is lifted to height 10, sinks, and the landing
    // effect plays once the sinking is over, as the three commands are chained.
    if (order.flag == 1)
        point->push(facade.set_height(unit.id, kFallHeight))
            ->push(facade.subside(unit.id, 1.0))
            ->push(facade.play_singly(kLandingEffect, unit.area(), unit.id, unit.area()));
    return point;
}

node_ptr emit_modify_actor(modify_actor_t& order, const interface_t& facade, node_ptr point) {
    // The modified unit is the one of the recorded area; makers that leave it out
    // name it as the target.
    const int32_t unit = order.head != 0 ? order.head : order.target;
    // A quick change keeps the same chain of nodes but replaces both holds by DBL_MIN, a wait that
    // is positive yet practically nothing.
    const bool quick = order.zero != 0;
    // A disguise-only change never shows the effects. Otherwise a nonzero `one` forces them, and
    // the actor is asked whether it is busy only when `one` is 0; a busy actor then changes
    // without effects.
    const bool effects = !order.disguise_only && (order.one != 0 || !facade.is_actor_busy(unit));
    node_ptr tail = point;
    if (effects) {
        const Interface::singly_entry area{unit, order.area};
        for (const int32_t effect : kModifyEffects)
            tail = tail->push(play_area_singly(facade, effect, area, area));
        tail = tail->push(facade.play_se_cstr("sc112", 1.0f))
                   ->push(facade.wait_time(quick ? DBL_MIN : kModifyHold));
    }
    // With effects the tail is now the hold after the sound, so the look changes 0.5 after it (or
    // at once when quick). Without effects the tail is still the point.
    tail = tail->push(facade.modify_actor(unit, order.race_id, order.scale, order.in_form, order.marker));
    // A recorded text takes precedence over the hit points; the footer is set behind the change of
    // look, so it applies to the new form.
    tail = tail->push(
        order.value.text
            ? facade.set_footer(unit, counted_string_t::from_std_string(*order.value.text))
            : facade.set_footer_hp(unit, order.value.hp, order.value.max_hp, order.value.low ? 1 : 0));
    if (effects) tail->push(facade.wait_time(quick ? DBL_MIN : kModifyAfter));
    // The whole chain is a side branch: a command pushed behind the returned point does not wait
    // for the effects, the change or the closing hold.
    return point;
}

// A discard whose release waits its delay behind the order's push point, so that it
// follows what its unit showed before; skipped without an object.
void emit_waited_discard(order_t& order, emit_context_t& context) {
    auto& waited = static_cast<waited_discard_t&>(order);
    const double delay = waited.wait;
    emit_toppable(
        waited, context,
        [&](const interface_t& facade, node_ptr point) {
            // A delay of 0 or less adds no node, and the release then sits directly behind the
            // point.
            if (delay > 0.0) point = point->push(facade.wait_time(delay));
            return emit_discard_all(facade, point, waited.tokens);
        },
        waited.emittable != 0 && !waited.tokens.empty());
}

}  // namespace

// Takes just the shared panel fields, so the order and the suborder that add a panel both pass
// themselves here and stay alike.
node_ptr add_valet_cockpit(const interface_t& facade, const valet_cockpit_fields_t& panel) {
    return facade.add_valet_cockpit(panel.unit, panel.race, panel.level, panel.hp, panel.max_hp,
                                    panel.panel_value, panel.panel_flag);
}

// Only the area of the source is used and its unit id is dropped; the target keeps both.
node_ptr play_area_singly(const interface_t& facade, int32_t id, const Interface::singly_entry& source,
                          const Interface::singly_entry& target) {
    return facade.make_singly_command(id, source.area, {target});
}

void install_actor_order_emitters() {
    // Registered through the general call because it passes emit_toppable a condition of its own:
    // the order must be emittable and hold at least one object.
    set_order_emitter(typeid(discard_t), [](order_t& order, emit_context_t& context) {
        auto& own = static_cast<discard_t&>(order);
        emit_toppable(
            own, context,
            [&](const interface_t& facade, node_ptr point) {
                return emit_discard_all(facade, point, own.tokens);
            },
            own.emittable != 0 && !own.tokens.empty());
    });
    set_order_emitter(typeid(waited_discard_t), emit_waited_discard);
    set_toppable_emitter<scope_t>([](scope_t& order, const interface_t& facade, node_ptr point) {
        point->push(facade.show_scope(order.range, order.token, order.chained));
        return point;
    });
    set_toppable_emitter<hide_t>([](hide_t& order, const interface_t& facade, node_ptr point) {
        // lock() gives an empty owner when the token has already gone, and the command is pushed
        // all the same; the list version below skips such entries instead.
        point->push(facade.make_hide_actor_command(
            order.unit_id, {order.token.lock(), order.flag_a, order.flag_b, order.mode}));
        return point;
    });
    set_toppable_emitter<show_t>([](show_t& order, const interface_t& facade, node_ptr point) {
        point->push(facade.make_show_actor_command(
            order.unit_id, {order.token.lock(), order.flag_a, order.flag_b, order.mode}));
        return point;
    });
    set_toppable_emitter<hides_t>([](hides_t& order, const interface_t& facade, node_ptr point) {
        for (const hide_entry_t& entry : order.entries)
            if (!entry.token.expired())
                point->push(
                    facade.make_hide_actor_command(entry.unit_id, {entry.token, order.at_once, false, -1}));
        return point;
    });
    set_toppable_emitter<marker_t>([](marker_t& order, const interface_t& facade, node_ptr point) {
        return point->push(facade.set_markers(order.ids));
    });
    set_toppable_emitter<marker_blind_t>(
        [](marker_blind_t& order, const interface_t& facade, node_ptr point) {
            return point->push(facade.set_marker_blind(order.mode));
        });
    set_toppable_emitter<upd_marker_t>([](upd_marker_t& order, const interface_t& facade, node_ptr point) {
        // The marker word is chained ahead of the refresh, so the refresh already works with the
        // new mask.
        if (order.flag) point = point->push(facade.set_marker_value(order.mask));
        return point->push(facade.update_markers());
    });
    set_toppable_emitter<end_hug_t>([](end_hug_t& order, const interface_t& facade, node_ptr point) {
        // Placing, turning and releasing are chained in this order, so the unit is on its recorded
        // cell and facing the recorded way before the hug ends.
        return point->push(facade.make_place_at_cell_command(order.target, {order.x, order.y}))
            ->push(facade.set_direction(order.target, order.dir, false, 0))
            ->push(facade.end_hug(order.target));
    });
    set_toppable_emitter<add_unit_actor_t>(emit_add_unit_actor);
    set_toppable_emitter<del_unit_actor_t>(
        [](del_unit_actor_t& order, const interface_t& facade, node_ptr point) {
            // A target of 0 means none was named, and the order's own unit is used; the flash
            // order below chooses the same way.
            point->push(facade.erase_actor(order.target != 0 ? order.target : order.unit_id));
            return point;
        });
    set_toppable_emitter<actor_condition_t>(
        [](actor_condition_t& order, const interface_t& facade, node_ptr point) {
            point->push(facade.set_conditions(order.target, order.ids, order.marks));
            return point;
        });
    set_toppable_emitter<change_aura_t>([](change_aura_t& order, const interface_t& facade, node_ptr point) {
        point->push(facade.change_aura(order.target, order.kind, order.scale, order.on));
        return point;
    });
    set_toppable_emitter<mirror_t>(emit_mirror);
    set_toppable_emitter<flash_unit_t>([](flash_unit_t& order, const interface_t& facade, node_ptr point) {
        point->push(facade.flash_unit(kFlashRecord, order.target != 0 ? order.target : order.unit_id));
        return point;
    });
    set_toppable_emitter<add_valet_cockpit_t>(
        [](add_valet_cockpit_t& order, const interface_t& facade, node_ptr point) {
            point->push(add_valet_cockpit(facade, order));
            return point;
        });
    set_toppable_emitter<restore_the_world_t>(
        [](restore_the_world_t&, const interface_t& facade, node_ptr point) {
            point->push(facade.music_control(2));
            return point;
        });
    set_toppable_emitter<modify_actor_t>(emit_modify_actor);
    set_toppable_emitter<on_enemy_t>(emit_on_enemy);
}

}  // namespace quenlow::battle::act
