// The actions that call enemies onto the floor share one presentation step: the new
// units are run through the player's sight, marked in their AI records, given
// their actors (add_actor_t sub-orders of the use) and queued for the end-of-step
// update. call (type 13) spawns enemies around its target with it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/action_classes.h"

namespace quenlow::battle::actions {

// Entrances of the family: 0 a bomb, 1 a call, 2 and 5 the ring and crowd summons;
// a unit the player already sees enters with 4.
inline constexpr int32_t kEntranceBomb = 0;
inline constexpr int32_t kEntranceCall = 1;
inline constexpr int32_t kEntranceSeen = 4;

// Presents units called in by the action, in spawn order; may_act false keeps the
// new NPCs out of the current turn. False only when the list is empty.
bool present_called(logic::action_t& action, const std::vector<std::shared_ptr<unit::unit_t>>& units,
                    bool may_act, int32_t entrance, bool flag, const std::shared_ptr<void>& shared);

class call_action_t : public logic::call_t {
public:
    using logic::call_t::call_t;
    bool compute(act::subject_t& subject, logic::unit_snapshot_t& target) override;
};

void install_call_family();

}  // namespace quenlow::battle::actions
