// The per-race hit reactions of the game data, as the presentation reads them.
//
// The game data keeps the table (data/race_reactions.h); the presentation looks an
// entry up through this slot, which the battle's presentation installs at start-up
// (`install_act_emitters`) and tests may replace. Without an installed lookup every
// race reads as having no entry. Main thread.
#pragma once

#include <cstdint>
#include <functional>

#include "data/race_reactions.h"

namespace quenlow::battle {

using race_reaction_t = data::race_reaction_t;

struct race_reaction_services_t {
    // The race's entry, or null.
    std::function<const race_reaction_t*(int32_t race)> find;
};

inline race_reaction_services_t& race_reaction_services() {
    static race_reaction_services_t services;
    return services;
}

// Points the slot at the game data's table.
inline void install_race_reactions() {
    race_reaction_services().find = [](int32_t race) { return data::find_race_reaction(race); };
}

}  // namespace quenlow::battle
