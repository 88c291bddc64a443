// Traps sown by enemies and companions: add_trap (type 59) scatters them in up to
// four rings around the user, add_trap_fr (63) and add_trap_ex (66) over the free
// room cells of the floor; usage_rate (65) does nothing when run, its predicate lets
// the AI use a skill with the rates of the skill's parameter object. The traps'
// actors stay hidden until the use's token is released at timing point 4.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/base/cells.h"
#include "battle/logic/action_classes.h"
#include "olib/xorshift.h"

namespace quenlow::battle::actions {

class add_trap_action_t : public logic::add_trap_t {
public:
    using logic::add_trap_t::add_trap_t;
    bool before_compute(const logic::target_list_t& targets) override;
};

class add_trap_fr_action_t : public logic::add_trap_fr_t {
public:
    using logic::add_trap_fr_t::add_trap_fr_t;
    bool before_compute(const logic::target_list_t& targets) override;
};

class add_trap_ex_action_t : public logic::add_trap_ex_t {
public:
    using logic::add_trap_ex_t::add_trap_ex_t;
    bool before_compute(const logic::target_list_t& targets) override;
};

// The free room cells of the floor (passable, not the player's cell, no floor
// object), shuffled with the engine, and the number of passable room cells.
struct room_cells_t {
    std::vector<stratum::cell_t> cells;
    int32_t floor_count = 0;
};
room_cells_t room_free_cells(const system_t* system, Xorshift::xorshift_t<64>& engine);

// round-half-even(count x share) in single precision as a count: NaN and negative
// give 0, huge values the largest count.
int32_t share_count(int32_t count, float share);

int32_t add_trap_usability(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                           int32_t previous);
int32_t usage_rate_check(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                         int32_t previous);

void install_trap_laying();

}  // namespace quenlow::battle::actions
