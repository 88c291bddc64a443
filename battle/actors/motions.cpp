/*
 * Moves battle actors across the field over time. Each step, a command's advance finds its actor,
 * adds the step to its elapsed time, turns that into a fraction of the path from start to target,
 * and writes the position with set_position; once the time is used up it calls finish. Start is
 * read from the actor's ground only when the move begins, and target axes may be NaN, which leaves
 * them where they started. Horizontal moves also share state with the actor: a moving token, and
 * motion_time, through which leftover time passes to the next move. The small parabola solver at
 * the top supplies the hop heights.
 */
#include "battle/actors/motions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "battle/actors/actor.h"
#include "battle/actors/implement.h"
#include "battle/stratum/grid.h"
#include "effects/basic/smoke_emitters.h"
#include "engine/core.h"
#include "engine/holders.h"

namespace quenlow::Interface {

namespace {

// Used as a floor for step_t's times, so that dividing by them stays defined when zero or a
// negative time is asked for.
constexpr double kTiny = DBL_MIN;  // the smallest normal double

// A target coordinate that is not a number (an unset cell) leaves that axis where it was.
float toward(float a, float b, double t) {
    if (std::isnan(b)) return a;
    if (a == b) return a;
    return static_cast<float>(a + (b - a) * t);
}

vec3 lerp(const vec3& a, const vec3& b, double t) {
    // A NaN compares unequal even to itself, so a point with an unset axis goes past this test and
    // is handled axis by axis below.
    if (a.x == b.x && a.y == b.y && a.z == b.z) return a;
    return {toward(a.x, b.x, t), toward(a.y, b.y, t), toward(a.z, b.z, t)};
}

// All three axes must be NaN. This marks a start that has not been captured yet, whereas a target
// with one NaN axis is still a usable target.
bool unset(const vec3& p) {
    return std::isnan(p.x) && std::isnan(p.y) && std::isnan(p.z);
}

// Gives the exact end point of a move under the same per-axis rule as toward, without the rounding
// of an interpolation at t = 1.
vec3 or_keep(const vec3& p, const vec3& keep) {
    return {std::isnan(p.x) ? keep.x : p.x, std::isnan(p.y) ? keep.y : p.y, std::isnan(p.z) ? keep.z : p.z};
}

}  // namespace

// Reduces the left three columns to the identity, so column 3 (m[9] to m[11]) ends up holding the
// solution. Each diagonal element must be non-zero when its turn comes; the caller has to arrange
// that.
void gauss_jordan_3x4(double m[12]) {
    auto at = [m](int r, int c) -> double& { return m[3 * c + r]; };
    for (int i = 0; i < 3; ++i) {
        // Copied first because the loop below overwrites the diagonal element on its first pass; f
        // below is a copy for the same reason.
        const double d = at(i, i);
        for (int c = i; c < 4; ++c) at(i, c) /= d;
        for (int k = 0; k < 3; ++k) {
            if (k == i) continue;
            const double f = at(k, i);
            for (int c = i; c < 4; ++c) at(k, c) -= at(i, c) * f;
        }
    }
}

quadratic_t quadratic_through(float x0, float y0, float x1, float y1, float x2, float y2) {
    // Shifts x until neither x0 nor x1 is zero, since either would give the elimination a zero
    // pivot. The three x values must also differ from each other. For x = 0, 0.5, 1 the shift is 1
    // and the system is solved for 1, 1.5, 2; with y = 0, 1, 0 the result is {-4, 12, -8, 1}, and
    // at p = 0.5 that gives -9 + 18 - 8 = 1.
    float s = 0.0f;
    while (x0 + s == 0.0f || x1 + s == 0.0f) s += 1.0f;
    const double xs[3] = {x0 + s, x1 + s, x2 + s};
    const double ys[3] = {y0, y1, y2};
    double m[12];
    for (int r = 0; r < 3; ++r) {
        m[r] = xs[r] * xs[r];
        m[3 + r] = xs[r];
        m[6 + r] = 1.0;
        m[9 + r] = ys[r];
    }
    gauss_jordan_3x4(m);
    return {static_cast<float>(m[9]), static_cast<float>(m[10]), static_cast<float>(m[11]), s};
}

float quadratic_at(const quadratic_t& q, float p) {
    const float x = p + q[3];
    return q[0] * x * x + q[1] * x + q[2];
}

vec3 cell_target(stratum::cell_t cell) {
    return cell_world(cell);
}

// Returned by reference so that the sink can be replaced; an empty function turns the puffs off,
// as move2_t tests it before calling.
std::function<void(const vec3&, float)>& smoke_puff() {
    static std::function<void(const vec3&, float)> puff = [](const vec3& p, float size) {
        SpawnGreySmokePuff(p, size);
    };
    return puff;
}

// ---- horizontal moves --------------------------------------------------------------

horizontal_move_t::horizontal_move_t(std::weak_ptr<implement_t> owner, int32_t unit, stratum::cell_t cell,
                                     double seconds, double power)
    : sustained_move_actor_command_t(std::move(owner), unit),
      target_cell(cell),
      target(cell_target(cell)),
      boost_time(std::fabs(seconds) * 0.5),
      duration(seconds),
      exponent(power) {}

void horizontal_move_t::on_actor_start(actor_t& actor) {
    moving_token = std::make_shared<int>(0);
    // Only expired tokens at the end of the list are dropped; the loop stops at the first live
    // one, so expired entries beneath it stay for now.
    while (!actor.moving_tokens.empty() && actor.moving_tokens.back().expired())
        actor.moving_tokens.pop_back();
    actor.moving_tokens.push_back(moving_token);
    actor.set_cell(target_cell);
    start = actor.ground;
    // A negative duration is a pace: seconds for every 5 world units of ground distance. With -0.5
    // and a distance of 10 the move takes 0.5 * (10 / 5) = 1 second. An unset target axis adds no
    // distance.
    if (duration < 0.0) {
        const double dx = std::isnan(target.x) ? 0.0 : target.x - start.x;
        const double dz = std::isnan(target.z) ? 0.0 : target.z - start.z;
        duration = -duration * (std::sqrt(dx * dx + dz * dz) / 5.0);
    }
    // The boost is due 0.1 seconds before the end, or at half time for moves shorter than 0.2
    // seconds: 0.9 for a duration of 1, 0.075 for 0.15. The nextafter bound keeps it below the
    // duration even when that is 0.
    boost_time = std::min(std::max(duration - 0.1, duration * 0.5), std::nextafter(duration, -HUGE_VAL));
    if (actor.motion_time > 0.0) {
        // At most 1/30 second of the previous move's leftover is caught up and the rest is
        // dropped. motion_time is cleared before the step because step_by may store a new leftover
        // there.
        const double catch_up = std::min(1.0 / 30.0, actor.motion_time);
        actor.motion_time = 0.0;
        step_by(actor, catch_up);
        if (auto owner = implement.lock(); owner && owner->core) owner->core->restep = true;
    }
}

// Releasing the token lets the actor's weak entry expire; the entry itself is removed by a later
// horizontal move's start.
void horizontal_move_t::on_actor_end(actor_t*) {
    moving_token.reset();
}

void horizontal_move_t::advance(const inputter::state_t& state) {
    auto actor = actor_to_move(state);
    if (!actor) return;
    step_by(*actor, state.step);
}

void horizontal_move_t::step_by(actor_t& actor, double dt) {
    if (ended()) return;
    elapsed += dt;
    // A zero duration counts as complete at once, which avoids dividing 0 by 0.
    const double u = duration > 0.0 ? std::min(elapsed / duration, 1.0) : 1.0;
    // The exponent shapes the speed: 1 is even, and 2 starts slowly, with a quarter of the way
    // done at half time.
    const double e = std::pow(u, exponent);
    // Starts from the current ground so that the height is kept; only x and z belong to this move.
    vec3 p = actor.ground;
    p.x = toward(start.x, target.x, e);
    p.z = toward(start.z, target.z, e);
    actor.set_position(p);
    if (elapsed >= boost_time) {
        if (auto owner = implement.lock(); owner && owner->core)
            owner->core->boost_advance(std::max(duration - elapsed, 0.0) + 0.2);
        // Infinity makes the boost a one-time event, even if there was no core to receive it.
        boost_time = std::numeric_limits<double>::infinity();
    }
    if (elapsed - duration >= 0.0) {
        // Stored before finish, so whatever finish sets off already finds it. Ending a 0.30 second
        // move at 0.32 leaves 0.02, unless a larger leftover is already waiting.
        actor.motion_time = std::max(actor.motion_time, elapsed - duration);
        finish();
    }
}

void run_t::on_actor_start(actor_t& actor) {
    // Must come first: it turns a negative duration into real seconds, which the one-shot length
    // below depends on. Its catch-up step can also finish the move already, and then no animation
    // is begun.
    horizontal_move_t::on_actor_start(actor);
    if (ended() || !actor.figure) return;
    const std::string& name = anime_state_name(anime_state);
    figure_t& figure = *actor.figure;
    // Actors with kRunOnce play the run a single time, in no more than the move's duration: an
    // animation of 0.8 seconds in a 0.5 second move is given 0.5. If a one-shot is already
    // playing, the length is 10 or more, or the play is refused, the passive request below is used
    // instead.
    if (actor.record_.has(kRunOnce) && !figure.playing_once()) {
        const double length = figure.anime_length(name);
        if (length < 10.0) {
            figure.stop_once();
            if (figure.play_once(name, std::min(length, duration))) {
                actor.anime_keep.clear();
                return;
            }
        }
    }
    passive = figure.request_passive(name, anime_state, 0);
    actor.anime_keep.clear();
}

void run_t::on_actor_end(actor_t* actor) {
    if (passive) {
        auto owner = implement.lock();
        // The passive is handed on with a time of 0.1 rather than dropped here; without a core,
        // the reset below lets it go immediately.
        if (owner && owner->core) general::make_unsell(*owner->core, 0.1, {std::move(passive)});
        passive.reset();
    }
    horizontal_move_t::on_actor_end(actor);
}

// ---- move2 ------------------------------------------------------------------------------

move2_t::move2_t(std::weak_ptr<implement_t> owner, int32_t unit, stratum::cell_t cell, int32_t facing,
                 double seconds, bool with_smoke)
    : sustained_move_actor_command_t(std::move(owner), unit),
      start{kNaN, kNaN, kNaN},
      target(cell_target(cell)),
      duration(seconds),
      smoke(with_smoke),
      direction(facing) {}

void move2_t::advance(const inputter::state_t& state) {
    auto actor = actor_to_move(state);
    if (!actor) return;
    // Captured on the first step rather than in the constructor, so the move begins wherever the
    // actor stands by then.
    if (unset(start)) start = actor->ground;
    elapsed += state.step;
    if (duration > elapsed) {
        const double t = duration == 0.0 ? 1.0 : std::max(0.0, elapsed / duration);
        const vec3 p = lerp(start, target, t);
        actor->set_position(p);
        if (smoke) {
            // The timer begins at 0.025, so the first step with any time in it puffs. At most one
            // puff is made per step and the remainder carries over: steps of 0.01 puff at the
            // first and third. The size shrinks from 6 towards 1, being 3.5 at t = 0.25.
            smoke_timer += state.step;
            if (smoke_timer > 0.025) {
                smoke_timer -= 0.025;
                if (smoke_puff()) smoke_puff()(p, static_cast<float>(6.0 - 5.0 * std::sqrt(t)));
            }
        }
        return;
    }
    actor->set_position(or_keep(target, start));
    // A direction of -1 keeps the facing. Otherwise the angle is recorded on the actor in any
    // case, but the figure is turned only if the actor is neither of fixed orientation nor
    // carried.
    if (direction != -1) {
        const stratum::cell_t d = stratum::direction_offset(direction);
        const float angle = stratum::offset_angle(d);
        actor->direction_angle = angle;
        if (!actor->record_.has(kFixedOrientation) && !actor->is_carried()) {
            actor->figure->facing = angle + actor->yaw_base;
            actor->figure->apply();
        }
    }
    finish();
}

// ---- recipro -----------------------------------------------------------------------------

recipro_t::recipro_t(std::weak_ptr<implement_t> owner, int32_t unit, stratum::cell_t home_cell,
                     const std::array<float, 2>& point, double d1, double d2, double d3)
    : sustained_move_actor_command_t(std::move(owner), unit),
      start{kNaN, kNaN, kNaN},
      out_time(d1),
      target(stratum::grid_to_world3({point[0], point[1]}, 0.0f)),
      back_start(d1 + d2),
      home(cell_target(home_cell)),
      end_time(d1 + d2 + d3) {}

void recipro_t::advance(const inputter::state_t& state) {
    auto actor = actor_to_move(state);
    if (!actor) return;
    if (unset(start)) start = actor->ground;
    // The limits are absolute times from the start, so a long step can pass over a whole phase.
    // With legs of 0.2, 0.1 and 0.3 the way back runs from 0.3 to 0.6 and is half done at 0.45.
    elapsed += state.step;
    if (out_time > elapsed) {
        phase = 1;
        actor->set_position(lerp(start, target, out_time == 0.0 ? 1.0 : elapsed / out_time));
    } else if (back_start > elapsed) {
        if (phase != 2) {
            phase = 2;
            actor->set_position(or_keep(target, start));
        }
    } else if (end_time > elapsed) {
        phase = 3;
        const double t = end_time == back_start ? 1.0 : (elapsed - back_start) / (end_time - back_start);
        // Starts from the out point itself and not from the actor's position, so the path is the
        // same even if the waiting phase was passed over.
        actor->set_position(lerp(or_keep(target, start), home, t));
    } else if (phase != 4) {
        phase = 4;
        actor->set_position(or_keep(home, start));
        finish();
    }
}

// ---- step --------------------------------------------------------------------------------

std::function<std::shared_ptr<void>(const std::shared_ptr<void>&, actor_t&)>& step_t::executor_of() {
    static std::function<std::shared_ptr<void>(const std::shared_ptr<void>&, actor_t&)> f;
    return f;
}

step_t::step_t(std::weak_ptr<implement_t> owner, int32_t unit_id, stratum::cell_t at, int32_t facing,
               float hop_out, double out_seconds, double hold_seconds, double back_seconds,
               std::shared_ptr<void> warp_record, float distance, float hop_back,
               const std::array<float, 2>* point)
    : sustained_move_actor_command_t(std::move(owner), unit_id),
      cell(at),
      direction(facing),
      start{kNaN, kNaN, kNaN},
      home(cell_target(at)),
      warp(std::move(warp_record)) {
    if (point) {
        target = stratum::grid_to_world3({(*point)[0], (*point)[1]}, 0.0f);
    } else {
        // Without an explicit point, the target lies distance cells from the cell's centre: centre
        // (3, 2), vector (1, 0) and distance 0.5 give (3.5, 2).
        const stratum::float2_t v = stratum::direction_unit_vector(direction);
        const stratum::float2_t centre = stratum::cell_to_float2(cell);
        target = stratum::grid_to_world3({centre.x + v.x * distance, centre.z + v.z * distance}, 0.0f);
        target.y = 0.0f;
    }
    // NaN asks for the default and must be tested first, because std::max with NaN as its first
    // argument returns NaN.
    out_time = std::isnan(out_seconds) ? kTiny : std::max(out_seconds, kTiny);
    back_time = std::isnan(back_seconds) ? 0.1 : std::max(back_seconds, kTiny);
    hold = std::isnan(hold_seconds) ? kTiny : std::max(hold_seconds, kTiny);
    out_height = std::isnan(hop_out) ? 0.0f : std::max(0.0f, hop_out);
    // An unset return hop is three quarters of the outward one, so 2 gives 1.5.
    back_height = std::isnan(hop_back) ? 0.75f * out_height : std::max(0.0f, hop_back);
    // Both arcs are zero at each end and peak halfway, so they can be added to a straight path
    // without moving its ends.
    out_arc = quadratic_through(0.0f, 0.0f, 0.5f, out_height, 1.0f, 0.0f);
    back_arc = quadratic_through(0.0f, 0.0f, 0.5f, back_height, 1.0f, 0.0f);
}

void step_t::advance(const inputter::state_t& state) {
    auto actor = actor_to_move(state);
    if (!actor) {
        if (ended()) executor.reset();
        return;
    }
    if (unset(start)) {
        // The executor is made before start is read, so any change it makes to the actor's ground
        // is included.
        if (warp && executor_of()) executor = executor_of()(warp, *actor);
        start = actor->ground;
        // The out point's height is halfway between start and home. If home has no height this
        // becomes NaN, and or_keep then falls back to the start's height.
        target.y = start.y + (home.y - start.y) * 0.5f;
    }
    const vec3 out_point = or_keep(target, start);
    const vec3 home_point = or_keep(home, start);
    // The hold counts from the beginning and so covers the outward leg: out 0.1 and hold 0.3 leave
    // 0.2 seconds of rest. When it runs out, the return begins from the out point, however far the
    // outward leg had got.
    hold -= state.step;
    if (hold > 0.0) {
        if (out_time > out_elapsed) {
            out_elapsed += state.step;
            if (out_time > out_elapsed) {
                // The square root makes the start quick: a quarter of the time covers half the
                // distance and reaches the top of the hop.
                const float p = std::sqrt(static_cast<float>(out_elapsed / out_time));
                vec3 pos = lerp(start, out_point, p);
                pos.y += quadratic_at(out_arc, p);
                actor->set_position(pos);
            } else {
                actor->set_position(out_point);
            }
        }
        return;
    }
    back_elapsed += state.step;
    if (back_time > back_elapsed) {
        const double q = back_elapsed / back_time;
        // Smoothstep eases both ends of the way back, with 0.156 of it done at q = 0.25. The hop
        // uses plain q, so its height follows time evenly.
        const double k = 3.0 * q * q - 2.0 * q * q * q;
        vec3 pos = lerp(out_point, home_point, k);
        pos.y += quadratic_at(back_arc, static_cast<float>(q));
        actor->set_position(pos);
        return;
    }
    actor->set_position(home_point);
    executor.reset();
    finish();
}

// ---- dynamic --------------------------------------------------------------------------------

dynamic_t::dynamic_t(std::weak_ptr<implement_t> owner, int32_t unit_id, int32_t partner_unit,
                     const std::string& point, double seconds, float arc)
    : sustained_move_actor_command_t(owner, unit_id), duration(seconds), arc_height(arc) {
    if (auto o = owner.lock())
        if (auto p = o->find_actor(partner_unit)) {
            partner = p;
            partner_locater = p->figure->make_locater(point.c_str());
        }
}

void dynamic_t::on_actor_start(actor_t& actor) {
    start = actor.ground;
    own_locater = actor.figure->make_locater(nullptr);
    // Falls back from the partner's named point to its ground, and without a partner to the
    // actor's own start.
    if (partner_locater)
        partner_point = partner_locater->position();
    else if (auto p = partner.lock())
        partner_point = p->ground;
    else
        partner_point = start;
    rebuild();
}

// The arc stores the end height, so it must be rebuilt whenever partner_point or offset changes.
// It passes arc_height above the end at half time, which is not quite the peak if start and end
// differ in height: 0 to 2 with 3 gives 5 at the middle and about 5.06 just after.
void dynamic_t::rebuild() {
    const vec3 end = partner_point + offset;
    arc = quadratic_through(0.0f, start.y, 0.5f, end.y + arc_height, 1.0f, end.y);
}

namespace {
bool differs(const vec3& a, const vec3& b) {
    return a.x != b.x || a.y != b.y || a.z != b.z;
}
}  // namespace

void dynamic_t::advance(const inputter::state_t& state) {
    auto actor = actor_to_move(state);
    if (!actor) return;
    bool partner_moved = false;
    if (partner_locater) {
        const vec3 now = partner_locater->position();
        if (differs(now, partner_point)) {
            partner_point = now;
            partner_moved = true;
        }
    }
    if (own_locater) {
        // Measured again each step because the actor's own point can shift against its ground. If
        // that point is 1.2 above the ground, the offset is -1.2, and a partner point at height 3
        // puts the ground at 1.8, so the two points meet.
        const vec3 measured = actor->ground - own_locater->position();
        if (differs(measured, offset)) {
            offset = measured;
            rebuild();
        } else if (partner_moved) {
            rebuild();
        }
    } else if (partner_moved) {
        rebuild();
    }
    elapsed += state.step;
    const vec3 end = partner_point + offset;
    if (elapsed < duration) {
        const double u = std::min(elapsed / duration, 1.0);
        vec3 pos = lerp(start, end, u);
        // Replaces the interpolated height, as the arc already runs from the start's height to the
        // end's.
        pos.y = quadratic_at(arc, static_cast<float>(u));
        actor->set_position(pos);
        return;
    }
    actor->set_position(end);
    finish();
}

// ---- unit wait --------------------------------------------------------------------------------

void unit_wait_t::advance(const inputter::state_t&) {
    // Ends as soon as nothing owns the watched object any more; a token that was empty from the
    // outset ends the wait on the first advance.
    if (!ended() && token.expired()) finish();
}

}  // namespace quenlow::Interface
