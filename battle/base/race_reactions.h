// The per-race hit reactions of the game data, as the presentation reads them.
//
// The game data keeps a program-wide table keyed by race id: a reaction time and a
// flag that says the race plays its own reaction. The presentation only looks it
// up; whoever owns the table installs the lookup at start-up. Without one every race
// reads as having no entry. Main thread.
#pragma once

#include <cstdint>
#include <functional>

namespace quenlow::battle {

struct race_reaction_t {
    double time = 0.0;
    uint8_t flag = 0;
};

struct race_reaction_services_t {
    // The race's entry, or null.
    std::function<const race_reaction_t*(int32_t race)> find;
};

inline race_reaction_services_t& race_reaction_services() {
    static race_reaction_services_t services;
    return services;
}

}  // namespace quenlow::battle
