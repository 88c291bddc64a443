// The skill logic's range slot, filled with range resolution: the executor hands its
// own request record, and the answer comes back in its own group records.
#pragma once

#include "battle/logic/services.h"

namespace quenlow::battle::logic {

// The request in resolution terms: the options are the reach key (the weapon's range
// id, the user's extension passives named by id, the all-cells flag), the range flag
// the line check, the committed flag keep_empty, byte 0 of the use flags any_side, the
// last switch restrict_to_attack, and the key the effect area with its seed (0: the
// default seed). No record or no user: nothing.
resolved_range_t resolve_requested_range(const range_request_t& request);

// Installs resolve_requested_range as the skill logic's range resolution.
void install_range_service();

}  // namespace quenlow::battle::logic
