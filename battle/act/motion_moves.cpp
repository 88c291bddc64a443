// The motion parts that move units and change how the screen looks: the user's
// approach, lunges, knock-backs, warps, alpha, scale, shake, darkness, flashes, the
// camera's regard and the music.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "battle/act/emit_context.h"
#include "battle/act/motion_parts.h"
#include "battle/stratum/grid.h"
#include "engine/driver.h"

namespace quenlow::battle::act {

namespace {

// Passed as the last argument of the camera look calls below, in place of a real number.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Gives the middle of a rectangle as a ground point, so distances and looks work from centres
// rather than from the begin cell.
stratum::float2_t moves_centre(const stratum::both_edge_t& area) {
    return stratum::grid_area_center(area);
}

// Coordinates are widened to double before the subtraction, so neither the difference nor the
// squares can overflow an integer type. Callers take the root themselves where they need a length.
double squared_distance(stratum::cell_t a, stratum::cell_t b) {
    const double dx = static_cast<double>(b.x) - static_cast<double>(a.x);
    const double dz = static_cast<double>(b.z) - static_cast<double>(a.z);
    return dx * dx + dz * dz;
}

// How far along the way from a to b the point c is reached, by squared distances.
double share_toward(stratum::cell_t a, stratum::cell_t b, stratum::cell_t c) {
    // Squared distances weight the result toward the nearer end: with a at 0, b at 4 and c at 3 on
    // one axis it is 9 / (9 + 1) = 0.9, not 0.75. If c equals a it is 0, if c equals b it is 1.
    // When all three coincide the sum is zero, and 1.0 is returned to avoid dividing by it.
    const double from_a = squared_distance(a, c);
    const double sum = from_a + squared_distance(b, c);
    return sum == 0.0 ? 1.0 : from_a / sum;
}

bool is_player(const pre_unit_t& unit) {
    return (unit.kind_flags & 0x1u) != 0;
}

}  // namespace

// ---- user_move_t ----

void user_move_t::schedule(emit_context_t&, action_t& action, double, timing_t& timing) const {
    // The approach runs from centre to centre, so a move of 3 cells in x and 4 in z is 5 long and
    // takes 2.5 seconds.
    const stratum::float2_t a = moves_centre(action.user.area_before);
    const stratum::float2_t b = moves_centre(action.user.area_after);
    const double dx = static_cast<double>(b.x) - static_cast<double>(a.x);
    const double dz = static_cast<double>(b.z) - static_cast<double>(a.z);
    // Half a second per cell; an unset rectangle gives NaN, which moves nothing.
    const double move = std::sqrt(dx * dx + dz * dz) * 0.5;
    // Written as a negated comparison because NaN fails every comparison: both a zero move and a
    // NaN one leave here with the timing untouched.
    if (!(move > 0.0)) return;
    // The old point1 is kept in point2 before the loop shifts point1, so these two steps cannot be
    // swapped. With point1 at 1.0 and a move of 2.5, point2 becomes 1.0 and point1 becomes 3.5.
    timing.delay = move;
    timing.point2 = timing.point1;
    for (double* point : {&timing.point1, &timing.point3, &timing.point5, &timing.point6, &timing.point7})
        *point += move;
    // Must follow the shift: point7 already includes the move, so subtracting it gives back the
    // length the motion had before. A point7 of 4.0 is now 6.5, and the record holds 2.5 and 4.0.
    timing.delay_info = std::make_shared<timing_t::delay_t>(
        timing_t::delay_t{move, timing.point7 - move, counted_string_t::from_cstr("READY")});
}

// The move lasts from the part's own time to the chosen anchor, so it relies on timing points that
// the schedule pass has already shifted.
void user_move_t::emit(const part_heads_t& heads, emit_context_t& context, const action_t& action,
                       double time, const timing_t& timing, bool has_second_motion) const {
    if (has_second_motion) return;
    const Interface::interface_t& facade = *context.facade;
    double end = timing.point7;
    switch (end_anchor) {
        case 0:
            end = 0.0;
            break;
        case 1:
            end = timing.point1;
            break;
        case 2:
            end = timing.point3;
            break;
        case 3:
            end = timing.point4;
            break;
        case 4:
            end = timing.point5;
            break;
        default:
            break;
    }
    // The offset may not carry the end beyond point7, and an end before the part's time gives a
    // zero duration, not a negative one. With point1 at 2.5, no offset and a start at 0.5, the
    // move takes 2.0 seconds.
    end = std::min(end + end_offset, timing.point7);
    const double duration = std::max(end - time, 0.0);
    const user_t& user = action.user;
    // For a player's unit the regard is pushed beside the move on the same head, while its end and
    // the look at the arrival area are chained behind the move.
    if (is_player(user)) heads.user->push(facade.regard(user.id));
    const auto move = heads.user->push(facade.move2(user.id, run, user.area_after, -1, duration, run));
    if (is_player(user))
        move->push(facade.end_regard())->push(facade.look_at(user.id, moves_centre(user.area_after), kNaN));
}

// ---- recipro_t ----

void recipro_t::emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double,
                     const timing_t&, bool has_second_motion) const {
    if (has_second_motion) return;
    const user_t& user = action.user;
    // The two aims use different sources: aim 1 takes the rectangle stored on the action, the
    // others the first cell of the area the user ends in.
    stratum::float2_t point =
        aim == 1 ? moves_centre(action.user_cell) : stratum::cell_to_float2(user.area_after.begin);
    // A NaN offset leaves its coordinate alone. The ground plane is x and z, so offset_y is added
    // to z.
    if (!std::isnan(offset_x)) point.x += offset_x;
    if (!std::isnan(offset_y)) point.z += offset_y;
    heads.user->push(context.facade->recipro(user.id, user.area_after, point, go_time, hold_time, back_time));
}

