// The motion parts that carry the core of an attack: the step, the hit reactions,
// sounds and voices, hit marks, single effects and travelling effects.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include "battle/act/emit_context.h"
#include "battle/act/motion_parts.h"
#include "battle/ai/range_table.h"
#include "battle/base/race_reactions.h"
#include "battle/stratum/grid.h"
#include "engine/driver.h"

namespace quenlow::battle::act {

namespace {

constexpr int32_t kStateDamage = 8;      // the reaction's "DAMAGE"
constexpr int32_t kStateDamageHeld = 4;  // the dying unit's "DAMAGE", kept with its actor

// Zero gives 0 rather than 1, so a step of no length stays at no length when step_command scales
// it.
float sign_of(float v) {
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

// The step command of one unit: out along the direction or toward a point, hold for
// `hold`, back.
Interface::node_ptr step_command(const step_t& step, const Interface::interface_t& facade,
                                 const pre_unit_t& unit, int32_t direction, int32_t user_direction,
                                 std::shared_ptr<Interface::warp_t> warp,
                                 const std::optional<stratum::float2_t>& point, double hold) {
    // Jump heights grow with the square root of the unit's size: a unit of size 4 rises twice as
    // high as one of size 1.
    float h1 = step.go_height;
    float h2 = step.back_height;
    const int32_t s = unit_size(unit);
    if (s > 1) {
        const float root = std::sqrt(static_cast<float>(s));
        h1 *= root;
        // A unit of size 1 with one of these kind bits jumps as high as a unit of size 2, about
        // 1.41 times the base height.
        h2 *= root;
    } else if ((unit.kind_flags & (0x4u | 0x8u | 0x400u)) != 0) {
        const float root = std::sqrt(2.0f);
        h1 *= root;
        h2 *= root;
    }
    // With a point given, distance is a fraction of the way there: from a centre at x 2 toward a
    // point at x 6, a distance of 0.5 ends at x 4. Without a point it is a length along the
    // direction.
    if (point) {
        const stratum::float2_t c = stratum::grid_area_center(unit.area_after);
        const stratum::float2_t q{c.x + (point->x - c.x) * step.distance,
                                  c.z + (point->z - c.z) * step.distance};
        return facade.step_toward(unit.id, unit.area_after, direction, h1, step.go_time, hold, step.back_time,
                                  std::move(warp), q, h2);
    }
    float length = step.distance;
    if (s > 1) {
        // Size adds to the length and the sign is kept: at size 2 a distance of 1 becomes 1.5 and
        // -1 becomes -1.5, and at size 3 a distance of 1 becomes 2.5.
        length = sign_of(length) * (std::fabs(length) + static_cast<float>(s) - 1.5f);
        // A diagonal step of a big unit reaches a little further.
        if ((user_direction & 1) != 0) length = sign_of(length) * std::fabs(length) * std::cbrt(2.0f);
    }
    return facade.step(unit.id, unit.area_after, direction, h1, step.go_time, hold, step.back_time,
                       std::move(warp), length, h2);
}

// The centre of a rectangle as a point in cell units.
stratum::float2_t centre(const stratum::both_edge_t& area) {
    return stratum::grid_area_center(area);
}

}  // namespace

// ---- step_t ----

void step_t::schedule(emit_context_t&, action_t&, double, timing_t& timing) const {
    // Only marks that a step takes place. Its length is worked out in emit, when the timing has
    // been filled in by the other parts.
    timing.stepped = true;
}

void step_t::emit(const part_heads_t& heads, emit_context_t& context, const action_t& action,
                  double time, const timing_t& timing, bool has_second_motion) const {
    if (has_second_motion) return;
    const Interface::interface_t& facade = *context.facade;
    // The anchor picks the moment at which the way back begins. With time 1.0, point3 1.2,
    // hit_span 0.5, an offset of 0.1 and point7 2.0, anchor 1 gives an end of 1.8 and a hold of
    // 0.8.
    double end = 0.0;
    switch (end_anchor) {
        case 1:
            end = timing.point3 + timing.hit_span;
            break;
        case 2:
            end = timing.point4;
            break;
        case 3:
            end = timing.point5;
            break;
        default:
            end = timing.point7;
            break;
    }
    // The end never passes point7, and an end before the part's own time gives a hold of 0 instead
    // of a negative wait.
    end = std::min(end + end_offset, timing.point7);
    const double hold = std::max(end - time, 0.0);
    const user_t& user = action.user;
    // The action's warp record goes with the user's step alone; targets step with a null warp.
    if (user_steps)
        heads.user
            ->push(step_command(*this, facade, user, user.direction, user.direction, action.warp_record, {}, hold))
            ->push(facade.wait_time(0.1));
    if (!other_targets_step && !hit_targets_step) return;
    // Targets step the opposite way: direction 1 becomes 5 and 6 becomes 2. A direction outside 0
    // to 7 becomes -1.
    const int32_t direction = user.direction >= 0 && user.direction <= 7 ? (user.direction + 4) % 8 : -1;
    std::optional<stratum::float2_t> point;
    if (converge) point = centre(user.area_after);
    for (const subject_t& target : action.subjects) {
        // Held targets and the remaining subjects are switched by separate flags, so a part can
        // move either group or both.
        if (!(is_held(target) ? hit_targets_step : other_targets_step)) continue;
        std::optional<stratum::float2_t> aim;
        // An aim is set only when target and user differ in size; a target of the same size takes
        // the plain directional step even when converging. Half the size difference is taken off
        // both axes: a size 3 target against a size 1 user aims 1 cell lower in x and z.
        if (point && unit_size(target) != unit_size(user)) {
            const float shift = static_cast<float>(unit_size(target) - unit_size(user)) * 0.5f;
            aim = stratum::float2_t{point->x - shift, point->z - shift};
        }
        heads.user->push(step_command(*this, facade, target, direction, user.direction, nullptr, aim, hold));
    }
}

// ---- damage_t ----

namespace {

// What one damage part shares among all its reacting units. It holds references to the arguments
// of damage_t::emit, so it must not outlive that call. The two tokens are handed to the units'
// commands here, and emit pushes the discards that end them.
struct reaction_run_t {
    const damage_t& part;
    const Interface::interface_t& facade;
    const action_t& action;
    const timing_t& timing;
    double time;
    double hold;
    std::shared_ptr<int> reaction_token;
    std::shared_ptr<int> reveal_token;  // made on the first reveal

