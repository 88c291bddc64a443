/*
 * Moves units to other cells (warp) and moves passives from a target to the user (oust). Warp
 * sorts its targets so that the party comes first in a fixed order; its compute then looks back
 * through the order's subjects to land a member beside one placed earlier, and otherwise chooses
 * among the floor's candidate cells. Both ways end in warp_move, which lets go of holds, places
 * the unit and fills in the subject. Oust shares transferable_for between its AI predicate, its
 * hit test and the transfer itself, so the three agree on what can be taken.
 */
#include "battle/actions/warp_oust.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "battle/actions/action_services.h"
#include "battle/actions/capture_actions.h"
#include "battle/actions/catalogue_helpers.h"
#include "battle/base/catalogue_records.h"
#include "battle/base/logic_records.h"
#include "battle/base/system.h"
#include "battle/logic/action_factory.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/action_predicates.h"
#include "battle/logic/floor_filters.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/order_makers.h"
#include "battle/logic/services.h"
#include "battle/logic/skill_use.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/texts.h"
#include "battle/logic/unit_outcome.h"
#include "battle/unit/lower_index.h"
#include "battle/unit/object.h"
#include "battle/unit/unit_names.h"
#include "battle/unit/valet_walk.h"
#include "data/passives.h"
#include "data/record_types.h"

namespace quenlow::battle::actions {

namespace {

constexpr int32_t kTextEnemyWarped = 169;
constexpr int32_t kTextWarped = 170;
constexpr int32_t kTextSelfWarpA = 196;
constexpr int32_t kTextSelfWarpB = 270;
constexpr int32_t kTextOustByEnemy = 178;
constexpr int32_t kTextOustByParty = 179;
constexpr int32_t kWarpTiming = 3;
constexpr int32_t kOustTiming = 4;
// Bits of a condition's flags50, read by transferable_for.
constexpr uint8_t kTransferable = 0x40;
constexpr uint8_t kNotForCompanions = 0x04;

// Chebyshev distance from a cell to a rectangle (0 inside).
int32_t distance_to(const stratum::both_edge_t& r, stratum::cell_t c) {
    // The rectangle's end is exclusive, hence the - 1. For x from 2 to an end of 5, a cell at x =
    // 7 is 7 - 4 = 3 away and one at x = 3 gives 0, as both differences are negative.
    const int32_t dx = std::max({0, r.begin.x - c.x, c.x - (r.end.x - 1)});
    const int32_t dz = std::max({0, r.begin.z - c.z, c.z - (r.end.z - 1)});
    return std::max(dx, dz);
}

// Without an installed test no cell counts as standable.
bool can_stand(const logic::action_t& action, const unit::unit_t& u, stratum::cell_t cell) {
    const auto& test = action_services().can_place_rect;
    return test && test(action.system, cell, u.race_id(), u.size);
}

// With flags 0x44 an entry can go to any user but a companion; with 0x40 it can go to a companion
// too. An entry without a condition stays where it is.
bool transferable_for(const data::timed_passive_t& entry, bool companion_user) {
    if (entry.condition == nullptr) return false;
    const uint8_t flags = entry.condition->flags50();
    return (flags & kTransferable) != 0 && (!companion_user || (flags & kNotForCompanions) == 0);
}

// The floor's candidate cells of a destination mode: the exit, or every trap.
std::vector<stratum::cell_t> destination_candidates(const system_t* system, int32_t mode) {
    // Modes other than 1 and 2 leave the list empty, which sends warp's compute to the placement
    // service.
    std::vector<stratum::cell_t> cells;
    if (mode == 1) {
        if (const auto& exit = action_services().exit_cell)
            if (const auto cell = exit()) cells.push_back(*cell);
    } else if (mode == 2 && system != nullptr && system->lower_index != nullptr) {
        for (const auto& entry : system->lower_index->entries) {
            const auto* trap = dynamic_cast<const unit::ltrap_t*>(entry.object.get());
            // A trap counts only when its data is of kind 4.
            if (trap != nullptr && trap->data() != nullptr && trap->data()->kind() == 4)
                cells.push_back({trap->x, trap->z});
        }
    }
    return cells;
}

// Keeps the candidates far from the unit: beyond 6 cells, else beyond 3, else all.
void prefer_far(std::vector<stratum::cell_t>& cells, const stratum::both_edge_t& area) {
    // A lone candidate is kept however near it is. Distances 2, 5 and 9 leave the 9; 2 and 5 leave
    // the 5; 1 and 3 pass neither limit, so both stay.
    if (cells.size() < 2) return;
    for (const int32_t limit : {6, 3}) {
        std::vector<stratum::cell_t> far;
        for (const stratum::cell_t c : cells)
            if (distance_to(area, c) > limit) far.push_back(c);
        if (!far.empty()) {
            cells = std::move(far);
            return;
        }
    }
}

// Takes units out of the grid while the destination is chosen, so that they block
// nothing; puts them back when it goes.
class lifted_units_t {
public:
    void lift(unit::unit_t& u) {
        // A second lift of the same unit is ignored, so the area saved is the one it had on the
        // floor.
        if (std::any_of(saved_.begin(), saved_.end(), [&](const auto& s) { return s.first == &u; })) return;
        saved_.push_back({&u, u.area()});
        // The area keeps its size but starts at (-1, -1); for size 1 it covers just that cell, as
        // the end (0, 0) is exclusive.
        u.set_area({{-1, -1}, {u.size - 1, u.size - 1}});
    }
    ~lifted_units_t() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) it->first->set_area(it->second);
    }

private:
    // Plain pointers: the units must outlive this object, whose destructor writes to them.
    std::vector<std::pair<unit::unit_t*, stratum::both_edge_t>> saved_;
};

