// What the hiding rule of hidden units asks of the battle screen and the
// presentation above the units: whether the battle's end condition holds and
// whether a unit's actor is busy. The battle system installs both; tests install
// fakes. Not installed, both answer false.
#pragma once

#include <cstdint>
#include <functional>

namespace quenlow::battle::unit {

struct hidden_services_t {
    std::function<bool()> is_end_condition_met;
    std::function<bool(int32_t unit_id)> is_actor_busy;
};

inline hidden_services_t& hidden_services() {
    static hidden_services_t services;
    return services;
}

// The distance within which the player keeps a hidden unit hidden.
inline constexpr int32_t kHiddenNearDistance = 4;

}  // namespace quenlow::battle::unit
