/*
 * Works out where each move, stand and action of a pass begins, and holds back a camera return and
 * a warp release until something flushes them. A focus call compares the new unit with the
 * remembered focus, builds a start node that waits for the units involved, puts an installed join
 * behind it and records the outcome as the unit's last command. Each call rewrites the focus state
 * that the next one reads, so calls must follow list order.
 */
#include "battle/act/emit_context.h"

#include <limits>

#include "engine/driver.h"

namespace quenlow::battle::act {

emit_context_t::~emit_context_t() {
    if (facade == nullptr) return;
    if (camera_return_pending) flush_camera_return(facade->get_main_container()->after_all());
    if (warp_token) flush_warp(facade->get_main_container()->after_all());
}

emit_context_t::focus_change_t emit_context_t::set_focus(int32_t mode, int32_t unit, int32_t tag) {
    focus_change_t change;
    // Tested before the set changes below, otherwise every unit focus would find itself already
    // present.
    change.already_focused = mode == 1 && focused_units.count(unit) != 0;
    // Repeated unit focuses report no predecessor, while a change of mode or a further action
    // does. Unit focus 5 then unit focus 6 gives 0; an action after that gives 6.
    change.previous = focus_mode == mode && mode != 2 ? 0 : focus_unit;
    focus_unit = unit;
    focus_mode = mode;
    focus_tag = tag;
    // Dropping the shared start here means a caller that wants to join it must lock it before
    // calling set_focus.
    focus_start.reset();
    if (mode == 1)
        focused_units.insert(unit);
    else
        focused_units.clear();
    return change;
}

Interface::node_ptr emit_context_t::begin_unit_focus(int32_t unit) {
    focus_stage = 1;
    const focus_change_t change = set_focus(1, unit, 0);
    Interface::node_ptr start;
    if (change.already_focused || focus_on_main != 0) {
        focus_on_main = 0;
        start = facade->push_after_actors_sub2(unit, change.previous);
    } else {
        // A new main chain that starts once the units' sub chains have passed.
        start = facade->get_main_container()->push(
            facade->wait_watch(facade->push_after_actors_sub(unit, change.previous)));
    }
    return record_focus_start(std::move(start), unit, false, false);
}

Interface::node_ptr emit_context_t::begin_action_focus(int32_t subject, const std::vector<int32_t>& targets,
                                                       int32_t tag, bool own_only) {
    const int32_t stage = focus_stage;
    focus_stage = 2;
    Interface::node_ptr start;
    // The reference is weak, so a start node that has already gone yields null and a fresh one is
    // built.
    if (tag != 0 && tag == focus_tag && focus_mode == 2) start = focus_start.lock();
    const bool joined = start != nullptr;
    const focus_change_t change = set_focus(2, subject, tag);
    if (!start) {
        if (own_only) {
            start = facade->push_after_actor_sub(subject);
        } else {
            std::vector<int32_t> units{subject, change.previous};
            units.insert(units.end(), targets.begin(), targets.end());
            const driver::predicate_t predicate = facade->is_actors(std::move(units));
            if (focus_on_main == 0) {
                start = facade->get_main_container()->push(
                    facade->wait_watch(facade->get_sub_container()->after_all_if(predicate)));
            } else {
                start = facade->get_main_container()->after_all_if(predicate);
            }
        }
    }
    // An action right after a move or stand gives the walk a moment to settle.
    if (stage == 1) start = start->push(facade->wait_time(0.25));
    focus_on_main = 0;
    // Stored before record_focus_start adds a join, so an action with the same tag starts from
    // this node and skips the join.
    focus_start = start;
    return record_focus_start(std::move(start), subject, joined, own_only);
}

Interface::node_ptr emit_context_t::record_focus_start(Interface::node_ptr start, int32_t unit, bool joined,
                                                       bool own_only) {
    if (!joined) {
        // The own join serves only own-only actions, and they fall back to the general join when
        // it is not set.
        const Interface::node_ptr& join = own_only && join_own ? join_own : join_all;
        if (join) {
            start->push(join);
            auto stopper = make_pre_shared<driver::stopper_t>();
            stopper->watch(start);
            // The stopper behind the join becomes the start, so the unit's later chained commands
            // hang behind the join as well.
            start = join->push(std::move(stopper));
        }
    }
    last_command[unit] = start;
    return start;
}

void emit_context_t::queue_warp(const Interface::node_ptr& tail, int32_t unit,
                                std::shared_ptr<Interface::warp_t> warp) {
    // The earlier warp's release is pushed first, ahead of the new warp on the same tail. A null
    // warp therefore only flushes.
    flush_warp(tail);
    if (!warp) return;
    if (!warp_token) warp_token = std::make_shared<int>(0);
    tail->push(facade->warp_execute(unit, std::move(warp), warp_token));
    warp_queued = true;
}

bool emit_context_t::flush_warp(const Interface::node_ptr& tail) {
    if (!warp_token) return false;
    tail->push(facade->discard2(warp_token));
    warp_token.reset();
    return true;
}

bool emit_context_t::flush_camera_return(const Interface::node_ptr& tail) {
    if (!camera_return_pending) return false;
    // Cleared before pushing, so a later flush or the destructor does not send the camera back
    // twice.
    camera_return_pending = false;
    tail->push(facade->end_regard())
        ->push(
            facade->look_at2(camera_return_arg, camera_return_area, std::numeric_limits<float>::quiet_NaN()));
    return true;
}

}  // namespace quenlow::battle::act
