/*
 * Turns one action into a tree of presentation nodes hung on two timelines, the user's and the
 * main one, which start together. `build_sequence` opens both lines and emits the camera, turn and
 * start effect. It then asks `plan_action` for the motion and its moments, and places the motion,
 * voices, reactions, logs, deaths and waits at those moments. The plan has to be complete first,
 * because `schedule_motion` and the final clamps may still shift the times. Who fell is collected
 * up front by `collect_outcomes` as pointers into the action, so its subjects must stay in place
 * during the build. Camera return, warp and join nodes are left in the `emit_context_t`, and two
 * static counters number sequences and warps across actions.
 */
#include "battle/act/action_sequence.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>

#include "battle/act/act_units.h"
#include "battle/act/death_orders.h"
#include "battle/act/emission.h"
#include "battle/act/suborder_emission.h"
#include "battle/base/item_action_records.h"
#include "battle/base/warp_record.h"
#include "battle/stratum/grid.h"
#include "battle/system/battle_options.h"
#include "battle/system/battle_texts.h"
#include "data/bt_text_hooks.h"
#include "data/btConfig.h"
#include "data/record_types.h"
#include "engine/driver.h"
#include "engine/pre_shared.h"
#include "olib/xorshift.h"

namespace quenlow::battle::act {

namespace {

// Given to `look_at2` in place of a height when the player acts and when the user's cell is shown;
// the other calls pass half the actor's size or 0.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int32_t kFirstCombinedMotion = 0x23000001;
constexpr int32_t kTossMotion = 0x23000003;
constexpr int32_t kBlurredTossMotion = 0x23000008;
constexpr int32_t kRaceWithSound = 1011;

// Byte `offset` of the skill record the presentation reads: the override when the
// use has one, else the copy. Absent records read as 0.
uint8_t record_byte(const action_t& action, size_t offset) {
    // The camera choices of `build_sequence` read through here, so an override changes the camera
    // without touching what `copy_byte` decides. `offset` must lie within `raw`.
    const info::skillinf_t* record =
        action.override_record != nullptr ? action.override_record : action.display_record;
    return record != nullptr ? record->raw[offset] : 0;
}
// Reads the copy even when an override exists: the start effect, the reactions and the radar entry
// go by these bytes.
uint8_t copy_byte(const action_t& action, size_t offset) {
    return action.display_record != nullptr ? action.display_record->raw[offset] : 0;
}
// A missing record reads as 0, so a test for a set bit fails and a test for a clear bit passes: a
// fallen unit without a record still gets its defeat line.
uint8_t info_byte(const info::unitinf_t* info, size_t offset) {
    return info != nullptr ? info->raw[offset] : 0;
}

bool is_player(uint32_t kind_flags) {
    return (kind_flags & 0x1u) != 0;
}
// Bit 0 lies inside this mask, so a player also counts as on the party side. The next byte,
// 0xFF00, is tested apart for the victory voice.
bool on_party_side(uint32_t kind_flags) {
    return (kind_flags & 0xFFu) != 0;
}

act_timeline& user_line(action_timelines& lines) {
    return lines.second_timeline;
}
act_timeline& main_line(action_timelines& lines) {
    return lines.main_timeline;
}
// Hands both lines over with the same `t`, so that a lead-in pause keeps them in step. Afterwards
// the code takes `base` from the line again instead of reusing an older node.
void advance(action_timelines& lines, double t) {
    act_timeline_advance(lines.main_timeline, lines.second_timeline, t);
}

// The crash records of a subject in showing order: its own, then along its pile-up
// each pushed unit's crash and the crash it suffered when it was run into.
std::vector<const crash_record_t*> crash_records(const subject_t& subject) {
    // The pointers are borrowed from the subject and its pile-up, and hold only as long as those
    // records do.
    std::vector<const crash_record_t*> records;
    if (subject.crash) records.push_back(subject.crash.get());
    for_each_pushed(subject, [&](const pileup_t& pushed) {
        // `pileup_t` inherits a `crash` from two bases, so each must be named with its base: the
        // first is the unit's own crash, the second the one it suffered when run into.
        if (pushed.pre_subject_t::crash) records.push_back(pushed.pre_subject_t::crash.get());
        if (pushed.crash_timing_t::crash) records.push_back(pushed.crash_timing_t::crash.get());
    });
    return records;
}

// A point {x, height, z} of the camera's framing.
struct camera_point_t {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Aims at the middle of the unit: the centre of its area at half its actor's height.
camera_point_t camera_point(const Interface::interface_t& facade, int32_t unit,
                            const stratum::both_edge_t& area) {
    const stratum::float2_t c = stratum::grid_area_center(area);
    return {c.x, facade.get_actor_size(unit)[1] * 0.5f, c.z};
}

// The sphere around the points: their centroid and the largest distance from it.
// An empty list (or one without a finite centre) is a failure.
bool bounding_sphere(const std::vector<camera_point_t>& points, camera_point_t& centre) {
    // The centre is the plain mean of the points, so a cluster pulls it: x values 0, 0 and 6 give
    // 2, not 3. With no points `centre` stays untouched; with a non-finite mean it is written but
    // the result is false, so callers must check the result before using it.
    if (points.empty()) return false;
    double x = 0.0, y = 0.0, z = 0.0;
    for (const auto& p : points) {
        x += p.x;
        y += p.y;
        z += p.z;
    }
    const double n = static_cast<double>(points.size());
    centre = {static_cast<float>(x / n), static_cast<float>(y / n), static_cast<float>(z / n)};
    return std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z);
}

// The regard the camera returns to: the player when it acts, else the last player
// unit among the bystanders and then the targets, else the active player.
struct regard_t {
    int32_t id = 0;
    stratum::both_edge_t area{};
};
regard_t find_regard(const action_t& action) {
    // The area after the action is taken here and below, so the camera returns to where the unit
    // ends up, not to where it stood.
    if (is_player(action.user.kind_flags)) return {action.user.id, action.user.area_after};
    regard_t regard{action.player_id, action.player_area};
    // Each match overwrites the one before. That is how the last player unit wins and how a target
    // beats a bystander; swapping the two loops would change the choice.
    for (const auto& [id, unit] : action.rare().bystanders)
        if (is_player(unit.kind_flags)) regard = {unit.id, unit.area_after};
    for (const subject_t& target : action.subjects)
        if (is_player(target.kind_flags)) regard = {target.id, target.area_after};
    return regard;
}
// Only records the wish. The opening camera branches of `build_sequence` either carry it out
// through `flush_camera_return`, replace it or cancel it, so it can outlast the action that set
// it.
void set_camera_return(emit_context_t& context, const regard_t& regard) {
    context.camera_return_arg = regard.id;
    context.camera_return_area = regard.area;
    context.camera_return_pending = true;
}

// Replaces the first "<unit>" (every one with `all`) by the name in its colour.
std::string put_name(std::string text, const std::string& name, const char* colour, bool all) {
    const std::string tag = "<unit>";
    const std::string filled = std::string(colour) + name + "[]";
    // The search resumes behind the inserted text, so a name that itself contains the tag is not
    // filled again and the loop ends. For example "<unit> falls" with the name "Ann" and
    // "[ff8000]" becomes "[ff8000]Ann[] falls".
    for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + filled.size())) {
        text.replace(at, tag.size(), filled);
        if (!all) break;
    }
    return text;
}
std::string race_name(int32_t race) {
    // Without the text hook the name is empty; the line is still built, with just the colour marks
    // where the name would be.
    if (!bt_text_hooks::get_text) return {};
    const counted_string_t name = bt_text_hooks::get_text(1, race);
    return name.empty() ? std::string{} : std::string(name.c_str());
}
std::string plain_text(int32_t id) {
    const counted_string_t text = get_bt_plain_text(id).to_narrow();
    return text.empty() ? std::string{} : std::string(text.c_str());
}
counted_string_t named_text(int32_t id, int32_t race, const char* colour) {
    return counted_string_t::from_cstr(put_name(plain_text(id), race_name(race), colour, true).c_str());
}

