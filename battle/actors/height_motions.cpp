/*
 * Moves, scales, copies or removes an actor a little on each running step. The height motions
 * fetch the actor through actor_to_move, add the step to their clock, write a new height and call
 * finish() at the end. Scaling and after-images watch a caller's token instead of a duration. The
 * death fade holds an alpha token and erases the actor once it reaches zero.
 */
#include "battle/actors/height_motions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "battle/actors/actor.h"
#include "battle/actors/implement.h"
#include "engine/core.h"

namespace quenlow::Interface {

namespace {

// Takes x and z from the actor's present ground position, so a height motion does not undo
// sideways movement made meanwhile.
void set_height(actor_t& actor, float height) {
    vec3 p = actor.ground;
    p.y = height;
    actor.set_position(p);
}

// Elapsed over duration, at most 1 (1 for a duration that is not positive).
double progress(double elapsed, double duration) {
    // The guard avoids a division by zero and makes a motion without duration complete on its
    // first step.
    return duration > 0.0 ? std::min(elapsed / duration, 1.0) : 1.0;
}

}  // namespace

// ---- rise ------------------------------------------------------------------------------

double launch_t::seconds() {
    return 0.1 * std::sqrt(60.0) / std::sqrt(25.0);
}

void vertical_move_t::advance(const inputter::state_t& state) {
    auto actor = actor_to_move(state);
    if (!actor) return;
    elapsed += state.step;
    // With exponent 2, half the time gives 0.25 of the way: a rise from 0 to 60 is then at 15.
    // Exponent 1 is linear.
    const double e = std::pow(progress(elapsed, duration), exponent);
    const float height = start_height == target_height
                             ? start_height
                             : static_cast<float>(start_height + (target_height - start_height) * e);
    set_height(*actor, height);
    on_height(*actor, height);
    if (elapsed >= duration) finish();
}

// ---- hop -------------------------------------------------------------------------------

toss_t::toss_t(std::weak_ptr<implement_t> owner, int32_t unit, float height, double seconds, double span_of_arc)
    : sustained_move_actor_command_t(std::move(owner), unit),
      duration(seconds),
      span(span_of_arc),
      arc(quadratic_through(0.0f, 0.0f, 0.5f, height, 1.0f, 0.0f)) {}

void toss_t::advance(const inputter::state_t& state) {
    auto actor = actor_to_move(state);
    if (!actor) return;
    elapsed += state.step;
    // Heights come from the arc alone and do not add to the height the actor started at. With
    // height 10 and span 1, half the duration gives 10 and the end gives 0.
    set_height(*actor, quadratic_at(arc, static_cast<float>(progress(elapsed, duration) * span)));
    if (elapsed >= duration) finish();
}

// ---- falls -----------------------------------------------------------------------------

fall_t::fall_t(std::weak_ptr<implement_t> owner, int32_t unit, float floor_height, double fall_rate)
    : sustained_move_actor_command_t(std::move(owner), unit),
      floor(floor_height),
      rate(fall_rate >= DBL_EPSILON ? fall_rate : DBL_EPSILON) {}

void fall_t::advance(const inputter::state_t& state) {
    auto actor = actor_to_move(state);
    if (!actor) return;
    // The rate is in both the sub-step and the accumulator, so it cancels out of the count: a step
    // of 1/60 s makes about two sub-steps at any rate. It acts through the velocity gain. The
    // constructor keeps it above zero, as a zero sub-step would never let the loop run out.
    const double sub_step = rate / 120.0;
    accumulator += rate * state.step;
    bool landed = false;
    double height = actor->ground.y;
    while (accumulator >= sub_step) {
        velocity += gravity * sub_step;
        accumulator -= sub_step;
        // Velocity is already per sub-step, so no time factor appears. At rate 1 from rest, the
        // first two sub-steps drop about 0.082 and 0.163.
        height -= velocity;
        if (height <= floor) {
            height = floor;
            landed = true;
            break;
        }
    }
    set_height(*actor, static_cast<float>(height));
    on_height(*actor, static_cast<float>(height));
    if (landed) finish();
}

void drop_t::on_height(actor_t& actor, float height) {
    // A held pit_request marks the change as done, so it happens once, on the first call at or
    // below 0 with a figure present.
    if (height > 0.0f || pit_request || !actor.figure) return;
    figure_t& figure = *actor.figure;
    figure.floor_clip = kNaN;
    pit_request = figure.add_pull_request(0.0f);
    figure.apply();
}

void drop_t::on_actor_end(actor_t*) {
    pit_request.reset();
}

// ---- growing with height -------------------------------------------------------------------

hiscale_t::hiscale_t(std::weak_ptr<implement_t> owner, int32_t unit, std::weak_ptr<void> holder,
                     float reference_height, float scale)
    : sustained_actor_command_t(std::move(owner), unit),
      token(std::move(holder)),
      // A reference that is not positive counts as none (its root is no number).
      reference(reference_height > 0.0f ? std::sqrt(reference_height) : 0.0f),
      target_scale(scale) {}

void hiscale_t::advance(const inputter::state_t& state) {
    if (ended() || !state.running) return;
    // Tested before the actor is fetched for moving, so that the size is put back before the
    // command finishes.
    if (token.expired()) {
        if (auto actor = current_actor(); actor && actor->base_scale != 1.0f) {
            actor->base_scale = 1.0f;
            actor->apply_scale();
        }
        finish();
        return;
    }
    auto actor = actor_to_move(state);
    if (!actor) return;
    // Below the floor the actor keeps its normal size (no root of a negative height).
    const float f = reference == 0.0f ? 1.0f : std::sqrt(std::max(actor->ground.y, 0.0f)) / reference;
    // With a reference height of 16 (root 4) and target 3, an actor at height 4 has f = 0.5 and
    // scale 2. f is not capped: at height 64 it is 2 and the scale 5. Without a reference f is 1,
    // giving the target scale at any height.
    const float scale = target_scale == 1.0f ? 1.0f : 1.0f + (target_scale - 1.0f) * f;
    if (scale != actor->base_scale) {
        actor->base_scale = scale;
        actor->apply_scale();
    }
}

// ---- after-images ----------------------------------------------------------------------------

void blur_t::advance(const inputter::state_t& state) {
    if (ended() || !state.running) return;
    timer -= state.step;
    if (timer > 0.0) return;
    // Reached only when an image is due, so an expired token may be noticed up to one interval
    // late.
    if (token.expired()) {
        finish();
        return;
    }
    // Adding the interval keeps the overshoot and with it the average pace: a timer of -0.005
    // becomes 0.020. At most one image is made per step.
    timer += interval;
    auto actor = actor_to_move(state);
    if (!actor || !actor->figure) return;
    std::shared_ptr<figure_t> copy = actor->figure->copy();
    if (!copy) return;
    auto owner = implement.lock();
    if (!owner || !owner->core) return;
    auto image = std::make_shared<fadeout_t>(std::move(copy));
    owner->core->advancers.add(image);
    owner->core->adopt(image);
}

blur_t::fadeout_t::fadeout_t(std::shared_ptr<figure_t> copy) : image(std::move(copy)) {
    alpha = image->add_alpha_modifier(1.0);
    colour = image->add_colour_modifier({1.0f, 1.0f, 1.0f, 1.0f});
    // Sets the starting look at once, so the copy is not seen at full strength before its first
    // step.
    apply(0.0);
}

void blur_t::fadeout_t::apply(double p) {
    *alpha = 0.75 - 0.75 * p;
    // Red and green fall from 128 to 48 of 255 while blue stays at 1. Halfway, alpha is 0.375 and
    // v is 88, about 0.345.
    const int32_t v = static_cast<int32_t>(std::clamp(128.0 - 80.0 * p, 48.0, 128.0));
    const float c = static_cast<float>(v) / 255.0f;
    *colour = {c, c, 1.0f, 1.0f};
}

void blur_t::fadeout_t::advance(const inputter::state_t& state) {
    if (!state.running || !owner) return;
    elapsed += state.step;
    if (duration > elapsed) {
        apply(elapsed / duration);
        return;
    }
    apply(1.0);
    alpha.reset();
    colour.reset();
    suicide();  // drops the image with the node
}

// ---- death --------------------------------------------------------------------------------

void dead_t::on_actor_start(actor_t& actor) {
    fade = actor.make_alpha_token(1.0);
    // The smallest normal positive double: practically invisible now, and the first running step
    // takes it below zero, so the erasing still happens in advance.
    if (instant) *fade = DBL_MIN;
}

void dead_t::advance(const inputter::state_t& state) {
    if (ended() || !state.running) return;
    if (!fade) {
        finish();
        return;
    }
    *fade -= 2.0 * state.step;
    if (*fade > 0.0) return;
    if (auto owner = implement.lock()) {
        owner->erase_actor(unit);
        // The puppet stays invisible until the core lets go of the handle.
        if (owner->core) owner->core->defer(std::move(fade));
    }
    // Covers the paths where the handle was not passed on because the implement or its core is
    // gone.
    fade.reset();
    finish();
}

}  // namespace quenlow::Interface