// The candidates where the target can stand, widened by up to three rings around
// them when none can; sorted without repeats.
std::vector<stratum::cell_t> standable(const logic::action_t& action, const unit::unit_t& u,
                                       const std::vector<stratum::cell_t>& candidates) {
    const stratum::cell_t own = cell_of(u);
    std::vector<stratum::cell_t> kept;
    // The unit's own cell is accepted without a test, since the unit itself stands there. Cells
    // found in this pass keep the order of the candidates; the sorting below applies to the
    // widened search.
    for (const stratum::cell_t c : candidates)
        if (c == own || can_stand(action, u, c)) kept.push_back(c);
    if (!kept.empty()) return kept;
    bool own_visited = false;
    // Each pass covers the full square around a candidate, 9 cells for r = 1 and 49 for r = 3, and
    // the first pass that finds a cell ends the search. The visited set spares cells where the
    // squares of neighbouring candidates overlap a second test.
    for (int32_t r = 1; r <= 3; ++r) {
        std::set<std::pair<int32_t, int32_t>> visited;
        std::vector<stratum::cell_t> found;
        for (const stratum::cell_t c : candidates)
            for (int32_t z = c.z - r; z <= c.z + r; ++z)
                for (int32_t x = c.x - r; x <= c.x + r; ++x) {
                    if (!visited.insert({x, z}).second) continue;
                    if (stratum::cell_t{x, z} == own) own_visited = true;
                    if (can_stand(action, u, {x, z})) found.push_back({x, z});
                }
        if (!found.empty()) {
            // Sorting by z, then x, makes the later random index independent of the order of the
            // candidates.
            std::sort(found.begin(), found.end(), [](stratum::cell_t a, stratum::cell_t b) {
                return std::tie(a.z, a.x) < std::tie(b.z, b.x);
            });
            found.erase(std::unique(found.begin(), found.end()), found.end());
            return found;
        }
    }
    // Staying put is the last resort, taken when the own cell lay in a searched square. An empty
    // result, as for no candidates, leaves the choice to the caller.
    if (own_visited) return {own};
    return {};
}

}  // namespace

// ---- warp ----

