/*
 * Carries out one use of a skill and packs what happened into a single action order. The use is
 * held in one state record: the target resolver supplies units, build_actions turns the skill's
 * action records into action objects, and a before pass, a per-target pass and an after pass run
 * them in that sequence. The passes share the order's use_state and its subject entries, and
 * anything specific to defeat, capture, cost or items goes through a replaceable steps object. The
 * order joins the caller's list at the very end, and only if the use was executed.
 */
#include "battle/logic/skill_executor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/base/logic_serial.h"
#include "battle/base/system.h"
#include "battle/logic/action_factory.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/defeat.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/order_makers.h"
#include "battle/logic/outcome_reporters.h"
#include "battle/logic/replacement.h"
#include "battle/logic/services.h"
#include "battle/logic/skill_record_bits.h"
#include "battle/logic/skill_targets.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/texts.h"
#include "battle/logic/unit_outcome.h"
#include "battle/unit/hold.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_names.h"
#include "data/bt_text_hooks.h"
#include "data/companions.h"
#include "data/display_names.h"

namespace quenlow::battle::logic {

namespace {

constexpr int32_t kAttackType = 2;
// A presentation id with this value is replaced by the effect record's own skill id in
// execute_skill.
constexpr int32_t kOwnPresentation = 0x23FFFFFF;
constexpr int32_t kDeflectionCharge = 0x24000015;
constexpr int32_t kTextDeflected = 260;
constexpr int32_t kTextEvaded = 261;
constexpr int32_t kTextNoEffect = 241;
// The action record's byte that asks a hit target to face the user.
constexpr size_t kFacingByte = 0x54;
constexpr uint8_t kFacingBit = 0x08;

// The static is created on the first call, so the slot is ready whenever it is asked for. It never
// holds null, because install_skill_use_steps puts a default object in place of a null one.
std::unique_ptr<skill_use_steps_t>& steps_slot() {
    static std::unique_ptr<skill_use_steps_t> slot = std::make_unique<skill_use_steps_t>();
    return slot;
}

// Goes through the cases by priority, and the first that fits decides. A case that yields no text
// returns early and leaves the order without a log line, though it may leave a note in the state
// for a later step.
void write_use_line(skill_use_state_t& s) {
    const info::skillinf_t* D = s.display;
    const int32_t d_id = D->skill_id();
    const unit::unit_t& user = *s.user;
    std::unique_ptr<bt_message_t> message;
    // A message id given by the caller wins over the item, plain and record cases below; the
    // record's bits then choose only which form of the skill's name is filled in.
    if (s.use->message_id != 0) {
        message = plain_text(s.use->message_id);
        if (!message) return;
        unit::append_unit_name(*message, user);
        if (bit(D, 0x54, 0))
            message->fill_text(kMessageSkill, group1_name(d_id), nullptr);
        else if (bit(D, 0x55, 2))
            fill_name(*message, d_id);
        else
            fill_skill_name(*message, d_id);
    } else if (type_of(s.skill) == kItemUseType) {
        // For an item use only the number is kept here; no line is written at this point, and the
        // state carries it on to the later steps.
        s.item_line_text = s.skill->read_i32(0x24);
        return;
    } else if (s.use->plain_use == 1 || bit(D, 0x54, 7)) {
        // plain_use equal to 1 takes text 151 even when the record's bit is set as well; the bit
        // alone gives 152. Neither text gets a skill name.
        message = plain_text(s.use->plain_use == 1 ? 151 : 152);
        if (!message) return;
        unit::append_unit_name(*message, user);
    } else if (empty_text(group1_name(d_id))) {
        return;
    } else if (bit(D, 0x57, 7)) {
        // Besides suppressing the line, this flag is passed to the target resolver, so the line
        // must be decided before targets are sought.
        s.unnamed_use = true;
        return;
    } else {
        // The first matching bit picks the text and 0 means no line. A record with both bit 0 of
        // 0x54 and bit 2 of 0x55 gets text 155, and by_name stays false, so its name comes from
        // fill_skill_name.
        int32_t text = 0;
        bool by_name = false;
        if (bit(D, 0x54, 0))
            text = 155;
        else if (bit(D, 0x51, 4))
            text = user.party_flags() == 0 ? 230 : 229;
        else if (bit(D, 0x55, 0))
            text = 153;
        else if (bit(D, 0x55, 2))
            text = 154, by_name = true;
        if (text == 0) return;
        message = plain_text(text);
        if (!message) return;
        unit::append_unit_name(*message, user);
        if (by_name)
            fill_name(*message, d_id);
        else
            fill_skill_name(*message, d_id);
    }
    // The message cannot be null here, since every branch that arrives has already returned on a
    // null one.
    s.order->log_line = narrow_text(*message);
    if (s.order->log_line.empty()) return;
    // The use line opens the action: shown as its timeline starts, before every
    // other line of the use.
    add_suborder_front(*s.order, new_show_log(s.order->log_line));
}

// The ids of the user's passives of a kind whose second parameter names the skill.
std::vector<int32_t> passive_filter(const unit::unit_t& user, int32_t kind, int32_t mode, int32_t skill_id) {
    std::vector<int32_t> ids;
    // Mode 1 walks the passives without asking first, mode 0 walks them only if the user has the
    // effect, and any other mode gives an empty list. An empty list sets no condition in
    // target_pass.
    if (!(mode == 1 || (mode == 0 && user.has_passive_effect(kind)))) return ids;
    user.for_each_passive_effect(kind, [&](const info::passiveinf_t& p) {
        if (p.read_i32(20) == skill_id) ids.push_back(p.read_i32(16));
        // False keeps the walk going, so several passives naming the same skill all contribute
        // their id.
        return false;
    });
    return ids;
}

bool matches(const info::skillinf_t* record, const unit::unit_t& unit) {
    // A null record matches nobody. Otherwise byte 0x48 is the mask that says which sides the
    // action applies to.
    return record != nullptr && flag_mask_match(record->raw[0x48], unit.party_flags(), unit.hostile_flags());
}

// The user's cell numbers, row by row, when a hidden NPC uses a skill that reveals it.
std::vector<int32_t> hidden_user_cells(const skill_use_state_t& s) {
    std::vector<int32_t> cells;
    // An empty result also serves as the switch that keeps target_pass from calling
    // remember_cells.
    if (!bit(s.display, 0x54, 5) || !s.user->is_actor_hidden()) return cells;
    const stratum::both_edge_t& r = s.user->area();
    // The end edges are exclusive: an area from x 3, z 5 to x 5, z 6 gives the cells (3, 5) and
    // (4, 5).
    for (int32_t y = r.begin.z; y < r.end.z; ++y)
        for (int32_t x = r.begin.x; x < r.end.x; ++x)
            cells.push_back(static_cast<int32_t>(stratum::cell_to_grid_no({x, y})));
    return cells;
}

// The action's hit test of the target, asked once per unit; the answer is kept in the
// action's own memo convention, which its later questions read too.
bool hit_of(has_is_hit_t* tested, unit_snapshot_t& target) {
    // The key is the unit, not the snapshot, so two snapshots of one unit share an answer. An
    // action that draws chance in its test must not be asked twice, or the passes could disagree.
    const auto it = tested->hit_memo.find(target.unit.get());
    if (it != tested->hit_memo.end()) return it->second == kHitMemoHit;
    const bool hit = tested->is_hit(target);
    tested->hit_memo.emplace(target.unit.get(), hit ? kHitMemoHit : kHitMemoMissed);
    return hit;
}

// Step 17.5: the hit state of a target that goes through the hit test.
int32_t hit_test(skill_use_state_t& s, unit_snapshot_t& t) {
    if (s.actions.empty()) return 0;
    const int32_t a_id = s.skill->skill_id();
    // A passive of effect 139 that names this skill makes the target count as missed before any
    // action is asked.
    if (t.unit->for_each_passive_effect(139,
                                        [&](const info::passiveinf_t& p) { return p.read_i32(16) == a_id; }))
        return 0;
    // Starts at 0 for no matching action. A matching action lifts it to 2, the first one that
    // wants a test drops it back to 0, and a passed test returns 2. So an untested action followed
    // by a tested miss goes 2, then 0, and ends as 0; the reverse order also ends as 0.
    int32_t state = 0;
    bool first = true, first_tested = true;
    for (const auto& action : s.actions) {
        if (!matches(action->record, *t.unit)) continue;
        if (first) state = 2, first = false;
        if (!bit(action->record, 0x55, 4)) continue;
        if (first_tested) state = 0, first_tested = false;
        auto* tested = dynamic_cast<has_is_hit_t*>(action.get());
        // An action whose record wants a test but whose class offers none counts as a hit.
        if (tested == nullptr || hit_of(tested, t)) return 2;
    }
    return state;
}

// The direction from the target toward the user (the user's back when they share a centre).
int32_t facing_toward_user(const unit::unit_t& target, const unit::unit_t& user) {
    stratum::both_edge_t from = target.area();
    // A held target is measured from its holder's area, so it turns relative to where it is being
    // carried.
    if (const std::shared_ptr<unit::unit_t> holder = target.held_by()) from = holder->area();
    const stratum::float2_t a = stratum::grid_area_center(from);
    const stratum::float2_t b = stratum::grid_area_center(user.area());
    const float dx = b.x - a.x, dz = b.z - a.z;
    // With no offset there is no angle to take, so the user's direction is turned by four of the
    // eight steps, which is the opposite one: 1 becomes 5.
    if (dx == 0.0f && dz == 0.0f) return stratum::direction_rotate(user.dir(), 4);
    return stratum::angle_to_direction(stratum::vector2_angle(dx, dz));
}

// A unit can have more than one entry in an order; searching backwards finds the latest. Null when
// it has none.
act::subject_t* find_subject_from_end(act::action_t& order, int32_t id) {
    for (auto it = order.subjects.rbegin(); it != order.subjects.rend(); ++it)
        if (it->id == id) return &*it;
    return nullptr;
}

// The list order set here is the order in which all three passes run the actions: the skill's own
// records first, then the built-in types 28, 60, 64 and 74 as far as their conditions hold.
void build_actions(skill_use_state_t& s) {
    bool has_attack = false, inflict_wanted = false;
    // Decides which bit of an attack record's byte 0x20 asks for the type 28 action. With the byte
    // at 0x01, an ordinary use adds it and an alternate one does not; with 0x02 it is the other
    // way round.
    const bool alternate = s.user->data() != nullptr && (s.user->data()->raw[0x48] & 0x40) != 0 &&
                           bit(s.skill, 0x54, 7) && s.lead_record == nullptr &&
                           s.use->source_record == nullptr;
    for (const info::skillinf_t* record : skill_action_records(*s.display)) {
        std::unique_ptr<action_t> action =
            create_action(s.order.get(), s.user_snapshot.get(), s.use, record, s.lead_record);
        // A record the factory makes nothing of is skipped entirely, so it does not count as an
        // attack for the side actions either.
        if (!action) continue;
        if (type_of(record) == kAttackType) {
            has_attack = true;
            if ((record->raw[0x20] & (alternate ? 0x02 : 0x01)) != 0) inflict_wanted = true;
        }
        s.actions.push_back(std::move(action));
    }
    auto side = [&](std::unique_ptr<action_t> action) {
        if (action) s.actions.push_back(std::move(action));
    };
    if (inflict_wanted)
        side(create_action(s.order.get(), s.user_snapshot.get(), s.use, &builtin_action_record(28),
                           s.lead_record));
    // One holder of effect 114, be it the user or any target, is enough, and a single action is
    // added however many hold it.
    const bool bad = s.user->has_passive_effect(114) ||
                     std::any_of(s.targets.begin(), s.targets.end(),
                                 [](const unit_snapshot_t* t) { return t->unit->has_passive_effect(114); });
    if (bad)
        side(make_bad_condition(s.order.get(), s.user_snapshot.get(), s.use, &builtin_action_record(60),
                                s.lead_record));
    if (s.user->has_passive_effect(120))
        side(make_hug_condition(s.order.get(), s.user_snapshot.get(), s.use, &builtin_action_record(64),
                                s.lead_record));
    // Added only for an attack by a player-type unit that does not come from an item, since
    // lead_record is set for item uses.
    if (has_attack && (s.user->party_flags() & unit::kTypePlayer) != 0 && s.lead_record == nullptr)
        side(create_action(s.order.get(), s.user_snapshot.get(), s.use, &builtin_action_record(74),
                           s.lead_record));
    for (const auto& action : s.actions) {
        // The actions get pointers to the state's own containers, so they see later reordering and
        // additions, but they must not be used after the state is gone.
        action->target_list = &s.targets;
        action->snapshot_owner = &s.snapshots;
    }
}

void before_pass(skill_use_state_t& s) {
    act::action_t& order = *s.order;
    // After this pass use_state is 0 without a global action, 1 when there were global ones but
    // none returned true, and 2 when at least one did. What a non-global action returns is
    // ignored.
    order.use_state = 0;
    for (const auto& action : s.actions) {
        auto* before = dynamic_cast<has_global_before_compute_t*>(action.get());
        if (before == nullptr) continue;
        if (before->is_global()) {
            // The test for 0 keeps a later global action from lowering a 2 already reached.
            if (order.use_state == 0) order.use_state = 1;
            if (before->before_compute(s.targets)) order.use_state = 2;
        } else {
            before->before_compute(s.targets);
        }
    }
}

// Steps 17 to 26 for one target.
void target_pass(skill_use_state_t& s, unit_snapshot_t& t, bool user_in_smoke,
                 const std::vector<int32_t>& required, const std::vector<int32_t>& any_of, int32_t& result) {
    // The entry for this target is appended before anything is tested, so a target that was missed
    // or out of sight still appears in the order. Later steps rely on finding it there.
    act::action_t& order = *s.order;
    skill_use_steps_t& steps = skill_use_steps();
    unit::unit_t& target = *t.unit;

    // 17: the hit step.
    t.out_of_sight = user_in_smoke ? (target.area() != s.user->area() ? 1 : 0) : (target_in_smoke(t) ? 1 : 0);
    act::subject_t& subject = append_subject(order.subjects, target);
    const auto holds = [&](int32_t id) { return target.has_passive(id); };
    if (s.use->source_record != nullptr && s.use->source_tested == 0) {
        // A use with a source record that has not been tested skips the hit test and is marked
        // unaffected. The next branch also gives level 1 but leaves that mark alone.
        subject.unaffected = 1;
        subject.hit_level = 1;
    } else if (t.out_of_sight != 0 || !std::all_of(required.begin(), required.end(), holds) ||
               (!any_of.empty() && std::none_of(any_of.begin(), any_of.end(), holds))) {
        subject.hit_level = 1;
    } else {
        // One target reaching the hit test is enough to turn the mode from 1 to 2 for the whole
        // use; after_compute receives it.
        s.hit_mode = 2;
        subject.hit_level = hit_test(s, t);
        // Raises use_state only from 0. If a global action has already set it to 1, a hit does not
        // change it here.
        if (order.use_state == 0 && subject.hit_level >= 2) order.use_state = 2;
    }

    // 18: the avoidance lines.
    if (t.deflected != 0)
        add_show_log(order, unit_line(kTextDeflected, target), 3);
    else if (t.evaded != 0)
        add_show_log(order, unit_line(kTextEvaded, target), 3);

    // 19: the compute step.
    bool applied = false;
    // Runs for missed targets too: the action gets the subject entry with its hit level and
    // reports whether it affected the target.
    for (const auto& action : s.actions) {
        if (!matches(action->record, target)) continue;
        applied = true;
        const bool affected = action->call(subject, t, s.targets);
        // The facing of -1 means not turned yet, so the first affecting action that asks for it
        // decides and later ones leave the direction alone. The user never turns toward itself.
        if (affected && subject.facing == -1 && &target != s.user.get() &&
            (action->record->raw[kFacingByte] & kFacingBit) != 0) {
            target.set_dir(facing_toward_user(target, *s.user));
            subject.facing = target.dir();
        }
    }

    // 20: after the compute.
    if (subject.hit_level >= 3) order.use_state = 3;
    // Once set, the 2 stays for the remaining targets and becomes the return value, unless the use
    // turns out not to be executed.
    if (s.user_snapshot->extra_step != 0) result = 2;
    // The no-effect line is written only for item uses, which are the ones with a lead_record, and
    // only below hit level 2.
    if (bit(s.display, 0x52, 1) && subject.hit_level < 2 && s.lead_record != nullptr) {
        if (auto message = plain_text(kTextNoEffect)) {
            unit::append_unit_name(*message, target);
            fill_name(*message, s.display->skill_id());
            add_show_log(order, narrow_text(*message), 4);
        }
    }
    if (applied && bit(s.display, 0x53, 2) && s.user_is_player)
        if (auto* player = dynamic_cast<unit::player_unit_t*>(s.user.get()))
            player->identified_units.insert(target.id);
    // When the records of all actions carry this bit, the target is put back to level 1 and
    // unaffected, whatever the hit test and the compute step set before.
    if (s.use->source_record != nullptr && t.keep_for_source == 0 &&
        std::all_of(s.actions.begin(), s.actions.end(),
                    [](const auto& a) { return bit(a->record, 0x54, 2); })) {
        order.use_state = 1;
        subject.hit_level = 1;
        subject.unaffected = 1;
    }

    // 21, 22: reactions, the alarm and the cells of a hidden user.
    if (!s.use->carries_item() && s.use->source_record == nullptr &&
        ((s.user->party_flags() == 0) != (target.party_flags() == 0)))
        steps.react(s, t);
    if (bit(s.skill, 0x54, 1)) steps.alarm(s, t);
    if (!s.hidden_user_cells.empty() && dynamic_cast<unit::npc_unit_t*>(&target) != nullptr)
        steps.remember_cells(s, t);

    // 23: a seen deflection uses up a charge.
    if (t.deflection_seen != 0) {
        // The count may go down without anything being shown. Orders follow only when the passive
        // is gone, using the ids from before the change to tell what was lost.
        const unit::passive_change_t change = target.count_down_passive_0x24000015();
        if (change.changed && !target.has_passive(kDeflectionCharge)) {
            apply_unit_outcome_to_orders(order, target, change.ids_before, target.passive_id_list(), {});
            // Set before the icon step below, so the lost passive shows in this same pass.
            t.condition_changed = 1;
        }
    }

    // 24: replacement requests, then the condition icons.
    if (t.transform_request) steps.play_transform(s, t);
    if (t.split_request) steps.play_split(s, t);
    if (t.release_request) steps.play_release(s, t);
    if (t.condition_changed != 0) {
        t.condition_changed = 0;
        emit_actor_condition(order, target, 0);
    }
    // Checked after each target, so a change to the user is shown next to the target that brought
    // it about.
    if (s.user_snapshot->condition_changed != 0) {
        s.user_snapshot->condition_changed = 0;
        emit_actor_condition(order, *s.user, 0);
    }

    // 25, 26: the user's defeater, defeats and captures.
    if (order.user_dead_value != 0 && !s.user_defeater) s.user_defeater = t.unit;
    // A capture is considered only when no defeat was reported for the target, so one target is
    // not handled as both.
    if (!steps.report_defeat(s, subject, s.user.get(), t) && subject.capture > 0) {
        // Only noted here; the remaining hostiles are cleared in end_of_passes, after all targets
        // have had their turn.
        if ((target.hostile_flags() & 0x02) != 0) s.rank_unit_removed = true;
        // The unit leaves the system but can still be used below, because the list of focus units
        // in execute_skill owns it until the use ends.
        s.system->units.erase(target.id);
        if (dynamic_cast<unit::enemy_unit_t*>(&target) != nullptr) {
            steps.capture_rewards(s, t, subject.capture);
        } else if (auto* valet = dynamic_cast<unit::valet_unit_t*>(&target)) {
            data::set_avalet(valet->valet_id, false);
        }
    }
}

void after_pass(skill_use_state_t& s) {
    skill_use_steps_t& steps = skill_use_steps();
    for (const auto& action : s.actions) {
        // Actions without an after step are passed over, and the defeat reports run after each
        // action that has one.
        auto* after = dynamic_cast<has_global_after_compute_t*>(action.get());
        if (after == nullptr) continue;
        after->after_compute(s.targets, s.hit_mode);
        // By index: a report may reach units the list does not hold yet.
        for (size_t i = 0; i < s.targets.size(); ++i) {
            unit_snapshot_t* t = s.targets[i];
            if (act::subject_t* subject = find_subject_from_end(*s.order, t->unit->id))
                steps.report_after_pass_defeats(s, *subject, *t);
        }
    }
}

void end_of_passes(skill_use_state_t& s, int32_t* wear_out) {
    act::action_t& order = *s.order;
    skill_use_steps_t& steps = skill_use_steps();
    // Catches changes to the user made by the after pass, which the per-target check could not
    // see.
    if (s.user_snapshot->condition_changed != 0) {
        s.user_snapshot->condition_changed = 0;
        emit_actor_condition(order, *s.user, 0);
    }
    steps.report_user_defeat(s);
    if (order.user_dead_reason == 2 && s.user_snapshot->defeated_by) {
        // The user's defeater is copied into the order only if it has a subject entry; otherwise
        // the held record stays as it was.
        if (const act::subject_t* by = find_subject_from_end(order, s.user_snapshot->defeated_by->id)) {
            order.user.held = copy_pre_unit(*by);
        }
    }
    if (s.use->callback) s.use->callback(order.suborders);
    // The wear check needs both the order's request and a place for its answer, so a caller
    // passing null gets no check at all.
    if (order.wear_check != 0 && wear_out != nullptr) *wear_out = steps.wear_check(s);
    if (s.rank_unit_removed) steps.clear_hostiles(s);
    // Taken out of the snapshot here; execute_skill hands the list to its caller if one was asked
    // for.
    s.result_list = std::move(s.user_snapshot->result_list);
}

}  // namespace

// ---- the steps the base plays ----

namespace {

// The subject entry of the target (the latest one of its unit).
template <class Play>
void play_for_target(skill_use_state_t& s, unit_snapshot_t& t, Play play) {
    // A unit without an entry in the order gets nothing played.
    if (act::subject_t* subject = find_subject_from_end(*s.order, t.unit->id)) play(*s.order, *subject, t);
}

}  // namespace

void skill_use_steps_t::play_transform(skill_use_state_t& s, unit_snapshot_t& target) {
    play_for_target(s, target, play_transform_request);
}
void skill_use_steps_t::play_split(skill_use_state_t& s, unit_snapshot_t& target) {
    play_for_target(s, target, play_split_request);
}
void skill_use_steps_t::play_release(skill_use_state_t& s, unit_snapshot_t& target) {
    play_for_target(s, target, play_release_request);
}

void skill_use_steps_t::capture_rewards(skill_use_state_t& s, unit_snapshot_t& target, int32_t code) {
    // The namespace must be spelled out: the bare name would find this member itself.
    logic::capture_rewards(*s.order, *s.user, *target.unit, code);
}

void skill_use_steps_t::clear_hostiles(skill_use_state_t& s) {
    // Each cleared unit is passed through report_vanished, which keeps a unit from being reported
    // twice.
    clear_hostiles_into_order(
        *s.order, [&](unit::unit_t& unit) { report_vanished(s, unit); }, *s.user);
}

void skill_use_steps_t::report_vanished(skill_use_state_t& s, unit::unit_t& unit) {
    // The insert doubles as the test: a second report of the same id finds it present and stops
    // before the erase and the enemy reward call.
    if (!s.reported_units.insert(unit.id).second) return;
    if (s.system != nullptr) s.system->units.erase(unit.id);
    if (dynamic_cast<unit::enemy_unit_t*>(&unit) != nullptr)
        defeat_rewards_to_action(*s.order, s.user.get(), unit, s.display, kCauseNoRewards, 0);
}

skill_use_steps_t& skill_use_steps() {
    // The reference dies when a new object is installed. The passes keep it while they run, so
    // steps must not be swapped during a use.
    return *steps_slot();
}

void install_skill_use_steps(std::unique_ptr<skill_use_steps_t> steps) {
    steps_slot() = steps ? std::move(steps) : std::make_unique<skill_use_steps_t>();
}

// Stands in for a data record where an action is added by rule and not by the skill. The records
// are built on the first call and live as long as the program, so actions may keep pointers to
// them.
const info::skillinf_t& builtin_action_record(int32_t type) {
    static const auto make = [](int32_t t) {
        info::skillinf_t r{};
        r.write_i32(0x1C, t);
        r.raw[0x54] |= 0x20;
        r.write_i32(0x20, 0);
        for (size_t at : {0x24, 0x28, 0x2C, 0x30}) r.write_i32(at, std::numeric_limits<int32_t>::min());
        // NaN equals nothing, itself included, so a comparison with == can never find these fields
        // holding a given value.
        for (size_t at : {0x34, 0x38, 0x3C, 0x40}) r.write_f32(at, std::numeric_limits<float>::quiet_NaN());
        return r;
    };
    static const info::skillinf_t inflict = make(28), bad = make(60), hug = make(64), capture = make(74);
    switch (type) {
        case 28:
            return inflict;
        case 60:
            return bad;
        case 64:
            return hug;
        // Any type not listed above, not just 74, ends up with this record.
        default:
            return capture;
    }
}

// Returns 0 when there is no skill record or nothing was executed, otherwise 1, or 2 if the user's
// snapshot asked for an extra step. The user must already be owned by a shared pointer, since
// shared_from_this is called on it.
int32_t execute_skill(act::order_list_t& orders, std::shared_ptr<act::action_t>* order_out,
                      unit::unit_t& user, uint8_t turned, skill_use_t& use,
                      const skill_use_flags_t* use_flags, int32_t commit, int32_t user_mark,
                      int32_t* wear_out, uint8_t order_flags, result_list_t* result_out,
                      std::shared_ptr<unit::unit_t> fixed_target, std::shared_ptr<warping_t> warp,
                      int32_t required_mode, int32_t any_of_mode) {
    skill_use_steps_t& steps = skill_use_steps();
    skill_use_state_t s;
    // 1, 2: who uses what.
    s.user = std::static_pointer_cast<unit::unit_t>(user.shared_from_this());
    s.system = user.system;
    const auto active = s.system != nullptr ? s.system->get_active_player() : nullptr;
    s.user_is_player = active.get() == &user;
    s.user_is_companion = !s.user_is_player && (user.party_flags() & unit::kTypeValet) != 0;
    s.use = &use;
    s.skill = use.skill_record;
    if (s.skill == nullptr) return 0;
    // Missing records fall back one step at a time: the effect record to the display record, and
    // that to the skill. With only a skill given, all three are the same.
    s.display = use.display_record != nullptr ? use.display_record : s.skill;
    s.effect = use.effect_record != nullptr ? use.effect_record : s.display;
    s.lead_record = type_of(s.skill) == kItemUseType ? s.skill : nullptr;
    s.warp = warp;
    s.order_flags = order_flags;
    std::weak_ptr<unit::unit_t> aimed = use.aimed_unit;
    // Kept from before any action runs, so the end of the use can tell whether the user was moved.
    s.user_rect = user.area();
    const skill_use_flags_t flags = use_flags != nullptr ? *use_flags : skill_use_flags_t::init(user, use);

    // 3: confusion turns the user to one of the seven other directions.
    if (flags.bytes[1] != 0) {
        // Seven values are drawn for eight directions, and the current one is swapped for 7.
        // Facing 3, a draw of 3 becomes 7 and the rest stand; facing 7, the draws 0 to 6 already
        // leave it out.
        int32_t d = Xorshift::uniform_int<int32_t>(logic_engine(run_engine::direction), 0, 6);
        if (d == user.dir()) d = 7;
        user.set_dir(d);
        turned = 1;
        s.confused = true;
        // The chosen aim no longer counts once the user has been turned, so the resolver gets no
        // aimed unit.
        aimed.reset();
    }

    // 4: the order.
    act::user_t user_record;
    // The turned byte pauses the action after the turn; the mark shows the conditions.
    fill_act_user(user_record, user, turned != 0, user_mark == 1);
    user_record.turned = turned;
    user_record.mark = user_mark == 1 ? 1 : 0;
    if (user.hug)
        if (const auto carried = user.hug->held())
            user_record.carry = std::make_shared<act::carry_record_t>(act::carry_record_t{carried->id, 1});
    s.order = std::make_shared<act::action_t>(std::move(user_record), use.source_record != nullptr, warp,
                                              order_flags, s.display, use.override_record);
    act::action_t& order = *s.order;
    fill_action_record(order, use.override_record != nullptr ? use.override_record : s.display);
    // The caller shares the order from here on and sees what is added later. It is set even if the
    // use ends up not executed and the order never reaches the list.
    if (order_out != nullptr) *order_out = s.order;

    // 5: the presentation skill.
    order.effect_skill_id = s.effect->read_i32(8);
    if (order.effect_skill_id == kOwnPresentation) order.effect_skill_id = s.effect->skill_id();
    const int32_t c_id = s.effect->skill_id();
    // Comes after the id has been settled, so a matching passive overrides it. The first match
    // ends the walk.
    user.for_each_passive_effect(112, [&](const info::passiveinf_t& p) {
        if (p.read_i32(16) != c_id) return false;
        order.effect_skill_id = p.read_i32(20);
        return true;
    });
    // The presentation id is the motion the screen plays for the use.
    order.motion_id = order.effect_skill_id;

    // 6, 7: smoke and the use line.
    const bool user_in_smoke = s.system != nullptr && in_smoke(*s.system, user.area());
    if ((order_flags & 0x01) != 0) write_use_line(s);

    // 8: targets.
    target_request_t ask;
    ask.user = &user;
    ask.use = &use;
    ask.skill = s.skill;
    ask.commit = commit;
    ask.confused = s.confused;
    ask.has_warp = warp != nullptr;
    ask.fixed_target = std::move(fixed_target);
    ask.user_in_smoke = user_in_smoke;
    ask.unnamed_use = s.unnamed_use;
    ask.flag_byte0 = flags.bytes[0];
    ask.aimed = aimed;
    skill_targets_t found = resolve_skill_targets(ask, order);
    s.committed = found.committed;
    int32_t result = 1;

    // A committed use goes on without any target: its actions are built and the before and after
    // passes run on an empty list.
    if (!found.focus_units.empty() || s.committed) {
        // 9: a floor object waiting to be discarded goes with this order.
        if (s.system != nullptr && s.system->pending_discard) {
            // The waiting object is taken only by a use that gets this far; otherwise it stays
            // pending for a later one.
            add_discard_object(order, bit(s.skill, 0x54, 7) ? 3 : 2, std::move(s.system->pending_discard));
            s.system->pending_discard.reset();
        }

        // 10: the target list, nearest first.
        std::vector<std::shared_ptr<unit::unit_t>>& focus = found.focus_units;
        // Ties keep the resolver's order. With squared distances A 4, B 1, C 4 the result is B, A,
        // C; the reversal below makes it C, A, B, turning the ties round too.
        std::stable_sort(focus.begin(), focus.end(), [&](const auto& a, const auto& b) {
            return centre_distance_sq(a->area(), user.area()) < centre_distance_sq(b->area(), user.area());
        });
        if (bit(s.display, 0x53, 4)) std::reverse(focus.begin(), focus.end());
        s.snapshots.reserve(focus.size());
        for (const auto& u : focus) {
            // Snapshots are allocated one by one, so the plain pointers in the target list stay
            // valid even if this vector grows.
            s.snapshots.push_back(std::make_unique<unit_snapshot_t>(u));
            s.targets.push_back(s.snapshots.back().get());
        }
        // A user who is also a target has two snapshots, so a flag set on one is not seen on the
        // other.
        s.user_snapshot = std::make_unique<unit_snapshot_t>(s.user);

        // 11 to 14: the actions, and the companions first for an attack that asks so.
        build_actions(s);
        // Must come before the passes, which walk the list in this order. The stable partition
        // keeps the distance order within the companions and within the others.
        if (std::any_of(s.actions.begin(), s.actions.end(), [](const auto& a) {
                return type_of(a->record) == kAttackType && bit(a->record, 0x21, 4);
            }))
            std::stable_partition(s.targets.begin(), s.targets.end(), [](const unit_snapshot_t* t) {
                return (t->unit->party_flags() & unit::kTypeValet) != 0;
            });

        // 15: the before pass.
        before_pass(s);

        // 16: the per-target pass.
        s.hit_mode = 1;
        // Collected once before the first target, so moves during the pass do not change which
        // cells are remembered.
        s.hidden_user_cells = hidden_user_cells(s);
        const std::vector<int32_t> required = passive_filter(user, 116, required_mode, s.display->skill_id());
        const std::vector<int32_t> any_of = passive_filter(user, 130, any_of_mode, s.display->skill_id());
        for (unit_snapshot_t* t : s.targets) target_pass(s, *t, user_in_smoke, required, any_of, result);

        // 27, 28: the after pass and the end of the passes.
        after_pass(s);
        end_of_passes(s, wear_out);
        // A move the actions left pending is handed back through the use record for the caller to
        // carry out.
        if (s.user_snapshot->pending_move) use.pending_move = std::move(s.user_snapshot->pending_move);
    }

    // 29: follow-ups.
    s.executed = s.committed || !order.subjects.empty();
    if (s.user_is_player && s.executed) steps.player_followups(s);
    // Called whether or not the use was executed, unlike the costs and the item below.
    steps.item_line_and_throw(s);
    if (s.executed) {
        steps.charge_costs(s);
        steps.consume_item(s);
    } else {
        result = 0;
    }

    // 30: the order goes to the list.
    if (s.executed && bit(s.display, 0x4C, 1))
        for (act::subject_t& subject : order.subjects)
            if (subject.hit_level < 2) subject.unaffected = 1;
    // Also runs for a use that was not executed, as long as a warp was passed in.
    if (warp) steps.warp_bookkeeping(s);
    if (s.executed) {
        // Appended before the services below are called, so the orders they append come after the
        // use itself.
        orders.push_back(s.order);
        if (s.result_list && result_out != nullptr) *result_out = std::move(s.result_list);
        if ((user.party_flags() & (unit::kTypePlayer | unit::kTypeValet)) != 0) {
            if (user.area() != s.user_rect && logic_services().report_moved_user)
                logic_services().report_moved_user(orders, user, s.user_rect);
        } else if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&user)) {
            if (logic_services().update_hidden) logic_services().update_hidden(orders, *npc);
            const std::shared_ptr<ai_t> ai = user.get_ai();
            if (ai && ai->noticed && s.skill != nullptr) ai->noticed_ids.insert(s.skill->read_i32(0));
        }
    }
    return result;
}