// The program-wide random generator of the alternative voices.
uint32_t next_random() {
    // Each draw moves a state shared with the rest of the program, so `unit_voice_lines` draws
    // only when there is an alternative to choose from.
    return xorshift128_next();
}

}  // namespace

// ---- outcomes ----

std::vector<outcome_t> collect_outcomes(const action_t& action) {
    // The list runs targets first, then units known only from a crash record, then the user.
    // `build_sequence` logs in this order, so the order here is the order of the lines.
    std::vector<outcome_t> outcomes;
    std::set<int32_t> crashed;
    // Gathered over all targets before the main loop, because a target may be run into by the
    // pile-up of one that comes later in the list.
    for (const subject_t& target : action.subjects)
        for (const crash_record_t* record : crash_records(target)) crashed.insert(record->id);
    std::set<int32_t> listed;
    // Entered ahead of time so that a crash record naming the user adds no second entry; the
    // user's own entry follows at the end with its `held` unit.
    if (action.user.fell != 0) listed.insert(action.user.id);
    for (const subject_t& target : action.subjects) {
        // A target that did not fall still gets an entry when its death reason is positive.
        if (target.fell == 0 && target.death_reason <= 0) continue;
        // Set for a target that crashed, pushed others or was run into. It selects which chain of
        // log lines the unit joins in `build_sequence`: the one at `point7` instead of the one at
        // the latest moment.
        const bool late = target.crash != nullptr || target.next != nullptr || crashed.count(target.id) != 0;
        outcomes.push_back({&target, target.id, target.race, target.record, target.area_after, target.kind_flags,
                            target.fell, target.defeat_kind, target.death_reason, late, nullptr});
        listed.insert(target.id);
    }
    for (const subject_t& target : action.subjects)
        for (const crash_record_t* record : crash_records(target)) {
            // A unit may stand in several crash records; the first one with a fall wins and later
            // ones are skipped through `listed`.
            if (record->fell == 0 || listed.count(record->id) != 0) continue;
            // These units have no record of their own in the action, so the source is null and the
            // reason 0. The null source later leaves out the effect that needs the place where the
            // unit stood.
            outcomes.push_back({nullptr, record->id, record->race, record->record, record->area_after,
                                record->kind_flags, record->fell, record->defeat_kind, 0, true, nullptr});
            listed.insert(record->id);
        }
    const user_t& user = action.user;
    if (user.fell != 0)
        outcomes.push_back({&user, user.id, user.race, user.record, user.area_after, user.kind_flags, user.fell,
                            user.defeat_kind, user.death_reason, false, user.held});
    return outcomes;
}