bool warp_action_t::before_compute(const logic::target_list_t& targets) {
    // One party member among the targets is enough to bring in the snapshots of the other living
    // members.
    const bool party_warped =
        std::any_of(targets.begin(), targets.end(), [](const auto* t) { return is_party(*t->unit); });
    if (party_warped && system != nullptr && target_list != nullptr) {
        std::vector<std::shared_ptr<unit::unit_t>> party;
        if (auto player = system->get_active_player()) party.push_back(player);
        for (auto& valet : party_chain(system)) party.push_back(valet);
        std::map<const unit::unit_t*, int32_t> rank;
        for (size_t i = 0; i < party.size(); ++i) {
            // Ranks start at 1 with the active player, followed by the companions in chain order.
            // Snapshots are asked for before the sort, so whatever they add to the target list is
            // put in order as well.
            rank[party[i].get()] = static_cast<int32_t>(i) + 1;
            if (unit::unit_is_alive(*party[i])) target_snapshot_of(party[i]);
        }
        // Targets outside the party get the largest rank and go last; the stable sort keeps their
        // order among themselves.
        auto order_of = [&](const logic::unit_snapshot_t* t) {
            const auto it = rank.find(t->unit.get());
            return it != rank.end() ? it->second : std::numeric_limits<int32_t>::max();
        };
        std::stable_sort(target_list->begin(), target_list->end(),
                         [&](const auto* a, const auto* b) { return order_of(a) < order_of(b); });
    }
    // The list may have grown above, so it is preferred to the parameter.
    const logic::target_list_t& all = target_list != nullptr ? *target_list : targets;
    return std::any_of(all.begin(), all.end(), [](const auto* t) { return unit::unit_is_alive(*t->unit); });
}

bool warp_action_t::compute(act::subject_t& subject, logic::unit_snapshot_t& target) {
    unit::unit_t& t = *target.unit;
    if (!unit::unit_is_alive(t) || target.evaded != 0) return false;
    // The filter's answer is dropped, so the call matters only for what the filter does with the
    // player's record. It comes before the move because it looks at the area being left.
    if (is_player(t) && system != nullptr && system->lower_index != nullptr)
        if (auto pc = t.get_pc())
            system->lower_index->any_in_area_if(t.area(), logic::warp_trap_filter_t{*pc});

    // A party member lands next to the party member placed before it.
    if (is_party(t) && order != nullptr && system != nullptr) {
        // Found by address, as the subject is itself an element of the order's list.
        auto self = std::find_if(order->subjects.begin(), order->subjects.end(),
                                 [&](const act::subject_t& s) { return &s == &subject; });
        // The direction opposite to the facing: 2 gives 6 and 5 gives 9 % 8 = 1. A facing outside
        // 0 to 7 gives -1.
        const int32_t away = t.dir() >= 0 && t.dir() <= 7 ? (t.dir() + 4) % 8 : -1;
        const auto& near = action_services().find_placeable_cell_near;
        const auto& toward = action_services().find_placeable_cell_toward;
        // The cells next to the member closest to the active player come first.
        const auto player = system->get_active_player();
        auto search = [&](stratum::cell_t start, stratum::cell_t& cell) {
            if (player && toward)
                return toward(t, start, away, stratum::grid_area_center(player->area()), cell);
            return near && near(t, start, away, cell);
        };
        // Goes back from the subject just before this one to the first, passing over units that
        // have left the floor or are not of the party. The party's first subject finds nobody here
        // and takes the candidate cells below.
        while ((near || toward) && self != order->subjects.begin()) {
            --self;
            const auto it = system->units.find(self->id);
            if (it == system->units.end() || it->second == nullptr || !is_party(*it->second)) continue;
            stratum::cell_t cell{};
            if (search(cell_of(*it->second), cell)) {
                // Returning here skips the log at the end, so a member that lands beside another
                // gets no line of its own.
                warp_move(*this, subject, target, cell);
                return true;
            }
        }
    }

    std::vector<stratum::cell_t> candidates = destination_candidates(system, record->read_i32(36));
    prefer_far(candidates, t.area());
    {
        // The player's companions and carried unit must not block its destination. The block ends
        // before warp_move, because a later restore would write the old areas over whatever the
        // move changed.
        lifted_units_t lifted;
        if (is_player(t)) {
            for (auto& valet : party_chain(system)) lifted.lift(*valet);
            if (auto carried = t.carried_unit()) lifted.lift(*carried);
        }
        candidates = standable(*this, t, candidates);
    }

    // The own cell is the default, kept when no step below yields a cell.
    stratum::cell_t destination = cell_of(t);
    if (candidates.size() == 1) {
        destination = candidates.front();
    } else if (candidates.size() > 1) {
        // The engine is drawn from only when there is a choice, so a single candidate does not
        // advance it. A draw of 17 over 5 candidates takes index 2.
        const uint32_t x = logic::logic_engine(logic::run_engine::warp)();
        destination = candidates[x % candidates.size()];
    } else if (const auto& pick = action_services().placement_cell) {
        // The service is asked first with the area widened by 3 cells on each side, then with the
        // bare area. A unit on cell (10, 10) has the area 10 to 11, widened to 7 to 14.
        const stratum::both_edge_t wide{{t.area().begin.x - 3, t.area().begin.z - 3},
                                        {t.area().end.x + 3, t.area().end.z + 3}};
        if (const auto cell = pick(t, wide))
            destination = *cell;
        else if (const auto near_cell = pick(t, t.area()))
            destination = *near_cell;
    }
    warp_move(*this, subject, target, destination);

    if (order != nullptr) {
        // The enemy text is reached only by an enemy that warps itself; one warped by another unit
        // gets the general text. The two special self-warp texts need the record bit clear and a 2
        // or 3 at offset 32.
        int32_t text;
        if (&t != user->unit.get())
            text = kTextWarped;
        else if (!logic::record_bit(*record, 85, 1) && record->read_i32(32) == 2)
            text = kTextSelfWarpA;
        else if (!logic::record_bit(*record, 85, 1) && record->read_i32(32) == 3)
            text = kTextSelfWarpB;
        else
            text = is_enemy(t) ? kTextEnemyWarped : kTextWarped;
        logic::add_show_log(*order, logic::unit_line(text, t), kWarpTiming);
    }
    return true;
}

