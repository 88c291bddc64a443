/*
 * Turns a unit's facing into a one-cell step and repeats it up to the count at offset 32 of the
 * skill record, asking can_place before a cell is taken. Walk tries its path out on the live
 * units, because a trade of places can only be tested with both units moved, then puts the party
 * back and leaves the result in user->pending_move. Dash changes the unit's place directly and
 * writes the new area into the order before the carry update. A carrying user is refused before
 * either one moves.
 */
#include "battle/actions/walk_dash.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "battle/actions/action_services.h"
#include "battle/actions/catalogue_helpers.h"
#include "battle/base/catalogue_records.h"
#include "battle/base/system.h"
#include "battle/logic/action_factory.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/services.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/texts.h"
#include "battle/stratum/area_geometry.h"
#include "battle/unit/unit_names.h"

namespace quenlow::battle::actions {

namespace {

constexpr int32_t kTextCarrying = 279;

// Direction 0 is (0, -1) and each further number turns 45 degrees, so 2 is (1, 0) and 4 is (0, 1).
// A value outside 0 to 7 gives the zero step, which also keeps the tables from being read out of
// bounds.
stratum::cell_t step_of(int32_t dir) {
    static constexpr int32_t dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static constexpr int32_t dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    if (dir < 0 || dir > 7) return {0, 0};
    return {dx[dir], dy[dir]};
}
stratum::cell_t plus(stratum::cell_t a, stratum::cell_t b) {
    return {a.x + b.x, a.z + b.z};
}
stratum::cell_t minus(stratum::cell_t a, stratum::cell_t b) {
    return {a.x - b.x, a.z - b.z};
}
// Without an installed test the answer is no, so neither walk nor dash gets off its start cell.
bool can_place(const unit::unit_t& u, int32_t mode, stratum::cell_t cell) {
    const auto& test = action_services().can_place_unit_at;
    return test && test(u, mode, cell);
}

}  // namespace

bool is_carrying(const unit::unit_t& u) {
    return u.held_in.expired() && u.hug != nullptr;
}

void refuse_while_carrying(logic::action_t& action) {
    if (action.order == nullptr) return;
    auto message = logic::plain_text(kTextCarrying);
    if (!message) return;
    unit::append_unit_name(*message, *action.user->unit);
    logic::fill_skill_name(*message, action.record->read_i32(0));
    logic::add_show_log(*action.order, logic::narrow_text(*message), 3);
}

bool walk_action_t::before_compute(const logic::target_list_t&) {
    unit::unit_t& u = *user->unit;
    if (is_carrying(u)) {
        refuse_while_carrying(*this);
        return false;
    }
    if (system == nullptr) return false;
    const stratum::cell_t start = cell_of(u);
    const stratum::cell_t v = step_of(u.dir());
    const int32_t n = record->read_i32(32);
    // The player bits of the unit's flags, 0 for a unit without them, serve as the placement mode
    // of the probe; the trial walk below uses mode 3 instead.
    const int32_t own_mode = static_cast<int32_t>(u.flags() & unit::kTypePlayer);

    // The probe measures how far the unit gets without moving anyone. With n = 4 and the third
    // cell refused it ends 2 cells out.
    stratum::cell_t probe = start;
    for (int32_t i = 0; i < n && can_place(u, own_mode, plus(probe, v)); ++i) probe = plus(probe, v);
    // The probe then backs up until no unit covers its cell. The start has to end that loop by
    // itself, since the user still stands there and counts as an occupant.
    auto occupied = [&](stratum::cell_t c) {
        return std::any_of(system->units.begin(), system->units.end(), [&](const auto& e) {
            return e.second != nullptr && contains(e.second->area(), c);
        });
    };
    while (!(probe == start) && occupied(probe)) probe = minus(probe, v);

    // The trial walk below moves units for real, so the party's cells are kept here to undo it.
    std::map<unit::unit_t*, stratum::cell_t> party;
    for (const auto& [id, other] : system->units)
        if (other != nullptr && is_party(*other)) party[other.get()] = cell_of(*other);

    for (int32_t i = 0; i < n; ++i) {
        const stratum::cell_t t = plus(cell_of(u), v);
        if (can_place(u, 3, t)) {
            u.place_at(t);
            continue;
        }
        // The step was refused: a living unit on the cell may trade places, while a cell refused
        // for another reason ends the walk.
        unit::unit_t* w = nullptr;
        for (const auto& [id, other] : system->units)
            if (other != nullptr && other.get() != &u && contains(other->area(), t) &&
                unit::unit_is_alive(*other)) {
                w = other.get();
                break;
            }
        if (w == nullptr) break;
        const stratum::cell_t w_old = cell_of(*w);
        // The other unit must leave the cell before the second test, or it would still block it.
        // With the user at x = 5 and the other at 6, the other goes to 5 and the user to 6; if the
        // test still refuses, the other returns to 6 and the walk ends.
        w->place_at(cell_of(u));
        if (!can_place(u, 3, t)) {
            w->place_at(w_old);
            break;
        }
        u.place_at(t);
    }

    std::map<int32_t, stratum::cell_t> displaced;
    // The trial walk counts only when it got strictly farther. With the probe 1 cell out and the
    // walk 3, the walk's end is taken along with the companions it shifted; on a tie the probe
    // stands and nobody is displaced.
    if (stratum::chebyshev_distance(probe, start) < stratum::chebyshev_distance(cell_of(u), start)) {
        probe = cell_of(u);
        for (const auto& [member, cell] : party) {
            // The shifted cell is read before place_at restores the old one. The player is left
            // out of the displaced map but is put back like the others.
            if (!(cell_of(*member) == cell) && !is_player(*member)) displaced[member->id] = cell_of(*member);
            member->place_at(cell);
        }
    } else {
        for (const auto& [member, cell] : party) member->place_at(cell);
    }
    if (probe == start) return false;
    user->pending_move = std::make_unique<logic::pending_move_t>(
        logic::pending_move_t{stratum::chebyshev_distance(start, probe), true, probe, std::move(displaced)});
    return true;
}

bool dash_action_t::before_compute(const logic::target_list_t& targets) {
    unit::unit_t& u = *user->unit;
    if (is_carrying(u)) {
        refuse_while_carrying(*this);
        // A refused dash moves nobody, yet still answers by whether there are targets, as a dash
        // that went through does.
        return !targets.empty();
    }
    const stratum::cell_t v = step_of(u.dir());
    const int32_t n = record->read_i32(32);
    const int32_t own_mode = static_cast<int32_t>(u.flags() & unit::kTypePlayer);
    stratum::cell_t c = cell_of(u);
    for (int32_t i = 0; i < n; ++i) {
        const stratum::cell_t q = plus(c, v);
        // The focus area is tested before placement, so the dash stops one cell short of it even
        // where the unit could stand inside.
        if (order != nullptr && contains(order->focus_area, q)) break;
        if (!can_place(u, own_mode, q)) break;
        c = q;
    }
    if (!(c == cell_of(u))) {
        u.place_at(c);
        if (order != nullptr) {
            // Read after place_at, so that the order carries the area at the end of the dash.
            order->user.area_after = u.area();
            if (record->read_i32(36) != 0) {
                auto& so = order->add<act::dash_actor_t>();
                so = {};
                so.unit_id = u.id;
                so.dir = u.dir();
                so.cell = c;
                so.flag = static_cast<uint8_t>(u.flags() & unit::kTypePlayer);
                so.second_id = u.id;
            }
        }
        logic::move_map_t moves;
        logic::carry_update(order, moves, u);
        if (is_player(u) && system != nullptr && order != nullptr) {
            for (const auto& [id, x] : system->units) {
                if (x == nullptr || !(cell_of(*x) == c)) continue;
                for (int32_t i = 0; i < n; ++i) {
                    c = minus(c, v);
                    if (can_place(*x, 2, c)) {
                        x->place_at(c);
                        auto& so = order->add<act::dash_actor_t>();
                        so.unit_id = x->id;
                        so.dir = x->dir();
                        so.cell = c;
                        break;
                    }
                }
            }
        }
    }
    return !targets.empty();
}

void install_walk_dash() {
    logic::install_action_maker(51, make_action<walk_action_t>);
    logic::install_action_maker(20, make_action<dash_action_t>);
}

}  // namespace quenlow::battle::actions