    void react(const pre_unit_t& unit, int32_t push_direction, bool dying, bool hit,
               const Interface::node_ptr& head) {
        // Bit 2 of the reaction turns the unit, bit 1 plays the damage animation. A push direction
        // of -1 means there is nothing to turn toward.
        if ((part.reaction & 2) != 0 && push_direction != -1)
            head->push(facade.set_direction(unit.id, push_direction, false, 0));
        if ((part.reaction & 1) != 0 && (hit || dying)) {
            const auto& find = race_reaction_services().find;
            // Both an uninstalled lookup and a race without an entry give null and lead to the
            // ordinary reactions below.
            const race_reaction_t* own = find ? find(unit.race) : nullptr;
            if (own != nullptr && own->flag != 0) {
                head->push(facade.play_anime_state(unit.id, kStateDamage, own->time));
            } else if (unit.id == action.user.id) {
                // The user's own reaction is stopped explicitly after the hold, whereas other
                // units are tied to the shared token and end with its discard.
                head->push(facade.play_anime_state(unit.id, kStateDamage, hold))
                    ->push(facade.wait_time(hold))
                    ->push(facade.stop_anime(unit.id));
            } else {
                head->push(facade.play_anime_state_tracked(unit.id, kStateDamage, reaction_token, nullptr));
            }
            if (dying) {
                // The dying unit keeps its reaction for as long as its actor lives.
                auto kept = std::make_shared<int>(0);
                head->push(facade.play_anime_state_tracked(unit.id, kStateDamageHeld, kept, nullptr))
                    ->push(facade.keep_with_actor(unit.id, kept));
            }
        }
        // Independent of the reaction bits, so a part with reaction 0 still reveals hidden units.
        if (unit.hidden) {
            if (!reveal_token) reveal_token = std::make_shared<int>(0);
            // From 0.25 s before the hit, never before the part itself.
            head->push(facade.wait_time(std::max(timing.point3 - time - 0.25, 0.0)))
                ->push(facade.make_show_actor_command(unit.id, {reveal_token, true, false, 0}));
        }
    }
};

}  // namespace

void damage_t::emit(const part_heads_t& heads, emit_context_t& context, const action_t& action,
                    double time, const timing_t& timing, bool) const {
    std::vector<const subject_t*> list;
    // Reaction 0 visits every subject, since its only job is to reveal hidden ones; otherwise only
    // the held targets react.
    if (reaction == 0) {
        for (const auto& target : action.subjects) list.push_back(&target);
    } else {
        list = action.held_targets();
    }
    if (list.empty()) return;
    const Interface::interface_t& facade = *context.facade;
    // A reaction lasts at least 0.5, so a part at 1.5 with point5 at 1.8 holds 0.5 and not 0.3.
    const double hold = std::max(timing.point5 - time, 0.5);
    reaction_run_t run{*this, facade, action, timing, time, hold, std::make_shared<int>(0), nullptr};
    double latest = hold;
    for (const subject_t* target : list) {
        if (reaction == 0) {
            // With no reaction bits set these arguments have no effect, and the call can only
            // reveal the unit.
            run.react(*target, -1, false, false, heads.main);
            continue;
        }
        const auto falls = [](const std::unique_ptr<crash_record_t>& crash) {
            return crash && crash->fell == 1;
        };
        // A target that pushed nobody needs no walk along a chain. It counts as hit unless
        // aux_flag2 is set and it has no crash record.
        if (!target->next) {
            run.react(*target, target->push_direction, target->fell == 1 || falls(target->crash),
                      !target->aux_flag2 || target->crash != nullptr, heads.main);
            continue;
        }
        // The falling ids are collected over the whole chain before anyone reacts, because a crash
        // record names its unit by id and one further along may fell a unit that comes earlier.
        std::set<int32_t> falling;
        if (target->fell == 1) falling.insert(target->id);
        if (falls(target->crash)) falling.insert(target->crash->id);
        for_each_pushed(*target, [&](const pileup_t& pushed) {
            // A pushed unit inherits a crash record from each of two bases, so the names must be
            // qualified and both have to be checked.
            if (falls(pushed.pre_subject_t::crash)) falling.insert(pushed.pre_subject_t::crash->id);
            if (falls(pushed.crash_timing_t::crash)) falling.insert(pushed.crash_timing_t::crash->id);
        });
        run.react(*target, target->push_direction, falling.count(target->id) != 0, true, heads.main);
        for_each_pushed(*target, [&](const pileup_t& pushed) {
            // The shared token must last until the last crash has played out: a hold of 0.8 and a
            // crash at 0.4 extend it to 1.2.
            latest = std::max(latest, pushed.crash_time + hold);
            // A pushed unit reacts a fifteenth of a second after its crash, so a crash at 0.4
            // starts the reaction at about 0.467.
            const auto wait = heads.main->push(facade.wait_time(pushed.crash_time + 1.0 / 15.0));
            run.react(pushed, pushed.push_direction, falling.count(pushed.id) != 0, true, wait);
        });
    }
    if (run.reveal_token) {
        // The reveal ends at least 0.075 before the hold does. With point5 1.5, point6 2.0 and a
        // hold of 1.0, the candidate 1.75 is cut to 0.925.
        const double w = std::max(0.0, std::min(std::max(timing.point6 - 0.25, timing.point5), hold - 0.075));
        heads.main->push(facade.wait_time(w))->push(facade.discard(std::move(run.reveal_token)));
    }
    // Releases every tracked reaction together after the longest one. The token is moved, so the
    // run keeps no reference of its own that would hold it past the discard.
    heads.main->push(facade.wait_time(latest))->push(facade.discard(std::move(run.reaction_token)));
}

// ---- se_t, voice_t ----

void se_t::emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double,
                const timing_t&, bool) const {
    const Interface::interface_t& facade = *context.facade;
    // One sound is played however many targets there are. With per_target set, a single held
    // target of hit level 3 or more, or with aux_byte set, swaps the part's sound for a strong one
    // at full volume, chosen by the user's kind.
    bool strong = false;
    if (per_target)
        for (const subject_t* target : action.held_targets())
            if (target->hit_level >= 3 || target->aux_byte) strong = true;
    if (strong)
        heads.main->push(
            facade.play_se_cstr((action.user.kind_flags & 0xFFu) != 0 ? "sb022" : "ef073", 1.0f));
    else
        heads.main->push(facade.play_se(name, volume));
}

void voice_t::emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double,
                   const timing_t&, bool) const {
    // A speaker of 0 stands for the user's race. The voice is dropped when the user, or the first
    // subject of that race, blocks events; a race found on neither side still speaks.
    const int32_t race = speaker != 0 ? speaker : action.user.race;
    if (race == action.user.race) {
        if (action.user.blocks_events) return;
    } else {
        const auto it = std::find_if(action.subjects.begin(), action.subjects.end(),
                                     [race](const subject_t& t) { return t.race == race; });
        if (it != action.subjects.end() && it->blocks_events) return;
    }
    heads.main->push(context.facade->make_voice_command(race, voice_id, {}));
}

