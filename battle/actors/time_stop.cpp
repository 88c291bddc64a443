/*
 * Starts a time stop and ties its whole effect to the lifetime of one bundle. The bundle owns an
 * effect token and an inversion state, which the 3D layer reaches weakly. Starting a stop holds
 * the present pause-group actors, and later ones join through `stop_bundle`.
 */
#include "battle/actors/time_stop.h"

#include <utility>

#include "battle/actors/actor.h"
#include "battle/actors/implement.h"
#include "engine/has_3d.h"

namespace quenlow::Interface {

void invert_stage(invert_state_t* state, int32_t stage, int32_t flag) {
    if (state == nullptr) return;
    const bool inverted_stage = (stage >= 1 && stage <= 3) || (stage >= 8 && stage <= 11);
    // Dropped before any new scope is set up, so stage 3 followed by stage 4 leaves no inversion
    // behind.
    state->reset();
    if (flag != 0 && inverted_stage) state->emplace();
}

std::shared_ptr<const void> begin_time_stop(implement_t& implement) {
    std::shared_ptr<void> token, inversion;
    if (core::has_3d_t::implement_t* layer = implement.layer_3d()) {
        token = layer->effect_hold.lock();
        if (!token) {
            token = std::make_shared<int>(0);
            layer->effect_hold = token;
        }
        inversion = layer->stage_hook_owner.lock();
        if (!inversion) {
            auto state = std::make_shared<invert_state_t>();
            std::weak_ptr<invert_state_t> weak = state;
            // The hook stays in the layer after the stop, so it captures the state weakly; a
            // strong capture would keep the inversion alive for good.
            layer->stage_hook = [weak](int32_t stage, int32_t flag) {
                auto s = weak.lock();
                invert_stage(s.get(), stage, flag);
            };
            layer->stage_hook_owner = state;
            inversion = state;
        }
    } else {
        // Without a 3D layer the bundle still needs contents, and actors can still be held by it.
        token = std::make_shared<int>(0);
        inversion = std::make_shared<invert_state_t>();
    }
    auto bundle = std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>>(
        std::move(inversion), std::move(token));
    implement.stop_bundle = bundle;
    for (auto& [unit, actor] : implement.actors)
        if (actor && actor->pause_group) actor->hold_parts(bundle, true);
    return bundle;
}

void join_time_stop(implement_t& implement, actor_t& actor) {
    if (!actor.pause_group) return;
    if (auto bundle = implement.stop_bundle.lock()) actor.hold_parts(bundle, true);
}

}  // namespace quenlow::Interface
