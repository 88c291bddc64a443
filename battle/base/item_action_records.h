// Sub-orders of the action catalogue's detection, removal and combine actions
// (the removal of floor objects uses erase_actors_t of turn_records.h). Plain records, filled by the logic
// and played by the presentation.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "battle/base/act_records.h"
#include "battle/base/cells.h"

namespace quenlow::battle::act {

// Where a gather moved its partner and where the gathering unit stands (0x80000000
// cells and direction -1 until set).
struct gather_move_t {
    int32_t partner_x = stratum::kUnsetCoord;
    int32_t partner_y = stratum::kUnsetCoord;
    int32_t partner_direction = -1;
    int32_t target_x = stratum::kUnsetCoord;
    int32_t target_y = stratum::kUnsetCoord;
    int32_t target_direction = -1;
};

// Two units act as a pair: the partner turns toward the target (gather or merge).
struct combine_t : suborder_t {
    int32_t partner_id = 0;
    int32_t partner_race = 0;
    int32_t partner_direction = -1;
    int32_t target_direction = 0;
    int32_t target_id = 0;
    int32_t target_race = 0;
    int32_t value = 0;
    std::shared_ptr<int32_t> token;        // the first partner's only
    std::unique_ptr<gather_move_t> moves;  // the gather's first partner only
};

// The detection word changed (flag false: no word is carried).
struct update_marker_t : suborder_t {
    bool flag = true;
    uint32_t mask = 0;
};

// The marker display starts again with the detection word and the objects it lists.
struct reset_marker_t : suborder_t {
    bool flag = true;
    uint32_t mask = 0;
    std::set<int32_t> ids;
};

// The detection word, when no object is left to list.
struct update_detect_so : suborder_t {
    uint32_t mask = 0;
};

// A trap's actor shown (revealed) or hidden again; first marks the first of a run.
struct ignite_actor_t : suborder_t {
    int32_t object_id = 0;
    bool shown = false;
    bool first = false;
};

// A unit's actor leaves the field.
struct hide_actor_t : suborder_t {
    int32_t unit_id = 0;
    int32_t a = 0;
    int32_t b = 0;
    bool c = true;
    bool d = false;
    bool e = true;
    std::weak_ptr<void> owner;  // the hide lasts while it lives
};

}  // namespace quenlow::battle::act