// ---- hitmark_t, singly_t ----

void hitmark_t::emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double,
                     const timing_t&, bool) const {
    if (mark_id == 0) return;
    const Interface::interface_t& facade = *context.facade;
    const bool marks_user = at_user || action.react_at_user;
    const auto held = action.held_targets();
    const user_t& user = action.user;
    // A single target marked in its own place gets a command of its own, over the area it had
    // before the action; the grouped commands below use the area after it.
    if (held.size() == 1 && !marks_user) {
        const subject_t& target = *held.front();
        int32_t mark = mark_id;
        // Mark 52 is refined by the hit: aux_byte gives 51, otherwise a level below 3 keeps 52 and
        // a level of 3 or more gives 50. Other marks are used as they are.
        if (mark_id == 52) mark = target.aux_byte ? 51 : (target.hit_level < 3 ? 52 : 50);
        heads.main->push(facade.play_singly(mark, user.area_before, target.id, target.area_before));
        return;
    }
    // When the mark belongs at the user, each entry keeps its target's id but takes the user's
    // area.
    const auto entry = [&](const subject_t& t) {
        return Interface::singly_entry{t.id, marks_user ? user.area_after : t.area_after};
    };
    if (mark_id != 52) {
        std::vector<Interface::singly_entry> entries;
        for (const subject_t* t : held) entries.push_back(entry(*t));
        heads.main->push(facade.make_singly_command(mark_id, user.area_before, std::move(entries)));
        return;
    }
    // Groups split mark 52 by level alone, without the 51 case: levels 1, 3 and 2 give one command
    // of mark 52 with two entries and one of mark 50 with one. An empty group pushes nothing.
    std::vector<Interface::singly_entry> weak_hits, strong_hits;
    for (const subject_t* t : held) (t->hit_level < 3 ? weak_hits : strong_hits).push_back(entry(*t));
    if (!weak_hits.empty())
        heads.main->push(facade.make_singly_command(52, user.area_before, std::move(weak_hits)));
    if (!strong_hits.empty())
        heads.main->push(facade.make_singly_command(50, user.area_before, std::move(strong_hits)));
}

