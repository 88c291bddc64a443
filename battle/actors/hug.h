// Carrying between actors: one actor's figure lifted beside another's.
//
// A carry is a `hug_t` that the carried actor refers to weakly (its carrying relation).
// It lifts the carried figure in an arc to a place beside the carrier, holds it there
// every drawn frame while the carrier moves, and on release lowers it in the same arc
// onto the carried actor's own position, then puts the figure back and removes itself.
// While the carry lives the carried actor's own moves are recorded but not drawn, its
// idle animation is held off and the radar shows it where the carry puts it.
// Main thread only: the draw role runs in the frame's draw, the advance role in the
// core's step.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/actors/actor.h"
#include "engine/advancer.h"
#include "engine/pre_shared.h"
#include "engine/suicider.h"
#include "puppet/render_node.h"

namespace quenlow::Interface {

class actor_t::hug_t : public pre_shared::enable_pre_shared_from_this<actor_t::hug_t>,
                       public render::node_t,
                       public advancer::node_t,
                       public suicider::node_t {
public:
    enum state_t : int32_t { kLifting = 0, kHeld = 1, kLowering = 2, kEnded = 3 };
    static constexpr double kArcSeconds = 0.3;

    hug_t(actor_t& carrier, actor_t& carried, bool in_place);
    // Registers the carry with the carried actor's core (drawn, stepped and owned there).
    static std::shared_ptr<hug_t> make(actor_t& carrier, actor_t& carried, bool in_place);

    // Lowers the figure (from lifting or held), or, at once, lets it go where it is.
    void end(bool at_once);

    void draw(const render::draw_context_t& context) override;
    void draw_pass(const render::pass_t&) override {}
    void advance(const inputter::state_t& state) override;

    const actor_t* carrier_raw;
    std::weak_ptr<actor_t> carrier;
    const actor_t* carried_raw;
    std::weak_ptr<actor_t> carried;
    std::weak_ptr<figure_t> carried_figure;
    std::shared_ptr<void> idle_hold;
    int32_t state = kLifting;
    double time = 0.0;
    vec3 start{};
    std::shared_ptr<vec3> radar_position;
    vec3 carrier_ground{}, carrier_offset{};

private:
    void place(figure_t& figure, const vec3& position, bool with_facing, float facing);
};

// The arc's extra height at u in [0, 1]: 0 at both ends, 3 halfway.
float hug_arc(float u);

}  // namespace quenlow::Interface
