// What a hit does besides the damage: cures by hits and the carrier's drop, the TP
// and life drains of the attacker, the victim's retaliation skill, and the release
// and split requests a wounded unit leaves for the executor.
//
// The attack runs them after it wrote the victim's HP (run_hit_side_effects), and
// the requests last (run_hit_requests). Everything they keep lives in the
// snapshots, the order, the units and the run's engines.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/base/act_records.h"
#include "battle/logic/unit_outcome.h"

namespace quenlow::info {
struct skillinf_t;
}

namespace quenlow::battle {
namespace unit {
class unit_t;
}

namespace logic {

class attack_t;
class passive_view_t;
class unit_snapshot_t;

// One hit of an attack as its side effects see it.
struct hit_effects_t {
    attack_t* action = nullptr;
    act::subject_t* act_unit = nullptr;
    bool act_unit_is_subject = false;  // false for a reflected blow
    unit_snapshot_t* victim = nullptr;
    passive_view_t* source_passives = nullptr;
    bool weapon_hit = false;
    bool command_flag = false;
    double damage = 0.0;
};

// Removes the conditions the victim's hits cure (kind 55, and 0x24000019), and may
// make the victim's carrier drop it (kind 73). True when a condition of the victim
// was removed. `hitting` is the hitting record (may be null).
bool cure_conditions_on_hit(act::action_t& order, unit::unit_t& victim, unit_snapshot_t* snapshot,
                            CL_TIMING timing, const info::skillinf_t* hitting);
// The unit carrying the unit while the hold lives, else null.
std::shared_ptr<unit::unit_t> carrier_of(const unit::unit_t& unit);

void drain_tp_on_hit(attack_t& attack, act::subject_t& act_unit, unit_snapshot_t& victim,
                     const passive_view_t& view, double damage);
void retaliate_on_hit(attack_t& attack, act::subject_t& subject, unit_snapshot_t& victim, bool weapon_hit,
                      double damage);
void drain_life_on_hit(attack_t& attack, act::subject_t* subject, unit_snapshot_t& victim, bool weapon_hit,
                       const passive_view_t& view, bool command_flag, double damage);
void request_release_on_hit(attack_t& attack, unit_snapshot_t& victim, double damage);
void request_split_on_hit(attack_t& attack, unit_snapshot_t& victim, double damage);

// The attack's two points: cures, drains and retaliation; then the requests.
void run_hit_side_effects(const hit_effects_t& hit);
void run_hit_requests(const hit_effects_t& hit);

}  // namespace logic
}  // namespace quenlow::battle
