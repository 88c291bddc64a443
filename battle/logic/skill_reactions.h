// What follows a target's compute and the end of a use: counters, reaction skills
// and the alarm of the dormant NPCs (queued in the battle system's counter queue,
// never run at once), defeat reports, the weapon-wear check, the costs with their
// TP events, the item line, the thrown item, the item consumption and the warp
// bookkeeping.
//
// reaction_steps_t is the executor's installed set of steps; the battle system
// installs it when it starts (install_reaction_steps). The small rules it is built
// from are given here too, for the turn start and for tests.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/logic/skill_executor.h"
#include "olib/xorshift.h"

namespace quenlow::info {
struct passiveinf_t;
}

namespace quenlow::battle::logic {

class reaction_steps_t : public skill_use_steps_t {
public:
    void react(skill_use_state_t& s, unit_snapshot_t& target) override;
    void alarm(skill_use_state_t& s, unit_snapshot_t& target) override;
    void remember_cells(skill_use_state_t& s, unit_snapshot_t& target) override;
    bool report_defeat(skill_use_state_t& s, act::subject_t& subject, unit::unit_t* defeater,
                       unit_snapshot_t& defeated) override;
    void report_after_pass_defeats(skill_use_state_t& s, act::subject_t& subject,
                                   unit_snapshot_t& target) override;
    void report_user_defeat(skill_use_state_t& s) override;
    int32_t wear_check(skill_use_state_t& s) override;
    void player_followups(skill_use_state_t& s) override;
    void item_line_and_throw(skill_use_state_t& s) override;
    void charge_costs(skill_use_state_t& s) override;
    void consume_item(skill_use_state_t& s) override;
    void warp_bookkeeping(skill_use_state_t& s) override;
};

void install_reaction_steps();

// A defeat of a unit within a use: the rank-unit flag, the reveal, the unit map and,
// once per unit and use, the player's defeat, a companion's leave or an enemy's
// rewards.
void on_unit_defeated(skill_use_state_t& s, unit::unit_t* defeater, unit::unit_t& defeated, int32_t reason);

// The TP threshold event of a change: 34 when it ran out, 33 when it fell to 20 or
// 10 or below, else 0.
int32_t tp_event_kind(int32_t old_tp, int32_t new_tp);

// The number of pieces a thrown item of n pieces breaks into (0: none break).
int32_t roll_break_count(int32_t n);

}  // namespace quenlow::battle::logic