void warp_move(logic::action_t& action, act::subject_t& subject, logic::unit_snapshot_t& target,
               stratum::cell_t cell) {
    unit::unit_t& t = *target.unit;
    // Holds are let go while the units are still in their old places: the holder's if the unit is
    // held, otherwise its own on the unit it carries.
    if (auto holder = t.held_by())
        release_hold(action, holder.get());
    else
        release_hold(action, t.carried_unit().get());
    // A warp onto the own cell skips place_at, and for the player resets exit_cell here.
    if (!(cell == cell_of(t)))
        t.place_at(cell);
    else if (is_player(t))
        if (auto pc = t.get_pc()) pc->exit_cell = -1;
    // Must follow the placement, or the subject would show the old area.
    subject.area_after = t.area();
    logic::note_moved_object(target.unit);
    logic::move_map_t moves;
    logic::carry_update(action.order, moves, t);
    if (is_enemy(t) && action.order != nullptr) {
        // The marker and the discard entry for timing point 6 share one token, which ties the
        // hiding to that entry.
        auto token = std::make_shared<int32_t>(0);
        auto& marker = action.order->add<act::hide_marker_t>();
        marker.object_id = t.id;
        marker.token = token;
        logic::add_discard_object(*action.order, 6, token);
    }
    if (action.use != nullptr && action.use->source_id != 0 && action.record->read_i32(32) == 1)
        subject.voice_kinds.push_back(kCueLinked);
}

// As in oust_usability, 0 goes to a candidate the skill suits and 2 to the others.
int32_t warp_usability(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t&, int32_t) {
    if (candidate.is_inert()) return 2;
    const auto player = user.system != nullptr ? user.system->get_active_player() : nullptr;
    // Across sides, a user outside the party always gets 0. A party user gets 2 when a companion
    // has one of the passives asked for, or when a player not low on HP has a passive with bit
    // 0x80 of flags51.
    if ((user.party_flags() == 0) != (candidate.party_flags() == 0)) {
        if (user.party_flags() == 0) return 0;
        if (user.system != nullptr && unit::any_valet_has_either_passive(*user.system)) return 2;
        if (player && !player->is_hp_low() && player->passive_list() != nullptr)
            for (const auto& [kind, entry] : *player->passive_list())
                if (entry.condition != nullptr && (entry.condition->flags51() & 0x80) != 0) return 2;
        return 0;
    }
    // On the same side a candidate low on HP gets 0 at once. Otherwise only a companion choosing a
    // companion can get 0, and only while the player is low on HP.
    if (candidate.is_hp_low()) return 0;
    if (is_valet(user) && is_valet(candidate)) return player && player->is_hp_low() ? 0 : 2;
    return 2;
}

