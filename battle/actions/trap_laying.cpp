/*
 * Picks floor cells and trap kinds and has the action services lay the traps, in three actions
 * that work in before_compute. They follow one course: gather free cells, thin them by count or
 * share, call lay per cell with one common token, then hand that token to the order. One searches
 * rings around the user, the other two the rooms through room_free_cells. Random choices run on
 * copies of stored engines, so the number of draws does not carry over. Two predicates judge
 * usability from the traps on the floor and from the skill's parameters.
 */
#include "battle/actions/trap_laying.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "battle/actions/action_services.h"
#include "battle/actions/catalogue_helpers.h"
#include "battle/base/logic_records.h"
#include "battle/base/system.h"
#include "battle/logic/action_factory.h"
#include "battle/logic/action_predicates.h"
#include "battle/logic/floor_filters.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/order_makers.h"
#include "battle/logic/skill_reactions.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/texts.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/stratum/rogue_map.h"
#include "battle/unit/lower_index.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "data/battle_params.h"
#include "data/btConfig.h"
#include "data/formulas.h"
#include "data/record_tables.h"
#include "data/record_types.h"
#include "olib/float_utils.h"

namespace quenlow::battle::actions {

namespace {

constexpr int32_t kTrapTiming = 5;
constexpr uint32_t kTrapListFirst = 188;
constexpr int32_t kRings = 4;
// Clears bit 23 of the skill id for the parameter lookup, so ids that differ in that bit alone
// share their parameters.
constexpr uint32_t kSkillIdMask = ~0x00800000u;
constexpr uint8_t kIgnitedOnlyOption = 0x01;

bool lays_traps(const unit::unit_t& u) {
    return is_valet(u) || is_enemy(u);
}

// The passable byte of a floor cell (false outside the floor).
bool passable(const system_t* system, stratum::cell_t cell) {
    if (system == nullptr || system->floor == nullptr || system->floor->rogue == nullptr) return false;
    const ROGUE::cell_t* c = system->floor->rogue->cell_at(cell.x, cell.z);
    return c != nullptr && c->floor != 0;
}

bool object_on(const system_t* system, stratum::cell_t cell) {
    return system != nullptr && system->lower_index != nullptr &&
           system->lower_index->any_at_cell(stratum::cell_to_grid_no(cell));
}

Xorshift::xorshift_t<64> take_trap_engine() {
    Xorshift::xorshift_t<64>* stored =
        action_services().trap_engine ? action_services().trap_engine() : nullptr;
    // With no stored engine the seed is fixed, so the same floor gives the same choices. Otherwise
    // the caller gets the present state and the stored engine moves on by a single step, however
    // many draws the caller makes.
    if (stored == nullptr) return Xorshift::xorshift_t<64>{1};
    Xorshift::xorshift_t<64> copy = *stored;
    (*stored)();
    return copy;
}

void log_with_user(logic::action_t& action, int32_t text) {
    if (action.order == nullptr || text == 0) return;
    std::string line = logic::unit_line(text, *action.user->unit);
    if (!line.empty()) logic::add_show_log(*action.order, std::move(line), kTrapTiming);
}

void release_at_4(logic::action_t& action, const std::shared_ptr<int32_t>& token) {
    if (action.order == nullptr) return;
    logic::add_discard_object(*action.order, 4, token);
}

std::shared_ptr<unit::lower_t> lay(const info::unitinf_t& record, stratum::cell_t cell, bool ignited,
                                   const std::shared_ptr<int32_t>& token, int32_t flag) {
    if (!action_services().lay_trap) return nullptr;
    return action_services().lay_trap(record, cell, ignited, token, flag);
}

// btConfig 188, 190, ...: trap ids up to the first 0, each followed by its weight.
data::weighted_list_t config_trap_list(double& total) {
    data::weighted_list_t list;
    total = 0.0;
    for (uint32_t id = kTrapListFirst;; id += 2) {
        const int32_t trap = btConfig.get_int(id, 0);
        if (trap == 0) break;
        const double weight = btConfig.get_double(id + 1, 0.0);
        // An id without a unit record is left out together with its weight, which keeps `total`
        // equal to the sum of the listed weights. Reading continues behind it; a 0 or a missing
        // entry ends the list.
        if (find_unitinf(trap) == nullptr) continue;
        list.push_back({weight, trap});
        total += weight;
    }
    return list;
}

}  // namespace

int32_t share_count(int32_t count, float share) {
    // A half goes to the even neighbour: 10 cells at 0.25 are 2.5 and give 2, 14 cells are 3.5 and
    // give 4. A negative share gives 0.
    const float product = round_half_even_f(static_cast<float>(count) * share);
    return std::max(0, float_to_i32(product));
}

room_cells_t room_free_cells(const system_t* system, Xorshift::xorshift_t<64>& engine) {
    room_cells_t out;
    if (system == nullptr || system->floor == nullptr || system->floor->width <= 0) return out;
    const stratum::floor_t& floor = *system->floor;
    const auto player = system->get_active_player();
    for (int32_t room = 0; room < floor.room_count && static_cast<size_t>(room) < floor.room_areas.size();
         ++room) {
        const stratum::both_edge_t& area = floor.room_areas[static_cast<size_t>(room)];
        for (int32_t y = area.begin.z; y < area.end.z; ++y)
            for (int32_t x = area.begin.x; x < area.end.x; ++x) {
                const stratum::cell_t cell{x, y};
                // The index names one room per cell, so a cell inside two overlapping room
                // rectangles is not taken twice.
                if (floor.room_index_at(cell) != room || !passable(system, cell)) continue;
                // Counted before the player's cell and cells with objects drop out, so a share of
                // floor_count does not shrink as the floor fills up. `cells` holds just those that
                // can still take a trap.
                ++out.floor_count;
                if (player && player->area().begin == cell) continue;
                if (object_on(system, cell)) continue;
                out.cells.push_back(cell);
            }
    }
    Xorshift::shuffle_targets(out.cells.begin(), out.cells.end(), engine);
    return out;
}

bool add_trap_action_t::before_compute(const logic::target_list_t&) {
    unit::unit_t& u = *user->unit;
    // Having nothing to lay still returns true in this action, while add_trap_ex_action_t returns
    // false.
    if (!lays_traps(u)) return true;
    const auto ai = u.get_ai();
    if (!ai) return true;
    Xorshift::xorshift_t<64> engine = ai->engine_c;

    std::array<int32_t, kRings> counts{};
    // The counts are signed bytes: 0xFF reads as -1 and, like 0, turns the ring off.
    for (int32_t i = 0; i < kRings; ++i) counts[i] = static_cast<int8_t>(record->raw[36 + i]);
    const stratum::both_edge_t& a = u.area();
    std::array<std::vector<stratum::cell_t>, kRings> rings;
    for (int32_t y = a.begin.z - 4; y <= a.end.z + 3; ++y) {
        for (int32_t x = a.begin.x - 4; x <= a.end.x + 3; ++x) {
            if (x >= a.begin.x && x < a.end.x && y >= a.begin.z && y < a.end.z) continue;
            int32_t ring = -1;
            // The innermost ring in use whose box holds the cell takes it, so a ring without a
            // count leaves its cells to the next one out. Counts of 0, 3, 0, 0 put the cells at
            // distances 1 and 2 together into index 1, which lays at most 3.
            for (int32_t i = 0; i < kRings && ring < 0; ++i)
                if (counts[i] > 0 && x >= a.begin.x - 1 - i && x < a.end.x + 1 + i &&
                    y >= a.begin.z - 1 - i && y < a.end.z + 1 + i)
                    ring = i;
            if (ring < 0) continue;
            const stratum::cell_t cell{x, y};
            if (passable(system, cell) && !object_on(system, cell)) rings[ring].push_back(cell);
        }
    }
    for (int32_t i = 0; i < kRings; ++i) {
        std::vector<stratum::cell_t>& ring = rings[i];
        if (ring.empty()) continue;
        const float p = record->read_f32(52 + 4 * i);
        // A chance of 1 or more uses no draws. Below that each cell is kept or dropped separately,
        // so fewer than n can remain; those are then used as they are, without a shuffle.
        if (p < 1.0f)
            std::erase_if(ring, [&](const stratum::cell_t&) { return !data::xorshift64_chance(engine, p); });
        const auto n = static_cast<size_t>(std::max(0, counts[i]));
        if (n < ring.size()) {
            Xorshift::shuffle_targets(ring.begin(), ring.end(), engine);
            ring.resize(n);
        }
    }

    double total = 0.0;
    const data::weighted_list_t traps = config_trap_list(total);
    if (traps.empty()) return true;
    auto token = std::make_shared<int32_t>(0);
    for (const auto& ring : rings)
        for (const stratum::cell_t cell : ring) {
            const int32_t id = data::pick_weighted_with_total(engine, traps, total);
            if (const info::unitinf_t* trap = find_unitinf(id)) lay(*trap, cell, false, token, 0);
        }
    release_at_4(*this, token);
    log_with_user(*this, record->read_i16(34));
    return true;
}

bool add_trap_fr_action_t::before_compute(const logic::target_list_t&) {
    const info::unitinf_t* trap = find_unitinf(record->read_i32(32));
    if (!lays_traps(*user->unit) || trap == nullptr) return true;
    Xorshift::xorshift_t<64> engine = take_trap_engine();
    room_cells_t free = room_free_cells(system, engine);
    const bool ignited_only = system != nullptr && system->difficulty != nullptr &&
                              (system->difficulty->raw[120] & kIgnitedOnlyOption) != 0;
    // The option cancels the share at 56, whose traps are laid unignited; the ignited share at 52
    // still applies.
    const float as_recorded = ignited_only ? 0.0f : record->read_f32(56);
    const float ignited = record->read_f32(52);
    auto token = std::make_shared<int32_t>(0);
    for (const auto& [share, shown] : {std::pair{as_recorded, false}, std::pair{ignited, true}}) {
        // Both shares refer to floor_count, while used cells leave the list, so the passes cannot
        // meet on a cell. With 40 floor cells, shares of 0.1 and 0.05 ask for 4 and 2; if 5 cells
        // are free, the ignited pass gets 1.
        for (int32_t n = share_count(free.floor_count, share); n > 0 && !free.cells.empty(); --n) {
            const stratum::cell_t cell = free.cells.back();
            free.cells.pop_back();
            lay(*trap, cell, shown, token, 1);
        }
    }
    release_at_4(*this, token);
    log_with_user(*this, record->read_i32(36));
    return true;
}

bool add_trap_ex_action_t::before_compute(const logic::target_list_t&) {
    unit::unit_t& u = *user->unit;
    if (is_player(u)) return false;
    const auto ai = u.get_ai();
    if (!ai) return false;
    const tagged_node_t& params = btparam_find(static_cast<int32_t>(record->read_u32(0) & kSkillIdMask));
    drop_lottery_t lottery = btparam_deliverable_lottery(params, ai->trap_ex_count);
    // Raised before the checks below, so a use that lays nothing still changes the count with
    // which the next lottery is asked for.
    ++ai->trap_ex_count;
    data::weighted_list_t traps;
    double total = 0.0;
    for (const drop_candidate_t& c : lottery.candidates)
        if (find_unitinf(c.id) != nullptr) traps.push_back({c.weight, c.id});
    total = lottery.total;
    if (traps.empty()) return false;

    Xorshift::xorshift_t<64> engine = take_trap_engine();
    const double ratio = btparam_number(params, "area-ratio", 0.25);
    room_cells_t free = room_free_cells(system, engine);
    // The ratio applies to the free cells, not to floor_count as in add_trap_fr_action_t: 50 free
    // cells at the default 0.25 are 12.5 and give 12. A ratio above 1 leaves the list whole.
    const int64_t n =
        std::max<int64_t>(0, float_to_i64(round_half_even(static_cast<double>(free.cells.size()) * ratio)));
    if (static_cast<size_t>(n) <= free.cells.size()) free.cells.resize(static_cast<size_t>(n));
    if (free.cells.empty()) return false;

    auto token = std::make_shared<int32_t>(0);
    for (auto it = free.cells.rbegin(); it != free.cells.rend(); ++it) {
        const int32_t id = data::pick_weighted_with_total(engine, traps, total);
        lay(*find_unitinf(id), *it, false, token, 1);
    }
    release_at_4(*this, token);
    return true;
}

int32_t add_trap_usability(unit::unit_t& user, unit::unit_t&, const info::skillinf_t& record, int32_t) {
    bool any = false, all_hidden = true;
    if (user.system != nullptr && user.system->lower_index != nullptr)
        for (const auto& entry : user.system->lower_index->entries) {
            const auto* trap = dynamic_cast<const unit::ltrap_t*>(entry.object.get());
            if (trap == nullptr || trap->race == nullptr || (trap->race->raw[71] & 0x04) == 0) continue;
            any = true;
            if (trap->ext == 0) all_hidden = false;
        }
    // True when at least one trap has the race bit and none of those has ext at 0; with no such
    // trap it is false. The parameter at 32 chooses which way round it counts: traps with ext 1
    // and 0 make x false, giving 0 when the parameter is nonzero and 2 when it is 0.
    const bool x = any && all_hidden;
    if (record.read_i16(32) != 0) return x ? 2 : 0;
    return x ? 0 : 2;
}

int32_t usage_rate_check(unit::unit_t& user, unit::unit_t&, const info::skillinf_t& record,
                         int32_t previous) {
    // An earlier result is turned round, 1 into 0 and other nonzero values into 1, without
    // touching the AI's engine.
    if (previous != 0) return previous == 1 ? 0 : 1;
    const tagged_node_t& params = btparam_find(static_cast<int32_t>(record.read_u32(0) & kSkillIdMask));
    const tagged_node_t* rate = params.find("usage-rate");
    if (rate == nullptr || !rate->is_object()) return 0;
    const auto ai = user.get_ai();
    if (!ai) return 0;
    // The stored engine advances one step per evaluation. Each chance below starts from a copy of
    // this same state, so the draws are not independent, and adding or removing one does not shift
    // the others.
    Xorshift::xorshift_t<64> engine = ai->engine_c;
    ai->engine_c();
    // Wraps a count as a lookup that ignores the size it is given and returns the count.
    const auto at = [](uint32_t count) { return [count](size_t) { return static_cast<size_t>(count); }; };

    const double life = btparam_number(*rate, "life", 0.0);
    if (life > 0.0) {
        const double m = user.max_hp();
        // The divisor is at least 1, so a maximum of 0 does not divide by zero. With life at 0.5,
        // a unit at 60 of 100 gets 1 here; below half, the chances decide.
        const double ratio = user.hp_capped(m) / std::max(1.0, m);
        if (ratio >= life) return 1;
    }
    const double d = btparam_number_at(*rate, "distance", 1.0, at(logic::player_distance_counter_t{user}()));
    const double f = btparam_number_at(*rate, "friendly-unit", 0.0, at(logic::friendly_counter_t{user}()));
    if (f > 0.0) {
        Xorshift::xorshift_t<64> e = engine;
        if (data::xorshift64_chance(e, f * d)) return 0;
    }
    if (user.system != nullptr) {
        const double t =
            btparam_number_at(*rate, "trap", 0.0, at(logic::trap_counter_t{*user.system, false}()));
        if (t > 0.0) {
            Xorshift::xorshift_t<64> e = engine;
            // The sense is reversed here: missing this chance returns 0, whereas the friendly-unit
            // and ignited-trap chances return 0 when they come up. If it does come up, the
            // ignited-trap test follows.
            if (!data::xorshift64_chance(e, t * d)) return 0;
        }
        const double g =
            btparam_number_at(*rate, "ignited-trap", 0.0, at(logic::trap_counter_t{*user.system, true}()));
        if (g > 0.0) {
            Xorshift::xorshift_t<64> e = engine;
            if (data::xorshift64_chance(e, g * d)) return 0;
        }
    }
    return 1;
}

void install_trap_laying() {
    logic::install_action_maker(59, make_action<add_trap_action_t>);
    logic::install_action_maker(63, make_action<add_trap_fr_action_t>);
    logic::install_action_maker(66, make_action<add_trap_ex_action_t>);
    logic::install_action_predicate(59, add_trap_usability);
    // Type 63 passes whatever the user or the floor; a user that cannot lay traps is sorted out in
    // before_compute, which then lays nothing.
    logic::install_action_predicate(
        63, [](unit::unit_t&, unit::unit_t&, const info::skillinf_t&, int32_t) { return 0; });
    logic::install_action_predicate(65, usage_rate_check);
}

}  // namespace quenlow::battle::actions
