/*
 * Shoves targets across the floor and turns the outcome into HP loss, log lines and records.
 * simulate_push does the movement alone: it works through a list of owed steps and notes in
 * push_state_t where units started and what blocked them. knock_back_target then reads that state,
 * orders the shoved units into a chain and applies crash_t along it, so HP is lost only after the
 * movement has ended. after_compute feeds the targets through one at a time with a shared set of
 * the dead, while knockback_usable runs simulate_push by itself and puts the areas back.
 */
#include "battle/actions/knockback.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <list>
#include <vector>

#include "battle/actions/action_services.h"
#include "battle/actions/catalogue_helpers.h"
#include "battle/actions/walk_dash.h"
#include "battle/base/catalogue_records.h"
#include "battle/base/system.h"
#include "battle/logic/action_factory.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/action_predicates.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/outcome_reporters.h"
#include "battle/logic/services.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/texts.h"
#include "battle/logic/unit_outcome.h"
#include "battle/stratum/area_geometry.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/stratum/rogue_map.h"
#include "data/btConfig.h"
#include "data/record_types.h"
#include "olib/float_utils.h"

namespace quenlow::battle::actions {

namespace {

constexpr int32_t kTextPartyKnocked = 254;
constexpr int32_t kTextEnemyKnocked = 255;
constexpr int32_t kTextRunsInto = 256;
constexpr int32_t kTextWall = 257;
constexpr int32_t kTextStruck = 258;
constexpr int32_t kTextDamage = 23;
constexpr int32_t kTiming = 6;
constexpr int32_t kUnpushableKind = 136;
constexpr int32_t kCrashScaleKind = 7;
// A push moves units one cell per step along a line; no floor needs more steps.
constexpr int32_t kStepLimit = 1 << 16;

// The second corner lies one past the last cell: size 2 at (3,4) gives (3,4) to (5,6).
stratum::both_edge_t square_at(stratum::cell_t c, int32_t size) {
    return {c, {c.x + size, c.z + size}};
}
// The unit's record says it cannot be moved (byte 70, bit 1).
bool immovable(const unit::unit_t& u) {
    return u.data() != nullptr && (u.data()->raw[70] & 0x02) != 0;
}
// A missing floor, a cell outside the grid and a cell the map holds no entry for all count as
// wall, so a push stops at the edge. The range test has to come before the cell is turned into an
// index, since a negative coordinate has no valid one.
bool wall_at(const system_t* system, stratum::cell_t c) {
    if (system == nullptr || system->floor == nullptr || system->floor->rogue == nullptr) return true;
    if (c.x < 0 || c.z < 0 || c.x >= stratum::grid_width || c.z >= stratum::grid_height) return true;
    const auto n = static_cast<size_t>(stratum::cell_to_grid_no(c));
    const auto& cells = system->floor->rogue->cells;
    return n >= cells.size() || cells[n].kind == ROGUE::cell_t::kWall;
}
// One wall cell under the square is enough: a unit of size 2 at (3,4) tests (3,4), (4,4), (3,5)
// and (4,5).
bool footprint_hits_wall(const system_t* system, const unit::unit_t& u, stratum::cell_t at) {
    for (int32_t z = at.z; z < at.z + u.size; ++z)
        for (int32_t x = at.x; x < at.x + u.size; ++x)
            if (wall_at(system, {x, z})) return true;
    return false;
}
// The square root is left out because the result is only compared with other squared distances.
float squared_centre_distance(const stratum::both_edge_t& a, const stratum::both_edge_t& b) {
    const stratum::float2_t ca = stratum::grid_area_center(a), cb = stratum::grid_area_center(b);
    const float dx = ca.x - cb.x, dz = ca.z - cb.z;
    return dx * dx + dz * dz;
}

// Dead targets stand in the way with 1 HP while a push runs; the guard gives their
// HP back, and takes out of the unit map those it put back into it.
class revive_guard_t {
public:
    // HP is saved before it is overwritten. emplace succeeds only for an id the map lacks, so
    // units that were still in the map are not listed for removal later.
    revive_guard_t(system_t* system, const dead_set_t& dead) : system_(system) {
        for (const auto& u : dead) {
            saved_.push_back({u, u->raw_hp()});
            u->set_hp(1.0, false);
            if (system_ != nullptr && system_->units.emplace(u->id, u).second) reinserted_.push_back(u->id);
        }
    }
    ~revive_guard_t() {
        for (const auto& [u, hp] : saved_) u->set_hp(hp, false);
        if (system_ != nullptr)
            for (const int32_t id : reinserted_) system_->units.erase(id);
    }
    revive_guard_t(const revive_guard_t&) = delete;
    revive_guard_t& operator=(const revive_guard_t&) = delete;

private:
    system_t* system_;
    std::vector<std::pair<std::shared_ptr<unit::unit_t>, double>> saved_;
    std::vector<int32_t> reinserted_;
};

// Whether a crash record of the chain names the unit.
bool chain_names(const act::pre_subject_t* part, int32_t id) {
    // A link can hold two crashes: its own, for running into something, and on a pile-up also the
    // one in the crash_timing_t base, for being struck. Both have to be searched to find each unit
    // that was hurt.
    for (; part != nullptr; part = part->next.get()) {
        if (part->crash && part->crash->id == id) return true;
        if (part->next && part->next->crash_timing_t::crash && part->next->crash_timing_t::crash->id == id)
            return true;
    }
    return false;
}

// The crash multiplier of effect kind 7: 1 + the smallest negative and the largest
// non-negative second real parameter of the unit's passives of that kind.
double crash_scale(const unit::unit_t& u) {
    // Values -0.5, -0.2 and 0.3 give 1 - 0.5 + 0.3 = 0.8: penalties do not add up among
    // themselves, nor do bonuses. A NaN fails both comparisons and changes nothing.
    double low = 0.0, high = 0.0;
    u.for_each_passive_effect(kCrashScaleKind, [&](const info::passiveinf_t& p) {
        const double v = p.read_f32(36);
        if (v < 0.0)
            low = std::min(low, v);
        else if (v >= 0.0)
            high = std::max(high, v);
        return false;
    });
    return 1.0 + low + high;
}

}  // namespace

int32_t simulate_push(const unit::unit_t& user, unit::unit_t& t, const info::skillinf_t& record,
                      push_state_t& state, const dead_set_t& dead, bool* anything_moved) {
    system_t* system = t.system != nullptr ? t.system : user.system;
    int32_t d;
    // A zero parameter pushes along the line from the user's centre to the target's; otherwise the
    // user's facing decides, wherever the target stands.
    if (record.read_i32(32) == 0) {
        const stratum::float2_t a = t.center(), b = user.center();
        d = stratum::angle_to_direction(stratum::vector2_angle(a.x - b.x, a.z - b.z));
    } else {
        d = user.dir();
    }
    const stratum::cell_t v = stratum::direction_offset(d);
    // The guard must be in place before the loop, which ignores units that are not alive. Its
    // destructor undoes the revival when the function returns, so callers see the dead as dead
    // again.
    revive_guard_t guard(system, dead);

    // The list holds one entry per step still owed, so a distance of 3 starts as t, t, t. A
    // distance of zero or less still gives one step.
    const int32_t n = std::max(record.read_i32(36), 1);
    std::list<unit::unit_t*> pushes(static_cast<size_t>(n), &t);
    const auto& can_place = action_services().can_place_unit_at;
    auto named = [&](const unit::unit_t* w) {
        return std::find(pushes.begin(), pushes.end(), w) != pushes.end();
    };
    int32_t steps = 0;
    // Each pass walks the whole list, and another pass follows only if something moved, because a
    // step can clear the way for an entry that was blocked before. The step limit counts across
    // all passes.
    while (!pushes.empty() && system != nullptr) {
        bool moved_any = false;
        for (auto e = pushes.begin(); e != pushes.end() && ++steps < kStepLimit;) {
            unit::unit_t* u = *e;
            const stratum::cell_t next{u->left() + v.x, u->top() + v.z};
            if (can_place && can_place(*u, 3, next)) {
                // try_emplace keeps the first area, so a unit that moves three cells still has the
                // place it started from. The undo in knockback_usable and the records depend on
                // this.
                state.start_area.try_emplace(u, u->area());
                u->place_at(next);
                state.moved.insert(u);
                // Having moved, the unit is no longer stopped by whatever was noted earlier; a
                // stale entry would make it crash at the end.
                state.blocked_by.erase(u);
                e = pushes.erase(e);
                moved_any = true;
                if (anything_moved != nullptr) *anything_moved = true;
                continue;
            }
            if (footprint_hits_wall(system, *u, next)) {
                // A null obstacle stands for the wall. The entry stays in the list, so the step is
                // tried again in the next pass.
                state.blocked_by.try_emplace(u, nullptr);
                ++e;
                continue;
            }
            const stratum::both_edge_t footprint = square_at(next, u->size);
            unit::unit_t* obstacle = nullptr;
            auto first_new = pushes.end();
            for (const auto& [id, w] : system->units) {
                if (w == nullptr || w.get() == u) continue;
                const bool in_way = u->size == 1 ? stratum::areas_overlap(w->area(), square_at(next, 1))
                                                 : stratum::areas_overlap(w->area(), footprint);
                if (!in_way || !unit::unit_is_alive(*w)) continue;
                if (immovable(*w)) {
                    obstacle = w.get();
                    continue;
                }
                // A unit already in the list is not queued again; otherwise two units in each
                // other's way could keep adding entries.
                if (is_carrying(*w) || w->has_passive_effect(kUnpushableKind) || named(w.get())) continue;
                size_t count = 1;
                if (first_new == pushes.end()) {
                    // The first unit in the way takes over the pushes the blocked one still owes.
                    for (auto it = std::next(e); it != pushes.end();) {
                        // Only the entries after e are removed, and a std::list keeps its other
                        // iterators valid, so e can still serve as the insertion point below.
                        if (*it == u) {
                            it = pushes.erase(it);
                            ++count;
                        } else {
                            ++it;
                        }
                    }
                }
                // With t owing three steps and w in front, t, t, t becomes w, w, w, t: w goes up
                // to three cells ahead, then t takes one step into the cell it left. Further units
                // in the way get one step each.
                const auto inserted = pushes.insert(e, count, w.get());
                if (first_new == pushes.end()) first_new = inserted;
            }
            if (first_new != pushes.end()) {
                state.blocked_by.erase(u);
                // Going back to the first newcomer lets the units in front move before the blocked
                // one is tried again. It is only waiting, so it has no blocked_by entry.
                e = first_new;
            } else {
                // The immovable unit is noted only when nobody took over the push; otherwise the
                // blocked unit may still get through.
                if (obstacle != nullptr) state.blocked_by.try_emplace(u, obstacle);
                ++e;
            }
        }
        if (!moved_any || steps >= kStepLimit) break;
    }
    // Units that still owe steps count as moved even if they stayed in place, so that
    // knock_back_target gives them a link in the chain and a crash.
    for (unit::unit_t* u : pushes) {
        state.start_area.try_emplace(u, u->area());
        state.moved.insert(u);
    }
    return d;
}

namespace {

// A crash of one unit: its share of HP lost, the line and the HP-change record.
struct crash_t {
    logic::action_t& action;
    dead_set_t& dead;

