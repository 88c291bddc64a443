// The warp sequence: an actor hops to another cell and, later, back.
//
// A warp's executor is its outward hop when made and its return hop when destroyed
// (when the warp's flag asks for one). A hop leaves a shrinking copy of the actor's
// figure where the actor stood and grows the actor out of nothing at its new cell,
// turned to the new direction, with the sound "sb036". A step command of the warping
// unit or `interface_t::warp_execute` gets the executor through `warp_executor`; both
// share the one live executor of a warp. Main thread only; the executor and its nodes
// refer to the actor and to each other only weakly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "battle/actors/actor.h"
#include "battle/base/warp_record.h"
#include "engine/advancer.h"
#include "engine/suicider.h"

namespace quenlow::battle::logic {
class warping_t;
}

namespace quenlow::Interface {

class warp_t::executor_t {
public:
    static constexpr double kHopSeconds = 0.2;

    executor_t(actor_t& actor, std::shared_ptr<battle::logic::warping_t> record, bool close);
    executor_t(const executor_t&) = delete;
    executor_t& operator=(const executor_t&) = delete;
    virtual ~executor_t();

    // Moves the actor to the position, turned to the direction (0..7; others keep the
    // facing), with its camera pull raised by `pull`; the shrinking copy left behind,
    // or null when no copy could be made.
    std::shared_ptr<figure_t> hop(actor_t& actor, const vec3& position, int32_t direction, float pull);

    class scale_down_t;
    class scale_up_t;

    std::weak_ptr<implement_t> implement;
    std::weak_ptr<actor_t> actor;
    std::shared_ptr<battle::logic::warping_t> record;
    std::weak_ptr<scale_up_t> grow;
    std::shared_ptr<void> visibility;
    bool close;
};

// The copy left where the actor stood: shrinks from `from` to `to`, then goes.
class warp_t::executor_t::scale_down_t : public suicider::node_t, public advancer::node_t {
public:
    scale_down_t(std::shared_ptr<figure_t> copy, float from_scale);
    void advance(const inputter::state_t& state) override;
    std::shared_ptr<figure_t> image;
    double elapsed = 0.0, duration = kHopSeconds;
    float from, to = 0.0f;
    float base_x, base_y;
};

// The actor growing in: one scale factor of the actor from 0 to 1; the factor goes
// with the node.
class warp_t::executor_t::scale_up_t : public suicider::node_t,
                                       public suicider::has_on_suicide,
                                       public advancer::node_t {
public:
    explicit scale_up_t(actor_t& actor);
    void advance(const inputter::state_t& state) override;
    void on_suicide(bool owner_ends) override;
    std::weak_ptr<actor_t> actor;
    double elapsed = 0.0, duration = kHopSeconds;
    float from = 0.0f, to = 1.0f, current = 0.0f;
    std::shared_ptr<float> factor;
};

// The warp's executor for the actor: null when the actor is not the warping unit's
// (or the warp has no placement); the live one when there is one; else a new one.
std::shared_ptr<warp_t::executor_t> warp_executor(warp_t& warp, actor_t& actor);
// Where a hop's sound goes (the sound effects by default; tests record it).
std::function<void(const char* name, float volume)>& hop_sound();
// Lets step commands with a warp hop through the warp's executor (the facade does it).
void install_warp_steps();

}  // namespace quenlow::Interface
