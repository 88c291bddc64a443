// The call family's variants: the party ambush (type 41) surrounds the player and
// every companion with enemies, the ring summon (73) rings its user with enemies
// nearest its facing first, the crowd summon (77) fills the floor up to a number of
// ordinary enemies, and the bomb throw (45) drops units of one kind onto room cells
// around the thrower, nearest first. Each has a usability predicate that keeps the
// AI from overdoing it.
//
// Enemies come from the call variant services; the new units are presented through
// the family's present_called. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "battle/base/cells.h"
#include "battle/logic/action_classes.h"
#include "data/drop_tables.h"

namespace quenlow {
class tagged_node_t;
}
namespace quenlow::info {
struct skillinf_t;
}

namespace quenlow::battle::actions {

class e_summon_action_t : public logic::e_summon_t {
public:
    using logic::e_summon_t::e_summon_t;
    bool compute(act::subject_t& subject, logic::unit_snapshot_t& target) override;
};

class y_summon_action_t : public logic::y_summon_t {
public:
    using logic::y_summon_t::y_summon_t;
    bool compute(act::subject_t& subject, logic::unit_snapshot_t& target) override;
};

class z_summon_action_t : public logic::z_summon_t {
public:
    using logic::z_summon_t::z_summon_t;
    bool compute(act::subject_t& subject, logic::unit_snapshot_t& target) override;
};

class take_bomb_action_t : public logic::take_bomb_t {
public:
    using logic::take_bomb_t::take_bomb_t;
    // Always true, whether or not a bomb landed.
    bool before_compute(const logic::target_list_t& targets) override;
};

// Living units of the user's battle with a non-zero enemy class, not inert, above
// the record's limit: 2, else 0 (0 always without a limit).
int32_t e_summon_usability(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                           int32_t previous);
// 0 when the ring summon / the crowd summon is wanted, else 2.
int32_t y_summon_usability(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                           int32_t previous);
int32_t z_summon_usability(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                           int32_t previous);
// 2 while more living inert enemies stand on the floor than the record allows, else 0.
int32_t take_bomb_usability(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                            int32_t previous);

bool y_summon_wanted(unit::unit_t& user, const info::skillinf_t& record);
bool z_summon_wanted(unit::unit_t& user, const info::skillinf_t& record);

// Living, not inert units of the battle with enemy class bit 0x01.
int32_t count_ordinary_enemies(const system_t* system);

// The weighted kinds of "deliverable" element `index` of the skill's parameters
// (the skill id's bit 23 ignored); empty when the key is missing or malformed.
drop_lottery_t deliverable_list(int32_t skill_id, uint32_t index);

// A ring cell around the user: its cell and its direction relative to the facing.
struct ring_cell_t {
    stratum::cell_t cell{};
    int32_t relative_dir = 0;
};
// The cells around the area, the one straight ahead of the facing first, then by
// growing angle from it, the counter-clockwise side of a pair first. Empty for a
// facing outside 0..7.
std::vector<ring_cell_t> summon_ring(const stratum::both_edge_t& area, int32_t dir);

void install_call_variants();

}  // namespace quenlow::battle::actions
