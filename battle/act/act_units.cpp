/*
 * Turns the recorded outcome of an action on a unit into timeline nodes: HP displays, damage
 * numbers, gauge changes, miss marks and a dodge voice. Each present() finds its starting node
 * near point4 of the timing and hands it to present_hp, which pushes the HP change and moves the
 * node past it, so that what is pushed next comes later. For a subject, the collisions along its
 * chain are gathered by crash_views and pushed first, from the unmoved node. Both ways meet in
 * present_hp_change.
 */
#include "battle/act/act_units.h"

#include <algorithm>
#include <set>
#include <vector>

#include "battle/stratum/grid.h"
#include "battle/unit/unit.h"
#include "data/record_types.h"
#include "engine/driver.h"

namespace quenlow::battle::act {

namespace {

constexpr uint32_t kPlayerUnit = 0x1;
constexpr uint32_t kCompanionUnit = 0x2;
// Covers the low eight bits, the player's and the companion's among them; a unit with none of them
// set belongs to the other side.
constexpr uint32_t kPartySide = 0xFF;
constexpr int32_t kDodgeVoice = 14;
constexpr double kHpPause = 0.4;

double crash_time_of(const crash_record_t& record) {
    // The link is weak: when the pileup is gone or was never set, the crash time is 0.
    const std::shared_ptr<pileup_t> source = record.source.lock();
    return source ? source->crash_time : 0.0;
}

void add_crash(std::vector<crash_view_t>& views, const crash_record_t* record, bool struck) {
    if (record == nullptr) return;
    // The view keeps a pointer to the record's HP, so it must not outlive the subject it was taken
    // from.
    views.push_back({record->id, record->kind_flags, record->area_before, record->area_after,
                     record->direction, &record->hp, crash_time_of(*record), struck});
}

Interface::node_ptr reaction_node(const reaction_context_t& context, double delay) {
    return act_timeline_node_at(context.lines->main_timeline, context.timing.point4 - delay);
}

}  // namespace

int32_t popup_style(int32_t type_code, const std::array<int32_t, 3>& params, int32_t condition_flags) {
    switch (type_code) {
        case 2:
        case 9:
        case 11:
        case 18:
        case 34:
            return 1;
        case 8:
            return params[0] >= 0 && params[1] >= 0 && params[2] >= 0 ? 0 : 1;
        case 4:
            // The sign is tested first because -1 & 1 would give 1. Flags of 5 give style 1, 6 and
            // -1 give 0.
            return condition_flags < 0 ? 0 : condition_flags & 1;
        default:
            return 0;
    }
}

// How far before point4 the reaction starts; the largest share wins when several bits are set.
// With point1 = 0.2 and point4 = 1.0 the span is 0.8: 0x20 starts at 0.2, 0x40 at 0.6, 0x80 at
// 0.8, no bit at 1.0.
double reaction_delay(const reaction_context_t& context) {
    const double span = context.timing.point4 - context.timing.point1;
    if ((context.delay_bits & 0x20) != 0) return span;
    if ((context.delay_bits & 0x40) != 0) return span * 0.5;
    if ((context.delay_bits & 0x80) != 0) return span * 0.25;
    return 0.0;
}

// The displays are pushed onto `point` itself, and the popup's node is returned so that the caller
// can continue after it. Without HP data nothing is pushed and `point` comes back.
Interface::node_ptr present_hp_change(const Interface::interface_t& facade, const Interface::node_ptr& point,
                                      int32_t unit, uint32_t kind_flags, const stratum::both_edge_t& area,
                                      const stratum::both_edge_t& area2, const hp_ex* hp, int32_t style) {
    if (hp == nullptr) return point;
    if ((kind_flags & kPlayerUnit) != 0)
        point->push(facade.set_pc_hp(hp->after, hp->max, false));
    else if ((kind_flags & kCompanionUnit) != 0)
        point->push(facade.set_valet_hp(unit, hp->after, hp->max));
    point->push(facade.set_footer_hp(unit, hp->after, hp->max, hp->hp_low));
    return point->push(facade.pop_hp2(area, area2, unit, static_cast<double>(hp->shown_delta()), style));
}

void present_crash(const Interface::interface_t& facade, const Interface::node_ptr& reaction_node,
                   const crash_view_t& crash, int32_t subject_unit, double delay) {
    stratum::both_edge_t shown = crash.struck ? crash.area_before : crash.area_after;
    // A unit that was not struck and did not move would show no direction, so its area is set back
    // one step against the push: with a step of 1 in x, 5 becomes 4.
    if (!crash.struck && crash.area_after == crash.area_before) {
        const stratum::cell_t& step = stratum::direction_offset(crash.direction);
        shown.begin.x -= step.x;
        shown.begin.z -= step.z;
        shown.end.x -= step.x;
        shown.end.z -= step.z;
    }
    // The delay by which the reaction node was moved forward is added back, so crash times count
    // from point4.
    double moment = delay + crash.crash_time;
    // Not before the subject's own push has been seen.
    if (crash.unit == subject_unit) moment = std::max(1.0 / 60.0, moment + 0.05);
    const Interface::node_ptr point =
        moment <= 0.0 ? reaction_node : reaction_node->push(facade.wait_time(moment));
    present_hp_change(facade, point, crash.unit, crash.kind_flags, crash.area_after, shown, crash.hp, 1);
}

// The order is the subject's own crash, then for each pileup the pushed unit before the struck
// one. Missing records are skipped.
std::vector<crash_view_t> crash_views(const subject_t& subject) {
    std::vector<crash_view_t> views;
    add_crash(views, subject.crash.get(), false);
    for (const pileup_t* p = subject.next.get(); p != nullptr; p = p->next.get()) {
        add_crash(views, p->pre_subject_t::crash.get(), false);
        add_crash(views, p->crash_timing_t::crash.get(), true);
    }
    return views;
}

bool present_hp(const Interface::interface_t& facade, Interface::node_ptr& node, const unit_t& unit,
                const reaction_context_t& context) {
    const hp_ex* hp = unit.hp.get();
    if (hp == nullptr) return false;
    const stratum::both_edge_t area =
        context.react_at_user ? (context.pop_at_before ? context.user_area_before : context.user_area_after)
                              : (context.pop_at_before ? unit.area_before : unit.area_after);
    const auto tail =
        present_hp_change(facade, node, unit.id, unit.kind_flags, area, area, hp, context.popup_style);
    // Only a unit with HP data moves `node`; otherwise the caller's node stays as it was.
    node = tail->push(facade.wait_time(kHpPause));
    return true;
}

bool present_hp(const Interface::interface_t& facade, Interface::node_ptr& node, const subject_t& subject,
                const reaction_context_t& context) {
    const double delay = reaction_delay(context);
    // Must run before `node` is advanced below, since the crash waits are measured from the
    // reaction node.
    for (const crash_view_t& crash : crash_views(subject))
        present_crash(facade, node, crash, subject.id, delay);
    // The cast picks the overload for plain units; without it this function would call itself.
    return present_hp(facade, node, static_cast<const unit_t&>(subject), context);
}

bool present(const Interface::interface_t& facade, const unit_t& unit, const reaction_context_t& context) {
    Interface::node_ptr node = reaction_node(context, reaction_delay(context));
    return present_hp(facade, node, unit, context);
}

bool present(const Interface::interface_t& facade, const subject_t& subject,
             const reaction_context_t& context) {
    Interface::node_ptr node = reaction_node(context, reaction_delay(context));
    const bool hit = present_hp(facade, node, subject, context);
    // No HP change and a hit level below 2 make a miss, but any gauge change pushed below cancels
    // it.
    bool missed = !hit && subject.hit_level < 2;
    if (const gauge_changes_t* gauges = subject.gauges.get();
        gauges != nullptr && (subject.kind_flags & kPlayerUnit) != 0) {
        // INT32_MIN in `before` marks a gauge without a change.
        if (gauges->mp.before != INT32_MIN) {
            node->push(facade.set_mp(gauges->mp.after, gauges->mp.max, missed));
            missed = false;
        }
        if (gauges->tp.before != INT32_MIN) {
            node->push(facade.set_tp(gauges->tp.after, gauges->tp.max, subject.id));
            missed = false;
        }
        if (gauges->dp.before != INT32_MIN) {
            node->push(facade.set_dp(gauges->dp.after, false));
            return true;
        }
    }
    if (!missed) return true;
    if (!subject.no_miss_mark) node->push(facade.pop_subject_mark(subject.area_after, subject.id));
    // True when exactly one of the two is on the party side: flags 0x1 and 0x100 differ, 0x1 and
    // 0x2 do not.
    const bool other_side =
        ((context.user_kind_flags & kPartySide) == 0) != ((subject.kind_flags & kPartySide) == 0);
    // With the miss mark suppressed only a forced voice is heard. The voice hangs on point3, not
    // on the reaction node.
    const bool speaks = subject.no_miss_mark ? context.forced_voice : other_side || context.forced_voice;
    if (speaks && !subject.blocks_events)
        act_timeline_node_at(context.lines->main_timeline, context.timing.point3)
            ->push(facade.speak_subject({{subject.race, 0, kDodgeVoice}}, {}));
    return false;
}

unit_pose_t make_unit_pose(const std::shared_ptr<unit::unit_t>& unit) {
    // A null unit gives an empty pose; otherwise the position is the `begin` corner of the unit's
    // area.
    if (!unit) return {};
    return {unit, unit->area().begin.x, unit->area().begin.z, unit->dir()};
}

}  // namespace quenlow::battle::act
