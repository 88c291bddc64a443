// The sub-orders that show what a skill did at the moments of its motion: shakes,
// effects and sounds, footers and log lines, the player's and the companions'
// panels, the level-up display and the overlays.
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "battle/act/suborder_emission.h"
#include "battle/base/gauge_records.h"
#include "battle/base/suborder_records.h"
#include "battle/base/system.h"
#include "battle/base/turn_records.h"
#include "battle/stratum/grid.h"
#include "battle/unit/unit.h"
#include "engine/driver.h"

namespace quenlow::battle::act {

namespace {

using Interface::interface_t;
using Interface::node_ptr;

constexpr double kSpeechDelay = 0.25;  // the cost's speech, after the end of the motion

// Times before the start of the action's timeline are clamped to it.
double not_before_start(double t) {
    // The comparison is also false for NaN, which therefore becomes 0.
    return t > 0.0 ? t : 0.0;
}

// The moment of an effect: the hit, or the end mark when late, plus the delay.
double effect_moment(const timing_t& timing, bool late, double delay) {
    // The delay is clamped on its own first, so a negative one cannot pull the effect ahead of its
    // moment. A moment of 0.8 with a delay of -0.3 stays at 0.8, and a moment of -0.2 with a delay
    // of 0.1 becomes 0.
    return not_before_start(timing_moment(timing, late ? 7 : 3) + not_before_start(delay));
}

bool unchanged(int32_t gauge) {
    // The smallest 32-bit value marks a gauge the skill did not touch. Zero is a real reading and
    // is shown.
    return gauge == std::numeric_limits<int32_t>::min();
}

// The player's or a companion's panel level and HP, then the level-up pop-up behind
// them when levels were gained; the footer in any case, beside the pop-up.
void push_level_change(const interface_t& facade, node_ptr base, const show_levelup_t& so) {
    // The player flag is tested first, so a unit carrying both flags is shown on the player's
    // panel only.
    const bool player = (so.flags & unit::kTypePlayer) != 0;
    if (player || (so.flags & unit::kTypeValet) != 0) {
        // `base` moves on to the end of the panel updates, so the pop-up and the footer both start
        // after them. For any other unit it stays at the moment itself and only the footer is
        // pushed.
        base = player ? base->push(facade.set_pc_level(so.level))
                            ->push(facade.set_pc_hp(so.raw_hp, so.max_hp, false))
                      : base->push(facade.set_valet_level(so.unit_id, so.level))
                            ->push(facade.set_valet_hp(so.unit_id, so.raw_hp, so.max_hp));
        if (so.code > 0) base->push(facade.pop_level_up(so.area, so.unit_id, so.first != 0));
    }
    base->push(facade.set_footer_hp(so.unit_id, so.raw_hp, so.max_hp, so.hp_low));
}

}  // namespace

void install_effect_suborder_emitters() {
    set_suborder_emitter_of<shake_so>(
        [](shake_so& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            // A shake that leads its moment by more than the moment starts with the action.
            const double t = timing_moment(timing, so.late ? 4 : 3) - so.lead * so.y;
            // The start is the moment minus `lead` times `y`, and `y` also goes to the shake
            // itself. With a moment of 0.4, a lead of 0.5 and y = 0.3 it starts at 0.25; with y =
            // 1 the result of -0.1 becomes 0.
            node_at(lines, not_before_start(t))->push(facade.shake(static_cast<float>(so.x), so.y));
        });
    // One lambda serves both types registered below, so a change to its timing or its arguments
    // reaches both.
    const auto singly = [](singly_so& so, const interface_t& facade, action_timelines& lines,
                           const timing_t& timing) {
        node_at(lines, effect_moment(timing, so.flag != 0, so.value))
            ->push(facade.play_singly(so.effect, so.area, so.second_unit_id, so.second_area));
    };
    set_suborder_emitter_of<singly_so>(singly);
    set_suborder_emitter_of<flash_unit_so>(singly);
    set_suborder_emitter_of<effect_so>(
        [](effect_so& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            // The area's centre stands in for both point lists and, converted to a cell, for the
            // cell list, so the effect plays once in the middle however large the area is.
            const stratum::float2_t centre = stratum::grid_area_center(so.area);
            node_at(lines, effect_moment(timing, so.flag != 0, so.value))
                ->push(facade.play_effect(so.effect, so.area, so.dir, {centre}, {centre},
                                          {stratum::float2_to_cell(centre)}, nullptr));
        });
    set_suborder_emitter_of<sound_so>(
        [](sound_so& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            // Unlike the effects, a flagged sound moves to moment 4 rather than 7 and takes no
            // delay of its own.
            node_of_moment(lines, timing, so.flag ? 4 : 3)
                ->push(facade.play_se2(counted_string_t::from_std_string(so.name),
                                       static_cast<float>(so.volume)));
        });
    set_suborder_emitter_of<footer_so>(
        [](footer_so& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            node_of_moment(lines, timing, 7)
                ->push(facade.set_footer(so.unit, counted_string_t::from_std_string(so.text)));
        });
    set_suborder_emitter_of<show_log_t>(
        [](show_log_t& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            // The log line is the one suborder here that carries its own moment instead of having
            // it chosen by the emitter.
            node_of_moment(lines, timing, so.timing)
                ->push(facade.log_guarded(so.logic_serial, counted_string_t::from_std_string(so.text),
                                          so.skip, so.attachment));
        });
    set_suborder_emitter_of<show_hp_t>(
        [](show_hp_t& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            // An immediate update goes to the start of the timeline, ahead of the motion;
            // otherwise it waits for the end mark.
            const node_ptr base = so.immediate ? node_at(lines, 0.0) : node_of_moment(lines, timing, 7);
            if ((so.unit_flags & unit::kTypePlayer) != 0)
                base->push(facade.set_pc_hp(so.raw_hp, so.max_hp, false));
            else if ((so.unit_flags & unit::kTypeValet) != 0)
                base->push(facade.set_valet_hp(so.unit_id, so.raw_hp, so.max_hp));
            // Pushed for every unit, including those with no panel, and beside the panel update
            // rather than behind it.
            base->push(facade.set_footer_hp(so.unit_id, so.raw_hp, so.max_hp, so.low ? 1 : 0));
        });
    set_suborder_emitter_of<show_dp_t>(
        [](show_dp_t& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            node_of_moment(lines, timing, 7)->push(facade.set_dp(so.dp, false));
        });
    set_suborder_emitter_of<show_consumed_t>([](show_consumed_t& so, const interface_t& facade,
                                                action_timelines& lines, const timing_t& timing) {
        // What the skill cost shows at moment 1, before the results at 3 and 7 are laid. Each
        // gauge is its own branch, so leaving one out does not affect the others.
        const node_ptr base = node_of_moment(lines, timing, 1);
        // HP is a floating-point value here and uses NaN for "not touched", where the integer
        // gauges below use their smallest value.
        if (!std::isnan(so.hp)) base->push(facade.set_pc_hp(so.hp, so.max_hp, false));
        if (!unchanged(so.mp)) base->push(facade.set_mp(so.mp, so.max_mp, false));
        if (!unchanged(so.tp)) base->push(facade.set_tp(so.tp, so.max_tp, so.unit_id));
        if (!unchanged(so.dp)) base->push(facade.set_dp(so.dp, false));
        // The speech hangs on its own node: with moment 6 at 1.5 s it starts at 1.75 s. The
        // entries are moved out, so the suborder's list must not be read again after this.
        if (!so.events.empty())
            node_at(lines, timing_moment(timing, 6) + kSpeechDelay)
                ->push(facade.speak(
                    std::make_shared<const std::vector<Interface::voice_entry>>(std::move(so.events)), {}));
    });
    set_suborder_emitter_of<show_alert_so>(
        [](show_alert_so& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            node_of_moment(lines, timing, 3)->push(facade.show_alert(so.on, false));
        });
    set_suborder_emitter_of<the_world_so>([](the_world_so& so, const interface_t& facade,
                                             action_timelines& lines, const timing_t& timing) {
        // The callback runs later, when the facade hands over its token, so it captures the
        // pointer by value instead of referring to the suborder.
        battle::system_t* system = so.system;
        node_of_moment(lines, timing, 6)->push(facade.the_world([system](std::shared_ptr<const void> token) {
            // The state is looked up only when the callback runs, and the token is kept only if
            // the floor event still has one. The cast drops the const but shares ownership, so the
            // handle then keeps the token alive; otherwise it is released on return.
            if (token && system != nullptr && system->floor_event.stw)
                system->floor_event.stw->handle = std::const_pointer_cast<void>(std::move(token));
        }));
    });
    set_suborder_emitter_of<show_loss_so>(
        [](show_loss_so& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            node_of_moment(lines, timing, 3)->push(facade.show_loss(so.on, false));
        });
    set_suborder_emitter_of<show_dark_so>(
        [](show_dark_so& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            node_of_moment(lines, timing, 3)->push(facade.show_dark(static_cast<float>(so.level), so.mode));
        });
    set_suborder_emitter_of<show_levelup_t>(
        [](show_levelup_t& so, const interface_t& facade, action_timelines& lines, const timing_t& timing) {
            // Shown at the end mark, the same moment as the HP suborder, which writes the same
            // panel and footer.
            push_level_change(facade, node_of_moment(lines, timing, 7), so);
        });
    // Registered with an empty body, so this suborder has an emitter but adds nothing to the
    // timelines.
    set_suborder_emitter_of<show_valet_turn_t>(
        [](show_valet_turn_t&, const interface_t&, action_timelines&, const timing_t&) {});
}

}  // namespace quenlow::battle::act
