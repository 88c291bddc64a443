// What the skill logic needs of the battle subsystems above it: the battle texts of
// the battle system, the AI's usability test and the run's saved random engines.
//
// The battle system installs these functions when it starts; tests install fakes.
// A function that is not installed answers the neutral value given beside it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "battle/base/bt_message.h"
#include "olib/xorshift.h"

namespace quenlow::info {
struct skillinf_t;
}

namespace quenlow::battle {
namespace unit {
class player_unit_t;
}

namespace logic {

// The purposes of the dungeon run's saved 32-bit engines that the logic draws from.
enum class run_engine : int32_t {
    chance,    // the confusion test
    reaction,  // counter chance, reaction skills, reflection
};

struct logic_services_t {
    // The group-2 battle text of an id and line as a plain message (null: none).
    std::function<std::unique_ptr<bt_message_t>(int32_t id, int32_t line)> plain_text;
    // Whether the player may use the skill now (false when not installed).
    std::function<bool(unit::player_unit_t& player, const info::skillinf_t& skill)> can_use_skill_now;
    // The run's engine of a purpose; its owner is marked changed by the call. When
    // not installed the thread's own engine is drawn from.
    std::function<Xorshift::xorshift_t<32>&(run_engine which)> engine;
};

inline logic_services_t& logic_services() {
    static logic_services_t services;
    return services;
}

// The engine of a purpose (the thread's engine when none is installed).
Xorshift::xorshift_t<32>& logic_engine(run_engine which);
// A uniform double in [0, 1) from the engine of a purpose.
double logic_uniform(run_engine which);
// The plain message of a text id and line, or null.
std::unique_ptr<bt_message_t> plain_text(int32_t id, int32_t line = 0);

}  // namespace logic
}  // namespace quenlow::battle