// Picks the text by the unit's flag first, then by `defeat_kind`: 2 names two units, larger values
// use text 140, and the rest, such as 0 or 1, text 141.
counted_string_t defeat_line(const outcome_t& outcome, const action_t& action) {
    constexpr const char* kFoe = "[ff8000]";
    constexpr const char* kFriend = "[80ffff]";
    if (outcome.info != nullptr && (outcome.info->unit_flags() & 0x02u) != 0)
        return named_text(184, outcome.race, kFoe);
    if (outcome.defeat_kind == 2) {
        int32_t race = action.user.race;
        uint32_t flags = action.user.kind_flags;
        // The second name is the acting user's unless the outcome carries a kept unit, whose race
        // and side then replace the user's.
        if (outcome.keep) {
            race = outcome.keep->race;
            flags = outcome.keep->kind_flags;
        }
        // Each call fills one tag, so the fallen unit takes the first and the other unit the next.
        // Filling all tags in the first call would leave no place for the second name.
        std::string text = put_name(plain_text(301), race_name(outcome.race), kFoe, false);
        text = put_name(std::move(text), race_name(race), on_party_side(flags) ? kFriend : kFoe, false);
        return counted_string_t::from_cstr(text.c_str());
    }
    return named_text(outcome.defeat_kind > 2 ? 140 : 141, outcome.race, kFoe);
}

// ---- the timing record ----

uint32_t& sequence_counter() {
    static uint32_t counter = 0;
    return counter;
}

// Counts warped actions in a row: three of them get 0, 1 and 2, and an action without a warp sets
// it back to 0.
uint32_t& warp_counter() {
    static uint32_t counter = 0;
    return counter;
}

namespace {

Interface::anime_record_t anime_times(const Interface::interface_t& facade, const action_t& action,
                                      const counted_string_t& name, bool second_motion_mode) {
    // A second motion, or one without a name, gets a default record instead of a lookup.
    if (second_motion_mode || name.empty()) return {};
    // The actor on stage is asked first; when the user has none, the times come from its race.
    if (facade.has_actor(action.user.id)) return facade.find_anime(action.user.id, name);
    return facade.find_anime_by_race(action.user.race, name);
}

}  // namespace

action_plan_t plan_action(action_t& action, emit_context_t& context, const motion_table_t& table) {
    const Interface::interface_t& facade = *context.facade;
    action_plan_t plan;
    plan.motion = find_motion(table, action.motion_id, action.user.race);
    plan.second_motion_mode = action.motion_id == kSecondMotion;
    // A toss adds a second motion. When the table has it, its name and marks take the place of the
    // first motion's; when not, the plan goes on as if there were no toss motion.
    if (action.toss) {
        const int32_t id = plan.second_motion_mode ? kSecondMotion
                                                   : (action.toss->blur ? kBlurredTossMotion : kTossMotion);
        plan.second = find_motion(table, id, action.user.race);
    }
    if (plan.second != nullptr)
        plan.name = plan.second->name;
    else
        plan.name = plan.motion != nullptr ? plan.motion->name : counted_string_t::from_cstr("ATTACK0");

    // The marks map to the points out of number order: 0 to `point1`, 1 to `point3`, 2 to `point5`
    // and 3 to both `point6` and `point7`.
    const auto marks = anime_times(facade, action, plan.name, plan.second_motion_mode).marks;
    timing_t& t = plan.timing;
    t.point1 = marks[0];
    t.point3 = marks[1];
    t.point5 = marks[2];
    t.point6 = marks[3];
    t.point2 = 0.0;
    t.point4 = std::max(marks[2], marks[1]);
    t.release = 0.0;
    t.point7 = marks[3];
    // How far mark 2 trails mark 1, not below 0: marks of 0.4 and 0.6 give 0.2, and the reverse
    // gives 0.
    t.hit_span = std::max(marks[2], marks[1]) - marks[1];

    if (plan.motion != nullptr || plan.second != nullptr) {
        uint32_t& counter = sequence_counter();
        // Skips 0 when the counter wraps, so an id set here is not 0.
        if (++counter == 0) counter = 1;
        action.sequence_id = static_cast<int32_t>(counter);
    }
    if (plan.second != nullptr) {
        const toss_t& toss = *action.toss;
        // Clamped at 0 because a negative base with a fractional exponent would make `pow` return
        // NaN, which would spread to the points below.
        const double extra = std::max(0.0, static_cast<double>(toss.participants) - 1.0);
        // The delay grows more slowly than the number of participants. Nine of them at an interval
        // of 0.1 give 8^(2/3) = 4, so 0.4 + 0.17 = 0.57; a single one waits just 0.17.
        const double d = std::pow(extra, 2.0 / 3.0) * static_cast<double>(toss.interval) + 0.17;
        t.point2 = marks[0];
        // The whole hit moves behind the toss: with mark 0 at 0.2 and a delay of 0.57 these points
        // all become 0.77, while `point2` keeps the 0.2 at which the toss itself starts.
        t.point1 = t.point3 = t.point5 = t.point4 = t.release = marks[0] + d;
        t.delay = d;
        // The end of the motion must not come before the moved hit, and `point7` in turn must not
        // come before `point6`.
        t.point6 = std::max(marks[0] + d + DBL_EPSILON, marks[3]);
        t.point7 = std::max(t.point7, t.point6);
    }
    // Without this bit `point5` is held back to `point6`; with it the hit may run on past the end
    // of the motion. The same bit moves voices 33 and 34 to `point7`.
    if ((action.presentation_flags & 0x2u) == 0) t.point5 = std::min(t.point5, t.point6);
    // When a second motion plays, the first motion's parts run only if the toss has a non-zero
    // mode.
    plan.parts_run = plan.motion != nullptr && (plan.second == nullptr || action.toss->mode != 0);
    if (plan.parts_run) schedule_motion(*plan.motion, context, action, t);
    // These last steps come after `schedule_motion` so that they hold for whatever times it
    // leaves. `point5` becomes at least the next double after `point3`: with both at 0.5 it moves
    // up by the smallest step, which keeps the two moments distinct and in order.
    t.point5 = std::max(std::nextafter(t.point3, std::numeric_limits<double>::infinity()), t.point5);
    t.point4 = std::max(t.point5, t.point3);
    // With a second motion the span from `point3` to `point5` is carried back to the toss: points
    // 2, 3 and 5 at 0.2, 0.77 and 0.87 give a release of 0.3.
    t.release = plan.second != nullptr ? t.point5 - t.point3 + t.point2 : t.point5;
    return plan;
}

