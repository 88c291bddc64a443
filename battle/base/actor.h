// What the battle units need of their on-screen actors.
//
// A unit's actor keeps a list of presentation nodes attached to it on the unit's
// behalf; when the unit lets go of its actor it removes its attachment, and the
// player's unit hands over the node its control record kept pending. Actors are
// found by the unit's object id through the battle system.
#pragma once

#include <memory>

namespace quenlow::battle::actors {

class actor_t {
public:
    virtual ~actor_t() = default;
    // Removes one attachment from the actor's list (nothing when it is not there).
    virtual void remove_attachment(const std::shared_ptr<void>& attachment) = 0;
    // Takes over a presentation node that was waiting for the actor.
    virtual void adopt_pending_node(std::shared_ptr<void> node) = 0;
};

}  // namespace quenlow::battle::actors
