// The think of a non-player unit: one decision per call, carried out at once. An
// enemy perceives the party with its sight, chases what it perceives for a number of
// thinks, patrols its room from quadrant to quadrant, leaves rooms by their exits,
// wanders corridors and keeps away from the party when its passives say so; a
// companion follows the unit ahead of it in the party chain. Skills (attacks
// included) go through choose_action, moves through the unit steps, which append the
// orders of what they did to the turn's list.
//
// Results: 0 the unit did nothing, -1 it used its turn on movement (or chose to hold
// its position), anything else the result of choose_action. The enemy's chase and
// patrol state lives in its AI record; draws come from its engine_a. Main thread only.
#pragma once

#include <cstdint>

#include "battle/base/act_records.h"
#include "battle/logic/skill_executor.h"

namespace quenlow::battle::unit {
class unit_t;
}

namespace quenlow::battle::logic {

// The parameters of a think, in the order the runner gives them.
struct think_request_t {
    act::order_list_t* orders = nullptr;
    result_list_t* result_slot = nullptr;  // handed to choose_action only
    unit::unit_t* unit = nullptr;
    int32_t mode = 0;  // 0 regular, 1 regular of a unit with a speed state, 2 extra
    unit::unit_t* player = nullptr;
    int32_t pass = 2;  // 1 skills only, 2 skills and movement, 3 the companions' warp follow
    bool may_use_skills = true;
    bool may_move = true;
    bool after_skill = false;  // companions: a skill use already happened this step
};

// Adds one to the logic serial and hands the unit to think_enemy or think_valet (0
// for any other unit).
int32_t think(const think_request_t& request);
int32_t think_enemy(const think_request_t& request);
int32_t think_valet(const think_request_t& request);

// ---- shared by the two thinks ----
// The room index of the unit's top-left cell (-1 in a corridor or without a floor).
int32_t unit_room(const unit::unit_t& unit);
// The unit's extra-action value, cleared first when it holds no passive of effect
// kind 28 any more.
int32_t extra_action_of(unit::unit_t& unit);

}  // namespace quenlow::battle::logic