int32_t execute_skill_use(act::order_list_t& orders, unit::unit_t& user, skill_use_t& use,
                          const skill_use_flags_t* use_flags, result_list_t* result_out, uint8_t turned) {
    // Raised before anything else, so all the work of this use runs under the new serial.
    ++logic_serial;
    const stratum::cell_t cell = user.area().begin;
    std::vector<unit_position_t> before;
    // Positions must be taken before the skill runs, as the collecting service afterwards compares
    // against them.
    if (user.system != nullptr && logic_services().unit_positions)
        before = logic_services().unit_positions(*user.system);
    std::shared_ptr<act::action_t> order;
    // Commits, asks for the use line through bit 0x01 of the order flags, and passes no place for
    // a wear result, so no wear check is made.
    const int32_t r = execute_skill(orders, &order, user, turned, use, use_flags, 1, 0, nullptr, 0x03,
                                    result_out, nullptr, nullptr, 0, 0);
    if (user.system != nullptr && logic_services().collect_moved_units)
        logic_services().collect_moved_units(*user.system, before);
    // A moved user gives -1 whatever the skill returned. Otherwise 2 and 1 both come back as 1,
    // and 0 means nothing was executed.
    if (user.area().begin != cell) return -1;
    return r != 0 ? 1 : 0;
}

}  // namespace quenlow::battle::logic
