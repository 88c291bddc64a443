/*
 * Puts the units of one stage in acting order by reading them into keys and sorting positions
 * rather than the units themselves. Enemies get a stable sort when their adjacent pairs agree with
 * the plain ordering of the keys, and an insertion sort otherwise. The memory class keeps such a
 * stable result together with the scene it was made under, and later runs filter it instead of
 * sorting again. Its order method must have kept a list before update can confirm it and next can
 * walk it. A result that asked for engagement is not kept, because the keys cannot show when that
 * answer changes.
 */
#include "battle/act_build/turn_order.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <tuple>
#include <utility>

#include "battle/act_build/geometry.h"
#include "battle/act_build/valet_walks.h"
#include "battle/ai/reach.h"
#include "battle/ai/target_tests.h"
#include "battle/base/system.h"
#include "battle/stratum/floor.h"
#include "battle/unit/unit.h"
#include "data/record_types.h"

namespace quenlow::battle::act_build {

namespace turn_order_local {

constexpr uint32_t kFoes = 2;  // side code of the AI's pair test

// Lower values act first, so a unit without data, counted as 0, goes ahead of those with a
// positive priority.
int32_t turn_priority(const unit::unit_t& u) {
    return u.data() != nullptr ? u.data()->read_i32(16) : 0;
}

// Widened before the subtraction so that the difference of two 32-bit coordinates cannot overflow.
// Cells (3,1) and (0,5) give 9 + 16 = 25; the root is not needed, as the results are only compared
// with each other.
int64_t squared_distance(stratum::cell_t a, stratum::cell_t b) {
    const int64_t dx = int64_t{a.x} - b.x;
    const int64_t dz = int64_t{a.z} - b.z;
    return dx * dx + dz * dz;
}

// The place in the party: the player first, then the companions by their key,
// units without a key last. The mark is the key's cockpit flag.
struct party_rank_t {
    bool mark = false;
    int64_t rank = INT32_MAX;
};

party_rank_t party_rank(const system_t& system, const unit::unit_t& u) {
    const uint8_t type = u.party_flags();
    if ((type & unit::kTypePlayer) != 0) return {false, -1};
    if (type == 0) return {};
    // Compares addresses, so an expired companion locks to null and matches no unit.
    for (const auto& [key, weak] : system.companions)
        if (weak.lock().get() == &u) return {key.cockpit_flag, int64_t{key.cockpit}};
    return {};
}

// Sorts the positions by insertion: bounded by the list whatever the comparator
// answers, and the answer the order has always had.
template <class Less>
void insertion_sort(std::vector<uint32_t>& positions, Less less) {
    // A unit stops at the first neighbour it is not less than, even if it would be less than one
    // further up. Ties therefore keep their input order, and with an order that is not transitive
    // the result depends on the input order.
    for (size_t i = 1; i < positions.size(); ++i) {
        for (size_t j = i; j > 0 && less(positions[j], positions[j - 1]); --j)
            std::swap(positions[j], positions[j - 1]);
    }
}

// C++ division truncates towards zero, which would make the bucket around zero wider than the
// others. For -1 / 4 the quotient is 0 with a remainder and differing signs, so the answer is -1;
// -4 / 4 has no remainder and stays -1.
int64_t floor_div(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace turn_order_local

bool is_in_contact(const unit::unit_t& unit, const unit::unit_t& turn_unit) {
    if (&unit == &turn_unit || !logic::can_target(unit, turn_unit, turn_order_local::kFoes)) return false;
    return logic::target_in_cells(unit, turn_unit.area(), true, logic::attack_range_cells(unit));
}

turn_comparator_t::turn_comparator_t(system_t& system, const unit::unit_t& turn_unit, int32_t room)
    : system_(system), turn_unit_(turn_unit), turn_cell_(turn_unit.area().begin), room_(room) {}

// The answer is worked out on the first request and then read from the map, so it does not follow
// units that move during the sort. The turn unit is excluded from the first test, or it would
// share its own cell.
bool turn_comparator_t::shares_turn_cell(const unit::unit_t& unit) {
    const auto [it, fresh] = shares_cell_.try_emplace(&unit, false);
    if (fresh)
        it->second = (unit.area().begin == turn_cell_ && &unit != &turn_unit_) ||
                     any_other_valet_on_cell(system_, unit);
    return it->second;
}

// The entry is made even when the answer is 0. That matters beyond caching: engagement_asked only
// looks at whether this map is empty.
int32_t turn_comparator_t::engaged_rank(const unit::unit_t& unit) {
    const auto [it, fresh] = ranks_.try_emplace(&unit, 0);
    if (fresh)
        it->second = is_in_contact(unit, turn_unit_) || any_valet_in_attack_range(system_, unit) ? 1 : 0;
    return it->second;
}

// Reads no cache and asks no engagement, so the memory can call it on a const comparator to check
// a kept unit. The engagement and the companion distance stay at -1 until a comparison needs them.
enemy_turn_key_t turn_comparator_t::enemy_key(const unit::unit_t& unit) const {
    enemy_turn_key_t key;
    key.unit = &unit;
    key.side = unit.hostile_flags();
    key.priority = turn_order_local::turn_priority(unit);
    key.room = system_.floor != nullptr ? system_.floor->room_index_at(unit.area().begin) : -1;
    key.distance = turn_order_local::squared_distance(unit.area().begin, turn_cell_);
    return key;
}

valet_turn_key_t turn_comparator_t::valet_key(const unit::unit_t& unit) {
    valet_turn_key_t key;
    key.valet = (unit.party_flags() & unit::kTypeValet) != 0;
    if (!key.valet) return key;
    key.shares_cell = shares_turn_cell(unit);
    const turn_order_local::party_rank_t rank = turn_order_local::party_rank(system_, unit);
    key.mark = rank.mark;
    key.rank = rank.rank;
    return key;
}

int32_t turn_comparator_t::engaged_of(enemy_turn_key_t& key) {
    if (key.engaged < 0) key.engaged = engaged_rank(*key.unit);
    return key.engaged;
}

// Reached only for two enemies of priority 1 at the same distance from the turn cell. A squared
// distance is not negative, which leaves -1 free to mean not yet asked.
int64_t turn_comparator_t::valet_distance_of(enemy_turn_key_t& key) {
    if (key.valet_distance < 0) {
        int64_t nearest = INT32_MAX, unused = INT32_MAX;
        nearest_valet_distances(system_, *key.unit, *key.unit, nearest, unused);
        key.valet_distance = nearest;
    }
    return key.valet_distance;
}

// The mark is compared before the rank, so (false, 7) goes before (true, 2). The player's rank of
// -1 puts it ahead of the other unmarked units that agree with it on cell sharing.
bool turn_comparator_t::valet_key_less(const valet_turn_key_t& a, const valet_turn_key_t& b) {
    if (!a.valet || !b.valet) return false;
    if (a.shares_cell != b.shares_cell) return a.shares_cell;
    return std::tie(a.mark, a.rank) < std::tie(b.mark, b.rank);
}

bool turn_comparator_t::adjacent_rule(enemy_turn_key_t& a, enemy_turn_key_t& b, bool& a_first) {
    if (!areas_adjacent(a.unit->area(), b.unit->area())) return false;
    // Inside the commanding unit's room an engaged enemy goes before one that is not. If both are
    // engaged the rule still decides, with a_first false whichever way round it is asked: the pair
    // is equal and its distances are not consulted. If neither is, the ranks decide.
    if (room_ != -1 && a.room == room_ && b.room == room_) {
        const int32_t ea = engaged_of(a);
        const int32_t eb = engaged_of(b);
        a_first = ea > eb;
        return ea != 0 || eb != 0;
    }
    if (a.room != -1 || b.room != -1 || a.unit->dir() != b.unit->dir()) return false;
    const stratum::cell_t ca = a.unit->area().begin;
    const stratum::cell_t cb = b.unit->area().begin;
    // Each handled facing compares one axis in one direction: with dir 2, x = 5 goes before x = 4.
    // Equal coordinates on that axis still count as decided and make the pair equal, while other
    // dir values leave the pair to the ranks.
    switch (a.unit->dir()) {
        case 0:
            a_first = ca.z < cb.z;
            return true;
        case 2:
            a_first = ca.x > cb.x;
            return true;
        case 4:
            a_first = ca.z > cb.z;
            return true;
        case 6:
            a_first = ca.x < cb.x;
            return true;
        default:
            return false;
    }
}

bool turn_comparator_t::enemy_rank_less(enemy_turn_key_t& a, enemy_turn_key_t& b) {
    // Only the lowest bit matters, and only when both sides are set. Sides 1 and 2 differ in it,
    // so 1 goes first; sides 1 and 3 agree in it and fall through to the priority.
    if (a.side != 0 && b.side != 0 && ((a.side ^ b.side) & 1) != 0) return (a.side & 1) != 0;
    if (a.priority != b.priority) return a.priority < b.priority;
    // Distances count for priority 1 alone. Enemies sharing another priority are equal here and
    // keep their input order.
    if (a.priority != 1) return false;
    if (a.distance != b.distance) return a.distance < b.distance;
    return valet_distance_of(a) < valet_distance_of(b);
}

// Has the same first two steps as enemy_rank_less but puts the adjacency rule before the
// distances. The two must stay in step, since enemy_ranks_hold skips the pairs those steps decide.
bool turn_comparator_t::enemy_key_less(enemy_turn_key_t& a, enemy_turn_key_t& b) {
    if (a.side != 0 && b.side != 0 && ((a.side ^ b.side) & 1) != 0) return (a.side & 1) != 0;
    if (a.priority != b.priority) return a.priority < b.priority;
    bool a_first = false;
    if (adjacent_rule(a, b, a_first)) return a_first;
    return enemy_rank_less(a, b);
}

bool turn_comparator_t::enemy_ranks_hold(std::vector<enemy_turn_key_t>& keys) {
    // The side rule orders the list only when every side is set or none is.
    const auto sided = [](const enemy_turn_key_t& k) { return k.side != 0; };
    // A mixed list can form a cycle. Take side 1 with priority 5, side 0 with priority 3 and side
    // 2 with priority 1: the first beats the third by side, the third beats the second by
    // priority, and the second beats the first by priority.
    if (!std::all_of(keys.begin(), keys.end(), sided) && std::any_of(keys.begin(), keys.end(), sided))
        return false;
    // Adjacent units stand less than a bucket apart (the widest unit and one more),
    // so only pairs of neighbouring buckets are tried.
    int64_t widest = 1;
    for (const enemy_turn_key_t& k : keys) {
        const stratum::both_edge_t& r = k.unit->area();
        widest = std::max(
            {widest, std::abs(int64_t{r.end.x} - r.begin.x), std::abs(int64_t{r.end.z} - r.begin.z)});
    }
    const int64_t bucket = widest + 1;
    // A bucket packed into one word that sorts as (bx, bz) do: the coordinates are
    // 32-bit and a bucket is at least 2 wide, so bx and bz and their neighbours fit.
    const auto pack = [](int64_t bx, int64_t bz) {
        // Flipping the top bit makes unsigned order match signed order: -1 becomes 0x7fffffff and
        // 0 becomes 0x80000000, so bucket -1 still sorts before bucket 0.
        return (static_cast<uint64_t>(static_cast<uint32_t>(bx) ^ 0x80000000u) << 32) |
               (static_cast<uint32_t>(bz) ^ 0x80000000u);
    };
    std::vector<std::pair<uint64_t, uint32_t>> cells;
    std::vector<std::pair<int64_t, int64_t>> buckets;
    cells.reserve(keys.size());
    buckets.reserve(keys.size());
    for (uint32_t i = 0; i < keys.size(); ++i) {
        const stratum::cell_t c = keys[i].unit->area().begin;
        buckets.emplace_back(turn_order_local::floor_div(c.x, bucket),
                             turn_order_local::floor_div(c.z, bucket));
        cells.emplace_back(pack(buckets.back().first, buckets.back().second), i);
    }
    std::sort(cells.begin(), cells.end());
    // Walked in bucket order, the first bucket of each of the three rows only moves
    // forward: one pointer per row finds it without a search.
    size_t row_start[3] = {0, 0, 0};
    for (const auto& [word, i] : cells) {
        const auto [bx, bz] = buckets[i];
        for (int64_t dx = -1; dx <= 1; ++dx) {
            // Buckets with the same bx and neighbouring bz are contiguous once sorted, so one
            // range covers three of them. For bucket (2,5) the three passes scan bz 4 to 6 under
            // bx 1, 2 and 3.
            const uint64_t first = pack(bx + dx, bz - 1);
            const uint64_t last = pack(bx + dx, bz + 1);
            size_t& r = row_start[dx + 1];
            while (r < cells.size() && cells[r].first < first) ++r;
            for (auto it = cells.begin() + static_cast<std::ptrdiff_t>(r);
                 it != cells.end() && it->first <= last; ++it) {
                const uint32_t j = it->second;
                // A pair is met from both of its ends; handling it only from the smaller index is
                // enough because both directions are compared below.
                if (j <= i) continue;
                enemy_turn_key_t& a = keys[i];
                enemy_turn_key_t& b = keys[j];
                // Where the side or the priority decides, both orders decide alike; so
                // do they where the adjacency rule does not decide (it is symmetric).
                if (a.side != 0 && b.side != 0 && ((a.side ^ b.side) & 1) != 0) continue;
                if (a.priority != b.priority) continue;
                bool a_first = false, b_first = false;
                if (!adjacent_rule(a, b, a_first)) continue;
                adjacent_rule(b, a, b_first);
                // Both directions must match, so that a tie under the adjacency rule is also a tie
                // under the ranks. Two engaged neighbours of priority 1 at distances 4 and 9 tie
                // under the rule but not under the ranks, and the list falls back to insertion.
                if (enemy_rank_less(a, b) != a_first || enemy_rank_less(b, a) != b_first) return false;
            }
        }
    }
    return true;
}

namespace turn_order_local {

// Sorts the enemies' places by their keys; true when that was the stable sort of
// the keys and no comparison asked a unit's engagement, so that the answer holds
// for any part of the list whose keys stay as they are.
template <class Unit>
bool sort_enemy_positions(turn_comparator_t& order, const std::vector<Unit>& candidates,
                          std::vector<enemy_turn_key_t>& keys, std::vector<uint32_t>& positions) {
    keys.clear();
    keys.reserve(candidates.size());
    for (const auto& c : candidates) keys.push_back(order.enemy_key(*c));
    // Positions start as the input order, which is what ties fall back to. The keys stay parallel
    // to the candidates throughout; only the positions are moved.
    positions.resize(candidates.size());
    std::iota(positions.begin(), positions.end(), 0u);
    if (order.enemy_ranks_hold(keys)) {
        std::stable_sort(positions.begin(), positions.end(),
                         [&](uint32_t a, uint32_t b) { return order.enemy_rank_less(keys[a], keys[b]); });
        // The check in enemy_ranks_hold may itself have asked for engagement and still found
        // agreement. The order is then right for now but may not be reused.
        return !order.engagement_asked();
    }
    insertion_sort(positions, [&](uint32_t a, uint32_t b) { return order.enemy_key_less(keys[a], keys[b]); });
    return false;
}

// Positions must name each candidate exactly once, since the units are moved out: a repeated place
// would yield an emptied pointer. With {2, 0, 1} the old third unit comes first.
template <class Unit>
void apply_positions(std::vector<Unit>& candidates, const std::vector<uint32_t>& positions) {
    std::vector<Unit> sorted;
    sorted.reserve(candidates.size());
    for (const uint32_t p : positions) sorted.push_back(std::move(candidates[p]));
    candidates = std::move(sorted);
}

// Leaves out the two values read on demand. The companion distance is covered by comparing the
// areas of the unit and the companions, and orders that asked for engagement are not kept.
bool same_key(const enemy_turn_key_t& a, const enemy_turn_key_t& b) {
    return a.side == b.side && a.priority == b.priority && a.room == b.room && a.distance == b.distance;
}

// Shared by the list of shared units and the kept list's plain one.
template <class Unit>
void sort_candidates(std::vector<Unit>& candidates, bool enemies, unit::unit_t& turn_unit, int32_t room) {
    if (candidates.size() < 2 || turn_unit.system == nullptr) return;
    turn_comparator_t order(*turn_unit.system, turn_unit, room);
    std::vector<uint32_t> positions(candidates.size());
    std::iota(positions.begin(), positions.end(), 0u);
    if (enemies) {
        std::vector<enemy_turn_key_t> keys;
        turn_order_local::sort_enemy_positions(order, candidates, keys, positions);
    } else {
        std::vector<valet_turn_key_t> keys;
        keys.reserve(candidates.size());
        for (const auto& c : candidates) keys.push_back(order.valet_key(*c));
        const auto less = [&](uint32_t a, uint32_t b) {
            return turn_comparator_t::valet_key_less(keys[a], keys[b]);
        };
        // A unit that is no companion is equal to every other: see the header.
        if (std::all_of(keys.begin(), keys.end(), [](const valet_turn_key_t& k) { return k.valet; }))
            std::stable_sort(positions.begin(), positions.end(), less);
        else
            turn_order_local::insertion_sort(positions, less);
    }
    apply_positions(candidates, positions);
}

}  // namespace turn_order_local

void sort_to_act_list(std::vector<std::shared_ptr<unit::unit_t>>& candidates, bool enemies,
                      unit::unit_t& turn_unit, int32_t room) {
    turn_order_local::sort_candidates(candidates, enemies, turn_unit, room);
}

// Goes on past an expired companion so that the list holds all the living ones, but the false
// result stops both callers from relying on a kept order. The stored pointers are only compared,
// not followed.
bool enemy_to_act_memory_t::read_companions(const system_t& system, std::vector<companion_t>& out) {
    out.clear();
    bool all_here = true;
    for (const auto& [key, weak] : system.companions) {
        const auto valet = weak.lock();
        if (!valet) {
            all_here = false;
            continue;
        }
        out.push_back({valet.get(), valet->area()});
    }
    return all_here;
}

// The expiry test catches a new unit placed at the address of a dead one. Area and facing are
// compared besides the key because the adjacency rule reads them directly.
bool enemy_to_act_memory_t::stands_as_kept(const kept_unit_t& was, const unit::unit_t& unit,
                                           const turn_comparator_t& order) const {
    return was.listed == &unit && !was.unit.expired() && was.area == unit.area() && was.dir == unit.dir() &&
           turn_order_local::same_key(was.key, order.enemy_key(unit));
}

bool enemy_to_act_memory_t::answers_for(const std::vector<unit::unit_t*>& candidates,
                                        turn_comparator_t& order) {
    // Merges two lists in ascending id order. Kept ids 3, 5, 8 against candidates 3, 8 give taken_
    // {0, -1, 1}. A new, repeated, returning or out-of-order candidate finds no match and fails
    // the whole answer.
    taken_.assign(kept_.size(), -1);
    size_t k = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const unit::unit_t& c = *candidates[i];
        while (k < kept_.size() && (gone_[k] != 0 || kept_[k].id < c.id)) ++k;
        if (k == kept_.size() || !stands_as_kept(kept_[k], c, order)) return false;
        taken_[k++] = static_cast<int64_t>(i);
    }
    return true;
}

bool enemy_to_act_memory_t::same_scene(const system_t& system, const unit::unit_t& commanding, int32_t room) {
    if (&commanding != turn_unit_ || commanding.area().begin != turn_cell_ || room != room_ ||
        system.floor != floor_)
        return false;
    return read_companions(system, companions_now_) && companions_now_ == companions_;
}

bool enemy_to_act_memory_t::update(std::span<const change_t> changes, unit::unit_t& commanding,
                                   int32_t room) {
    // Once cleared here, the list becomes valid again only when order sorts afresh and keeps the
    // result.
    if (!valid_ || commanding.system == nullptr || !same_scene(*commanding.system, commanding, room)) {
        valid_ = false;
        return false;
    }
    const turn_comparator_t order(*commanding.system, commanding, room);
    for (const change_t& c : changes) {
        // Relies on kept_ being strictly ascending by id. The id is read through the pointer, so a
        // unit reported as no longer listed must still exist during this call.
        const auto it = std::lower_bound(kept_.begin(), kept_.end(), c.unit->id,
                                         [](const kept_unit_t& k, int32_t id) { return k.id < id; });
        const bool kept = it != kept_.end() && it->id == c.unit->id && it->listed == c.unit;
        const size_t k = static_cast<size_t>(it - kept_.begin());
        if (!c.listed) {
            // The test on gone_ keeps a unit reported twice from being counted twice.
            if (kept && gone_[k] == 0) {
                gone_[k] = 1;
                ++gone_count_;
            }
            continue;
        }
        // A unit listed again, or anew, or with other keys: its place is not known.
        if (!kept || gone_[k] != 0 || !stands_as_kept(*it, *c.unit, order)) {
            valid_ = false;
            return false;
        }
    }
    // Closing up renumbers turn_, so a cursor obtained from next before this call may no longer
    // point at the same place.
    if (gone_count_ * 2 > kept_.size()) close_up();
    while (front_ < turn_.size() && gone_[turn_[front_]] != 0) ++front_;
    return true;
}

// The cursor is a place in turn_ and is left just past the unit returned; starting from 0 and
// repeating until null visits the units still listed in turn order.
unit::unit_t* enemy_to_act_memory_t::next(size_t& cursor) const {
    if (cursor < front_) cursor = front_;
    while (cursor < turn_.size() && gone_[turn_[cursor]] != 0) ++cursor;
    return cursor < turn_.size() ? kept_[turn_[cursor++]].listed : nullptr;
}

bool enemy_to_act_memory_t::lists(const unit::unit_t* unit) const {
    for (size_t k = 0; k < kept_.size(); ++k)
        if (kept_[k].listed == unit && gone_[k] == 0) return true;
    return false;
}

void enemy_to_act_memory_t::keep(const std::vector<unit::unit_t*>& candidates,
                                 const std::vector<enemy_turn_key_t>& keys,
                                 const std::vector<uint32_t>& positions) {
    kept_.clear();
    kept_.reserve(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i) {
        const unit::unit_t& c = *candidates[i];
        // The merge with a later run's candidates walks both in map order.
        if (!kept_.empty() && kept_.back().id >= c.id) {
            valid_ = false;
            return;
        }
        enemy_turn_key_t key = keys[i];
        // What these values decided is already settled in turn_, and later checks do not compare
        // them.
        key.valet_distance = -1;
        key.engaged = -1;
        kept_.push_back({std::static_pointer_cast<unit::unit_t>(candidates[i]->shared_from_this()),
                         candidates[i], c.id, key, c.area(), c.dir()});
    }
    // The positions index the candidates, and kept_ was filled in that same order, so they serve
    // unchanged as places in kept_.
    turn_ = positions;
    gone_.assign(kept_.size(), 0);
    gone_count_ = 0;
    front_ = 0;
    valid_ = true;
}

// Reads the taken_ that answers_for filled, so it may only follow a successful call of it. With 10
// kept units, 5 gone leave the list as it is and the sixth closes it up.
void enemy_to_act_memory_t::drop_untaken() {
    for (size_t k = 0; k < kept_.size(); ++k)
        if (taken_[k] < 0 && gone_[k] == 0) {
            gone_[k] = 1;
            ++gone_count_;
        }
    // Each run walks the whole list: closed up once half of it is gone, the walks
    // stay within twice the units still listed.
    if (gone_count_ * 2 > kept_.size()) close_up();
}

// Survivors slide down in place, which keeps them ascending by id, and turn_ is rewritten through
// the map of old to new places. With unit 1 of four gone, place is {0, none, 1, 2} and turn_ {3,
// 1, 0, 2} becomes {2, 0, 1}.
void enemy_to_act_memory_t::close_up() {
    constexpr uint32_t kNone = UINT32_MAX;
    std::vector<uint32_t> place(kept_.size(), kNone);
    size_t n = 0;
    for (size_t k = 0; k < kept_.size(); ++k) {
        if (gone_[k] != 0) continue;
        place[k] = static_cast<uint32_t>(n);
        if (n != k) kept_[n] = std::move(kept_[k]);
        ++n;
    }
    kept_.resize(n);
    size_t t = 0;
    for (const uint32_t k : turn_)
        if (place[k] != kNone) turn_[t++] = place[k];
    turn_.resize(t);
    gone_.assign(n, 0);
    gone_count_ = 0;
    front_ = 0;
}

void enemy_to_act_memory_t::order(std::vector<unit::unit_t*>& candidates, bool enemies,
                                  unit::unit_t& commanding, int32_t room) {
    // These runs leave the kept enemy list untouched, so sorting companions in between does not
    // cost it.
    if (!enemies || candidates.size() < 2 || commanding.system == nullptr) {
        turn_order_local::sort_candidates(candidates, enemies, commanding, room);
        return;
    }
    system_t& system = *commanding.system;
    turn_comparator_t order(system, commanding, room);
    if (valid_ && same_scene(system, commanding, room) && answers_for(candidates, order)) {
        // Walks the kept order and picks those still present: turn_ {2, 0, 1} with taken_ {0, -1,
        // 1} gives candidates 1 and then 0.
        sorted_.clear();
        for (const uint32_t k : turn_)
            if (taken_[k] >= 0) sorted_.push_back(candidates[static_cast<size_t>(taken_[k])]);
        candidates.swap(sorted_);
        sorted_.clear();
        // Must come after the walk above, because closing up renumbers turn_ while taken_ still
        // uses the old places.
        drop_untaken();
        return;
    }
    std::vector<enemy_turn_key_t> keys;
    std::vector<uint32_t> positions;
    valid_ = false;
    std::vector<companion_t> companions;
    const bool companions_here = read_companions(system, companions);
    // The sort has to stay on the left of the test. Were companions_here checked first, a missing
    // companion would skip the sort, leave the positions empty, and apply_positions would then
    // empty the candidates.
    if (turn_order_local::sort_enemy_positions(order, candidates, keys, positions) && companions_here) {
        keep(candidates, keys, positions);
        turn_unit_ = &commanding;
        turn_cell_ = commanding.area().begin;
        room_ = room;
        floor_ = system.floor;
        companions_ = std::move(companions);
    }
    // Comes after keep, which needs the candidates in the order that the keys and positions refer
    // to.
    turn_order_local::apply_positions(candidates, positions);
}

}  // namespace quenlow::battle::act_build
