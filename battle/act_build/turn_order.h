// The order in which the companions and the enemies take their turns within one
// stage of the turn schedule.
//
// A turn_order_t is made for one sort: it remembers the commanding unit's cell as
// it was when the sort began and caches the per-unit answers (the shared cell and
// the engagement) for that sort only. The comparators take weak references; a
// unit that is gone sorts after a present one. "Equal" here is not transitive, so
// the candidates are sorted with an insertion sort, which never reads outside the
// list whatever the comparator answers. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "battle/base/cells.h"

namespace quenlow::battle {
class system_t;
namespace unit {
class unit_t;
}

namespace act_build {

class turn_order_t {
public:
    // room: the stratum room index of the commanding unit's cell (-1 for none).
    turn_order_t(system_t& system, const unit::unit_t& turn_unit, int32_t room);

    // True when a goes before b.
    bool valet_turn_less(const std::weak_ptr<unit::unit_t>& a, const std::weak_ptr<unit::unit_t>& b);
    bool enemy_turn_less(const std::weak_ptr<unit::unit_t>& a, const std::weak_ptr<unit::unit_t>& b);

    // Another unit stands on the valet's top-left cell: the turn unit (as it stood
    // when the sort began) or another companion.
    bool shares_turn_cell(const unit::unit_t& unit);
    // 1 when the enemy engages the turn unit or can strike a companion, else 0.
    int32_t engaged_rank(const unit::unit_t& unit);

private:
    bool valet_less(const unit::unit_t& a, const unit::unit_t& b);
    bool enemy_less(const unit::unit_t& a, const unit::unit_t& b);
    int32_t room_of(const unit::unit_t& unit) const;

    system_t& system_;
    const unit::unit_t& turn_unit_;
    stratum::cell_t turn_cell_;
    int32_t room_;
    std::map<const unit::unit_t*, bool> shares_cell_;
    std::map<const unit::unit_t*, int32_t> ranks_;
};

// Sorts two or more candidates of a stage: companions (enemies false) or enemies.
void sort_turn_candidates(std::vector<std::shared_ptr<unit::unit_t>>& candidates, bool enemies,
                          unit::unit_t& turn_unit, int32_t room);

// Whether the enemy stands where its normal attack reaches the turn unit, which it
// may strike.
bool is_in_contact(const unit::unit_t& unit, const unit::unit_t& turn_unit);

}  // namespace act_build
}  // namespace quenlow::battle
