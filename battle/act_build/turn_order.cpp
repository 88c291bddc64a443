#include "battle/act_build/turn_order.h"

#include <climits>
#include <tuple>

#include "battle/act_build/geometry.h"
#include "battle/act_build/valet_walks.h"
#include "battle/ai/reach.h"
#include "battle/ai/target_tests.h"
#include "battle/base/system.h"
#include "battle/stratum/floor.h"
#include "battle/unit/unit.h"
#include "data/record_types.h"

namespace quenlow::battle::act_build {

namespace {

constexpr uint32_t kFoes = 2;  // side code of the AI's pair test

int32_t turn_priority(const unit::unit_t& u) {
    return u.data != nullptr ? u.data->read_i32(16) : 0;
}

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
    for (const auto& [key, weak] : system.companions)
        if (weak.lock().get() == &u) return {key.cockpit_flag, int64_t{key.cockpit}};
    return {};
}

// Both comparators: a unit that is gone sorts after one that is present.
template <class Less>
bool compare_weak(const std::weak_ptr<unit::unit_t>& a, const std::weak_ptr<unit::unit_t>& b, Less less) {
    const auto ua = a.lock();
    const auto ub = b.lock();
    if (!ua || !ub) return ua != nullptr;
    return less(*ua, *ub);
}

}  // namespace

bool is_in_contact(const unit::unit_t& unit, const unit::unit_t& turn_unit) {
    if (&unit == &turn_unit || !logic::can_target(unit, turn_unit, kFoes)) return false;
    return logic::target_in_cells(unit, turn_unit.area, true, logic::attack_range_cells(unit));
}

turn_order_t::turn_order_t(system_t& system, const unit::unit_t& turn_unit, int32_t room)
    : system_(system), turn_unit_(turn_unit), turn_cell_(turn_unit.area.begin), room_(room) {}

int32_t turn_order_t::room_of(const unit::unit_t& unit) const {
    return system_.floor != nullptr ? system_.floor->room_index_at(unit.area.begin) : -1;
}

bool turn_order_t::shares_turn_cell(const unit::unit_t& unit) {
    const auto [it, fresh] = shares_cell_.try_emplace(&unit, false);
    if (fresh)
        it->second =
            (unit.area.begin == turn_cell_ && &unit != &turn_unit_) || any_other_valet_on_cell(system_, unit);
    return it->second;
}

int32_t turn_order_t::engaged_rank(const unit::unit_t& unit) {
    const auto [it, fresh] = ranks_.try_emplace(&unit, 0);
    if (fresh)
        it->second = is_in_contact(unit, turn_unit_) || any_valet_in_attack_range(system_, unit) ? 1 : 0;
    return it->second;
}

bool turn_order_t::valet_less(const unit::unit_t& a, const unit::unit_t& b) {
    if ((a.party_flags() & unit::kTypeValet) == 0 || (b.party_flags() & unit::kTypeValet) == 0) return false;
    const bool sa = shares_turn_cell(a);
    const bool sb = shares_turn_cell(b);
    if (sa != sb) return sa;
    const party_rank_t ra = party_rank(system_, a);
    const party_rank_t rb = party_rank(system_, b);
    return std::tie(ra.mark, ra.rank) < std::tie(rb.mark, rb.rank);
}

bool turn_order_t::enemy_less(const unit::unit_t& a, const unit::unit_t& b) {
    const uint8_t fa = a.hostile_flags();
    const uint8_t fb = b.hostile_flags();
    if (fa != 0 && fb != 0 && ((fa ^ fb) & 1) != 0) return (fa & 1) != 0;
    const int32_t pa = turn_priority(a);
    const int32_t pb = turn_priority(b);
    if (pa != pb) return pa < pb;
    if (areas_adjacent(a.area, b.area)) {
        const int32_t room_a = room_of(a);
        const int32_t room_b = room_of(b);
        if (room_ != -1 && room_a == room_ && room_b == room_) {
            const int32_t ea = engaged_rank(a);
            const int32_t eb = engaged_rank(b);
            if (ea != 0 || eb != 0) return ea > eb;
        } else if (room_a == -1 && room_b == -1 && a.dir == b.dir) {
            const stratum::cell_t ca = a.area.begin;
            const stratum::cell_t cb = b.area.begin;
            switch (a.dir) {
                case 0:
                    return ca.z < cb.z;
                case 2:
                    return ca.x > cb.x;
                case 4:
                    return ca.z > cb.z;
                case 6:
                    return ca.x < cb.x;
                default:
                    break;
            }
        }
    }
    if (pa != 1) return false;
    const int64_t da = squared_distance(a.area.begin, turn_cell_);
    const int64_t db = squared_distance(b.area.begin, turn_cell_);
    if (da != db) return da < db;
    int64_t va = INT32_MAX, vb = INT32_MAX;
    nearest_valet_distances(system_, a, b, va, vb);
    return va < vb;
}

bool turn_order_t::valet_turn_less(const std::weak_ptr<unit::unit_t>& a,
                                   const std::weak_ptr<unit::unit_t>& b) {
    return compare_weak(a, b,
                        [this](const unit::unit_t& x, const unit::unit_t& y) { return valet_less(x, y); });
}

bool turn_order_t::enemy_turn_less(const std::weak_ptr<unit::unit_t>& a,
                                   const std::weak_ptr<unit::unit_t>& b) {
    return compare_weak(a, b,
                        [this](const unit::unit_t& x, const unit::unit_t& y) { return enemy_less(x, y); });
}

void sort_turn_candidates(std::vector<std::shared_ptr<unit::unit_t>>& candidates, bool enemies,
                          unit::unit_t& turn_unit, int32_t room) {
    if (candidates.size() < 2 || turn_unit.system == nullptr) return;
    turn_order_t order(*turn_unit.system, turn_unit, room);
    const auto less = [&](const std::shared_ptr<unit::unit_t>& a, const std::shared_ptr<unit::unit_t>& b) {
        return enemies ? order.enemy_turn_less(a, b) : order.valet_turn_less(a, b);
    };
    // Insertion sort: bounded by the list whatever the comparator answers.
    for (size_t i = 1; i < candidates.size(); ++i) {
        for (size_t j = i; j > 0 && less(candidates[j], candidates[j - 1]); --j)
            std::swap(candidates[j], candidates[j - 1]);
    }
}

}  // namespace quenlow::battle::act_build
