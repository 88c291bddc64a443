/*
 * Moves a unit out to a waiting place and back, leaving a shrinking copy behind at each departure
 * while the actor grows in at its destination. The executor's lifetime is the warp: its
 * constructor hops out, and its destructor hops back if asked to. `warp_executor` hands all
 * callers the same living executor, so the return waits for the last holder. The shrink and grow
 * nodes run on their own in the core after each hop.
 */
#include "battle/actors/warp.h"

#include <cmath>

#include "battle/actors/facade.h"
#include "battle/actors/implement.h"
#include "battle/actors/motions.h"
#include "battle/base/logic_records.h"
#include "battle/stratum/grid.h"
#include "engine/core.h"
#include "sound/sound_cache.h"

namespace quenlow::Interface {

namespace {

using executor_t = warp_t::executor_t;

vec3 floor_point(int32_t x, int32_t y) {
    vec3 p = cell_world({x, y});
    p.y = 0.0f;
    return p;
}

float hop_progress(double elapsed, double duration) {
    // A zero duration counts as finished, which avoids dividing by zero.
    return duration == 0.0 ? 1.0f : static_cast<float>(elapsed / duration);
}

float between(float from, float to, float t) {
    return from == to ? from : from + (to - from) * t;
}

// Both arguments are the same object seen through its two bases: one is stepped, the other is
// owned. Without a core neither happens, and the node ends with the hop's own pointer.
void own(core::core_t* core, const std::shared_ptr<suicider::node_t>& node,
         const std::shared_ptr<advancer::node_t>& step) {
    if (!core) return;
    core->advancers.add(step);
    core->adopt(node);
}

}  // namespace

// While this is empty, hops use the normal sound call.
std::function<void(const char*, float)>& hop_sound() {
    static std::function<void(const char*, float)> sink;
    return sink;
}

// ---- the two nodes of a hop ------------------------------------------------------------------

executor_t::scale_down_t::scale_down_t(std::shared_ptr<figure_t> copy, float from_scale)
    : image(std::move(copy)), from(from_scale), base_x(image->horizontal), base_y(image->vertical) {}

void executor_t::scale_down_t::advance(const inputter::state_t& state) {
    if (!state.running || !owner) return;
    elapsed += state.step;
    if (duration > elapsed) {
        const float k = between(from, to, hop_progress(elapsed, duration));
        // Scaled from the sizes stored at construction, not from the last frame, so the steps do
        // not multiply up.
        image->horizontal = k * base_x;
        image->vertical = k * base_y;
        image->apply();
        return;
    }
    suicide();  // drops the copy
}

executor_t::scale_up_t::scale_up_t(actor_t& grown) : actor(grown.weak_from_this()) {
    // A factor of 0 makes the actor vanish at once; the growth then raises it.
    factor = grown.add_scale_factor(0.0f);
}

void executor_t::scale_up_t::advance(const inputter::state_t& state) {
    if (!state.running || !owner) return;
    elapsed += state.step;
    if (duration > elapsed) {
        const float k = between(from, to, hop_progress(elapsed, duration));
        if (k != current) {
            current = k;
            *factor = k;
            if (auto a = actor.lock()) a->apply_scale();
        }
        return;
    }
    current = to;
    suicide();
}

void executor_t::scale_up_t::on_suicide(bool) {
    // The factor goes before the scale is applied, so the actor is sized without it and returns to
    // its ordinary scale.
    factor.reset();
    if (auto a = actor.lock()) a->apply_scale();
}

// ---- the executor ------------------------------------------------------------------------------------

std::shared_ptr<figure_t> executor_t::hop(actor_t& a, const vec3& position, int32_t direction, float pull) {
    float f = 1.0f;
    // A hop may begin while the actor still grows from the last one. Its factor is saved before
    // the suicide removes it, so the copy starts at the size on show: factor 0.4 and a horizontal
    // scale of 1.0 give 0.4.
    if (auto running = grow.lock()) {
        f = running->current;
        running->suicide();
    }
    auto owner = a.implement.lock();
    std::shared_ptr<figure_t> copy = make_actor_puppet(a.record_, a.pause_group, a.current_size, a.other_byte,
                                                       true, owner ? owner->puppet_scene : nullptr);
    if (copy) {
        // The pose is copied before `set_position` below, so the copy stays at the place being
        // left.
        copy->position = a.figure->position;
        copy->pivot = a.figure->pivot;
        copy->facing = a.figure->facing;
        copy->tilt = a.figure->tilt;
        copy->refresh();
        for (const auto& m : a.figure->colour_modifiers()) copy->share_colour_modifier(m);
        copy->floor_clip = a.figure->floor_clip;
        copy->camera_pull = a.figure->effective_pull();
        copy->apply();
        auto shrink = std::make_shared<scale_down_t>(copy, f * a.figure->horizontal);
        own(a.core, shrink, shrink);
    }
    // Runs even when no copy could be made: the actor still moves and grows in.
    auto grow_in = std::make_shared<scale_up_t>(a);
    grow = grow_in;
    own(a.core, grow_in, grow_in);

    a.set_position(position);
    // The unsigned cast also rejects negative values: -1 becomes 4294967295, so only 0 to 7 turn
    // the actor.
    if (static_cast<uint32_t>(direction) < 8u) {
        const float angle = stratum::offset_angle(stratum::direction_offset(direction));
        a.direction_angle = angle;
        // An actor with fixed orientation or one being carried records the new direction, but its
        // picture keeps its facing.
        if (!a.record_.has(kFixedOrientation) && !a.is_carried()) {
            a.figure->facing = angle + a.yaw_base;
            a.figure->refresh();
        }
    }
    const float with_record = pull + a.record_.camera_pull();
    // A NaN in either part leaves the figure's present pull as it is.
    if (!std::isnan(with_record)) a.figure->camera_pull = with_record;
    a.figure->apply();
    if (hop_sound())
        hop_sound()("sb036", 1.0f);
    else
        sound::play("sb036", 1.0f, 0.0f);
    return copy;
}

executor_t::executor_t(actor_t& a, std::shared_ptr<battle::logic::warping_t> warp_record, bool close_back)
    : implement(a.implement), actor(a.weak_from_this()), record(std::move(warp_record)), close(close_back) {
    // Out to where the unit waits while its skill is worked out.
    const battle::logic::warping_t::spot_t& to = record->transit_place;
    const float pull = to.dir == 4 ? 0.5f : 2.0f;
    auto copy = hop(a, floor_point(to.x, to.y), to.dir, pull);
    if (copy && a.fader && a.fader->hides()) {
        // A hidden actor warps unseen: its departure copy is hidden too.
        visibility = copy->add_alpha_modifier(0.0);
        return;
    }
    // The token stands behind a show request, so the actor is shown for as long as the executor
    // keeps it. Priority -2 puts it ahead of requests with higher numbers, and both changes are
    // immediate.
    visibility = std::make_shared<int>(0);
    a.push_show(visibility, true, true, -2, false);
}

executor_t::~executor_t() {
    auto a = actor.lock();
    // The way back needs a living actor; if it is gone, the executor only releases what it holds.
    if (close && a && record) {
        const battle::logic::warping_t::spot_t& from = record->final_place;
        auto copy = hop(*a, floor_point(from.x, from.y), from.dir, 0.0f);
        auto owner = implement.lock();
        if (copy && visibility && owner && owner->second_driver && owner->facade) {
            // The queued steps own this modifier, so it stays on the copy through the wait and is
            // then discarded.
            std::shared_ptr<void> shown = copy->add_alpha_modifier(1.0);
            owner->second_driver->push(owner->facade->wait_time(0.3))
                ->push(owner->facade->discard(std::move(shown)));
        }
    }
    // Released after the return hop, so the show request still holds while the unit is moved back.
    visibility.reset();
    record.reset();
    actor.reset();
}

std::shared_ptr<executor_t> warp_executor(warp_t& warp, actor_t& a) {
    if (a.unit != warp.unit_id || !warp.source) return nullptr;
    // Reusing the living executor prevents a second outward hop for the same warp.
    if (auto live = warp.executor.lock()) return live;
    auto made = std::make_shared<executor_t>(a, warp.source, warp.executor_flag);
    warp.executor = made;
    return made;
}

// ---- the facade's operations ------------------------------------------------------------------------

void install_warp_steps() {
    step_t::executor_of() = [](const std::shared_ptr<void>& warp, actor_t& a) -> std::shared_ptr<void> {
        // The cast from void is unchecked: the pointer passed in must have been made from a
        // shared_ptr<warp_t>.
        return warp ? warp_executor(*std::static_pointer_cast<warp_t>(warp), a) : nullptr;
    };
}

node_ptr facade_t::warp_execute(int32_t unit, std::shared_ptr<warp_t> warp,
                                std::shared_ptr<int> token) const {
    if (!warp) return callback({});
    std::weak_ptr<implement_t> weak = owner;
    // Watched weakly; a strong reference here would keep the token alive, and the wait for its
    // release would never end.
    std::weak_ptr<int> watched = token;
    return on_actor(unit, [weak, warp = std::move(warp), watched](actor_t& a) {
        auto o = weak.lock();
        auto executor = warp_executor(*warp, a);
        if (!executor || !o || !o->second_driver || !o->facade) return;
        // Out now; back once the caller lets go of its token.
        o->second_driver->push(o->facade->make_wait_watch(watched))
            ->push(o->facade->discard(std::move(executor)));
    });
}

}  // namespace quenlow::Interface
