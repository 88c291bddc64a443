// The complete-resistance record that NPCs of one group share: for each of twenty
// passive ids of the group, the sets of values its records of effect kinds 3 and 5
// resist completely, built on first use.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>

namespace quenlow::battle::unit {

struct complete_resist_passives_t {
    // Sets 0 to 2: kind 3 by value; sets 3 to 5: kind 5.
    using slot_t = std::array<std::set<int32_t>, 6>;

    explicit complete_resist_passives_t(int32_t g) : group(g) {}

    // The slot of a passive id of this group (110..199 or 310..399), null for any
    // other id or a slot without an entry.
    const slot_t* get(int32_t id);

    int32_t group;
    std::array<std::unique_ptr<slot_t>, 20> slots;
    std::array<bool, 20> built{};
};

// The shared record of a group, made when no live one is cached.
std::shared_ptr<complete_resist_passives_t> complete_resist_for_group(int32_t group);

}  // namespace quenlow::battle::unit
