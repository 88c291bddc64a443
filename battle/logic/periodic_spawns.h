// Periodic spawns: passives of effect kind 14 held by the player make the floor
// produce new objects every few condition advances, up to a limit of objects of
// record kind 4 lying on the floor. The player's turn start runs it.
//
// When the next wave is due is kept in the dungeon run's saved section and the
// objects come from the floor's lottery; both belong to the battle system, which
// installs periodic_spawn_services(); tests install fakes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "battle/base/act_records.h"

namespace quenlow::battle {
namespace unit {
class unit_t;
}

namespace logic {

struct periodic_spawn_services_t {
    // The condition advance at which the next wave is due (0: none scheduled; 0
    // when not installed), and its store, which marks the run's section changed
    // (nothing when not installed).
    std::function<int32_t()> next_spawn_turn;
    std::function<void(int32_t turn)> set_next_spawn_turn;
    // Spawns up to count objects from the floor's lottery, hidden behind the token
    // until its discard is played (nothing when not installed).
    std::function<void(int32_t count, std::shared_ptr<int32_t> token)> spawn_from_floor_lottery;
};

inline periodic_spawn_services_t& periodic_spawn_services() {
    static periodic_spawn_services_t services;
    return services;
}

// Spawns the wave that is due and schedules the next; the first call that finds a
// kind-14 passive only schedules. The discard of the wave's token is made for the
// subject when one is given.
void spawn_periodic_objects(unit::unit_t& player, act::order_list_t& orders, const unit::unit_t* subject);

}  // namespace logic
}  // namespace quenlow::battle