// ---- blow_t ----

double blow_t::travel(stratum::cell_t a, stratum::cell_t b) const {
    // The cube root flattens long pushes: at 0.1 seconds per cell, 8 cells take 0.8 seconds
    // without it and 0.2 with it. A zero time_per_cell makes every travel instant.
    double d = std::sqrt(squared_distance(a, b));
    if (cube_root) d = std::cbrt(d);
    return d * time_per_cell;
}

// A direction from 0 to 7 adds a small fixed time, 0.9 * 0.05 = 0.045 seconds with the default
// factor, so even a unit that stays in its cell gets a slide. Any other direction leaves the bare
// travel time.
double blow_t::slide(int32_t direction, stratum::cell_t a, stratum::cell_t b) const {
    const double length = direction >= 0 && direction <= 7 ? 1.0 : 0.0;
    return length * static_cast<double>(slide_factor) * 0.05 + travel(a, b);
}

// Works out how long each target's knock-back lasts, including the chain of units it runs into,
// and writes the chain's times into the action for emit to read.
void blow_t::schedule(emit_context_t&, action_t& action, double, timing_t& timing) const {
    const int32_t user_direction = action.user.direction;
    for (subject_t& target : action.subjects) {
        stratum::cell_t a = target.area_before.begin;
        stratum::cell_t b = target.area_after.begin;
        double knock = 0.0;
        // With nobody pushed behind it, a target adds time only if it crashes. A crash without
        // stop, after real movement, comes at a share of the travel; otherwise the whole slide is
        // counted. Landing time follows in both cases.
        if (!target.next) {
            if (const auto& crash = target.crash) {
                double share = 1.0;
                double d = 0.0;
                if (!crash->stop && a != b) {
                    share = share_toward(a, b, crash->area_before.begin);
                    d = travel(a, b);
                } else {
                    d = slide(user_direction, a, b);
                }
                knock = share * d + land_time;
            }
        } else {
            // Walks the chain with a, b and crash describing the unit that is moving now and
            // pushed the one it runs into. The target itself is the first mover.
            double end = 0.0;
            const crash_record_t* crash = target.crash.get();
            for (pileup_t* pushed_ptr = target.next.get(); pushed_ptr != nullptr;
                 pushed_ptr = pushed_ptr->next.get()) {
                pileup_t& pushed = *pushed_ptr;
                double d = 0.0;
                // A mover that really travels hits the next unit partway, at the share where that
                // unit stood. One that is stopped by its crash, or does not change cell, uses its
                // full slide with a rate of 1.
                if (crash == nullptr || (!crash->stop && a != b)) {
                    pushed.rate = share_toward(a, b, pushed.area_before.begin);
                    d = travel(a, b);
                } else {
                    pushed.rate = 1.0;
                    d = slide(user_direction, a, b);
                }
                pushed.start = d;
                // Times accumulate along the chain. With d = 0.4, rate 0.5 and land_time 0.15, the
                // crash is at 0.2, end becomes 0.35 and the push starts at 0.35 - 0.02 = 0.33,
                // slightly before the landing is over.
                pushed.crash_time = end + d * pushed.rate;
                end = pushed.crash_time + land_time;
                pushed.push_time = end - d * 0.05;
                // The unit just hit becomes the mover of the next round. This must come after its
                // times are stored, since they depend on the previous mover's cells.
                a = pushed.area_before.begin;
                b = pushed.area_after.begin;
                crash = pushed.pre_subject_t::crash.get();
            }
            knock = end;
        }
        // Only the last two points move, and the knocks of several targets add up: 0.3 and 0.2
        // push both points back by 0.5.
        timing.point6 += knock;
        timing.point7 += knock;
    }
}

