// The combine suborder, the toss and scatter presentations of combined attacks, the
// walk and stand orders, and the registration of the busy orders.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <numbers>

#include "battle/act/action_sequence.h"
#include "battle/act/emission.h"
#include "battle/act/suborder_emission.h"
#include "battle/base/item_action_records.h"
#include "engine/driver.h"
#include "olib/xorshift.h"

namespace quenlow::battle::act {

namespace {

// How much a thrown unit grows on its way: 1.125 along a row, 1.5 along a column.
float throw_scale(stratum::float2_t from, stratum::float2_t to) {
    // Only the slope counts, not the length. Taking absolute differences keeps the angle between 0
    // and pi/2, so opposite directions scale alike. With dx = 1 and dz = 1 the angle is pi/4 and
    // the result is 1.125 + 0.1875 = 1.3125.
    const double dx = std::fabs(static_cast<double>(to.x) - static_cast<double>(from.x));
    const double dz = std::fabs(static_cast<double>(to.z) - static_cast<double>(from.z));
    const double angle = std::atan2(dz, dx);
    return static_cast<float>(std::clamp(1.125 + 0.375 * angle / (std::numbers::pi / 2.0), 1.125, 1.5));
}

stratum::float2_t cell_point(stratum::cell_t cell) {
    // One unset coordinate is enough to make both results NaN, so any distance computed from the
    // point is NaN too. scatter_presentation relies on that to recognise an entry without a cell.
    if (cell.x == stratum::kUnsetCoord || cell.z == stratum::kUnsetCoord)
        return {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
    return {static_cast<float>(cell.x), static_cast<float>(cell.z)};
}

// The scatter's program-wide generator, seeded on its first draw.
struct scatter_generator_t {
    // The starting state must not be zero, because a xorshift generator at zero yields zeros for
    // ever.
    Xorshift::xorshift_t<32> engine{1};
    bool seeded = false;

    Xorshift::xorshift_t<32>& get() {
        if (!seeded) {
            xorshift32_seed(engine);
            seeded = true;
        }
        return engine;
    }
    // [a, b) from two 31-bit outputs; a when a = b, the bounds swapped when a > b.
    double uniform_double(double a, double b) {
        // Equal bounds return without a draw, so such a call leaves the sequence where it was.
        if (a == b) return a;
        if (a > b) std::swap(a, b);
        auto& e = get();
        // The two draws are separate statements because their order matters: the first output
        // supplies the high half of the fraction. With hi = 2^30 and lo = 0, u is 0.5, and the
        // range 0.1 to 0.3 gives 0.2.
        const double hi = static_cast<double>(e());
        const double lo = static_cast<double>(e());
        const double u = (hi * 2147483648.0 + lo) / (2147483648.0 * 2147483648.0);
        return a + (b - a) * u;
    }
    float uniform_float(float lo, float hi) {
        const float u = static_cast<float>(get()()) / 2147483648.0f;
        const float v = lo + (hi - lo) * u;
        // Float rounding can lift the result to `hi` itself. Returning `lo` in that case keeps the
        // upper bound excluded.
        return v < hi ? v : lo;
    }
};
scatter_generator_t& scatter_generator() {
    // Built on the first call and kept for the rest of the program, so successive scatters
    // continue one sequence and seed_scatter_generator acts on the same object.
    static scatter_generator_t generator;
    return generator;
}

// The combine: one unit jumps onto its partner and both leave or land.
void emit_combine(combine_t& so, const Interface::interface_t& facade, action_timelines& lines,
                  const timing_t& timing) {
    // The pushes on `base` are sibling branches that all start at time 0. Only the pushes chained
    // onto a returned node run one after another.
    const Interface::node_ptr base = act_timeline_node_at(lines.main_timeline, 0.0);
    base->push(facade.play_anime(so.partner_id, counted_string_t::from_cstr("COMBINE"), false, 0.0));
    // The partner first faces its own direction and turns to the target's 0.533 s before the hit.
    // With point3 = 1.2 that turn comes at about 0.667 s.
    base->push(facade.set_direction(so.partner_id, so.partner_direction, false, 0))
        ->push(facade.wait_time(timing.point3 - 0.5333333333333333))
        ->push(facade.set_direction(so.partner_id, so.target_direction, false, 0));
    // The jump starts at point1 and is given the time left until point3, so it ends at the hit.
    // Moving either point changes its length as well.
    base->push(facade.wait_time(timing.point1))
        ->push(facade.dynamic_combine(so.partner_id, so.partner_race, so.partner_direction, so.target_direction,
                                      so.target_id, so.value, timing.point3 - timing.point1, 0));
    Interface::node_ptr hit = act_timeline_node_at(lines.main_timeline, timing.point3);
    // Moving the token out leaves the suborder without its reference. The erasures below then hang
    // behind the discard and one sixtieth of a second; without a token they happen right at the
    // hit.
    if (so.token) hit = hit->push(facade.discard(std::move(so.token)))->push(facade.wait_time(1.0 / 60.0));
    // Without target moves neither unit stays on the field, so both actors go at the hit and
    // nothing is laid at point4.
    if (!so.moves) {
        hit->push(facade.erase_actor(so.partner_id));
        hit->push(facade.erase_actor(so.target_id));
        return;
    }
    const gather_move_t& m = *so.moves;
    // The landing hangs on its own timeline node, not behind `hit`, so the short wait after the
    // token's discard does not shift it.
    const Interface::node_ptr landing = act_timeline_node_at(lines.main_timeline, timing.point4);
    landing->push(facade.set_direction(so.target_id, m.target_direction, false, 1));
    landing->push(facade.set_direction(so.partner_id, m.partner_direction, false, 1));
    landing->push(facade.place_at_cell_height(so.target_id, m.target_x, m.target_y, 0.0f));
    landing->push(facade.place_at_cell_height(so.partner_id, m.partner_x, m.partner_y, 0.0f));
    const counted_string_t damage = counted_string_t::from_cstr("DAMAGE");
    for (const int32_t unit : {so.target_id, so.partner_id}) {
        const double len = facade.get_anime_length(unit, damage);
        // Only a plausible length is passed on as a fixed time. A length of 0.8 is used as it is,
        // while 0, 10 or more, and NaN all take the branch below.
        if (len > DBL_EPSILON && len < 10.0) {
            landing->push(facade.play_anime_state(unit, 8, len));
        } else {
            // With no usable length a token bounds the state instead, and it is dropped after half
            // a second. Each unit gets its own token, so one release does not touch the other
            // unit.
            auto token = std::make_shared<int>(0);
            landing->push(facade.play_anime_state_tracked(unit, 8, token, nullptr));
            landing->push(facade.wait_time(0.5))->push(facade.discard(std::move(token)));
        }
    }
}

}  // namespace

void seed_scatter_generator(uint32_t seed) {
    // Zero is replaced by 1 to avoid the dead state of the generator, so seeds 0 and 1 give the
    // same sequence.
    scatter_generator().engine = Xorshift::xorshift_t<32>(seed != 0 ? seed : 1);
    // Without this mark the next draw would go through get(), seed the engine again and lose the
    // sequence chosen here.
    scatter_generator().seeded = true;
}

// ---- tosses and scatters ----

void toss_presentation(toss_t& toss, const Interface::interface_t& facade, action_timelines& lines,
                       const timing_t& timing, uint64_t serial) {
    // This token holds the actor's parts, and the blur and scaling branches, through the flight.
    // It is discarded only after the actor has been placed or erased.
    auto token = std::make_shared<int>(0);
    // The order in this chain matters: the new hold on the parts is taken before the one in
    // `toss.held` is given up, so there is no gap between them.
    Interface::node_ptr tail = act_timeline_node_at(lines.main_timeline, timing.point2)
                                   ->push(facade.set_height(toss.partner, 3.0))
                                   ->push(facade.hold_actor_parts(toss.partner, token))
                                   ->push(facade.discard(std::move(toss.held)));
    if (toss.blur) tail->push(facade.blur(toss.partner, token));
    // At a height of 0.01 or less there is no arc and no growth, and the unit just slides to its
    // cell.
    if (toss.height > 0.01f) {
        if (toss.from_cell != toss.to_cell)
            tail->push(facade.hiscale(toss.partner, token, toss.height,
                                      throw_scale(cell_point(toss.from_cell), cell_point(toss.to_cell))));
        // Pushed beside the fly below, not in front of it. Both get timing.delay, so the rise and
        // fall spans the same time as the travel across the field.
        tail->push(facade.toss(toss.partner, toss.height, toss.mode != 0 ? 3.0f : 0.0f, timing.delay,
                               toss.toss_param, 3.0f));
    }
    // From here `tail` stands behind the flight, so everything pushed on it waits for the arrival.
    tail = tail->push(facade.fly(toss.partner, toss.to_cell, timing.delay));
    if (toss.mode == 0 || toss.mode == 3) {
        // A unit that was not tossed, or whose toss parameter is below 0.99, still has to come
        // down. A tossed one with 0.99 or more skips this step.
        if (toss.height <= 0.01f || toss.toss_param < 0.99) tail = tail->push(facade.subside(toss.partner, 1.0));
        if (toss.mode == 3) tail->push(facade.play_se_cstr("ef093", 1.0f));
    }
    // Only mode 0 keeps the actor, setting it on `final_cell`, which is a separate field from the
    // flight's `to_cell`. Every other mode takes the actor away on arrival.
    if (toss.mode == 0)
        tail->push(facade.make_place_at_cell_command(toss.partner, toss.final_cell))->push(facade.discard2(token));
    else
        tail->push(facade.erase_actor(toss.partner))->push(facade.discard2(token));
    if (!toss.text.empty()) tail->push(facade.log(serial, toss.text));
}

void scatter_presentation(const scatter_t& scatter, const Interface::interface_t& facade,
                          action_timelines& lines, const timing_t& timing, uint64_t serial) {
    // All entries branch from this one node, so the units scatter side by side and a slow chain
    // does not hold up the others.
    const Interface::node_ptr start = act_timeline_node_at(lines.main_timeline, timing.point2);
    const stratum::float2_t o = scatter.origin;
    for (const scatter_entry_t& entry : scatter.entries) {
        auto token = std::make_shared<int>(0);
        // The chain begins with a wait on the entry's `owner`. As in the toss, the parts are held
        // anew before the entry's old hold is dropped.
        Interface::node_ptr chain = start->push(facade.make_wait_watch(entry.owner))
                                        ->push(facade.hold_actor_parts(entry.unit_id, token))
                                        ->push(facade.discard2(entry.held));
        const stratum::float2_t to = cell_point(entry.cell);
        const double dx = static_cast<double>(to.x) - static_cast<double>(o.x);
        const double dz = static_cast<double>(to.z) - static_cast<double>(o.z);
        const double r = std::sqrt(dx * dx + dz * dz);
        // The negated test is needed for NaN: every comparison with NaN is false, so `r <= 0.1`
        // would send an unset cell into the flight branch.
        if (!(r > 0.1)) {
            // An unset cell gives NaN and lands where it is, as one at the origin.
            chain = chain->push(facade.set_height(entry.unit_id, 3.0))->push(facade.subside(entry.unit_id, 1.0));
        } else {
            scatter_generator_t& generator = scatter_generator();
            // The power below 1 makes far throws grow less than their distance. At r = 1 the
            // spread is 1, the duration 0.1 to 0.5 s and the height 3 to 7; at r = 32 the spread
            // is 16, the duration 1.6 to 5 s and the height 33 to 37.
            const double spread = std::pow(r, 0.8);
            // A flying entry consumes five outputs: two for each double and one for the float.
            // Reordering these draws, or the entries, changes what a given seed produces.
            const double u1 = generator.uniform_double(0.1, 0.3);
            const double u2 = generator.uniform_double(0.0, 0.2);
            const double duration = u1 * spread + u2;
            const float height = 2.0f * static_cast<float>(spread) + generator.uniform_float(1.0f, 5.0f);
            // The unit is moved to the origin, at height 5, before the growth, the toss and the
            // flight start together behind this node.
            chain = chain->push(facade.place_at(entry.unit_id, o.x, o.z, 5.0f));
            chain->push(facade.hiscale(entry.unit_id, token, height, throw_scale(o, to)));
            chain->push(facade.toss(entry.unit_id, height, 0.0f, duration, 1.0, 5.0f));
            chain = chain->push(facade.fly(entry.unit_id, entry.cell, duration));
        }
        if (entry.kind == 1 || entry.kind == 2)
            chain = chain->push(facade.play_se_cstr("ef093", 1.0f));
        else
            chain = chain->push(facade.play_se_cstr("sc033", 0.75f));
        // Kinds 0 and 2 leave the actor standing on its cell, the rest remove it. Kinds 1 and 2
        // thus sound alike but end differently.
        if (entry.kind != 0 && entry.kind != 2) chain = chain->push(facade.erase_actor(entry.unit_id));
        if (!entry.text.empty()) chain = chain->push(facade.log(serial, entry.text));
        chain->push(facade.discard(std::move(token)));
    }
}

// ---- walks and stands ----

void emit_move(const move_t& order, emit_context_t& context) {
    const Interface::interface_t& facade = *context.facade;
    // The logic's walk record: `player` keeps the pace steady, `stop` holds the scene
    // core, `code` is the pace (0 normal, 1 fast, 2 faster), `watcher` the camera's.
    const bool steady = order.player;
    const bool hold = order.stop;
    const int32_t pace = order.code;
    const int32_t regard = order.watcher;
    // Odd directions are the diagonal ones.
    const bool diagonal = (order.dir & 1) != 0;
    Interface::node_ptr start = context.begin_unit_focus(order.unit_id);
    double seconds = 0.0;
    if (!std::isnan(order.duration)) {
        // A given duration overrides the paces below, and a diagonal step takes it divided by the
        // root of two: 0.5 becomes about 0.354 s.
        seconds = diagonal ? order.duration / std::numbers::sqrt2 : order.duration;
    } else {
        seconds = 0.25;
        int32_t& state = move_pace_state();
        // The state remembers the last steady walk: 1 diagonal, -1 straight, 0 none yet. A walk of
        // the other kind gets a matching time, 0.25 divided by the root of two for a diagonal
        // after a straight one, and 0.25 times it the other way round.
        if (!steady && state != 0 && (state > 0) != diagonal)
            seconds = diagonal ? 0.17677669529663687 : 0.3535533905932738;
        if (pace == 1) seconds *= 0.49;
        if (pace == 2) seconds *= 0.3233333333333333;
    }
    // A steady walk records its kind for the walks emitted after it, so it has to be emitted
    // first. The others are shortened by a ten-thousandth, from 0.25 to 0.249975 s, and end just
    // ahead of it.
    if (steady)
        move_pace_state() = diagonal ? 1 : -1;
    else
        seconds *= 0.9999;
    std::shared_ptr<int> token;
    // The token is dropped behind the run, so the hold on the core lasts exactly as long as the
    // walk.
    if (hold) {
        token = std::make_shared<int>(0);
        start->push(facade.push_core_weak(token));
    }
    if (regard != 0) start = start->push(facade.regard(regard));
    const Interface::node_ptr run = start->push(facade.set_direction(order.unit_id, order.dir, false, 0))
                                        ->push(facade.run(order.unit_id, {order.x, order.y}, seconds));
    if (hold) run->push(facade.discard(std::move(token)));
}

void emit_still(const still_t& order, emit_context_t& context) {
    const Interface::interface_t& facade = *context.facade;
    const int32_t direction = order.value;
    // `pose` carries the standing animation, while `reached` signals that the unit's chain has got
    // as far as starting it.
    auto pose = std::make_shared<int>(0);
    auto reached = std::make_shared<int>(0);
    const double len = facade.get_anime_length(order.unit_id, counted_string_t::from_cstr("RUN2"));
    Interface::node_ptr start = context.begin_unit_focus(order.unit_id);
    // A direction of -1 leaves the unit facing as it does.
    if (direction != -1) start = start->push(facade.set_direction(order.unit_id, direction, false, 0));
    start->push(facade.discard(reached));
    start->push(facade.play_anime_state_tracked(order.unit_id, 9, pose, nullptr));
    start->push(facade.wait_time(0.275));
    // The pose's release hangs on the main container, apart from the unit's chain, and counts from
    // the discard of `reached`. It waits half the length but at least 0.375 s, and never more than
    // the length: 1.0 gives 0.5, 0.6 gives 0.375, 0.3 gives 0.3.
    facade.get_main_container()
        ->push(facade.make_wait_watch(reached))
        ->push(facade.wait_time(std::min(len, std::max(0.375, len * 0.5))))
        ->push(facade.discard(std::move(pose)));
}

void install_action_emitters() {
    // The cast holds only because the lambda is registered under the typeid of the same type, so
    // key and cast must be changed together. The same goes for the two below.
    set_order_emitter(typeid(action_t), [](order_t& order, emit_context_t& context) {
        build_sequence(static_cast<action_t&>(order), context);
    });
    set_order_emitter(typeid(move_t), [](order_t& order, emit_context_t& context) {
        emit_move(static_cast<move_t&>(order), context);
    });
    set_order_emitter(typeid(still_t), [](order_t& order, emit_context_t& context) {
        emit_still(static_cast<still_t&>(order), context);
    });
    set_suborder_emitter_of<combine_t>(emit_combine);
}

}  // namespace quenlow::battle::act