    // HP is taken at once, not when the record is shown, so the order of calls matters: a unit in
    // the middle of a chain is first struck and then runs on, and its second record starts from
    // the HP the first one left.
    std::unique_ptr<act::crash_record_t> operator()(unit::unit_t& x, const stratum::both_edge_t& previous,
                                                    int32_t direction, bool runs_into, bool final_crash,
                                                    std::vector<int32_t>& cues) const {
        const int32_t config = is_player(x)                      ? 64
                               : is_valet(x)                     ? 65
                               : (x.hostile_flags() & 0x02) != 0 ? 67
                                                                 : 66;
        double amount = config_table_get_double(static_cast<uint32_t>(config), 0.01) * x.max_hp();
        if (x.has_passive_effect(kCrashScaleKind)) amount *= crash_scale(x);
        // Half to even, then at least 1 point.
        const double rounded = std::floor(std::nearbyint(amount));
        // The negated comparison also sends NaN and negative amounts to 1, and the upper cap keeps
        // the cast within range. An amount of 2.5 costs 2 HP, 0.4 costs 1.
        const int32_t damage = !(rounded >= 1.0)                           ? 1
                               : rounded >= static_cast<double>(INT32_MAX) ? INT32_MAX
                                                                           : static_cast<int32_t>(rounded);

        const double max = x.max_hp();
        const double before = x.hp_capped(max);
        // Has to be read before set_hp, or there would be nothing to compare the new display with.
        const std::vector<int32_t> shown_before = x.display_condition_ids();
        x.set_hp(before - damage, false, max);
        const double after = x.raw_hp();
        // An HP change can change what the unit shows (its low-HP mark): show it anew.
        if (action.order != nullptr && x.display_condition_ids() != shown_before)
            logic::emit_actor_condition(*action.order, x, 0);
        // HP is fractional, so a remainder such as 0.4 already counts as fallen.
        const bool died = after < 1.0;
        const unit::unit_t& user = *action.user->unit;
        const bool same = (is_enemy(x) && is_enemy(user)) || (is_party(x) && is_party(user));
        int32_t outcome = -1;
        if (died) {
            outcome = same ? 5 : 0;
            if (speaks(x)) cues.push_back(same ? kCueFellSameSide : kCueFellOtherSide);
            // The set belongs to after_compute and is passed on to the next push, where a unit
            // that fell here still stands in the way.
            dead.insert(std::static_pointer_cast<unit::unit_t>(x.shared_from_this()));
        }
        if (action.order != nullptr)
            logic::add_show_log(*action.order, logic::unit_number_line(kTextDamage, x, damage, "[]"),
                                kTiming);
        auto r = std::make_unique<act::crash_record_t>();
        r->hp = act::hp_ex{before, after, max, -static_cast<double>(damage), false, 0};
        r->id = x.id;
        r->race = x.data_id();
        r->record = x.data();
        r->kind_flags = x.flags();
        r->area_before = previous;
        r->area_after = x.area();
        r->direction = direction;
        // The outcome: -1 it survived, 5 it fell on the user's side, 0 on the other.
        r->fell = outcome != -1 ? 1 : 0;
        r->defeat_kind = outcome;
        // The two flags are opposites: the first marks the unit that ran into something, the
        // second the unit that was struck.
        r->logic_flag = runs_into;
        r->logic_flag_negated = !runs_into;
        r->stop = final_crash;
        return r;
    }
};

void log_unit(logic::action_t& action, int32_t text, const unit::unit_t& u) {
    if (action.order != nullptr) logic::add_show_log(*action.order, logic::unit_line(text, u), kTiming);
}

}  // namespace

bool knockback_action_t::knock_back_target(act::subject_t& r, logic::unit_snapshot_t& target,
                                           dead_set_t& dead) {
    unit::unit_t& t = *target.unit;
    if (r.hit_level < 2 || immovable(t) || is_carrying(t) || t.has_passive_effect(kUnpushableKind))
        return false;
    // A target already hurt in the collision chain of an earlier target is not pushed again in the
    // same use.
    if (order != nullptr)
        for (const act::subject_t& s : order->subjects)
            if (chain_names(&s, t.id)) return false;

    // A held target is released before it moves. This comes after the refusals above, so a push
    // that does not take place leaves the hold alone.
    if (auto holder = t.held_by()) {
        const unit::passive_change_t change = holder->remove_passive(kHoldCondition);
        if (change.changed && order != nullptr)
            logic::apply_unit_outcome_to_orders(*order, *holder, change.ids_before, holder->passive_id_list(),
                                                {});
    }

    push_state_t state;
    const int32_t d = simulate_push(*user->unit, t, *record, state, dead, nullptr);
    // Four of the eight directions further is the opposite one, so shoved units face back along
    // the push: d = 6 gives 10, which wraps to 2.
    const int32_t facing = wrap_into_range(d + 4, 0, 8);
    if (is_party(t))
        log_unit(*this, kTextPartyKnocked, t);
    else if (is_enemy(t))
        log_unit(*this, kTextEnemyKnocked, t);

    r.area_after = t.area();
    r.push_direction = facing;

    auto start_of = [&](unit::unit_t* u) {
        const auto it = state.start_area.find(u);
        return it != state.start_area.end() ? it->second : u->area();
    };
    // The target heads the chain through its own record r, so it must not get a pile-up as well.
    state.moved.erase(&t);
    std::vector<unit::unit_t*> shoved(state.moved.begin(), state.moved.end());
    // Distance from the target's final place sets the order of the chain. The id breaks ties
    // because the set is ordered by pointer, which would let the result differ between runs.
    std::sort(shoved.begin(), shoved.end(), [&](const unit::unit_t* a, const unit::unit_t* b) {
        const float da = squared_centre_distance(a->area(), t.area()),
                    db = squared_centre_distance(b->area(), t.area());
        return da != db ? da < db : a->id < b->id;
    });

    const crash_t crash{*this, dead};
    act::pre_subject_t* link = &r;
    std::vector<int32_t>* owner_cues = &r.voice_kinds;
    stratum::both_edge_t owner_previous = start_of(&t);
    unit::unit_t* hitter = &t;
    // If t hits A and A hits B, r gets the crash of t and a pile-up for A struck; the next round
    // adds A's crash into B and a pile-up for B struck. A thus loses HP twice. Each link is owned
    // by the one before it, which keeps the raw pointer valid.
    for (unit::unit_t* u : shoved) {
        u->set_dir(facing);
        auto pile = std::make_shared<act::pileup_t>();
        logic::fill_act_unit(*pile, *u);
        pile->area_before = start_of(u);
        pile->push_direction = facing;
        if (speaks(*u)) pile->voice_kinds.push_back(kCueLoss);
        link->next = pile;
        log_unit(*this, kTextRunsInto, *u);
        // A unit that falls shows it on the record of the knocked target, or else on
        // the pile-up of this link.
        link->crash = crash(*hitter, owner_previous, facing, true, false,
                            hitter == &t ? *owner_cues : pile->voice_kinds);
        pile->crash_timing_t::crash = crash(*u, pile->area_before, facing, false, false, pile->voice_kinds);
        log_unit(*this, kTextStruck, *u);
        hitter = u;
        link = pile.get();
        owner_cues = &pile->voice_kinds;
        owner_previous = pile->area_before;
    }

    // Only the last unit of the chain is checked, and its own crash slot is still empty because a
    // following link would have filled it. A unit that stopped on free floor has no entry and does
    // not crash. An obstacle is named in the log but loses no HP.
    if (const auto it = state.blocked_by.find(hitter); it != state.blocked_by.end()) {
        if (it->second != nullptr) {
            log_unit(*this, kTextRunsInto, *it->second);
        } else if (order != nullptr) {
            if (auto message = logic::plain_text(kTextWall)) {
                message->fill(kMessageColour, is_party(*hitter) ? "[ff8000]" : "[80ffff]", nullptr);
                logic::add_show_log(*order, logic::narrow_text(*message), kTiming);
            }
        }
        link->crash = crash(*hitter, owner_previous, facing, true, true, *owner_cues);
    }
    return true;
}

void knockback_action_t::after_compute(const logic::target_list_t& targets, int32_t) {
    // Collected before the first push, so targets the hit itself killed are obstacles from the
    // start.
    dead_set_t dead;
    for (const logic::unit_snapshot_t* t : targets)
        if (!unit::unit_is_alive(*t->unit)) dead.insert(t->unit);
    std::vector<unit::unit_t*> knocked;
    for (size_t i = 0; i < targets.size() && order != nullptr; ++i) {
        logic::unit_snapshot_t& t = *targets[i];
        act::subject_t* r = nullptr;
        // The search runs backwards to reach the newest record of the unit; a target without one
        // is skipped.
        for (auto it = order->subjects.rbegin(); it != order->subjects.rend() && r == nullptr; ++it)
            if (it->id == t.unit->id) r = &*it;
        if (r == nullptr) continue;
        knocked.push_back(t.unit.get());
        knock_back_target(*r, t, dead);
    }
    if (record->read_i32(40) == 0 || order == nullptr) return;
    // Turning waits until all pushes are done, because a later push may set the facing of a unit
    // knocked earlier. It also covers targets whose push was refused, and the record must be given
    // the new direction too.
    for (unit::unit_t* u : knocked) {
        u->set_dir((u->dir() + 4) % 8);
        for (auto it = order->subjects.rbegin(); it != order->subjects.rend(); ++it)
            if (it->id == u->id) {
                it->push_direction = u->dir();
                break;
            }
    }
}

int32_t knockback_usable(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                         int32_t) {
    if (!is_valet(user)) return 0;
    push_state_t state;
    bool moved = false;
    // The push really moves units, so each recorded area must be put back before returning. No HP
    // needs restoring, since crashes happen only in knock_back_target.
    simulate_push(user, candidate, record, state, {}, &moved);
    for (const auto& [u, area] : state.start_area) u->set_area(area);
    return moved ? 1 : 0;
}

void install_knockback() {
    logic::install_action_maker(21, make_action<knockback_action_t>);
    logic::install_action_predicate(21, knockback_usable);
}

}  // namespace quenlow::battle::actions