// ---- voices ----

void unit_voice_lines(const Interface::interface_t& facade, action_timelines& lines, const action_t& action,
                      const timing_t& timing, const pre_unit_t& unit, double offset) {
    // A unit speaks only if its record exists and has this bit, and nothing blocks its events.
    if (unit.blocks_events || unit.record == nullptr || (info_byte(unit.record, 0x46) & 0x20) == 0) return;
    if (unit.voice_kinds.empty() && unit.alt_voice_kinds.empty()) return;
    std::vector<int32_t> kinds = unit.voice_kinds;
    if (!unit.alt_voice_kinds.empty()) {
        // Made unique before the draw so that a repeated kind is no likelier, and cleared of 0:
        // {5, 0, 5, 7} becomes {5, 7}, of which one is added to the fixed kinds.
        std::vector<int32_t> alternatives = unit.alt_voice_kinds;
        std::sort(alternatives.begin(), alternatives.end());
        alternatives.erase(std::unique(alternatives.begin(), alternatives.end()), alternatives.end());
        if (!alternatives.empty() && alternatives.front() == 0) alternatives.erase(alternatives.begin());
        // Nothing to pick when only the 0 was there.
        if (!alternatives.empty()) kinds.push_back(alternatives[next_random() % alternatives.size()]);
    }
    // `has` and `drop` search by halving, so the list must be sorted from here on; erasing keeps
    // it so. The drawn kind may repeat a fixed one, hence the second pass for duplicates.
    std::sort(kinds.begin(), kinds.end());
    kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
    const auto has = [&](int32_t k) { return std::binary_search(kinds.begin(), kinds.end(), k); };
    const auto drop = [&](int32_t k) {
        const auto it = std::lower_bound(kinds.begin(), kinds.end(), k);
        if (it != kinds.end() && *it == k) kinds.erase(it);
    };
    // Of kinds that exclude each other one stays: 33 beats 34, 15 beats 16 and 17, and 16 beats
    // 17. So {15, 16, 17} leaves 15.
    if (has(33)) drop(34);
    if (has(15)) drop(16);
    if (has(15)) drop(17);
    if (has(16)) drop(17);
    const auto speak = [&](const Interface::node_ptr& node, int32_t kind) {
        auto voices = std::make_shared<const std::vector<Interface::voice_entry>>(
            std::vector<Interface::voice_entry>{{unit.race, 0, kind}});
        std::set<int32_t> follow_ups;
        for (const auto& entry : unit.voice_set.get()) follow_ups.insert(entry[2]);
        node->push(facade.speak(std::move(voices), std::move(follow_ups)));
    };
    // Speaks the given kinds at another moment and takes them off the list, so the closing loop
    // does not speak them again.
    const auto move_out = [&](std::initializer_list<int32_t> moved, double t) {
        for (int32_t k : moved)
            if (has(k)) {
                drop(k);
                speak(act_timeline_node_at(main_line(lines), t), k);
            }
    };
    // Only kinds 12 and 13 use `offset`, which is the crash time for a pushed unit: 0.3 with
    // `point3` at 0.5 speaks at 0.8.
    if ((action.presentation_flags & 0x1u) != 0) move_out({12, 13}, offset + timing.point3);
    if ((action.presentation_flags & 0x2u) != 0) move_out({33, 34}, timing.point7);
    for (int32_t k : kinds) speak(act_timeline_node_at(main_line(lines), timing.point6), k);
}

// ---- the sequence ----

Interface::node_ptr build_sequence(action_t& action, emit_context_t& context) {
    return build_sequence(action, context, load_motions());
}

