// Items taken from the player: drop_items (type 32) knocks carried items onto the
// floor around the player, where fragile ones may break; drop_equip (68) strips
// equipped pieces and scatters them; unequip (70) only takes pieces off, deciding
// once per use and target whether it hits.
#pragma once

#include <cstdint>

#include "battle/logic/action_classes.h"

namespace quenlow::battle::actions {

class drop_items_action_t : public logic::drop_items_t {
public:
    using logic::drop_items_t::drop_items_t;
    bool compute(act::subject_t& subject, logic::unit_snapshot_t& target) override;
};

class drop_equip_action_t : public logic::drop_equip_t {
public:
    using logic::drop_equip_t::drop_equip_t;
    bool before_compute(const logic::target_list_t& targets) override;
};

class unequip_action_t : public logic::unequip_t {
public:
    using logic::unequip_t::unequip_t;
    bool is_hit(logic::unit_snapshot_t& target) override;
    bool compute(act::subject_t& subject, logic::unit_snapshot_t& target) override;
};

// 0 when the candidate is the living, active player holding an unequipped item with
// a record; else 2.
int32_t drop_items_usability(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                             int32_t previous);

void install_item_drops();

}  // namespace quenlow::battle::actions
