// The AI's weighted choice of a kind, damped against long runs of one kind.
//
// The caller's engine moves on by exactly one step whatever the choice draws (the
// draws use a copy of it), so that a saved engine replays the same choices. The
// history (kind_history_t, held by the unit's AI record) carries the runs from one
// choice to the next. Main thread only.
#pragma once

#include <vector>

#include "battle/base/logic_records.h"
#include "olib/xorshift.h"

namespace quenlow::battle::logic {

struct weighted_kind_t {
    double weight = 0.0;
    char kind = 0;
};

// Chooses a kind by weight; candidates of no weight are dropped first (the list is
// changed). Without candidates the default (0 when null) is returned and nothing
// recorded; one candidate is chosen without a draw. A repetition of an unlikely
// kind that the easing curve holds back is drawn again without that kind; an
// unlikely kind that breaks a run is turned back into the run's kind when the
// curve says so.
char choose_weighted_kind(kind_history_t& history, Xorshift::xorshift_t<64>& engine,
                          std::vector<weighted_kind_t>& candidates, const char* default_kind);

}  // namespace quenlow::battle::logic