void singly_t::emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double,
                    const timing_t&, bool) const {
    if (singly_id == 0) return;
    const user_t& user = action.user;
    // Shown at the user's own area from before the action, whatever the targets are.
    heads.main->push(context.facade->play_singly(singly_id, user.area_before, user.id, user.area_before));
}

// ---- effect_t ----

namespace {

const stratum::both_edge_t& effect_source_area(const effect_t& part, const action_t& action) {
    return part.from_origin ? action.user_cell : action.user.area_before;
}

}  // namespace

void effect_t::schedule(emit_context_t& context, action_t& action, double time,
                        timing_t& timing) const {
    // Only an effect flagged as the timing effect may move the action's time points; the others
    // just play along.
    if (!timing_effect) return;
    const auto offsets = context.facade->effect_offsets(effect_id, action.user.area_before,
                                                        centre(effect_source_area(*this, action)));
    const double hit = offsets[1];
    const double after = offsets[2];
    const double end = offsets[3];
    // The offsets count from the part's start, so time is added. At time 1.0 a hit offset of 0.3
    // sets point3 to 1.3, and an end offset of 0.9 lifts point6 to at least 1.9. Point3 is
    // overwritten, while point6 and point7 only ever grow, and point7 never falls behind point6.
    timing.point3 = hit + time;
    timing.point6 = std::max(timing.point6, end + time);
    timing.point7 = std::max(timing.point7, timing.point6);
    // The sequence corrects point5 afterwards; this is only its starting value.
    timing.point5 = time + (after < 0.0 ? 1.0 : 0.0) == 0.0 ? after + 0.5 : -after;
}