namespace {

// Emits single knock-backs for one blow_t::emit call. It holds references to the part and the
// facade, so it must not outlive that call.
struct knock_run_t {
    const blow_t& part;
    const Interface::interface_t& facade;
    int32_t direction;  // carried from one knock-back to the next

    void knock(const pre_unit_t& unit, int32_t push_direction, const crash_record_t* crash,
               const Interface::node_ptr& head) {
        const stratum::cell_t a = unit.area_before.begin;
        const stratum::cell_t b = unit.area_after.begin;
        // A unit that stays in its cell has no direction of its own and takes the one left by the
        // previous knock-back, at first the user's facing. The order of calls therefore affects
        // the result.
        if (a != b) direction = stratum::angle_to_direction(stratum::offset_angle({b.x - a.x, b.z - a.z}));
        const double slide = part.slide(direction, a, b);
        // Without a crash, or with one that does not stop a unit that changed cell, a plain move
        // is enough. The remaining cases go on to the blow step.
        if (!crash || (!crash->stop && a != b)) {
            head->push(
                facade.move2(unit.id, false, unit.area_after, part.turn ? push_direction : -1, slide, false));
            return;
        }
        // The two times are the end of the slide and the end of the landing, for instance 0.045
        // and 0.195 with the defaults and no travel.
        const auto jump = facade.step_blow(unit.id, b, direction, 2.0f, slide, slide + part.land_time, 0.1,
                                           part.slide_factor);
        // When turning is on, the step is chained behind the turn, so the facing is set first.
        if (part.turn)
            head->push(facade.set_direction(unit.id, push_direction, false, 0))->push(jump);
        else
            head->push(jump);
    }
};

}  // namespace

// One run serves all targets, so its direction passes from a target to the units it pushes and on
// to the next target.
void blow_t::emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double,
                  const timing_t&, bool) const {
    const Interface::interface_t& facade = *context.facade;
    knock_run_t run{*this, facade, action.user.direction};
    for (const subject_t& target : action.subjects) {
        if (!target.crash && target.area_before.begin == target.area_after.begin) {
            // A target that was never pushed keeps its facing.
            if (target.push_direction != -1)
                heads.user->push(facade.set_direction(target.id, target.push_direction, false, 0));
        } else {
            run.knock(target, target.push_direction, target.crash.get(), heads.user);
        }
        // The pushed units use the push_time that schedule stored on them. A time of practically
        // zero goes straight onto the user head; a later one is chained behind a wait and a hit
        // sound.
        for_each_pushed(target, [&](const pileup_t& pushed) {
            const crash_record_t* crash = pushed.pre_subject_t::crash.get();
            if (pushed.push_time <= DBL_EPSILON) {
                run.knock(pushed, pushed.push_direction, crash, heads.user);
            } else {
                const auto sound = heads.user->push(facade.wait_time(pushed.push_time))
                                       ->push(facade.play_se2(counted_string_t::from_cstr("sb005"), 1.0f));
                run.knock(pushed, pushed.push_direction, crash, sound);
            }
        });
    }
}

// ---- warp_t ----

