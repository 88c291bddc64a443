/*
 * Moves a carried actor's figure away from the actor's own position and back again. The draw works
 * out the pose from `state` and `time` and ends the lift and the lowering; the advance adds the
 * running time and, once the draw has set `kEnded`, gives the figure back to its actor and removes
 * the carry. Actors reach their carry through a weak reference, and the facade wraps the same
 * calls as nodes that take unit ids.
 */
#include "battle/actors/hug.h"

#include <cmath>
#include <numbers>

#include "battle/actors/implement.h"
#include "engine/core.h"
#include "puppet/render_node.h"

namespace quenlow::Interface {

namespace {

constexpr float kSideLimit = 1.7453292f;  // 100 degrees: beyond it the figure is held on the far side

vec3 lerp(const vec3& a, const vec3& b, float u) {
    return {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.z + (b.z - a.z) * u};
}

}  // namespace

float hug_arc(float u) {
    // With v = u + 1 the bracket equals 4u(1 - u), so the result is 12u(1 - u): 2.25 at u = 0.25,
    // 3 at 0.5.
    const float v = u + 1.0f;
    return 3.0f * (12.0f * v - 4.0f * v * v - 8.0f);
}

actor_t::hug_t::hug_t(actor_t& carrier_actor, actor_t& carried_actor, bool in_place)
    : carrier_raw(&carrier_actor),
      carrier(carrier_actor.weak_from_this()),
      carried_raw(&carried_actor),
      carried(carried_actor.weak_from_this()),
      carrier_ground(carrier_actor.ground),
      carrier_offset(carrier_actor.placement_offset) {
    depth_key = 1.0f;
    priority = 0;
    if (carried_actor.figure) {
        carried_figure = carried_actor.figure;
        idle_hold = carried_actor.figure->request_passive("NONE", 0, 1);
        start = carried_actor.figure->position;
        // The lift starts from height 0, whatever height the figure had; only x and z are kept.
        start.y = 0.0f;
        carrier_actor.anime_keep.clear();
        radar_position = std::make_shared<vec3>(carried_actor.drawn_position);
        carried_actor.radar_overrides.push_back(radar_position);
    }
    // 10 is past `kArcSeconds`, so an in-place carry is at its target in its first draw, with no
    // arc.
    time = in_place ? 10.0 : 0.0;
}

std::shared_ptr<actor_t::hug_t> actor_t::hug_t::make(actor_t& carrier, actor_t& carried, bool in_place) {
    auto hug = pre_shared::make_pre_shared<hug_t>(carrier, carried, in_place);
    if (auto owner = carried.implement.lock(); owner && owner->puppet_scene)
        owner->puppet_scene->add_render(hug);
    if (carried.core) {
        // The actor keeps only a weak reference, so the core's adoption is what keeps the carry
        // alive after this returns.
        carried.core->advancers.add(hug);
        carried.core->adopt(hug);
    }
    return hug;
}

void actor_t::hug_t::place(figure_t& figure, const vec3& position, bool with_facing, float facing) {
    figure.position = position;
    if (with_facing) {
        figure.camera_pull = 0.0f;
        figure.facing = facing;
        figure.refresh();
    }
    figure.apply();
    if (radar_position) *radar_position = position;
}

void actor_t::hug_t::draw(const render::draw_context_t&) {
    auto held = carried.lock();
    if (!held) return;
    auto figure = carried_figure.lock();
    if (state == kLifting || state == kHeld) {
        // Copied while the carrier lives, so that a carrier that goes leaves the figure held at
        // its last known place.
        if (auto c = carrier.lock()) {
            carrier_ground = c->ground;
            carrier_offset = c->placement_offset;
        }
        const vec3 d = held->ground - carrier_ground;
        // `psi` is the bearing from carrier to carried, from +z towards +x, in [-pi, pi); `a`,
        // used as the facing, is that bearing plus half a turn. A carried actor at +x gives atan2
        // = 0, a = 3 pi / 2 and psi = pi / 2.
        float a = (std::numbers::pi_v<float> * 0.5f - std::atan2(d.z, d.x)) + std::numbers::pi_v<float>;
        a = std::fmod(a, (2.0f * std::numbers::pi_v<float>));
        if (a < 0.0f) a += (2.0f * std::numbers::pi_v<float>);
        const float psi = a - std::numbers::pi_v<float>;
        const float r = std::fabs(carrier_offset.x) + 1.5f;
        const float side = std::fabs(psi) < kSideLimit ? 1.0f : -1.0f;
        // The height grows with the bearing: 0.05 at psi = 0, 1.025 at a quarter turn, 2.0 at a
        // half turn. The extra 0.75 goes towards +z below the side limit and towards -z from it
        // on.
        const vec3 target{
            carrier_ground.x + carrier_offset.x + r * std::sin(psi),
            carrier_ground.y + carrier_offset.y + 0.05f + 1.95f * std::fabs(psi) / std::numbers::pi_v<float>,
            carrier_ground.z + carrier_offset.z + r * std::cos(psi) + 0.75f * side};
        vec3 position = target;
        if (state == kLifting) {
            float u = static_cast<float>(time / kArcSeconds);
            if (time >= kArcSeconds) {
                u = 1.0f;
                state = kHeld;
            }
            // The target is new in each draw, so the lift ends beside a carrier that has moved
            // meanwhile. At time 0.15, u is 0.5 and the arc adds 3 to the midpoint.
            position = lerp(start, target, u);
            position.y += hug_arc(u);
        }
        if (figure) {
            place(*figure, position, true, a);
        } else if (radar_position) {
            *radar_position = position;
        }
        return;
    }
    if (state == kLowering) {
        float u = static_cast<float>(time / kArcSeconds);
        if (time >= kArcSeconds) {
            u = 1.0f;
            state = kEnded;
            radar_position.reset();  // the radar shows the actor's own position again
        }
        vec3 position = lerp(start, held->drawn_position, u);
        position.y += hug_arc(u);
        if (figure) place(*figure, position, false, 0.0f);
        if (radar_position) *radar_position = position;
    }
}

void actor_t::hug_t::advance(const inputter::state_t& s) {
    if (!s.running) return;
    time += s.step;
    if (state != kEnded) return;
    auto held = carried.lock();
    auto figure = carried_figure.lock();
    if (held && figure) {
        // Back under the actor's own control, with the settings it was made with.
        figure->position = held->drawn_position;
        figure->facing = held->direction_angle;
        figure->floor_clip = 0.01f;
        const float pull = held->record_.camera_pull();
        if (!std::isnan(pull)) figure->camera_pull = pull;
        figure->refresh();
        figure->apply();
    }
    carried_figure.reset();
    idle_hold.reset();
    // From here on `is_carried` is false, even if something still holds the carry.
    carried.reset();
    suicide();
}

void actor_t::hug_t::end(bool at_once) {
    // Nothing is restored here: the figure stays where the last draw put it, and a new carry can
    // start from there.
    if (at_once) {
        radar_position.reset();
        carried_figure.reset();
        idle_hold.reset();
        state = kEnded;
        suicide();
        return;
    }
    if (state != kLifting && state != kHeld) return;
    state = kLowering;
    time = 0.0;
    // A release in mid-lift lowers from the point reached, not from the held place.
    if (auto figure = carried_figure.lock()) start = figure->position;
    idle_hold.reset();  // the idle animation resumes while the figure is lowered
}

// ---- the carried actor's side ------------------------------------------------------------------

bool actor_t::is_carried() const {
    auto h = hug.lock();
    return h && h->carried_raw == this && !h->carried.expired();
}

void actor_t::begin_hug(actor_t& carrier, bool in_place) {
    if (auto h = hug.lock()) {
        // The same carrier leaves the present carry as it is, so repeated calls do not restart the
        // lift.
        if (h->carrier_raw == &carrier) return;
        h->end(true);
    }
    hug = hug_t::make(carrier, *this, in_place);
}

void actor_t::hug_actor(actor_t& carrier) {
    // Unlike `begin_hug`, this replaces even a carry by the same carrier, and the new one skips
    // the lift.
    if (auto h = hug.lock()) h->end(true);
    hug = hug_t::make(carrier, *this, true);
}

void actor_t::end_hug() {
    if (auto h = hug.lock()) h->end(false);
}

}  // namespace quenlow::Interface

#include "battle/actors/facade.h"

namespace quenlow::Interface {

node_ptr facade_t::begin_hug(int32_t unit, int32_t carrier, bool in_place) const {
    std::weak_ptr<implement_t> weak = owner;
    return on_actor(unit, [weak, carrier, in_place](actor_t& a) {
        // The carrier is looked up when the callback runs, not when the node is made; if it or the
        // implement object is gone by then, nothing happens.
        auto o = weak.lock();
        if (auto c = o ? o->find_actor(carrier) : nullptr) a.begin_hug(*c, in_place);
    });
}

node_ptr facade_t::hug_actor(int32_t unit, int32_t carrier) const {
    std::weak_ptr<implement_t> weak = owner;
    return on_actor(unit, [weak, carrier](actor_t& a) {
        auto o = weak.lock();
        if (auto c = o ? o->find_actor(carrier) : nullptr) a.hug_actor(*c);
    });
}

node_ptr facade_t::end_hug(int32_t unit) const {
    return end_hug_of(unit);
}

node_ptr facade_t::end_hug_of(int32_t unit) const {
    return on_actor(unit, [](actor_t& a) { a.end_hug(); });
}

}  // namespace quenlow::Interface
