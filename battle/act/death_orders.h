// The death orders: a dying unit plays its death, runs the battle's defeat event and
// is taken down.
//
// `dead_anime_t` starts the "DEAD" animation alone; `dead_to_hide_t` runs the whole
// death sequence (animation, the scenario event "kill" or "seize" for a unit outside
// the party, a wait for the animation, the death motion); `dead_to_hide_like_t` waits
// for an animation an earlier order started and takes the actor down. All three
// return their push point: the unit's later orders do not wait for the death.
//
// Each emission makes an animation token: the "DEAD" animation lasts while it lives,
// the actor keeps it, and the sequence drops its own reference at the end.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/base/act_records.h"
#include "battle/base/cells.h"
#include "battle/base/interface.h"

namespace quenlow::battle::act {

// The reasons (`dead_reason`): 0 and below a kill; 1 to 6 a seizure (3 without
// animation, 4 and 5 with effect 31; 1 and 4 count as a success for the event).

// The animation waits a unit-info record asks for: none when the record is absent.
struct death_waits_t {
    bool wait_anim = false;   // wait for the "DEAD" animation before the death motion
    bool wait_exact = false;  // the animation's length exactly (else 0.5 s longer)
};
death_waits_t death_waits_of(int32_t race);

struct death_request_t {
    int32_t unit = 0;
    int32_t race = 0;
    stratum::both_edge_t area{};
    bool friendly = false;
    bool result_flag = false;
    bool dead_flag = false;  // no death animation, no event, no waits
    dead_reason reason = 0;
    death_waits_t waits;
};

// The full sequence behind the point; returns its main chain's tail.
Interface::node_ptr death_sequence(const Interface::interface_t& facade, const Interface::node_ptr& point,
                                   const death_request_t& request, std::shared_ptr<int> token);
// The death motion behind the node; returns its tail.
Interface::node_ptr death_motion(const Interface::interface_t& facade, Interface::node_ptr node, int32_t unit,
                                 bool dead_flag, std::shared_ptr<int> token, death_waits_t waits);

// Registers the three orders' emissions.
void install_death_emitters();

}  // namespace quenlow::battle::act