// Changes the action as it goes: it creates the warp record, clears `with_conditions` and sets the
// sequence id. The context receives the join nodes that tell when the action is over.
Interface::node_ptr build_sequence(action_t& action, emit_context_t& context, const motion_table_t& table) {
    const Interface::interface_t& facade = *context.facade;
    user_t& user = action.user;
    action_timelines lines;
    lines.main_timeline.facade = lines.second_timeline.facade = &facade;

    // 1: set-up.
    std::vector<int32_t> target_ids;
    for (const subject_t& target : action.subjects) target_ids.push_back(target.id);
    const int32_t tag = (info_byte(user.record, 0x45) & 0x40) != 0 ? user.npc_tag : 0;
    // The warp of a use with a warp placement, made once per action.
    if (!action.warp_record) action.warp_record = Interface::make_warp_record(user.id, action.warp);
    const bool warped = action.warp_record != nullptr;
    if (warped) {
        action.warp_record->number = static_cast<int32_t>(warp_counter()++);
        action.warp_record->player_id = action.player_id;
    } else {
        warp_counter() = 0;
    }
    user_line(lines).base = context.begin_action_focus(user.id, target_ids, tag, warped);
    {
        // Both timelines start together: the main one waits for the user's to begin.
        auto started = std::make_shared<int>(0);
        // The token's local reference ends with this block, so the nodes decide when it dies.
        user_line(lines).base->push(facade.discard(started));
        main_line(lines).base = facade.get_main_container()->push(facade.make_wait_watch(started));
    }
    // Marks the units as occupied: the waits pushed at the end share it, and the node at `point7`
    // on the user's line discards it.
    auto busy = std::make_shared<int>(0);
    const std::vector<outcome_t> outcomes = collect_outcomes(action);
    const std::vector<const subject_t*> held = std::as_const(action).held_targets();
    const regard_t regard = find_regard(action);

    // 2: before the motion.
    const Interface::node_ptr& main_base = main_line(lines).base;
    if (user.hidden) main_base->push(facade.make_show_actor_command(user.id, {busy, false, false, 0}));
    if (user.with_conditions) {
        // Cleared on use, so building the same action again does not set the conditions twice.
        user.with_conditions = false;
        main_base->push(facade.set_conditions(user.id, user.condition_ids, user.condition_extras));
    }
    // Pushes nothing when no centre can be found, so the caller can fall back to a plain look at
    // the user.
    const auto frame_all = [&](camera_point_t first, bool from_user_cell) {
        std::vector<camera_point_t> points{first};
        for (const subject_t& target : action.subjects)
            points.push_back(
                camera_point(facade, target.id, from_user_cell ? target.area_after : target.area_before));
        camera_point_t centre;
        if (!bounding_sphere(points, centre)) return false;
        main_line(lines).base->push(facade.end_regard())->push(facade.look_at(0, {centre.x, centre.z}, centre.y));
        return true;
    };
    bool framed = false;
    // The first branch that matches decides the opening camera. The condition with
    // `flush_camera_return` does work as well as testing, so moving it up the chain would carry
    // out a return that an earlier branch means to replace or cancel.
    if (is_player(user.kind_flags)) {
        main_base->push(facade.end_regard())->push(facade.look_at2(user.id, user.area_before, kNaN));
        context.camera_return_pending = false;
    } else if ((record_byte(action, 0x56) & 0x02) != 0) {
        if (!action.camera_moves) {
            // The camera stays where it is, yet the pause and the return below still apply.
            main_base->push(facade.end_regard())->push(facade.wait_time(0.0));
        } else {
            // `frame_all` stands last because it pushes nodes and must run only once both bits
            // agree. With bit 0x04 set, the framing of the group is left to the shot before the
            // hit.
            const bool sphere = (record_byte(action, 0x57) & 0x20) != 0 && (record_byte(action, 0x56) & 0x04) == 0 &&
                                frame_all(camera_point(facade, user.id, user.area_before), false);
            if (!sphere)
                main_base->push(facade.end_regard())
                    ->push(facade.look_at2(user.id, user.area_before, facade.get_actor_size(user.id)[1] * 0.5f));
        }
        advance(lines, 0.3);
        set_camera_return(context, regard);
        framed = true;
    } else if (context.flush_camera_return(main_base)) {
        advance(lines, 0.3);
    } else if (const auto player_target =
                   std::find_if(action.subjects.begin(), action.subjects.end(),
                                [](const subject_t& t) { return is_player(t.kind_flags); });
               (record_byte(action, 0x51) & 0x04) != 0 && (info_byte(user.record, 0x47) & 0x10) != 0 &&
               player_target != action.subjects.end()) {
        // Looks at the first player among the targets. Unlike the two branches above, no pause
        // follows.
        main_base->push(facade.end_regard())
            ->push(facade.look_at2(player_target->id, player_target->area_before, 0.0f));
        set_camera_return(context, regard);
        framed = true;
    } else if ((record_byte(action, 0x52) & 0x04) != 0) {
        main_base->push(facade.end_regard());
        context.camera_return_pending = false;
    }
    // Queued ahead of the start effect, which is left out while the context holds a warp token.
    if (warped) context.queue_warp(main_line(lines).base, user.id, action.warp_record);

    const bool second_motion_mode = action.motion_id == kSecondMotion;
    if (!second_motion_mode) {
        main_line(lines).base->push(facade.set_direction(user.id, user.direction, !is_player(user.kind_flags), 0));
        if (user.turn_pause && (info_byte(user.record, 0x46) & 0x08) != 0) advance(lines, 0.3);
    }
    {
        const motion_t* motion = find_motion(table, action.motion_id, user.race);
        const bool flashes = motion != nullptr && motion->has_valets_flash;
        // The start effect is skipped for a toss, for a motion with its own flash and during a
        // warp.
        if (!action.toss && !flashes && (copy_byte(action, 0x56) & 0x08) == 0 && !context.warp_token) {
            int32_t kind = 0;
            // Kind 10 goes before 11, and bit 0x02 of byte 0x55 rules out 11 only. With the other
            // bytes 0, a byte 0x55 of 0x05 gives 10, 0x01 gives 11 and 0x03 gives none.
            if ((copy_byte(action, 0x55) & 0x04) != 0 || (copy_byte(action, 0x54) & 0x01) != 0)
                kind = 10;
            else if (((copy_byte(action, 0x55) & 0x01) != 0 || (copy_byte(action, 0x51) & 0x10) != 0) &&
                     (copy_byte(action, 0x55) & 0x02) == 0)
                kind = 11;
            if (kind != 0) {
                Interface::node_ptr node = main_line(lines).base;
                if (kind == 11 && (copy_byte(action, 0x50) & 0x80) != 0 && !user.blocks_events)
                    node->push(facade.make_voice_command(user.race, 8, {}));
                node->push(facade.play_singly(kind, user.area_before, user.id, user.area_before));
                // Holds back all that follows by 0.75 s, so the motion starts after the effect has
                // begun.
                advance(lines, 0.75);
            }
        }
    }
    // Taken once the lead-in pauses are in place and before the motion is emitted; this is the
    // node the caller gets back.
    const Interface::node_ptr result = user_line(lines).base;

    // 3: the timing record.
    action_plan_t plan = plan_action(action, context, table);
    const timing_t& timing = plan.timing;
    const bool has_second = plan.second != nullptr;

    // 4: the motion.
    if (!action.rare().singly_targets.empty()) {
        std::vector<Interface::singly_entry> entries;
        for (const auto& [id, area] : action.rare().singly_targets) entries.push_back({id, area});
        act_timeline_node_at(main_line(lines), timing.point3)
            ->push(facade.make_singly_command(80, user.area_before, std::move(entries)))
            ->push(facade.play_se_cstr("ef228", 1.0f));
    }
    if (second_motion_mode)
        act_timeline_node_at(main_line(lines), timing.point2)->push(facade.play_se_cstr("ef014", 1.0f));
    if (!plan.name.empty()) {
        const bool loop = action.participants >= 2;
        const Interface::node_ptr& base = user_line(lines).base;
        if (const auto& delay = timing.delay_info) {
            // Both nodes hang on the same base, so the delay motion plays during the wait: with a
            // `ready_time` of 0.3 the main motion starts at 0.3 and is given `rest_time` instead
            // of `point7`.
            if (!delay->anime.empty()) base->push(facade.play_anime(user.id, delay->anime, false, delay->ready_time));
            base->push(facade.wait_time(delay->ready_time))
                ->push(facade.play_anime(user.id, plan.name, loop, timing.stepped ? 0.0 : delay->rest_time));
        } else {
            base->push(facade.play_anime(user.id, plan.name, loop, timing.stepped ? 0.0 : timing.point7));
        }
    }
    // Goes with `schedule_motion`: the parts are emitted only if they were scheduled, and with the
    // times the plan settled on.
    if (plan.parts_run) emit_motion(*plan.motion, lines, context, action, timing, has_second);

    // 5: the camera before the hit.
    if ((record_byte(action, 0x56) & 0x04) != 0) {
        // The camera leaves 0.2 s before `point3`, but not before the line starts: a `point3` of
        // 0.1 gives 0.
        const Interface::node_ptr node = act_timeline_node_at(main_line(lines), std::max(0.0, timing.point3 - 0.2));
        bool done = false;
        if (!action.camera_moves) {
            node->push(facade.end_regard())->push(facade.wait_time(0.0));
            done = true;
        } else if ((record_byte(action, 0x57) & 0x20) != 0) {
            // Frames the user's cell at ground height with the targets where they end up, whereas
            // the opening shot takes the units where they stood.
            const stratum::float2_t c = stratum::grid_area_center(action.user_cell);
            std::vector<camera_point_t> points{{c.x, 0.0f, c.z}};
            for (const subject_t& target : action.subjects)
                points.push_back(camera_point(facade, target.id, target.area_after));
            camera_point_t centre;
            if (bounding_sphere(points, centre)) {
                node->push(facade.end_regard())->push(facade.look_at(0, {centre.x, centre.z}, centre.y));
                done = true;
            }
        }
        // Reached when the framing bit is clear or no finite centre came out.
        if (!done) node->push(facade.end_regard())->push(facade.look_at2(0, action.user_cell, kNaN));
        set_camera_return(context, regard);
        framed = true;
    }
    // Lets go of the regard only if no earlier shot has already done so and set the return.
    if ((record_byte(action, 0x57) & 0x08) != 0 && !framed) {
        main_line(lines).base->push(facade.end_regard());
        set_camera_return(context, regard);
    }

    // 6: voices.
    if (!user.blocks_events && (has_second || action.motion_id == kFirstCombinedMotion))
        act_timeline_node_at(main_line(lines), timing.point2)->push(facade.make_voice_command(user.race, 5, {}));
    // Targets, their pushed units and then the user: the order also fixes which unit gets which
    // random draw.
    for (const subject_t& target : action.subjects) {
        unit_voice_lines(facade, lines, action, timing, target, 0.0);
        for_each_pushed(target, [&](const pileup_t& pushed) {
            unit_voice_lines(facade, lines, action, timing, pushed, pushed.crash_time);
        });
    }
    unit_voice_lines(facade, lines, action, timing, user, 0.0);

    // 7: combined attacks.
    if (action.toss) toss_presentation(*action.toss, facade, lines, timing, action.serial);
    if (action.rare().scatter) scatter_presentation(*action.rare().scatter, facade, lines, timing, action.serial);

    // 8: the units react at the same moments.
    reaction_context_t reaction;
    // A pointer to the local lines, so the reactions must be presented before this function
    // returns.
    reaction.lines = &lines;
    reaction.timing = timing;
    reaction.delay_bits = copy_byte(action, 0x53);
    reaction.pop_at_before = (copy_byte(action, 0x51) & 0x01) != 0;
    reaction.react_at_user = action.react_at_user;
    reaction.user_area_before = user.area_before;
    reaction.user_area_after = user.area_after;
    reaction.user_kind_flags = user.kind_flags;
    reaction.forced_voice = action.forced_voice;
    int32_t hits = 0;
    int32_t misses = 0;
    // Only the targets are counted. The results of the user and the bystanders below are dropped,
    // so they cannot affect the voice for a complete miss.
    for (const subject_t& target : action.subjects) (present(facade, target, reaction) ? hits : misses) += 1;
    // The cast picks the overload for a plain unit, which shows the HP change without pile-up,
    // gauges or miss mark.
    present(facade, static_cast<const unit_t&>(user), reaction);
    for (const auto& [id, unit] : action.rare().bystanders) present(facade, unit, reaction);
    // The user comments on a miss only when every target was missed and at least one of them has a
    // hit level of at most 1 and may show the miss mark.
    if (misses > 0 && hits == 0 && (info_byte(user.record, 0x46) & 0x20) != 0 && !user.blocks_events &&
        std::any_of(action.subjects.begin(), action.subjects.end(),
                    [](const subject_t& t) { return t.hit_level <= 1 && !t.no_miss_mark; }))
        act_timeline_node_at(main_line(lines), timing.point6)
            ->push(facade.speak_subject({{user.race, 0, 3}}, user.voice_set.get()));

    // 9: suborders, then the fallen units.
    for (const auto& suborder : action.suborders)
        if (suborder) emit_suborder(*suborder, facade, lines, timing);
    if (!outcomes.empty()) {
        // Falls wait for the latest of the three: with `point6` at 0.8, `point4` at 0.9 and
        // `point7` at 0.7 this is 0.9.
        const double t_ko = std::max({timing.point6, timing.point4, timing.point7});
        Interface::node_ptr node_a = act_timeline_node_at(main_line(lines), t_ko);
        Interface::node_ptr node_b = act_timeline_node_at(main_line(lines), timing.point7);
        Interface::node_ptr node_c = act_timeline_node_at(user_line(lines), t_ko);
        for (const outcome_t& o : outcomes) {
            if (!is_player(o.kind_flags)) continue;
            // A reference, so the push moves the chosen chain on and the next line is placed
            // behind this one instead of beside it.
            Interface::node_ptr& line_node = o.late ? node_b : node_a;
            line_node = line_node->push(facade.log(action.serial, named_text(0x8b, o.race, "[80ffff]")));
            auto token = std::make_shared<int>(0);
            node_c = node_c->push(facade.play_anime_state_tracked(o.unit_id, Interface::kAnimeDead, token, nullptr))
                         ->push(facade.keep_with_actor(o.unit_id, token));
        }
        bool victory = false;
        // The players were handled above with a dead pose that is kept; the other units go through
        // `death_sequence`.
        for (const outcome_t& o : outcomes) {
            if (is_player(o.kind_flags)) continue;
            Interface::node_ptr start = node_a;
            bool dead_flag = false;
            // A death with a reason starts at `point4` on the user's line and logs nothing here. A
            // `fell` of INT32_MIN also logs nothing and sets the dead flag instead.
            if (o.reason != 0) {
                start = act_timeline_node_at(user_line(lines), timing.point4);
            } else if (o.fell == INT32_MIN) {
                dead_flag = true;
            } else {
                // The sound and the effect of the race start where the line starts.
                const Interface::node_ptr before_line = node_a;
                if ((info_byte(o.info, 0x45) & 0x40) == 0) {
                    const counted_string_t line = on_party_side(o.kind_flags)
                                                      ? named_text(0x8b, o.race, "[80ffff]")
                                                      : defeat_line(o, action);
                    Interface::node_ptr& line_node = o.late ? node_b : node_a;
                    line_node = line_node->push(facade.log(action.serial, line));
                }
                if (o.race == kRaceWithSound) {
                    before_line->push(facade.play_se(bt_text_hooks::get_text ? bt_text_hooks::get_text(0, 0x165)
                                                                           : counted_string_t{},
                                                     static_cast<float>(config_table_get_double(144, 1.0))));
                    if (o.source != nullptr)
                        before_line->push(facade.wait_time(0.1))
                            ->push(facade.play_singly(45, o.source->area_before, o.unit_id, o.source->area_before));
                }
                // Read again because logging may have moved `node_a`; the death then follows the
                // unit's line.
                start = node_a;
            }
            death_request_t request;
            request.unit = o.unit_id;
            request.race = o.race;
            request.area = o.area;
            request.friendly = on_party_side(o.kind_flags);
            request.result_flag = (o.kind_flags & 0x400u) != 0;
            request.dead_flag = dead_flag;
            request.reason = o.reason;
            request.waits = {(info_byte(o.info, 0x46) & 0x04) != 0, (info_byte(o.info, 0x45) & 0x20) != 0};
            death_sequence(facade, start, request, std::make_shared<int>(0));
            // Needs a fall of exactly 1 and a bit of the second flag byte; one such unit is enough
            // for the player's voice below.
            if (o.fell == 1 && (o.kind_flags & 0xFF00u) != 0) victory = true;
        }
        if (victory && is_player(user.kind_flags) && (info_byte(user.record, 0x46) & 0x20) != 0 &&
            !user.blocks_events)
            act_timeline_node_at(main_line(lines), timing.point7)->push(facade.speak_subject({{user.race, 0, 2}}, {}));
    }

    // 10: the end.
    if (context.warp_token) context.flush_warp(act_timeline_node_at(main_line(lines), timing.point7));
    // Chooses the token for the core node. The separate one lasts until 0.2 s after the later of
    // `point5` and `point7`, so 0.9 and 0.7 give 1.1; `busy` is discarded at `point7`.
    if (BtlSkipEnable == 0) {
        auto keeper = std::make_shared<int>(0);
        main_line(lines).base->push(facade.push_core_weak(keeper));
        act_timeline_node_at(main_line(lines), std::max(timing.point5, timing.point7) + 0.2)
            ->push(facade.discard(std::move(keeper)));
    } else {
        main_line(lines).base->push(facade.push_core_weak(busy));
    }
    // Collects what has to finish before the action counts as done: the user's wait, each target's
    // wait, the release and, below, the longer hold.
    auto join_all = make_pre_shared<driver::stopper_t>();
    join_all->watch(user_line(lines).base->push(facade.unit_wait(user.id, busy)));
    for (const subject_t& target : action.subjects)
        join_all->watch(user_line(lines).base->push(facade.unit_wait(target.id, busy)));
    const Interface::node_ptr released =
        act_timeline_node_at(user_line(lines), timing.point7)->push(facade.discard(busy));
    join_all->watch(released);
    if (on_party_side(user.kind_flags) && !plan.name.empty()) {
        auto join_own = make_pre_shared<driver::stopper_t>();
        // A second, separate join for the party side. With `point7` at 0.7 and a release at 0.5 it
        // comes at 0.9, after a warp already at 0.505.
        const double t = warped ? timing.release + 0.005 : std::max(timing.point7, timing.release + 0.4);
        join_own->watch(act_timeline_node_at(user_line(lines), t)->push(facade.discard(nullptr)));
        context.join_own = std::move(join_own);
    }
    if ((copy_byte(action, 0x52) & 0x08) != 0 &&
        std::any_of(held.begin(), held.end(), [](const subject_t* t) { return is_player(t->kind_flags); }))
        released->push(facade.clear_radar_entry(13));
    // `busy` ends at `point7`, which would free held targets before a later `point5`. They get a
    // token of their own that lasts until then.
    if (!held.empty() && timing.point5 > timing.point7) {
        auto hold = std::make_shared<int>(0);
        for (const subject_t* target : held)
            join_all->watch(user_line(lines).base->push(facade.unit_wait(target->id, hold)));
        join_all->watch(act_timeline_node_at(user_line(lines), timing.point5)->push(facade.discard(std::move(hold))));
    }
    // Keeps the user's line waiting past `point7` by the extra time, with the end placed on the
    // main line.
    if (action.extra_hold > 0.0) {
        auto token = std::make_shared<int>(0);
        user_line(lines).base->push(facade.wait_watch_odd(token));
        act_timeline_node_at(main_line(lines), timing.point7 + action.extra_hold)
            ->push(facade.discard(std::move(token)));
    }
    context.join_all = std::move(join_all);
    // Put on the main container itself, not on a line, and ended by the main line. With `point5`
    // at 0.6 and `point7` at 1.5 the wait ends at 1.0, ahead of the action's own end.
    if (warped) {
        auto token = std::make_shared<int>(0);
        facade.get_main_container()->push(facade.make_wait_watch(token));
        act_timeline_node_at(main_line(lines), std::max(timing.point5 + 0.1, timing.point7 - 0.5))
            ->push(facade.discard(std::move(token)));
    }
    return result;
}

}  // namespace quenlow::battle::act