// ---- oust ----

bool oust_test(const unit::unit_t& user, const unit::unit_t& target) {
    if (target.is_inert() || target.passive_list() == nullptr) return false;
    const bool companion = is_valet(user);
    return std::any_of(target.passive_list()->begin(), target.passive_list()->end(),
                       [&](const auto& e) { return transferable_for(e.second, companion); });
}

bool oust_action_t::is_hit(logic::unit_snapshot_t& target) {
    if (!oust_test(*user->unit, *target.unit)) return false;
    // No roll is made: a target without an entry is stored as 0 and counts as hit, while a nonzero
    // value already stored makes it a miss.
    return hit_memo.try_emplace(target.unit.get(), 0).first->second == 0;
}

bool oust_action_t::compute(act::subject_t& subject, logic::unit_snapshot_t& target) {
    unit::unit_t& t = *target.unit;
    unit::unit_t& u = *user->unit;
    if (!unit::unit_is_alive(t)) return false;
    // Below hit level 2 is_hit is not called, so the memo stays untouched. A miss raises level 0
    // to 1 and leaves higher levels alone.
    if (subject.hit_level < 2 || !is_hit(target)) {
        if (subject.hit_level == 0) subject.hit_level = 1;
        return false;
    }
    // For the user itself both lists would be the same one, and the loop below would insert into
    // the list it is erasing from.
    if (&t == &u) return true;
    unit::passive_list_t* from = t.passive_list_for_write();
    unit::passive_list_t* into = u.passive_list_for_write();
    if (from == nullptr || into == nullptr) return true;

    const bool companion = is_valet(u);
    std::vector<int32_t> user_before, target_before;
    bool moved = false;
    for (auto it = from->begin(); it != from->end();) {
        if (!transferable_for(it->second, companion)) {
            ++it;
            continue;
        }
        // The ids are taken just before the first transfer, as the state both units are compared
        // with afterwards.
        if (!moved) {
            user_before = data::timed_passive_ids(*into);
            target_before = data::timed_passive_ids(*from);
            moved = true;
        }
        // Insert before erase, since erasing destroys the entry being copied; erase also gives the
        // next position.
        into->insert(*it);
        it = from->erase(it);
    }
    if (!moved) return true;

    logic::excluded_ids_t reported;
    // Only ids new to the user are logged: with 3 and 7 before and 3, 5 and 7 after, that is 5.
    // The binary search needs user_before in ascending order.
    for (const int32_t id : data::timed_passive_ids(*into)) {
        if (std::binary_search(user_before.begin(), user_before.end(), id)) continue;
        const counted_string_t name = logic::group1_name(id);
        if (logic::empty_text(name) || order == nullptr) continue;
        if (auto message = logic::plain_text(is_enemy(u) ? kTextOustByEnemy : kTextOustByParty)) {
            unit::append_unit_name(*message, t);
            message->fill_text(kMessageStr, name, nullptr);
            logic::add_show_log(*order, logic::narrow_text(*message), kOustTiming);
        }
        // Ids skipped above, for want of a name or an order, do not enter the set handed to the
        // outcome calls below.
        reported.insert(id);
    }
    user->condition_changed = 1;
    target.condition_changed = 1;
    if (order != nullptr) {
        // Both units are compared with their lists from before the transfer, the user for what it
        // gained and the target for what it lost.
        logic::apply_unit_outcome_to_orders(*order, u, user_before, u.passive_id_list(), reported);
        logic::apply_unit_outcome_to_orders(*order, t, target_before, t.passive_id_list(), reported);
    }
    return true;
}

int32_t oust_usability(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t&, int32_t) {
    return oust_test(user, candidate) ? 0 : 2;
}

// Maker and predicate of an action go under the same type number, 7 for warp and 23 for oust.
void install_warp_oust() {
    logic::install_action_maker(7, make_action<warp_action_t>);
    logic::install_action_maker(23, make_action<oust_action_t>);
    logic::install_action_predicate(7, warp_usability);
    logic::install_action_predicate(23, oust_usability);
}

}  // namespace quenlow::battle::actions