void effect_t::emit(const part_heads_t& heads, emit_context_t& context, const action_t& action, double,
                    const timing_t&, bool) const {
    // An action with a toss shows its effect from here only in toss mode 1.
    if (action.toss && action.toss->mode != 1) return;
    const Interface::interface_t& facade = *context.facade;
    const user_t& user = action.user;
    // The hit points are the held targets' centres from before the action, whatever the aims below
    // turn out to be.
    std::vector<stratum::float2_t> hits;
    for (const subject_t* target : action.held_targets()) hits.push_back(centre(target->area_before));
    const stratum::both_edge_t& from = effect_source_area(*this, action);
    std::vector<stratum::float2_t> aims;
    // Compared as unsigned because the special values are written as unsigned constants. Each case
    // decides where the effect aims; a value not listed is looked up as a range id.
    switch (static_cast<uint32_t>(effect_arg)) {
        case 0:
        case 0x220000F1:
            aims.push_back(centre(from));
            break;
        case 0x220000F3:
            // Aims at every subject, held or not, so there can be more aims than hits.
            for (const auto& target : action.subjects) aims.push_back(centre(target.area_before));
            break;
        case 0x220000F4:
        case 0x220000F6:
        case 0x220000F7:
            // Here the hits serve as aims too, and the command goes out at once without a puppet
            // source, even if the part asks for one.
            heads.main->push(facade.play_effect(effect_id, user.area_before, user.direction, hits, hits,
                                                action.rare().effect_extra, nullptr));
            return;
        case 0x220000F8:
        case 0x220000FC:
            for (const subject_t* target : action.held_targets())
                if ((target->kind_flags & 0x2u) != 0) aims.push_back(centre(target->area_before));
            break;
        default: {
            logic::range_key_t key;
            key.id = effect_arg;
            const logic::rangeinf_t* range = logic::find_range(key, unit_size(user));
            // The range's cells are turned to the user's direction and laid around the source's
            // first cell: from (4, 7) an offset of (1, -1) aims at (5, 6).
            for (const stratum::cell_t& offset : logic::range_cells_for_direction(range, 0, user.direction)) {
                // Added as unsigned because the unset coordinate may sit near the end of the
                // range, where a signed sum could overflow.
                const stratum::cell_t cell{static_cast<int32_t>(static_cast<uint32_t>(from.begin.x) +
                                                                static_cast<uint32_t>(offset.x)),
                                           static_cast<int32_t>(static_cast<uint32_t>(from.begin.z) +
                                                                static_cast<uint32_t>(offset.z))};
                const bool unset =
                    from.begin.x == stratum::kUnsetCoord || from.begin.z == stratum::kUnsetCoord;
                // An unset source gives NaN points instead of cells computed from the marker
                // value, and the number of aims still matches the range.
                aims.push_back(unset ? stratum::float2_t{std::numeric_limits<float>::quiet_NaN(),
                                                         std::numeric_limits<float>::quiet_NaN()}
                                     : stratum::cell_to_float2(cell));
            }
            break;
        }
    }
    // The source stays null unless the part starts from the puppet; the locater is looked up while
    // emitting, not when the effect plays.
    std::shared_ptr<puppet::locater_t> source;
    if (from_puppet) source = facade.find_actor_locater(user.id);
    heads.main->push(facade.play_effect(effect_id, user.area_before, user.direction, std::move(aims),
                                        std::move(hits), action.rare().effect_extra, std::move(source)));
}

}  // namespace quenlow::battle::act