void warp_t::emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double,
                  const timing_t&, bool) const {
    // Any other kind, including the default 0, pushes nothing.
    if (warp_kind != 1 && warp_kind != 2) return;
    const Interface::interface_t& facade = *context.facade;
    for (const subject_t* target : action.held_targets()) {
        const auto singly = [&](int32_t id, const stratum::both_edge_t& area) {
            return facade.make_singly_command(id, area, {{target->id, area}});
        };
        // Going out uses the areas from before the action: attached units are placed at their
        // first area, then the target is placed, given its command and launched, in that order.
        if (warp_kind == 1) {
            for (const auto& [unit, areas] : target->aux_map.get())
                heads.user->push(facade.make_place_at_cell_command(unit, areas.first.begin));
            heads.user->push(facade.make_place_at_cell_command(target->id, target->area_before.begin))
                ->push(singly(41, target->area_before))
                ->push(facade.launch(target->id));
            continue;
        }
        // Everything for the arrival hangs on this head. For a player's unit it is moved behind
        // the camera commands, so the placing follows the look at the new area.
        Interface::node_ptr head = heads.user;
        if (is_player(*target))
            head =
                head->push(facade.end_regard())->push(facade.look_at2(target->id, target->area_after, kNaN));
        for (const auto& [unit, areas] : target->aux_map.get())
            head->push(facade.make_place_at_cell_command(unit, areas.second.begin));
        // The chain keeps the order: the target must be at its new cell before it subsides, and
        // the two commands come after the short wait.
        head->push(facade.make_place_at_cell_command(target->id, target->area_after.begin))
            ->push(facade.subside(target->id, 1.0))
            ->push(facade.wait_time(0.05))
            ->push(singly(41, target->area_after))
            ->push(singly(40, target->area_after));
    }
}

// ---- looks ----

namespace {

// The units a look change applies to: the user, then the targets in order.
template <class Each>
void for_look_units(const look_targets_t& to, const action_t& action, Each&& each) {
    // Held targets answer only to to_hit_targets and the rest only to to_other_targets, so setting
    // one flag never reaches the other group.
    if (to.to_user) each(action.user.id);
    for (const subject_t& target : action.subjects)
        if (is_held(target) ? to.to_hit_targets : to.to_other_targets) each(target.id);
}

}  // namespace

void alpha_t::emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double,
                   const timing_t&, bool) const {
    const Interface::interface_t& facade = *context.facade;
    // Each unit gets its own node directly on the main head, so no unit's fade is chained behind
    // another's.
    for_look_units(to, action, [&](int32_t unit) {
        heads.main->push(facade.set_alpha(unit, alpha, total_time, fade_in_time, fade_back_time));
    });
}

void scale_t::emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double,
                   const timing_t&, bool) const {
    const Interface::interface_t& facade = *context.facade;
    // A negative time is that share of the total.
    const double up = scale_up_time < 0.0 ? std::fabs(scale_up_time) * total_time : scale_up_time;
    // With a total of 2.0 and a back time of -0.25 this is 0.5, so the wait below lasts 1.5
    // seconds before the actor is scaled back to 1.
    const double back = scale_back_time < 0.0 ? std::fabs(scale_back_time) * total_time : scale_back_time;
    for_look_units(to, action, [&](int32_t unit) {
        heads.main->push(facade.scale_actor(unit, scale, up))
            ->push(facade.wait_time(total_time - back))
            ->push(facade.scale_actor(unit, 1.0f, back));
    });
}

void shake_t::emit(const part_heads_t& heads, emit_context_t& context, const action_t&, double,
                   const timing_t&, bool) const {
    heads.main->push(context.facade->shake(power, duration));
}

void dark_t::emit(const part_heads_t& heads, emit_context_t& context, const action_t&, double,
                  const timing_t&, bool) const {
    const Interface::interface_t& facade = *context.facade;
    // Darkness is the complement of brightness: 0.8 visible gives a dark value of 0.2. The last
    // command in the chain sets it back to zero once the wait is over.
    heads.main->push(facade.show_dark(static_cast<float>(1.0 - brightness), 0))
        ->push(facade.wait_time(duration))
        ->push(facade.show_dark(0.0f, 0));
}

void valets_flash_t::emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double,
                          const timing_t&, bool) const {
    // The companions' flash is info record 11.
    for (int32_t unit : action.living_units) heads.main->push(context.facade->flash_unit(11, unit));
}

void end_regard_t::emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double,
                        const timing_t&, bool) const {
    // Only the first player's unit among the subjects, in their order, gets the camera. With none,
    // the current regard is left as it is.
    const auto it = std::find_if(action.subjects.begin(), action.subjects.end(),
                                 [](const subject_t& t) { return is_player(t); });
    if (it == action.subjects.end()) return;
    const Interface::interface_t& facade = *context.facade;
    heads.main->push(facade.end_regard())->push(facade.look_at2(it->id, it->area_after, kNaN));
}

void resume_music_t::emit(const part_heads_t& heads, emit_context_t& context, const action_t&, double,
                          const timing_t&, bool) const {
    // The facade's argument is one less than the mode, and modes other than 1 and 2 push nothing.
    if (music_mode == 1) heads.main->push(context.facade->music_control(0));
    if (music_mode == 2) heads.main->push(context.facade->music_control(1));
}

}  // namespace quenlow::battle::act
