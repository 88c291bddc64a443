// The sub-orders that show, hide, create, move, carry and mark actors, touch the
// radar and release held objects at the moments of an action's motion.
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <utility>

#include "battle/act/actor_pose.h"
#include "battle/act/death_orders.h"
#include "battle/act/suborder_emission.h"
#include "battle/act/toppable_orders.h"
#include "battle/base/catalogue_records.h"
#include "battle/base/emission_service.h"
#include "battle/base/item_action_records.h"
#include "battle/base/sight_records.h"
#include "battle/base/suborder_records.h"
#include "battle/base/turn_records.h"
#include "battle/unit/unit.h"
#include "engine/driver.h"
#include "olib/log.h"

namespace quenlow::battle::act {

namespace {

using Interface::interface_t;
using Interface::node_ptr;

// Places the actor suborders of an action on its timelines. An emitter asks for the node of a
// numbered moment of the timing record, or computes a time itself, and pushes its commands behind
// that node; commands that must follow one another are chained, the others are pushed side by
// side. Moment 3 is the hit, and several suborders choose between it and a later moment by a flag.
// Many emitters move owners and lists out of their record into the commands, so a record should be
// taken as good for one emission.
constexpr double kMarkerLead = 0.1;  // a marker is hidden this long before the hit
constexpr double kDropHeight = 1.5;
constexpr double kSuborderFallHeight = 10.0;
constexpr int32_t kSuborderLandingEffect = 41;
constexpr double kEffectEntranceLead = 0.2;  // the actor appears this far into its effect
constexpr double kHiddenEntrance = 1.0;
constexpr double kIgniteSoundDelay = 0.1;

// A show or hide request for each entry whose owner still lives, all behind the
// node; the entry gives its owner up.
void push_show_hide(const interface_t& facade, const node_ptr& node, std::vector<hide_entry_t>& entries,
                    bool show, Interface::show_hide_request request) {
    // The request is the function's own copy and serves as a template: its flags stay the same for
    // the whole list and only the owner is replaced for each entry.
    for (hide_entry_t& entry : entries) {
        if (entry.token.expired()) continue;
        // Leaves an empty token behind, which counts as expired, so emitting the same entries
        // again would push nothing for them.
        request.owner = std::exchange(entry.token, {});
        node->push(show ? facade.make_show_actor_command(entry.unit_id, request)
                        : facade.make_hide_actor_command(entry.unit_id, request));
    }
}

// What the actor of a new unit does once the creation has been pushed behind
// `created`: its hide, footer and condition icons.
void push_entrance_tail(const interface_t& facade, const node_ptr& created, add_actor_t& so) {
    // The hide goes directly behind the creation node, beside the footer chain, so it does not
    // wait for the footer. It is left out when its owner has already gone.
    if (!so.hide_owner.expired())
        created->push(facade.make_hide_actor_command(so.unit_id, {so.hide_owner, true, false, -1}));
    // The condition icons follow the footer. Both lists are moved out of the record and are empty
    // afterwards.
    created->push(facade.set_footer_hp(so.unit_id, so.hp, so.max_hp, 0))
        ->push(facade.set_conditions(so.unit_id, std::move(so.condition_ids), std::move(so.passive_entries)));
}

// Pushes the creation of the unit's actor behind the node; returns that node.
node_ptr create_behind(const interface_t& facade, const node_ptr& node, unit::unit_t& unit) {
    // The node returned is the one passed in, not one for the new actor. Commands pushed behind
    // the result are therefore siblings of the creation, and the caller must push them after this
    // call.
    if (const auto& push = emission_services().push_unit_actor) push(facade, node, unit);
    return node;
}

void emit_add_actor(add_actor_t& so, const interface_t& facade, action_timelines& lines,
                    const timing_t& timing) {
    // The record does not keep the unit alive. If it has gone, nothing is pushed and the held
    // objects stay in the record.
    const std::shared_ptr<unit::unit_t> unit = so.unit.lock();
    if (!unit) return;
    try {
        // Declared inside the try block, so an exception restores the unit's real pose before the
        // handler runs.
        pose_scope_t pose(*unit, so.cell_x, so.cell_y, so.direction);
        const node_ptr base = node_of_moment(lines, timing, 3);
        // Read after the pose is set, so the entrance effects play over the recorded cell even if
        // the unit has since moved on.
        const stratum::both_edge_t area = unit->area();
        node_ptr created;
        switch (so.entrance) {
            case 1:
                created = create_behind(facade, base, *unit);
                // One chain: lift to height 10, release the held objects, sink, then the landing
                // effect. The objects are thus let go only once the actor is up in the air.
                created->push(facade.set_height(so.unit_id, kSuborderFallHeight))
                    ->push(facade.discard_all(std::move(so.held)))
                    ->push(facade.subside(so.unit_id, 1.0))
                    ->push(facade.play_singly(kSuborderLandingEffect, area, so.unit_id, area));
                break;
            case 2:
            case 3:
                // Entrance 2 plays effect 35 and entrance 3 plays effect 32. The effect and the
                // wait start together behind the base, so the actor appears 0.2 into the effect
                // instead of after it.
                base->push(facade.play_singly(so.entrance == 2 ? 35 : 32, area, so.unit_id, area))
                    ->push(facade.discard_all(std::move(so.held)));
                created = create_behind(facade, base->push(facade.wait_time(kEffectEntranceLead)), *unit);
                break;
            case 5:
                created = create_behind(facade, base, *unit);
                created->push(facade.play_anime(so.unit_id, counted_string_t::from_cstr("ENTRY"), true, 0.0));
                break;
            default: {
                // Here the held objects are released ahead of the creation. This branch serves
                // entrance 4 and every value without a case of its own.
                base->push(facade.discard_all(std::move(so.held)));
                created = create_behind(facade, base, *unit);
                if (so.entrance == 4) {
                    auto token = std::make_shared<int>(0);
                    // Entrance 4 creates the actor at the moment but hides it under a token of its
                    // own, which is discarded 1.0 later. The hide must be pushed first, since the
                    // discard command takes the local token over.
                    created->push(facade.make_hide_actor_command(so.unit_id, {token, true, false, -1}));
                    created->push(facade.wait_time(kHiddenEntrance))->push(facade.discard(std::move(token)));
                }
                break;
            }
        }
        // Each branch has set `created` by now. The pose is still in force here and ends with the
        // try block.
        push_entrance_tail(facade, created, so);
    } catch (const std::exception& e) {
        // The pose is back in place; the entrance is lost but the turn goes on.
        WriteLogLine("battle::act::add_actor_t::emit: %s", e.what());
    }
}

// Calls `each` for the units an erase removes: the replaced unit first, then the
// listed objects.
template <class Each>
void for_each_erased_unit(const erase_actors_t& so, Each&& each) {
    // An id of 0 means that no unit was replaced; the listed ids are passed on unchecked.
    if (so.unit_id != 0) each(so.unit_id);
    for (const int32_t id : so.ids) each(id);
}

void emit_drop_items(drop_items_t& so, const interface_t& facade, action_timelines& lines,
                     const timing_t& timing) {
    // The release of the held object is the common start, and both the rise and the fall of each
    // item are timed against it.
    const node_ptr start = node_of_moment(lines, timing, 4)->push(facade.discard(std::move(so.held)));
    for (const drop_item_entry& item : so.items) {
        const node_ptr after = item.after.lock();
        // An item rises behind the node it was told to follow if that node still exists, otherwise
        // behind the common start.
        const node_ptr rise = (after ? after : start)->push(facade.set_height(item.unit, kDropHeight));
        auto stopper = make_pre_shared<driver::stopper_t>();
        // The item sinks only when both the start and its own rise are through. An item whose
        // predecessor finished early still waits for the start, and one with a slow predecessor
        // waits for its rise.
        stopper->watch(start);
        stopper->watch(rise);
        facade.get_sub_container()->push(std::move(stopper))->push(facade.subside(item.unit, 1.0));
    }
}

// Turns the mover and sets it on its cell at the end of the motion, the camera
// first turned there when asked.
void emit_move(const interface_t& facade, action_timelines& lines, const timing_t& timing, int32_t mover,
               int32_t direction, stratum::cell_t cell, bool regard) {
    node_ptr base = node_of_moment(lines, timing, 6);
    // With the camera asked for, the base moves on to the look, so the turn and the placement come
    // after it; otherwise they sit directly behind the moment's node.
    if (regard)
        base = base->push(facade.end_regard())->push(facade.look_at3(mover, cell, std::nanf(""), 0.0f));
    base->push(facade.set_direction(mover, direction, false, 0))
        ->push(facade.make_place_at_cell_command(mover, cell));
}

void emit_dead_to_hide_like(dead_to_hide_like_so& so, const interface_t& facade, action_timelines& lines,
                            const timing_t& timing) {
    node_ptr base = node_of_moment(lines, timing, 7);
    // Without animation a single death command does it all, and neither a token nor a motion is
    // needed.
    if (!so.animate) {
        base->push(facade.dead(so.unit, so.dead_flag));
        return;
    }
    auto token = std::make_shared<int>(0);
    // Only a record without the flag starts the tracked death animation here and ties the token to
    // the actor. This has to come before the call below, which takes both the base and the token
    // away.
    if (!so.dead_flag)
        base->push(facade.play_anime_state_tracked(so.unit, Interface::kAnimeDead, token, nullptr))
            ->push(facade.keep_with_actor(so.unit, token));
    // The record's flag asks for the whole animation and half a second more.
    death_motion(facade, std::move(base), so.unit, so.dead_flag, std::move(token),
                 {death_waits_of(so.race).wait_anim, false});
}

}  // namespace

void install_actor_suborder_emitters() {
    set_suborder_emitter_of<shows_so>(
        [](shows_so& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            const node_ptr node = node_of_moment(lines, timing, so.timing);
            for (auto& [unit, owner] : so.entries) {
                // These entries hold their owners directly, so the test is for null rather than
                // for expiry. The exchange nulls the owner, and a second pass would skip the
                // entry.
                if (!owner) continue;
                Interface::show_hide_request request{std::exchange(owner, {}), so.first, so.second, so.value};
                node->push(facade.make_show_actor_command(unit, std::move(request)));
            }
        });
    set_suborder_emitter_of<show_hide_so>(
        [](show_hide_so& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            // The owner is left blank in this template; push_show_hide fills it in for each entry.
            push_show_hide(facade, node_of_moment(lines, timing, so.timing), so.entries, so.show,
                           {{}, so.at_once, so.second, so.mode});
        });
    set_suborder_emitter_of<hides_so>(
        [](hides_so& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            push_show_hide(facade, node_of_moment(lines, timing, so.timing), so.entries, false,
                           {{}, so.chained != 0, so.second != 0, so.mode});
        });
    set_suborder_emitter_of<discard_object_t>(
        [](discard_object_t& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            node_of_moment(lines, timing, so.variant)->push(facade.discard(std::move(so.token)));
        });
    set_suborder_emitter_of<discard_objects_t>([](discard_objects_t& so, const interface_t& facade,
                                                  action_timelines& lines, const timing_t& timing) {
        // The exchange leaves a definite empty list in the record, so the objects now belong to
        // the command alone.
        node_of_moment(lines, timing, so.timing)->push(facade.discard_all(std::exchange(so.tokens, {})));
    });
    set_suborder_emitter_of<scope_so>(
        [](scope_so& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            node_of_moment(lines, timing, 4)->push(facade.show_scope(so.range, so.token, so.scope_flag));
        });
    set_suborder_emitter_of<marker_so>(
        [](marker_so& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            node_of_moment(lines, timing, so.partial ? 3 : 4)->push(facade.set_markers(so.ids));
        });
    set_suborder_emitter_of<marker_blind_so>(
        [](marker_blind_so& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            node_of_moment(lines, timing, 4)->push(facade.set_marker_blind(so.mode));
        });
    set_suborder_emitter_of<begin_hug_so>(
        [](begin_hug_so& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            // A negative moment is raised to 0, so that the hug starts with the timeline: 0.4
            // stays 0.4, while -1 becomes 0.
            const double hit = timing_moment(timing, 3);
            node_at(lines, hit >= 0.0 ? hit : 0.0)->push(facade.begin_hug(so.unit, so.partner, so.hug_flag));
        });
    set_suborder_emitter_of<end_hug_so>(
        [](end_hug_so& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            node_of_moment(lines, timing, 3)
                ->push(facade.make_place_at_cell_command(so.unit_id, {so.x, so.y}))
                ->push(facade.set_direction(so.unit_id, so.dir, false, 0))
                ->push(facade.end_hug(so.unit_id));
        });
    set_suborder_emitter_of<drop_items_t>(emit_drop_items);
    set_suborder_emitter_of<add_actor_t>(emit_add_actor);
    set_suborder_emitter_of<erase_actor_t>(
        [](erase_actor_t& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            node_of_moment(lines, timing, so.late ? 4 : 3)->push(facade.erase_actor(so.unit));
        });
    set_suborder_emitter_of<erase_actors_t>([](erase_actors_t& so, const interface_t& facade,
                                               action_timelines& lines, const timing_t& timing) {
        node_ptr base = node_of_moment(lines, timing, so.flag ? 4 : 3);
        // The release becomes the new base, so every erasure below follows it; without a token
        // they sit directly behind the moment.
        if (so.token) base = base->push(facade.discard(std::move(so.token)));
        for_each_erased_unit(so, [&](int32_t unit) {
            // With an effect, each unit gets a chain of its own, effect first and then the
            // erasure, so the units go side by side and not one after another.
            if (so.erase_effect != 0)
                base->push(facade.erase_actors_effect(unit, so.erase_effect))->push(facade.erase_actor(unit));
            else
                base->push(facade.erase_actor(unit));
        });
    });
    set_suborder_emitter_of<hide_actor_t>(
        [](hide_actor_t& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            const node_ptr base = node_of_moment(lines, timing, 3);
            if (so.e) {
                // The actor keeps the owner: the hide lasts for the actor's life.
                auto token = std::make_shared<int>(0);
                // Must be stored before the next line moves the local token away, because the hide
                // command below reads the owner from the record. When `e` is not set, that command
                // uses the owner the record came with.
                so.owner = token;
                base->push(facade.keep_with_actor(so.unit_id, std::move(token)));
            }
            base->push(facade.make_hide_actor_command(so.unit_id, {so.owner, so.c, so.d, -1}));
        });
    set_suborder_emitter_of<modify_actor_s>([](modify_actor_s& so, const interface_t& facade,
                                               action_timelines& lines, const timing_t& timing) {
        // The footer is chained behind the change of look, so it is set on the actor's new form.
        // As in the order of the same kind, a text wins over hit points.
        const node_ptr look =
            node_of_moment(lines, timing, 3)
                ->push(facade.modify_actor(so.unit_id, so.race_id, so.scale, so.ally_form, so.marker));
        if (so.value.text)
            look->push(facade.set_footer(so.unit_id, counted_string_t::from_std_string(*so.value.text)));
        else
            look->push(facade.set_footer_hp(so.unit_id, so.value.hp, so.value.max_hp, so.value.low ? 1 : 0));
    });
    set_suborder_emitter_of<reset_marker_t>(
        [](reset_marker_t& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            node_ptr base = node_of_moment(lines, timing, 3);
            // The word is chained first, so the reset already sees the new mask; the update below
            // does the same.
            if (so.flag) base = base->push(facade.set_marker_value(static_cast<int32_t>(so.mask)));
            base->push(facade.reset_markers(so.ids));
        });
    set_suborder_emitter_of<update_marker_t>(
        [](update_marker_t& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            node_ptr base = node_of_moment(lines, timing, 3);
            if (so.flag) base = base->push(facade.set_marker_value(static_cast<int32_t>(so.mask)));
            base->push(facade.update_markers());
        });
    // The marker word is set one representable step before the hit, so that it is in
    // place when the markers of the hit are set.
    set_suborder_emitter_of<update_detect_so>(
        [](update_detect_so& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            // The step goes toward 0.0, so a hit at 1.0 gives the largest double below 1.0, while
            // a hit at 0.0 stays at 0.0 and never turns negative.
            node_at(lines, std::nextafter(timing_moment(timing, 3), 0.0))
                ->push(facade.set_marker_value(static_cast<int32_t>(so.mask)));
        });
    set_suborder_emitter_of<touch_ladar_so>(
        [](touch_ladar_so& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            // Uses the same smallest step as above, here before moment 5, so the radar is touched
            // ahead of what is placed exactly on that moment.
            node_at(lines, std::nextafter(timing_moment(timing, 5), 0.0))->push(facade.touch_radar(so.cells));
        });
    set_suborder_emitter_of<ignite_actor_t>(
        [](ignite_actor_t& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            const node_ptr base = node_of_moment(lines, timing, 3);
            base->push(facade.set_actor_visible(so.object_id, so.shown, false));
            // The sound belongs to a first lighting only: it is skipped when the actor is being
            // hidden or was marked as not the first. It comes 0.1 after the change of visibility.
            if (so.first && so.shown)
                base->push(facade.wait_time(kIgniteSoundDelay))->push(facade.play_se_cstr("sb050", 1.0f));
        });
    set_suborder_emitter_of<move_actor_t>(
        [](move_actor_t& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            emit_move(facade, lines, timing, so.mover, so.direction, {so.cell_x, so.cell_y}, so.regard);
        });
    set_suborder_emitter_of<dash_actor_t>(
        [](dash_actor_t& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            // A pushed-aside unit is recorded without a mover: it moves itself.
            const int32_t mover = so.second_id != 0 ? so.second_id : so.unit_id;
            emit_move(facade, lines, timing, mover, so.dir, so.cell, so.flag != 0);
        });
    set_suborder_emitter_of<actor_condition_so>([](actor_condition_so& so, const interface_t& facade,
                                                   action_timelines& lines, const timing_t& timing) {
        // `second` is tested first and wins when both flags are set: the icons then change at
        // moment 7, with `late` alone at 6, and with neither at 4.
        const int32_t kind = so.second ? 7 : so.late ? 6 : 4;
        node_of_moment(lines, timing, kind)
            ->push(facade.set_conditions(so.unit_id, std::move(so.ids), std::move(so.marks)));
    });
    set_suborder_emitter_of<change_aura_so>(
        [](change_aura_so& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            node_of_moment(lines, timing, 4)->push(facade.change_aura(so.unit_id, so.kind, so.scale, so.on));
        });
    set_suborder_emitter_of<hide_marker_t>(
        [](hide_marker_t& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            if (!so.token) return;
            // The lead of 0.1 is cut off at the start of the timeline: a hit at 0.6 hides the
            // marker at 0.5, a hit at 0.05 hides it at 0.
            const double t = std::max(0.0, timing_moment(timing, 3) - kMarkerLead);
            node_at(lines, t)->push(facade.hide_marker(so.object_id, std::weak_ptr<void>(so.token)));
            // The command was given a weak reference, so after this neither the record nor the
            // command keeps the object alive. The empty token also makes a second emission return
            // at once.
            so.token.reset();
        });
    set_suborder_emitter_of<add_valet_cockpit_so>([](add_valet_cockpit_so& so, const interface_t& facade,
                                                     action_timelines& lines, const timing_t& timing) {
        node_of_moment(lines, timing, 4)->push(add_valet_cockpit(facade, so));
    });
    set_suborder_emitter_of<dead_to_hide_like_so>(emit_dead_to_hide_like);
}

}  // namespace quenlow::battle::act
